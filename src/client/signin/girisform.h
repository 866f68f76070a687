#pragma once

#include "client/config.h"
#include "platform/message.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dovrek {

class Connection;
class TBusyIndicator;
class TSonucBilgisi;

// The sign-in dialog: finds the workstation's external address, asks the server for the account
// registered for this workstation, checks the typed name and password against it and remembers
// them in "ayar.ini". Accepted means signed in; every way out that is not a sign-in ends the
// process.
class Tgirisform final : public QDialog {
    Q_OBJECT

public:
    Tgirisform(QWidget *owner, DeploymentConfig config);

    QString idsi;
    Connection *bagim = nullptr;
    TSonucBilgisi *Bilgim = nullptr;

    QLabel *Image1 = nullptr;
    QLabel *RxLabel1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QCheckBox *benihatirla = nullptr;
    QLineEdit *adi = nullptr;
    QLineEdit *sifre = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    TBusyIndicator *RxGIFAnimator1 = nullptr;

    void IsimYukle();
    void IsimKaydet();
    void Button1Click();
    void Button2Click();
    QString DisIpAl2() const;
    void Devamet(const QString &adres);
    bool AnaBilgiAlDogrumu();
    bool SecCari();
    void DosyaIndirCagir();
    void FormAc(const QString &adres);

    static QString ayarDosyasi(); // "ayar.ini" in the program's data folder

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void buildControls();
    bool adiKeyDown();
    bool sifreKeyDown();
    void yenidenDene(MsgDlgType kind, const QString &mesaj);
    void bitir(); // ends the process

    DeploymentConfig m_config;
    bool m_signingIn = false; // from "Giriş" until the dialog may be tried again
};

} // namespace dovrek
