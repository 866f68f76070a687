/*
 * Unit tests for the wire codec: each case builds scalars, tables, records or raw bodies, sends
 * them through encodeResponse or encodeRequest and back through decodeResponse or decodeRequest,
 * and compares the result value for value, or expects a ProtocolError or ServerError. One helper
 * builds a two-row table with one column per field type, where the second row is null in every
 * column. Another helper appends the line feed that ends the JSON part of a body, followed by any
 * raw bytes that come after it. Data-driven slots pair a _data function of named rows with a body
 * that fetches them, so each malformed or hostile input is reported under its own row name. The
 * last cases cover dates encoded as doubles and the size and lookups of the method catalogue.
 */
#include "wire/catalogue.h"
#include "wire/codec.h"
#include "wire/jsonreader.h"
#include "wire/records.h"
#include "wire/wiredate.h"
#include "wire/wireerror.h"

#include <QTest>

#include <cmath>

using namespace dovrek;

namespace {

// Builds one column per listed field type, named after the type in upper case, with the third
// FieldDef argument set to 2 only for Bcd; row 0 holds a value chosen to stress that type and row
// 1 is null in every column, so rowCount is set to 2 by hand to match the two cells appended to
// each column.
std::shared_ptr<TableData> mixedTable()
{
    auto t = std::make_shared<TableData>();
    const FieldType types[] = {FieldType::Int32, FieldType::Int64, FieldType::Double, FieldType::Currency, FieldType::Bcd,
                               FieldType::String, FieldType::Date, FieldType::DateTime, FieldType::Boolean, FieldType::Bytes};
    for (FieldType ft : types)
        t->columns.emplace_back(FieldDef{fieldTypeName(ft).toUpper(), ft, ft == FieldType::Bcd ? 2 : 0});
    auto &c = t->columns;
    c[0].appendInt(-5);
    c[1].appendInt(9007199254740993LL); // beyond a double's exact integers
    // 0.1 + 0.2 is not exactly 0.3, so only an exact round trip of the double's text compares
    // equal.
    c[2].appendDouble(0.1 + 0.2);
    c[3].appendDouble(12.3456);
    c[4].appendDouble(99.99);
    // Quotes, a line feed, a backslash and Turkish letters all need escaping or multi-byte
    // handling in the JSON text.
    c[5].appendString(QStringLiteral("ÖN FREN \"BALATASI\"\n\\ İĞ"));
    // Date cells hold Julian day numbers and DateTime cells hold milliseconds since the epoch in
    // UTC; both are appended through appendInt.
    c[6].appendInt(QDate(2026, 12, 11).toJulianDay());
    c[7].appendInt(QDateTime(QDate(2026, 12, 11), QTime(18, 30, 5, 123), Qt::UTC).toMSecsSinceEpoch());
    c[8].appendInt(1);
    // The explicit length 3 keeps the leading NUL byte, where the plain C-string constructor would
    // stop at it.
    c[9].appendBytes(QByteArray("\x00\x01\xfe", 3));
    for (auto &col : c)
        col.appendNull();
    t->rowCount = 2;
    return t;
}

// Appends the line feed that ends the JSON part of a body, then any raw tail bytes; the "no line
// feed" row shows that a body without the line feed is refused.
QByteArray answerWith(const QByteArray &json, const QByteArray &tail = {}) { return json + '\n' + tail; }

} // namespace

class TestCodec : public QObject {
    Q_OBJECT

private slots:
    // Covers each scalar kind plus a default WireValue, which must come back with type None.
    void scalarsRoundTrip()
    {
        // The int32 minimum is written as -2147483647 - 1 because the literal 2147483648 does not
        // fit in int before it is negated.
        const std::vector<WireValue> in{WireValue::int32(-2147483647 - 1), WireValue::int64(-(qint64(1) << 62)),
                                        WireValue::dbl(2.125), WireValue::string(QStringLiteral("şğü\t\"x\"")),
                                        WireValue::boolean(true), WireValue()};
        const auto out = decodeResponse(encodeResponse(in));
        QCOMPARE(out.size(), in.size());
        QCOMPARE(out[0].toInt32(), in[0].toInt32());
        QCOMPARE(out[1].toInt64(), in[1].toInt64());
        QCOMPARE(out[2].toDouble(), 2.125);
        QCOMPARE(out[3].toString(), in[3].toString());
        QCOMPARE(out[4].toBool(), true);
        QCOMPARE(out[5].type(), WireType::None);
    }

