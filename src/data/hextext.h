#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace dovrek {

// A text that does not convert to the number it should hold.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Pictures sent as text: two hexadecimal digits per byte, either case, no separators. A text of
// odd length ends with one digit, which gives a byte of 0 to 15 ("ABC" gives 171 and 12).
// A pair that is not hexadecimal throws ConvertError naming it.
QByteArray ResimVer1(const QString &a);

} // namespace dovrek
