/*
 * A tab page that lists the documents the server offers, each with a type icon, a description, a
 * download button and a progress bar. The list loads once on the worker, which sets each row's TUR
 * from its DOSYAYOL through DosTurnoVer and resets ILERI to 0. TUR indexes the icons from
 * documentTypeIcons. A button click asks for confirmation and then calls Indir, which allows one
 * download at a time through _indirmeyapiliyormu. The worker streams the file to the desktop and
 * stores a percentage in a shared Transfer. A UI timer copies that percentage into the row's ILERI
 * cell. The completion stops the timer, opens a known document or reports where the file was
 * saved, and emits downloadFinished with the path, or empty on failure.
 */
#include "client/content/documentspage.h"

#include "platform/async.h"
#include "platform/folders.h"
#include "platform/message.h"
#include "platform/web.h"
#include "rpc/proxy.h"
#include "rpc/serverfile.h"
#include "widgets/grid/gridview.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace dovrek {

// Only the last path segment is used, after both '/' and '\' separators, so dots in folder names
// are ignored. For example, "docs\Report.docx" gives ".DOCX" and code 3. A name with no dot, or an
// unknown extension, gives 0.
int DosTurnoVer(const QString &path)
{
    const QString name = path.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    // The slice keeps the dot and is upper-cased, so ".pdf" matches ".PDF".
    const QString ext = name.mid(dot).toUpper();
    static const std::pair<const char *, int> kTypes[] = {{".MDB", 1}, {".BMP", 2}, {".PNG", 2}, {".JPG", 2},
        {".DOC", 3}, {".DOCX", 3}, {".PDF", 4}, {".PPT", 5}, {".PPTX", 5}, {".XLS", 6}, {".XLSX", 6}};
    for (const auto &[e, code] : kTypes)
        if (ext == QLatin1String(e))
            return code;
    return 0;
}

// Returns one icon per look, in code order 0 to 6, so a TUR code from DosTurnoVer indexes the list
// directly.
std::vector<QPixmap> documentTypeIcons(int size)
{
    struct Look {
        const char *label;
        QColor colour;
    };
    static const Look kLooks[] = {{"", QColor(120, 128, 140)}, {"MDB", QColor(164, 55, 58)}, {"IMG", QColor(46, 139, 87)},
        {"DOC", QColor(43, 87, 154)}, {"PDF", QColor(200, 38, 38)}, {"PPT", QColor(208, 96, 36)},
        {"XLS", QColor(33, 115, 70)}};
    std::vector<QPixmap> icons;
    for (const Look &look : kLooks) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // A sheet with a folded corner and the type's band.
        const qreal w = size * 0.72, x = (size - w) / 2, fold = size * 0.22;
        QPainterPath sheet;
        sheet.moveTo(x, 1);
        sheet.lineTo(x + w - fold, 1);
        sheet.lineTo(x + w, 1 + fold);
        sheet.lineTo(x + w, size - 1);
        sheet.lineTo(x, size - 1);
        sheet.closeSubpath();
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(Qt::white);
        p.drawPath(sheet);
        p.setBrush(QColor(220, 220, 220));
        // The shaded triangle is the folded corner, drawn over the sheet's cut edge.
        p.drawPolygon(QPolygonF({QPointF(x + w - fold, 1), QPointF(x + w - fold, 1 + fold), QPointF(x + w, 1 + fold)}));
        // The coloured band starts at half the height and spans 34 percent of it, across almost
        // the full width.
        const QRectF band(1, size * 0.5, size - 2, size * 0.34);
        p.setPen(Qt::NoPen);
        p.setBrush(look.colour);
        p.drawRoundedRect(band, 2, 2);
        // Look 0 has an empty label, so unknown types show the band alone.
        if (*look.label) {
            QFont f = p.font();
            f.setBold(true);
            // Never below 6 pixels. For example, a size of 32 gives 8.
            f.setPixelSize(std::max(6, int(size * 0.26)));
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(band, Qt::AlignCenter, QString::fromLatin1(look.label));
        }
        icons.push_back(pm);
    }
    return icons;
}

namespace {

GridOptions documentGridOptions()
{
    GridOptions o{.gridName = QStringLiteral("cxgriddosyalar"), .viewName = QStringLiteral("cxGridDBTableViewdosyalar"),
        .filterButtons = false};
    o.style.rowHeight = 58;
    o.style.headerHeight = 40;
    return o;
}

// What the user reads while asked whether an existing file on the desktop may go.
QString replaceQuestion(const QString &path)
{
    // The answer decides replaceExisting below. No keeps the existing file and saves the new one
    // under another name.
    return QStringLiteral("Masaüstünde \"%1\" adında bir dosya zaten var.\r\n"
                          "Üzerine yazılsın mı?\r\n\r\n(Hayır: yeni belge ayrı bir adla kaydedilir.)")
        .arg(QFileInfo(path).fileName());
}

} // namespace

