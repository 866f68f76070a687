#pragma once

class QWidget;

namespace dovrek {

class GridView;

// "Excel Kaydet" of every list: the save dialog ("Excel|*.xls*"), then the whole grid, all rows,
// groups expanded, values in their own types. The workbook is of the current kind: whatever
// extension was typed, the file gets ".xlsx", so every spreadsheet program opens it. A cancelled
// dialog does nothing; a file that cannot be written is told.
void exportGridToExcel(const GridView &grid, QWidget *window);

} // namespace dovrek
