#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace dovrek {

class Connection;
class Dataset;
class TBusyIndicator;
class TServerMethods1Client;

// One tab's background load: what it fills and shows, and the server work that fills it.
// Later tabs only name these pieces; TabLoader does the rest the same way for all of them.
struct TabLoad {
    Dataset *dataset = nullptr;
    QPointer<QWidget> grid;                    // disabled while the load runs
    std::function<void()> detachView;          // detach the view and suspend its repaint
    std::function<void()> attachView;          // reattach and repaint once
    std::function<void(bool on)> indicator;    // the tab's loading indicator
    // Runs on the worker with a proxy on a fresh clone: call the server, load the dataset.
    std::function<void(TServerMethods1Client &, Dataset &)> fill;
    bool moneyFormat = true;                   // apply the money display rule after the fill
    std::function<void()> failed;              // on failure, before the connection message (empty the list)
    std::function<void(bool hata)> finished;   // the tab's own continuation steps (caption, totals)
};

// The usual `indicator`: the tab's busy indicator shown and animated while the load runs.
std::function<void(bool on)> showBusy(TBusyIndicator *gif);

// Runs tab loads as background jobs: indicator on, grid disabled, view detached; on the worker a
// clone of the main connection with a silent connection attempt, the fill with the dataset's
// controls disabled; then on the UI thread the view reattached, grid enabled, indicator off and the
// connection message on failure. A load asked for while the same dataset is loading runs once the
// first has ended, so a dataset never has two writers.
class TabLoader {
public:
    explicit TabLoader(Connection &bagc, QObject *context);

    void start(TabLoad load);
    bool loading(const Dataset *ds) const;
    // The dataset's rows belong to no one any more (the customer changed): it is emptied now, or,
    // while a load fills it, when that load ends, whatever it brought; a load waiting behind it
    // is dropped.
    void discard(Dataset *ds);

private:
    void run(TabLoad load);

    Connection &m_bagc;
    QPointer<QObject> m_context;
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace dovrek
