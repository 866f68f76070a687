#pragma once

// Signing the real client in against a real dovrek-appserver, for end-to-end tests.

#include "appserverprocess.h"

#include "client/config.h"
#include "client/content/acilisreklam.h"
#include "client/shell/tform1.h"
#include "client/signin/girisform.h"
#include "platform/identity.h"
#include "widgets/testing/modalanswerer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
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

// Every address the client uses, pointed at the server on this machine's port (it also answers "/ip").
inline DeploymentConfig clientConfig(int port)
{
    DeploymentConfig c;
    c.serverHost = QStringLiteral("127.0.0.1");
    c.serverPort = QString::number(port);
    c.webHost = QStringLiteral("127.0.0.1:%1").arg(port);
    c.ipHost = c.webHost;
    c.downloadHost = c.webHost;
    return c;
}

inline DeploymentConfig clientConfig(const AppServerProcess &server) { return clientConfig(server.port()); }

// Runs the window's start-up with the credentials typed into the sign-in dialog; false when the
// sign-in did not succeed. The demo data's opening advertisements would hold every test at a
// modal slideshow after the first load: it is closed at once, unless the test answers it itself
// (setSlideshowHook).
inline bool signIn(TForm1 &w, const QString &name, const QString &password)
{
    if (SlideshowHook own = setSlideshowHook({}))
        setSlideshowHook(std::move(own));
    else
        setSlideshowHook([](Tacilisreklam &) { return int(QDialog::Rejected); });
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

// Signs in, shows the window and waits for the first load to end.
inline bool signInAndLoad(TForm1 &w, const QString &name, const QString &password)
{
    QSignalSpy loaded(&w, &TForm1::ilkYuklemeBitti);
    if (!signIn(w, name, password))
        return false;
    w.show();
    return loaded.wait(30000);
}

// The sign-in dialog on its own, on a connection of its own (over TLS when the configuration names
// authorities to trust), shown.
struct DialogAlone {
    Tgirisform form;
    Connection bagc;
    TSonucBilgisi bilgi;

    DialogAlone(const DeploymentConfig &config, const AppServerProcess &server)
        : form(nullptr, config)
    {
        server.configure(bagc, config.caFile);
        form.bagim = &bagc;
        form.Bilgim = &bilgi;
        form.show();
    }

    // Types the credentials, presses "Giriş" and waits until the dialog takes input again.
    void attempt(const QString &name, const QString &password)
    {
        form.adi->setText(name);
        form.sifre->setText(password);
        form.Button1->click();
        QTRY_VERIFY_WITH_TIMEOUT(form.Button1->isEnabled(), 30000);
    }
};

} // namespace dovrek::test
