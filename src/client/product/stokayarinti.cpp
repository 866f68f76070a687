/*
 * Builds the add-to-basket dialog for one part: read-only codes, the part's picture, a quantity
 * box with an optional stock-state badge, four money boxes and two buttons. Three free functions
 * fill it from a list's current record, for the stock list, the new-products list and the campaign
 * list; all share RecordReader. The VAT-inclusive unit price is kept in kdvlifiyat. KdvliYaz and
 * GenelHesapla recompute the total when the quantity changes, when a key is released in a money
 * box, and when the dialog is shown. An event filter handles Enter in place of a default button.
 * confirm accepts only a quantity that parses, clamped into range.
 */
#include "stokayarinti.h"

#include "data/dataset.h"
#include "data/money.h"
#include "platform/message.h"
#include "widgets/grid/gridicons.h"
#include "widgets/moneyedit.h"
#include "widgets/picturebox.h"
#include "wire/records.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace dovrek {

namespace {

// Gives each label a pixel-size font and one grey colour. Only labels that get a name can be
// looked up by it later.
QLabel *label(QWidget *parent, const QString &text, int pixelSize, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: rgb(67, 76, 88);"));
    return l;
}

} // namespace

Tstokayarinti::Tstokayarinti(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("stokayarinti"));
    setWindowTitle(QStringLiteral("Sepete Ekle"));
    resize(550, 631);

    auto *top = new QGridLayout;
    // Puts a caption at col and a bold, mouse-selectable value label at col + 1. The value label
    // is stored through target, so the dialog's member points at it. The model value sits under
    // the brand, and the cell to its left stays empty.
    const auto strip = [&](int row, int col, const QString &caption, QLabel **target, const char *name) {
        top->addWidget(label(this, caption, 11), row, col);
        *target = label(this, QString(), 11, name);
        QFont bold = (*target)->font();
        bold.setBold(true);
        (*target)->setFont(bold);
        (*target)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        top->addWidget(*target, row, col + 1);
    };
    strip(0, 0, QStringLiteral("Barkod:"), &barkod, "barkod");
    strip(0, 2, QStringLiteral("Finish Kod:"), &finishkod, "finishkod");
    strip(1, 0, QStringLiteral("Açıklama:"), &adi, "adi");
    strip(1, 2, QStringLiteral("Marka:"), &marka, "marka");
    strip(2, 2, QStringLiteral("Model:"), &model, "model");
    adi->setWordWrap(true);
    // Spare width goes two parts to the description column and one part to the brand column.
    top->setColumnStretch(1, 2);
    top->setColumnStretch(3, 1);

    Image1 = new TPictureBox(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setMinimumSize(200, 150);

    auto *prices = new QGridLayout;
    // The caption is right-aligned in column 0 and the box goes in column 1. The event filter lets
    // key releases recompute the total and lets Enter in the price box be swallowed.
    const auto money = [&](int row, QLabel *caption, TMoneyEdit **target, const char *name) {
        prices->addWidget(caption, row, 0, Qt::AlignRight);
        *target = new TMoneyEdit(this);
        (*target)->setObjectName(QLatin1String(name));
        QFont f = (*target)->font();
        f.setPixelSize(20);
        (*target)->setFont(f);
        (*target)->installEventFilter(this);
        prices->addWidget(*target, row, 1);
    };
    prices->addWidget(label(this, QStringLiteral("Adet:"), 20), 0, 0, Qt::AlignRight);
    adet = new QSpinBox(this);
    adet->setObjectName(QStringLiteral("adet"));
    adet->setRange(kMinAdet, kMaxAdet);
    adet->setValue(1);
    QFont af = adet->font();
    af.setPixelSize(20);
    adet->setFont(af);
    // Filtered so that Enter in the quantity box confirms.
    adet->installEventFilter(this);
    m_stockStateIcon = new QLabel(this);
    // The icon and the state text stay hidden until setStockState gets a state that has text.
    m_stockStateIcon->hide();
    stockState = label(this, QString(), 20, "stockState");
    stockState->hide();
    auto *quantityRow = new QHBoxLayout;
    quantityRow->addWidget(adet, 1);
    quantityRow->addSpacing(8);
    quantityRow->addWidget(m_stockStateIcon);
    quantityRow->addWidget(stockState);
    prices->addLayout(quantityRow, 0, 1);
    Label2 = label(this, QStringLiteral("Fiyat:"), 20, "Label2");
    indirimoran = label(this, QStringLiteral("İndirim:"), 20, "indirimoran");
    money(1, Label2, &birimfiyat, "birimfiyat");
    money(2, indirimoran, &indtutar, "indtutar");
    money(3, label(this, QStringLiteral("KDV Dahil:"), 20), &kdvdahiltutar, "kdvdahiltutar");
    money(4, label(this, QStringLiteral("Tutar:"), 20), &geneltutar, "geneltutar");
    prices->setColumnStretch(1, 1);

    ParcaliTus1 = new QPushButton(QStringLiteral("Sipariş ekle"), this);
    ParcaliTus1->setObjectName(QStringLiteral("ParcaliTus1"));
    ParcaliTus2 = new QPushButton(QStringLiteral("Vazgeç"), this);
    ParcaliTus2->setObjectName(QStringLiteral("ParcaliTus2"));
    // Enter belongs to the boxes (quantity confirms, price box ignores it), not to a default button.
    ParcaliTus1->setAutoDefault(false);
    ParcaliTus2->setAutoDefault(false);
    ParcaliTus1->installEventFilter(this);
    ParcaliTus2->installEventFilter(this);
    connect(ParcaliTus1, &QPushButton::clicked, this, &Tstokayarinti::confirm);
    connect(ParcaliTus2, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ParcaliTus1);
    buttons->addWidget(ParcaliTus2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Image1, 1);
    layout->addLayout(prices);
    layout->addLayout(buttons);

    // Any change of quantity, typed or stepped, recomputes the total.
    connect(adet, &QSpinBox::valueChanged, this, [this] {
        KdvliYaz();
        GenelHesapla();
    });

    // The keyboard goes from the quantity to the buttons: the boxes it can only read and the
    // picture take no focus.
    Image1->setFocusPolicy(Qt::NoFocus);
    // These boxes are left out of the focus chain, so Tab runs quantity → add → cancel.
    for (TMoneyEdit *box : {birimfiyat, indtutar, kdvdahiltutar, geneltutar})
        box->setFocusPolicy(Qt::NoFocus);
    setTabOrder(adet, ParcaliTus1);
    setTabOrder(ParcaliTus1, ParcaliTus2);
    adet->setFocus();
}

