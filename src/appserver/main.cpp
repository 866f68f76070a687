/*
 * Entry point: prints the help and exits 0, prints a bad argument together with the help and exits
 * 2, or else returns what runServer returns.
 */
#include "appserver/server.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    dovrek::server::blockStopSignals();
    // Image plugins (demo pictures) need the application object.
    QCoreApplication app(argc, argv);
    const auto parsed = dovrek::server::parseServerArguments(app.arguments());
    if (parsed.help) {
        std::fputs(qPrintable(parsed.helpText), stdout);
        return 0;
    }
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "dovrek-appserver: %s\n\n%s", qPrintable(parsed.error), qPrintable(parsed.helpText));
        return 2;
    }
    return dovrek::server::runServer(parsed.options);
}
