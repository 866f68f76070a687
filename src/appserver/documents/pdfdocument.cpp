/*
 * Writes a PDF with one QPainter on a QPdfWriter, keeping a running y in layout units of 144 per
 * inch that each block reads and moves down. Every block first asks need for its height. need
 * starts a new page when the block would cross the bottom, redrawing the page header and, inside a
 * table, the column captions. beginTable turns column shares into x spans that cell uses until
 * endTable clears them. The font family is registered once per process from embedded resources.
 * finish ends the painter, and the destructor ends it when finish was not called.
 */
#include "pdfdocument.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIODevice>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerPdfFontResources()
{
    Q_INIT_RESOURCE(pdffonts);
}

namespace dovrek::server {

namespace {

constexpr int kDpi = 144;          // layout units per inch
constexpr double kMarginMm = 15;
constexpr double kRowPadding = 0.35; // of a line's height, above and below a table row

// mm(25.4) is 144 units, mm(1) about 5.67.
double mm(double millimetres) { return millimetres * kDpi / 25.4; }

// The embedded family, registered once per process; empty when it could not be.
QString documentFamily()
{
    // call_once registers the fonts once even when documents start on several threads together;
    // later calls only return the stored family.
    static std::once_flag once;
    static QString family;
    std::call_once(once, [] {
        registerPdfFontResources();
        const int regular = QFontDatabase::addApplicationFont(QStringLiteral(":/pdffonts/DejaVuSans.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral(":/pdffonts/DejaVuSans-Bold.ttf"));
        // Only the regular file's id is kept, and the family name is read from it.
        const QStringList families = QFontDatabase::applicationFontFamilies(regular);
        // When nothing could be loaded the family stays empty, and available() then answers false.
        family = families.isEmpty() ? QString() : families.first();
    });
    return family;
}

QFont documentFont(double points, bool bold)
{
    QFont f(documentFamily());
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoFontMerging); // every letter from the embedded font, none from the machine's
    return f;
}

} // namespace

struct PdfDocument::Impl {
    QPdfWriter writer;
    QPainter painter;
    QString title;
    QRectF area; // the printable area in layout units
    // Top of the next block in layout units.
    double y = 0;
    // Number of the page being drawn; the writer opens the first page itself.
    int pages = 1;
    bool finished = false;
    QFont body = documentFont(9.5, false);
    QFont bold = documentFont(9.5, true);
    QFont small = documentFont(7.5, false);
    std::vector<Column> table;        // columns of the open table; empty when none is open
    std::vector<std::pair<double, double>> spans; // x and width of each column

    explicit Impl(QIODevice *out)
        : writer(out)
    {
    }

    // Measured against the writer, so the height is in layout units, not screen pixels.
    double lineHeight(const QFont &f) { return QFontMetricsF(f, &writer).height(); }

