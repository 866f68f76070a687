#include "jsonwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace dovrek {

void JsonWriter::string(const QString &s)
{
    const QByteArray u = s.toUtf8();
    m_out.reserve(m_out.size() + u.size() + 2);
    m_out.append('"');
    for (const char c : u) {
        const auto uc = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            m_out.append("\\\"");
            break;
        case '\\':
            m_out.append("\\\\");
            break;
        case '\n':
            m_out.append("\\n");
            break;
        case '\r':
            m_out.append("\\r");
            break;
        case '\t':
            m_out.append("\\t");
            break;
        default:
            if (uc < 0x20) {
                static const char hex[] = "0123456789abcdef";
                const char esc[] = {'\\', 'u', '0', '0', hex[uc >> 4], hex[uc & 15], 0};
                m_out.append(esc);
            } else {
                m_out.append(c);
            }
        }
    }
    m_out.append('"');
}

void JsonWriter::latin1(const char *s)
{
    m_out.append('"');
    m_out.append(s);
    m_out.append('"');
}

void JsonWriter::number(double v)
{
    // JSON has no NaN or infinity; they travel as null.
    if (!std::isfinite(v)) {
        null();
        return;
    }
    m_out.append(QByteArray::number(v, 'g', QLocale::FloatingPointShortest));
}

void JsonWriter::value(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        string(v.toString());
        break;
    case QJsonValue::Double:
        number(v.toDouble());
        break;
    case QJsonValue::Bool:
        boolean(v.toBool());
        break;
    case QJsonValue::Array:
        m_out.append(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
        break;
    case QJsonValue::Object:
        m_out.append(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
        break;
    default:
        null();
    }
}

} // namespace dovrek
