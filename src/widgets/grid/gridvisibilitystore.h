#pragma once

#include "platform/inifile.h"

#include <QString>

#include <optional>

namespace dovrek {

// The columns a user showed or hid through a grid's column chooser, kept between runs in a plain
// INI file: one section per grid view, one "field=1" or "field=0" line per column the user touched,
// and "compactRows=1" once the user chose compact rows.
class GridVisibilityStore {
public:
    explicit GridVisibilityStore(QString fileName);

    // "grid.ini" in the program's data folder.
    static QString defaultFileName();

    std::optional<bool> visible(const QString &view, const QString &column) const;
    bool setVisible(const QString &view, const QString &column, bool visible);

    std::optional<bool> compactRows(const QString &view) const;
    bool setCompactRows(const QString &view, bool on);

private:
    IniFile m_ini;
};

} // namespace dovrek
