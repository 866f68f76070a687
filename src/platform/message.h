#pragma once

#include <QFlags>
#include <QString>

#include <optional>

namespace dovrek {

// The program's message dialog, callable from any layer and any thread. The dialog itself is
// drawn by the widgets layer, which installs its presenter at start; tests install their own.

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

enum class MsgDlgBtn : unsigned {
    Yes = 1u << 0,
    No = 1u << 1,
    OK = 1u << 2,
    Cancel = 1u << 3,
    Abort = 1u << 4,
    Retry = 1u << 5,
    Ignore = 1u << 6,
    All = 1u << 7,
    NoToAll = 1u << 8,
    YesToAll = 1u << 9,
    Help = 1u << 10,
    Close = 1u << 11,
};
Q_DECLARE_FLAGS(MsgDlgButtons, MsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgDlgButtons)

// Every button in the order the dialog shows them.
inline constexpr MsgDlgBtn kAllMsgDlgBtns[] = {MsgDlgBtn::Yes, MsgDlgBtn::No, MsgDlgBtn::OK, MsgDlgBtn::Cancel,
    MsgDlgBtn::Abort, MsgDlgBtn::Retry, MsgDlgBtn::Ignore, MsgDlgBtn::All, MsgDlgBtn::NoToAll,
    MsgDlgBtn::YesToAll, MsgDlgBtn::Help, MsgDlgBtn::Close};

// Modal results, numbered as the callers compare them (6 is "Evet").
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrTryAgain = 10,
    mrContinue = 11,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14,
};

int modalResultOf(MsgDlgBtn button);

// The button that answers Escape or the window's close box: Cancel, else No, else OK; none
// when the set has none of them (closing then answers mrCancel).
std::optional<MsgDlgBtn> escapeButtonOf(MsgDlgButtons buttons);

// Turkish captions: "Uyarı", "Hata", "Bilgi", "Soru"; empty for Custom (the application's title).
QString messageCaption(MsgDlgType type);
// Turkish button captions; empty where the dialog keeps its own (All, Close).
QString buttonCaption(MsgDlgBtn button);

enum class SystemSound { Exclamation, Hand, Asterisk, Question };
// The sound a message of the kind plays; none for Custom.
std::optional<SystemSound> messageSound(MsgDlgType type);

struct MessageRequest {
    QString text;
    MsgDlgType type = MsgDlgType::Information;
    MsgDlgButtons buttons;
    MsgDlgBtn defaultButton = MsgDlgBtn::OK;
};

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // Called on the UI thread; shows the message modally and answers its modal result.
    virtual int present(const MessageRequest &request) = 0;
};

// Installs the presenter (not owned; nullptr for none) and returns the one it replaces.
MessagePresenter *setMessagePresenter(MessagePresenter *presenter);
MessagePresenter *messagePresenter();

// Shows the message and answers its modal result. Off the UI thread the call is handed to the UI
// thread and the caller waits. Without a presenter the message goes to the log and the default
// button answers.
int BenimMesaj(const QString &Msg, MsgDlgType DlgType, MsgDlgButtons Buttons, MsgDlgBtn DefaultButton);

// The connection failure every server call reports.
inline const QString kBaglantiKurulamiyor = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");
// Any failure nothing else words: the action was not done, the program goes on.
inline const QString kBeklenmeyenHata = QStringLiteral("Beklenmeyen bir hata oluştu, işlem tamamlanamadı. Lütfen tekrar deneyiniz.");

// The last resort for an error that escaped an event handler: the detail goes to the log, the
// user reads kBeklenmeyenHata, and the program goes on. An error while that message is up is
// only logged.
void reportUnexpectedError(const char *what);

// Sounds: played through a hook the widgets layer installs; silent until then.
void playSound(SystemSound sound);
using SoundHook = void (*)(SystemSound);
SoundHook setSoundHook(SoundHook hook);

} // namespace dovrek
