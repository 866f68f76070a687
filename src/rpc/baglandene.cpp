#include "baglandene.h"

#include "connection.h"
#include "httpclient.h"

#include "platform/message.h"
#include "wire/wireerror.h"

#include <QThread>

#include <mutex>
#include <optional>

namespace dovrek {

namespace {
constexpr int kAttempts = 11;
constexpr int kPauseMs = 500;

std::mutex g_pauseMutex;
std::function<void(int)> g_pause;

void pause(int ms)
{
    std::function<void(int)> p;
    {
        std::lock_guard lock(g_pauseMutex);
        p = g_pause;
    }
    if (p)
        p(ms);
    else
        QThread::msleep(ulong(ms));
}
} // namespace

void setBaglanDenePause(std::function<void(int ms)> p)
{
    std::lock_guard lock(g_pauseMutex);
    g_pause = std::move(p);
}

bool BaglanDene(Connection &connection, int mesaj)
{
    std::optional<ServerError> busy;
    for (int failed = 0; failed < kAttempts;) {
        connection.close();
        try {
            connection.open();
            return true;
        } catch (const CertificateError &e) {
            // Not a passing fault: the user must learn that this server could not be trusted,
            // whoever asks and whether or not the caller reports failures itself.
            connection.close();
            BenimMesaj(e.message(), MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
            return false;
        } catch (const ServerError &e) {
            busy = e; // the server answers, but cannot serve yet: it may be ready at the next attempt
            connection.close();
            pause(kPauseMs);
            ++failed;
        } catch (const RpcError &) {
            busy.reset();
            connection.close();
            pause(kPauseMs);
            ++failed;
        }
    }
    // Still busy: the server's own reason is the error of the call, told as the caller tells errors.
    if (busy)
        throw *busy;
    if (mesaj == 1)
        BenimMesaj(kBaglantiKurulamiyor, MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
    return false;
}

} // namespace dovrek
