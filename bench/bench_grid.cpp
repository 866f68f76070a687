// The grid over a 100,000-row stock-like list: what the UI thread pays to show, sort, scroll,
// fit, filter and export it. Each figure is one UI-thread stall: the event loop runs nothing else
// meanwhile. Runs offscreen; the painting is real (raster), only the screen is missing.
#include "data/dataset.h"
#include "data/money.h"
#include "widgets/grid/gridfooter.h"
#include "widgets/grid/gridicons.h"
#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridproxymodel.h"
#include "widgets/grid/gridtext.h"
#include "widgets/grid/gridview.h"

#include <benchmark/benchmark.h>

#include "beside.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <numeric>

#include <time.h>

using namespace dovrek;

namespace {

constexpr int kRows = 100000;

TableData stockTable(int rows)
{
    TableData t;
    const QStringList texts{"BARKOD", "URETICIKODU", "ADI", "MARKA", "MODEL", "OEM1", "OEM2", "INDIRIMYAZI"};
    const QStringList ints{"STOK_STOKNO", "DURUM", "RESIM", "Y", "K"};
    const QStringList prices{"LISTEFIYAT1", "KAMPFIYAT", "NETFIYAT", "KDVDAHIL"};
    for (const QString &f : texts)
        t.columns.emplace_back(FieldDef{f, FieldType::String});
    for (const QString &f : ints)
        t.columns.emplace_back(FieldDef{f, FieldType::Int32});
    for (const QString &f : prices)
        t.columns.emplace_back(FieldDef{f, FieldType::Double});
    const QStringList brands{"BOSCH", "VALEO", "MANN", "SACHS", "LEMFÖRDER", "FEBI", "ŞAHİN", "ÇELİK"};
    for (auto &c : t.columns)
        c.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        // Scrambled, so sorting has real work to do.
        const int k = int((r * 2654435761u) % 1000003u);
        int c = 0;
        t.columns[size_t(c++)].appendString(QStringLiteral("04E-%1-%2").arg(k % 1000, 3, 10, QLatin1Char('0')).arg(k));
        t.columns[size_t(c++)].appendString(QStringLiteral("UK%1").arg(k * 7 % 99991));
        t.columns[size_t(c++)].appendString(QStringLiteral("ÖN FREN BALATASI TAKIMI %1 İŞLEMLİ").arg(k % 50000));
        t.columns[size_t(c++)].appendString(brands[k % brands.size()]);
        t.columns[size_t(c++)].appendString(QStringLiteral("MODEL %1").arg(k % 300));
        t.columns[size_t(c++)].appendString(QStringLiteral("OE%1").arg(k));
        t.columns[size_t(c++)].appendString(QStringLiteral("OE%1A").arg(k));
        t.columns[size_t(c++)].appendString(QStringLiteral("%%1+%%2").arg(k % 40).arg(k % 5));
        t.columns[size_t(c++)].appendInt(r + 1);
        t.columns[size_t(c++)].appendInt(k % 6);
        t.columns[size_t(c++)].appendInt(k % 2);
        t.columns[size_t(c++)].appendInt(k % 3 == 0);
        t.columns[size_t(c++)].appendInt(k % 5 == 0);
        const double price = (k % 100000) / 7.0;
        t.columns[size_t(c++)].appendDouble(price);
        t.columns[size_t(c++)].appendDouble(k % 5 == 0 ? price * 0.9 : 0.0);
        t.columns[size_t(c++)].appendDouble(price * 0.8);
        t.columns[size_t(c++)].appendDouble(price * 0.8 * 1.2);
    }
    t.rowCount = rows;
    return t;
}

