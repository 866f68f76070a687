#pragma once

// Signing the real client in against a real dovrek-appserver, for end-to-end tests.

#include "appserverprocess.h"

#include "client/config.h"
#include "client/shell/tform1.h"
#include "client/signin/girisform.h"
#include "platform/identity.h"
#include "widgets/testing/modalanswerer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace dovrek::test {

// This machine's identity with the workstation identifier a demo user is registered under.
inline IdentitySources workstation(const QString &id)
{
    IdentitySources s = systemIdentitySources();
    s.diskSerial = [id] { return id; };
    s.aliases = [] { return QMap<QString, QString>(); };
    return s;
}

// Every address the client uses, pointed at the server (it also answers "/ip").
inline DeploymentConfig clientConfig(const AppServerProcess &server)
{
    DeploymentConfig c;
    c.serverHost = QStringLiteral("127.0.0.1");
    c.serverPort = QString::number(server.port());
    c.webHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
    c.ipHost = c.webHost;
    c.downloadHost = c.webHost;
    return c;
}

// Runs the window's start-up with the credentials typed into the sign-in dialog; false when the
// sign-in did not succeed.
inline bool signIn(TForm1 &w, const QString &name, const QString &password)
{
    testing::whenModalShown([name, password](QWidget *modal) {
        auto *giris = qobject_cast<Tgirisform *>(modal);
        if (!giris)
            return;
        giris->adi->setText(name);
        giris->sifre->setText(password);
        giris->Button1->click();
        QTimer::singleShot(30000, giris, &QDialog::reject); // never hang in a failed sign-in
    });
    return w.FormCreate();
}

} // namespace dovrek::test
