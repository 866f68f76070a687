#include "moneyedit.h"

#include "data/money.h"

#include <QLocale>

namespace dovrek {

TMoneyEdit::TMoneyEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setReadOnly(true);
    setValue(0);
}

void TMoneyEdit::setValue(double v)
{
    m_value = v;
    setText(moneyText(v));
}

double TMoneyEdit::value() const
{
    // Only the display rounds: untouched, the box holds the full value it was given.
    if (text() == moneyText(m_value))
        return m_value;
    QString t = text().trimmed();
    const QLocale locale;
    t.remove(locale.groupSeparator());
    bool ok = false;
    const double v = locale.toDouble(t, &ok);
    return ok ? v : m_value;
}

void TMoneyEdit::focusOutEvent(QFocusEvent *event)
{
    // Typed text takes the money format once the box is left.
    setValue(value());
    QLineEdit::focusOutEvent(event);
}

} // namespace dovrek
