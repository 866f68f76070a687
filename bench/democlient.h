#pragma once

// The client program run by a benchmark against a demo server: a home of its own with remembered
// demo credentials, so the sign-in only needs "Giriş".

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace bench {

inline QProcessEnvironment demoClientEnvironment(const QTemporaryDir &dir, int port)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("DOVREK_SERVER_HOST"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("DOVREK_SERVER_PORT"), QString::number(port));
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QDir().mkpath(dir.filePath(QStringLiteral("data/dovrek")));
    QFile ini(dir.filePath(QStringLiteral("data/dovrek/ayar.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[kullanici]\nisim=BAYI\nsifre=BAYI123\nhatırla=1\n");
    return env;
}

} // namespace bench
