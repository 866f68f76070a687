/*
 * Asks for one date or a date range in a small tool dialog. ask builds the dialog, centres it on
 * the owner, runs it modally, and returns the picked dates, or nothing when the dialog is closed
 * without "Seç". Only Range mode checks the dates: a start after the end shows a warning and keeps
 * the dialog open. In OneDate mode the second picker is hidden and ask returns the first date
 * twice.
 */
#include "client/account/tarihsec.h"

#include "platform/message.h"
#include "widgets/named.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace dovrek {

QString dateRangeProblem(const QDate &first, const QDate &last)
{
    // Invalid dates pass, and equal dates are allowed, so the same day as start and end is a
    // one-day range.
    if (first.isValid() && last.isValid() && first > last)
        return QStringLiteral("Başlangıç tarihi bitiş tarihinden sonra olamaz.");
    return {};
}

Ttarihsec::Ttarihsec(QWidget *owner, Question question)
    : QDialog(owner, Qt::Tool)
    , m_question(question)
{
    setObjectName(QStringLiteral("tarihsec"));
    setWindowTitle(QStringLiteral("Tarih Seç"));
    auto *grid = new QGridLayout(this);
    const auto picker = [this](const char *name) {
        // Both pickers start at today's date.
        auto *p = named(new QDateEdit(QDate::currentDate(), this), name);
        p->setCalendarPopup(true);
        p->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return p;
    };
    Label1 = named(new QLabel(QStringLiteral("Tarih 1:"), this), "Label1");
    Label2 = named(new QLabel(QStringLiteral("Tarih 2:"), this), "Label2");
    DateTimePicker1 = picker("DateTimePicker1");
    DateTimePicker2 = picker("DateTimePicker2");
    Button1 = named(new QPushButton(QStringLiteral("Seç"), this), "Button1");
    Button1->setDefault(true);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DateTimePicker1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(DateTimePicker2, 1, 1);
    grid->addWidget(Button1, 2, 1);
    if (question == OneDate) {
        Label2->hide();
        DateTimePicker2->hide();
    }
    connect(Button1, &QPushButton::clicked, this, &Ttarihsec::Button1Click);
}

void Ttarihsec::Button1Click()
{
    if (m_question == Range) {
        const QString problem = dateRangeProblem(DateTimePicker1->date(), DateTimePicker2->date());
        if (!problem.isEmpty()) {
            BenimMesaj(problem, MsgDlgType::Warning, MsgDlgBtn::OK, MsgDlgBtn::OK);
            return;
        }
    }
    accept();
}

std::optional<std::pair<QDate, QDate>> Ttarihsec::ask(QWidget *owner, Question question)
{
    Ttarihsec dialog(owner, question);
    dialog.adjustSize();
    if (owner)
        dialog.move(owner->frameGeometry().center() - dialog.rect().center());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QDate first = dialog.DateTimePicker1->date();
    // In OneDate mode the second picker's value is ignored.
    return std::pair{first, question == OneDate ? first : dialog.DateTimePicker2->date()};
}

} // namespace dovrek