    // Sends the same table once as Table and once as Packet, and expects each of these to survive:
    // the kind, every column name and field type, the row 0 value of each column, and the null in
    // row 1.
    void tableRoundTripKeepsTypesAndNulls()
    {
        const auto t = mixedTable();
        for (WireType kind : {WireType::Table, WireType::Packet}) {
            const auto out = decodeResponse(encodeResponse({WireValue::table(t, kind)}));
            QCOMPARE(out[0].type(), kind);
            const auto back = out[0].toTable();
            QCOMPARE(back->rowCount, 2);
            QCOMPARE(back->columns.size(), t->columns.size());
            for (size_t i = 0; i < t->columns.size(); ++i) {
                QCOMPARE(back->columns[i].def().name, t->columns[i].def().name);
                QCOMPARE(back->columns[i].type(), t->columns[i].type());
                QCOMPARE(back->columns[i].variantAt(0), t->columns[i].variantAt(0));
                QVERIFY(back->columns[i].isNull(1));
            }
        }
    }

    // Long columns take the decoder's paths for many cells: texts that repeat (made once and
    // shared), texts that do not, nulls anywhere, and doubles read exactly whatever their digits.
    void longColumnsRoundTripCellForCell()
    {
        // An empty QString sits among the repeated texts; the isNull comparison below requires it
        // to stay distinct from a null cell.
        const QString repeated[] = {QStringLiteral("VOLKSWAGEN"), QStringLiteral("ÖN \"FREN\"\n"), QString(), QStringLiteral("10+5+0+0")};
        // Includes the smallest subnormal, the largest finite double, and values whose shortest
        // decimal form needs 15 to 17 significant digits.
        const double doubles[] = {0.1, 812.5, -0.0, -3.75, 123456789012345.0, 1234567890123456.0, 1e-7, 5e-324,
            1.7976931348623157e308, 0.30000000000000004, 100.0, 2.675};
        auto t = std::make_shared<TableData>();
        for (const auto &[name, type] : {std::pair{"MARKA", FieldType::String}, std::pair{"KOD", FieldType::String},
                 std::pair{"FIYAT", FieldType::Double}, std::pair{"ADET", FieldType::Int32}})
            t->columns.emplace_back(FieldDef{QString::fromLatin1(name), type});
        const int rows = 300;
        for (int r = 0; r < rows; ++r) {
            auto &c = t->columns;
            // Nulls fall on rows where r % 7 == 3, and the texts cycle by r % 4, so each repeated
            // text appears many times with nulls spread between them.
            r % 7 == 3 ? c[0].appendNull() : c[0].appendString(repeated[r % 4]);
            // Row 0 is null and every later row gets its own code, so this column holds only texts
            // that never repeat.
            r == 0 ? c[1].appendNull() : c[1].appendString(QStringLiteral("04E-%1").arg(r * 7919));
            // Nulls fall where r % 11 == 5; other rows take doubles[r % 12], negated on even rows.
            // For example, row 3 gives -3.75 and row 4 gives -123456789012345.0.
            r % 11 == 5 ? c[2].appendNull() : c[2].appendDouble(doubles[r % 12] * (r % 2 ? 1 : -1));
            // Odd rows count down from INT32_MAX and even rows count up from INT32_MIN; for
            // example, row 1 gives 2147483646 and row 2 gives -2147483646. Row 299, the last, is
            // null.
            r == rows - 1 ? c[3].appendNull() : c[3].appendInt(r % 2 ? 2147483647 - r : -2147483647 - 1 + r);
        }
        t->rowCount = rows;
        // Only the Packet kind is used here; the first decoded value is taken straight as a table.
        const auto back = decodeResponse(encodeResponse({WireValue::table(t, WireType::Packet)}))[0].toTable();
        QCOMPARE(back->rowCount, rows);
        for (size_t c = 0; c < t->columns.size(); ++c)
            for (int r = 0; r < rows; ++r) {
                QCOMPARE(back->columns[c].isNull(r), t->columns[c].isNull(r));
                QCOMPARE(back->columns[c].variantAt(r), t->columns[c].variantAt(r));
                if (t->columns[c].type() == FieldType::Double) // the sign of zero too
                    QCOMPARE(std::signbit(back->columns[c].doubleAt(r)), std::signbit(t->columns[c].doubleAt(r)));
            }
    }

