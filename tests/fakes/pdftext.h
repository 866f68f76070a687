#pragma once

// The text of a PDF as pdftotext (poppler-utils, install-deps.sh) reads it: what a person could
// search and copy in the document.

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace dovrek::test {

inline bool pdfTextAvailable() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

inline QString pdfText(const QByteArray &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-"), QStringLiteral("-")});
    p.write(pdf);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace dovrek::test
