#pragma once

// The layout of several server processes for end-to-end tests: two dovrek-appserver processes on
// one PostgreSQL schema (testdatabase.h) behind HAProxy with the shipped configuration, ending TLS
// with a certificate made for the test. Needs DOVREK_TEST_POSTGRES and haproxy.

#include "appserverprocess.h"
#include "testdatabase.h"

#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <array>
#include <csignal>
#include <memory>
#include <vector>

namespace dovrek::test {

inline QString clusterUnavailable()
{
    if (!testingPostgres())
        return QStringLiteral("no PostgreSQL to test on (scripts/with-postgres.sh sets DOVREK_TEST_POSTGRES)");
    if (QStandardPaths::findExecutable(
            QStringLiteral("haproxy"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")})
            .isEmpty())
        return QStringLiteral("haproxy is not installed");
    return {};
}

class Cluster {
public:
    // With one process, the balancer lists it twice: the same layout, half the processes.
    explicit Cluster(int parts = 300, int processes = 2, QStringList serverArguments = {})
        : m_parts(parts)
        , m_arguments(QStringList{QStringLiteral("--db"), m_database.path()} + serverArguments)
    {
        QProcess cert;
        cert.start(QStringLiteral("bash"),
            {QStringLiteral(DOVREK_SOURCE_DIR "/scripts/make-tls-cert.sh"), m_dir.filePath(QStringLiteral("tls"))});
        if (!cert.waitForFinished(60000) || cert.exitCode() != 0)
            return;
        QFile pem(m_dir.filePath(QStringLiteral("tls/haproxy.pem")));
        QFile chain(m_dir.filePath(QStringLiteral("tls/server.pem"))),
            key(m_dir.filePath(QStringLiteral("tls/server.key")));
        if (!pem.open(QIODevice::WriteOnly) || !chain.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return;
        pem.write(chain.readAll() + key.readAll());
        pem.close();
        // One after the other: the first makes the schema and the demo data.
        for (int i = 0; i < std::clamp(processes, 1, 2); ++i) {
            m_servers[size_t(i)] = std::make_unique<AppServerProcess>(DOVREK_APPSERVER, m_arguments, m_parts);
            if (!m_servers[size_t(i)]->isListening())
                return;
            m_ports[size_t(i)] = m_servers[size_t(i)]->port();
        }
        if (!m_servers[1])
            m_ports[1] = m_ports[0];
        startBalancer();
    }
    ~Cluster()
    {
        if (m_balancer.state() != QProcess::NotRunning) {
            m_balancer.terminate();
            m_balancer.waitForFinished(5000);
        }
    }

    bool ready() const { return m_port > 0; }
    QString log() { return QString::fromUtf8(m_balancer.readAll()); }
    const QString &database() const { return m_database.path(); }
    QString caFile() const { return m_dir.filePath(QStringLiteral("tls/ca.pem")); }
    int port() const { return m_port; }
    AppServerProcess &server(int i) { return *m_servers[size_t(i)]; }
    std::vector<qint64> serverPids() const
    {
        std::vector<qint64> pids;
        for (const auto &s : m_servers)
            if (s)
                pids.push_back(s->pid());
        return pids;
    }

    // Points a client's connection at the balancer, over TLS.
    void configure(Connection &c) const
    {
        c.setParam(QStringLiteral("HostName"), QStringLiteral("https://127.0.0.1"));
        c.setParam(QStringLiteral("Port"), QString::number(m_port));
        c.setParam(QStringLiteral("CertificateAuthorities"), caFile());
    }

    // SIGKILL for one server process, as a crash would end it.
    void kill(int i)
    {
        ::kill(pid_t(m_servers[size_t(i)]->pid()), SIGKILL);
        m_servers[size_t(i)].reset();
    }
    // The server started again on its port; the balancer takes it back once it answers the ping.
    bool restart(int i)
    {
        m_servers[size_t(i)] = std::make_unique<AppServerProcess>(DOVREK_APPSERVER,
            m_arguments + QStringList{QStringLiteral("--port"), QString::number(m_ports[size_t(i)])}, m_parts);
        return m_servers[size_t(i)]->isListening();
    }

    // Calls (sessions, in HAProxy's words) each server process has had from the balancer.
    std::array<qint64, 2> servedPerProcess()
    {
        std::array<qint64, 2> out{-1, -1};
        for (const QList<QByteArray> &f : processStats())
            out[f[1] == "app1" ? 0 : 1] = f[7].toLongLong();
        return out;
    }

private:
    void startBalancer()
    {
        QTcpServer probe; // a free port for the balancer
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return;
        const int port = probe.serverPort();
        probe.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DOVREK_LB_BIND"), QStringLiteral("127.0.0.1:%1").arg(port));
        env.insert(QStringLiteral("DOVREK_LB_PEM"), m_dir.filePath(QStringLiteral("tls/haproxy.pem")));
        env.insert(QStringLiteral("DOVREK_LB_STATS"), m_dir.filePath(QStringLiteral("haproxy.sock")));
        env.insert(QStringLiteral("DOVREK_APP1"), QStringLiteral("127.0.0.1:%1").arg(m_ports[0]));
        env.insert(QStringLiteral("DOVREK_APP2"), QStringLiteral("127.0.0.1:%1").arg(m_ports[1]));
        m_balancer.setProcessEnvironment(env);
        m_balancer.setProcessChannelMode(QProcess::MergedChannels);
        m_balancer.start(QStringLiteral("haproxy"),
            {QStringLiteral("-db"), QStringLiteral("-f"),
                QStringLiteral(DOVREK_SOURCE_DIR "/packaging/server/haproxy.cfg")});
        for (int i = 0; i < 100 && m_balancer.state() != QProcess::NotRunning; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(port));
            if (s.waitForConnected(200)) {
                m_port = port;
                break;
            }
            QThread::msleep(100);
        }
        // Both processes checked healthy before the first call, so both take calls from the start.
        for (int i = 0; i < 50 && m_port > 0; ++i) {
            if (healthy() == 2)
                break;
            QThread::msleep(100);
        }
    }
    int healthy()
    {
        int up = 0;
        for (const QList<QByteArray> &f : processStats())
            up += f[17] == "UP" ? 1 : 0;
        return up;
    }

    // The balancer's statistics rows of the two server processes ("show stat", CSV).
    std::vector<QList<QByteArray>> processStats()
    {
        QLocalSocket stats;
        stats.connectToServer(m_dir.filePath(QStringLiteral("haproxy.sock")));
        if (!stats.waitForConnected(3000))
            return {};
        stats.write("show stat\n");
        QByteArray csv;
        while (stats.waitForReadyRead(3000))
            csv += stats.readAll();
        std::vector<QList<QByteArray>> rows;
        for (const QByteArray &line : csv.split('\n')) {
            const QList<QByteArray> f = line.split(',');
            if (f.size() > 17 && f[0] == "appservers" && (f[1] == "app1" || f[1] == "app2"))
                rows.push_back(f);
        }
        return rows;
    }

    int m_parts;
    QTemporaryDir m_dir;
    TestDatabase m_database;
    QStringList m_arguments;
    std::array<std::unique_ptr<AppServerProcess>, 2> m_servers;
    std::array<int, 2> m_ports{};
    QProcess m_balancer;
    int m_port = 0;
};

} // namespace dovrek::test
