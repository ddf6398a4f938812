// The search window's history of queries (QueryHistory) in QueryGrid: its rows shown,
// taken back into the query as "#N", deleted, and the rows the reader may select.
#include "search/search_window.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QValidator>
#include <functional>

#include "search/grids.h"
#include "search/int_list.h"
#include "search/progress_window.h"
#include "search/word_forms.h"
#include "search/pictures.h"
#include "search/popup_commands.h"
#include "base/text_helpers.h"
#include "shell/command_guard.h"
#include "shell/controls.h"
#include "shell/message_box.h"
#include "shell/workstation.h"
#include "search/search_window_parts.h"

namespace veskoudc {

using namespace search_window_parts;

QString TWRmainform::currentQueryText() const {
    const int row = QueryGrid->currentRow();
    return row >= 0 && row < history_.rowCount() ? fromWindowText(history_.row(row).description) : QString();
}

// A row of the history in QueryGrid: the number, the database, the count and the
// description; an unused row shows nothing.
void TWRmainform::showHistoryRow(int row) {
    const QueryHistory::Row& shown = history_.row(row);
    const bool numbered = history_.numbered(row);
    setCellText(QueryGrid, row, 0, fromWindowText(shown.number));
    setCellText(QueryGrid, row, 1, fromWindowText(shown.database));
    setCellText(QueryGrid, row, 2, numbered ? QString::number(shown.count) : QString());
    setCellText(QueryGrid, row, 3, fromWindowText(shown.description));
}

void TWRmainform::showHistory() {
    for (int row = 0; row < history_.rowCount(); ++row) showHistoryRow(row);
}

// Takes the selected history row's query into the first free row of the term grid as
// the reference "#N".
void TWRmainform::SelectQueryBitBtnClick() {
    const int selected = QueryGrid->currentRow();
    if (selected < 0 || !history_.numbered(selected)) return;
    const QString number = fromWindowText(history_.row(selected).number);
    for (int row = 0; row < TermGrid->rowCount(); ++row) {
        if (!cellText(TermGrid, row, 0).isEmpty()) continue;
        setCellText(TermGrid, row, 0, QLatin1Char('#') + number);
        setCellText(TermGrid, row, 2, fromWindowText(currentPrefix_));
        setCellText(TermGrid, row, 3, QString::number(qualifierIndex()));
        TermGrid->setCurrentCell(row, 0);
        clearResultDisplay();
        return;
    }
    showWarning(this, workstation_, workstation_.message(147));
}

// Empties the history, freeing its result lists, and with it the term grid: no reference
// may outlive the query it names.
void TWRmainform::DeleteQueryBitBtnClick() {
    history_.clear();
    showHistory();
    QueryGrid->setCurrentCell(0, 0);
    clearTerms(false);
}

// The history is not typed into: a typed key would otherwise select a row by its text.
bool TWRmainform::QueryGridKeyDown(QKeyEvent* event) const {
    return isTypedCharacter(event) || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
}

// Only rows that hold a query can be selected, and the first row.
void TWRmainform::QueryGridSelectCell(int row, int previousRow) {
    if (row <= 0 || history_.numbered(row)) return;
    const QSignalBlocker blocker(QueryGrid);
    QueryGrid->setCurrentCell(previousRow >= 0 ? previousRow : 0, 0);
}

}  // namespace veskoudc
