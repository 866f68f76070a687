#pragma once

#include <QLineEdit>

#include <optional>

namespace dovrek {

// A money box: shows its value as "#,###,##0.00" in the user's locale, also while it is edited,
// and reads typed text back in the same format. Read-only unless made editable.
class TMoneyEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TMoneyEdit(QWidget *parent = nullptr);

    // The value set, in full, while the box shows it; typed text when it reads as money; else
    // the last value set.
    double value() const;
    void setValue(double v);
    // Whether the box holds a value it can read (the one set, or typed money).
    bool hasValue() const;
    // A unit shown after the amount (" TL"); typed text is read with or without it.
    void setSuffix(const QString &suffix);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString shown(double v) const;
    std::optional<double> read() const;

    double m_value = 0;
    QString m_suffix;
};

} // namespace dovrek
