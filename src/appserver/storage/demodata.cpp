/*
 * Fills an empty database with a reproducible demo business: salespeople, dealer accounts and
 * users, a generated parts catalogue with codes, prices, pictures and campaigns, baskets, orders,
 * invoice statements and downloadable documents. A splitmix64 Rng seeded from DemoOptions makes
 * every random choice in a fixed order, so one seed and one date give the same choices. mixNumber
 * derives each part's codes from its number without drawing from that Rng. generateDemoData runs
 * Generator inside one write transaction, with a larger SQLite page cache while it works.
 * Generator::run also brackets the parts with BulkPartIndexes and collects password hashes
 * computed on a background thread.
 */
#include "demodata.h"

#include "appserver/auth/passwords.h"
#include "appserver/pricing.h"
#include "db.h"
#include "pictures.h"
#include "schema.h"
#include "workstations.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <array>
#include <cmath>
#include <cstring>
#include <future>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace dovrek::server {

namespace {

// splitmix64: the same numbers on every platform, unlike the standard distributions.
class Rng {
public:
    // The state starts as the seed, and each next() advances it by a fixed odd step before mixing.
    // Every value therefore depends only on the seed and how many draws came before it, which is
    // why the generator keeps its draws in a fixed order.
    explicit Rng(uint64_t seed) : m_state(seed) {}
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Inclusive on both ends and needs hi >= lo. For example, range(1, 100) takes next() % 100,
    // giving 0..99, and adds 1.
    int range(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); } // inclusive
    // The top 53 bits are divided by 2^53, giving a double in [0, 1) that hits every step of that
    // grid exactly.
    double real() { return double(next() >> 11) / double(1ULL << 53); }
    double real(double lo, double hi) { return lo + (hi - lo) * real(); }
    // Compares one draw from real() with p, so chance(0.35) is true about 35 times in 100.
    bool chance(double p) { return real() < p; }
    // One draw picks the element by modulo; the vector form needs a non-empty vector.
    template<class T, size_t N>
    const T &pick(const T (&a)[N]) { return a[next() % N]; }
    template<class T>
    const T &pick(const std::vector<T> &v) { return v[next() % v.size()]; }

private:
    uint64_t m_state;
};

// ---- reference data ------------------------------------------------------------------------

const char *const kGroups[] = {"FREN SİSTEMİ", "MOTOR",     "FİLTRE", "SÜSPANSİYON", "DİREKSİYON", "ELEKTRİK",
                               "DEBRİYAJ VE ŞANZIMAN", "SOĞUTMA", "EGZOZ", "KAPORTA", "AYDINLATMA", "YAĞ VE KİMYASAL"};

// Placement decides what parts() adds to a part's name. Axle adds ÖN or ARKA in front, Side adds
// SAĞ or SOL behind, AxleSide adds both. Generic parts get no make or model, and their name ends
// with the maker's name.
enum Placement { None, Axle, Side, AxleSide, Generic };

// A kind of part. lo and hi bound its list price, group indexes kGroups (stored as grupno
// group+1), unit is the stock unit, and shape is passed to the picture drawing.
struct PartType {
    const char *name;
    const char *english;
    int group; // index into kGroups
    double lo, hi;
    const char *unit;
    int shape;
    Placement placement;
};

// The position of each entry is its type index, which m_pictureOfType follows. parts() picks a
// type by modulo over this list, so adding or reordering entries changes what every seed produces.
const PartType kPartTypes[] = {
    {"FREN BALATASI", "BRAKE PAD SET", 0, 350, 1800, "TAKIM", 1, Axle},
    {"FREN DİSKİ", "BRAKE DISC", 0, 600, 3500, "ADET", 0, Axle},
    {"FREN KAMPANASI", "BRAKE DRUM", 0, 700, 2500, "ADET", 0, None},
    {"FREN MERKEZİ", "BRAKE MASTER CYLINDER", 0, 900, 3200, "ADET", 2, None},
    {"FREN HORTUMU", "BRAKE HOSE", 0, 80, 350, "ADET", 2, AxleSide},
    {"EL FRENİ TELİ", "HAND BRAKE CABLE", 0, 150, 600, "ADET", 3, Side},
    {"ABS SENSÖRÜ", "ABS SENSOR", 0, 300, 1400, "ADET", 2, AxleSide},
    {"TRİGER SETİ", "TIMING BELT KIT", 1, 900, 4500, "SET", 3, None},
    {"V KAYIŞI", "V-RIBBED BELT", 1, 120, 450, "ADET", 3, None},
    {"SİLİNDİR KAPAK CONTASI", "CYLINDER HEAD GASKET", 1, 250, 1200, "ADET", 3, None},
    {"KRANK KEÇESİ", "CRANKSHAFT SEAL", 1, 60, 300, "ADET", 0, None},
    {"ENJEKTÖR", "INJECTOR", 1, 1500, 6500, "ADET", 2, None},
    {"MOTOR KULAĞI", "ENGINE MOUNT", 1, 300, 1500, "ADET", 3, Side},
    {"TURBO HORTUMU", "TURBO HOSE", 1, 250, 1100, "ADET", 2, None},
    {"YAKIT POMPASI", "FUEL PUMP", 1, 900, 4000, "ADET", 2, None},
    {"SUPAP KAPAK CONTASI", "VALVE COVER GASKET", 1, 90, 400, "ADET", 3, None},
    {"YAĞ FİLTRESİ", "OIL FILTER", 2, 60, 300, "ADET", 2, None},
    {"HAVA FİLTRESİ", "AIR FILTER", 2, 90, 450, "ADET", 3, None},
    {"YAKIT FİLTRESİ", "FUEL FILTER", 2, 110, 650, "ADET", 2, None},
    {"POLEN FİLTRESİ", "CABIN FILTER", 2, 70, 350, "ADET", 3, None},
    {"AMORTİSÖR", "SHOCK ABSORBER", 3, 700, 3200, "ADET", 2, Axle},
    {"HELEZON YAYI", "COIL SPRING", 3, 400, 1500, "ADET", 2, Axle},
    {"SALINCAK", "CONTROL ARM", 3, 500, 2200, "ADET", 3, Side},
    {"ROTİL", "BALL JOINT", 3, 150, 700, "ADET", 0, Side},
    {"Z ROT", "STABILIZER LINK", 3, 120, 550, "ADET", 2, AxleSide},
    {"AMORTİSÖR TAKOZU", "STRUT MOUNT", 3, 200, 900, "ADET", 0, Axle},
    {"TEKERLEK RULMANI", "WHEEL BEARING", 3, 350, 1600, "ADET", 0, Axle},
    {"ROT BAŞI", "TIE ROD END", 4, 150, 650, "ADET", 0, Side},
    {"ROT MİLİ", "AXIAL ROD", 4, 200, 800, "ADET", 2, Side},
    {"DİREKSİYON KUTUSU", "STEERING RACK", 4, 3500, 12000, "ADET", 3, None},
    {"DİREKSİYON POMPASI", "POWER STEERING PUMP", 4, 2000, 7500, "ADET", 2, None},
    {"BUJİ", "SPARK PLUG", 5, 60, 350, "ADET", 2, None},
    {"ATEŞLEME BOBİNİ", "IGNITION COIL", 5, 400, 1800, "ADET", 3, None},
    {"MARŞ MOTORU", "STARTER MOTOR", 5, 2500, 8000, "ADET", 2, None},
    {"ALTERNATÖR", "ALTERNATOR", 5, 3000, 11000, "ADET", 0, None},
    {"OKSİJEN SENSÖRÜ", "LAMBDA SENSOR", 5, 700, 2800, "ADET", 2, None},
    {"ISI SENSÖRÜ", "TEMPERATURE SENSOR", 5, 90, 450, "ADET", 2, None},
    {"CAM KRİKO MOTORU", "WINDOW REGULATOR", 5, 600, 2200, "ADET", 3, Side},
    {"SİLECEK SÜPÜRGESİ", "WIPER BLADE", 5, 80, 400, "ADET", 3, None},
    {"DEBRİYAJ SETİ", "CLUTCH KIT", 6, 2000, 8500, "SET", 0, None},
    {"VOLANT", "FLYWHEEL", 6, 3000, 12000, "ADET", 0, None},
    {"DEBRİYAJ RULMANI", "RELEASE BEARING", 6, 300, 1500, "ADET", 0, None},
    {"AKS KÖRÜĞÜ", "CV BOOT", 6, 80, 350, "ADET", 2, Side},
    {"AKS MİLİ", "DRIVE SHAFT", 6, 1500, 5500, "ADET", 2, Side},
    {"RADYATÖR", "RADIATOR", 7, 1200, 5500, "ADET", 3, None},
    {"TERMOSTAT", "THERMOSTAT", 7, 150, 800, "ADET", 0, None},
    {"RADYATÖR HORTUMU", "RADIATOR HOSE", 7, 90, 450, "ADET", 2, None},
    {"DEVİRDAİM POMPASI", "WATER PUMP", 7, 500, 2500, "ADET", 0, None},
    {"FAN MOTORU", "RADIATOR FAN", 7, 900, 3500, "ADET", 0, None},
    {"KALORİFER RADYATÖRÜ", "HEATER CORE", 7, 700, 2500, "ADET", 3, None},
    {"KLİMA KOMPRESÖRÜ", "AC COMPRESSOR", 7, 5000, 16000, "ADET", 2, None},
    {"EGZOZ SUSTURUCU", "SILENCER", 8, 600, 2500, "ADET", 2, None},
    {"KATALİTİK KONVERTÖR", "CATALYTIC CONVERTER", 8, 3500, 14000, "ADET", 2, None},
    {"EGZOZ CONTASI", "EXHAUST GASKET", 8, 40, 200, "ADET", 0, None},
    {"DPF FİLTRESİ", "DIESEL PARTICULATE FILTER", 8, 6000, 22000, "ADET", 2, None},
    {"ÖN TAMPON", "FRONT BUMPER", 9, 1200, 5000, "ADET", 3, None},
    {"ÇAMURLUK", "FENDER", 9, 700, 2500, "ADET", 3, Side},
    {"KAPUT", "BONNET", 9, 2000, 7000, "ADET", 3, None},
    {"AYNA CAMI", "MIRROR GLASS", 9, 120, 500, "ADET", 3, Side},
    {"DIŞ DİKİZ AYNASI", "DOOR MIRROR", 9, 800, 3500, "ADET", 3, Side},
    {"PANJUR", "GRILLE", 9, 400, 1800, "ADET", 3, None},
    {"FAR", "HEADLAMP", 10, 1800, 9000, "ADET", 3, Side},
    {"STOP LAMBASI", "TAIL LAMP", 10, 700, 3000, "ADET", 3, Side},
    {"SİS FARI", "FOG LAMP", 10, 300, 1300, "ADET", 0, Side},
    {"SİNYAL LAMBASI", "INDICATOR LAMP", 10, 100, 500, "ADET", 3, Side},
    {"MOTOR YAĞI 5W-30 4 LT", "ENGINE OIL 5W-30 4L", 11, 900, 1900, "ADET", 2, Generic},
    {"MOTOR YAĞI 10W-40 4 LT", "ENGINE OIL 10W-40 4L", 11, 700, 1500, "ADET", 2, Generic},
    {"ANTİFRİZ 3 LT", "ANTIFREEZE 3L", 11, 250, 600, "ADET", 2, Generic},
    {"FREN HİDROLİĞİ DOT4 1 LT", "BRAKE FLUID DOT4 1L", 11, 150, 400, "ADET", 2, Generic},
    {"ŞANZIMAN YAĞI 75W-90 1 LT", "GEAR OIL 75W-90 1L", 11, 300, 700, "ADET", 2, Generic},
    {"CAM SUYU 4 LT", "SCREEN WASH 4L", 11, 60, 180, "ADET", 2, Generic},
};

