#pragma once

#include <QLineEdit>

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

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    double m_value = 0;
};

} // namespace dovrek
