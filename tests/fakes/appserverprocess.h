#pragma once

#include "rpc/connection.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

namespace dovrek::test {

// The real dovrek-appserver in a child process, on a free loopback port, with its own database
// of generated demo data in a temporary folder. For end-to-end tests.
class AppServerProcess {
public:
    // extraArguments go after the defaults (e.g. "--demo-register-any").
    explicit AppServerProcess(const QString &program, QStringList extraArguments = {}, int parts = 300)
        : m_program(program)
    {
        m_process.setProgram(program);
        m_process.setArguments(QStringList{"--listen", "127.0.0.1", "--port", "0", "--db", databasePath(), "--parts",
                                   QString::number(parts)}
            + extraArguments);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        QDeadlineTimer deadline(60000);
        static const QRegularExpression listening(QStringLiteral("listening on [^ ]+:(\\d+)"));
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            m_output += m_process.readAllStandardOutput();
            const auto match = listening.match(QString::fromUtf8(m_output));
            if (match.hasMatch()) {
                m_port = match.captured(1).toInt();
                break;
            }
        }
    }

    ~AppServerProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool isListening() const { return m_port > 0; }
    int port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("demo.db")); }
    QByteArray errorOutput() { return m_process.readAllStandardError(); }
    bool running() const { return m_process.state() == QProcess::Running; }

    // Points a connection at the server; over TLS, trusting only the authorities in `caFile`.
    void configure(Connection &c, const QString &caFile = {}) const
    {
        c.setParam(QStringLiteral("HostName"), caFile.isEmpty() ? QStringLiteral("127.0.0.1") : QStringLiteral("https://127.0.0.1"));
        c.setParam(QStringLiteral("Port"), QString::number(m_port));
        c.setParam(QStringLiteral("CertificateAuthorities"), caFile);
    }

    // Points a connection at the server, opens it and gives it credentials for the next sign-in.
    void open(Connection &c, const QString &name, const QString &password) const
    {
        configure(c);
        c.open();
        c.setCredentials(name, password);
    }

    // SIGTERM, then the exit code; -1 when it did not end within the time.
    int terminate(int timeoutMs = 10000)
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(timeoutMs)) {
            qWarning("dovrek-appserver still running %d ms after SIGTERM", timeoutMs);
            return -1;
        }
        if (m_process.exitStatus() != QProcess::NormalExit) {
            qWarning("dovrek-appserver crashed after SIGTERM: %s", m_process.readAllStandardError().constData());
            return -1;
        }
        return m_process.exitCode();
    }

    // Runs the server program once more on the same database (administration commands).
    int runCommand(const QStringList &arguments, QByteArray *output = nullptr) const
    {
        QProcess p;
        p.start(m_program, QStringList{"--db", databasePath()} + arguments);
        p.waitForFinished(60000);
        if (output)
            *output = p.readAllStandardOutput() + p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private:
    QString m_program;
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_output;
    int m_port = 0;
};

} // namespace dovrek::test
