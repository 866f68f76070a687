/*
 * Opens the card-payment page for the signed-in account each time the tab is shown. ssShow first
 * asks the server for the account's balance and gives up with a message when none comes. Otherwise
 * it builds the page address and loads it in an embedded browser, created on first use. Failing
 * that, it opens the system browser, and failing that too, it shows a warning. The embedded
 * browser's interceptor attaches the session token only to requests whose scheme, host and port
 * match the application server.
 */
#include "client/account/sanalpospage.h"

#include "platform/message.h"
#include "platform/web.h"
#include "rpc/servercall.h"
#include "widgets/named.h"

#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#ifdef DOVREK_HAVE_WEBENGINE
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#endif

namespace dovrek {

// Only firmasi and bakiye are percent-encoded; carino is a number and sube is fixed. "A&B" arrives
// as "A%26B", so its "&" cannot start a new key.
QString cardPageAddress(const QString &site, int carino, const QString &firmasi, const QString &bakiye)
{
    const auto enc = [](const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    return site + QStringLiteral("//morkelkart.html?carino=") + QString::number(carino)
        + QStringLiteral("&sube=MERKEZ&firmasi=") + enc(firmasi) + QStringLiteral("&bakiye=") + enc(bakiye);
}

#ifdef DOVREK_HAVE_WEBENGINE
namespace {

// Adds the session to requests for the application server itself and to nothing else, so the
// distributor's own pages know who is paying and no other site ever sees the token.
class SessionInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    // Holds the connection by reference, so the connection must outlive the profile that owns the
    // interceptor.
    SessionInterceptor(Connection &bagc, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_bagc(bagc)
    {
    }
    // Keeps only scheme, host and port as the origin.
    void setOrigin(const QUrl &site) { m_origin = site.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment); }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (m_origin.isEmpty() || url.scheme() != m_origin.scheme() || url.host() != m_origin.host()
            || url.port(80) != m_origin.port(80))
            return;
        const QByteArray token = m_bagc.sessionToken();
        // With no session token, nothing is added.
        if (!token.isEmpty())
            info.setHttpHeader("Authorization", "Bearer " + token);
    }

private:
    Connection &m_bagc;
    QUrl m_origin;
};

} // namespace

// Raw pointers: the profile belongs to the page, the interceptor to the profile, and the view to
// the sheet.
struct SanalPosPage::Browser {
    QWebEngineProfile *profile;
    SessionInterceptor *interceptor;
    QWebEngineView *view;
};
#else
// Without the module this stays unused, since ensureBrowser makes nothing and m_browser stays
// null.
struct SanalPosPage::Browser {
    QWidget *view;
};
#endif

// Only the sheet's layout is made here; the browser waits for ensureBrowser.
SanalPosPage::SanalPosPage(PageContext context, QString site)
    : TabPage(std::move(context))
    , m_site(std::move(site))
{
    setObjectName(QStringLiteral("sanalPosPage"));
    auto *column = new QVBoxLayout(sheet());
    column->setContentsMargins(0, 0, 0, 0);
}

void SanalPosPage::ensureBrowser()
{
#ifdef DOVREK_HAVE_WEBENGINE
    // Made when first needed: the browser engine starts processes of its own.
    if (m_browser)
        return;
    // A profile of its own, kept in memory only: nothing of a payment stays on the disk.
    auto *profile = new QWebEngineProfile(this);
    // Parented to the profile, so it lives exactly as long as the profile.
    auto *interceptor = new SessionInterceptor(m_ctx.bagc, profile);
    profile->setUrlRequestInterceptor(interceptor);
    auto *view = named(new QWebEngineView(sheet()), "sitem");
    // The page uses the in-memory profile but is owned by the view, so deleting the view removes
    // the page.
    view->setPage(new QWebEnginePage(profile, view));
    sheet()->layout()->addWidget(view);
    m_browser = new Browser{profile, interceptor, view};
#endif
}

SanalPosPage::~SanalPosPage()
{
#ifdef DOVREK_HAVE_WEBENGINE
    // The page goes before its profile.
    if (m_browser)
        delete m_browser->view;
#endif
    // Frees only the struct of pointers. The profile is a child of this page and goes with it
    // afterwards.
    delete m_browser;
}

// Null before the first successful show or without the module.
QWidget *SanalPosPage::browser() const { return m_browser ? m_browser->view : nullptr; }

QString SanalPosPage::CariBakiyeNerdir()
{
    QString bakiye;
    const int carino = m_ctx.sbilgi.CARINO();
    // Runs on a clone of the connection with nothing reported. On failure the balance stays empty,
    // which callers take as failure.
    serverCall(m_ctx.bagc, Via::Clone, Report::Nothing,
        [&](TServerMethods1Client &proxy) { bakiye = proxy.CariDurumVer(carino); });
    return bakiye;
}

void SanalPosPage::ssShow()
{
    const QString bakiye = CariBakiyeNerdir();
    if (bakiye.isEmpty()) {
        BenimMesaj(QStringLiteral("Bağlantı Hatası \r\nLütfen Sonra Tekrar Deneyiniz !"), MsgDlgType::Error, MsgDlgBtn::OK,
            MsgDlgBtn::OK);
        // Walks up to the nearest tab widget and switches to its "sstoklistesi" tab when it has
        // one. It stops at the first tab widget either way.
        for (QWidget *w = sheet(); w; w = w->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
                if (QWidget *stock = tabs->findChild<QWidget *>(QStringLiteral("sstoklistesi")))
                    tabs->setCurrentWidget(stock);
                break;
            }
        return;
    }
    // Recorded before choosing how to open it, so even the warning path keeps the address.
    m_lastAddress = cardPageAddress(m_site, m_ctx.sbilgi.CARINO(), m_ctx.sbilgi.CariAdi(), bakiye);
#ifdef DOVREK_HAVE_WEBENGINE
    if (embeddedBrowserAvailable()) {
        ensureBrowser();
        const QUrl url(m_lastAddress, QUrl::StrictMode);
        // The session goes only where the application server itself answers.
        const QString host = m_ctx.bagc.hostName();
        const bool tls = host.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
        m_browser->interceptor->setOrigin(QUrl((tls ? QStringLiteral("https://") : QStringLiteral("http://"))
            + host.section(QStringLiteral("://"), -1) + QLatin1Char(':') + QString::number(m_ctx.bagc.port()) + QLatin1Char('/')));
        m_browser->view->load(url);
        return;
    }
#endif
    // The address is encoded already; the browser gets it as it is.
    if (const QString browser = ChromeYoluVer().trimmed(); !browser.isEmpty()) {
        // The address goes to the browser as its one argument.
        startProgram(browser, {m_lastAddress});
        return;
    }
    // Reached only when neither an embedded nor a system browser is available.
    BenimMesaj(QStringLiteral("Sisteminiz Güvenli Değil\r\nÖdeme Alamıyoruz !\r\nLütfen Windows'u güncelleyiniz"),
        MsgDlgType::Warning, MsgDlgBtn::OK, MsgDlgBtn::OK);
}

} // namespace dovrek
