#include "platform/folders.h"

#include <QDir>
#include <QStandardPaths>

namespace dovrek {

namespace {
QString ensured(const QString &path)
{
    if (path.isEmpty())
        return path;
    QDir().mkpath(path);
    return QDir::cleanPath(path);
}
} // namespace

QString GetAppDataDir()
{
    // The generic location: the folder name is the program's own, not derived from the
    // application or organisation name.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return ensured(base + QStringLiteral("/dovrek"));
}

QString GetBelgelerim()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString GetDesktop()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (path.isEmpty())
        throw FolderError("SHGetPathFromIDList failed : invalid pidl");
    return ensured(path);
}

QString GetDownloads()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

} // namespace dovrek