std::optional<int> Tstokayarinti::quantity() const
{
    bool ok = false;
    // cleanText is parsed rather than value(), so a number still being typed is seen. The default
    // locale does the parsing. Text that is not a number gives nullopt. A number outside the range
    // is clamped, so one below kMinAdet becomes kMinAdet.
    const int q = QLocale().toInt(adet->cleanText().trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return std::clamp(q, kMinAdet, kMaxAdet);
}

void Tstokayarinti::KdvliYaz()
{
    // Unit VAT-inclusive price times the quantity, or times 1 when the box cannot be read.
    // Example: 12.50 × 4 gives 50.00 before SATIRTUTARCEVIR.
    geneltutar->setValue(SATIRTUTARCEVIR(quantity().value_or(1) * kdvlifiyat));
}

void Tstokayarinti::GenelHesapla()
{
    // Uses the box's current value, not kdvlifiyat, so a change in the VAT-inclusive box is
    // reflected.
    geneltutar->setValue(SATIRTUTARCEVIR(kdvdahiltutar->value() * quantity().value_or(1)));
}

void Tstokayarinti::setStockState(std::optional<int> durum)
{
    // No state, or a state whose text is empty, hides both the icon and the text.
    const QString text = durum ? GridIcons::statusText(*durum) : QString();
    stockState->setText(text);
    stockState->setVisible(!text.isEmpty());
    m_stockStateIcon->setVisible(!text.isEmpty());
    if (text.isEmpty())
        return;
    // The legend's picture and colour, so that "Yok" reads as the legend shows it.
    m_stockStateIcon->setPixmap(GridIcons::status(*durum, 20, devicePixelRatioF()));
    stockState->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(GridIcons::statusColour(*durum).name()));
}

void Tstokayarinti::confirm()
{
    const auto q = quantity();
    if (!q) {
        // Nothing is lost: the dialog stays open for a number.
        BenimMesaj(QStringLiteral("Lütfen geçerli bir adet giriniz !"), MsgDlgType::Warning, MsgDlgBtn::OK, MsgDlgBtn::OK);
        adet->setFocus();
        adet->selectAll();
        return;
    }
    // A typed quantity outside the range is taken at the nearest limit.
    adet->setValue(*q);
    accept();
}

void Tstokayarinti::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The fill functions set kdvlifiyat before the dialog is shown. Recomputing here makes the
    // total match the filled price at the current quantity.
    KdvliYaz();
}

bool Tstokayarinti::event(QEvent *e)
{
    // Each time the window becomes active, the quantity gets focus and its text is selected, so
    // typing replaces it.
    if (e->type() == QEvent::WindowActivate) {
        adet->setFocus();
        adet->selectAll();
    }
    return QDialog::event(e);
}

