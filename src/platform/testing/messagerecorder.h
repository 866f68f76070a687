#pragma once

#include "platform/message.h"

#include <QList>
#include <QMutex>

#include <deque>
#include <functional>

namespace dovrek::testing {

// Stands in for the message dialog while it lives: records every message and answers it from a
// script. Unscripted messages are answered with their default button (or a fixed fallback).
//
//     MessageRecorder messages;
//     messages.answerNext(mrNo);
//     form.close();
//     QCOMPARE(messages.texts(), {"Programdan Çıkmak İstiyor musunuz ?"});
class MessageRecorder final : public MessagePresenter {
public:
    MessageRecorder() { m_previous = setMessagePresenter(this); }
    ~MessageRecorder() override { setMessagePresenter(m_previous); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    void answerNext(int modalResult)
    {
        QMutexLocker lock(&m_mutex);
        m_script.push_back(modalResult);
    }
    // Answers every unscripted message with this result instead of its default button.
    void setFallbackAnswer(int modalResult)
    {
        QMutexLocker lock(&m_mutex);
        m_fallback = modalResult;
    }
    // Runs while the "dialog" is open, before the answer is given (to check screen state).
    void onMessage(std::function<void(const MessageRequest &)> hook)
    {
        QMutexLocker lock(&m_mutex);
        m_hook = std::move(hook);
    }

    QList<MessageRequest> messages() const
    {
        QMutexLocker lock(&m_mutex);
        return m_messages;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const MessageRequest &m : messages())
            out << m.text;
        return out;
    }
    qsizetype count() const { return messages().size(); }
    MessageRequest last() const { return messages().value(count() - 1); }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_messages.clear();
        m_script.clear();
    }

    int present(const MessageRequest &request) override
    {
        std::function<void(const MessageRequest &)> hook;
        int answer;
        {
            QMutexLocker lock(&m_mutex);
            m_messages << request;
            hook = m_hook;
            if (!m_script.empty()) {
                answer = m_script.front();
                m_script.pop_front();
            } else if (m_fallback != mrNone) {
                answer = m_fallback;
            } else {
                answer = request.buttons.testFlag(request.defaultButton) ? modalResultOf(request.defaultButton) : mrCancel;
            }
        }
        if (hook)
            hook(request);
        return answer;
    }

private:
    mutable QMutex m_mutex;
    MessagePresenter *m_previous = nullptr;
    QList<MessageRequest> m_messages;
    std::deque<int> m_script;
    int m_fallback = mrNone;
    std::function<void(const MessageRequest &)> m_hook;
};

} // namespace dovrek::testing
