#pragma once

#include <QGroupBox>
#include <QVariant>

#include <vector>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

namespace dovrek {

// A captioned group of radio buttons, one per item, each item carrying an attached value (an id).
// itemIndex() is -1 while nothing is selected.
class TRadioGroup final : public QGroupBox {
    Q_OBJECT

public:
    explicit TRadioGroup(const QString &caption, QWidget *parent = nullptr);

    void clear(); // leaves no selection
    void addItem(const QString &text, const QVariant &data);
    int count() const { return int(m_buttons.size()); }
    QString itemText(int i) const;
    QVariant itemData(int i) const;
    QRadioButton *button(int i) const { return m_buttons[size_t(i)]; }

    int itemIndex() const;
    // An index past the last item selects the last one; below 0 selects nothing.
    void setItemIndex(int index);

signals:
    // The user picked an item.
    void clicked();

private:
    QButtonGroup *m_group;
    QVBoxLayout *m_layout;
    std::vector<QRadioButton *> m_buttons;
    std::vector<QVariant> m_data;
};

} // namespace dovrek
