/*
 * Writes a grid's rows to an .xlsx workbook with libxlsxwriter. exportXlsx opens the workbook in
 * constant-memory mode, then drives a Writer that holds the current sheet row: captions first,
 * then records, group titles and summaries in the order they are called, each call moving down one
 * row. In its constructor the Writer decides once per exported column whether its field shows as
 * money. For each cell it writes numbers, booleans and dates as native values and other values as
 * display text. The file is finished, and a write error reported, only by workbook_close.
 */
#include "gridexport.h"

#include "data/money.h"
#include "widgets/grid/gridmodel.h"

#include <QDate>
#include <QDateTime>

#include <xlsxwriter.h>

namespace dovrek {

namespace {

class Writer {
public:
    // One worksheet and five cell formats are made once and shared by every cell written.
    Writer(const GridExportData &d, lxw_workbook *wb)
        : m_d(d)
        , m_ws(workbook_add_worksheet(wb, "Sayfa1"))
    {
        m_bold = workbook_add_format(wb);
        format_set_bold(m_bold);
        m_money = workbook_add_format(wb);
        format_set_num_format(m_money, "#,##0.00");
        m_boldMoney = workbook_add_format(wb);
        format_set_num_format(m_boldMoney, "#,##0.00");
        format_set_bold(m_boldMoney);
        m_date = workbook_add_format(wb);
        format_set_num_format(m_date, "dd.mm.yyyy");
        m_dateTime = workbook_add_format(wb);
        format_set_num_format(m_dateTime, "dd.mm.yyyy hh:mm:ss");
        // m_isMoney gets one entry per exported column; a column without a field, or a model
        // without a dataset, counts as not money.
        for (size_t i = 0; i < d.columns.size(); ++i) {
            const int field = d.model->fieldIndex(d.columns[i]);
            m_isMoney.push_back(field >= 0 && d.model->dataset()
                                && d.model->dataset()->fields(field)->displayFormat() == kMoneyFormat);
        }
    }

    void columnsAndCaptions()
    {
        for (size_t i = 0; i < m_d.columns.size(); ++i) {
            const lxw_col_t col = lxw_col_t(i);
            // Excel widths are in characters of about 7 pixels.
            const int px = i < m_d.columnWidths.size() ? m_d.columnWidths[i] : 84;
            // 84 px gives 12 characters; the clamp turns 14 px into 4 and 1000 px into 120.
            worksheet_set_column(m_ws, col, col, qBound(4.0, px / 7.0, 120.0), nullptr);
        }
        for (size_t i = 0; i < m_d.columns.size(); ++i) {
            const GridColumn &c = m_d.model->column(m_d.columns[i]);
            // Captions are bold; an empty caption writes no cell at all.
            string(lxw_col_t(i), c.shownCaption(), m_bold);
        }
        ++m_row;
    }

    void record(int datasetRow)
    {
        for (size_t i = 0; i < m_d.columns.size(); ++i)
            cell(lxw_col_t(i), datasetRow, m_d.columns[i], m_isMoney[i]);
        ++m_row;
    }

    void title(const QString &text)
    {
        string(0, text, m_bold);
        ++m_row;
    }

    // A column without a summary stays empty; a Count is bold but never money-formatted, so a
    // count of 3 is not shown as 3.00.
    void summaries(const std::vector<int> &rows)
    {
        for (size_t i = 0; i < m_d.columns.size(); ++i) {
            const int column = m_d.columns[i];
            if (const auto v = columnSummary(*m_d.model, column, rows)) {
                const bool count = m_d.model->column(column).footer == FooterSummary::Count;
                worksheet_write_number(m_ws, m_row, lxw_col_t(i), *v, !count && m_isMoney[i] ? m_boldMoney : m_bold);
            }
        }
        ++m_row;
    }

private:
    void string(lxw_col_t col, const QString &text, lxw_format *format)
    {
        if (!text.isEmpty())
            worksheet_write_string(m_ws, m_row, col, text.toUtf8().constData(), format);
    }

    void cell(lxw_col_t col, int datasetRow, int column, bool money)
    {
        const GridModel &m = *m_d.model;
        // A column without a dataset field writes the model's display text.
        if (m.fieldIndex(column) < 0) {
            string(col, m.displayText(datasetRow, column), nullptr);
            return;
        }
        const QVariant v = m.rawValue(datasetRow, column);
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            return; // null: an empty cell
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            // All three numeric types go out as doubles; money columns get the two-decimal format,
            // others Excel's general format.
            worksheet_write_number(m_ws, m_row, col, v.toDouble(), money ? m_money : nullptr);
            return;
        case QMetaType::Bool:
            worksheet_write_boolean(m_ws, m_row, col, v.toBool(), nullptr);
            return;
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
            worksheet_write_datetime(m_ws, m_row, col, &dt, m_date);
            return;
        }
        case QMetaType::QDateTime: {
            const QDateTime t = v.toDateTime();
            const QDate d = t.date();
            const QTime tm = t.time();
            // Milliseconds become fractional seconds: 12:30:05.250 writes second 5.25.
            lxw_datetime dt{d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second() + tm.msec() / 1000.0};
            worksheet_write_datetime(m_ws, m_row, col, &dt, m_dateTime);
            return;
        }
        case QMetaType::QByteArray:
            return; // pictures and other bytes have no cell value
        default:
            // Strings and every other type fall back to the display text, not the raw value.
            string(col, m.displayText(datasetRow, column), nullptr);
        }
    }

    const GridExportData &m_d;
    lxw_worksheet *m_ws;
    lxw_row_t m_row = 0;
    lxw_format *m_bold = nullptr;
    lxw_format *m_money = nullptr;
    lxw_format *m_boldMoney = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_dateTime = nullptr;
    std::vector<bool> m_isMoney;
};

} // namespace

bool exportXlsx(const GridExportData &data, const QString &fileName, QString *error)
{
    // Without a model nothing is created on disk.
    if (!data.model) {
        if (error)
            *error = QStringLiteral("Tablo yok");
        return false;
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go straight to disk: 100,000 rows need no big buffer
    const QByteArray path = fileName.toUtf8();
    // The path goes over as UTF-8; a null workbook means the file could not be created.
    lxw_workbook *wb = workbook_new_opt(path.constData(), &options);
    if (!wb) {
        if (error)
            *error = QStringLiteral("Dosya oluşturulamadı: ") + fileName;
        return false;
    }
    // Constant-memory mode needs rows written in rising order, and Writer only ever moves its row
    // forward.
    Writer w(data, wb);
    w.columnsAndCaptions();
    // Each group writes its title (from groupTitles by position, else the group's text), its rows,
    // then its summary; a summary over all rows follows either way when footer is set.
    if (data.grouped) {
        for (size_t i = 0; i < data.groups.size(); ++i) {
            const GridGroup &g = data.groups[i];
            w.title(i < data.groupTitles.size() ? data.groupTitles[i] : g.text);
            for (int r : g.rows)
                w.record(r);
            if (data.footer)
                w.summaries(g.rows);
        }
    } else {
        for (int r : data.rows)
            w.record(r);
    }
    if (data.footer)
        w.summaries(data.rows);
    // Only here is the file completed; a failure's code becomes the message through lxw_strerror.
    const lxw_error result = workbook_close(wb);
    if (result != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    return true;
}

} // namespace dovrek
