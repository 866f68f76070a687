#pragma once

#include <QDate>
#include <QDialog>

#include <optional>
#include <utility>

class QDateEdit;
class QLabel;
class QPushButton;

namespace dovrek {

// "Tarih Seç": one date or a date range for a report, both today when the dialog opens. "Seç"
// closes it with the OK result; a range whose first date lies after its second is refused with a
// message and the dialog stays open.
class Ttarihsec final : public QDialog {
    Q_OBJECT

public:
    enum Question { OneDate, Range };
    explicit Ttarihsec(QWidget *owner, Question question = Range);

    QLabel *Label1, *Label2;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QPushButton *Button1;

    void Button1Click();

    // Asks modally, centred on the owner: the two dates (one date: twice), none when closed.
    static std::optional<std::pair<QDate, QDate>> ask(QWidget *owner, Question question);

private:
    Question m_question;
};

// The message for a range whose first day lies after its last; empty when the range is usable.
QString dateRangeProblem(const QDate &first, const QDate &last);

} // namespace dovrek
