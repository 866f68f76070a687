/*
 * Uses the system locale except when the system reports the C language, in which case Turkish
 * (Turkey) is used. Also loads Qt's Turkish translation file into the application.
 */
#include "platform/regional.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace dovrek {

QLocale programLocale(const QLocale &system)
{
    if (system.language() == QLocale::C)
        return QLocale(QLocale::Turkish, QLocale::Turkey);
    return system;
}

void applyProgramLocale()
{
    QLocale::setDefault(programLocale(QLocale::system()));
}

bool installQtTranslations(QCoreApplication &app)
{
    // The translator is parented to app, so it lives as long as the application; on a failed load
    // it is deleted at once.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_tr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        qWarning("Qt's Turkish translations (qtbase_tr.qm) not found; Qt's own texts stay English.");
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace dovrek
