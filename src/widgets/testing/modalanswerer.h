#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace dovrek::testing {

// Acts on the next modal window as soon as it is up: a timer looks for the active modal widget
// every 10 ms, so a test can answer a dialog whose exec() it is about to enter.
//
//     whenModalShown([](QWidget *box) { clickButton(box, "Hayır"); });
//     form.close();
inline void whenModalShown(std::function<void(QWidget *)> act, int timeoutMs = 5000)
{
    auto *timer = new QTimer(qApp);
    auto *elapsed = new QElapsedTimer;
    elapsed->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, elapsed, act = std::move(act), timeoutMs] {
        QWidget *modal = QApplication::activeModalWidget();
        const bool timedOut = elapsed->hasExpired(timeoutMs);
        if ((!modal || !modal->isVisible()) && !timedOut)
            return;
        timer->stop();
        timer->deleteLater();
        delete elapsed;
        if (modal && modal->isVisible())
            act(modal);
        else
            qWarning("whenModalShown: no modal window appeared within %d ms", timeoutMs);
    });
    timer->start();
}

// The button of the window with this caption; nullptr when there is none.
inline QAbstractButton *findButton(QWidget *window, const QString &text)
{
    const auto buttons = window->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons)
        if (b->text() == text)
            return b;
    return nullptr;
}

inline bool clickButton(QWidget *window, const QString &text)
{
    QAbstractButton *b = findButton(window, text);
    if (b)
        b->click();
    return b != nullptr;
}

// Visible top-level windows; a test that opened dialogs should end with none left over.
inline QWidgetList visibleTopLevels()
{
    QWidgetList out;
    const auto all = QApplication::topLevelWidgets();
    for (QWidget *w : all)
        if (w->isVisible())
            out << w;
    return out;
}

} // namespace dovrek::testing
