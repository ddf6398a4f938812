// The grids of the search side: a QTableWidget set up as the windows' grids look and behave
// (a header row, rows of one height, no row numbers, no sorting or resizing by the reader).
#pragma once

#include <QString>
#include <QStringList>

class QTableWidget;
class QWidget;

namespace veskoudc {

// A grid control named name (kind Grid) with rows rows below its header row of the texts
// headers, every row and the header rowHeight pixels high, cells not editable, whole rows
// selected one at a time and columns scrolled pixel by pixel.
QTableWidget* makeGrid(QWidget* parent, const char* name, int rows, const QStringList& headers, int rowHeight);

// Makes column of grid width pixels wide, or wider when its header text needs more in the
// header's font (the sizes of the design suit the fonts they were made with; a face with
// wider letters must not cut the header).
void setColumnWidthForHeader(QTableWidget* grid, int column, int width);

// The text of a cell, empty where the cell has no item.
QString cellText(const QTableWidget* grid, int row, int column);
// Sets the text of a cell, making its item when it has none.
void setCellText(QTableWidget* grid, int row, int column, const QString& text);

// Paints column of grid as a fixed column: in the colour of the header, without the
// selection that the row's other cells show.
void showAsFixedColumn(QTableWidget* grid, int column);

}  // namespace veskoudc
