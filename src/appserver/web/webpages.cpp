/*
 * Serves the server's HTML pages from a fixed table of paths. answerWebPage collapses leading
 * slashes, finds the entry and calls its GET or POST function with the database and the optional
 * signed-in caller. Every page body is wrapped by page() in one shared document and style. The
 * card-payment functions check that the caller may act for the account, validate the form and
 * record the payment. The access-request POST counts recently queued mails and queues a new one
 * inside one transaction. Form bodies are parsed by formFields, and every value echoed back goes
 * through htmlEscaped.
 */
#include "webpages.h"

#include "appserver/methods/scope.h"
#include "appserver/storage/db.h"
#include "appserver/storage/ledger.h"
#include "appserver/mail/outbox.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

namespace dovrek::server {

namespace {

using Fields = std::vector<std::pair<QString, QString>>;

// Linear scan returning the first field with that name; a missing field and one sent empty both
// read as empty text.
QString value(const Fields &fields, const char *name)
{
    for (const auto &[key, v] : fields)
        if (key == QLatin1String(name))
            return v;
    return {};
}

// formFields cuts every decoded key and value to this length, and the echo helpers cut again
// before escaping.
constexpr int kMaxValue = 200; // characters of any value a page reads

// Only the title is escaped here; content is inserted as it is, so each caller must escape
// whatever it puts into content.
PageAnswer page(const QString &title, const QString &content, int status = 200)
{
    PageAnswer a;
    a.status = status;
    a.body = (QStringLiteral("<!DOCTYPE html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\">"
                             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>")
        + htmlEscaped(title)
        + QStringLiteral("</title><style>"
                         "body{font-family:'DejaVu Sans',Tahoma,sans-serif;margin:0;background:#f2f3f7;color:#222}"
                         "header{background:#2e3192;color:#fff;padding:14px 28px;font-size:22px;font-weight:bold}"
                         "main{max-width:760px;margin:24px auto;background:#fff;padding:24px 32px;border-radius:6px;"
                         "box-shadow:0 1px 4px rgba(0,0,0,.15)}"
                         "h1{font-size:20px;color:#2e3192;margin-top:0}"
                         "table.info td{padding:4px 12px 4px 0}table.info td:first-child{font-weight:bold}"
                         ".balance{font-size:20px;font-weight:bold}.owed{color:#b00020}.credit{color:#1b7f3b}"
                         "label{display:block;margin-top:10px;font-weight:bold}"
                         "input{font-size:16px;padding:6px;width:100%;box-sizing:border-box}"
                         ".row{display:flex;gap:12px}.row>div{flex:1}"
                         "button{margin-top:18px;font-size:17px;padding:10px 22px;background:#2e3192;color:#fff;border:0;"
                         "border-radius:4px}"
                         ".error{background:#fde7ea;color:#b00020;padding:10px;border-radius:4px}"
                         ".ok{background:#e6f4ea;color:#1b5e20;padding:10px;border-radius:4px}"
                         ".note{color:#666;font-size:13px}"
                         "</style></head><body><header>DOVREK OTOMOTİV</header><main>")
        + content + QStringLiteral("</main></body></html>\n"))
                 .toUtf8();
    return a;
}

// ---- the site's home ---------------------------------------------------------------------

PageAnswer home(Db &, const PageRequest &, const std::optional<Caller> &)
{
    return page(QStringLiteral("Dovrek Otomotiv"),
        QStringLiteral("<h1>Dovrek Otomotiv Yedek Parça</h1>"
                       "<p>Binlerce binek ve hafif ticari araç parçası, bayilerimize aynı gün kargo ile.</p>"
                       "<ul><li>Sipariş, cari ekstre ve ödemeler için Dovrek B2B programını kullanınız.</li>"
                       "<li>Kredi kartı ile ödeme: programdaki <b>Sanal Pos</b> sekmesi.</li>"
                       "<li>Satış temsilciniz: 0212 555 00 00 · satis@dovrek.com.tr</li></ul>"
                       "<p class=\"note\">Dovrek Otomotiv San. ve Tic. A.Ş. · İstanbul</p>"));
}

// ---- the card-payment page ---------------------------------------------------------------

struct Account {
    int carino = 0;
    QString name;
    QString code;
};

// The account the page is for: a number in the address that the session may act for.
std::optional<Account> accountOf(Db &db, const Caller &caller, const QString &carinoText)
{
    bool ok = false;
    // Blanks are trimmed, and text that is not a whole int fails before any query or permission
    // lookup.
    const int carino = carinoText.trimmed().toInt(&ok);
    if (!ok || !mayActFor(db, caller, carino))
        return std::nullopt;
    auto q = db.query("SELECT adi, carikod FROM cariler WHERE carino = ?");
    q.args(carino);
    // A permitted number without a cariler row also yields nullopt, so the caller shows the same
    // 403 as for a forbidden one.
    if (!q.next())
        return std::nullopt;
    return Account{carino, q.toString(0), q.toString(1)};
}

// A positive amount is owed, gets the "owed" class and a " (Borç)" suffix; a negative one is "
// (Alacak)"; zero takes the "credit" class and no suffix.
QString balanceBlock(qint64 kurus)
{
    const QString side = kurus > 0 ? QStringLiteral(" (Borç)") : kurus < 0 ? QStringLiteral(" (Alacak)") : QString();
    const QString cls = kurus > 0 ? QStringLiteral("owed") : QStringLiteral("credit");
    return QStringLiteral("<p>Güncel bakiyeniz: <span class=\"balance %1\">%2 TL%3</span></p>")
        .arg(cls, kurusText(kurus), side);
}

QString accountTable(const Account &account, const QString &branch)
{
    // The branch is cut to kMaxValue before escaping; name and code come from the database and are
    // escaped as well.
    return QStringLiteral("<table class=\"info\"><tr><td>Firma</td><td id=\"firma\">%1</td></tr>"
                          "<tr><td>Cari Kodu</td><td>%2</td></tr><tr><td>Şube</td><td id=\"sube\">%3</td></tr></table>")
        .arg(htmlEscaped(account.name), htmlEscaped(account.code), htmlEscaped(branch.left(kMaxValue)));
}

// The payment form; the card number is never written back into it.
QString paymentForm(const Account &account, const QString &branch, const QString &holder, const QString &amount)
{
    // The account number goes in as a number. Holder and amount are cut to their inputs' maxlength
    // and escaped. The card number, expiry and security code inputs are always written empty.
    return QStringLiteral(
        "<form method=\"post\" action=\"morkelkart.html\" autocomplete=\"off\">"
        "<input type=\"hidden\" name=\"carino\" value=\"%1\"><input type=\"hidden\" name=\"sube\" value=\"%2\">"
        "<label for=\"kart_sahibi\">Kart Sahibi</label><input id=\"kart_sahibi\" name=\"kart_sahibi\" maxlength=\"60\" value=\"%3\">"
        "<label for=\"kart_no\">Kart Numarası</label><input id=\"kart_no\" name=\"kart_no\" maxlength=\"23\" inputmode=\"numeric\">"
        "<div class=\"row\"><div><label for=\"son_kullanma\">Son Kullanma (AA/YY)</label>"
        "<input id=\"son_kullanma\" name=\"son_kullanma\" maxlength=\"5\" placeholder=\"AA/YY\"></div>"
        "<div><label for=\"cvv\">Güvenlik Kodu</label><input id=\"cvv\" name=\"cvv\" maxlength=\"4\" inputmode=\"numeric\"></div></div>"
        "<label for=\"tutar\">Ödenecek Tutar (TL)</label><input id=\"tutar\" name=\"tutar\" maxlength=\"20\" value=\"%4\">"
        "<button id=\"ode\" type=\"submit\">Ödemeyi Yap</button>"
        "<p class=\"note\">Deneme sunucusu: kart bilgileri bir bankaya gönderilmez; yalnızca kartın son dört hanesi saklanır.</p>"
        "</form>")
        .arg(account.carino)
        .arg(htmlEscaped(branch.left(kMaxValue)), htmlEscaped(holder.left(60)), htmlEscaped(amount.left(20)));
}

PageAnswer notSignedIn(const QString &firm)
{
    // Status 401, and the firm name is only echoed back.
    return page(QStringLiteral("Sanal Pos"),
        QStringLiteral("<h1>Sanal Pos ile Ödeme</h1><p>Firma: <b id=\"firma\">%1</b></p>"
                       "<p class=\"error\">Ödeme yapabilmek için lütfen bu sayfayı Dovrek B2B programının "
                       "<b>Sanal Pos</b> sekmesinden açınız.</p>")
            .arg(htmlEscaped(firm.left(kMaxValue))),
        401);
}

PageAnswer notAllowed()
{
    return page(QStringLiteral("Sanal Pos"),
        QStringLiteral("<h1>Sanal Pos ile Ödeme</h1><p class=\"error\">Bu cari hesap için ödeme alınamaz.</p>"), 403);
}

PageAnswer cardPage(Db &db, const Account &account, const QString &branch, const QString &error = {},
    const QString &holder = {}, const QString &amount = {})
{
    // The balance is read from the server's ledger on every render.
    const qint64 balance = accountBalance(db, account.carino);
    // The amount the user typed wins; otherwise a positive (owed) balance is suggested; otherwise
    // the field stays empty.
    const QString suggested = !amount.isEmpty() ? amount : balance > 0 ? kurusText(balance) : QString();
    return page(QStringLiteral("Sanal Pos"),
        QStringLiteral("<h1>Sanal Pos ile Ödeme</h1>") + accountTable(account, branch) + balanceBlock(balance)
            + (error.isEmpty() ? QString() : QStringLiteral("<p class=\"error\" id=\"hata\">%1</p>").arg(htmlEscaped(error)))
            + paymentForm(account, branch, holder, suggested),
        error.isEmpty() ? 200 : 400);
}

PageAnswer cardPageGet(Db &db, const PageRequest &request, const std::optional<Caller> &caller)
{
    const Fields &q = request.query;
    // No session gives the 401 page, and an account the caller may not act for gives 403.
    if (!caller)
        return notSignedIn(value(q, "firmasi"));
    const auto account = accountOf(db, *caller, value(q, "carino"));
    if (!account)
        return notAllowed();
    // "bakiye" in the address is the client's view; the page shows the server's own.
    return cardPage(db, *account, value(q, "sube"));
}

// Luhn check: from the rightmost digit, every second digit is doubled and reduced by 9 when over
// 9. For 79927398713 the sum is 70, so it passes. The input must be digits only, which
// cardPagePost ensures with its regex before calling.
bool luhn(const QString &digits)
{
    int sum = 0;
    bool twice = false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int d = digits.at(i).unicode() - '0';
        if (twice && (d *= 2) > 9)
            d -= 9;
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

// "1.234,56", "1234,5", "1234.56" and "1234" read as kuruş; nullopt for anything else.
std::optional<qint64> amountKurus(QString text)
{
    // Dots are thousand separators only in the comma form. "1.250" matches the first pattern and
    // becomes 1250, giving 125000 kuruş, not 125. "1234.56" fails both Turkish forms and is read
    // through dotted.
    text = text.trimmed();
    static const QRegularExpression turkish(QStringLiteral("^\\d{1,3}(\\.\\d{3})*(,\\d{1,2})?$|^\\d+(,\\d{1,2})?$"));
    static const QRegularExpression dotted(QStringLiteral("^\\d+(\\.\\d{1,2})$"));
    if (turkish.match(text).hasMatch())
        text = text.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    else if (!dotted.match(text).hasMatch())
        return std::nullopt;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    // One decimal is padded on the right: "1234,5" becomes whole 1234 and cents "50", giving
    // 123450; no decimal part gives cents 0.
    const QString cents = point < 0 ? QString() : text.mid(point + 1).leftJustified(2, QLatin1Char('0'));
    // Nine whole digits at most, so whole * 100 stays far inside qint64.
    if (whole.size() > 9)
        return std::nullopt;
    return whole.toLongLong() * 100 + cents.toLongLong();
}

PageAnswer cardPagePost(Db &db, const PageRequest &request, const std::optional<Caller> &caller)
{
    // The content type is checked before the body is parsed; anything other than a urlencoded form
    // gets 415.
    if (!request.contentType.startsWith("application/x-www-form-urlencoded"))
        return page(QStringLiteral("Sanal Pos"), QStringLiteral("<p class=\"error\">Geçersiz istek.</p>"), 415);
    const Fields form = formFields(request.body);
    if (!caller)
        return notSignedIn(QString());
    const auto account = accountOf(db, *caller, value(form, "carino"));
    if (!account)
        return notAllowed();
    const QString branch = value(form, "sube");
    const QString holder = value(form, "kart_sahibi").simplified();
    const QString amountText = value(form, "tutar");
    // Each refusal redisplays the card page with status 400, keeping branch, holder and amount but
    // none of the card fields.
    const auto refuse = [&](const QString &why) { return cardPage(db, *account, branch, why, holder, amountText); };

    QString number = value(form, "kart_no");
    // Blanks and dashes are removed, so grouped input such as "4111 1111-..." is checked as digits
    // only.
    number.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    static const QRegularExpression digits(QStringLiteral("^\\d{13,19}$"));
    static const QRegularExpression expiry(QStringLiteral("^(0[1-9]|1[0-2])/(\\d\\d)$"));
    static const QRegularExpression cvv(QStringLiteral("^\\d{3,4}$"));
    // Measured after simplified(), so inner runs of whitespace count as one character.
    if (holder.size() < 3 || holder.size() > 60)
        return refuse(QStringLiteral("Kart sahibinin adını giriniz."));
    if (!digits.match(number).hasMatch() || !luhn(number))
        return refuse(QStringLiteral("Kart numarası geçersiz."));
    const auto e = expiry.match(value(form, "son_kullanma").trimmed());
    const QDate today = QDate::currentDate();
    // The card stays valid through its last month: for "12/25", the first of December 2025 plus
    // one month gives the first of January 2026, and from that day on the card is refused.
    if (!e.hasMatch() || QDate(2000 + e.captured(2).toInt(), e.captured(1).toInt(), 1).addMonths(1) <= today)
        return refuse(QStringLiteral("Son kullanma tarihi geçersiz."));
    if (!cvv.match(value(form, "cvv").trimmed()).hasMatch())
        return refuse(QStringLiteral("Güvenlik kodu geçersiz."));
    const auto kurus = amountKurus(amountText);
    // Accepts 1 kuruş up to 100'000'000'00 kuruş, that is 100,000,000.00 TL.
    if (!kurus || *kurus <= 0 || *kurus > 100'000'000'00LL)
        return refuse(QStringLiteral("Ödenecek tutarı giriniz (örnek: 1.250,00)."));

    // The full number is used only for validation here; recordCardPayment and the answer page get
    // its last four digits, and the log line gets none of it.
    const RecordedPayment paid = recordCardPayment(db, CardPayment{account->carino, *kurus, holder, number.right(4)});
    qInfo("dovrek-appserver: card payment %d of %s TL for account %d by user %d", paid.sanalposno,
        qPrintable(kurusText(*kurus)), account->carino, caller->user);
    return page(QStringLiteral("Sanal Pos"),
        QStringLiteral("<h1>Sanal Pos ile Ödeme</h1><p class=\"ok\" id=\"sonuc\">Ödemeniz alındı. Teşekkür ederiz.</p>")
            + accountTable(*account, branch)
            + QStringLiteral("<table class=\"info\"><tr><td>Tutar</td><td>%1 TL</td></tr><tr><td>Dekont No</td><td id=\"dekont\">%2</td></tr>"
                             "<tr><td>Belge No</td><td>%3</td></tr><tr><td>Onay Kodu</td><td>%4</td></tr>"
                             "<tr><td>Kart</td><td>**** **** **** %5</td></tr></table>")
                  .arg(kurusText(*kurus))
                  .arg(paid.sanalposno)
                  .arg(htmlEscaped(paid.belgeno), htmlEscaped(paid.onayKodu), number.right(4))
            + balanceBlock(accountBalance(db, account->carino))
            + QStringLiteral("<p class=\"note\">Dekontunuzu Cari Ekstre sekmesinde bu tahsilatı açıp <b>PDF Al</b> ile "
                             "alabilirsiniz.</p>"));
}

// ---- the access request page ---------------------------------------------------------------

// Requests a workstation may send in an hour, and all of them together: the page is open to
// anyone, so it can fill the distributor's mailbox only this fast.
constexpr int kRequestsPerWorkstationHour = 3;
// Both limits are counted over the giden_mailler rows of kind erisim_istegi in the last hour.
constexpr int kRequestsPerHour = 200;

QString requestForm(const Fields &values, const QString &error = {})
{
    // Each input uses the field name as both id and name, and echoes the value cut to its
    // maxlength and escaped.
    const auto field = [&](const char *name, const char *caption, int max) {
        return QStringLiteral("<label for=\"%1\">%2</label><input id=\"%1\" name=\"%1\" maxlength=\"%3\" value=\"%4\">")
            .arg(QString::fromLatin1(name), QString::fromUtf8(caption))
            .arg(max)
            .arg(htmlEscaped(value(values, name).left(max)));
    };
    return QStringLiteral("<h1>Erişim İsteği</h1>"
                          "<p>Bu bilgisayar Dovrek B2B programına kayıtlı değil. Bilgilerinizi gönderin; "
                          "satış temsilciniz sizinle iletişime geçecektir.</p>")
        + (error.isEmpty() ? QString() : QStringLiteral("<p class=\"error\" id=\"hata\">%1</p>").arg(htmlEscaped(error)))
        + QStringLiteral("<form method=\"post\" action=\"formmailgonder.aspx\" autocomplete=\"off\">"
                         "<input type=\"hidden\" name=\"id\" value=\"%1\"><input type=\"hidden\" name=\"carino\" value=\"%2\">"
                         "<p>Bilgisayar ID: <b id=\"bilgisayarid\">%1</b></p>")
              .arg(htmlEscaped(value(values, "id").left(128)), htmlEscaped(value(values, "carino").left(12)))
        + field("firmaadi", "Firma Adı", 100) + field("yetkili", "Yetkili", 100) + field("kullanici", "Kullanıcı Adı", 50)
        + field("telefon", "Telefon", 30) + field("mail", "Mail", 100) + field("sehir", "Şehir", 50)
        + field("aciklama", "Açıklama", 200)
        + QStringLiteral("<button id=\"gonder\" type=\"submit\">Gönder</button></form>");
}

PageAnswer requestPageGet(Db &, const PageRequest &request, const std::optional<Caller> &)
{
    return page(QStringLiteral("Dovrek Otomotiv B2B İstek Formu"), requestForm(request.query));
}

PageAnswer requestPagePost(Db &db, const PageRequest &request, const std::optional<Caller> &)
{
    if (!request.contentType.startsWith("application/x-www-form-urlencoded"))
        return page(QStringLiteral("Dovrek Otomotiv B2B İstek Formu"), QStringLiteral("<p class=\"error\">Geçersiz istek.</p>"), 415);
    const Fields form = formFields(request.body);
    const auto refuse = [&](const QString &why, int status = 400) {
        return page(QStringLiteral("Dovrek Otomotiv B2B İstek Formu"), requestForm(form, why), status);
    };
    // The identifier goes through headerSafe with a limit of 128 before it is counted or put into
    // the mail.
    const QString id = headerSafe(value(form, "id"), 128);
    // Whitespace-only input counts as empty for the three required fields.
    for (const char *required : {"firmaadi", "yetkili", "telefon"})
        if (value(form, required).trimmed().isEmpty())
            return refuse(QStringLiteral("Firma adı, yetkili ve telefon boş olamaz."));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The one-hour window is written as UTC ISO text with milliseconds and compared against zaman
    // by the query.
    const QString since = now.addSecs(-3600).toString(Qt::ISODateWithMs);
    // The count and the enqueue run in one Transaction; the refusal paths return before commit().
    Transaction t(db);
    // COUNT(*) gives all requests in the window, and SUM(bilgisayarid = ?) gives those from this
    // identifier. COALESCE turns the NULL sum of an empty window into 0. With 3 from this
    // identifier, the answer is 429 even when the total is 10.
    auto recent = db.query("SELECT COUNT(*), COALESCE(SUM(bilgisayarid = ?), 0) FROM giden_mailler "
                           "WHERE tur = 'erisim_istegi' AND zaman > ?");
    recent.args(id, since);
    if (recent.next() && (recent.toInt(0) >= kRequestsPerHour || recent.toInt(1) >= kRequestsPerWorkstationHour))
        return refuse(QStringLiteral("Çok fazla istek gönderildi. Lütfen bir saat sonra tekrar deneyiniz."), 429);
    OutgoingMail mail;
    mail.kind = QStringLiteral("erisim_istegi");
    mail.workstation = id;
    // The subject uses the firm name passed through headerSafe with a limit of 100.
    mail.subject = QStringLiteral("Erişim İsteği: ") + headerSafe(value(form, "firmaadi"), 100);
    // The body also records the peer address the request came from.
    mail.body = QStringLiteral("Kayıtlı olmayan bir bilgisayardan erişim isteği\n\n")
        + fieldLines({{QStringLiteral("Bilgisayar ID"), id}, {QStringLiteral("İstek adresi"), request.peerAddress},
            {QStringLiteral("Firma Adı"), value(form, "firmaadi")}, {QStringLiteral("Yetkili"), value(form, "yetkili")},
            {QStringLiteral("Kullanıcı Adı"), value(form, "kullanici")}, {QStringLiteral("Telefon"), value(form, "telefon")},
            {QStringLiteral("Mail"), value(form, "mail")}, {QStringLiteral("Şehir"), value(form, "sehir")},
            {QStringLiteral("Açıklama"), value(form, "aciklama")}});
    // Queued with the same now that set the window, so this mail counts toward the next request's
    // limits.
    enqueueMail(db, mail, now);
    t.commit();
    return page(QStringLiteral("Dovrek Otomotiv B2B İstek Formu"),
        QStringLiteral("<h1>Erişim İsteği</h1><p class=\"ok\" id=\"sonuc\">İsteğiniz alındı. Satış temsilciniz sizinle "
                       "iletişime geçecektir.</p><p>Bu pencereyi kapatabilirsiniz.</p>"));
}

// A null post means the page only takes GET.
struct Page {
    const char *path;
    PageAnswer (*get)(Db &, const PageRequest &, const std::optional<Caller> &);
    PageAnswer (*post)(Db &, const PageRequest &, const std::optional<Caller> &);
};

// Paths are compared exactly after slash collapsing; "/" and "/index.html" both give the home
// page.
const Page kPages[] = {
    {"/", home, nullptr},
    {"/index.html", home, nullptr},
    {"/morkelkart.html", cardPageGet, cardPagePost},
    {"/formmailgonder.aspx", requestPageGet, requestPagePost},
};

} // namespace

QString htmlEscaped(const QString &text)
{
    // toHtmlEscaped leaves the single quote alone; it is replaced here so echoed text cannot end a
    // single-quoted attribute either.
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return out;
}

// "a=1&&b" gives ("a","1") and ("b",""): empty pairs are skipped, and a pair without "=" gets an
// empty value. Pairs after the 64th are dropped.
Fields formFields(const QByteArray &body)
{
    Fields out;
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty() || out.size() >= 64)
            continue;
        const qsizetype eq = pair.indexOf('=');
        const auto decode = [](QByteArray part) {
            // '+' is replaced before percent-decoding, so "%2B" still decodes to '+'. Each decoded
            // part is cut to kMaxValue characters.
            return QString::fromUtf8(QByteArray::fromPercentEncoding(part.replace('+', ' '))).left(kMaxValue);
        };
        out.emplace_back(decode(eq < 0 ? pair : pair.left(eq)), eq < 0 ? QString() : decode(pair.mid(eq + 1)));
    }
    return out;
}

PageAnswer answerWebPage(Db &db, const PageRequest &request, const std::optional<Caller> &caller)
{
    QString path = request.path;
    // One slash is removed at a time while two lead, so "//morkelkart.html" becomes
    // "/morkelkart.html".
    while (path.startsWith(QStringLiteral("//")))
        path.remove(0, 1);
    for (const Page &p : kPages) {
        if (path != QLatin1String(p.path))
            continue;
        // Every table entry has a get function, so GET needs no null check.
        if (request.method == "GET")
            return p.get(db, request, caller);
        if (request.method == "POST" && p.post)
            return p.post(db, request, caller);
        // Any other method, or a POST to a page without a post function, gets 405.
        return page(QStringLiteral("Dovrek Otomotiv"), QStringLiteral("<p class=\"error\">Geçersiz istek.</p>"), 405);
    }
    return page(QStringLiteral("Sayfa bulunamadı"), QStringLiteral("<h1>Sayfa bulunamadı</h1><p><a href=\"/\">Ana sayfa</a></p>"), 404);
}

} // namespace dovrek::server