DocumentsPage::DocumentsPage(PageContext context)
    : TabPage(std::move(context))
    , m_loader(m_ctx.bagc, this)
{
    setObjectName(QStringLiteral("documentsPage"));
    const auto centred = Qt::AlignCenter;
    std::vector<GridColumn> columns{
        {.field = QStringLiteral("SIRANO"), .objectName = QStringLiteral("cxGridDBTableViewdosyalarid"), .visible = false,
            .customizable = false},
        {.field = QStringLiteral("TUR"), .caption = QStringLiteral("Tür"), .objectName = QStringLiteral("cxGridDBTableViewdosyalartur"),
            .width = 79, .alignment = centred, .kind = CellKind::StatusIcon, .images = documentTypeIcons(32),
            .incrementalSearch = false, .filterable = false},
        {.field = QStringLiteral("ACIKLAMA"), .caption = QStringLiteral("Dosya Açıklama"),
            .objectName = QStringLiteral("cxGridDBTableViewdosyalarfoo2"), .weight = 5, .width = 522, .kind = CellKind::WrappedText,
            .filterable = false},
        {.caption = QStringLiteral("İndir"), .objectName = QStringLiteral("cxGridDBTableViewdosyalarBUTTON"), .customizable = false,
            .width = 113, .kind = CellKind::Button, .buttonText = QStringLiteral("İndir"), .text = [](const GridRow &) { return QString(); },
            .incrementalSearch = false, .filterable = false, .sortable = false},
        {.field = QStringLiteral("DOSYAYOL"), .objectName = QStringLiteral("cxGridDBTableViewdosyalarDOSYAYOL"), .visible = false,
            .customizable = false},
        {.field = QStringLiteral("ILERI"), .caption = QStringLiteral("İleri"), .objectName = QStringLiteral("cxGridDBTableViewdosyalarYURU"),
            .width = 250, .kind = CellKind::ProgressBar, .incrementalSearch = false, .filterable = false},
    };
    m_grid = new GridView(documentGridOptions(), std::move(columns), sheet());
    m_grid->setDataset(&dosyatable);
    auto *column = new QVBoxLayout(sheet());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_grid);
    // During a download the focus stays where it is. The handler then works on the focused row,
    // and its own guard turns the click away.
    connect(m_grid, &GridView::buttonClicked, this, [this](int row) {
        if (row >= 0 && !_indirmeyapiliyormu)
            m_grid->setFocusedRecord(row);
        cxGridDBTableViewdosyalarBUTTONPropertiesButtonClick();
    });
    m_repaint.setInterval(kRepaintMs);
    connect(&m_repaint, &QTimer::timeout, this, &DocumentsPage::showProgress);
}

DocumentsPage::~DocumentsPage()
{
    delete m_grid; // it reads `dosyatable`
}

void DocumentsPage::tabdosyalarShow()
{
    // Loaded once per run; after a failed first load the next showing tries again.
    if (_indirmeyapiliyormu || dosyatable.active() || loading())
        return;
    GridView *grid = m_grid;
    TabLoad load;
    load.dataset = &dosyatable;
    load.grid = grid;
    load.indicator = showBusy(m_ctx.indicator);
    // The view is detached and updates are held together, and attachView undoes both in the
    // reverse order.
    load.detachView = [grid] {
        grid->detach();
        grid->beginUpdate();
    };
    load.attachView = [grid] {
        grid->attach();
        grid->endUpdate();
    };
    load.fill = [](TServerMethods1Client &proxy, Dataset &rows) {
        const TableData *answer = proxy.DosyaListesi2();
        // A missing answer loads an empty table, so the fields looked up below are expected to
        // exist either way.
        rows.load(answer ? *answer : TableData{});
        Field &tur = rows.fieldByName(QStringLiteral("TUR"));
        Field &ileri = rows.fieldByName(QStringLiteral("ILERI"));
        Field &yol = rows.fieldByName(QStringLiteral("DOSYAYOL"));
        // Each row is edited and posted on the worker before the view is attached again.
        for (rows.first(); !rows.eof(); rows.next()) {
            rows.edit();
            tur.setAsInteger(DosTurnoVer(yol.asString()));
            ileri.setAsInteger(0);
            rows.post();
        }
        rows.first();
    };
    load.moneyFormat = false;
    load.finished = [this](bool hata) {
        // The tab caption becomes the count plus "=Dosyalar", and only after a successful load.
        if (!hata)
            m_ctx.setCaption(QStringLiteral("%1=Dosyalar").arg(dosyatable.recordCount()));
        emit loadFinished(hata);
    };
    m_loader.start(std::move(load));
}

