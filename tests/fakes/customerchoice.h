#pragma once

// Choosing the customer of a salesperson through the real customer selection, as a user would:
// the window opens inside the sign-in or after "Başka Cari Seç", and a test acts on it as soon
// as it is up.

#include "fakeserver.h"

#include "client/account/seccari.h"
#include "widgets/grid/gridview.h"
#include "wire/records.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace dovrek::test {

// What the window's opener asks for before it shows: the basket count and the order counts.
inline void answerStatusCounts(FakeServer &server, int baskets = 0, const TTusSonuclari &counts = {})
{
    server.answer(QStringLiteral("SepetSayisi"), {WireValue::int32(baskets)});
    server.answer(QStringLiteral("TusSonuclariVer"), {WireValue::object(counts.toWire())});
}

// Acts on the customer selection once it is the active modal window.
inline void whenCustomerSelectionShown(std::function<void(Tseccari &)> act, int timeoutMs = 20000)
{
    auto *timer = new QTimer(qApp);
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, elapsed, act = std::move(act), timeoutMs] {
        auto *selection = qobject_cast<Tseccari *>(QApplication::activeModalWidget());
        if (!selection || !selection->isVisible()) {
            if (elapsed->hasExpired(timeoutMs)) {
                timer->stop();
                timer->deleteLater();
                qWarning("whenCustomerSelectionShown: no customer selection within %d ms", timeoutMs);
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        act(*selection);
    });
    timer->start();
}

// Lists every customer ("Tüm Carileri Listeler") and chooses the one at `row` of the list with
// "Seç"; without such a row the window is closed without a choice. The chosen row's CARIADI goes
// to *chosen.
inline void chooseCustomer(int row = 0, std::shared_ptr<QString> chosen = {})
{
    whenCustomerSelectionShown([row, chosen](Tseccari &s) {
        s.sBitBtn2->click();
        const std::vector<int> shown = s.cxGrid1->recordsInViewOrder();
        if (row < int(shown.size())) {
            s.cxGrid1->setFocusedRecord(shown[size_t(row)]);
            if (chosen)
                *chosen = GridRow(&s.CARILER, shown[size_t(row)]).asString(QStringLiteral("CARIADI"));
        }
        s.Button1->click();
        if (s.isVisible())
            s.close();
    });
}

} // namespace dovrek::test
