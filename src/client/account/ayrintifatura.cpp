/*
 * Shows one invoice as header labels and totals above a grid of its lines, with Excel and close
 * buttons below. The constructor builds every widget and binds the grid to `fatura`. The opener
 * must fill `fatura` and `alt` before calling AltYaz or EnIyile. AltYaz fills the totals from the
 * first record of `alt` and the header labels from the first record of `fatura`, then sizes the
 * window to its screen. EnIyile runs AltYaz first and then shrinks the fitted columns to the
 * grid's width.
 */
#include "client/account/ayrintifatura.h"

#include "client/account/documentwindow.h"
#include "data/money.h"
#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridsaveas.h"
#include "widgets/grid/gridview.h"
#include "widgets/named.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace dovrek {

namespace {

// Columns fall into three Shown groups, Yes, Offered and Never. The footer counts OEM numbers and
// sums quantities.
GridView *makeInvoiceGrid(Dataset *fatura, QWidget *parent)
{
    GridOptions options{.gridName = QStringLiteral("cxGrid2"), .viewName = QStringLiteral("cxGridDBTableView1"),
        .footer = true};
    options.style.rowHeight = 40;
    options.style.headerHeight = 40;

    using S = Shown;
    // Right-aligned columns are what EnIyile treats as amounts: their floor width is their widest
    // value, not 60.
    const auto money = [](const char *field, const char *caption, Shown shown = S::Yes) {
        return rightAligned(gridColumn(field, caption, shown));
    };
    // The footer is set before the column is copied into the list, so the copy carries it.
    GridColumn oem = gridColumn("OEMNO", "Oem No", S::Yes);
    oem.footer = FooterSummary::Count;
    GridColumn miktar = money("STOKHAR_MIKTAR", "Miktar");
    miktar.footer = FooterSummary::Sum;
    std::vector<GridColumn> columns{
        oem,
        gridColumn("STOKADI", "Açıklama", S::Yes, 3),
        gridColumn("FINISHKOD", "Finish Kod", S::Yes),
        gridColumn("MARKA", "Marka", S::Yes),
        gridColumn("MODEL", "Model", S::Yes),
        gridColumn("ANAGRUP", "Ana Grup", S::Yes),
        gridColumn("BIRIM", "Birim", S::Yes),
        miktar,
        money("STOKHAR_TLBIRIMFIYATI", "Birim Fiyat"),
        money("STOKHAR_TLTUTAR", "Tutar"),
        money("STOKHAR_INDIRIM1", "%İnd1 "),
        money("STOKHAR_INDIRIM2", "%İnd2"),
        money("KDV", "Kdv"),
        money("STOKHAR_TOPLAMINDIRIM", "İndirim Tutarı"),
        money("STOKHAR_TOPLAMMASRAF", "Masraf Toplamı"),
        money("STOKHAR_NETTLBIRIMFIYATI", "Net Birim Fiyat"),
        money("STOKHAR_NETTLTUTAR", "Net Tutar"),
        gridColumn("OZELKOD", "Özel Kod", S::Offered),
        gridColumn("BARKOD", "Barkod", S::Offered),
        gridColumn("STOKHAR_HAREKETTARIHI", "Tarih", S::Offered),
        gridColumn("STOKHAR_HAREKETTIPI2", "Türü", S::Offered),
        gridColumn("EVRAKNO", "Evrak No", S::Offered),
        money("STOKHAR_TLVERGI", "Vergi", S::Offered),
        gridColumn("IRSALIYEEVRAKNO", "İrsaliye No", S::Offered),
        gridColumn("STOKHAR_IRSTARIHI", "İrsaliye Tarihi", S::Offered),
        gridColumn("SATIRACIKLMASI", "Açıklama", S::Offered),
        gridColumn("STOKHAR_SAAT", "Saat", S::Offered),
        gridColumn("STOKHAR_VADE", "Vade(Gün)", S::Offered),
        gridColumn("SIPARISEVRAKNO", "Sipariş EvrakNo", S::Offered),
        gridColumn("SIPARISTARIHI", "Sipariş Tarihi", S::Offered),
        gridColumn("IRSALIYETIP2", "İrsaliye Tipi", S::Offered),
    };
    // Adds six hidden discount columns, i = 3 to 8 inclusive, for example STOKHAR_INDIRIM5
    // captioned "%İnd5".
    for (int i = 3; i <= 8; ++i) {
        const QByteArray field = "STOKHAR_INDIRIM" + QByteArray::number(i);
        const QByteArray caption = "%İnd" + QByteArray::number(i);
        columns.push_back(money(field.constData(), caption.constData(), S::Never));
    }
    // These hidden fields get no caption, so they go by their field names.
    for (const char *field : {"STOKHAR_DOVIZBIRIMFIYATI", "STOKHAR_DOVIZVERGI", "STOKHAR_DOVIZTUTAR", "STOKHAR_PARTI",
             "STOKHAR_BEDEN", "STOKHAR_RENK", "STOKHAR_MASRAF1", "STOKHAR_MASRAF2", "STOKHAR_DOVIZTOPLAMINDIRIM",
             "STOKHAR_DOVIZTOPLAMMASRAF", "STOKHAR_NETDOVIZBIRIMFIYATI", "STOKHAR_NETDOVIZTUTAR", "STOKHAR_KURTL",
             "SIPARISTIPI", "IRSALIYETIPINO", "STOKCARIKOD", "SUBE_NO", "STOKHAR_CARINO", "KUR_KURSIMGE", "URETICIKODU",
             "DPKOD", "ENADI", "PKOD", "BELGENO", "IDNO"})
        columns.push_back(gridColumn(field, nullptr, S::Never));
    columns.push_back(gridColumn("SATICIADI", "Satıcısı", S::Never));
    // The grid keeps a pointer to `fatura`, so the dialog's destructor deletes the grid while the
    // dataset still exists.
    auto *grid = new GridView(options, std::move(columns), parent);
    grid->setDataset(fatura);
    return grid;
}

// A right-aligned label at least 130 wide, so the totals column lines up. It is bold only for the
// grand total.
QLabel *valueLabel(QWidget *parent, const char *name, bool bold = false)
{
    auto *l = named(new QLabel(parent), name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(130);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

} // namespace

// Builds the header box and totals panel side by side, the line grid under them, and the button
// row last.
Tayrinti_fatura::Tayrinti_fatura(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("ayrinti_fatura"));
    setWindowTitle(QStringLiteral("Evrak Ayrıntısı"));
    resize(1100, 620);
    auto *column = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *bilgi = named(new QGroupBox(QStringLiteral("Evrak Bilgileri"), this), "GroupBox1");
    auto *form = new QGridLayout(bilgi);
    // Puts a caption and a selectable value label into a row. Column `col` takes grid columns
    // col*2 and col*2+1, so col 1 lands in columns 2 and 3.
    const auto pair = [&](int row, int col, const char *caption, QLabel *&value, const char *name) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), bilgi), row, col * 2);
        value = named(new QLabel(bilgi), name);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addWidget(value, row, col * 2 + 1);
    };
    pair(0, 0, "Tarih:", _tarih, "_tarih");
    pair(1, 0, "Evrak Cinsi:", _evrakcinsi, "_evrakcinsi");
    pair(2, 0, "Temsilci:", _saticiadi, "_saticiadi");
    pair(0, 1, "Evrak No:", _evrakno, "_evrakno");
    pair(1, 1, "Vade (Gün):", _vadegun, "_vadegun");
    // Only the value columns, 1 and 3, take spare width; the captions keep their natural width.
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    top->addWidget(bilgi, 1);

    auto *toplamlar = named(new QWidget(this), "Panel2");
    auto *totals = new QGridLayout(toplamlar);
    const auto total = [&](int row, const char *caption, QLabel *&value, const char *name, bool bold) {
        auto *c = new QLabel(QString::fromUtf8(caption), toplamlar);
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (bold) {
            QFont f = c->font();
            f.setBold(true);
            c->setFont(f);
        }
        totals->addWidget(c, row, 0);
        value = valueLabel(toplamlar, name, bold);
        totals->addWidget(value, row, 1);
    };
    // The captions do not match the field names one for one: AltYaz puts MATRAH under "Ara
    // Toplam:" and TOPLAM under "Toplam:".
    total(0, "Toplam:", aratoplaml, "aratoplaml", false);
    total(1, "İndirim Toplam:", indiriml, "indiriml", false);
    total(2, "Ara Toplam:", nettutarl, "nettutarl", false);
    total(3, "Vergi:", vergil, "vergil", false);
    total(4, "Genel Toplam:", geneltoplaml, "geneltoplaml", true);
    top->addWidget(toplamlar);
    column->addLayout(top);

    // Stretch 1 gives the grid all spare height.
    cxGrid2 = makeInvoiceGrid(&fatura, this);
    column->addWidget(cxGrid2, 1);

    // documentButtons creates Button2 and Kapat through the references, so the connects must come
    // after it.
    column->addLayout(documentButtons(this, Button2, Kapat));
    connect(Button2, &QPushButton::clicked, this, &Tayrinti_fatura::Button2Click);
    connect(Kapat, &QPushButton::clicked, this, &Tayrinti_fatura::KapatClick);
}