bool Tstokayarinti::eventFilter(QObject *watched, QEvent *e)
{
    const bool enter = e->type() == QEvent::KeyPress
        && (static_cast<QKeyEvent *>(e)->key() == Qt::Key_Return || static_cast<QKeyEvent *>(e)->key() == Qt::Key_Enter);
    if (watched == adet && enter) {
        confirm();
        return true;
    }
    // Enter in the unit price box is swallowed and does nothing.
    if (watched == birimfiyat && enter)
        return true;
    // Enter on a focused button presses it, as Space does.
    if ((watched == ParcaliTus1 || watched == ParcaliTus2) && enter) {
        // click emits clicked, which runs confirm or reject through the connections made in the
        // constructor.
        static_cast<QPushButton *>(watched)->click();
        return true;
    }
    // A key release comes after the box has taken the key, so the total is recomputed from the
    // updated value.
    if (e->type() == QEvent::KeyRelease
        && (watched == birimfiyat || watched == indtutar || watched == kdvdahiltutar || watched == geneltutar))
        GenelHesapla();
    // Every other event goes on to the dialog's normal handling.
    return QDialog::eventFilter(watched, e);
}

namespace {

// What every variant fills alike: the codes of the top strip and the three price boxes.
struct RecordReader {
    // A reference to the caller's dataset. The reader lives only for one fill call.
    Dataset &record;

    QString text(const char *field) const
    {
        Field *f = record.findField(QLatin1String(field));
        // A missing field gives an empty string here and 0 in number().
        return f ? f->displayText() : QString();
    }
    double number(const char *field) const
    {
        Field *f = record.findField(QLatin1String(field));
        return f ? f->asFloat() : 0.0;
    }
    // K as the lists carry it; nullopt when missing or empty.
    std::optional<qint64> k() const
    {
        Field *f = record.findField(QStringLiteral("K"));
        // A K field that is missing or null is treated as absent, not as 0.
        if (!f || f->isNull())
            return std::nullopt;
        return f->asInteger();
    }

    void fillCodes(Tstokayarinti &d) const
    {
        d.barkod->setText(text("BARKOD"));
        d.adi->setText(text("ADI"));
        d.marka->setText(text("MARKA"));
        d.finishkod->setText(text("FINISHKOD"));
        d.model->setText(text("MODEL"));
    }
    // The total starts from the same VAT-inclusive price the box shows.
    void fillPrices(Tstokayarinti &d, double kdvDahil) const
    {
        d.birimfiyat->setValue(number("FIYAT"));
        d.indtutar->setValue(number("NETFIYAT"));
        d.kdvdahiltutar->setValue(kdvDahil);
        // kdvlifiyat equals the value shown in the box, so KdvliYaz and GenelHesapla start from
        // the same price.
        d.kdvlifiyat = kdvDahil;
    }
    void campaignCaptions(Tstokayarinti &d) const
    {
        d.Label2->setText(QStringLiteral("Kampanyalı Fiyat:"));
        d.indirimoran->setText(QStringLiteral("Kampanyalı ") + text("INDIRIMYAZI"));
    }
};

} // namespace

void fillFromStockRecord(Tstokayarinti &d, Dataset &record)
{
    // The codes are always filled. Prices are filled only when K is present and not negative: K =
    // 0 gives the discount caption with a percent sign, and a positive K gives the campaign
    // captions. With K = −1 or no K, only the codes change.
    const RecordReader r{record};
    r.fillCodes(d);
    const auto k = r.k();
    if (!k || *k < 0)
        return;
    r.fillPrices(d, r.number("KDVDAHIL"));
    if (*k == 0)
        d.indirimoran->setText(QStringLiteral("İndirim: %") + r.text("INDIRIMYAZI"));
    else
        r.campaignCaptions(d);
}

void fillFromNewProductRecord(Tstokayarinti &d, Dataset &record)
{
    // A positive K is treated as a campaign and takes the record's KDVDAHIL. Otherwise, even when
    // K is missing, the VAT-inclusive price is computed from NETFIYAT. Example: NETFIYAT 100 with
    // KDV 20 gives 100 × 1.2 = 120 before SATIRTUTARCEVIR.
    const RecordReader r{record};
    r.fillCodes(d);
    const auto k = r.k();
    if (k && *k > 0) {
        r.fillPrices(d, r.number("KDVDAHIL"));
        r.campaignCaptions(d);
        return;
    }
    r.fillPrices(d, SATIRTUTARCEVIR(r.number("NETFIYAT") * (r.number("KDV") / 100 + 1)));
    d.indirimoran->setText(QStringLiteral("İndirim:  % ") + r.text("INDIRIMYAZI"));
}

void fillFromCampaignRecord(Tstokayarinti &d, Dataset &record)
{
    // Campaign records always get campaign prices and captions, whatever K holds.
    const RecordReader r{record};
    r.fillCodes(d);
    r.fillPrices(d, r.number("KDVDAHIL"));
    r.campaignCaptions(d);
}

std::optional<int> stockStateOf(Dataset &record)
{
    // No state is returned when DURUM is missing or null, or when the dataset has no current
    // record (recNo below 0).
    const Field *f = record.findField(QStringLiteral("DURUM"));
    if (!f || record.recNo() < 0 || f->isNull())
        return std::nullopt;
    return f->asInteger();
}

} // namespace dovrek