    // Stream values travel as raw bytes after the JSON line. endsWith shows that the 2048 bytes
    // form the body's tail, so the final empty stream adds nothing after them.
    void streamsTravelRawAfterTheJson()
    {
        QByteArray bytes(2048, '\0');
        // char(i * 7) wraps modulo 256, and 7 shares no factor with 256, so the first 256 indices
        // already produce every byte value, including NUL.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7);
        const QByteArray body = encodeResponse({WireValue::int64(2048), WireValue::stream(bytes), WireValue::stream({})});
        QVERIFY(body.endsWith(bytes));
        const auto out = decodeResponse(body);
        QCOMPARE(out[0].toInt64(), 2048);
        QCOMPARE(out[1].toStream(), bytes);
        QCOMPARE(out[2].toStream(), QByteArray());
    }

    // Expects the qualified class name, an id of 1 for the first object, fields in declaration
    // order, a null object for nullptr, and a ProtocolError when the body is read as another
    // record class.
    void objectsKeepDeclarationOrderAndClass()
    {
        TSonucBilgisi s;
        s.setADI(QStringLiteral("AHMET"));
        s.setCARINO(42);
        s.setVarmi(true);
        s.setMusteriTipi(3);
        const QByteArray body = encodeResponse({WireValue::object(s.toWire()), WireValue::object(nullptr)});
        // Matches the exact serialized text, so the key order inside the object and the F prefix
        // on field names are part of what is checked.
        QVERIFY(body.contains("\"type\":\"baglantiu.TSonucBilgisi\",\"id\":1,\"fields\":{\"FBILGISAYARID\":"));
        QVERIFY(body.indexOf("\"FMusteriTipi\"") < body.indexOf("\"FVersion\""));
        const auto out = decodeResponse(body);
        const auto back = TSonucBilgisi::fromWire(*out[0].toObject());
        QCOMPARE(back->ADI(), QStringLiteral("AHMET"));
        QCOMPARE(back->CARINO(), 42);
        QCOMPARE(back->Varmi(), true);
        QCOMPARE(back->MusteriTipi(), 3);
        // Version is never set above, so 1 is the default carried through encoding and decoding.
        QCOMPARE(back->Version(), 1);
        QVERIFY(out[1].isNullObject());
        // Reading a TSonucBilgisi object as TTusSonuclari must throw rather than fill a record of
        // the wrong class.
        QVERIFY_THROWS_EXCEPTION(ProtocolError, TTusSonuclari::fromWire(*out[0].toObject()));
    }

    // A record holding a list of two copies of a nested record; both entries and their fields must
    // survive the trip.
    void nestedRecordsRoundTrip()
    {
        TAcilisEkranlariki list;
        TAcilisEkran e;
        e.setSiraNo(3);
        e.setBaslik(QStringLiteral("KAMPANYA"));
        e.setArama(QStringLiteral("#KAMPANYA#"));
        list.FEkranlar = {e, e};
        const auto out = decodeResponse(encodeResponse({WireValue::object(list.toWire())}));
        const auto back = TAcilisEkranlariki::fromWire(*out[0].toObject());
        QCOMPARE(back->Ekranlar().size(), 2);
        QCOMPARE(back->Ekranlar()[1].Arama(), QStringLiteral("#KAMPANYA#"));
        // qualifiedRecordName maps a bare record name to its qualified wire name, here with a
        // different prefix from the one TSonucBilgisi carries.
        QCOMPARE(qualifiedRecordName(QStringLiteral("TAcilisEkran")), QStringLiteral("mobilstokunit.TAcilisEkran"));
    }

