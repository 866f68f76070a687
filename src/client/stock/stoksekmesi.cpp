/*
 * Gives the main window's stock tab its search behaviour on controls owned by TForm1: the grid
 * sits in form.sstoklistesi over form.stok, the menu is form.popstok and the busy animation is
 * form.gifstokara. araeditEnter starts a TabLoader search and tamamlandi completes it. While
 * m_araniyor is set, resizes and customer changes only set m_duzenBekliyor or m_bosaltBekliyor,
 * and tamamlandi replays them. kullaniciTipineUyarla applies the user type's columns and keeps the
 * campaign flag that the width rule reads.
 */
#include "client/stock/stoksekmesi.h"

#include "client/shell/tform1.h"
#include "client/stock/stockgrid.h"
#include "platform/message.h"
#include "rpc/proxy.h"
#include "widgets/gifresim.h"
#include "widgets/grid/gridview.h"
#include "widgets/grid/gridvisibilitystore.h"
#include "widgets/uppercase.h"
#include "wire/catalogue.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace dovrek {

namespace {
const QString kBaslik = QStringLiteral("Stok Listesi");

// A linear search by object name that returns nullptr when nothing matches; callers then skip
// their step.
QAction *menuItem(QMenu *menu, const char *name)
{
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    return nullptr;
}
} // namespace

StokSekmesi::StokSekmesi(TForm1 &form)
    : QObject(&form)
    , m_form(form)
    , m_grid(new GridView(stokGridAyarlari(), stokKolonlari(), form.sstoklistesi))
    , m_sinir(new QLabel(form.araedit->parentWidget()))
    , m_yukleyici(form.bagc, this)
{
    setObjectName(QStringLiteral("stokSekmesi"));
    auto *sayfa = new QVBoxLayout(form.sstoklistesi);
    sayfa->setContentsMargins(0, 0, 0, 0);
    sayfa->addWidget(m_grid);
    m_grid->setDataset(&form.stok);
    m_grid->setVisibilityStore(std::make_shared<GridVisibilityStore>(GridVisibilityStore::defaultFileName()));
    m_grid->setPopupMenu(form.popstok);

    // The search bar says it when an answer stopped at the server's limit; the caption keeps its form.
    m_sinir->setObjectName(QStringLiteral("aramasiniri"));
    m_sinir->setText(QStringLiteral("Yalnızca ilk %1 kayıt gösteriliyor, aramanızı daraltınız.").arg(kStockSearchRowCap));
    m_sinir->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0); font-size: 13px; font-weight: bold;"));
    m_sinir->hide();
    // Places the label right after the last of the customer field and the animated icons. indexOf
    // gives -1 for a missing widget, so it moves nothing; if none is found the label goes in at
    // index 0. Without a horizontal layout the label is placed in no layout.
    if (auto *cubuk = qobject_cast<QHBoxLayout *>(form.araedit->parentWidget()->layout())) {
        int sonra = cubuk->indexOf(form.musteritus);
        for (QWidget *gif : {form.gifstokara, form.gifyeniler, form.gifkampanyali, form.gifduyuru, form.gifekstre,
                 form.gifoncekiler, form.gifdosyalar})
            sonra = std::max(sonra, cubuk->indexOf(gif));
        cubuk->insertWidget(sonra + 1, m_sinir);
    }

    forceUpperCase(form.araedit, aramaHarfleri);
    connect(form.araedit, &QLineEdit::returnPressed, this, &StokSekmesi::araeditEnter);
    connect(form.SpeedButton2, &QToolButton::clicked, this, &StokSekmesi::SpeedButton2Click);
    connect(form.SpeedButton1, &QToolButton::clicked, this, &StokSekmesi::SpeedButton1Click);
    connect(m_grid, &GridView::resized, this, &StokSekmesi::cxGrid1Resize);
    connect(m_grid, &GridView::recordDoubleClicked, this, &StokSekmesi::S2Click);

    QMenu *menu = form.popstok;
    // Adds a separator before B1 and before S3, each only if that action exists; only S2 is
    // connected here.
    for (const char *sonraki : {"B1", "S3"})
        if (QAction *a = menuItem(menu, sonraki))
            menu->insertSeparator(a)->setText(QStringLiteral("-"));
    if (QAction *s2 = menuItem(menu, "S2"))
        connect(s2, &QAction::triggered, this, &StokSekmesi::S2Click);
}

StokSekmesi::~StokSekmesi() = default;

