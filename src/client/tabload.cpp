/*
 * Runs each tab's dataset load on a worker and finishes it on the UI thread, with at most one load
 * per dataset in flight. start enters the dataset in the shared State's running map and calls run.
 * If a load for that dataset is already running, start instead stores the request as its single
 * waiter. run prepares the view and fills the dataset on a connection clone. Its continuation
 * restores the view, reports failure, takes the running entry and starts the waiter. discard marks
 * a running dataset so that its rows are emptied when the load ends.
 */
#include "tabload.h"

#include "data/dataset.h"
#include "data/money.h"
#include "platform/async.h"
#include "platform/message.h"
#include "rpc/servercall.h"
#include "widgets/gifresim.h"

#include <QHash>
#include <QSet>

namespace dovrek {

std::function<void(bool on)> showBusy(TBusyIndicator *gif)
{
    // The QPointer makes the callback a silent no-op once the indicator has been destroyed,
    // instead of calling through a dangling pointer.
    return [gif = QPointer<TBusyIndicator>(gif)](bool on) {
        if (!gif)
            return;
        gif->setVisible(on);
        gif->setAnimate(on);
    };
}

struct TabLoader::State {
    QHash<const Dataset *, std::optional<TabLoad>> running; // value: the load waiting behind it
    QSet<const Dataset *> discarded;                        // running loads whose rows are not wanted
};

TabLoader::TabLoader(Connection &bagc, QObject *context)
    : m_bagc(bagc)
    , m_context(context)
    , m_state(std::make_shared<State>())
{
}

bool TabLoader::loading(const Dataset *ds) const { return m_state->running.contains(ds); }

void TabLoader::discard(Dataset *ds)
{
    if (auto it = m_state->running.find(ds); it != m_state->running.end()) {
        // Resetting the optional drops any waiting load. The running load cannot be stopped, so
        // its rows are emptied in the continuation instead.
        it->reset();
        m_state->discarded.insert(ds);
        return;
    }
    if (ds->active())
        ds->emptyDataSet();
}

void TabLoader::start(TabLoad load)
{
    if (m_state->running.contains(load.dataset)) {
        // This also replaces an earlier waiter, so three quick requests run only the first and the
        // third.
        m_state->running[load.dataset] = std::move(load); // the newest request wins
        return;
    }
    m_state->running.insert(load.dataset, std::nullopt);
    run(std::move(load));
}

void TabLoader::run(TabLoad load)
{
    if (load.indicator)
        load.indicator(true);
    if (load.grid)
        load.grid->setEnabled(false);
    if (load.detachView)
        load.detachView();

    struct Job {
        bool hata = false;
    };
    auto job = std::make_shared<Job>();
    auto clone = std::shared_ptr<Connection>(m_bagc.clone());
    Dataset *ds = load.dataset;
    const auto fill = load.fill;
    const bool money = load.moneyFormat;

    async([job, clone, ds, fill, money] {
        // Quiet here: the continuation tells the failure.
        job->hata = !serverCall(*clone, Via::Main, Report::Nothing, [&](TServerMethods1Client &proxy) {
            ds->disableControls();
            // The destructor re-enables controls even when fill or ParaDuzenle throws, so a reset
            // deferred during the fill is still delivered.
            struct Enable {
                Dataset *ds;
                ~Enable() { ds->enableControls(); }
            } enable{ds};
            fill(proxy, *ds);
            if (money)
                ParaDuzenle(*ds);
        });
    })->Await(m_context, [this, state = m_state, job, load] {
        // remove also clears the mark, so a later load of this dataset keeps its rows.
        if (state->discarded.remove(load.dataset) && load.dataset->active())
            load.dataset->emptyDataSet(); // still detached: the view never shows these rows
        if (load.attachView)
            load.attachView();
        if (load.grid)
            load.grid->setEnabled(true);
        if (load.indicator)
            load.indicator(false);
        if (job->hata) {
            if (load.failed)
                load.failed();
            BenimMesaj(kBaglantiKurulamiyor, MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
        }
        if (load.finished)
            load.finished(job->hata);
        // take removes the entry before start runs, so start finds the dataset free and runs the
        // waiter rather than queueing it again.
        std::optional<TabLoad> waiting = state->running.take(load.dataset);
        if (waiting)
            start(std::move(*waiting));
    });
}

} // namespace dovrek
