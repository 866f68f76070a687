/*
 * Starts the client: runClient creates the application, names its desktop entry and icon, calls
 * prepareApplication, builds the main window from the environment's deployment config and runs the
 * event loop. The window's FormCreate decides whether the program goes on; when it answers false,
 * runClient returns 0 without showing a window or entering the loop. applyVisualStyle registers
 * the resources before reading a style sheet from them.
 */
#include "client/shell/startup.h"

#include "client/config.h"
#include "client/resources.h"
#include "client/shell/tform1.h"
#include "platform/regional.h"
#include "widgets/application.h"
#include "widgets/countedtab.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

#include <memory>

namespace dovrek {

bool applyVisualStyle(const char *name)
{
    // Without registration the ":/styles/" path would not exist; the call registers only once,
    // however often a style is applied.
    initClientResources();
    QFile sheet(QStringLiteral(":/styles/") + QString::fromUtf8(name) + QStringLiteral(".qss"));
    if (!sheet.open(QIODevice::ReadOnly)) {
        qWarning("Visual style \"%s\" not found; the default look stays.", name);
        return false;
    }
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return true;
}

void prepareApplication()
{
    applyProgramLocale();
    installQtTranslations(*qApp);
    installCountedTabPainter();
    installWidgetPlatformHooks();
    applyVisualStyle("Sapphire Kamri");
}

int runClient(int argc, char **argv)
{
    // The embedded browser shares its graphics context with the application's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    GuardedApplication app(argc, argv);
    // The installed desktop entry and icon: docks and task bars match the windows to them.
    QGuiApplication::setDesktopFileName(QStringLiteral("dovrek-b2b"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("dovrek-b2b")));
    prepareApplication();

    auto form = std::make_unique<TForm1>(DeploymentConfig::fromEnvironment());
    // False from the sign-in ends the program with code 0; the form is released as the function
    // returns.
    if (!form->FormCreate())
        return 0;
    form->showMaximized();
    return app.exec();
}

} // namespace dovrek
