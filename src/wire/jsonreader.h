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

    // The calls a table's cells make for every value are inline: a 10,000-row answer has 450,000.
    Kind peek()
    {
        skipBlanks();
        if (m_p >= m_end)
            return Kind::End;
        switch (*m_p) {
        case '{': return Kind::Object;
        case '[': return Kind::Array;
        case '"': return Kind::String;
        case 't': return Kind::True;
        case 'f': return Kind::False;
        case 'n': return Kind::Null;
        default:
            if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9'))
                return Kind::Number;
            fail("unexpected character");
        }
    }
    void expect(char c)
    {
        skipBlanks();
        if (m_p >= m_end || *m_p != c)
            fail("unexpected character or end of text");
        ++m_p;
    }
    bool consumeIf(char c) // skips blanks first
    {
        skipBlanks();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    void skipBlanks()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\r' || *m_p == '\n'))
            ++m_p;
    }

    // Object members: begin with expect('{'), then while(nextMember(key)) { read value }.
    bool nextMember(std::string_view *key, bool *first);
    // Array elements: expect('['), then while(nextElement(&first)) { read value }.
    bool nextElement(bool *first)
    {
        if (consumeIf(']'))
            return false;
        if (!*first)
            expect(',');
        *first = false;
        return true;
    }

    QString readString();
    std::string_view readRawString(bool *escaped); // the text between quotes, escapes not undone
    QString stringFromRaw(std::string_view raw, bool escaped) const; // what readString makes of it
    double readDouble();
    int64_t readInt64(); // an integral JSON number
    bool readBool();
    bool readNullIf() // consumes null and answers true, else leaves the input
    {
        skipBlanks();
        if (m_end - m_p >= 4 && m_p[0] == 'n' && std::string_view(m_p, 4) == "null") {
            m_p += 4;
            return true;
        }
        return false;
    }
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