void DocumentsPage::cxGridDBTableViewdosyalarBUTTONPropertiesButtonClick()
{
    // Ignored during a download, during a load, or before the list is open.
    if (_indirmeyapiliyormu || loading() || !dosyatable.active())
        return;
    const int row = m_grid->focusedRecord();
    if (row < 0)
        return;
    const GridRow record(&dosyatable, row);
    const int sirano = int(record.asInteger(QStringLiteral("SIRANO")));
    const QString aciklama = record.asString(QStringLiteral("ACIKLAMA"));
    // Asks for confirmation with Yes as the default. Any answer other than Yes stops here.
    if (BenimMesaj(QStringLiteral("Belge: ") + aciklama + QStringLiteral("\r\n") + QStringLiteral("İndirmek İstiyor musunuz ?"),
            MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No, MsgDlgBtn::Yes)
        != mrYes)
        return;
    Indir(sirano);
}

void DocumentsPage::setProgress(int sirano, int percent)
{
    // Written by position, so the user's row stays focused while another one downloads.
    if (!dosyatable.active())
        return;
    // The field indexes are looked up once, and each row is then read by position.
    const int key = dosyatable.fieldByName(QStringLiteral("SIRANO")).index();
    const int ileri = dosyatable.fieldByName(QStringLiteral("ILERI")).index();
    for (int row = 0; row < dosyatable.recordCount(); ++row) {
        if (dosyatable.valueAt(row, key).toInt() != sirano)
            continue;
        // The cell is written only when the percentage changed, which avoids repainting the same
        // value on every tick.
        if (dosyatable.valueAt(row, ileri).toInt() != percent)
            dosyatable.setValueAt(row, ileri, percent);
        // Stops at the first row with this SIRANO.
        return;
    }
}

void DocumentsPage::showProgress()
{
    // Outside a download there is no Transfer, so the timer tick does nothing.
    if (m_transfer)
        setProgress(m_downloading, m_transfer->percent.load());
}

void DocumentsPage::Indir(int sirano)
{
    if (_indirmeyapiliyormu)
        return;
    QString desktop;
    // If the desktop folder cannot be found, the user is told and no download state is set.
    try {
        desktop = GetDesktop();
    } catch (const FolderError &) {
        BenimMesaj(QStringLiteral("Masaüstü klasörü bulunamadı; belge kaydedilemiyor."), MsgDlgType::Error, MsgDlgBtn::OK,
            MsgDlgBtn::OK);
        return;
    }
    // These are set before the job starts and are cleared only in the completion.
    _indirmeyapiliyormu = true;
    m_downloading = sirano;
    // A fresh Transfer is made for each download. The worker's progress callback and the timer
    // both read it through their shared copies.
    m_transfer = std::make_shared<Transfer>();
    setProgress(sirano, 0);
    m_repaint.start();

    struct Job {
        SavedFile saved;
    };
    auto job = std::make_shared<Job>();
    // The worker gets its own clone of the connection, which it shares with nobody else.
    std::shared_ptr<Connection> clone(m_ctx.bagc.clone());
    auto transfer = m_transfer;
    async([job, clone, transfer, sirano, desktop] {
        ServerFile file;
        file.folder = desktop;
        file.open = false; // opened on the UI thread below
        file.progressIntervalMs = 0; // every block: the UI thread takes the newest at its own pace
        file.streamed = [sirano](TServerMethods1Client &proxy, const TServerMethods1Client::DocumentHead &head,
                            const TServerMethods1Client::StreamBytes &bytes) { proxy.BelgeIndir(sirano, head, bytes); };
        file.progress = [transfer](qint64 received, qint64 total) {
            // A total of 0 leaves the percentage unchanged. For example, 512 of 2048 bytes stores
            // 25.
            if (total > 0)
                transfer->percent.store(int(received * 100 / total));
        };
        // Overwriting an existing file needs an explicit Yes, because the default answer is No.
        file.replaceExisting = [](const QString &path) {
            return BenimMesaj(replaceQuestion(path), MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No, MsgDlgBtn::No)
                == mrYes;
        };
        job->saved = fetchServerFile(*clone, Via::Main, Report::ErrorKind, file);
    })->Await(this, [this, job] {
        // The timer stops first, then one last copy shows the final percentage before the Transfer
        // is dropped.
        m_repaint.stop();
        showProgress();
        m_transfer.reset();
        _indirmeyapiliyormu = false;
        const SavedFile &saved = job->saved;
        // A successful save plays the sound and then either opens the file or reports its path.
        if (saved) {
            playSound(SystemSound::Asterisk);
            // Only documents are opened; anything else stays where it was saved, and the user is told.
            if (!isKnownDocument(saved.path) || !openDocument(saved.path))
                BenimMesaj(QStringLiteral("Belge masaüstüne kaydedildi:\r\n%1").arg(QDir::toNativeSeparators(saved.path)),
                    MsgDlgType::Information, MsgDlgBtn::OK, MsgDlgBtn::OK);
        }
        // The path is empty when the save did not succeed.
        emit downloadFinished(saved ? saved.path : QString());
    });
}

} // namespace dovrek
