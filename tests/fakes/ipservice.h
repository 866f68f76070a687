#pragma once

#include <httplib.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace dovrek::test {

// A what-is-my-address service on a free loopback port: GET /ip answers the scripted text,
// optionally after a delay or with an error status a number of times first.
class IpService {
public:
    IpService()
    {
        m_server.Get("/ip", [this](const httplib::Request &, httplib::Response &res) {
            // Every request is counted, including those answered with 500.
            ++m_requests;
            std::string text;
            int delayMs;
            {
                std::lock_guard lock(m_mutex);
                text = m_answer;
                // A queued text takes precedence over the standing answer. It is consumed even
                // when this request then fails with 500.
                if (!m_queue.empty()) {
                    text = m_queue.front();
                    m_queue.pop_front();
                }
                delayMs = m_delayMs;
                // For example, failNext(2) makes two requests return 500 at once, without the
                // delay, and the third is answered.
                if (m_failures > 0) {
                    --m_failures;
                    res.status = 500;
                    return;
                }
            }
            // The sleep happens outside the lock, so setters and other requests are not held by
            // it.
            if (delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            res.set_content(text, "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waiting here means a request made right after construction is not refused.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~IpService()
    {
        // stop makes listen_after_bind return, which lets the join finish.
        m_server.stop();
        m_thread.join();
    }
    IpService(const IpService &) = delete;
    IpService &operator=(const IpService &) = delete;

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    void answer(const QString &text)
    {
        std::lock_guard lock(m_mutex);
        m_answer = text.toStdString();
    }
    // Answers these first, one per request, then the standing answer again.
    void answerFirst(const QStringList &texts)
    {
        std::lock_guard lock(m_mutex);
        for (const QString &t : texts)
            m_queue.push_back(t.toStdString());
    }
    void delay(int ms)
    {
        std::lock_guard lock(m_mutex);
        m_delayMs = ms;
    }
    void failNext(int count)
    {
        std::lock_guard lock(m_mutex);
        // The count is replaced, not added to.
        m_failures = count;
    }
    int requests() const { return m_requests; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    // This standing answer is sent as is, including its trailing newline, until answer() replaces
    // it.
    std::string m_answer = "85.105.1.2\n";
    std::deque<std::string> m_queue;
    int m_delayMs = 0;
    int m_failures = 0;
    std::atomic<int> m_requests{0};
};

} // namespace dovrek::test
