#pragma once

#include <QLocale>

class QCoreApplication;

namespace dovrek {

// The formats of money and numbers: the user's regional settings, or Turkish ones where the
// system has none (C and POSIX, what a default Linux installation runs with), so that "1.042,00"
// stands beside Turkish texts and not "1,042.00".
QLocale programLocale(const QLocale &system);

// Makes programLocale(QLocale::system()) the program's default locale.
void applyProgramLocale();

// Qt's own texts (standard buttons, file dialogs, the edit menus of text boxes) in Turkish,
// whatever the system's language, from Qt's translations folder. False when they are not
// installed: Qt then speaks English.
bool installQtTranslations(QCoreApplication &app);

} // namespace dovrek
