#pragma once

#include <QJsonValue>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <string_view>

namespace dovrek {

// A pull reader over compact JSON. Tables are decoded straight into typed columns with it,
// without building a document first (a document of a 10,000-row answer costs several times more).
// Every error raises ProtocolError. The input may be hostile: nesting is limited, numbers must be
// finite JSON numbers, and strings may hold no control character other than tab, line feed and
// carriage return (escaped).
class JsonReader {
public:
    JsonReader(const char *begin, const char *end)
        : m_p(begin)
        , m_end(end)
    {
    }

    enum class Kind { Object, Array, String, Number, True, False, Null, End };

    Kind peek();
    void expect(char c);
    bool consumeIf(char c); // skips blanks first
    void skipBlanks();

    // Object members: begin with expect('{'), then while(nextMember(key)) { read value }.
    bool nextMember(std::string_view *key, bool *first);
    // Array elements: expect('['), then while(nextElement(&first)) { read value }.
    bool nextElement(bool *first);

    QString readString();
    std::string_view readRawString(bool *escaped); // the text between quotes, escapes not undone
    double readDouble();
    int64_t readInt64(); // an integral JSON number
    bool readBool();
    bool readNullIf(); // consumes null and answers true, else leaves the input
    void skipValue();
    QJsonValue readValue(); // any value as a document node (small values only)

    const char *pos() const { return m_p; }
    void setPos(const char *p) { m_p = p; }
    qsizetype remaining() const { return m_end - m_p; }

    // Arrays and objects inside one another; the codec's own shapes need fewer than ten.
    static constexpr int kMaxDepth = 64;

    [[noreturn]] void fail(const char *what) const;

private:
    struct Nested;

    const char *m_p;
    const char *m_end;
    int m_depth = 0;
};

} // namespace dovrek
