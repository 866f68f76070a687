#pragma once

#include "platform/message.h"

#include <QFont>

class QMessageBox;
class QWidget;

namespace dovrek {

// The message dialog behind BenimMesaj: a QMessageBox with the Turkish caption of its kind, the
// kind's sound, Turkish button captions in the fixed order Yes, No, OK, Cancel, Abort, Retry,
// Ignore, All, No to all, Yes to all, Help, Close, the default button focused, the message font,
// centred on the window that is active when it opens.
class QtMessagePresenter final : public MessagePresenter {
public:
    int present(const MessageRequest &request) override;
};

// The font of every message dialog; the main window sets its size to 15 at start.
// A size of 0 (the start value) means the application font.
void setMessageFontSize(int pointSize);
QFont messageFont();

// Registers the widgets' side of the platform seams: the message presenter above, the system
// beep for sounds, the desktop services for addresses. Call once, right after the QApplication.
void installWidgetPlatformHooks();

} // namespace dovrek
