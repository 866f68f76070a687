/*
 * Sends every program message to one installed presenter held in an atomic pointer, and maps
 * buttons and message types to modal results, captions and sounds. BenimMesaj packs its arguments
 * into a MessageRequest and has runOnUiThread run a lambda that writes the answer into a local
 * captured by reference. The answer therefore depends on that lambda having run before result is
 * returned. When no presenter is installed, the lambda logs the message and answers with the
 * default button. The sound hook is held in an atomic function pointer in the same way.
 */
#include "platform/message.h"

#include "platform/async.h"

#include <QLoggingCategory>

#include <atomic>

namespace dovrek {

Q_LOGGING_CATEGORY(lcMessage, "dovrek.message")

namespace {
// The pointer is atomic so that installing it on one thread and reading it on another does not
// race; the presenter is not owned here.
std::atomic<MessagePresenter *> installedPresenter{nullptr};
std::atomic<SoundHook> installedSoundHook{nullptr};
} // namespace

int modalResultOf(MsgDlgBtn button)
{
    switch (button) {
    case MsgDlgBtn::Yes: return mrYes;
    case MsgDlgBtn::No: return mrNo;
    case MsgDlgBtn::OK: return mrOk;
    case MsgDlgBtn::Cancel: return mrCancel;
    case MsgDlgBtn::Abort: return mrAbort;
    case MsgDlgBtn::Retry: return mrRetry;
    case MsgDlgBtn::Ignore: return mrIgnore;
    case MsgDlgBtn::All: return mrAll;
    case MsgDlgBtn::NoToAll: return mrNoToAll;
    case MsgDlgBtn::YesToAll: return mrYesToAll;
    case MsgDlgBtn::Help: return mrHelp;
    case MsgDlgBtn::Close: return mrClose;
    }
    // Reached only for a value outside the enum, since every enumerator has its own case.
    return mrNone;
}

std::optional<MsgDlgBtn> escapeButtonOf(MsgDlgButtons buttons)
{
    // The list order sets priority: a set holding both Cancel and No answers Cancel, and a Yes|No
    // set answers No.
    for (MsgDlgBtn b : {MsgDlgBtn::Cancel, MsgDlgBtn::No, MsgDlgBtn::OK})
        if (buttons.testFlag(b))
            return b;
    return std::nullopt;
}

QString messageCaption(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::Warning: return QStringLiteral("Uyarı");
    case MsgDlgType::Error: return QStringLiteral("Hata");
    case MsgDlgType::Information: return QStringLiteral("Bilgi");
    case MsgDlgType::Confirmation: return QStringLiteral("Soru");
    case MsgDlgType::Custom: break;
    }
    return {};
}

QString buttonCaption(MsgDlgBtn button)
{
    switch (button) {
    case MsgDlgBtn::Yes: return QStringLiteral("Evet");
    case MsgDlgBtn::No: return QStringLiteral("Hayır");
    case MsgDlgBtn::OK: return QStringLiteral("Tamam");
    case MsgDlgBtn::Cancel: return QStringLiteral("Vazgeç");
    case MsgDlgBtn::Abort: return QStringLiteral("İptal");
    case MsgDlgBtn::Retry: return QStringLiteral("Tekrar");
    case MsgDlgBtn::Ignore: return QStringLiteral("Atla");
    case MsgDlgBtn::YesToAll: return QStringLiteral("Tümüne Evet");
    case MsgDlgBtn::NoToAll: return QStringLiteral("Tümüne Hayır");
    case MsgDlgBtn::Help: return QStringLiteral("Yardım");
    case MsgDlgBtn::All:
    case MsgDlgBtn::Close: break;
    }
    return {};
}

std::optional<SystemSound> messageSound(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::Warning: return SystemSound::Exclamation;
    case MsgDlgType::Error: return SystemSound::Hand;
    case MsgDlgType::Information: return SystemSound::Asterisk;
    case MsgDlgType::Confirmation: return SystemSound::Question;
    case MsgDlgType::Custom: break;
    }
    return std::nullopt;
}

MessagePresenter *setMessagePresenter(MessagePresenter *presenter)
{
    // exchange hands back the previous presenter so the caller can restore it later, as
    // MessageRecorder's destructor does.
    return installedPresenter.exchange(presenter);
}

MessagePresenter *messagePresenter()
{
    return installedPresenter.load();
}

int BenimMesaj(const QString &Msg, MsgDlgType DlgType, MsgDlgButtons Buttons, MsgDlgBtn DefaultButton)
{
    const MessageRequest request{Msg, DlgType, Buttons, DefaultButton};
    int result = mrNone;
    runOnUiThread([&] {
        if (MessagePresenter *presenter = messagePresenter()) {
            result = presenter->present(request);
            return;
        }
        // The default button's result is given only when that button is in the set. For example,
        // buttons Yes|No with default OK answer mrNone.
        qCWarning(lcMessage).noquote() << messageCaption(DlgType) << Msg;
        result = Buttons.testFlag(DefaultButton) ? modalResultOf(DefaultButton) : mrNone;
    });
    return result;
}

void reportUnexpectedError(const char *what)
{
    qCWarning(lcMessage, "an event handler ended with an error: %s", what ? what : "(unknown)");
    static std::atomic<bool> telling{false};
    // The first caller sets the flag. Any nested or concurrent call made while the message is
    // still up finds the flag set and only logs.
    if (telling.exchange(true))
        return;
    struct Done {
        // The destructor clears the flag even if BenimMesaj throws, so a later error can show its
        // message again.
        ~Done() { telling = false; }
    } done;
    BenimMesaj(kBeklenmeyenHata, MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
}

void playSound(SystemSound sound)
{
    // With no hook installed, nothing is played.
    if (SoundHook hook = installedSoundHook.load())
        hook(sound);
}

SoundHook setSoundHook(SoundHook hook)
{
    return installedSoundHook.exchange(hook);
}

} // namespace dovrek