// Deleted here, before the members `fatura` and `alt` are destroyed, because the grid reads
// `fatura`.
Tayrinti_fatura::~Tayrinti_fatura() { delete cxGrid2; }

void Tayrinti_fatura::EnIyile()
{
    AltYaz(); // the window's size first: the columns fit its width
    // bestFit gives each column its natural width. The code below only ever shrinks those widths.
    cxGrid2->bestFit();
    // Fitted to the width: every column gives up alike what it has beyond its floor, which is
    // its widest value for an amount (a cut amount misleads; its caption wraps) and 60 for text.
    // On a narrow screen the grid scrolls sideways.
    const std::vector<int> shown = cxGrid2->visibleColumns();
    const QAbstractItemModel *m = cxGrid2->view()->model();
    const QFontMetrics fm = cxGrid2->view()->fontMetrics();
    std::vector<int> floors;
    int total = 0, floorTotal = 0;
    // A text column's floor is 60. A right-aligned column's floor is its widest cell text plus 14,
    // capped at its fitted width; widest text 86 gives 100, but a fitted width of 90 makes it 90.
    for (int c : shown) {
        int floor = 60;
        if (cxGrid2->model()->column(c).alignment & Qt::AlignRight)
            for (int r = 0; r < m->rowCount(); ++r)
                floor = std::max(floor, fm.horizontalAdvance(m->index(r, c).data().toString()) + 14);
        floor = std::min(floor, cxGrid2->columnWidth(c));
        floors.push_back(floor);
        floorTotal += floor;
        total += cxGrid2->columnWidth(c);
    }
    // A margin of 40 is kept inside the grid. If the fitted widths already fit, nothing changes.
    const int room = cxGrid2->width() - 40;
    if (total <= room)
        return;
    // Here total > room, so when room > floorTotal the divisor is positive. Example: total 1500,
    // floors 900, room 1100 gives keep = 200/600. A 160-wide column with floor 100 becomes 100 +
    // 60/3 = 120. When room ≤ floorTotal, keep is 0 and every column sits at its floor.
    const double keep = room > floorTotal ? double(room - floorTotal) / (total - floorTotal) : 0.0;
    for (size_t i = 0; i < shown.size(); ++i)
        cxGrid2->setColumnWidth(shown[i], floors[i] + int((cxGrid2->columnWidth(shown[i]) - floors[i]) * keep));
}

