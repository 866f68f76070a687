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

QString TMoneyEdit::shown(double v) const { return moneyText(v) + m_suffix; }

void TMoneyEdit::setValue(double v)
{
    m_value = v;
    setText(shown(v));
}

void TMoneyEdit::setSuffix(const QString &suffix)
{
    const double v = value();
    m_suffix = suffix;
    setValue(v);
}

double TMoneyEdit::value() const { return read().value_or(m_value); }

bool TMoneyEdit::hasValue() const { return read().has_value(); }

std::optional<double> TMoneyEdit::read() const
{
    // Only the display rounds: untouched, the box holds the full value it was given.
    if (text() == shown(m_value))
        return m_value;
    QString t = text().trimmed();
    if (!m_suffix.trimmed().isEmpty() && t.endsWith(m_suffix.trimmed()))
        t.chop(m_suffix.trimmed().size());
    t = t.trimmed();
    const QLocale locale;
    t.remove(locale.groupSeparator());
    bool ok = false;
    const double v = locale.toDouble(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

void TMoneyEdit::focusOutEvent(QFocusEvent *event)
{
    // Typed text takes the money format once the box is left.
    setValue(value());
    QLineEdit::focusOutEvent(event);
}

} // namespace dovrek
