/*
 * Wraps every event delivery in a try block, so an exception from a handler is reported to the
 * user and that event counts as unhandled.
 */
#include "widgets/application.h"

#include "platform/message.h"

#include <exception>

namespace dovrek {

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportUnexpectedError(e.what());
    } catch (...) {
        reportUnexpectedError(nullptr);
    }
    return false;
}

} // namespace dovrek
