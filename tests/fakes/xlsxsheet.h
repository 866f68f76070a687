/*
 * Reads the cells of the first worksheet of an .xlsx file for test checks, running the external
 * unzip tool to pull two XML members out of the archive. Shared strings are collected first,
 * because a cell typed "s" stores only an index into that list. The sheet is then walked element
 * by element, and the reference and type of the current c element are remembered so the v or is
 * element that follows is stored under that reference.
 */
#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace dovrek::test {

// The cells of the first sheet of an .xlsx, "A1" -> text or number as written; `types` gets each
// cell's type attribute ("s" shared string, "" number).
inline QMap<QString, QString> readSheet(const QString &file, QMap<QString, QString> *types = nullptr)
{
    const auto unzip = [&file](const QString &member) {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
        p.waitForFinished();
        return p.readAllStandardOutput();
    };
    QStringList shared;
    QXmlStreamReader ss(unzip(QStringLiteral("xl/sharedStrings.xml")));
    while (!ss.atEnd())
        if (ss.readNext() == QXmlStreamReader::StartElement && ss.name() == u"si")
            shared << ss.readElementText(QXmlStreamReader::IncludeChildElements);
    QMap<QString, QString> cells;
    QXmlStreamReader x(unzip(QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"c") {
            ref = x.attributes().value(QLatin1String("r")).toString();
            type = x.attributes().value(QLatin1String("t")).toString();
            if (types)
                types->insert(ref, type);
        } else if (x.name() == u"v") {
            const QString v = x.readElementText();
            // An index outside the shared list reads as an empty string through
            // QStringList::value, so a bad index gives an empty cell.
            cells.insert(ref, type == u"s" ? shared.value(v.toInt()) : v);
        } else if (x.name() == u"is") {
            cells.insert(ref, x.readElementText(QXmlStreamReader::IncludeChildElements));
        }
    }
    return cells;
}

} // namespace dovrek::test
