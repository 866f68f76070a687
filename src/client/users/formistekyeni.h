#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;
class QPushButton;

namespace dovrek {

// The access request window. Until the embedded page comes, `sitem` shows the request address
// as a link that opens in the system browser.
class Tformistekyeni final : public QDialog {
    Q_OBJECT

public:
    explicit Tformistekyeni(QWidget *parent = nullptr);

    void Navigate(const QUrl &address);
    QUrl address() const { return m_address; }

    QLabel *sitem = nullptr;
    QPushButton *Button1 = nullptr;

private:
    QUrl m_address;
};

} // namespace dovrek
