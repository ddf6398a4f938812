/*
 * Builds and fills the grids of the search side. makeGrid sets a QTableWidget up once;
 * setColumnWidthForHeader and showAsFixedColumn then shape single columns, and cellText and
 * setCellText read and write single cells, tolerating or creating missing items so callers need
 * not check. FixedColumnDelegate draws a column in the header's colour.
 */
#include "search/grids.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>

#include "shell/controls.h"

namespace veskoudc {

namespace {
// Paints its cells on the palette's button colour and drops the selected and focus states, so the
// cell of a selected row in this column stays looking like the header instead of highlighted.
class FixedColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->fillRect(option.rect, option.palette.button());
        QStyleOptionViewItem fixed(option);
        fixed.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, fixed, index);
    }
};
}  // namespace

QTableWidget* makeGrid(QWidget* parent, const char* name, int rows, const QStringList& headers, int rowHeight) {
    auto* grid = makeControl<QTableWidget>(parent, name, ControlKind::Grid);
    grid->setColumnCount(static_cast<int>(headers.size()));
    grid->setRowCount(rows);
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    // Without this the vertical header's own minimum could keep rows taller than a small
    // rowHeight.
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = grid->horizontalHeader();
    // Lets columns be narrowed down to zero width.
    header->setMinimumSectionSize(0);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFixedHeight(rowHeight + 1);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->setWordWrap(false);
    grid->setTabKeyNavigation(false);
    return grid;
}

void setColumnWidthForHeader(QTableWidget* grid, int column, int width) {
    // Example: a design width of 40 with a header text that needs 55 gives 55; a design width
    // wider than the hint is kept.
    grid->setColumnWidth(column, std::max(width, grid->horizontalHeader()->sectionSizeHint(column)));
}

void showAsFixedColumn(QTableWidget* grid, int column) {
    // The delegate is parented to the grid, which deletes it with itself.
    grid->setItemDelegateForColumn(column, new FixedColumnDelegate(grid));
}

QString cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void setCellText(QTableWidget* grid, int row, int column, const QString& text) {
    if (QTableWidgetItem* item = grid->item(row, column)) {
        item->setText(text);
    } else {
        grid->setItem(row, column, new QTableWidgetItem(text));
    }
}

}  // namespace veskoudc
