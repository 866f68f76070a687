#pragma once

#include <QDialog>

class QLabel;

namespace dovrek {

class Connection;

// "Dosya İndir": tells the user that a newer client is announced. It only informs for now;
// downloading and starting the setup program comes with the self-update.
class Tdosyaindir final : public QDialog {
    Q_OBJECT

public:
    static Tdosyaindir *Yeni(QWidget *AOwner, int _y);

    Connection *bag = nullptr;
    QLabel *sLabel1 = nullptr;

private:
    explicit Tdosyaindir(QWidget *parent);
};

} // namespace dovrek