// pattern selects the case of formatCode that writes this make's codes; a value above 10 falls to
// formatCode's default case.
struct Make {
    const char *name;
    int pattern; // how the maker writes its part numbers
    std::vector<const char *> models;
};

// The order gives markano: VOLKSWAGEN is 1 and FIAT 7, the numbers discounts() relies on. Models
// are numbered across all makes in this same order.
const std::vector<Make> &makes()
{
    static const std::vector<Make> m = {
        {"VOLKSWAGEN", 0, {"GOLF V", "GOLF VII", "PASSAT B6", "PASSAT B8", "POLO", "CADDY", "TRANSPORTER T5", "JETTA", "TIGUAN"}},
        {"AUDI", 0, {"A3", "A4 B8", "A6 C7"}},
        {"SKODA", 0, {"OCTAVIA", "FABIA", "SUPERB"}},
        {"SEAT", 0, {"LEON", "IBIZA"}},
        {"RENAULT", 1, {"CLIO IV", "MEGANE III", "FLUENCE", "KANGOO", "SYMBOL", "TALISMAN"}},
        {"DACIA", 1, {"DUSTER", "LOGAN", "SANDERO"}},
        {"FIAT", 2, {"DOBLO", "LINEA", "EGEA", "PUNTO", "FIORINO", "PALIO"}},
        {"FORD", 3, {"FOCUS", "FIESTA", "TRANSIT", "TRANSIT CONNECT", "COURIER", "MONDEO"}},
        {"OPEL", 4, {"ASTRA H", "ASTRA J", "CORSA D", "INSIGNIA", "VECTRA C"}},
        {"TOYOTA", 5, {"COROLLA", "YARIS", "AURIS", "HILUX", "C-HR"}},
        {"HYUNDAI", 6, {"ACCENT", "I20", "I30", "TUCSON"}},
        {"KIA", 6, {"RIO", "CEED", "SPORTAGE"}},
        {"PEUGEOT", 7, {"206", "301", "308", "3008", "PARTNER"}},
        {"CITROEN", 7, {"C3", "C4", "BERLINGO", "C-ELYSEE"}},
        {"BMW", 8, {"3 SERİSİ E90", "3 SERİSİ F30", "5 SERİSİ F10", "X1"}},
        {"MERCEDES-BENZ", 9, {"SPRINTER", "VITO", "C SERİSİ W204", "E SERİSİ W212"}},
        {"HONDA", 10, {"CIVIC", "CITY", "JAZZ"}},
        {"NISSAN", 11, {"QASHQAI", "MICRA", "JUKE"}},
    };
    return m;
}

const char *const kEngines[] = {"1.2", "1.3 MULTIJET", "1.4", "1.4 TSI", "1.5 DCI", "1.6", "1.6 TDI", "1.6 16V",
                                "1.9 TDI", "2.0 TDI", "2.0 HDI", "1.5 BLUEHDI", "1.0 ECOBOOST", "1.6 BENZİNLİ"};

// The abbreviation prefixes each part's maker code (uretici_kodu); the list order gives ureticino
// from 1.
struct Maker {
    const char *name;
    const char *abbreviation;
};
const Maker kMakers[] = {{"KARDELEN", "KRD"}, {"TERMA", "TRM"},  {"ÖZFREN", "OZF"},    {"ANKA", "ANK"},
                         {"MAVİ YOL", "MVY"}, {"BOZKURT", "BZK"}, {"EGE PARÇA", "EGP"}, {"TAYFUN", "TYF"},
                         {"SARP", "SRP"},     {"YILDIRIM", "YLD"}, {"DOVREK", "DVR"}};

const char *const kSpecialCodes[] = {"İTHAL", "YERLİ", "OEM", "MUADİL"};

// ---- codes ---------------------------------------------------------------------------------

// A bijection of 0..10^9-1 (3^18 is prime to 10^9): distinct parts get distinct numbers.
uint32_t mixNumber(int stokno, int salt)
{
    // The 64-bit sum cannot overflow for any int part number. Each field uses its own salt: 0 the
    // barcode, 1 to 4 the OEM numbers, 7 oemno, 11 the maker number, 13 finish_kod, 17 the EAN, 19
    // the second barcode, 23 the VAT rate. Taking codes this way leaves the Rng stream untouched.
    const uint64_t n = uint64_t(stokno) * 387420489ULL + uint64_t(salt) * 104729ULL + 123456789ULL;
    return uint32_t(n % 1000000000ULL);
}

// d holds the nine decimal digits of n, most significant first, and L turns a digit into a letter
// from the ten-letter table. For example, pattern 0 with n = 41155610 gives d = "041155610", and
// that is written "04B-155-610".
QString formatCode(int pattern, uint32_t n)
{
    char d[9];
    for (int i = 8; i >= 0; --i) {
        d[i] = char('0' + n % 10);
        n /= 10;
    }
    const auto L = [&](int i) { return QChar(QLatin1Char("ABCDEFGHJK"[d[i] - '0'])); };
    const auto D = [&](int from, int count) { return QString::fromLatin1(d + from, count); };
    switch (pattern) {
    case 0: return D(0, 2) + L(2) + QLatin1Char('-') + D(3, 3) + QLatin1Char('-') + D(6, 3);  // 04E-115-561
    case 1: return QStringLiteral("77") + D(0, 9);                                            // 77012063391
    case 2: return D(0, 9);                                                                    // 517344531
    case 3: return D(0, 4) + QLatin1Char(' ') + D(4, 3) + QLatin1Char(' ') + D(7, 2);         // 1234 567 89
    case 4: return D(0, 3) + QLatin1Char(' ') + D(3, 3) + QLatin1Char(' ') + D(6, 3);         // 931 928 601
    case 5: return D(0, 5) + QLatin1Char('-') + D(5, 4) + QLatin1Char('0');                   // 04465-02220
    case 6: return D(0, 5) + QLatin1Char('-') + D(5, 1) + L(6) + L(7) + D(8, 1) + QLatin1Char('0'); // 58101-1GA00
    case 7: return D(0, 4) + QLatin1Char('.') + D(4, 5);                                      // 1609.12345
    case 8: return QStringLiteral("11 ") + D(0, 2) + QLatin1Char(' ') + D(2, 1) + QLatin1Char(' ') + D(3, 3) + QLatin1Char(' ') + D(6, 3);
    case 9: return QStringLiteral("A ") + D(0, 3) + QLatin1Char(' ') + D(3, 3) + QLatin1Char(' ') + D(6, 2) + QLatin1Char(' ') + D(8, 1) + QLatin1Char('0');
    case 10: return D(0, 5) + QLatin1Char('-') + L(5) + L(6) + L(7) + QStringLiteral("-G0") + D(8, 1); // 45022-SAG-G01
    default: return D(0, 5) + QLatin1Char('-') + D(5, 4) + QLatin1Char('A');                 // 40206-1234A
    }
}

// This is the EAN-13 check digit: digits in even positions weigh 1 and odd positions weigh 3. For
// "869000000000" the sum is 8 + 18 + 9 = 35, so the check digit is (10 − 5) % 10 = 5, giving
// "8690000000005". The input must hold twelve digits.
QString ean13(const QString &twelve)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (twelve.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
    return twelve + QChar(QLatin1Char(char('0' + (10 - sum % 10) % 10)));
}