    // Sets each field below to a non-default value, then compares the encoded bytes of the copy
    // with those of the original, so any field that copy() skipped shows up as a difference.
    void kopyalaCopiesEveryField()
    {
        TSonucBilgisi a;
        a.setBILGISAYARID(QStringLiteral("ID"));
        a.setSaticiMail(QStringLiteral("m"));
        a.setSirano(1);
        a.setCariAdi(QStringLiteral("c"));
        a.setSIFRE(QStringLiteral("s"));
        a.setSaticiNo(2);
        a.setCARINO(3);
        a.setAKTIF(1);
        a.setKullanicimail(QStringLiteral("k"));
        a.setADI(QStringLiteral("a"));
        a.setSaticiTelefon(QStringLiteral("t"));
        a.setcarikod(QStringLiteral("ck"));
        a.setVarmi(true);
        a.setSaticiAdi(QStringLiteral("sa"));
        a.setBilgiSayarAdi(QStringLiteral("pc"));
        a.setDisip(QStringLiteral("1.2.3.4"));
        a.setIcip(QStringLiteral("10.0.0.1"));
        a.setBilgisayarKullanici(QStringLiteral("u"));
        a.setMusteriTipi(4);
        a.setVersion(7);
        const auto b = a.copy();
        QCOMPARE(encodeResponse({WireValue::object(b->toWire())}), encodeResponse({WireValue::object(a.toWire())}));
    }

    // encodeRequest takes the qualified method name and the parameter list; decoding must give
    // back the same name, three params, the object's CARINO and the string.
    void requestRoundTrip()
    {
        TSonucBilgisi s;
        s.setCARINO(7);
        const QByteArray body = encodeRequest({QStringLiteral("TServerMethods1.SepetSatirSil"),
                                               {WireValue::object(s.toWire()), WireValue::int32(5), WireValue::string(QStringLiteral("A-B"))}});
        const WireRequest r = decodeRequest(body);
        QCOMPARE(r.method, QStringLiteral("TServerMethods1.SepetSatirSil"));
        QCOMPARE(r.params.size(), size_t(3));
        QCOMPARE(TSonucBilgisi::fromWire(*r.params[0].toObject())->CARINO(), 7);
        QCOMPARE(r.params[2].toString(), QStringLiteral("A-B"));
    }

    // encodeError builds the error form of an answer, and decodeResponse must throw it as a
    // ServerError carrying both the class name and the message; reaching QFAIL means nothing was
    // thrown.
    void serverErrorCarriesClassAndMessage()
    {
        try {
            decodeResponse(encodeError(QStringLiteral("EStokHatasi"), QStringLiteral("Stok bulunamadı")));
            QFAIL("no error raised");
        } catch (const ServerError &e) {
            QCOMPARE(e.message(), QStringLiteral("Stok bulunamadı"));
            QCOMPARE(e.className(), QStringLiteral("EStokHatasi"));
        }
    }

