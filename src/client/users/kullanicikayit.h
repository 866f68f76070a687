#pragma once

#include "wire/records.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dovrek {

class Connection;

// "Şifre Değiştirme İsteği": the account's company data (prefilled from the server by the
// workstation identity) and the user's; "Gönder" checks the required fields in order and sends the
// whole form, which the server mails to the distributor without the password typed here.
class Tkullanicikayit final : public QDialog {
    Q_OBJECT

public:
    // Creates and prepares the form; null when the company data could not be looked up because the
    // server raised an error (it was told).
    static Tkullanicikayit *Ac(QWidget *AOwner, const TSonucBilgisi &b, const Connection &c);
    ~Tkullanicikayit() override;

    QLabel *lblid = nullptr;
    QLineEdit *firmaadi = nullptr, *adres1 = nullptr, *adres2 = nullptr, *ilce = nullptr, *sehir = nullptr,
              *telefon = nullptr, *fax = nullptr, *vd = nullptr, *vn = nullptr, *yetkili = nullptr,
              *kullaniciadi = nullptr, *sifre = nullptr, *mail = nullptr, *kargoambar = nullptr;
    QPushButton *Button2 = nullptr; // "Gönder"
    QPushButton *Button1 = nullptr; // "Kapat"

    std::unique_ptr<Connection> con;
    TSonucBilgisi Bilgim;
    QString _idsi;

    bool CariGetir();
    bool Kontrol();
    bool SifreIstekGonder();
    void Button2Click();
    void Button1Click() { reject(); }

    // The required fields in the order they are checked, with their warnings.
    struct Required {
        const char *field;
        const char *warning;
    };
    static const Required kRequired[9];

private:
    explicit Tkullanicikayit(QWidget *parent);
};

} // namespace dovrek
