#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace dovrek {

// Appends compact JSON to a buffer; keeps the order it is given, which QJsonObject would not.
class JsonWriter {
public:
    explicit JsonWriter(QByteArray &out)
        : m_out(out)
    {
    }
    void raw(const char *s) { m_out.append(s); }
    void raw(char c) { m_out.append(c); }
    void string(const QString &s);
    void latin1(const char *s); // a key or a literal without characters to escape
    void number(qint64 v);
    void number(double v);
    void boolean(bool v) { m_out.append(v ? "true" : "false"); }
    void null() { m_out.append("null"); }
    void value(const QJsonValue &v);

private:
    QByteArray &m_out;
};

} // namespace dovrek
