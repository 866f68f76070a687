#include "appserver/server.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    dovrek::server::blockStopSignals();
    // Pictures and PDF documents need the application object with fonts; a server has no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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
