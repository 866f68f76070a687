/*
 * Wraps a QButtonGroup in a group box with a vertical layout. Buttons sit above a trailing
 * stretch, and each button's group id is its item index, so checkedId() is the selected index, or
 * -1 with none.
 */
#include "widgets/radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dovrek {

TRadioGroup::TRadioGroup(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent)
    , m_group(new QButtonGroup(this))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(6, 4, 6, 4);
    m_layout->setSpacing(2);
    // The stretch stays last; addItem inserts each button before it, which keeps the buttons
    // packed at the top.
    m_layout->addStretch(1);
    connect(m_group, &QButtonGroup::buttonClicked, this, [this] { emit clicked(); });
}

void TRadioGroup::clear()
{
    for (QRadioButton *b : m_buttons) {
        m_group->removeButton(b);
        // Each button leaves the group before it is deleted; items added later get ids from 0
        // again, since ids follow m_buttons' size.
        delete b;
    }
    m_buttons.clear();
    m_data.clear();
}

void TRadioGroup::addItem(const QString &text, const QVariant &data)
{
    auto *b = new QRadioButton(text, this);
    b->setObjectName(objectName() + QString::number(m_buttons.size()));
    m_group->addButton(b, int(m_buttons.size()));
    m_layout->insertWidget(m_layout->count() - 1, b);
    m_buttons.push_back(b);
    m_data.push_back(data);
}

QString TRadioGroup::itemText(int i) const { return i >= 0 && i < count() ? m_buttons[size_t(i)]->text() : QString(); }

QVariant TRadioGroup::itemData(int i) const { return i >= 0 && i < count() ? m_data[size_t(i)] : QVariant(); }

int TRadioGroup::itemIndex() const { return m_group->checkedId(); }

void TRadioGroup::setItemIndex(int index)
{
    // Example: with 3 items, 7 becomes 2; with no items, count() - 1 is -1, so the call only
    // clears the selection.
    index = std::min(index, count() - 1);
    if (index < 0) {
        // An exclusive group keeps one button checked; let go of it to show no selection.
        if (QAbstractButton *b = m_group->checkedButton()) {
            m_group->setExclusive(false);
            b->setChecked(false);
            m_group->setExclusive(true);
        }
        return;
    }
    m_buttons[size_t(index)]->setChecked(true);
}

} // namespace dovrek
