#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace dovrek {

// The address with its path, document, query and fragment percent-encoded as UTF-8 where the
// characters are not allowed there; the scheme, host, port and the separators "/", "?", "&",
// "=" and "#" stay as they are. Text is taken as text: a "%" is encoded too.
//   "http://h/a b/ödeme.html?firmasi=Şen Oto&x=1" -> "http://h/a%20b/%C3%B6deme.html?firmasi=%C5%9Een%20Oto&x=1"
QString WebyoluVer(const QString &address);

// Whether this build carries an embedded web view (it needs the web engine module) and the
// environment does not turn it off (DOVREK_NO_WEBENGINE=1).
bool embeddedBrowserAvailable();

// The system's web browser program: the user's chosen browser, else a known browser, else the
// desktop's opener; empty when none is found. searchPaths replaces PATH (tests).
QString ChromeYoluVer(const QStringList &searchPaths = {});

// Opening addresses, files and programs. The defaults start "xdg-open" and detached programs;
// the widgets layer installs the desktop services; tests install recorders.
struct ShellHooks {
    std::function<bool(const QUrl &)> openUrl;
    std::function<bool(const QString &program, const QStringList &arguments)> startProgram;
};
ShellHooks systemShellHooks();
ShellHooks shellHooks();
ShellHooks setShellHooks(ShellHooks hooks); // returns the previous hooks

bool openUrl(const QUrl &url);
bool openDocument(const QString &localPath);
bool startProgram(const QString &program, const QStringList &arguments = {});

} // namespace dovrek
