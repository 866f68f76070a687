/*
 * Shows one collection or payment as a grid bound to `TAH`, with Excel, close and a "PDF Al"
 * button in the bottom row. The constructor hides "PDF Al". When pressed, it fetches the card
 * receipt numbered `sirano` from the server over `con`. EnIyile is meant to run after `TAH` is
 * loaded: it formats money and widens the date columns.
 */
#include "client/account/ayrintitahsilat.h"

#include "client/account/documentwindow.h"
#include "data/money.h"
#include "platform/folders.h"
#include "rpc/serverfile.h"
#include "widgets/grid/gridsaveas.h"
#include "widgets/grid/gridview.h"
#include "widgets/named.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrek {

namespace {

// Each column has a fixed starting width, and the headers are centred. Tutar, KurTL and Döviz
// Tutar are right-aligned.
GridView *makeCollectionGrid(Dataset *tah, QWidget *parent)
{
    GridOptions options{.gridName = QStringLiteral("cxGrid2"), .viewName = QStringLiteral("cxGridDBTableView1")};
    options.style.rowHeight = 40;
    options.style.headerHeight = 40;
    using S = Shown;
    // Captioned by their field names.
    std::vector<GridColumn> columns{
        gridColumn("Tarih", nullptr, S::Yes, 1, 74),
        gridColumn("Türü", nullptr, S::Yes, 1, 214),
        gridColumn("Cins", nullptr, S::Yes, 1, 179),
        gridColumn("EvrakNo", nullptr, S::Offered, 1, 123),
        gridColumn("Vade", nullptr, S::Yes, 1, 74),
        rightAligned(gridColumn("Tutar", nullptr, S::Yes, 1, 107)),
        gridColumn("Kur", nullptr, S::Never, 1, 74),
        rightAligned(gridColumn("KurTL", nullptr, S::Never, 1, 74)),
        gridColumn("Açıklama", nullptr, S::Yes, 1, 354),
        rightAligned(gridColumn("Döviz Tutar", nullptr, S::Never, 1, 74)),
        gridColumn("Ref", nullptr, S::Offered, 1, 179),
        gridColumn("Saat", nullptr, S::Offered, 1, 39),
    };
    for (GridColumn &c : columns)
        c.headerAlignment = Qt::AlignCenter;
    auto *grid = new GridView(options, std::move(columns), parent);
    grid->setDataset(tah);
    return grid;
}

} // namespace

Tayrinti_tahsilat::Tayrinti_tahsilat(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("ayrinti_tahsilat"));
    setWindowTitle(QStringLiteral("Evrak Ayrıntı"));
    resize(1100, 360);
    auto *column = new QVBoxLayout(this);
    cxGrid2 = makeCollectionGrid(&TAH, this);
    column->addWidget(cxGrid2, 1);

    // Passed as the row's left button, so it sits apart from Excel and Kapat.
    belgeyaz = named(new QPushButton(QStringLiteral("PDF Al"), this), "belgeyaz");
    belgeyaz->hide();
    column->addLayout(documentButtons(this, Button2, Kapat, belgeyaz));
    connect(belgeyaz, &QPushButton::clicked, this, &Tayrinti_tahsilat::belgeyazClick);
    connect(Button2, &QPushButton::clicked, this, &Tayrinti_tahsilat::Button2Click);
    connect(Kapat, &QPushButton::clicked, this, &Tayrinti_tahsilat::KapatClick);
}

// The grid goes before `TAH`, which it reads.
Tayrinti_tahsilat::~Tayrinti_tahsilat() { delete cxGrid2; }

void Tayrinti_tahsilat::EnIyile()
{
    ParaDuzenle(TAH);
    // A date cut to "25.09.2..." tells nothing: the date columns take their text's width.
    for (const QString &name : {QStringLiteral("Tarih"), QStringLiteral("Vade")})
        if (const int c = cxGrid2->columnIndex(name); c >= 0)
            cxGrid2->bestFitColumn(c);
}

void Tayrinti_tahsilat::belgeyazClick()
{
    // Without a connection or a positive receipt number, nothing happens and nothing is reported.
    if (!con || sirano <= 0)
        return;
    ServerFile file;
    file.folder = GetBelgelerim();
    // A receipt with sirano 42 is saved as "sanalposodeme42.pdf".
    file.name = QStringLiteral("sanalposodeme%1.pdf").arg(sirano);
    // The proxy call returns the stream and writes the announced size into `announced`.
    file.fetch = [this](TServerMethods1Client &proxy, qint64 &announced) -> QIODevice * {
        return proxy.SAnalPosPdfVer(sirano, announced);
    };
    // Runs on the main connection, and only errors are reported to the user.
    fetchServerFile(*con, Via::Main, Report::Errors, file);
}

void Tayrinti_tahsilat::Button2Click() { saveGridAsExcel(*cxGrid2, this); }

void Tayrinti_tahsilat::KapatClick() { accept(); }

} // namespace dovrek
