#include "gridvisibilitystore.h"

#include "platform/folders.h"

namespace dovrek {

namespace {
// Field names are upper case: no column is called so.
const QString kCompactRows = QStringLiteral("compactRows");
} // namespace

GridVisibilityStore::GridVisibilityStore(QString fileName)
    : m_ini(std::move(fileName))
{
}

QString GridVisibilityStore::defaultFileName()
{
    return GetAppDataDir() + QStringLiteral("/grid.ini");
}

std::optional<bool> GridVisibilityStore::visible(const QString &view, const QString &column) const
{
    if (!m_ini.valueExists(view, column))
        return std::nullopt;
    return m_ini.readBool(view, column, true);
}

bool GridVisibilityStore::setVisible(const QString &view, const QString &column, bool visible)
{
    // Another store on the same file may have written since: write onto what is on disk now.
    m_ini.reload();
    return m_ini.writeBool(view, column, visible);
}

std::optional<bool> GridVisibilityStore::compactRows(const QString &view) const
{
    return visible(view, kCompactRows);
}

bool GridVisibilityStore::setCompactRows(const QString &view, bool on)
{
    return setVisible(view, kCompactRows, on);
}

} // namespace dovrek
