/*
 * A tab page that lists the distributor's announcements as one picture per grid row. One Pictures
 * object is shared by three holders: the page, the owner-drawn column's paint function and each
 * load's fill step. On the worker, fillAnnouncements builds rows of BASLIK, ARAMA and RESIM, where
 * RESIM is the row's index into that image vector, and replaces the vector while the grid is
 * detached. Painting and picture() look an image up by RESIM and treat out-of-range indexes or
 * null images as no picture. A double click passes the row's non-blank action text to the
 * context's applyAction.
 */
#include "client/content/announcementspage.h"

#include "data/hextext.h"
#include "rpc/proxy.h"
#include "widgets/grid/gridview.h"
#include "widgets/picturedecoder.h"
#include "widgets/zoompicturebox.h"

#include <QPainter>
#include <QVBoxLayout>

namespace dovrek {

namespace {

// A plain picture list with no sorting, header, indicator, filter buttons or incremental search,
// scrolled by pixel because each row is tall.
GridOptions announcementGridOptions()
{
    GridOptions o{.gridName = QStringLiteral("cxGridduyuru"), .viewName = QStringLiteral("cxGridduyuruBandedDuyuru"),
        .sorting = false, .filterButtons = false, .columnChooser = false, .incrementalSearch = false,
        .indicator = false, .header = false, .pixelScrolling = true};
    // The row height equals the room the pictures are fitted to.
    o.style.rowHeight = AnnouncementsPage::kRowHeight;
    o.style.evenRow = o.style.oddRow = QColor(244, 245, 247); // silver
    o.style.selection = QColor(220, 230, 242);
    return o;
}

// The answer as rows, each picture read from its hexadecimal text and fitted to its cell; one that
// cannot be read leaves its row empty rather than the whole list.
void fillAnnouncements(const TAcilisEkranlariki *list, Dataset &rows, std::vector<QImage> &images, QSize room, qreal dpr)
{
    TableData t;
    t.columns = {Column({QStringLiteral("BASLIK"), FieldType::String}), Column({QStringLiteral("ARAMA"), FieldType::String}),
        Column({QStringLiteral("RESIM"), FieldType::Int32})};
    // The images are collected locally and moved out in one step at the end, after the rows are
    // loaded.
    std::vector<QImage> decoded;
    if (list) {
        for (const TAcilisEkran &e : list->Ekranlar()) {
            QImage image;
            // An announcement with no picture text gets a null image but still gets its row.
            if (!e.Resim().isEmpty()) {
                try {
                    const DecodedPicture p = decodePicture(ResimVer1(e.Resim()));
                    if (p.ok()) {
                        // Fitted in physical pixels and then marked with the ratio, so it draws at
                        // its logical size. For example, a ratio of 2 gives up to 1210x810 pixels
                        // for a 605x405 room.
                        image = TZoomPictureBox::fitted(p.image, room * dpr);
                        image.setDevicePixelRatio(dpr);
                    }
                } catch (const ConvertError &) {
                }
            }
            t.columns[0].appendString(e.Baslik());
            t.columns[1].appendString(e.Arama());
            // RESIM is the image's position in decoded, and it is pushed in the same order, so
            // RESIM i names image i.
            t.columns[2].appendInt(qint64(decoded.size()));
            decoded.push_back(std::move(image));
            ++t.rowCount;
        }
    }
    rows.load(t);
    images = std::move(decoded);
}

} // namespace

AnnouncementsPage::AnnouncementsPage(PageContext context)
    : TabPage(std::move(context))
    , m_pictures(std::make_shared<Pictures>())
    , m_loader(m_ctx.bagc, this)
{
    setObjectName(QStringLiteral("announcementsPage"));
    std::vector<GridColumn> columns{
        {.objectName = QStringLiteral("cxGridduyuruBandedDuyuruduyuru"), .customizable = false,
            .width = kPictureWidth, .kind = CellKind::OwnerDrawn,
            .paint =
                [pictures = m_pictures](QPainter &p, const GridCellContext &ctx) {
                    p.fillRect(ctx.rect, ctx.background());
                    const qint64 i = ctx.row.asInteger(QStringLiteral("RESIM"));
                    // An index out of range or a null image leaves only the background.
                    if (i < 0 || size_t(i) >= pictures->images.size() || pictures->images[size_t(i)].isNull())
                        return;
                    const QImage &image = pictures->images[size_t(i)];
                    // Scales to fit the cell but never above the image's own logical size, keeping
                    // the aspect ratio. A smaller image keeps its natural size and is centred
                    // below.
                    const QSizeF size = image.deviceIndependentSize().scaled(
                        ctx.rect.size().boundedTo(image.deviceIndependentSize().toSize()), Qt::KeepAspectRatio);
                    const QPointF at(ctx.rect.x() + (ctx.rect.width() - size.width()) / 2,
                        ctx.rect.y() + (ctx.rect.height() - size.height()) / 2);
                    p.drawImage(QRectF(at, size), image);
                },
            .incrementalSearch = false, .filterable = false, .sortable = false},
        {.field = QStringLiteral("BASLIK"), .objectName = QStringLiteral("cxGridduyuruBandedDuyurubaslik"),
            .visible = false, .customizable = false},
        {.field = QStringLiteral("ARAMA"), .objectName = QStringLiteral("cxGridduyuruBandedDuyuruarama"),
            .visible = false, .customizable = false},
    };
    m_grid = new GridView(announcementGridOptions(), std::move(columns), sheet());
    m_grid->setDataset(&duyurular);
    auto *column = new QVBoxLayout(sheet());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_grid);
    connect(m_grid, &GridView::recordDoubleClicked, this, &AnnouncementsPage::cxGridduyuruBandedDuyuruDblClick);
}

