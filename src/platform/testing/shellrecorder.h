/*
 * Replaces the global shell hooks with two lambdas that record each address and program start
 * under a mutex and report success. The previous hooks come back when the recorder is destroyed.
 * Callers get copies of the recorded lists.
 */
#pragma once

#include "platform/web.h"

#include <QList>
#include <QMutex>
#include <QUrl>

#include <utility>

namespace dovrek::testing {

// Records what the program asks the desktop to open or start, instead of doing it.
class ShellRecorder {
public:
    struct Started {
        QString program;
        QStringList arguments;
    };

    ShellRecorder()
    {
        ShellHooks hooks;
        // The lambdas capture this, which is why copying is deleted. The recorder must outlive
        // every call made through the installed hooks.
        hooks.openUrl = [this](const QUrl &url) {
            QMutexLocker lock(&m_mutex);
            m_urls << url;
            // Returning true sends the code under test down its success path.
            return true;
        };
        hooks.startProgram = [this](const QString &program, const QStringList &arguments) {
            QMutexLocker lock(&m_mutex);
            m_started << Started{program, arguments};
            return true;
        };
        m_previous = setShellHooks(std::move(hooks));
    }
    ~ShellRecorder() { setShellHooks(std::move(m_previous)); }
    ShellRecorder(const ShellRecorder &) = delete;
    ShellRecorder &operator=(const ShellRecorder &) = delete;

    QList<QUrl> openedUrls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_urls;
    }
    QList<Started> startedPrograms() const
    {
        QMutexLocker lock(&m_mutex);
        return m_started;
    }

private:
    mutable QMutex m_mutex;
    QList<QUrl> m_urls;
    QList<Started> m_started;
    ShellHooks m_previous;
};

} // namespace dovrek::testing