// Zero-pads to nine digits, e.g. 4711 becomes "000004711"; with "869" or "868" in front, ean13
// gets its twelve digits.
QString nine(uint32_t n) { return QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0')); }

QString isoDate(const QDate &d) { return d.toString(Qt::ISODate); }

// ---- small documents -----------------------------------------------------------------------

QString ascii(QString s)
{
    // Replaces each Turkish letter with the plain letter at the same position in the second
    // string, so both strings must keep equal length and order. textPdf needs this because it
    // writes its text as Latin-1.
    const QString from = QStringLiteral("çğıöşüÇĞİÖŞÜ");
    const QString to = QStringLiteral("cgiosuCGIOSU");
    for (int i = 0; i < from.size(); ++i)
        s.replace(from.at(i), to.at(i));
    return s;
}

// One page of plain text as a PDF, written by hand so the server needs no PDF library.
QByteArray textPdf(const QStringList &lines)
{
    // The text block uses font F1 at 13 points, starts at (50, 790) with 16-point leading, and
    // each line is shown and followed by T*, which moves down one line. Backslash and parentheses
    // are escaped because they delimit PDF strings.
    QByteArray content = "BT /F1 13 Tf 50 790 Td 16 TL\n";
    for (const QString &line : lines) {
        QByteArray t = ascii(line).toLatin1();
        t.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        content += "(" + t + ") Tj T*\n";
    }
    content += "ET";
    // The objects are numbered 1 to 5 by position, and the references inside them depend on that
    // order: catalog, page tree, page, content stream, font. /Length is the content's byte count.
    const QByteArray objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    std::vector<qsizetype> offsets;
    int n = 1;
    for (const QByteArray &o : objects) {
        // Each object's byte offset is taken before it is written, since the cross-reference table
        // must point at the start of each "n 0 obj" line.
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(n++) + " 0 obj\n" + o + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // After the loop n is 6: object 0, the free head of the list, plus five objects. Every entry
    // is exactly 20 bytes: a ten-digit zero-padded offset, the generation, the flag and " \n".
    pdf += "xref\n0 " + QByteArray::number(n) + "\n0000000000 65535 f \n";
    for (qsizetype off : offsets)
        pdf += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    // startxref gives the byte offset of the "xref" line, which is how a reader finds the table
    // from the end of the file.
    pdf += "trailer\n<< /Size " + QByteArray::number(n) + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// ---- the generator -------------------------------------------------------------------------

struct PartInfo {
    // What parts() keeps of the first 3000 parts for baskets, orders, invoices and the sample
    // documents. markano is 0 for generic parts, so ratesFor can only match the group or the
    // account default. campaignPrice is 0 unless the part is in campaign 1.
    int stokno;
    QString barkod;
    QString adi;
    double listPrice;
    int markano;
    int grupno;
    int kdv;
    double campaignPrice;
};

// carino is the account number and saticino the salesperson's number. A false active marks the
// account inactive in cariler.
struct AccountSpec {
    int carino;
    const char *code;
    const char *name;
    int saticino;
    const char *city;
    const char *district;
    const char *contact;
    bool active;
};

// 1001 is the demo dealer's account, with the most orders and invoices. 1002 is the overdue one
// (kOverdueAccount), and 1013 is inactive. The order matters, because people(), discounts(),
// orders() and run() draw random numbers per account in this order.
const AccountSpec kAccounts[] = {
    {1001, "120.01.001", "ÖZ OTO YEDEK PARÇA LTD. ŞTİ.", 1, "İSTANBUL", "BAYRAMPAŞA", "ALİ ÖZTÜRK", true},
    {1002, "120.01.002", "YILDIZ OTOMOTİV", 2, "ANKARA", "OSTİM", "VELİ YILDIZ", true},
    {1003, "120.01.003", "KARDEŞLER OTO SANAYİ", 1, "İSTANBUL", "İKİTELLİ", "MURAT KARDEŞ", true},
    {1004, "120.01.004", "EGE YEDEK PARÇA A.Ş.", 1, "İZMİR", "BORNOVA", "CAN EGE", true},
    {1005, "120.01.005", "ULUDAĞ OTO", 1, "BURSA", "NİLÜFER", "SELİM ULU", true},
    {1006, "120.01.006", "KONYA FREN MERKEZİ", 1, "KONYA", "KARATAY", "HÜSEYİN ÇELİK", true},
    {1007, "120.01.007", "ÇUKUROVA OTOMOTİV", 1, "ADANA", "SEYHAN", "EMRE ŞAHİN", true},
    {1008, "120.01.008", "BAŞKENT RULMAN", 1, "ANKARA", "SİTELER", "GÖKHAN ARSLAN", true},
    {1009, "120.01.009", "KARADENİZ OTO PARÇA", 2, "SAMSUN", "İLKADIM", "OSMAN KAYA", true},
    {1010, "120.01.010", "ANTALYA OTO ELEKTRİK", 2, "ANTALYA", "KEPEZ", "BURAK AYDIN", true},
    {1011, "120.01.011", "TRAKYA YEDEK PARÇA", 2, "TEKİRDAĞ", "ÇORLU", "ERKAN POLAT", true},
    {1012, "120.01.012", "GÜNEY OTO AKSESUAR", 2, "GAZİANTEP", "ŞEHİTKAMİL", "MEHMET GÜNEY", true},
    {1013, "120.01.013", "ESKİ SANAYİ OTO (KAPALI)", 3, "ESKİŞEHİR", "ODUNPAZARI", "KEMAL ESKİ", false},
    {1014, "120.01.014", "MARMARA DİZEL", 3, "KOCAELİ", "İZMİT", "SERKAN DOĞAN", true},
};

// PostgreSQL: only these triggers are put aside; the foreign keys' own triggers keep checking.
constexpr const char *kBulkTriggers[] = {"stoklar stoklar_ara", "stok_barkodlari stok_barkodlari_ara",
    "stoklar part_codes_forget", "stoklar part_codes_learn", "stok_barkodlari part_codes_forget",
    "stok_barkodlari part_codes_learn"};

// Turns "stoklar stoklar_ara" into "ALTER TABLE stoklar DISABLE TRIGGER stoklar_ara;", once per
// entry, and runs them all as one script. how is "DISABLE" or "ENABLE".
void switchBulkTriggers(Db &db, const char *how)
{
    std::string sql;
    for (const char *tableAndTrigger : kBulkTriggers) {
        const std::string t = tableAndTrigger;
        const size_t blank = t.find(' ');
        sql += "ALTER TABLE " + t.substr(0, blank) + " " + how + " TRIGGER " + t.substr(blank + 1) + ";";
    }
    db.execScript(sql.c_str());
}

} // namespace

// Must be made before the parts go in and build() called after, all inside one transaction. A
// failure in between then rolls back the dropped or disabled triggers along with the rows.
BulkPartIndexes::BulkPartIndexes(Db &db)
    : m_db(db)
{
    if (m_db.engine() == Engine::PostgreSQL) {
        switchBulkTriggers(m_db, "DISABLE");
        return;
    }
    // By name: a trigger on these tables for anything else keeps running while the parts go in.
    auto q = m_db.query("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND (name IN ('stoklar_ara_ekle', "
                        "'stoklar_ara_degistir', 'stoklar_ara_sil', 'stok_barkodlari_ara_ekle', 'stok_barkodlari_ara_sil', "
                        "'stok_barkodlari_ara_degistir') "
                        "OR name GLOB 'part_codes_*')");
    // Each trigger's name and CREATE statement are saved, so build() can make them again exactly
    // as they were.
    while (q.next())
        m_triggers.emplace_back(q.toString(0).toStdString(), q.toString(1).toStdString());
    // SQLite cannot switch a trigger off, so the triggers are dropped here and made again in
    // build().
    for (const auto &[name, sql] : m_triggers)
        m_db.execScript(("DROP TRIGGER \"" + name + "\";").c_str());
}

// Fills the search table in one pass from stok_ara_metni after all parts are in, instead of the
// triggers updating it row by row.
void BulkPartIndexes::build()
{
    if (m_db.engine() == Engine::PostgreSQL) {
        // The search's indexes are made again over all rows rather than filled row by row (the
        // trigram index took minutes for a million parts); each is saved as the schema wrote it,
        // so it comes back alike. The primary key stays.
        std::vector<std::pair<std::string, std::string>> indexes; // name, statement
        {
            // Unique indexes, the primary key among them, are left out and stay in place; only the
            // others are dropped and rebuilt.
            auto q = m_db.query("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() AND "
                                "tablename = 'stok_ara' AND indexdef NOT LIKE 'CREATE UNIQUE %'");
            while (q.next())
                indexes.emplace_back(q.toString(0).toStdString(), q.toString(1).toStdString());
        }
        for (const auto &[name, sql] : indexes)
            m_db.execScript(("DROP INDEX \"" + name + "\"").c_str());
        // SET LOCAL applies only until the surrounding transaction ends, so the larger memory for
        // building indexes does not outlast the demo.
        m_db.execScript("DELETE FROM stok_ara;"
                        "INSERT INTO stok_ara (stokno, metin, aktif) SELECT stokno, metin, aktif FROM stok_ara_metni;"
                        "SET LOCAL maintenance_work_mem = '256MB';");
        for (const auto &[name, sql] : indexes)
            m_db.execScript(sql.c_str());
        // The part-code table is rebuilt from all parts before its triggers are switched back on.
        // From then on each change goes through the triggers again.
        rebuildPartCodes(m_db);
        switchBulkTriggers(m_db, "ENABLE");
        // ANALYZE gives the planner statistics for the freshly loaded tables rather than those of
        // empty ones.
        m_db.execScript("ANALYZE stoklar; ANALYZE stok_ara; ANALYZE part_codes;");
        return;
    }
    // The index gathers 256 MiB of terms before it writes a segment instead of 1 MiB: far fewer
    // segments to merge again and again. Back to the usual size for the updates that follow.
    m_db.execScript("DELETE FROM stok_ara;"
                    "INSERT INTO stok_ara (stok_ara, rank) VALUES ('hashsize', 268435456);"
                    "INSERT INTO stok_ara (rowid, metin) SELECT stokno, metin FROM stok_ara_metni;"
                    "INSERT INTO stok_ara (stok_ara, rank) VALUES ('hashsize', 1048576);");
    // stok_ara's rowid is the part's stokno, so a search hit leads straight to its part. After the
    // part codes are rebuilt, each saved trigger is made again from its own CREATE statement.
    rebuildPartCodes(m_db);
    for (const auto &[name, sql] : m_triggers)
        m_db.execScript((sql + ";").c_str());
}

namespace {

// The account of kOverdueDemoDealer: its debts are overdue, so the overdue warning can be seen.
constexpr int kOverdueAccount = 1002;

// Writes the whole demo in the order run() sets. It keeps what later steps need from earlier ones:
// model numbers per make, the picture of each part type, a sample of parts, the discount rates,
// and the future of the password hashes.
class Generator {
public:
    // The Rng starts from the options' seed, so the same seed and the same today give the same
    // demo.
    Generator(Db &db, const DemoOptions &o) : m_db(db), m_o(o), m_rng(o.seed) {}

    // Later steps depend on earlier ones. Parts need the makes, models, pictures and campaigns.
    // Pricing in baskets, orders and statements needs discounts(). otherMovements takes the first
    // sampled part. storeHashes comes last, giving the hashing thread time while everything else
    // is written.
    void run()
    {
        settings();
        people();
        catalogueReferences();
        campaigns();
        BulkPartIndexes index(m_db);
        parts();
        index.build();
        discounts();
        baskets();
        shipping();
        orders();
        for (const AccountSpec &a : kAccounts)
            statement(a.carino, a.carino == 1001 ? 14 : m_rng.range(2, 6));
        otherMovements(1001);
        content();
        storeHashes();
    }

private:
    // Every call goes through the connection's statement cache, so repeated inserts reuse one
    // prepared statement per SQL text.
    Query q(const char *sql) { return m_db.query(sql); }

    // The settings are key and value rows. The scrolling text is stored as HTML for the client to
    // show.
    void settings()
    {
        const std::pair<const char *, QString> values[] = {
            {"istemci_surumu", QStringLiteral("7")},
            {"kayan_yazi", QStringLiteral("<b>DOVREK OTOMOTİV</b> &nbsp; Yaz kampanyası başladı: seçili ürünlerde "
                                          "<font color=\"#c00000\">%25'e varan indirim</font>! &nbsp; Saat 16:00'ya kadar verilen "
                                          "siparişler aynı gün kargoda. &nbsp; <i>Yeni ürünler için Yeni Stoklar sekmesine bakınız.</i>")},
        };
        for (const auto &[k, v] : values)
            q("INSERT INTO ayarlar (anahtar, deger) VALUES (?, ?)").args(k, v).exec();
        // Departments are numbered by their position, sira 1 to 4.
        const char *const departments[] = {"MERKEZ", "ANKARA ŞUBE", "İZMİR ŞUBE", "BURSA DEPO"};
        int sira = 0;
        for (const char *d : departments)
            q("INSERT INTO departmanlar (adi, sira) VALUES (?, ?)").args(d, ++sira).exec();
    }

    // Writes salespeople, dealer accounts and users, registers a workstation for each demo user,
    // and starts hashing the passwords on another thread.
    void people()
    {
        struct Seller {
            int no;
            const char *name, *phone, *mail;
        };
        const Seller sellers[] = {
            {1, "MEHMET YILMAZ", "0532 555 10 20", "mehmet.yilmaz@dovrek.com.tr"},
            {2, "AYŞE KAYA", "0533 555 30 40", "ayse.kaya@dovrek.com.tr"},
            {3, "HASAN DEMİR", "0534 555 50 60", "hasan.demir@dovrek.com.tr"},
        };
        for (const Seller &s : sellers)
            q("INSERT INTO saticilar (saticino, adi, telefon, mail) VALUES (?, ?, ?, ?)").args(s.no, s.name, s.phone, s.mail).exec();

        // Every account draws its random phone, address and mobile numbers in list order. The tax
        // number comes from the account number, e.g. 1001 gives 1000000000 + 7926919 = 1007926919.
        for (const AccountSpec &a : kAccounts) {
            // Written as "0", a drawn area code from 212 to 488, then three groups, e.g. "0312 555
            // 12 34".
            const QString phone = QStringLiteral("0%1 %2 %3 %4").arg(m_rng.range(212, 488)).arg(m_rng.range(200, 999)).arg(m_rng.range(10, 99)).arg(m_rng.range(10, 99));
            q("INSERT INTO cariler (carino, carikod, adi, saticino, aktif, adres1, adres2, ilce, il, tel1, gsm, fax1, email, "
              "vergidairesi, vergino, yetkili, anagrup, altgrup, ozelkod, vade, vadekontrolgun) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .args(a.carino, a.code, a.name, a.saticino, a.active ? 1 : 0,
                      QStringLiteral("%1 SANAYİ SİTESİ %2. BLOK NO:%3").arg(QString::fromUtf8(a.district)).arg(m_rng.range(1, 20)).arg(m_rng.range(1, 150)),
                      QString(), a.district, a.city, phone, QStringLiteral("0532 %1 %2 %3").arg(m_rng.range(100, 999)).arg(m_rng.range(10, 99)).arg(m_rng.range(10, 99)),
                      QString(), QStringLiteral("info%1@ornekbayi.com.tr").arg(a.carino), QString::fromUtf8(a.city) + QStringLiteral(" VD"),
                      QString::number(1000000000 + a.carino * 7919), a.contact, "BAYİ", a.carino % 2 ? "A GRUBU" : "B GRUBU",
                      a.carino <= 1004 ? "ÖZEL" : "", 60, 90)
                .exec();
        }

        int userNo = 0;
        std::vector<std::pair<int, QString>> passwords;
        // Users get numbers 1, 2, 3 in the order they are added, and these are the numbers
        // baskets() and orders() use. A zero account or salesperson is stored as NULL, and the
        // mail is the lower-cased name at the demo domain.
        const auto addUser = [&](const char *name, const char *password, int type, int carino, int saticino, bool active) {
            // the hash comes later (hashPasswords): the slow hashes run beside the catalogue
            auto ins = q("INSERT INTO kullanicilar (kullanicino, adi, password_hash, musteritipi, carino, saticino, mail, aktif) "
                         "VALUES (?, ?, '', ?, ?, ?, ?, ?)");
            // The plain password is kept only in this list, which the hashing thread takes over.
            passwords.emplace_back(++userNo, QString::fromUtf8(password));
            ins.args(userNo, name, type);
            carino ? ins.bind(4, carino) : ins.bindNull(4);
            saticino ? ins.bind(5, saticino) : ins.bindNull(5);
            ins.bind(6, QString::fromUtf8(name).toLower() + QStringLiteral("@ornekbayi.com.tr")).bind(7, active).exec();
            return userNo;
        };
        // Each demo user gets a workstation "DEMO-<name>" bound to it, so the demo client can sign
        // in without a registration step.
        for (const DemoUser &u : kDemoUsers) {
            // A type of 3 or more is tied to an account: BAYI to 1001, BAYI4 to 1002, and any
            // other to the inactive 1013.
            const int carino = u.type >= 3 ? (QByteArray(u.name) == "BAYI" ? 1001 : QByteArray(u.name) == "BAYI4" ? 1002 : 1013) : 0;
            // A type of 2 or less is tied to a salesperson: type 1 to salesperson 1, any other to
            // salesperson 2.
            const int saticino = u.type <= 2 ? (u.type == 1 ? 1 : 2) : 0;
            const int no = addUser(u.name, u.password, u.type, carino, saticino, u.active);
            registerWorkstation(m_db, QStringLiteral("DEMO-") + QString::fromUtf8(u.name), no, QStringLiteral("demo"));
        }
        // Every other account gets one user "OTO<carino>", e.g. OTO1003, with a drawn six-digit
        // password that is hashed and not stored in plain form.
        for (const AccountSpec &a : kAccounts) {
            if (a.carino <= 1002 || a.carino == 1013)
                continue;
            const QByteArray name = "OTO" + QByteArray::number(a.carino);
            const QByteArray password = QByteArray::number(m_rng.range(100000, 999999));
            addUser(name.constData(), password.constData(), 3, a.carino, 0, true);
        }
        // Hashing is slow, so it runs beside the catalogue. The lambda owns the passwords. If
        // run() throws first, destroying the future waits for the thread, as a std::async future
        // does.
        m_hashes = std::async(std::launch::async, [passwords = std::move(passwords)] {
            std::vector<std::pair<int, QByteArray>> hashes;
            for (const auto &[user, password] : passwords)
                hashes.emplace_back(user, hashPassword(password));
            return hashes;
        });
    }

    // get() waits for the hashing thread and can be called only once, which run() does as its last
    // step.
    void storeHashes()
    {
        for (const auto &[user, hash] : m_hashes.get())
            q("UPDATE kullanicilar SET password_hash = ? WHERE kullanicino = ?").args(QString::fromLatin1(hash), user).exec();
    }

    // Makes are numbered from 1, and models from 1 across all makes. Each group and maker takes
    // its position plus one.
    void catalogueReferences()
    {
        int markano = 0, modelno = 0;
        for (const Make &m : makes()) {
            q("INSERT INTO markalar (markano, adi) VALUES (?, ?)").args(++markano, m.name).exec();
            std::vector<int> models;
            for (const char *model : m.models) {
                q("INSERT INTO modeller (modelno, markano, adi) VALUES (?, ?, ?)").args(++modelno, markano, model).exec();
                models.push_back(modelno);
            }
            // m_models[make index][model index] gives the global modelno, because model numbers do
            // not restart for each make.
            m_models.push_back(models);
        }
        int g = 0;
        for (const char *group : kGroups)
            q("INSERT INTO anagruplar (grupno, adi) VALUES (?, ?)").args(++g, group).exec();
        int u = 0;
        for (const Maker &maker : kMakers)
            q("INSERT INTO ureticiler (ureticino, adi) VALUES (?, ?)").args(++u, maker.name).exec();

        // one picture per kind of part; parts with a picture share their kind's
        int shapeColour = 0;
        // The colours go round by part type: type 0 gets the first, type 4 the first again.
        const QColor colours[] = {QColor(120, 130, 140), QColor(180, 70, 50), QColor(60, 110, 170), QColor(70, 140, 90)};
        for (const PartType &t : kPartTypes) {
            q("INSERT INTO resimler (veri) VALUES (?)").bindBlob(1, pictures::partPicture(QString::fromUtf8(t.name), t.shape, colours[shapeColour++ % 4])).exec();
            // The new row's id is kept per part type, so parts of one type share one picture.
            m_pictureOfType.push_back(int(m_db.lastInsertId()));
        }
    }

    // Campaign 1 runs from 10 days before today to 50 days after it, so it is live. Campaign 2
    // ended 120 days ago.
    void campaigns()
    {
        q("INSERT INTO kampanyalar (kampanyano, adi, baslangic, bitis, aktif) VALUES (1, 'YAZ KAMPANYASI', ?, ?, 1)")
            .args(isoDate(m_o.today.addDays(-10)), isoDate(m_o.today.addDays(50)))
            .exec();
        q("INSERT INTO kampanyalar (kampanyano, adi, baslangic, bitis, aktif) VALUES (2, 'KIŞ KAMPANYASI', ?, ?, 1)")
            .args(isoDate(m_o.today.addDays(-200)), isoDate(m_o.today.addDays(-120)))
            .exec();
    }

    // Each part makes its draws in a fixed sequence. Adding, removing or reordering a draw changes
    // every later part and all steps after parts().
    void parts()
    {
        const auto &mk = makes();
        const size_t typeCount = std::size(kPartTypes);
        for (int stokno = 1; stokno <= m_o.parts; ++stokno) {
            // Type, make, model and maker come from four draws, each used by modulo over its list.
            const PartType &t = kPartTypes[m_rng.next() % typeCount];
            const int makeIndex = int(m_rng.next() % mk.size());
            const Make &make = mk[size_t(makeIndex)];
            const int modelIndex = int(m_rng.next() % make.models.size());
            const int makerIndex = int(m_rng.next() % std::size(kMakers));
            const Maker &maker = kMakers[makerIndex];

            QString adi;
            if (t.placement == Axle || t.placement == AxleSide)
                adi = QString::fromUtf8(m_rng.chance(0.55) ? "ÖN " : "ARKA ");
            adi += QString::fromUtf8(t.name);
            if (t.placement == Side || t.placement == AxleSide)
                adi += QString::fromUtf8(m_rng.chance(0.5) ? " SAĞ" : " SOL");
            const bool generic = t.placement == Generic;
            // A part's name comes out as, e.g., "ÖN FREN BALATASI GOLF V 1.6 TDI". A generic part
            // ends with its maker instead, e.g. "ANTİFRİZ 3 LT TERMA".
            if (!generic)
                adi += QLatin1Char(' ') + QString::fromUtf8(make.models[size_t(modelIndex)]) + QLatin1Char(' ') + QString::fromUtf8(m_rng.pick(kEngines));
            else
                adi += QLatin1Char(' ') + QString::fromUtf8(maker.name);

            // The barcode is written in the make's own style from salt 0, so parts of one make
            // look alike.
            const QString barkod = formatCode(make.pattern, mixNumber(stokno, 0));
            QString oem[4];
            // 0 to 4 OEM numbers are drawn; each takes the style of a randomly drawn make. Unused
            // slots stay empty strings.
            const int oemCount = m_rng.range(0, 4);
            for (int i = 0; i < oemCount; ++i)
                oem[i] = formatCode(mk[m_rng.next() % mk.size()].pattern, mixNumber(stokno, i + 1));
            const QString oemno = formatCode(make.pattern, mixNumber(stokno, 7));
            // makerNumber is below 100000 and is written as two and three digits after the
            // abbreviation. For example, 5012 from KARDELEN gives "KRD 05.012".
            const uint32_t makerNumber = mixNumber(stokno, 11) % 100000;
            const QString ureticiKodu = QStringLiteral("%1 %2.%3").arg(QString::fromLatin1(maker.abbreviation))
                                            .arg(makerNumber / 1000, 2, 10, QLatin1Char('0'))
                                            .arg(makerNumber % 1000, 3, 10, QLatin1Char('0'));
            // finish_kod is filled for every make with pattern 3 and for about 30 % of the others.
            // It is then a seven-digit number from 1000000 to 9999999. When the pattern is 3 the
            // chance is not drawn, because || stops evaluating first.
            const QString finish = make.pattern == 3 || m_rng.chance(0.3) ? QString::number(1000000 + mixNumber(stokno, 13) % 9000000) : QString();
            // The EAN goes into barkod_barkodno. It is "869", nine digits from salt 17, and the
            // check digit.
            const QString ean = ean13(QStringLiteral("869") + nine(mixNumber(stokno, 17)));

            // The weights add up to 100, and roll runs from 1 to 100. For example, roll 70 minus
            // 12 leaves 58, and minus 60 reaches −2, so durum is 1. Roll 1 to 12 gives 0, and 13
            // to 72 gives 1.
            static const int durumWeights[] = {12, 60, 8, 8, 4, 8}; // 0..5
            int roll = m_rng.range(1, 100), durum = 0;
            for (int i = 0; i < 6; ++i) {
                roll -= durumWeights[i];
                if (roll <= 0) {
                    durum = i;
                    break;
                }
            }
            // Only durum 1 gets a remaining quantity, from 1 to 250; every other durum stores 0.
            const double kalan = durum == 1 ? m_rng.range(1, 250) : 0;
            // Rounds to the nearest half, e.g. 1234.37 doubles to 2468.74, rounds to 2469 and
            // halves to 1234.5.
            const double listPrice = std::round(m_rng.real(t.lo, t.hi) * 2) / 2;
            // About 1.2 % of parts are new: they are added within the last 25 days and flagged in
            // yeni. The rest are added 60 to 2500 days before today.
            const bool fresh = m_rng.chance(0.012);
            const QDate added = fresh ? m_o.today.addDays(-m_rng.range(0, 25)) : m_o.today.addDays(-m_rng.range(60, 2500));
            const bool hasPicture = m_rng.chance(0.35);
            // A fifth of the parts at the reduced VAT rate, so orders mix 10 % and 20 % lines.
            const int kdv = mixNumber(stokno, 23) % 5 == 0 ? 10 : 20;
            // The part type's index is taken from its address in kPartTypes, because t was picked
            // by reference.
            const size_t typeIndex = size_t(&t - kPartTypes);

            auto ins = q("INSERT INTO stoklar (stokno, barkod, uretici_kodu, finish_kod, adi, diger_adi, oem1, oem2, oem3, oem4, "
                         "oemno, barkod_barkodno, dpkod, pkod, birim, markano, modelno, anagrupno, ureticino, ozelkod, durum, "
                         "depo2, kalan, alinan_siparis, verilen_siparis, kdv, liste_fiyati, yeni, eklenme_tarihi, resimno) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            // args binds parameters 1 to 15, stokno through birim. The remaining fifteen are bound
            // by number below, so the two counts must stay in step with the column list.
            ins.args(stokno, barkod, ureticiKodu, finish, adi,
                     QString::fromUtf8(t.english) + QStringLiteral(" - ") + QString::fromUtf8(maker.name),
                     oem[0], oem[1], oem[2], oem[3], oemno, ean,
                     QStringLiteral("%1-%2-%3").arg(QChar(QLatin1Char(char('A' + m_rng.range(0, 7))))).arg(m_rng.range(1, 40), 2, 10, QLatin1Char('0')).arg(m_rng.range(1, 6)),
                     QStringLiteral("P%1").arg(m_rng.range(1, 5)), t.unit);
            // A generic part has no make or model, so markano and modelno are NULL.
            if (generic) {
                ins.bindNull(16).bindNull(17);
            } else {
                ins.bind(16, makeIndex + 1).bind(17, m_models[size_t(makeIndex)][size_t(modelIndex)]);
            }
            // Group and maker numbers are the index plus one, matching how catalogueReferences()
            // numbered them. The order of these inline draws is part of the fixed sequence.
            ins.bind(18, t.group + 1).bind(19, makerIndex + 1).bind(20, m_rng.pick(kSpecialCodes)).bind(21, durum)
                .bind(22, m_rng.chance(0.4) ? 1 : 0).bind(23, kalan).bind(24, double(m_rng.chance(0.1) ? m_rng.range(1, 20) : 0))
                .bind(25, double(m_rng.chance(0.08) ? m_rng.range(5, 100) : 0)).bind(26, kdv).bind(27, listPrice)
                .bind(28, fresh ? 1 : 0).bind(29, isoDate(added));
            hasPicture ? ins.bind(30, m_pictureOfType[typeIndex]) : ins.bindNull(30);
            ins.exec();

            // About 10 % of parts get a second barcode with a "868" prefix and salt 19.
            if (m_rng.chance(0.1))
                q("INSERT INTO stok_barkodlari (barkod, stokno) VALUES (?, ?)").args(ean13(QStringLiteral("868") + nine(mixNumber(stokno, 19))), stokno).exec();

            // About 1.5 % of parts join campaign 1 at 70 to 90 % of list price. Only if that
            // chance fails, about 1 % join the ended campaign 2 at 80 %. Only campaign 1's price
            // goes into PartInfo for pricing.
            double campaignPrice = 0;
            if (m_rng.chance(0.015)) {
                campaignPrice = roundMoney(listPrice * m_rng.real(0.7, 0.9));
                q("INSERT INTO kampanya_fiyatlari (kampanyano, stokno, fiyat) VALUES (1, ?, ?)").args(stokno, campaignPrice).exec();
            } else if (m_rng.chance(0.01)) {
                q("INSERT INTO kampanya_fiyatlari (kampanyano, stokno, fiyat) VALUES (2, ?, ?)").args(stokno, roundMoney(listPrice * 0.8)).exec();
            }
            // Only parts 1 to 3000 are sampled, so with fewer parts the sample holds them all.
            // generateDemoData's check for at least one part keeps samplePart's modulo away from
            // zero.
            if (stokno <= 3000)
                m_sample.push_back({stokno, barkod, adi, listPrice, generic ? 0 : makeIndex + 1, t.group + 1, kdv, campaignPrice});
        }
    }

    // Every account gets a default row with make and group 0. The other accounts draw 0, 5, 10, 15
    // or 20 % and then 0, 2.5 or 5 %.
    void discounts()
    {
        // account default, then a make and a group with better terms for the first dealers
        for (const AccountSpec &a : kAccounts) {
            std::array<double, 4> r{};
            if (a.carino == 1001)
                r = {10, 5, 0, 0};
            else if (a.carino == 1002)
                r = {8, 0, 0, 0};
            else
                r = {double(m_rng.range(0, 4) * 5), double(m_rng.range(0, 2) * 2.5), 0, 0};
            setRates(a.carino, 0, 0, r);
        }
        setRates(1001, 1, 0, {15, 5, 0, 0});  // VOLKSWAGEN
        setRates(1001, 0, 3, {20, 0, 0, 0});  // FİLTRE
        setRates(1001, 1, 3, {25, 5, 2.5, 0}); // VOLKSWAGEN filters
        setRates(1002, 7, 0, {12, 3, 0, 0});  // FIAT
    }

    // Each row is written to the database and also kept in m_rates, so prices computed here match
    // what the server computes from the table.
    void setRates(int carino, int markano, int grupno, const std::array<double, 4> &r)
    {
        q("INSERT INTO cari_iskontolari (carino, markano, anagrupno, ind1, ind2, ind3, ind4) VALUES (?, ?, ?, ?, ?, ?, ?)")
            .args(carino, markano, grupno, r[0], r[1], r[2], r[3])
            .exec();
        m_rates[{carino, markano, grupno}] = r;
    }

    // The most specific row wins: make and group, then make only, then group only, then the
    // account default. For example, a VOLKSWAGEN filter for 1001 gets {25, 5, 2.5, 0}. No match
    // gives all zeros.
    std::array<double, 4> ratesFor(int carino, int markano, int grupno) const
    {
        for (const auto &key : {std::tuple{carino, markano, grupno}, std::tuple{carino, markano, 0}, std::tuple{carino, 0, grupno},
                                std::tuple{carino, 0, 0}}) {
            const auto it = m_rates.find(key);
            if (it != m_rates.end())
                return it->second;
        }
        return {};
    }

    // Fills a PriceInput from the sampled part and the account's rates and leaves the arithmetic
    // to computePrice. The demo therefore prices exactly as pricing.h does.
    Price priceFor(int carino, const PartInfo &p, bool campaignsAllowed = true) const
    {
        PriceInput in;
        in.listPrice = p.listPrice;
        in.rates = ratesFor(carino, p.markano, p.grupno);
        in.campaignPrice = p.campaignPrice;
        in.campaignsAllowed = campaignsAllowed;
        in.vatRate = p.kdv;
        return computePrice(in);
    }

    // One draw per pick, so repeats are possible.
    const PartInfo &samplePart() { return m_sample[m_rng.next() % m_sample.size()]; }

    void baskets()
    {
        // ON CONFLICT DO NOTHING skips a row that would clash with a unique key, e.g. if the same
        // part is drawn twice. The timestamp is today at a drawn second between 08:00 and 18:00.
        const auto add = [&](int carino, int userNo, bool ticked, bool campaignsAllowed) {
            const PartInfo &p = samplePart();
            const Price price = priceFor(carino, p, campaignsAllowed);
            q("INSERT INTO sepet (carino, stokno, barkod, stokadi, miktar, birimfiyat, ind1, ind2, ind3, ind4, kdv, kampanyali, "
              "sec, verenid, eklenme_zamani) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING")
                .args(carino, p.stokno, p.barkod, p.adi, double(m_rng.range(1, 6)), price.unitPrice, price.rates[0], price.rates[1],
                      price.rates[2], price.rates[3], double(p.kdv), price.campaign, ticked ? 1 : 0, userNo,
                      m_o.today.startOfDay().addSecs(m_rng.range(8 * 3600, 18 * 3600)).toString(Qt::ISODate))
                .exec();
        };
        // The dealer 1001 gets four rows, one of them unticked and one added by user 3. The
        // account 1002 is priced with campaigns not allowed.
        add(1001, 1, true, true);
        add(1001, 1, true, true);
        add(1001, 1, false, true);
        add(1001, 3, true, true); // put in by the salesperson
        add(1002, 2, true, false);
        add(1002, 2, false, false);
    }

    // The delivery kinds, shipping options and firms are each numbered by position from 1. Firms
    // point at their option by that number.
    void shipping()
    {
        const char *const deliveries[] = {"ELDEN TESLİM", "KARGO İLE", "SERVİS ARACIMIZLA"};
        int sira = 0;
        for (const char *d : deliveries) {
            ++sira;
            q("INSERT INTO teslim_sekilleri (teslimno, adi, sira) VALUES (?, ?, ?)").args(sira, d, sira).exec();
        }
        const char *const options[] = {"ALICI ÖDEMELİ", "GÖNDERİCİ ÖDEMELİ", "AMBAR İLE"};
        sira = 0;
        for (const char *o : options) {
            ++sira;
            q("INSERT INTO gonderim_secenekleri (secenekno, adi, sira) VALUES (?, ?, ?)").args(sira, o, sira).exec();
        }
        struct Firm {
            int option;
            const char *name, *notice;
        };
        const Firm firms[] = {
            {1, "HIZLI KARGO", "Saat 16:00'ya kadar verilen siparişler aynı gün kargoya verilir."},
            {1, "ANADOLU KARGO", "Doğu ve Güneydoğu illerine teslim 2-3 iş günü sürebilir."},
            {1, "MARMARA KARGO", ""},
            {2, "DOVREK ANLAŞMALI KARGO", "Gönderici ödemeli gönderiler yalnızca anlaşmalı kargomuzla yapılır."},
            {3, "EGE AMBARI", "Ambar teslimleri ertesi iş günü yapılır."},
            {3, "KARADENİZ NAKLİYAT", "Hafta sonu ambar teslimi yapılmaz."},
        };
        sira = 0;
        for (const Firm &f : firms)
            q("INSERT INTO kargo_firmalari (secenekno, adi, uyari, sira) VALUES (?, ?, ?, ?)").args(f.option, f.name, f.notice, ++sira).exec();
    }

    // The demo dealer gets ten orders covering the listed states. Every other account gets one to
    // four orders with a drawn durum from 1 to 6.
    void orders()
    {
        const int statesOf1001[] = {1, 2, 3, 4, 4, 5, 6, 6, 6, 9};
        const auto order = [&](int carino, int userNo, int durum, int daysAgo) {
            // Days before today, so an order sent today is the newest of the list.
            const QDateTime when = m_o.today.addDays(-std::max(1, daysAgo)).startOfDay().addSecs(m_rng.range(8 * 3600, 18 * 3600));
            const int option = m_rng.range(1, 3);
            // The firm follows the option: option 1 picks among firms 1 to 3, option 2 gets firm
            // 4, and option 3 picks firm 5 or 6. These match the options of the firms in
            // shipping()'s list, counted from 1.
            const int firm = option == 1 ? m_rng.range(1, 3) : option == 2 ? 4 : m_rng.range(5, 6);
            q("INSERT INTO siparisler (carino, tarih, teslimno, secenekno, firmano, aciklama, verenid, durum, bizim_mesaj, satici_notu) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .args(carino, when.toString(Qt::ISODate), m_rng.range(1, 3), option, firm,
                      m_rng.chance(0.5) ? QStringLiteral("Acil, bugün gönderilirse sevinirim.") : QString(), userNo, durum,
                      durum >= 3 && durum != 9 ? QStringLiteral("Siparişiniz hazırlanıyor.") : QString(),
                      m_rng.chance(0.3) ? QStringLiteral("Müşteri ile telefonda görüşüldü.") : QString())
                .exec();
            // The new order's number is read before its lines go in, since each line refers to it.
            const int siparisno = int(m_db.lastInsertId());
            const int lines = m_rng.range(2, 6);
            for (int i = 0; i < lines; ++i) {
                const PartInfo &p = samplePart();
                const Price price = priceFor(carino, p);
                const double miktar = m_rng.range(1, 10);
                // Durum 5 and 6 count every line as delivered. Durum 4 delivers odd-numbered lines
                // in full and half, rounded down, of the others (a 7 becomes 3). Durum 9 cancels
                // every line.
                double delivered = 0;
                if (durum == 5 || durum == 6)
                    delivered = miktar;
                else if (durum == 4)
                    delivered = i % 2 ? miktar : std::floor(miktar / 2);
                const double cancelled = durum == 9 ? miktar : 0;
                q("INSERT INTO siparis_satirlari (siparisno, stokno, barkod, stokadi, miktar, teslim_miktari, iptal_miktari, "
                  "birimfiyat, ind1, ind2, ind3, ind4, kdv, kampanyali, durum) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .args(siparisno, p.stokno, p.barkod, p.adi, miktar, delivered, cancelled, price.unitPrice, price.rates[0],
                          price.rates[1], price.rates[2], price.rates[3], double(p.kdv), price.campaign, durum)
                    .exec();
            }
        };
        // The orders start 60 days back and step 3 to 9 days nearer each time, never below 0. For
        // example: 60, 54, 47.
        int daysAgo = 60;
        for (int durum : statesOf1001) {
            order(1001, m_rng.chance(0.7) ? 1 : 3, durum, daysAgo);
            daysAgo = std::max(0, daysAgo - m_rng.range(3, 9));
        }
        for (const AccountSpec &a : kAccounts) {
            if (a.carino == 1001)
                continue;
            const int n = m_rng.range(1, 4);
            for (int i = 0; i < n; ++i)
                order(a.carino, a.carino == 1002 ? 2 : 3, m_rng.range(1, 6), m_rng.range(0, 90));
        }
    }

    // Invoices and collections over the last months; some invoices are past their due date.
    void statement(int carino, int invoices)
    {
        // A zero faturano or tahsilatno is stored as NULL, so a movement links to an invoice, to a
        // collection, or to neither.
        const auto movement = [&](const QDate &date, const QDate &due, const char *kind, const QString &doc, const QString &text,
                                  double debit, double credit, qint64 faturano, qint64 tahsilatno) {
            auto m = q("INSERT INTO cari_hareketler (carino, tarih, vade, tur, belgeno, aciklama, borc, alacak, faturano, tahsilatno) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            m.args(carino, isoDate(date), isoDate(due), kind, doc, text, debit, credit);
            faturano ? m.bind(9, faturano) : m.bindNull(9);
            tahsilatno ? m.bind(10, tahsilatno) : m.bindNull(10);
            m.exec();
        };
        // Every statement covers the last 180 days and opens with a carried-over balance between
        // 2000 and 20000.
        const QDate start = m_o.today.addDays(-180);
        const double opening = roundMoney(m_rng.real(2000, 20000));
        movement(start, start, "DEVİR", QStringLiteral("DEVİR"), QStringLiteral("Önceki dönemden devir"), opening, 0, 0, 0);
        double open = opening;
        for (int i = 0; i < invoices; ++i) {
            // Invoices are spread 170 / invoices days apart, starting 7 days in. With 14 invoices
            // that is every 12 days, up to 17 days before today. Those issued more than 60 days
            // ago are past their due date.
            const QDate date = start.addDays(7 + i * (170 / std::max(1, invoices)));
            // The document number is the account times 100 plus the index, zero-padded to seven
            // digits. For 1001's fourth invoice it reads "DVR<year>0100103".
            const QString doc = QStringLiteral("DVR%1%2").arg(date.year()).arg(carino * 100 + i, 7, 10, QLatin1Char('0'));
            q("INSERT INTO faturalar (carino, belgeno, tarih, vade, aciklama) VALUES (?, ?, ?, ?, ?)")
                .args(carino, doc, isoDate(date), isoDate(date.addDays(60)), QStringLiteral("Satış faturası"))
                .exec();
            const qint64 faturano = m_db.lastInsertId();
            // Every line is rounded on its own and the totals add those rounded figures. For three
            // units at a unit price of 100 with a Price::net of 85, gross gains 300, discount 45,
            // and VAT at 20 % adds 51.
            double gross = 0, discount = 0, vat = 0;
            const int lines = m_rng.range(2, 8);
            for (int l = 0; l < lines; ++l) {
                const PartInfo &p = samplePart();
                const Price price = priceFor(carino, p);
                const double miktar = m_rng.range(1, 8);
                const double net = roundMoney(price.net * miktar);
                gross += roundMoney(price.unitPrice * miktar);
                discount += roundMoney(price.unitPrice * miktar) - net;
                vat += roundMoney(net * p.kdv / 100.0);
                q("INSERT INTO fatura_satirlari (faturano, stokno, barkod, stokadi, miktar, birimfiyat, ind1, ind2, ind3, ind4, kdv, tutar) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .args(faturano, p.stokno, p.barkod, p.adi, miktar, price.unitPrice, price.rates[0], price.rates[1], price.rates[2],
                          price.rates[3], double(p.kdv), net)
                    .exec();
            }
            // The header's total is gross − discount + VAT from the rounded line sums. The
            // statement movement then carries that same total.
            const double total = roundMoney(gross - discount + vat);
            q("UPDATE faturalar SET tutar = ?, indirim = ?, kdv_tutari = ?, genel_toplam = ? WHERE faturano = ?")
                .args(roundMoney(gross), roundMoney(discount), roundMoney(vat), total, faturano)
                .exec();
            movement(date, date.addDays(60), "FATURA", doc, QStringLiteral("Satış faturası"), total, 0, faturano, 0);
            open += total;

            // a collection after most invoices, never the whole balance, so something stays due
            if (i % 3 != 2 && open > 500) {
                // A payment is considered after every invoice except each third (i = 2, 5, 8…),
                // and only while more than 500 is open. A payment date after today is skipped
                // before any more draws.
                const QDate paid = date.addDays(m_rng.range(5, 25));
                if (paid > m_o.today)
                    continue;
                const char *const kinds[] = {"NAKİT", "KREDİ KARTI", "HAVALE", "ÇEK"};
                const char *kind = m_rng.pick(kinds);
                // Pays 30 to 70 % of the open balance. With 10000 open that is 3000 to 7000, so
                // the balance never reaches zero here.
                const double amount = roundMoney(open * m_rng.real(0.3, 0.7));
                // The overdue dealer has paid nothing since the carried-over balance; the random
                // numbers are drawn all the same, so every other account stays as it was.
                if (carino == kOverdueAccount)
                    continue;
                // The receipt number follows the invoice's scheme, e.g. "TH0100103".
                const QString receipt = QStringLiteral("TH%1").arg(carino * 100 + i, 7, 10, QLatin1Char('0'));
                q("INSERT INTO tahsilatlar (carino, belgeno, tarih, tur, tutar, aciklama) VALUES (?, ?, ?, ?, ?, ?)")
                    .args(carino, receipt, isoDate(paid), kind, amount, QStringLiteral("%1 tahsilat").arg(QString::fromUtf8(kind)))
                    .exec();
                const qint64 tahsilatno = m_db.lastInsertId();
                // Only card payments get a virtual POS receipt row. It holds the account's contact
                // as cardholder and derived card and approval numbers.
                if (QByteArray(kind) == "KREDİ KARTI") {
                    // The receipt is rendered when asked for; the row keeps what it shows.
                    q("INSERT INTO sanalpos_dekontlari (tahsilatno, kart_sahibi, kart_son4, onay_kodu, islem_zamani) "
                      "VALUES (?, ?, ?, ?, ?)")
                        .args(tahsilatno, QString::fromUtf8(contactOf(carino)), QStringLiteral("%1").arg(4000 + i * 37, 4, 10, QLatin1Char('0')),
                              QStringLiteral("%1").arg(carino * 1000 + i, 6, 10, QLatin1Char('0')),
                              isoDate(paid) + QStringLiteral("T14:%1:00").arg(10 + i, 2, 10, QLatin1Char('0')))
                        .exec();
                }
                // The collection credits the account and lowers the open balance that the next
                // payment is worked out from.
                movement(paid, paid, "TAHSİLAT", receipt, QStringLiteral("%1 tahsilat").arg(QString::fromUtf8(kind)), 0, amount, 0, tahsilatno);
                open -= amount;
            }
        }
    }

    // A returns invoice and a payment to the dealer on the demo dealer's statement, so every kind
    // of movement can be opened. No random numbers are drawn: every other account stays as it was.
    void otherMovements(int carino)
    {
        // Always the first sampled part, which is part 1, and two units of it. The return is dated
        // 20 days ago and credits its gross total with VAT.
        const PartInfo &p = m_sample.front();
        const Price price = priceFor(carino, p);
        const QDate date = m_o.today.addDays(-20);
        const QString doc = QStringLiteral("DVI%1%2").arg(date.year()).arg(carino * 100, 7, 10, QLatin1Char('0'));
        const double net = roundMoney(price.net * 2);
        const double vat = roundMoney(net * p.kdv / 100.0);
        q("INSERT INTO faturalar (carino, belgeno, tarih, vade, aciklama, tutar, indirim, kdv_tutari, genel_toplam) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .args(carino, doc, isoDate(date), isoDate(date), QStringLiteral("İade faturası"), roundMoney(price.unitPrice * 2),
                  roundMoney(price.unitPrice * 2) - net, vat, roundMoney(net + vat))
            .exec();
        const qint64 faturano = m_db.lastInsertId();
        q("INSERT INTO fatura_satirlari (faturano, stokno, barkod, stokadi, miktar, birimfiyat, ind1, ind2, ind3, ind4, kdv, tutar) "
          "VALUES (?, ?, ?, ?, 2, ?, ?, ?, ?, ?, ?, ?)")
            .args(faturano, p.stokno, p.barkod, p.adi, price.unitPrice, price.rates[0], price.rates[1], price.rates[2],
                  price.rates[3], double(p.kdv), net)
            .exec();
        // The İADE movement credits the account, since a return lowers what the dealer owes.
        q("INSERT INTO cari_hareketler (carino, tarih, vade, tur, belgeno, aciklama, borc, alacak, faturano) "
          "VALUES (?, ?, ?, 'İADE', ?, 'İade faturası', 0, ?, ?)")
            .args(carino, isoDate(date), isoDate(date), doc, roundMoney(net + vat), faturano)
            .exec();

        // A refund of 250 paid to the dealer 12 days ago. Its TEDİYE movement debits the account,
        // raising the balance.
        const QDate paid = m_o.today.addDays(-12);
        const QString receipt = QStringLiteral("TD%1").arg(carino * 100, 7, 10, QLatin1Char('0'));
        q("INSERT INTO tahsilatlar (carino, belgeno, tarih, tur, tutar, aciklama) VALUES (?, ?, ?, 'HAVALE', 250, ?)")
            .args(carino, receipt, isoDate(paid), QStringLiteral("Fazla ödeme iadesi"))
            .exec();
        const qint64 tahsilatno = m_db.lastInsertId();
        q("INSERT INTO cari_hareketler (carino, tarih, vade, tur, belgeno, aciklama, borc, alacak, tahsilatno) "
          "VALUES (?, ?, ?, 'TEDİYE', ?, 'Fazla ödeme iadesi', 250, 0, ?)")
            .args(carino, isoDate(paid), isoDate(paid), receipt, tahsilatno)
            .exec();
    }

    // Returns an empty string for an account not in kAccounts.
    static const char *contactOf(int carino)
    {
        for (const AccountSpec &a : kAccounts)
            if (a.carino == carino)
                return a.contact;
        return "";
    }

    // Banners go to places 1 to 3. Announcements and opening ads carry a search to run:
    // "#KAMPANYA#", "#YENİ#", or a part name.
    void content()
    {
        q("INSERT INTO bannerlar (yer, resim) VALUES (1, ?)").bindBlob(1, pictures::headerBanner()).exec();
        q("INSERT INTO bannerlar (yer, resim) VALUES (2, ?)").bindBlob(1, pictures::topStrip()).exec();
        q("INSERT INTO bannerlar (yer, resim) VALUES (3, ?)").bindBlob(1, pictures::bottomStrip()).exec();

        struct Poster {
            const char *title, *subtitle, *action;
            QColor colour;
        };
        const Poster announcements[] = {
            {"YAZ KAMPANYASI", "SEÇİLİ ÜRÜNLERDE %25'E VARAN İNDİRİM", "#KAMPANYA#", QColor(200, 60, 40)},
            {"YENİ ÜRÜNLER", "BU AY KATALOĞA EKLENEN PARÇALAR", "#YENİ#", QColor(40, 130, 80)},
            {"FREN SİSTEMLERİ", "BALATA VE DİSKTE ÖZEL FİYATLAR", "FREN BALATASI", QColor(60, 90, 170)},
        };
        int sira = 0;
        for (const Poster &p : announcements) {
            q("INSERT INTO duyurular (baslik, resim, arama, sira) VALUES (?, ?, ?, ?)")
                .bind(1, p.title).bindBlob(2, pictures::announcement(QString::fromUtf8(p.title), QString::fromUtf8(p.subtitle), p.colour))
                .bind(3, p.action).bind(4, ++sira).exec();
        }
        const Poster ads[] = {
            {"YAZ KAMPANYASI BAŞLADI", "KAMPANYALI ÜRÜNLERİ GÖRMEK İÇİN TIKLAYIN", "#KAMPANYA#", QColor(210, 80, 30)},
            {"YENİ STOKLAR", "YENİ GELEN ÜRÜNLER İÇİN TIKLAYIN", "#YENİ#", QColor(30, 120, 90)},
            {"YAĞ FİLTRELERİ", "TÜM MARKALAR İÇİN STOKTA", "YAĞ FİLTRESİ", QColor(50, 70, 160)},
        };
        sira = 0;
        for (const Poster &p : ads) {
            q("INSERT INTO acilis_reklamlari (baslik, resim, arama, sira) VALUES (?, ?, ?, ?)")
                .bind(1, p.title).bindBlob(2, pictures::advertisement(QString::fromUtf8(p.title), QString::fromUtf8(p.subtitle), p.colour))
                .bind(3, p.action).bind(4, ++sira).exec();
        }

        // The price list uses semicolons, a decimal comma and CRLF line ends, and covers the first
        // 300 sampled parts. For example, 1234.5 is written "1234,50".
        QByteArray csv = "\xEF\xBB\xBF" "STOKNO;KOD;ACIKLAMA;LISTE FIYATI\r\n";
        for (size_t i = 0; i < std::min<size_t>(m_sample.size(), 300); ++i) {
            const PartInfo &p = m_sample[i];
            csv += QByteArray::number(p.stokno) + ';' + p.barkod.toUtf8() + ';' + p.adi.toUtf8() + ';'
                   + QByteArray::number(p.listPrice, 'f', 2).replace('.', ',') + "\r\n";
        }
        // These documents are kept in the database itself, in icerik, dated daysAgo before today.
        const auto document = [&](const char *name, const char *text, const QByteArray &bytes, int daysAgo) {
            q("INSERT INTO belgeler (adi, aciklama, tarih, icerik) VALUES (?, ?, ?, ?)")
                .bind(1, name).bind(2, text).bind(3, isoDate(m_o.today.addDays(-daysAgo))).bindBlob(4, bytes).exec();
        };
        document("FIYAT_LISTESI.csv", "Güncel fiyat listesi (örnek)", csv, 3);
        document("IADE_FORMU.pdf", "Ürün iade formu",
                 textPdf({QStringLiteral("DOVREK OTOMOTİV - ÜRÜN İADE FORMU"), QString(), QStringLiteral("Cari Adı: ......................"),
                          QStringLiteral("Fatura No: ....................."), QStringLiteral("İade Nedeni: ..................")}),
                 40);
        document("KAMPANYA_BROSURU.pdf", "Yaz kampanyası broşürü",
                 textPdf({QStringLiteral("YAZ KAMPANYASI"), QString(), QStringLiteral("Seçili ürünlerde %25'e varan indirim."),
                          QStringLiteral("Kampanya stoklarla sınırlıdır.")}),
                 10);
        publishFiles();
    }

    // One document of every type the client knows by its icon, kept as files in the document
    // folder, and a large one (about 10 MB) that shows a download's progress. Made here rather
    // than kept in the source tree.
    void publishFiles()
    {
        // With no document folder, the file-backed documents are left out and nothing is written
        // to disk.
        if (m_o.documentsFolder.isEmpty())
            return;
        QDir dir(m_o.documentsFolder);
        if (!dir.mkpath(QStringLiteral(".")))
            throw DbError("cannot make the document folder " + m_o.documentsFolder.toStdString());
        // A document kept as a file stores an empty icerik, and its dosya gives the file name
        // inside the folder. A file that cannot be opened or is written short throws, aborting the
        // whole demo transaction.
        const auto file = [&](const QString &name, const QString &text, const QByteArray &bytes, int daysAgo) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                throw DbError("cannot write the demo document " + name.toStdString());
            q("INSERT INTO belgeler (adi, aciklama, tarih, icerik, dosya) VALUES (?, ?, ?, ?, ?)")
                .bind(1, name).bind(2, text).bind(3, isoDate(m_o.today.addDays(-daysAgo))).bindBlob(4, QByteArray())
                .bind(5, name).exec();
        };
        // The spreadsheet is an HTML table of the first 200 sampled parts. Codes and names are
        // HTML-escaped and prices use a decimal comma.
        QString rows;
        for (size_t i = 0; i < std::min<size_t>(m_sample.size(), 200); ++i)
            rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                        .arg(m_sample[i].barkod.toHtmlEscaped(), m_sample[i].adi.toHtmlEscaped(),
                            QString::number(m_sample[i].listPrice, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
        file(QStringLiteral("Fiyat Listesi.xls"), QStringLiteral("Fiyat listesi (Excel)"),
            (QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>"
                            "<tr><th>KOD</th><th>AÇIKLAMA</th><th>LİSTE FİYATI</th></tr>\n")
                + rows + QStringLiteral("</table></body></html>\n"))
                .toUtf8(),
            2);
        file(QStringLiteral("Bayi Sözleşmesi.doc"), QStringLiteral("Bayi sözleşmesi (Word)"),
            QByteArray("{\\rtf1\\ansi\\ansicpg1254\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 "
                       "DOVREK OTOMOT\\'ddV - BAY\\'dd S\\'d6ZLE\\'deMES\\'dd\\par\\par "
                       "Bu s\\'f6zle\\'feme \\'f6rnek olarak haz\\'fdrlanm\\'fd\\'fet\\'fdr.\\par}\n"),
            20);
        // The .ppt and .mdb files each hold one line of plain text; only their name's extension
        // marks their type.
        file(QStringLiteral("Ürün Sunumu.ppt"), QStringLiteral("Yeni ürün sunumu (PowerPoint)"),
            QByteArray("DOVREK OTOMOTIV - URUN SUNUMU (ornek belge)\n"), 25);
        file(QStringLiteral("Stok Kartları.mdb"), QStringLiteral("Stok kartları veritabanı (Access)"),
            QByteArray("DOVREK OTOMOTIV - STOK KARTLARI (ornek belge)\n"), 30);
        file(QStringLiteral("Raf Etiketi.png"), QStringLiteral("Raf etiketi örneği (resim)"),
            pictures::announcement(QStringLiteral("RAF ETİKETİ"), QStringLiteral("ÖRNEK"), QColor(40, 90, 160)), 15);
        file(QStringLiteral("Ürün Kataloğu (yüksek çözünürlük).png"), QStringLiteral("Ürün kataloğu kapağı, yüksek çözünürlük (10 MB)"),
            largePicture(), 1);
    }

    // A picture of about 10 MB: noise does not compress.
    QByteArray largePicture() const
    {
        // The large picture draws from its own Rng, not m_rng.
        Rng noise(m_o.seed ^ 0x6e6f697365ULL); // its own, so the rest of the demo stays as it was
        // 1830 × 1830 pixels at 3 bytes each is 10,046,700 bytes of raw noise, which is why the
        // PNG comes out at about 10 MB.
        QImage image(1830, 1830, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y) {
            uchar *line = image.scanLine(y);
            // Each draw fills four bytes. A row of 5490 bytes is not a multiple of four, so the
            // last copy at x = 5488 takes only 2 bytes and does not run past the row.
            for (int x = 0; x < image.width() * 3; x += 4) {
                const quint32 r = quint32(noise.next());
                std::memcpy(line + x, &r, size_t(std::min(4, image.width() * 3 - x)));
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG", 100); // no compression: fast, and the size it is meant to have
        return bytes;
    }

    Db &m_db;
    DemoOptions m_o;
    Rng m_rng;
    // Indexed by make position and then model position, it gives the global model number.
    std::vector<std::vector<int>> m_models;
    std::vector<int> m_pictureOfType;
    std::vector<PartInfo> m_sample;
    // Keyed by (account, make, group), where 0 means any make or any group. This mirrors the
    // cari_iskontolari rows.
    std::map<std::tuple<int, int, int>, std::array<double, 4>> m_rates;
    // Filled by people() and consumed once by storeHashes().
    std::future<std::vector<std::pair<int, QByteArray>>> m_hashes; // user number, password hash
};

} // namespace

// A single user or part is enough to count as business data. A query that returns no row counts as
// none.
bool hasBusinessData(Db &db)
{
    auto q = db.query("SELECT EXISTS (SELECT 1 FROM kullanicilar) OR EXISTS (SELECT 1 FROM stoklar)");
    return q.next() && q.toInt(0) != 0;
}

// Lists, in kDemoUsers order, the active demo users whose stored hash still accepts the password
// published in kDemoUsers. Each name is checked on the first row that matches it.
QStringList demoUsersWithPublicPassword(Db &db)
{
    QStringList names;
    for (const DemoUser &u : kDemoUsers) {
        auto q = db.query("SELECT password_hash FROM kullanicilar WHERE adi = ? AND aktif = 1");
        q.args(u.name);
        if (q.next() && verifyPassword(q.toString(0).toLatin1(), QString::fromUtf8(u.password)))
            names << QString::fromUtf8(u.name);
    }
    return names;
}

namespace {

// The whole catalogue is one transaction: on SQLite a page cache that holds its working set keeps
// pages from being written to the log, read back and written again. Back to the usual size after.
class BulkCache {
public:
    // The change is SQLite only, and the cache size in force before it is saved for the
    // destructor.
    explicit BulkCache(Db &db)
        : m_db(db)
    {
        if (m_db.engine() != Engine::SQLite)
            return;
        auto q = m_db.query("PRAGMA cache_size");
        if (q.next())
            m_size = q.toInt(0);
        // A negative cache_size counts kibibytes, not pages.
        m_db.execScript("PRAGMA cache_size = -262144;"); // 256 MiB
    }
    // Restores the saved size. Declared before the Transaction in generateDemoData, it is
    // destroyed after it, so the cache is restored after the commit or rollback.
    ~BulkCache()
    {
        if (m_db.engine() == Engine::SQLite)
            m_db.execScript(("PRAGMA cache_size = " + std::to_string(m_size) + ";").c_str());
    }
    BulkCache(const BulkCache &) = delete;
    BulkCache &operator=(const BulkCache &) = delete;

private:
    Db &m_db;
    int m_size = 0;
};

} // namespace

void generateDemoData(Db &db, const DemoOptions &options)
{
    // At least one part is required, because the sample of parts must not be empty for baskets,
    // orders and statements.
    if (options.parts < 1)
        throw DbError("the demo needs at least one part");
    BulkCache cache(db);
    // The emptiness check runs inside the write transaction, which takes the write lock at once.
    // Two generators on one database therefore cannot both find it empty. Any failure rolls back
    // every row.
    Transaction t(db);
    if (hasBusinessData(db))
        throw DbError("the database already holds data");
    Generator(db, options).run();
    t.commit();
}

} // namespace dovrek::server