AnnouncementsPage::~AnnouncementsPage()
{
    delete m_grid; // it reads `duyurular`
}

QImage AnnouncementsPage::picture(int row) const
{
    // During a load the image vector may be replaced on the worker, so no picture is returned.
    if (loading() || row < 0 || row >= duyurular.recordCount())
        return {};
    const qint64 i = GridRow(&duyurular, row).asInteger(QStringLiteral("RESIM"));
    return i >= 0 && size_t(i) < m_pictures->images.size() ? m_pictures->images[size_t(i)] : QImage();
}

void AnnouncementsPage::sTabSheetduyuruShow()
{
    // A show while a load is already running starts nothing new.
    if (loading())
        return;
    const QSize room(kPictureWidth, kRowHeight);
    // The ratio is read on the UI thread and passed to the worker by value.
    const qreal dpr = sheet()->devicePixelRatioF();
    GridView *grid = m_grid;
    TabLoad load;
    load.dataset = &duyurular;
    load.grid = grid;
    load.indicator = showBusy(m_ctx.indicator);
    load.detachView = [grid] { grid->detach(); };
    load.attachView = [grid] { grid->attach(); };
    // While the grid is detached nothing paints, so the worker may hand over the pictures too.
    load.fill = [pictures = m_pictures, room, dpr](TServerMethods1Client &proxy, Dataset &rows) {
        fillAnnouncements(proxy.AcilisEkranlarVer2(), rows, pictures->images, room, dpr);
    };
    load.moneyFormat = false;
    load.finished = [this](bool hata) { emit loadFinished(hata); };
    m_loader.start(std::move(load));
}

void AnnouncementsPage::cxGridduyuruBandedDuyuruDblClick()
{
    const int row = m_grid->focusedRecord();
    // Nothing runs without a focused row, during a load, or before the dataset is open.
    if (row < 0 || loading() || !duyurular.active())
        return;
    const QString arama = GridRow(&duyurular, row).asString(QStringLiteral("ARAMA"));
    // A blank action is ignored, and so is any action when the context has no applyAction.
    if (!arama.trimmed().isEmpty() && m_ctx.applyAction)
        m_ctx.applyAction(arama);
}

} // namespace dovrek
