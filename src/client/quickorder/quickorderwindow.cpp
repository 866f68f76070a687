/*
 * Dialog where a dealer pastes or opens a list of codes and quantities, checks the parts the
 * server matched, fixes lines and adds the matched ones to the basket. Pasting or opening a file
 * leads through matchPasted to setLines, which fills m_list, looks up open lines with
 * QuickOrderMatch, and calls showList. showList rebuilds the preview dataset from m_list and
 * refreshes the totals. Editing, choosing and removing change m_list first and then call showList
 * again. addToBasket sends the matched lines with QuickOrderAdd and accepts the dialog with
 * m_added set only when the server reports every line added.
 */
#include "client/quickorder/quickorderwindow.h"

#include "client/quickorder/listfile.h"
#include "data/money.h"
#include "platform/message.h"
#include "rpc/servercall.h"
#include "widgets/grid/gridicons.h"
#include "widgets/grid/gridview.h"
#include "widgets/named.h"
#include "widgets/savedialog.h"
#include "wire/catalogue.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace dovrek {

namespace {

// The preview's fields, in their order.
enum PreviewField {
    // These values are column indices in previewTable and must stay in the same order as its defs.
    SATIR,
    KOD,
    MIKTAR,
    STOK_STOKNO,
    BARKOD,
    ADI,
    MARKA,
    DURUM,
    NETFIYAT,
    TUTAR,
    SONUC,
    kPreviewFields
};

// One row per entry, in list order. Columns that describe a part are null when the entry has no
// chosen part.
TableData previewTable(const QuickOrderList &list)
{
    using T = FieldType;
    const std::pair<const char *, FieldType> defs[kPreviewFields] = {{"SATIR", T::Int32}, {"KOD", T::String},
        {"MIKTAR", T::String}, {"STOK_STOKNO", T::Int32}, {"BARKOD", T::String}, {"ADI", T::String},
        {"MARKA", T::String}, {"DURUM", T::Int32}, {"NETFIYAT", T::Double}, {"TUTAR", T::Double}, {"SONUC", T::String}};
    TableData t;
    for (const auto &[name, type] : defs)
        t.columns.emplace_back(FieldDef{QString::fromLatin1(name), type});
    // A null is appended for a missing value, so every column still gets exactly one value per
    // row.
    const auto nullable = [&t](int field, bool present, auto append) {
        if (present)
            append(t.columns[size_t(field)]);
        else
            t.columns[size_t(field)].appendNull();
    };
    for (const QuickOrderEntry &e : list.entries()) {
        const MatchedPart *p = e.part();
        t.columns[SATIR].appendInt(e.line.lineNumber);
        t.columns[KOD].appendString(e.line.code);
        t.columns[MIKTAR].appendString(
            e.line.quantityText.isEmpty() ? QString::number(e.line.quantity) : e.line.quantityText);
        nullable(STOK_STOKNO, p, [&](Column &c) { c.appendInt(p->stokno); });
        nullable(BARKOD, p, [&](Column &c) { c.appendString(p->code); });
        QString name = p ? p->name : QString();
        // With no chosen part but several candidates, ADI lists the candidates' codes for the
        // dealer, such as "Seçiniz: A, B".
        if (!p && e.candidates.size() > 1) {
            QStringList codes;
            for (const MatchedPart &c : e.candidates)
                codes << c.code;
            name = QStringLiteral("Seçiniz: ") + codes.join(QStringLiteral(", "));
        }
        t.columns[ADI].appendString(name);
        nullable(MARKA, p, [&](Column &c) { c.appendString(p->brand); });
        nullable(DURUM, p, [&](Column &c) { c.appendInt(p->state); });
        nullable(NETFIYAT, p, [&](Column &c) { c.appendDouble(p->netPrice); });
        // The amount appears only for a Matched entry. An entry with a chosen part and a line
        // problem shows its price but no amount.
        nullable(TUTAR, p && e.state() == EntryState::Matched, [&](Column &c) { c.appendDouble(e.amount()); });
        t.columns[SONUC].appendString(entryStateText(e));
    }
    t.rowCount = list.size();
    return t;
}

// The part's availability as the stock list shows it: its icon.
GridColumn stockStateColumn()
{
    // DURUM is drawn as an icon from the status list, not as a number.
    GridColumn c = gridColumn("DURUM", "Stok", Shown::Yes, 1, 60);
    c.kind = CellKind::StatusIcon;
    c.alignment = Qt::AlignCenter;
    c.images = GridIcons::statusList();
    return c;
}

// The footer shows the row count under SATIR and the sum of amounts under TUTAR.
GridView *makePreviewGrid(Dataset *preview, QWidget *parent)
{
    GridOptions options{
        .gridName = QStringLiteral("previewGrid"), .viewName = QStringLiteral("previewView"), .footer = true};
    options.style.rowHeight = 28;
    options.style.headerHeight = 32;
    options.rememberColumns = false;
    options.sorting = false; // the lines stay in the order typed

    using S = Shown;
    GridColumn satir = gridColumn("SATIR", "Satır", S::Yes, 1, 50);
    satir.footer = FooterSummary::Count;
    GridColumn tutar = rightAligned(gridColumn("TUTAR", "Tutar", S::Yes, 1, 100));
    tutar.footer = FooterSummary::Sum;
    // What is wrong with a line, in red; an open choice in the program's blue.
    GridColumn sonuc = gridColumn("SONUC", "Eşleşme", S::Yes, 3, 220);
    sonuc.kind = CellKind::OwnerDrawn;
    sonuc.text = [](const GridRow &row) { return row.asString(QStringLiteral("SONUC")); };
    // The selection's text colour wins over the others. Otherwise "Birden fazla eşleşme" is drawn
    // blue and any other state text red. A matched line has empty text, so nothing is drawn.
    sonuc.paint = [](QPainter &p, const GridCellContext &ctx) {
        p.fillRect(ctx.rect, ctx.background());
        const QString text = ctx.row.asString(QStringLiteral("SONUC"));
        const bool choice = text == QLatin1String("Birden fazla eşleşme");
        p.setPen(ctx.selected ? ctx.style->selectionText : choice ? QColor(46, 49, 146) : QColor(192, 0, 0));
        QFont f = ctx.style->cellFont;
        f.setBold(true);
        p.setFont(f);
        p.drawText(ctx.rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    std::vector<GridColumn> columns{
        satir,
        gridColumn("KOD", "Yazılan Kod", S::Yes, 2, 150),
        rightAligned(gridColumn("MIKTAR", "Miktar", S::Yes, 1, 70)),
        gridColumn("STOK_STOKNO", nullptr, S::Never, 0),
        gridColumn("BARKOD", "Parça Kodu", S::Yes, 2, 150),
        gridColumn("ADI", "Açıklama", S::Yes, 4, 300),
        gridColumn("MARKA", "Marka", S::Yes, 1, 110),
        stockStateColumn(),
        rightAligned(gridColumn("NETFIYAT", "Net Fiyat", S::Yes, 1, 100)),
        tutar,
        sonuc,
    };
    auto *grid = new GridView(options, std::move(columns), parent);
    grid->setDataset(preview);
    return grid;
}

// Asks for a line's code and quantity; false when left.
bool editLineDialog(QWidget *parent, QString *code, QString *quantity)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("lineEditor"));
    d.setWindowTitle(QStringLiteral("Satırı Düzenle"));
    auto *form = new QFormLayout(&d);
    auto *kod = named(new QLineEdit(*code, &d), "kodEdit");
    auto *miktar = named(new QLineEdit(*quantity, &d), "miktarEdit");
    form->addRow(QStringLiteral("Kod:"), kod);
    form->addRow(QStringLiteral("Miktar:"), miktar);
    auto *buttons = new QDialogButtonBox(&d);
    buttons->addButton(QStringLiteral("Tamam"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    form->addRow(buttons);
    // The code starts selected so typing replaces it.
    kod->selectAll();
    if (d.exec() != QDialog::Accepted)
        return false;
    *code = kod->text();
    *quantity = miktar->text();
    return true;
}

void warn(const QString &text) { BenimMesaj(text, MsgDlgType::Warning, MsgDlgBtn::OK, MsgDlgBtn::OK); }

} // namespace

QuickOrderWindow::QuickOrderWindow(Connection &bagc, const TSonucBilgisi &sbilgi, QWidget *parent)
    : QDialog(parent)
    , m_bagc(bagc)
    , m_sbilgi(sbilgi)
{
    setObjectName(QStringLiteral("quickOrder"));
    setWindowTitle(QStringLiteral("Hızlı Sipariş"));
    auto *column = new QVBoxLayout(this);

    auto *hint =
        new QLabel(QStringLiteral("Kodları ve miktarları yapıştırın (Excel, e-posta, metin): her satıra bir kod ve "
                                  "miktarı; sekme, noktalı virgül, virgül ya da boşlukla ayrılmış."),
            this);
    hint->setWordWrap(true);
    column->addWidget(hint);
    auto *pasteRow = new QHBoxLayout;
    pasteBox = named(new QPlainTextEdit(this), "pasteBox");
    pasteBox->setPlaceholderText(QStringLiteral("04E-115-561;2\n1K0 698 151\t4"));
    // Tab moves focus out of the box instead of inserting a tab character.
    pasteBox->setTabChangesFocus(true);
    pasteBox->setFixedHeight(110);
    pasteRow->addWidget(pasteBox, 1);
    auto *pasteButtons = new QVBoxLayout;
    matchButton = named(new QPushButton(QStringLiteral("Eşleştir"), this), "matchButton");
    matchButton->setToolTip(QStringLiteral("Ctrl+Enter"));
    openButton = named(new QPushButton(QStringLiteral("Dosya Aç..."), this), "openButton");
    for (QPushButton *b : {matchButton, openButton}) {
        b->setFixedWidth(150);
        // With autoDefault off, no button becomes the default on focus, so Return does not press
        // the button used last.
        b->setAutoDefault(false);
        pasteButtons->addWidget(b);
    }
    pasteButtons->addStretch(1);
    pasteRow->addLayout(pasteButtons);
    column->addLayout(pasteRow);

    previewGrid = makePreviewGrid(&preview, this);
    column->addWidget(previewGrid, 1);

    auto *lineRow = new QHBoxLayout;
    editButton = named(new QPushButton(QStringLiteral("Satırı Düzenle (F2)"), this), "editButton");
    chooseButton = named(new QPushButton(QStringLiteral("Parça Seç (Enter)"), this), "chooseButton");
    removeButton = named(new QPushButton(QStringLiteral("Satırı Çıkar (Delete)"), this), "removeButton");
    for (QPushButton *b : {editButton, chooseButton, removeButton}) {
        b->setAutoDefault(false);
        lineRow->addWidget(b);
    }
    lineRow->addStretch(1);
    column->addLayout(lineRow);

    auto *totalsRow = new QHBoxLayout;
    lblsatir = named(new QLabel(this), "lblsatir");
    lbladet = named(new QLabel(this), "lbladet");
    lblnet = named(new QLabel(this), "lblnet");
    lblkdvdahil = named(new QLabel(this), "lblkdvdahil");
    for (QLabel *l : {lblsatir, lbladet, lblnet, lblkdvdahil})
        totalsRow->addWidget(l);
    QFont bold = lblkdvdahil->font();
    bold.setBold(true);
    lblkdvdahil->setFont(bold);
    totalsRow->addStretch(1);
    addButton = named(new QPushButton(QStringLiteral("Sepete Ekle"), this), "addButton");
    closeButton = named(new QPushButton(QStringLiteral("Kapat"), this), "closeButton");
    for (QPushButton *b : {addButton, closeButton}) {
        b->setFixedSize(150, 41);
        b->setAutoDefault(false);
        totalsRow->addWidget(b);
    }
    column->addLayout(totalsRow);

    connect(matchButton, &QPushButton::clicked, this, &QuickOrderWindow::matchPasted);
    connect(openButton, &QPushButton::clicked, this, [this] { openFile(); });
    connect(editButton, &QPushButton::clicked, this, &QuickOrderWindow::editLine);
    connect(chooseButton, &QPushButton::clicked, this, &QuickOrderWindow::chooseLine);
    connect(removeButton, &QPushButton::clicked, this, &QuickOrderWindow::removeLine);
    connect(addButton, &QPushButton::clicked, this, &QuickOrderWindow::addToBasket);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // The grid's activation signal opens the chooser or the editor, depending on the line's state.
    connect(previewGrid, &GridView::recordDoubleClicked, this, &QuickOrderWindow::lineActivated);
    previewGrid->bindKey(QKeySequence(Qt::Key_F2), [this] { editLine(); });
    previewGrid->bindKey(QKeySequence(Qt::Key_Delete), [this] { removeLine(); });
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // WidgetShortcut ties Ctrl+Return and Ctrl+Enter to the paste box, so they start matching
        // only while that box has focus.
        auto *s = new QShortcut(QKeySequence(Qt::CTRL | key), pasteBox);
        s->setContext(Qt::WidgetShortcut);
        connect(s, &QShortcut::activated, this, &QuickOrderWindow::matchPasted);
    }
    resize(1100, 680);
    // The first showList runs on an empty list: totals read zero and Sepete Ekle is disabled.
    showList();
}

QuickOrderWindow::~QuickOrderWindow()
{
    delete previewGrid; // it reads `preview`
}

// A list longer than kQuickOrderMaxLines is refused whole, and the current preview is left
// unchanged. A failed lookup is not reported here; its lines show as not yet looked up.
void QuickOrderWindow::setLines(const std::vector<PastedLine> &lines, const std::vector<int> &wantedParts)
{
    if (int(lines.size()) > kQuickOrderMaxLines) {
        warn(QStringLiteral("Bir seferde en fazla %1 satır eklenebilir; listede %2 satır var. Lütfen listeyi bölünüz.")
                 .arg(kQuickOrderMaxLines)
                 .arg(lines.size()));
        return;
    }
    m_list.setLines(lines, wantedParts);
    matchOpenLines();
    showList();
    previewGrid->view()->setFocus();
}

// Called by Eşleştir, Ctrl+Enter and openFile. An empty parse leaves the preview as it was.
void QuickOrderWindow::matchPasted()
{
    const auto lines = parsePastedList(pasteBox->toPlainText());
    if (lines.empty()) {
        warn(QStringLiteral("Listede kod bulunamadı. Her satıra bir kod ve miktarı yazınız."));
        return;
    }
    setLines(lines);
}

// Returns true when nothing needs looking up. On a failed call it returns false and the entries
// stay unlooked, so the next lookup asks for them again. If the proxy returns no table, the empty
// answer makes every asked entry NotFound.
bool QuickOrderWindow::matchOpenLines()
{
    const std::vector<int> asked = m_list.entriesToMatch();
    if (asked.empty())
        return true;
    TableData answer;
    const int carino = m_sbilgi.CARINO();
    const QStringList codes = codesOf(m_list, asked);
    if (!serverCall(m_bagc, Via::Main, Report::Errors, [&](TServerMethods1Client &proxy) {
            if (const TableData *t = proxy.QuickOrderMatch(carino, quickOrderCodes(codes)))
                answer = *t;
        }))
        return false;
    m_list.applyMatches(asked, answer);
    return true;
}

// The whole dataset is reloaded from m_list each time, with its controls disabled during the
// reload. Focus is clamped to the list: after removing the last of five lines at index 4, focus
// moves to index 3.
void QuickOrderWindow::showList(int focusEntry)
{
    preview.disableControls();
    preview.load(previewTable(m_list));
    ParaDuzenle(preview);
    preview.enableControls();
    if (m_list.size() > 0)
        previewGrid->setFocusedRecord(std::clamp(focusEntry, 0, m_list.size() - 1));
    previewGrid->applyWeightedWidths();

    const QuickOrderTotals t = m_list.totals();
    lblsatir->setText(QStringLiteral("Eşleşen satır: %1 / %2").arg(t.matched).arg(t.lines));
    lbladet->setText(QStringLiteral("Adet: %1").arg(t.pieces));
    lblnet->setText(QStringLiteral("Net Tutar: %1").arg(moneyText(t.net)));
    lblkdvdahil->setText(QStringLiteral("KDV Dahil: %1").arg(moneyText(t.vatInclusive)));
    addButton->setEnabled(t.matched > 0);
}

// An Ambiguous line opens the part chooser. Every other line opens the line editor.
void QuickOrderWindow::lineActivated()
{
    const int entry = previewGrid->focusedRecord();
    if (entry < 0)
        return;
    if (m_list.entries()[size_t(entry)].state() == EntryState::Ambiguous)
        chooseLine();
    else
        editLine();
}

void QuickOrderWindow::editLine()
{
    const int entry = previewGrid->focusedRecord();
    if (entry < 0)
        return;
    const QuickOrderEntry &e = m_list.entries()[size_t(entry)];
    QString code = e.line.code;
    // The quantity shows as typed, or as its number when nothing was typed.
    QString quantity = e.line.quantityText.isEmpty() ? QString::number(e.line.quantity) : e.line.quantityText;
    if (!editLineDialog(this, &code, &quantity))
        return;
    m_list.edit(entry, code, quantity);
    // Only entries that still need a lookup are asked for, so an edit that keeps the code makes no
    // server call.
    matchOpenLines();
    showList(entry);
}

void QuickOrderWindow::chooseLine()
{
    const int entry = previewGrid->focusedRecord();
    // The chooser opens only when the line has at least two candidates.
    if (entry < 0 || m_list.entries()[size_t(entry)].candidates.size() < 2)
        return;
    const int chosen = choosePart(this, m_list.entries()[size_t(entry)]);
    if (chosen < 0)
        return;
    m_list.choose(entry, chosen);
    // On to the next line that still waits for a choice, so a list is worked through by keyboard.
    int next = entry;
    // The search wraps around the list and starts after the current entry. For example, with five
    // lines and entry 3, it checks 4, 0, 1, 2 and then 3. When no line is still Ambiguous, focus
    // stays on the entry just chosen.
    for (int i = 1; i <= m_list.size(); ++i) {
        const int at = (entry + i) % m_list.size();
        if (m_list.entries()[size_t(at)].state() == EntryState::Ambiguous) {
            next = at;
            break;
        }
    }
    showList(next);
}

void QuickOrderWindow::removeLine()
{
    const int entry = previewGrid->focusedRecord();
    if (entry < 0)
        return;
    m_list.remove(entry);
    // Focus stays at the same index, which now holds the following line, or the new last line once
    // clamped.
    showList(entry);
}

void QuickOrderWindow::openFile(const QString &fileName)
{
    QString file = fileName;
    // With no file name given, a file dialog asks for one. Cancelling it does nothing.
    if (file.isEmpty()) {
        const auto chosen = OpenDialogExecute(this, QStringLiteral("Listeler (*.csv *.txt *.xlsx)"));
        if (!chosen)
            return;
        file = *chosen;
    }
    QString error;
    const std::optional<QString> text = readListFile(file, &error);
    if (!text) {
        warn(error);
        return;
    }
    // The file's text is placed in the paste box, where the dealer can see it, and then matched
    // exactly as pasted text would be.
    pasteBox->setPlainText(*text);
    matchPasted();
}

void QuickOrderWindow::addToBasket()
{
    const std::vector<QuickOrderLine> lines = m_list.linesToSend();
    if (lines.empty()) {
        warn(QStringLiteral("Sepete eklenecek eşleşmiş satır yok."));
        return;
    }
    // left counts every entry that will not be sent, whatever its state. The dealer must confirm
    // before the matched lines are sent without those.
    const int left = m_list.size() - int(lines.size());
    if (left > 0
        && BenimMesaj(QStringLiteral("%1 satır eşleşmediği ya da miktarı geçersiz olduğu için eklenmeyecek.\r\n"
                                     "Eşleşen %2 satır sepete eklensin mi?")
                          .arg(left)
                          .arg(lines.size()),
               MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No, MsgDlgBtn::Yes)
            != mrYes)
        return;
    int eklenen = 0;
    const int carino = m_sbilgi.CARINO();
    if (!serverCall(m_bagc, Via::Main, Report::Errors,
            [&](TServerMethods1Client &proxy) { eklenen = proxy.QuickOrderAdd(carino, quickOrderLines(lines)); }))
        return;
    // The server must report exactly as many lines as were sent. Otherwise the window stays open
    // with its lines unchanged.
    if (eklenen != int(lines.size())) {
        // Out of the account's scope the server answers 0 and adds nothing.
        warn(QStringLiteral("Satırlar sepete eklenemedi."));
        return;
    }
    m_added = true;
    accept();
}

// Returns the index of the double-clicked candidate, or -1 when the dialog is closed another way.
// Rows follow the order of entry.candidates, so a row number is a candidate index.
int choosePart(QWidget *parent, const QuickOrderEntry &entry)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("partChooser"));
    d.setWindowTitle(QStringLiteral("Parça Seçimi"));
    auto *column = new QVBoxLayout(&d);
    auto *label = new QLabel(
        QStringLiteral("\"%1\" birden fazla parçaya uyuyor. Oklarla seçip Enter'a basınız; Esc ile vazgeçilir.")
            .arg(entry.line.code),
        &d);
    label->setWordWrap(true);
    column->addWidget(label);

    TableData t;
    using T = FieldType;
    const std::pair<const char *, FieldType> fields[] = {{"BARKOD", T::String}, {"URETICIKODU", T::String},
        {"ADI", T::String}, {"MARKA", T::String}, {"DURUM", T::Int32}, {"NETFIYAT", T::Double}};
    for (const auto &[name, type] : fields)
        t.columns.emplace_back(FieldDef{QString::fromLatin1(name), type});
    for (const MatchedPart &p : entry.candidates) {
        t.columns[0].appendString(p.code);
        t.columns[1].appendString(p.producerCode);
        t.columns[2].appendString(p.name);
        t.columns[3].appendString(p.brand);
        t.columns[4].appendInt(p.state);
        t.columns[5].appendDouble(p.netPrice);
    }
    t.rowCount = int(entry.candidates.size());
    // The candidate rows live only for this call. The grid reads them, which is why the grid is
    // deleted before the function returns.
    Dataset candidates;
    candidates.load(std::move(t));
    ParaDuzenle(candidates);

    GridOptions options{.gridName = QStringLiteral("candidateGrid"), .viewName = QStringLiteral("candidateView")};
    options.style.rowHeight = 28;
    options.rememberColumns = false;
    auto *grid = new GridView(options,
        {gridColumn("BARKOD", "Parça Kodu", Shown::Yes, 2, 150),
            gridColumn("URETICIKODU", "Üretici Kodu", Shown::Yes, 2, 150),
            gridColumn("ADI", "Açıklama", Shown::Yes, 4, 300), gridColumn("MARKA", "Marka", Shown::Yes, 1, 110),
            stockStateColumn(), rightAligned(gridColumn("NETFIYAT", "Net Fiyat", Shown::Yes, 1, 100))},
        &d);
    grid->setDataset(&candidates);
    column->addWidget(grid, 1);
    int chosen = -1;
    QObject::connect(grid, &GridView::recordDoubleClicked, &d, [&](int row) {
        chosen = row;
        d.accept();
    });
    d.resize(900, 320);
    // Focus starts on the first candidate so the arrow keys work at once.
    grid->setFocusedRecord(0);
    grid->view()->setFocus();
    d.exec();
    delete grid; // before the rows it reads
    return chosen;
}

} // namespace dovrek
