#pragma once

#include <QApplication>

namespace dovrek {

// The program's application object. It is the last resort for an exception that escapes an event
// handler: instead of the process ending, the user reads a Turkish error message
// (reportUnexpectedError) and the event loop goes on.
class GuardedApplication final : public QApplication {
    Q_OBJECT

public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace dovrek
