/*
 * Gives read access by field name to one row of a dataset, together with small builders for grid
 * column descriptions. Every GridRow accessor goes through fieldIndex and returns an empty value
 * (no variant, 0 or an empty string, and true for isNull) when there is no dataset, the row is out
 * of range, or the field is not found.
 */
#include "gridcolumn.h"

#include "data/dataset.h"

namespace dovrek {

int GridRow::fieldIndex(const QString &field) const
{
    if (!m_ds || m_row < 0 || m_row >= m_ds->recordCount())
        return -1;
    return m_ds->table().columnIndex(field);
}

bool GridRow::isNull(const QString &field) const
{
    const int c = fieldIndex(field);
    return c < 0 || m_ds->column(c).isNull(m_row);
}

QVariant GridRow::value(const QString &field) const
{
    const int c = fieldIndex(field);
    return c < 0 ? QVariant() : m_ds->valueAt(m_row, c);
}

double GridRow::asFloat(const QString &field) const
{
    const int c = fieldIndex(field);
    return c < 0 ? 0.0 : m_ds->column(c).doubleAt(m_row);
}

qint64 GridRow::asInteger(const QString &field) const
{
    const int c = fieldIndex(field);
    return c < 0 ? 0 : m_ds->column(c).intAt(m_row);
}

QString GridRow::text(const QString &field) const
{
    const int c = fieldIndex(field);
    return c < 0 ? QString() : m_ds->displayTextAt(m_row, c);
}

QString GridRow::asString(const QString &field) const
{
    const int c = fieldIndex(field);
    return c < 0 ? QString() : m_ds->column(c).stringAt(m_row);
}

QFont GridStyle::defaultCellFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    return f;
}

void setShown(GridColumn &c, Shown shown)
{
    // Yes gives a visible, customisable column; Never gives one that is neither; any other value
    // gives a hidden column the user may still show.
    c.visible = shown == Shown::Yes;
    c.customizable = shown != Shown::Never;
}

GridColumn gridColumn(const char *field, const char *caption, Shown shown, int weight, int width)
{
    GridColumn c;
    c.field = QString::fromUtf8(field);
    // A null caption leaves the caption empty.
    if (caption)
        c.caption = QString::fromUtf8(caption);
    setShown(c, shown);
    c.weight = weight;
    c.width = width;
    return c;
}

GridColumn rightAligned(GridColumn c)
{
    c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

} // namespace dovrek