std::vector<GridColumn> stockColumns()
{
    std::vector<GridColumn> c;
    c.push_back({.field = "DURUM", .caption = "Durum", .kind = CellKind::StatusIcon, .images = GridIcons::statusList()});
    c.push_back({.field = "BARKOD", .caption = "OemNo", .weight = 2, .kind = CellKind::WrappedText});
    c.push_back({.field = "URETICIKODU", .caption = "Üretici Kod", .weight = 2, .kind = CellKind::WrappedText});
    c.push_back({.field = "ADI", .caption = "Açıklama", .weight = 4, .kind = CellKind::WrappedText,
                 .footer = FooterSummary::Count});
    c.push_back({.field = "RESIM", .caption = "Resim", .kind = CellKind::PictureFlag, .images = {GridIcons::picture()}});
    c.push_back({.field = "MARKA", .caption = "Marka", .weight = 2, .kind = CellKind::WrappedText});
    c.push_back({.field = "MODEL", .caption = "Model", .weight = 2, .kind = CellKind::WrappedText});
    c.push_back({.field = "OEM1", .caption = "Oem1", .visible = false, .weight = 2});
    c.push_back({.field = "Y", .caption = "Yeni", .kind = CellKind::PictureFlag, .images = {GridIcons::newItem()}});
    c.push_back({.field = "K", .caption = "Kampanyalı", .kind = CellKind::PictureFlag, .images = {GridIcons::campaign()}});
    c.push_back({.field = "INDIRIMYAZI", .caption = "İndirim Oran", .weight = 2, .kind = CellKind::CenteredLabel});
    c.push_back({.field = "LISTEFIYAT1", .caption = "Liste Fiyatı", .weight = 2,
                 .alignment = Qt::AlignRight | Qt::AlignVCenter, .footer = FooterSummary::Sum});
    c.push_back({.field = "NETFIYAT", .caption = "Net Fiyatı", .weight = 2, .alignment = Qt::AlignRight | Qt::AlignVCenter});
    c.push_back({.field = "KDVDAHIL", .caption = "KDV Dahil Fiyat", .weight = 3,
                 .alignment = Qt::AlignRight | Qt::AlignVCenter, .footer = FooterSummary::Sum});
    c.push_back({.caption = "Fiyat Bilgisi", .objectName = "FiyatBilgisi", .weight = 2, .kind = CellKind::OwnerDrawn,
                 .paint = [](QPainter &p, const GridCellContext &ctx) {
                     p.fillRect(ctx.rect, ctx.background());
                     const QString text = QStringLiteral("Liste Fiyatı: ") + moneyText(ctx.row.asFloat("LISTEFIYAT1"))
                                        + QStringLiteral("\r\nNetFiyat: ") + moneyText(ctx.row.asFloat("NETFIYAT"))
                                        + QStringLiteral("\r\nKDV li Fiyat: ") + moneyText(ctx.row.asFloat("KDVDAHIL"));
                     p.drawText(ctx.rect.adjusted(10, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter, text);
                 }});
    return c;
}

// One shared window: a maximised-size grid, shown, over the 100,000 rows.
struct Fixture {
    Dataset ds;
    std::unique_ptr<GridView> grid;

    Fixture()
    {
        grid = std::make_unique<GridView>(GridOptions{.gridName = "cxGrid1", .viewName = "cxGrid1DBTableView1",
                                                      .footer = true},
                                          stockColumns());
        grid->resize(1280, 800);
        grid->setDataset(&ds);
        grid->show();
        grid->applyWeightedWidths();
        QApplication::processEvents();
    }

    void refill(int rows)
    {
        grid->detach();
        ds.disableControls();
        ds.load(stockTable(rows));
        ParaDuzenle(ds);
        ds.enableControls();
    }

    // Paints what the user would see now, as the next event-loop turn would.
    void paint()
    {
        grid->view()->viewport()->repaint();
        grid->footer()->repaint();
    }
};

// Made on first use and gone before the application: a grid must not outlive it.
std::unique_ptr<Fixture> g_fixture;

Fixture &fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The longest single run of a step: wall time, and the UI thread's own CPU time, which leaves out
// the other processes that share this machine.
struct Stall {
    double wall = 0;
    double cpu = 0;

    template<class F>
    void measure(F &&step)
    {
        QElapsedTimer t;
        t.start();
        const double cpu0 = threadCpuMs();
        step();
        wall = std::max(wall, t.nsecsElapsed() / 1e6);
        cpu = std::max(cpu, threadCpuMs() - cpu0);
    }

    void report(benchmark::State &state) const
    {
        state.counters["max_ms"] = benchmark::Counter(wall);
        state.counters["max_cpu_ms"] = benchmark::Counter(cpu);
    }
};

// Attach with the first paint (the view was detached and the dataset refilled off the clock).
void BM_AttachAndPaint(benchmark::State &state)
{
    Fixture &f = fixture();
    Stall stall;
    for (auto _ : state) {
        state.PauseTiming();
        f.refill(int(state.range(0)));
        state.ResumeTiming();
        stall.measure([&] {
            f.grid->attach();
            f.paint();
        });
    }
    stall.report(state);
}
BENCHMARK(BM_AttachAndPaint)->Arg(500)->Arg(10000)->Arg(kRows)->Unit(benchmark::kMillisecond)->Iterations(5);

// A header click: sort the whole list and paint the first page. "first" is the first sort of the
// column after the rows came in (its order worked out), "again" the click that turns it round.
// Beside it, its limit: std::sort of the same keys on the same thread (row numbers by the values,
// texts by the Turkish sort keys the grid orders them by, made before the clock starts).
void BM_SortAndPaint(benchmark::State &state)
{
    Fixture &f = fixture();
    if (f.grid->rowCount() != kRows) {
        f.refill(kRows);
        f.grid->attach();
    }
    static const QString fields[] = {QStringLiteral("ADI"), QStringLiteral("BARKOD"), QStringLiteral("MARKA"),
                                     QStringLiteral("KDVDAHIL")};
    const int column = f.grid->columnIndex(fields[state.range(0)]);
    const Column &values = *f.grid->model()->sourceColumn(column);
    std::vector<std::u16string> textKeys;
    if (values.type() == FieldType::String)
        for (const QString &text : std::get<std::vector<QString>>(values.storage()))
            textKeys.push_back(turkishSortKey(text));
    bench::Samples first, again, limit;
    for (auto _ : state) {
        state.PauseTiming();
        f.grid->detach(); // the rows come in anew: nothing worked out yet
        f.grid->attach();
        f.paint();
        state.ResumeTiming();
        first.measure([&] {
            f.grid->proxy()->sort(column, Qt::AscendingOrder);
            f.paint();
        });
        again.measure([&] {
            f.grid->proxy()->sort(column, Qt::DescendingOrder);
            f.paint();
        });
        f.grid->proxy()->sort(-1);
        limit.measure([&] {
            std::vector<int> rows(static_cast<size_t>(kRows));
            std::iota(rows.begin(), rows.end(), 0);
            const auto byKey = [&rows](const auto &keys) {
                std::sort(rows.begin(), rows.end(), [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
            };
            if (!textKeys.empty())
                byKey(textKeys);
            else
                std::visit([&](const auto &v) { byKey(v); }, values.storage());
            benchmark::DoNotOptimize(rows.data());
        });
    }
    static const char *labels[] = {"descriptions, 50,000 distinct with a long common prefix",
                                   "codes, all distinct", "brands, 8 distinct", "money"};
    state.SetLabel(labels[state.range(0)]);
    bench::report(state, "ms", 1e6, first, limit);
    state.counters["max_cpu_ms"] = *std::max_element(first.cpu.begin(), first.cpu.end()) / 1e6;
    state.counters["max_ms"] = *std::max_element(first.wall.begin(), first.wall.end()) / 1e6;
    state.counters["again_cpu_ms"] = bench::median(again.cpu) / 1e6;
}
BENCHMARK(BM_SortAndPaint)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(10);

// One page down, painted, anywhere in the list.
void BM_ScrollPage(benchmark::State &state)
{
    Fixture &f = fixture();
    if (f.grid->rowCount() != kRows) {
        f.refill(kRows);
        f.grid->attach();
    }
    QScrollBar *bar = f.grid->view()->verticalScrollBar();
    Stall stall;
    int value = 0;
    for (auto _ : state) {
        value = (value + bar->pageStep() * 997) % std::max(1, bar->maximum());
        stall.measure([&] {
            bar->setValue(value);
            f.paint();
        });
    }
    stall.report(state);
}
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_BestFit(benchmark::State &state)
{
    Fixture &f = fixture();
    if (f.grid->rowCount() != kRows) {
        f.refill(kRows);
        f.grid->attach();
    }
    Stall stall;
    bench::Samples fit;
    for (auto _ : state) {
        stall.measure([&] {
            fit.measure([&] { f.grid->bestFit(); });
            f.paint();
        });
        state.PauseTiming();
        f.grid->applyWeightedWidths(); // each run starts from the widths the grid had
        f.paint();
        state.ResumeTiming();
    }
    state.counters["sampled_rows"] = GridView::kBestFitSampleRows;
    state.counters["fit_cpu_ms"] = bench::median(fit.cpu) / 1e6; // the measuring alone, without the paint
    stall.report(state);
    f.grid->applyWeightedWidths();
}
BENCHMARK(BM_BestFit)->Unit(benchmark::kMillisecond)->Iterations(10);

// The narrow and the wide layout switch the row height of the whole list.
void BM_RowHeight(benchmark::State &state)
{
    Fixture &f = fixture();
    if (f.grid->rowCount() != kRows) {
        f.refill(kRows);
        f.grid->attach();
    }
    Stall stall;
    bool tall = false;
    for (auto _ : state) {
        tall = !tall;
        stall.measure([&] {
            f.grid->setRowHeight(tall ? 100 : 50);
            f.paint();
        });
    }
    stall.report(state);
}
BENCHMARK(BM_RowHeight)->Unit(benchmark::kMillisecond)->Iterations(10);

// Opening a header filter lists the distinct values; choosing one filters and repaints. Each run
// starts from rows just come in (the column's values not yet numbered).
void BM_FilterByValue(benchmark::State &state)
{
    Fixture &f = fixture();
    if (f.grid->rowCount() != kRows) {
        f.refill(kRows);
        f.grid->attach();
    }
    const int marka = f.grid->columnIndex(QStringLiteral("MARKA"));
    Stall stall;
    for (auto _ : state) {
        state.PauseTiming();
        f.grid->clearFilters();
        f.grid->detach();
        f.grid->attach();
        f.paint();
        state.ResumeTiming();
        stall.measure([&] {
            const auto values = f.grid->proxy()->distinctValues(marka);
            f.grid->proxy()->setColumnFilter(marka, {values.front().key});
            f.paint();
        });
    }
    f.grid->clearFilters();
    stall.report(state);
}
BENCHMARK(BM_FilterByValue)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ExportXlsx(benchmark::State &state)
{
    Fixture &f = fixture();
    f.refill(int(state.range(0)));
    f.grid->attach();
    QTemporaryDir dir;
    for (auto _ : state)
        f.grid->exportToXlsx(dir.filePath(QStringLiteral("stok.xlsx")));
    // The background export's share of the UI thread: taking the copy and starting the worker.
    Stall start;
    bool done = false;
    start.measure([&] {
        f.grid->exportToXlsxInBackground(dir.filePath(QStringLiteral("arka.xlsx")), [&](bool, const QString &) { done = true; });
    });
    while (!done)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    state.counters["background_start_ms"] = benchmark::Counter(start.wall);
}
BENCHMARK(BM_ExportXlsx)->Arg(2000)->Arg(kRows)->Unit(benchmark::kMillisecond)->Iterations(2);

// The event loop's view of it: a 1 ms heartbeat timer while the user attaches 100,000 rows, sorts
// twice and pages through the list; max_gap_ms is the longest the loop went without a turn,
// max_gap_cpu_ms the most CPU time the UI thread spent between two turns.
void BM_EventLoopStall(benchmark::State &state)
{
    Fixture &f = fixture();
    qint64 worstGap = 0;
    double worstGapCpu = 0;
    Stall steps;
    for (auto _ : state) {
        state.PauseTiming();
        f.refill(kRows);
        state.ResumeTiming();
        QEventLoop loop;
        // The session's script is written before the clock starts: after the refill has freed the
        // previous 100,000 rows, the first larger allocation makes the allocator gather that freed
        // memory (15–60 ms), which belongs to the refill, not to the session.
        const int adi = f.grid->columnIndex(QStringLiteral("ADI"));
        std::vector<std::function<void()>> actions{
            [&] { f.grid->attach(); },
            [&] { f.grid->proxy()->sort(adi, Qt::AscendingOrder); },
            [&] { f.grid->proxy()->sort(adi, Qt::DescendingOrder); },
        };
        QScrollBar *bar = f.grid->view()->verticalScrollBar();
        for (int i = 1; i <= 40; ++i)
            actions.push_back([bar, i] { bar->setValue(bar->maximum() / 40 * i); });
        actions.push_back([&] { f.grid->proxy()->sort(-1); });
        actions.push_back([&] { loop.quit(); });
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, maxGap = 0;
        // The UI thread's own CPU time between two turns: the gap without the waits for a core
        // that the other processes on a shared machine cause.
        double lastCpu = bench::threadCpuNs();
        QTimer heartbeat;
        heartbeat.setInterval(1);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            const double cpu = bench::threadCpuNs();
            maxGap = std::max(maxGap, now - last);
            worstGapCpu = std::max(worstGapCpu, (cpu - lastCpu) / 1e6);
            last = now;
            lastCpu = cpu;
        });
        heartbeat.start();
        for (size_t i = 0; i < actions.size(); ++i)
            QTimer::singleShot(int(5 + i * 5), &loop, [&, i] { steps.measure(actions[i]); });
        loop.exec();
        worstGap = std::max(worstGap, maxGap);
    }
    state.counters["max_gap_ms"] = benchmark::Counter(double(worstGap));
    state.counters["max_gap_cpu_ms"] = benchmark::Counter(worstGapCpu);
    // The longest action alone, without the paint that follows it.
    state.counters["max_step_ms"] = benchmark::Counter(steps.wall);
    state.counters["max_step_cpu_ms"] = benchmark::Counter(steps.cpu);
}
BENCHMARK(BM_EventLoopStall)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_fixture.reset();
    benchmark::Shutdown();
    return 0;
}
