#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace dovrek {

// "Sipariş Onay": the order summary in a fixed-pitch font so its field names line up, the
// account's overdue warning in red, and the question. "Evet" accepts, "Hayır" rejects.
class TONAYSIP final : public QDialog {
    Q_OBJECT

public:
    explicit TONAYSIP(QWidget *parent = nullptr);

    QLabel *Label2; // summary
    QLabel *Label3; // overdue warning
    QLabel *Label1; // question
    QWidget *Panel1;
    QPushButton *Button1, *Button2;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    static constexpr int kSummaryWidth = 503;
    static constexpr int kWindowFrame = 60; // title bar and borders the window manager adds
    QWidget *m_summaryArea;
};

// The seven summary lines, joined by CR LF.
struct SiparisOzeti {
    QString kullanici, cari, teslim, gonderim, tutar, kargo, aciklama;
    QString text() const;
};

} // namespace dovrek
