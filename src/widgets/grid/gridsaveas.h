#pragma once

class QWidget;

namespace dovrek {

class GridView;

// "Excel Kaydet" of every window with a grid: the save dialog (filter "Excel|*.xls*"), then all
// rows of the grid as an .xlsx workbook. The file gets that extension whatever was typed (".xls"
// included), so every spreadsheet program opens it. A failure is told in an error box.
void saveGridAsExcel(const GridView &grid, QWidget *parent);

} // namespace dovrek