    void pageHeader()
    {
        painter.setFont(small);
        painter.setPen(QColor(90, 90, 90));
        const double h = lineHeight(small);
        painter.drawText(QRectF(area.left(), area.top(), area.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("DOVREK OTOMOTİV"));
        painter.drawText(QRectF(area.left(), area.top(), area.width(), h), Qt::AlignRight | Qt::AlignVCenter,
            QStringLiteral("Sayfa %1").arg(pages));
        painter.setPen(QColor(46, 49, 146));
        painter.drawLine(QPointF(area.left(), area.top() + h + mm(1)), QPointF(area.right(), area.top() + h + mm(1)));
        painter.setPen(Qt::black);
        // The rule lies 1 mm under the header line; the next block starts 3 mm below that.
        y = area.top() + h + mm(4);
    }

    void newPage()
    {
        writer.newPage();
        // The number is raised before pageHeader prints it. An open table's captions follow the
        // page header, so a broken table continues under them.
        ++pages;
        pageHeader();
        if (!table.empty())
            tableHeader();
    }

    // Room for a block of the given height on this page, else a new page.
    void need(double height)
    {
        // The second test stops pages without end. Once y is within 12 mm of the top, a block that
        // does not fit is drawn where it stands instead of starting yet another page.
        if (y + height > area.bottom() && y > area.top() + mm(12))
            newPage();
    }

    void tableHeader()
    {
        // 1 + 2 × 0.35 = 1.7 bold line heights, the padding split above and below the text.
        const double h = lineHeight(bold) * (1 + 2 * kRowPadding);
        painter.fillRect(QRectF(area.left(), y, area.width(), h), QColor(46, 49, 146));
        painter.setPen(Qt::white);
        painter.setFont(bold);
        for (size_t i = 0; i < table.size(); ++i)
            cell(table[i].caption, i, h, true);
        painter.setPen(Qt::black);
        y += h;
    }

    void cell(const QString &text, size_t column, double height, bool header)
    {
        // spans and table share indices; beginTable fills both in the same order.
        const auto [x, w] = spans[column];
        const QRectF r(x + mm(1), y, w - mm(2), height);
        // The text is cut with an ellipsis to the cell width less 1 mm on each side, never
        // wrapped, so every row keeps one height.
        const QString shown = QFontMetricsF(painter.font(), &writer).elidedText(text, Qt::ElideRight, r.width());
        // Captions stay left-aligned even over right-aligned columns.
        const Qt::Alignment a = table[column].rightAligned && !header ? Qt::AlignRight : Qt::AlignLeft;
        painter.drawText(r, int(a | Qt::AlignVCenter), shown);
    }
};

PdfDocument::PdfDocument(QIODevice *out, const QString &title)
    : d(std::make_unique<Impl>(out))
{
    d->title = title;
    d->writer.setResolution(kDpi);
    d->writer.setTitle(title);
    d->writer.setCreator(QStringLiteral("Dovrek B2B"));
    d->writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    // The painter begins only after resolution and layout are set. area then takes the writer's
    // width and height with its corner at 0,0.
    d->painter.begin(&d->writer);
    d->area = QRectF(QPointF(0, 0), QSizeF(d->writer.width(), d->writer.height()));
    d->pageHeader();
}

PdfDocument::~PdfDocument()
{
    // Ends the painter only when finish has not, so an unfinished document still closes its last
    // page.
    if (d->painter.isActive())
        d->painter.end();
}

bool PdfDocument::available()
{
    // The && order means the font is registered only once a QGuiApplication exists.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr && !documentFamily().isEmpty();
}

void PdfDocument::heading(const QString &text)
{
    const QFont f = documentFont(15, true);
    // 1.4 line heights of 15-point bold, with 2 mm left below.
    const double h = d->lineHeight(f) * 1.4;
    d->need(h);
    d->painter.setFont(f);
    d->painter.setPen(QColor(46, 49, 146));
    d->painter.drawText(QRectF(d->area.left(), d->y, d->area.width(), h), int(Qt::AlignLeft | Qt::AlignVCenter), text);
    d->painter.setPen(Qt::black);
    d->y += h + mm(2);
}

void PdfDocument::paragraph(const QString &text, bool bold)
{
    const QFont &f = bold ? d->bold : d->body;
    d->painter.setFont(f);
    // The wrapped height is measured in a rectangle 1e6 units tall, so need sees the whole
    // paragraph and never splits it between pages.
    const QRectF bounds = d->painter.boundingRect(QRectF(d->area.left(), 0, d->area.width(), 1e6),
        int(Qt::AlignLeft | Qt::TextWordWrap), text);
    d->need(bounds.height());
    d->painter.drawText(QRectF(d->area.left(), d->y, d->area.width(), bounds.height()), int(Qt::AlignLeft | Qt::TextWordWrap), text);
    d->y += bounds.height() + mm(1.5);
}

void PdfDocument::fields(const std::vector<std::pair<QString, QString>> &pairs)
{
    // The widest bold "caption: " fixes one column, so all values line up. The space measured
    // after the colon becomes the gap.
    double captionWidth = 0;
    for (const auto &[caption, value] : pairs)
        captionWidth = std::max(captionWidth, QFontMetricsF(d->bold, &d->writer).horizontalAdvance(caption + QStringLiteral(": ")));
    const double h = d->lineHeight(d->body) * 1.35;
    for (const auto &[caption, value] : pairs) {
        d->need(h);
        d->painter.setFont(d->bold);
        d->painter.drawText(QRectF(d->area.left(), d->y, captionWidth, h), int(Qt::AlignLeft | Qt::AlignVCenter),
            caption + QLatin1Char(':'));
        d->painter.setFont(d->body);
        const QRectF valueRect(d->area.left() + captionWidth, d->y, d->area.width() - captionWidth, h);
        d->painter.drawText(valueRect, int(Qt::AlignLeft | Qt::AlignVCenter),
            QFontMetricsF(d->body, &d->writer).elidedText(value, Qt::ElideRight, valueRect.width()));
        d->y += h;
    }
    d->y += mm(2);
}

void PdfDocument::beginTable(std::vector<Column> columns)
{
    d->table = std::move(columns);
    // Negative shares count as 0. Shares 2, 1, 1 on a 1000-unit area give spans (0,500),
    // (500,250), (750,250) from area.left(). If every share is 0, every width is 0.
    double shares = 0;
    for (const Column &c : d->table)
        shares += std::max(0.0, c.share);
    d->spans.clear();
    double x = d->area.left();
    for (const Column &c : d->table) {
        const double w = shares > 0 ? d->area.width() * std::max(0.0, c.share) / shares : 0;
        d->spans.emplace_back(x, w);
        x += w;
    }
    // Room for twice the header height, so the captions are not left alone at the foot of a page.
    d->need(d->lineHeight(d->bold) * (1 + 2 * kRowPadding) * 2);
    d->tableHeader();
}

void PdfDocument::row(const QStringList &cells)
{
    // Rows outside a table are ignored.
    if (d->table.empty())
        return;
    const double h = d->lineHeight(d->body) * (1 + 2 * kRowPadding);
    d->need(h);
    d->painter.setFont(d->body);
    for (size_t i = 0; i < d->table.size(); ++i)
        d->cell(i < size_t(cells.size()) ? cells[qsizetype(i)] : QString(), i, h, false);
    d->painter.setPen(QColor(210, 210, 210));
    d->painter.drawLine(QPointF(d->area.left(), d->y + h), QPointF(d->area.right(), d->y + h));
    d->painter.setPen(Qt::black);
    d->y += h;
}

void PdfDocument::endTable()
{
    // Once cleared, a page break no longer repeats the captions.
    d->table.clear();
    d->spans.clear();
    d->y += mm(3);
}

void PdfDocument::totals(const std::vector<std::pair<QString, QString>> &pairs)
{
    const double h = d->lineHeight(d->body) * 1.4;
    // Values fill a 45 mm column at the right edge; captions end 3 mm before it.
    const double valueWidth = mm(45);
    for (size_t i = 0; i < pairs.size(); ++i) {
        d->need(h);
        const bool last = i + 1 == pairs.size();
        d->painter.setFont(last ? d->bold : d->body);
        const QRectF captionRect(d->area.left(), d->y, d->area.width() - valueWidth - mm(3), h);
        d->painter.drawText(captionRect, int(Qt::AlignRight | Qt::AlignVCenter), pairs[i].first + QLatin1Char(':'));
        d->painter.drawText(QRectF(d->area.right() - valueWidth, d->y, valueWidth, h), int(Qt::AlignRight | Qt::AlignVCenter),
            pairs[i].second);
        d->y += h;
    }
    d->y += mm(2);
}

void PdfDocument::space(double millimetres)
{
    d->y += mm(millimetres);
}

bool PdfDocument::finish()
{
    // A second call answers true without ending the painter again.
    if (d->finished)
        return true;
    d->finished = true;
    return d->painter.end();
}

// Pages started so far; it is final only after the last block.
int PdfDocument::pageCount() const { return d->pages; }

} // namespace dovrek::server
