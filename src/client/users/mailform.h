#pragma once

#include "wire/records.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace dovrek {

class Connection;

// "Mail Gönder": a free message from the dealer to the distributor. "Gönder" checks subject and
// text, then in the background fetches the account's card and hands subject, text and card to
// the server; "Mail Gönderildi !" only when the server took it. While that runs the window
// cannot be closed by any means, and the background call works on a connection clone of its own.
class Tmailform final : public QDialog {
    Q_OBJECT

public:
    static Tmailform *Ac(QWidget *AOwner, const TSonucBilgisi &b, const Connection &c);
    ~Tmailform() override;

    QLineEdit *baslik = nullptr;
    QPlainTextEdit *konu = nullptr;
    QPushButton *Button2 = nullptr; // "Gönder"
    QPushButton *Button1 = nullptr; // "Kapat"

    std::shared_ptr<Connection> con; // shared with a running send, which may outlive the window
    TSonucBilgisi Bilgim;

    bool Kontrol();
    void Button2Click();
    void Button1Click();
    bool sending() const { return m_sending; }

    // The memo's lines as the server receives them.
    static QString konuText(const QString &memo);

signals:
    void sent(bool hata); // a send has ended

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    explicit Tmailform(QWidget *parent);
    bool m_sending = false;
};

} // namespace dovrek