void Tayrinti_fatura::AltYaz()
{
    // Reads the current record of `alt`. An inactive or empty dataset, or a missing field, shows
    // the money text of 0.
    const auto toplam = [this](const char *field) {
        const Field *f = alt.active() && alt.recordCount() > 0 ? alt.findField(QString::fromLatin1(field)) : nullptr;
        return moneyText(f ? f->asFloat() : 0.0);
    };
    // Totals come from the first record only.
    alt.first();
    aratoplaml->setText(toplam("TOPLAM"));
    indiriml->setText(toplam("TOPLAMINDIRIM"));
    nettutarl->setText(toplam("MATRAH"));
    geneltoplaml->setText(toplam("KDVDAHIL"));
    vergil->setText(toplam("KDVTUTAR"));

    ParaDuzenle(fatura);
    fatura.first();
    // Header values come from the first line's display text, and are empty when there is no line
    // or no such field.
    const auto ilk = [this](const char *field) {
        const Field *f = fatura.active() && fatura.recordCount() > 0 ? fatura.findField(QString::fromLatin1(field)) : nullptr;
        return f ? f->displayText() : QString();
    };
    _tarih->setText(ilk("STOKHAR_HAREKETTARIHI"));
    _evrakcinsi->setText(ilk("STOKHAR_HAREKETTIPI2"));
    _saticiadi->setText(ilk("SATICIADI"));
    _evrakno->setText(ilk("EVRAKNO"));
    _vadegun->setText(ilk("STOKHAR_VADE"));

    // Uses the parent's screen when there is one. Window inset 40 left, 75 top, 80 narrower and
    // 150 shorter than the screen's area, at least 640×400. A 1920×1040 area gives 1840×890 at
    // (40, 75).
    if (const QScreen *s = (parentWidget() ? parentWidget()->screen() : screen())) {
        const QRect r = s->availableGeometry();
        setGeometry(r.left() + 40, r.top() + 75, std::max(640, r.width() - 80), std::max(400, r.height() - 150));
        // Activating the layout now gives the grid its new width before EnIyile measures it.
        layout()->activate();
    }
}

// Saves the grid's rows as an Excel file.
void Tayrinti_fatura::Button2Click() { saveGridAsExcel(*cxGrid2, this); }

// Closes the dialog with an accepted result.
void Tayrinti_fatura::KapatClick() { accept(); }

} // namespace dovrek
