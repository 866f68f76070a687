/*
 * Turns a failed server call into the text a user reads and shows it the way the caller's Report
 * asks. Every failure is first written to the dovrek.calls log, with the error's class name when
 * it is an RpcError, whatever the Report is.
 */
#include "rpc/servercall.h"

#include "platform/message.h"
#include "wire/wireerror.h"

#include <QLoggingCategory>

namespace dovrek {

Q_LOGGING_CATEGORY(lcCalls, "dovrek.calls")

namespace {
const QString kYanitOkunamadi = QStringLiteral("Sunucudan gelen yanıt okunamadı, lütfen tekrar deneyiniz.");
} // namespace

QString errorMessage(const std::exception &e)
{
    // Checked before RpcError so that a protocol error gets the fixed retry sentence even when it
    // is also an RpcError, not its own decoder message.
    if (dynamic_cast<const ProtocolError *>(&e))
        return kYanitOkunamadi;
    if (const auto *rpc = dynamic_cast<const RpcError *>(&e))
        return rpc->message();
    // Any other std::exception: its what() text reaches only the log.
    return kBeklenmeyenHata;
}

void reportCallError(Report report, const std::exception *e)
{
    // dynamic_cast of a null pointer yields null, so a non-std exception (e == nullptr) simply
    // takes the non-RpcError branches.
    const auto *rpc = dynamic_cast<const RpcError *>(e);
    qCWarning(lcCalls).noquote() << "server call failed:" << (rpc ? rpc->className() : QStringLiteral("exception"))
                                 << (e ? QString::fromUtf8(e->what()) : QStringLiteral("(unknown)"));
    const QString text = e ? errorMessage(*e) : kBeklenmeyenHata;
    switch (report) {
    case Report::Errors:
        BenimMesaj(text, MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
        break;
    case Report::ErrorKind:
        // A protocol error has no kind a user could read; the server's and the decoder's have.
        if (rpc && !dynamic_cast<const ProtocolError *>(rpc))
            BenimMesaj(rpc->className() + QStringLiteral(": ") + rpc->message(), MsgDlgType::Custom, MsgDlgBtn::OK,
                MsgDlgBtn::OK);
        else
            BenimMesaj(text, MsgDlgType::Custom, MsgDlgBtn::OK, MsgDlgBtn::OK);
        break;
    case Report::ErrorPlain:
        BenimMesaj(text, MsgDlgType::Custom, MsgDlgBtn::OK, MsgDlgBtn::OK);
        break;
    // The connection message, if any, was already shown by BaglanDene; errors stay in the log
    // written above.
    case Report::ConnectionOnly:
    case Report::Nothing:
        break;
    }
}

} // namespace dovrek
