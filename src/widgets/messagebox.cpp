/*
 * Shows platform message requests as a modal QMessageBox and registers the widget side of the
 * platform hooks. present parents the box on the active modal widget, else the active window, adds
 * one button per requested flag in kAllMsgDlgBtns order, and maps the clicked button back to its
 * modal result. The font size sits in an atomic, so any thread may set it before messageFont reads
 * it. The presenter is function-static, so the pointer given to setMessagePresenter stays valid
 * for the whole program.
 */
#include "widgets/messagebox.h"

#include "platform/async.h"
#include "platform/web.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QHash>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QThread>

#include <atomic>

namespace dovrek {

namespace {

std::atomic<int> messageFontPointSize{0};

QMessageBox::Icon iconOf(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::Warning: return QMessageBox::Warning;
    case MsgDlgType::Error: return QMessageBox::Critical;
    case MsgDlgType::Information: return QMessageBox::Information;
    case MsgDlgType::Confirmation: return QMessageBox::Question;
    case MsgDlgType::Custom: break;
    }
    return QMessageBox::NoIcon;
}

QString captionOf(MsgDlgBtn button)
{
    // An empty caption falls back: All gets the dialog's translated word, and every other button
    // gets Close.
    const QString turkish = buttonCaption(button);
    if (!turkish.isEmpty())
        return turkish;
    // All and Close keep the dialog's own captions.
    return button == MsgDlgBtn::All ? QMessageBox::tr("All") : QMessageBox::tr("Close");
}

void beep(SystemSound)
{
    // On the GUI thread it beeps at once; from another thread the beep is queued to qApp's event
    // loop and the caller does not wait.
    if (QThread::currentThread() == qApp->thread())
        QApplication::beep();
    else
        QMetaObject::invokeMethod(qApp, &QApplication::beep, Qt::QueuedConnection);
}

} // namespace

int QtMessagePresenter::present(const MessageRequest &request)
{
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();

    QMessageBox box(owner);
    box.setIcon(iconOf(request.type));
    const QString caption = messageCaption(request.type);
    box.setWindowTitle(caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    box.setFont(messageFont());

    // Buttons with one role keep the order they are added in.
    MsgDlgButtons buttons = request.buttons;
    if (!buttons)
        buttons = MsgDlgBtn::OK; // the dialog would add one of its own otherwise
    QHash<QAbstractButton *, int> results;
    QHash<int, QPushButton *> byButton;
    for (MsgDlgBtn b : kAllMsgDlgBtns) {
        if (!buttons.testFlag(b))
            continue;
        QPushButton *pb = box.addButton(captionOf(b), QMessageBox::ActionRole);
        // The object name is msgbtn_ followed by the button's modal result, the same value the
        // results table maps the button to.
        pb->setObjectName(QStringLiteral("msgbtn_%1").arg(modalResultOf(b)));
        results.insert(pb, modalResultOf(b));
        byButton.insert(int(b), pb);
    }
    // value() answers nullptr when the requested default is not among the shown buttons, and then
    // no default is set.
    if (QPushButton *def = byButton.value(int(request.defaultButton)))
        box.setDefaultButton(def);
    if (const auto esc = escapeButtonOf(buttons))
        box.setEscapeButton(byButton.value(int(*esc)));

    if (const auto sound = messageSound(request.type))
        playSound(*sound);
    box.exec();
    // When the box closes without one of these buttons as clickedButton, the lookup misses and the
    // answer is mrCancel.
    return results.value(box.clickedButton(), mrCancel);
}

void setMessageFontSize(int pointSize)
{
    messageFontPointSize = pointSize;
}

QFont messageFont()
{
    QFont font = QApplication::font("QMessageBox");
    if (const int size = messageFontPointSize.load(); size > 0)
        font.setPointSize(size);
    return font;
}

void installWidgetPlatformHooks()
{
    static QtMessagePresenter presenter;
    setMessagePresenter(&presenter);
    setSoundHook(beep);
    ShellHooks hooks;
    hooks.openUrl = [](const QUrl &url) {
        bool ok = false;
        // ok is captured by reference and read once runOnUiThread returns.
        runOnUiThread([&] { ok = QDesktopServices::openUrl(url); });
        return ok;
    };
    hooks.startProgram = [](const QString &program, const QStringList &arguments) {
        // Detached: the started program outlives this call and its exit status is not collected.
        return QProcess::startDetached(program, arguments);
    };
    setShellHooks(std::move(hooks));
}

} // namespace dovrek
