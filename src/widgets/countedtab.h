#pragma once

#include <QProxyStyle>
#include <QRect>
#include <QString>
#include <QTabBar>
#include <QTabWidget>

class QApplication;
class QPainter;
class QStyleOptionTab;

namespace dovrek {

// A tab caption "n=Title" carries a count: the count before the first "=", the title (at most
// 100 characters) after it. Without "=" the whole caption is the title and the count 0. A count
// that is not a whole number ("2,5" from the balances badge) counts as 0: the title shows alone.
struct TabCaption {
    int count = 0;
    QString title;
};
TabCaption splitTabCaption(const QString &caption);

// Where the painter puts each part of one tab.
struct CountedTabLayout {
    QRect shapeRect; // the tab background: the selected tab grows 2 px up and down
    QRect iconRect;  // empty without an icon
    QRect titleRect;
    QRect countRect; // empty when no count is drawn
    QString title;
    QString countText;   // "(n)" when the count is above 0 and the tabs are on top or bottom
    qreal rotation = 0;  // -90 for tabs on the left, 90 on the right
};
CountedTabLayout layoutCountedTab(const QRect &tabRect, QTabBar::Shape shape, bool selected, const QSize &iconSize,
    const QString &caption);

// The colour of the count.
inline constexpr QRgb kTabCountColour = 0xFF1A4070; // 26, 64, 112
// The ring around the focused tab, the colour of every focus ring of the visual style.
inline constexpr QRgb kFocusColour = 0xFFE07B00;

// Paints the icon, the title and the count of one tab (everything but its background).
void paintCountedTabLabel(QPainter &painter, const QStyleOptionTab &tab);

// Paints every tab bar's captions as counted captions: title centred with word wrap, "(n)" in
// the top-right corner, icon 3 px from the left edge; tabs on the left or right draw the rotated
// title without the count. Works under a style sheet too (it is the sheet's base style).
class CountedTabStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
        const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
        QStyleHintReturn *returnData = nullptr) const override;
};

// A tab bar that paints its own labels as counted captions. A style sheet rule for
// "QTabBar::tab" makes Qt draw tab labels without asking the application style, so the style
// above alone would show "12=Stok Listesi" verbatim; this bar keeps the badge under any sheet.
// The background still comes from the style (and the sheet).
class CountedTabBar : public QTabBar {
    Q_OBJECT

public:
    explicit CountedTabBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void paintTab(QPainter &painter, int index) const;
};

// The program's page control: a tab widget with the counted-tab bar.
class TPageControl : public QTabWidget {
    Q_OBJECT

public:
    explicit TPageControl(QWidget *parent = nullptr);
};

// Makes the counted-tab painter the application's style, over the style in use. Call right after
// the QApplication is made, before any window exists.
void installCountedTabPainter();

} // namespace dovrek
