#pragma once

// What every window test shares: the one sign-in record, controls found by their object names,
// and the clean-up that checks nothing was left running or open.

#include "fakeserver.h"

#include "client/basket/basketpage.h"
#include "client/order/orderpanel.h"
#include "client/shell/tform1.h"
#include "client/stock/stockpage.h"
#include "platform/async.h"
#include "rpc/baglandene.h"
#include "widgets/testing/find.h"
#include "widgets/testing/modalanswerer.h"
#include "wire/records.h"

#include <QApplication>
#include <QStringList>
#include <QTabWidget>
#include <QTest>

namespace dovrek::test {

using testing::child;

// The sign-in record of the window tests: user BAYI1 (password GIZLI1, user number 7) of account
// 101 "Demo Oto Yedek Parça", represented by Ayşe Yılmaz; a known, active workstation of this
// client's version.
inline TSonucBilgisi signInRecord(UserType type = UserType::Customer)
{
    TSonucBilgisi r;
    r.setVarmi(true);
    r.setVersion(7);
    r.setAKTIF(1);
    r.setADI(QStringLiteral("BAYI1"));
    r.setSIFRE(QStringLiteral("GIZLI1"));
    r.setSirano(7);
    r.setCARINO(101);
    r.setcarikod(QStringLiteral("120.01.101"));
    r.setCariAdi(QStringLiteral("Demo Oto Yedek Parça"));
    r.setSaticiAdi(QStringLiteral("Ayşe Yılmaz"));
    r.setSaticiTelefon(QStringLiteral("0532 000 00 00"));
    r.setSaticiMail(QStringLiteral("ayse@dovrek.test"));
    r.setMusteriTipi(qint32(type));
    return r;
}

// The main window as after a sign-in with signInRecord(), talking to the fake server, at its
// design size; no picture for any part. The sign-in dialog itself does not run.
inline void signedInOffline(TForm1 &w, FakeServer &server)
{
    server.answer(QStringLiteral("ResimVer5"), {WireValue::int64(9), WireValue::stream("abc")});
    server.configure(w.bagc);
    w.sbilgi = signInRecord();
    w.resize(1350, 652);
}

// The pages of a main window.
inline BasketPage *basketOf(const QWidget &window) { return child<BasketPage>(&window, "basketPage"); }
inline OrderPanel *orderOf(const QWidget &window) { return child<OrderPanel>(&window, "orderPanel"); }
inline StockPage *stockOf(const QWidget &window) { return child<StockPage>(&window, "stockPage"); }

// A tab's caption as the tab control holds it ("3=Sepet").
inline QString tabCaption(const QWidget *window, const char *sheet)
{
    auto *tabs = child<QTabWidget>(window, "sPageControl1");
    return tabs ? tabs->tabText(tabs->indexOf(child<QWidget>(window, sheet))) : QString();
}

// A tab caption as a feature sets it.
inline void setTabCaption(const QWidget *window, const char *sheet, const QString &caption)
{
    if (auto *tabs = child<QTabWidget>(window, "sPageControl1"))
        tabs->setTabText(tabs->indexOf(child<QWidget>(window, sheet)), caption);
}

// The user shows a tab.
inline void showTab(const QWidget *window, const char *sheet)
{
    if (auto *tabs = child<QTabWidget>(window, "sPageControl1"))
        tabs->setCurrentWidget(child<QWidget>(window, sheet));
}

inline QString windowNames(const QWidgetList &windows)
{
    QStringList names;
    for (const QWidget *w : windows)
        names << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    return names.join(QStringLiteral(", "));
}

// With DOVREK_SCREENSHOT_DIR set, the window as it looks now goes there as <name>.png (the
// pictures in docs/screenshots/ are made so); otherwise nothing happens.
inline void screenshot(QWidget *window, const char *name)
{
    const QString dir = qEnvironmentVariable("DOVREK_SCREENSHOT_DIR");
    if (dir.isEmpty() || !window)
        return;
    QTest::qWait(50); // laid out and painted once
    const QString file = dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png");
    if (!window->grab().save(file))
        qWarning("screenshot %s not written", qPrintable(file));
}

// The end of every window test, once the test has let go of its own windows: background work
// has ended, no window is left open or alive (a dialog nobody answered, a window that leaked),
// and the connection attempts pause as in the program. Reports through QVERIFY.
inline void endOfWindowTest(int timeoutMs = 15000)
{
    setBaglanDenePause({});
    QVERIFY2(JobGuard::waitForIdle(timeoutMs), "background work did not end");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QWidgetList open = testing::visibleTopLevels();
    QVERIFY2(open.isEmpty(), qPrintable(QStringLiteral("still open: ") + windowNames(open)));
    const QWidgetList alive = QApplication::topLevelWidgets();
    QVERIFY2(alive.isEmpty(), qPrintable(QStringLiteral("leaked: ") + windowNames(alive)));
}

} // namespace dovrek::test
