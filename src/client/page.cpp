/*
 * Gives tab pages their shared behaviour: the keyboard goes to the first grid's view, and the
 * page's own tab can be brought forward. Two helpers apply the width rule of lists that follow the
 * screen.
 */
#include "client/page.h"

#include "widgets/grid/gridview.h"

#include <QAbstractItemView>
#include <QScreen>
#include <QTabWidget>
#include <QWidget>

namespace dovrek {

TabPage::TabPage(PageContext context)
    : QObject(context.sheet)
    , m_ctx(std::move(context))
{
}

QWidget *TabPage::keyboardEntry() const
{
    const auto *grid = sheet() ? sheet()->findChild<GridView *>() : nullptr;
    return grid ? grid->view() : nullptr;
}

void TabPage::activate()
{
    // Walks up to the nearest tab widget. Nothing happens when no ancestor is one.
    for (QWidget *w = sheet(); w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            tabs->setCurrentWidget(sheet());
            return;
        }
    }
}

void fitToScreen(GridView &grid, int ekranGenisligi)
{
    if (ekranGenisligi < kGenisEkran) {
        grid.bestFit();
        return;
    }
    grid.beginUpdate();
    grid.applyWeightedWidths();
    grid.endUpdate();
}

int screenWidthOf(const QWidget *widget)
{
    const QScreen *s = widget ? widget->screen() : nullptr;
    // 1920 is at least kGenisEkran, so a widget on no screen gets the wide layout.
    return s ? s->geometry().width() : 1920;
}

} // namespace dovrek
