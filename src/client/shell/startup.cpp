#include "client/shell/startup.h"

#include "client/config.h"
#include "client/shell/tform1.h"
#include "widgets/countedtab.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QFile>

#include <memory>

static void initClientResources()
{
    Q_INIT_RESOURCE(client);
}

namespace dovrek {

bool applyVisualStyle(const char *name)
{
    initClientResources();
    QFile sheet(QStringLiteral(":/styles/") + QString::fromUtf8(name) + QStringLiteral(".qss"));
    if (!sheet.open(QIODevice::ReadOnly)) {
        qWarning("Visual style \"%s\" not found; the default look stays.", name);
        return false;
    }
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return true;
}

int runClient(int argc, char **argv)
{
    QApplication app(argc, argv);
    installCountedTabPainter();
    installWidgetPlatformHooks();
    applyVisualStyle("Sapphire Kamri");

    auto form = std::make_unique<TForm1>(DeploymentConfig::fromEnvironment());
    if (!form->FormCreate())
        return 0;
    form->showMaximized();
    return app.exec();
}

} // namespace dovrek
