#pragma once

#include "tabledata.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

namespace dovrek {

class Dataset;

class DatasetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A field of the dataset: a handle on one column, reading and writing the current record.
class Field {
public:
    Field(Dataset *ds, int index)
        : m_ds(ds)
        , m_index(index)
    {
    }

    const QString &fieldName() const;
    FieldType dataType() const;
    int index() const { return m_index; }

    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &f) { m_displayFormat = f; }

    bool isNull() const;
    QVariant value() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    QString asString() const;
    QString displayText() const; // honours the display format

    // Writes need the dataset in edit state.
    void setValue(const QVariant &v);
    void setAsInteger(int v) { setValue(v); }
    void setAsFloat(double v) { setValue(v); }
    void setAsString(const QString &v) { setValue(v); }

private:
    Dataset *m_ds;
    int m_index;
    QString m_displayFormat;
};

// What a view learns from its dataset; never called while the controls are disabled.
class DatasetObserver {
public:
    virtual ~DatasetObserver() = default;
    virtual void datasetReset() = 0;      // content or structure replaced
    virtual void recordChanged(int row) = 0; // one record posted
};

// In-memory dataset: typed columns, a cursor, edit and post, display formats.
// Not thread-safe: a worker may fill it only while no view is attached and its controls are disabled.
class Dataset {
public:
    Dataset();
    ~Dataset();
    Dataset(const Dataset &) = delete;
    Dataset &operator=(const Dataset &) = delete;

    // Loads a whole table, replacing structure and records; the cursor goes to the first record.
    void load(const TableData &table);
    void load(TableData &&table);
    void close();
    bool active() const { return m_active; }
    void emptyDataSet(); // keeps structure, drops records

    int recordCount() const { return m_table.rowCount; }
    int fieldCount() const { return int(m_fields.size()); }
    Field *fields(int i) { return m_fields[size_t(i)].get(); }
    Field *findField(const QString &name);
    Field &fieldByName(const QString &name); // throws DatasetError

    // Cursor; recNo is 0-based, -1 when empty.
    int recNo() const { return m_recNo; }
    void setRecNo(int row);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool locate(const QString &fieldName, const QVariant &value);

    void edit();
    void post();
    bool editing() const { return m_editing; }

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    void addObserver(DatasetObserver *o);
    void removeObserver(DatasetObserver *o);

    const TableData &table() const { return m_table; }
    const Column &column(int i) const { return m_table.columns[size_t(i)]; }
    QVariant valueAt(int row, int col) const { return column(col).variantAt(row); }
    QString displayTextAt(int row, int col) const;
    bool setValueAt(int row, int col, const QVariant &v); // direct write plus notification

private:
    friend class Field;
    std::vector<std::pair<QString, QString>> displayFormats() const; // field name, format
    void rebuildFields(const std::vector<std::pair<QString, QString>> &formats);
    void notifyReset();
    void notifyRecord(int row);

    TableData m_table;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<DatasetObserver *> m_observers;
    int m_recNo = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_active = false;
    bool m_editing = false;
    int m_disableCount = 0;
    bool m_resetPending = false;
};

} // namespace dovrek