void StokSekmesi::araeditEnter()
{
    if (m_araniyor)
        return;
    // A search always shows its results, so the stock tab is brought forward first.
    if (m_form.sPageControl1->currentWidget() != m_form.sstoklistesi)
        m_form.sPageControl1->setCurrentWidget(m_form.sstoklistesi);
    const QString kod = m_form.araedit->text().trimmed();
    // Fewer than three characters after trimming only shows a warning and starts nothing.
    if (kod.size() < 3) {
        BenimMesaj(QStringLiteral("Lütfen en az 3 harf giriniz !"), MsgDlgType::Warning, MsgDlgBtn::OK, MsgDlgBtn::OK);
        return;
    }
    m_araniyor = true;
    m_sinir->hide();

    // The worker's own copy of the sign-in record: a customer switch may come while it runs.
    auto bilgi = std::make_shared<const TSonucBilgisi>(m_form.sbilgi);
    GridView *grid = m_grid;
    // The captured indicator shows and animates form.gifstokara while the load runs.
    TBusyIndicator *gif = m_form.gifstokara;
    TabLoad yukle;
    yukle.dataset = &m_form.stok;
    yukle.grid = m_form.araedit; // the search box is what a running search disables
    yukle.indicator = [gif](bool on) {
        gif->setVisible(on);
        gif->setAnimate(on);
    };
    yukle.detachView = [grid] {
        grid->detach();
        grid->clearFilters();
    };
    yukle.attachView = [grid] { grid->attach(); };
    // The fill step captures the code and the copied record by value, so it does not depend on the
    // form while it runs on the worker.
    yukle.fill = [kod, bilgi](TServerMethods1Client &proxy, Dataset &stok) {
        stok.load(*proxy.StokAraGetirDovrek(kod, bilgi->copy()));
    };
    yukle.failed = [this] {
        if (m_form.stok.active())
            m_form.stok.emptyDataSet();
    };
    yukle.finished = [this](bool hata) { tamamlandi(hata); };
    m_yukleyici.start(std::move(yukle));
}

void StokSekmesi::tamamlandi(bool hata)
{
    // Cleared first, so the deferred StokGridDuzenle below is not deferred again.
    m_araniyor = false;
    if (hata) {
        m_form.setTabCaption(m_form.sstoklistesi, kBaslik);
    } else {
        const int adet = m_form.stok.recordCount();
        // Caption example: 42 rows give "42=Stok Listesi".
        m_form.setTabCaption(m_form.sstoklistesi, QString::number(adet) + QLatin1Char('=') + kBaslik);
        m_sinir->setVisible(adet >= kStockSearchRowCap);
    }
    // A customer change during the search wins: the list is emptied and the caption becomes
    // "0=Stok Listesi".
    if (m_bosaltBekliyor) {
        m_bosaltBekliyor = false;
        listeyiBosalt(QStringLiteral("0=") + kBaslik);
    }
    if (m_duzenBekliyor) {
        m_duzenBekliyor = false;
        StokGridDuzenle();
    }
    m_form.araedit->selectAll();
    m_form.araedit->setFocus();
    emit aramaBitti(hata);
}

void StokSekmesi::SpeedButton2Click()
{
    if (m_form.araedit->isEnabled() && !m_araniyor)
        araeditEnter();
}

void StokSekmesi::SpeedButton1Click()
{
    if (!m_form.araedit->isEnabled() || m_araniyor)
        return;
    // Empties the list with the plain caption, then shows the stock tab and resets the box and the
    // grid's filters.
    listeyiBosalt(kBaslik);
    m_form.sPageControl1->setCurrentWidget(m_form.sstoklistesi);
    m_grid->clearFilters();
    m_form.araedit->clear();
    m_form.araedit->selectAll();
    m_form.araedit->setFocus();
}

void StokSekmesi::listeyiBosalt(const QString &baslik)
{
    if (m_form.stok.active())
        m_form.stok.emptyDataSet();
    m_form.setTabCaption(m_form.sstoklistesi, baslik);
    m_sinir->hide();
}

void StokSekmesi::musteriDegisti()
{
    // While a search runs the list is the worker's; it is emptied in the completion step.
    if (m_araniyor)
        m_bosaltBekliyor = true;
    else
        listeyiBosalt(QStringLiteral("0=") + kBaslik);
}

void StokSekmesi::cxGrid1Resize()
{
    if (m_araniyor) {
        // One flag, so any number of resizes during a search give one layout pass in tamamlandi.
        m_duzenBekliyor = true;
        return;
    }
    StokGridDuzenle();
}

void StokSekmesi::StokGridDuzenle()
{
    // Uses the main form's outer frame width for the narrow/wide choice.
    dovrek::StokGridDuzenle(*m_grid, m_form.frameGeometry().width(), m_kampanyaFiyati);
}

void StokSekmesi::S2Click()
{
    const int satir = m_grid->focusedRecord();
    // Does nothing without a focused record or with an inactive dataset.
    if (satir < 0 || !m_form.stok.active())
        return;
    m_form.StokAc(int(GridRow(&m_form.stok, satir).asInteger(QStringLiteral("STOK_STOKNO"))));
}

void StokSekmesi::kullaniciTipineUyarla(const std::vector<ColumnRule> &kurallar)
{
    applyColumnRules(kurallar, UserGrid::Stock, *m_grid);
    // When several KAMPFIYAT rules exist for the stock grid, the last one sets m_kampanyaFiyati;
    // with none the flag keeps its value.
    for (const ColumnRule &k : kurallar)
        if (k.grid == UserGrid::Stock && k.field == QLatin1String("KAMPFIYAT"))
            m_kampanyaFiyati = k.visible;
    // During a search no layout pass is made here.
    if (!m_araniyor)
        StokGridDuzenle();
}

} // namespace dovrek
