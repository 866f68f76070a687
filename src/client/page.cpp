#include "client/page.h"

#include <QTabWidget>
#include <QWidget>

namespace dovrek {

TabPage::TabPage(PageContext context)
    : QObject(context.sheet)
    , m_ctx(std::move(context))
{
}

void TabPage::activate()
{
    for (QWidget *w = sheet(); w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            tabs->setCurrentWidget(sheet());
            return;
        }
    }
}

} // namespace dovrek