    void malformedAnswersRaiseProtocolError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated json") << QByteArray("{\"result\":[{\"type\":\"int32\",\"val");
        // Valid JSON, but without the line feed that must end the JSON part.
        QTest::newRow("no line feed") << QByteArray("{\"result\":[]}");
        QTest::newRow("not an object") << answerWith("[1,2]");
        QTest::newRow("neither result nor error") << answerWith("{}");
        QTest::newRow("unknown wire type") << answerWith("{\"result\":[{\"type\":\"decimal\",\"value\":1}]}");
        // 4294967296 is 2^32, beyond the int32 range.
        QTest::newRow("int32 out of range") << answerWith("{\"result\":[{\"type\":\"int32\",\"value\":4294967296}]}");
        QTest::newRow("int32 fraction") << answerWith("{\"result\":[{\"type\":\"int32\",\"value\":1.5}]}");
        QTest::newRow("string given a number") << answerWith("{\"result\":[{\"type\":\"string\",\"value\":1}]}");
        // The JSON announces 10 stream bytes, but only 5 follow the line feed.
        QTest::newRow("stream shorter than announced") << answerWith("{\"result\":[{\"type\":\"stream\",\"length\":10}]}", "12345");
        // Bytes after the line feed with no stream announced must be refused, not ignored.
        QTest::newRow("bytes no stream announced") << answerWith("{\"result\":[]}", "xyz");
        QTest::newRow("negative stream length") << answerWith("{\"result\":[{\"type\":\"stream\",\"length\":-1}]}");
        // The data array holds one inner array per column, so one column with two inner arrays
        // does not match.
        QTest::newRow("columns and data differ")
            << answerWith("{\"result\":[{\"type\":\"table\",\"columns\":[{\"name\":\"A\",\"type\":\"int32\"}],\"rowCount\":1,\"data\":[[1],[2]]}]}");
        // rowCount says 2, but the only column has one cell.
        QTest::newRow("column shorter than rowCount")
            << answerWith("{\"result\":[{\"type\":\"table\",\"columns\":[{\"name\":\"A\",\"type\":\"int32\"}],\"rowCount\":2,\"data\":[[1]]}]}");
        QTest::newRow("cell of the wrong type")
            << answerWith("{\"result\":[{\"type\":\"table\",\"columns\":[{\"name\":\"A\",\"type\":\"int32\"}],\"rowCount\":1,\"data\":[[\"x\"]]}]}");
        QTest::newRow("text column longer than rowCount")
            << answerWith("{\"result\":[{\"type\":\"table\",\"columns\":[{\"name\":\"A\",\"type\":\"string\"}],\"rowCount\":1,\"data\":[[\"x\",null]]}]}");
        QTest::newRow("text in a double column")
            << answerWith("{\"result\":[{\"type\":\"table\",\"columns\":[{\"name\":\"A\",\"type\":\"double\"}],\"rowCount\":2,\"data\":[[null,\"1\"]]}]}");
        QTest::newRow("number in a text column")
            << answerWith("{\"result\":[{\"type\":\"table\",\"columns\":[{\"name\":\"A\",\"type\":\"string\"}],\"rowCount\":1,\"data\":[[1]]}]}");
        // JSON number syntax needs a digit before the decimal point, so -.5 is refused.
        QTest::newRow("a fraction without leading digit")
            << answerWith("{\"result\":[{\"type\":\"table\",\"columns\":[{\"name\":\"A\",\"type\":\"double\"}],\"rowCount\":1,\"data\":[[-.5]]}]}");
        // Refused even with rowCount 0 and an empty data array, so the column type is checked on
        // its own, without any cell to read.
        QTest::newRow("unknown column type")
            << answerWith("{\"result\":[{\"type\":\"table\",\"columns\":[{\"name\":\"A\",\"type\":\"money\"}],\"rowCount\":0,\"data\":[[]]}]}");
        QTest::newRow("invalid date")
            << answerWith("{\"result\":[{\"type\":\"table\",\"columns\":[{\"name\":\"D\",\"type\":\"date\"}],\"rowCount\":1,\"data\":[[\"2026-13-40\"]]}]}");
        // An object record with no fields member.
        QTest::newRow("object without fields") << answerWith("{\"result\":[{\"type\":\"object\",\"value\":{\"type\":\"baglantiu.TSonucBilgisi\"}}]}");
    }
    // Each row must end in a ProtocolError, not in a crash, another exception type or a partial
    // result.
    void malformedAnswersRaiseProtocolError()
    {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeResponse(body));
    }

    // Input from the network may be hostile: each of these is refused as a protocol error before
    // anything is allocated for it, never with a crash or an allocation failure.
    void hostileInputIsRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("request");
        const QByteArray call = "{\"method\":\"TServerMethods1.BuyukGetir\",\"params\":[";
        // Wraps one parameter in a call to a fixed method and ends it with the line feed, so each
        // row varies only the parameter.
        const auto request = [&](const QByteArray &param) -> QByteArray { return call + param + "]}\n"; };

        // 260000 unclosed brackets, which the reader's depth limit must stop.
        QTest::newRow("deep nesting in a request") << request("{\"type\":\"int32\",\"value\":" + QByteArray(260000, '[')) << true;
        // Only 100 balanced levels, placed where a record's fields are read, and still refused.
        QTest::newRow("deep nesting in an object")
            << answerWith("{\"result\":[{\"type\":\"object\",\"value\":{\"type\":\"baglantiu.TSonucBilgisi\",\"fields\":"
                          + QByteArray(100, '[') + QByteArray(100, ']') + "}}]}")
            << false;
        // A row count of two billion against the single cell actually sent.
        QTest::newRow("huge row count, tiny body")
            << answerWith("{\"result\":[{\"type\":\"table\",\"columns\":[{\"name\":\"A\",\"type\":\"string\"}],"
                          "\"rowCount\":2000000000,\"data\":[[\"x\"]]}]}")
            << false;
        // data comes before rowCount and columns here, so the size check cannot depend on rowCount
        // having been read first.
        QTest::newRow("huge row count, data first")
            << request("{\"type\":\"table\",\"data\":[[1]],\"rowCount\":2147483647,\"columns\":[{\"name\":\"A\",\"type\":\"int32\"}]}")
            << true;
        // The length is given as a JSON string holding the int64 maximum.
        QTest::newRow("huge stream length") << request("{\"type\":\"stream\",\"length\":\"9223372036854775807\"}") << true;
        // NaN, nan, -inf and -Infinity are not JSON numbers; requests, answers and table cells
        // must all refuse them.
        QTest::newRow("NaN") << request("{\"type\":\"double\",\"value\":NaN}") << true;
        QTest::newRow("nan") << answerWith("{\"result\":[{\"type\":\"double\",\"value\":nan}]}") << false;
        QTest::newRow("-inf") << request("{\"type\":\"double\",\"value\":-inf}") << true;
        QTest::newRow("-Infinity in a cell")
            << answerWith("{\"result\":[{\"type\":\"table\",\"columns\":[{\"name\":\"F\",\"type\":\"double\"}],\"rowCount\":1,"
                          "\"data\":[[-Infinity]]}]}")
            << false;
        // 1e400 is valid JSON syntax but overflows a double to infinity, so it is refused as well.
        QTest::newRow("number beyond a double") << request("{\"type\":\"double\",\"value\":1e400}") << true;
        // NUL, whether raw or escaped, and the ESC control character in the next row, must not
        // pass into a string read from a request.
        QTest::newRow("raw NUL in a string") << request(QByteArray("{\"type\":\"string\",\"value\":\"PC") + '\0' + "-1\"}") << true;
        QTest::newRow("escaped NUL in a string") << request("{\"type\":\"string\",\"value\":\"PC\\u0000-1\"}") << true;
        QTest::newRow("escape character") << request("{\"type\":\"string\",\"value\":\"\\u001b[2J\"}") << true;
        // A raw 0x01 byte inside a key, not inside a value.
        QTest::newRow("raw control character in a key") << answerWith("{\"result\":[{\"type\":\"string\",\"val\x01ue\":\"x\"}]}") << false;
        QTest::newRow("control character in a record field")
            << answerWith("{\"result\":[{\"type\":\"object\",\"value\":{\"type\":\"baglantiu.TSonucBilgisi\",\"fields\":"
                          "{\"FADI\":\"A\\bB\"}}}]}")
            << false;
        // Bytes after the JSON line of a request that announces no stream.
        QTest::newRow("trailing bytes after a request") << request("{\"type\":\"string\",\"value\":\"PC-1\"}") + "xyz" << true;
        // The stream announces 2 bytes, but 3 follow.
        QTest::newRow("trailing bytes after a stream")
            << request("{\"type\":\"stream\",\"length\":2}") + "abc" << true;
        // A second JSON value, {}, on the same line after the request object.
        QTest::newRow("text after the request") << call + "{\"type\":\"string\",\"value\":\"PC-1\"}]}{}\n" << true;
    }
    void hostileInputIsRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, request);
        // The flag picks the decoder, since a request and an answer are read by different
        // functions.
        if (request)
            QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeRequest(body));
        else
            QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeResponse(body));
    }

    // CR, LF and tab survive the round trip; NUL and ESC each come back as one U+FFFD, and the
    // characters around them stay as they were.
    void textsKeepLineBreaksAndLoseOtherControlCharacters()
    {
        const QString message = QStringLiteral("Sipariş kaydedildi.\r\nNo:\t12");
        const QString withControls = QStringLiteral("A") + QChar(0) + QStringLiteral("B") + QChar(0x1b) + QStringLiteral("[2J");
        const auto out = decodeResponse(encodeResponse({WireValue::string(message), WireValue::string(withControls)}));
        QCOMPARE(out[0].toString(), message);
        QCOMPARE(out[1].toString(), QStringLiteral("A\uFFFDB\uFFFD[2J"));

        // the escapes JSON writers use for line breaks are read as before
        const auto escaped = decodeResponse(answerWith("{\"result\":[{\"type\":\"string\",\"value\":\"a\\u000d\\u000ab\\/\\\"\"}]}"));
        QCOMPARE(escaped[0].toString(), QStringLiteral("a\r\nb/\""));

        // nesting up to the limit is fine
        const int depth = JsonReader::kMaxDepth - 4;
        // depth is kMaxDepth - 4 so that, together with the answer's object, the result array and
        // the value object around it, the total stays under the limit; the extra key x is ignored
        // and the value 3 still decodes.
        const QByteArray nested = "{\"result\":[{\"type\":\"int32\",\"value\":3,\"x\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}]}";
        QCOMPARE(decodeResponse(answerWith(nested))[0].toInt32(), 3);
    }

    // A numeric record field given as the JSON string "12" must throw rather than be converted.
    void recordFieldOfWrongTypeRejected()
    {
        WireObject o;
        o.className = QStringLiteral("baglantiu.TSonucBilgisi");
        o.fields.append({QStringLiteral("FCARINO"), QJsonValue(QStringLiteral("12"))});
        QVERIFY_THROWS_EXCEPTION(ProtocolError, TSonucBilgisi::fromWire(o));
    }

    // Dates in a double: both directions, the negative side, and values a reader must refuse.
    void datesInADouble_data()
    {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<double>("wire");
        // ms is added to the time after hour and minute, so the last-millisecond row can pass
        // 59'999 ms.
        const auto at = [](int y, int m, int d, int h = 0, int min = 0, int ms = 0) {
            return QDateTime(QDate(y, m, d), QTime(h, min).addMSecs(ms));
        };
        // Day 0 is the epoch, so two days later the wire value is 2.0.
        QTest::newRow("epoch") << at(1899, 12, 30) << 0.0;
        QTest::newRow("1900-01-01") << at(1900, 1, 1) << 2.0;
        QTest::newRow("leap day") << at(2024, 2, 29) << 45351.0;
        // The fraction is the time of day: 18:00 is 0.75 of a day.
        QTest::newRow("leap day 18:00") << at(2024, 2, 29, 18) << 45351.75;
        // 23:59 is 1439/1440 of a day, or about 0.99930555555.
        QTest::newRow("a minute before midnight") << at(2026, 12, 13, 23, 59) << 46369.99930555555;
        // 86'399'999 of the 86'400'000 milliseconds in a day.
        QTest::newRow("last millisecond") << at(2026, 12, 13, 23, 59, 59'999) << 46369.0 + 86'399'999.0 / 86'400'000.0;
        // Before the epoch the time fraction moves further from zero: one day back at 06:00 is
        // -1.25, not -0.75.
        QTest::newRow("day before the epoch, 06:00") << at(1899, 12, 29, 6) << -1.25;
    }
    void datesInADouble()
    {
        QFETCH(QDateTime, dateTime);
        QFETCH(double, wire);
        QCOMPARE(toWireDate(dateTime), wire);
        // fromWireDate returns an optional, which is empty for values it refuses, as the next test
        // shows.
        QCOMPARE(fromWireDate(wire), std::optional<QDateTime>(dateTime));
    }

    void wireDatesOutsideTheCalendarAreRefused()
    {
        // NaN, both infinities and day counts far outside the accepted range must each give an
        // empty optional.
        for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e12, -1e12, 3'000'000.0})
            QVERIFY2(!fromWireDate(v), qPrintable(QString::number(v)));
        // Rounding to the millisecond may reach the next day.
        QCOMPARE(fromWireDate(45351.9999999999), std::optional<QDateTime>(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
    }

    // Expects 52 entries with 52 distinct names; findMethod accepts both the qualified and the
    // bare name, and returns null for an unknown one.
    void catalogueHasEveryMethodOnce()
    {
        const auto &cat = methodCatalogue();
        QCOMPARE(cat.size(), size_t(52));
        QSet<QString> names;
        for (const auto &m : cat)
            names.insert(m.name);
        QCOMPARE(names.size(), 52);
        const MethodSpec *belge = findMethod(QStringLiteral("TServerMethods1.BelgeIndir"));
        QVERIFY(belge);
        // BelgeIndir takes one input, its second output is a String, and its result is a Stream.
        QCOMPARE(belge->inputCount(), 1);
        QCOMPARE(belge->outputs().size(), size_t(2));
        QCOMPARE(belge->outputs()[1]->type, WireType::String);
        QCOMPARE(belge->result, WireType::Stream);
        QCOMPARE(findMethod(QStringLiteral("SepetEkle2"))->params.size(), size_t(14));
        QCOMPARE(findMethod(QStringLiteral("BuyukGetir"))->resultClass, QStringLiteral("baglantiu.TSonucBilgisi"));
        QVERIFY(!findMethod(QStringLiteral("Yok")));
    }
};

// Generates a main that runs the class without a GUI application; the moc include supplies the
// Q_OBJECT code for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCodec)
#include "tst_codec.moc"
