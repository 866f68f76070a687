#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class QIODevice;

namespace dovrek::server {

// A server document (a receipt, a report, a form) written as PDF from top to bottom, page by
// page, straight into the device: each block is laid out once, where it falls, and a table breaks
// onto a new page with its header repeated, so a long report costs time in proportion to its
// rows. Text is real text in an embedded font (DejaVu Sans, carried in the server), so Turkish
// letters can be searched and copied.
//
// Needs a QGuiApplication (the server runs one on the offscreen platform); may run on any thread,
// one document per thread at a time.
class PdfDocument {
public:
    struct Column {
        QString caption;
        double share = 1;        // of the page width, relative to the other columns
        bool rightAligned = false;
    };

    // A4 portrait; `title` goes into the document's information and the page header.
    PdfDocument(QIODevice *out, const QString &title);
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    void heading(const QString &text);                                   // large, bold
    void paragraph(const QString &text, bool bold = false);             // wrapped to the width
    void fields(const std::vector<std::pair<QString, QString>> &pairs); // "caption: value" lines
    void beginTable(std::vector<Column> columns);
    void row(const QStringList &cells); // a cell too wide for its column is shortened with "…"
    void endTable();
    void totals(const std::vector<std::pair<QString, QString>> &pairs); // right-aligned, the last bold
    void space(double millimetres);

    // Ends the last page; false when the device could not be written.
    bool finish();
    int pageCount() const;

    // Whether documents can be rendered in this process (a QGuiApplication exists).
    static bool available();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace dovrek::server
