#include "widgets/uppercase.h"

#include <QLineEdit>

namespace dovrek {

UpperCaseValidator::UpperCaseValidator(QObject *parent, Fold fold)
    : QValidator(parent)
    , m_fold(std::move(fold))
{
}

QValidator::State UpperCaseValidator::validate(QString &input, int &pos) const
{
    const QString folded = m_fold ? m_fold(input) : input.toUpper();
    // Some letters grow when upper-cased ("ß"); keep the cursor inside the text.
    if (folded.size() != input.size())
        pos = qMin(pos + int(folded.size() - input.size()), int(folded.size()));
    input = folded;
    return Acceptable;
}

void forceUpperCase(QLineEdit *edit, UpperCaseValidator::Fold fold)
{
    edit->setValidator(new UpperCaseValidator(edit, std::move(fold)));
}

} // namespace dovrek
