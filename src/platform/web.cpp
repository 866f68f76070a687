/*
 * Percent-encodes addresses piece by piece and routes every request to open an address, document
 * or program through replaceable hooks. WebyoluVer cuts off the fragment, then the query, then the
 * scheme and authority, and encodes each remaining part with its own set of characters to keep.
 * The hooks live in a static guarded by a mutex and initialised to the system hooks on first use.
 * openUrl and startProgram copy a hook under the lock and call it outside it.
 */
#include "platform/web.h"

#include <QMutex>
#include <QProcess>
#include <QStandardPaths>

namespace dovrek {

namespace {

// RFC 3986: what may stand unencoded in a path segment besides the unreserved characters.
const QByteArray kPathKeep = QByteArrayLiteral("!$&'()*+,;=:@");
// In a query name or value; "&" and "=" are the separators and "+" would read as a blank.
const QByteArray kQueryKeep = QByteArrayLiteral("!$'()*,;:@/?");

// toPercentEncoding encodes the text as UTF-8 and keeps the unreserved characters plus those in
// keep. Neither keep set contains "%", so a "%" is always encoded.
QString encoded(const QString &text, const QByteArray &keep)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, keep));
}

QString encodePath(const QString &path)
{
    // Splitting on "/" and joining again keeps empty segments, so "/a//b" keeps its shape.
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString &s : segments)
        s = encoded(s, kPathKeep);
    return segments.join(QLatin1Char('/'));
}

QString encodeQuery(const QString &query)
{
    QStringList pairs = query.split(QLatin1Char('&'));
    for (QString &pair : pairs) {
        // Only the first "=" separates name from value. In "a=b=c" the value's "=" becomes "%3D",
        // and a pair with no "=" is encoded whole.
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0)
            pair = encoded(pair, kQueryKeep);
        else
            pair = encoded(pair.left(eq), kQueryKeep) + QLatin1Char('=') + encoded(pair.mid(eq + 1), kQueryKeep);
    }
    return pairs.join(QLatin1Char('&'));
}

QMutex hooksMutex;
ShellHooks &installedHooks()
{
    // Initialised on the first call; both callers hold hooksMutex while it runs.
    static ShellHooks hooks = systemShellHooks();
    return hooks;
}

} // namespace

QString WebyoluVer(const QString &address)
{
    QString rest = address;
    QString fragment;
    bool hasFragment = false;
    // The fragment is cut before the query, so a "?" after "#" stays in the fragment: "p#a?b" has
    // fragment "a?b" and no query.
    if (const int hash = rest.indexOf(QLatin1Char('#')); hash >= 0) {
        fragment = rest.mid(hash + 1);
        rest.truncate(hash);
        hasFragment = true;
    }
    QString query;
    bool hasQuery = false;
    if (const int q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        query = rest.mid(q + 1);
        rest.truncate(q);
        hasQuery = true;
    }

    // "scheme://authority" stays; the path starts at the first "/" after it.
    QString head;
    if (const int sep = rest.indexOf(QLatin1String("://")); sep > 0) {
        const int pathStart = rest.indexOf(QLatin1Char('/'), sep + 3);
        head = pathStart < 0 ? rest : rest.left(pathStart);
        rest = pathStart < 0 ? QString() : rest.mid(pathStart);
    }

    QString out = head + encodePath(rest);
    if (hasQuery)
        out += QLatin1Char('?') + encodeQuery(query);
    if (hasFragment)
        out += QLatin1Char('#') + encoded(fragment, kQueryKeep);
    return out;
}

bool embeddedBrowserAvailable()
{
#ifdef DOVREK_HAVE_WEBENGINE
    // DOVREK_NO_WEBENGINE=1 makes the program use the system's browser instead.
    return qEnvironmentVariableIntValue("DOVREK_NO_WEBENGINE") == 0;
#else
    // Without the web engine module this is always false.
    return false;
#endif
}

QString ChromeYoluVer(const QStringList &searchPaths)
{
    // The list order is the order of preference: the first one found wins, and the desktop opener
    // is tried last. Empty searchPaths makes findExecutable search PATH.
    static const char *const candidates[] = {"x-www-browser", "google-chrome-stable", "google-chrome", "chromium",
        "chromium-browser", "firefox", "firefox-esr", "sensible-browser", "xdg-open"};
    for (const char *name : candidates) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name), searchPaths);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

ShellHooks systemShellHooks()
{
    ShellHooks hooks;
    hooks.openUrl = [](const QUrl &url) {
        // The address is passed as its fully percent-encoded string.
        return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
    };
    hooks.startProgram = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    return hooks;
}

ShellHooks shellHooks()
{
    QMutexLocker lock(&hooksMutex);
    // Returns a copy so the caller can call the hooks after the lock is released.
    return installedHooks();
}

ShellHooks setShellHooks(ShellHooks hooks)
{
    QMutexLocker lock(&hooksMutex);
    return std::exchange(installedHooks(), std::move(hooks));
}

bool openUrl(const QUrl &url)
{
    const auto hook = shellHooks().openUrl;
    // An empty hook counts as failure.
    return hook && hook(url);
}

bool openDocument(const QString &localPath)
{
    // Local paths go through the same openUrl hook as file URLs, so a recorder sees them as URLs.
    return openUrl(QUrl::fromLocalFile(localPath));
}

bool startProgram(const QString &program, const QStringList &arguments)
{
    const auto hook = shellHooks().startProgram;
    return hook && hook(program, arguments);
}

} // namespace dovrek
