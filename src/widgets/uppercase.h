#pragma once

#include <QValidator>

#include <functional>

class QLineEdit;

namespace dovrek {

// Turns typed and pasted text into upper case as it enters the box, the way the old upper-case
// edits did; the cursor stays where it was. A fold function replaces the plain upper-casing
// where a box needs its own letters (the stock search box maps "ğ" to "G").
class UpperCaseValidator final : public QValidator {
    Q_OBJECT

public:
    using Fold = std::function<QString(const QString &)>;
    explicit UpperCaseValidator(QObject *parent = nullptr, Fold fold = {});

    State validate(QString &input, int &pos) const override;

private:
    Fold m_fold;
};

void forceUpperCase(QLineEdit *edit, UpperCaseValidator::Fold fold = {});

} // namespace dovrek
