#pragma once

#include "platform/inifile.h"

#include <QString>

#include <optional>

namespace dovrek {

// The columns a user showed or hid through a grid's column chooser, kept between runs in a plain
// INI file: one section per grid view, one "field=1" or "field=0" line per column the user touched.
class GridVisibilityStore {
public:
    explicit GridVisibilityStore(QString fileName);

    // "grid.ini" in the program's data folder.
    static QString defaultFileName();

    std::optional<bool> visible(const QString &view, const QString &column) const;
    bool setVisible(const QString &view, const QString &column, bool visible);

private:
    IniFile m_ini;
};

} // namespace dovrek
