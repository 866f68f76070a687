#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QPainter;

namespace dovrek {

class Dataset;

// How a cell shows its value.
enum class CellKind {
    Text,          // one line, elided
    WrappedText,   // word-wrapped, vertically centred
    CenteredLabel, // one line, centred both ways
    StatusIcon,    // images[value], nothing for a value without an image
    PictureFlag,   // images[0] for 1, nothing for 0
    CheckBox,      // checked for 1
    ProgressBar,   // 0..100
    Button,        // a push button filling the cell; GridView::cellButtonClicked
    Memo,          // several lines from the top, line breaks kept
    OwnerDrawn,    // GridColumn::paint draws the whole cell
};

enum class FooterSummary { None, Count, Sum };

// Read access to one record by field name, hidden columns included.
class GridRow {
public:
    GridRow(const Dataset *ds, int row)
        : m_ds(ds)
        , m_row(row)
    {
    }
    int row() const { return m_row; }
    bool isNull(const QString &field) const;
    QVariant value(const QString &field) const; // invalid when missing or null
    double asFloat(const QString &field) const; // 0 when missing or null
    qint64 asInteger(const QString &field) const;
    QString text(const QString &field) const;  // the field's display text
    QString asString(const QString &field) const;

private:
    int fieldIndex(const QString &field) const;
    const Dataset *m_ds;
    int m_row;
};

// Colours, heights and font of one grid; the defaults are those of the stock grid.
struct GridStyle {
    QColor evenRow{239, 239, 239};
    QColor oddRow{255, 255, 255};
    QColor selection{210, 240, 249};
    QColor selectionText{0, 0, 0};
    QColor text{0, 0, 0};
    QColor header{46, 49, 146};
    QColor headerText{255, 255, 255};
    bool headerBold = true;
    QColor indicator{66, 66, 66};
    QColor gridLine{210, 225, 242};
    QColor footer{228, 231, 238};
    QColor footerText{0, 0, 0};
    QColor searchMark{255, 214, 102}; // behind the typed part of an incremental search
    QFont cellFont = defaultCellFont();
    int rowHeight = 50;
    int headerHeight = 40;
    int indicatorWidth = 12;

    static QFont defaultCellFont();
};

// What an owner-drawn cell gets to paint with.
struct GridCellContext {
    QRect rect;
    GridRow row;
    int visualRow = 0; // position among the grid's rows, from 0
    bool selected = false;
    bool odd() const { return visualRow % 2 == 1; }
    const GridStyle *style = nullptr;
    // The fill the grid itself would use for this cell.
    QColor background() const
    {
        return selected ? style->selection : odd() ? style->oddRow : style->evenRow;
    }
};

using CellPainter = std::function<void(QPainter &, const GridCellContext &)>;
using CellText = std::function<QString(const GridRow &)>;

// One column of a grid. Fields are listed in the order designated initialisers need.
struct GridColumn {
    QString field{};    // empty for an owner-drawn or unbound column
    QString caption{};  // empty: the header and the column chooser show the field name
    QString objectName{}; // empty: the view's objectName followed by the field
    bool visible = true;
    bool customizable = true; // offered in the column chooser
    int weight = 1;           // share of the width in the weighted width rule
    int width = 84;           // design width in pixels
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment headerAlignment = Qt::AlignCenter;
    CellKind kind = CellKind::Text;
    std::vector<QPixmap> images{}; // StatusIcon: by value; PictureFlag and Button: the first
    QString buttonText{};
    CellPainter paint{}; // OwnerDrawn
    CellText text{};     // text of an unbound column for export, best fit and search
    FooterSummary footer = FooterSummary::None;
    bool incrementalSearch = true;
    bool filterable = true;
    bool sortable = true;

    // What the header, the column chooser, the export and a group title call the column.
    QString shownCaption() const { return caption.isEmpty() ? field : caption; }
};

// How a declared column starts: visible; hidden but offered in the column chooser; hidden and
// kept out of it.
enum class Shown { Yes, Offered, Never };
void setShown(GridColumn &c, Shown shown);

// A column as most lists declare it: a field, its caption (nullptr: the field name shows), how it
// starts, its weight and design width.
GridColumn gridColumn(const char *field, const char *caption, Shown shown, int weight = 1, int width = 84);
// The same column right-aligned, as numbers are.
GridColumn rightAligned(GridColumn c);

} // namespace dovrek
