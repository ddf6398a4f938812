// The search window's query: the term grid's rows taken, dropped, typed and cleared, the
// query built and run into the history, and the result display.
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

int TWRmainform::qualifierIndex() const { return KeyWordComboBox->currentIndex(); }

// Takes the dictionary's selected term into the first free query row.
void TWRmainform::SelectTermBitBtnClick() {
    const int selected = DictionGrid->currentRow();
    const QString text = selected >= 0 ? cellText(DictionGrid, selected, 1) : QString();
    if (text.isEmpty()) return;
    for (int row = 0; row < TermGrid->rowCount(); ++row) {
        if (!cellText(TermGrid, row, 0).isEmpty()) continue;
        TermGrid->setCurrentCell(row, 0);
        setCellText(TermGrid, row, 0, text);
        setCellText(TermGrid, row, 2, fromWindowText(currentPrefix_));
        setCellText(TermGrid, row, 3, QString::number(qualifierIndex()));
        clearResultDisplay();
        return;
    }
    showWarning(this, workstation_, workstation_.message(147));
}

void TWRmainform::DeleteTermBitBtnClick() {
    const int row = TermGrid->currentRow();
    if (row >= 0) setCellText(TermGrid, row, 0, QString());
    clearResultDisplay();
}

void TWRmainform::ClearTermBitBtnClick() { clearTerms(false); }

void TWRmainform::clearTerms(bool keepReferences) {
    const QString prefix = fromWindowText(currentPrefix_);
    const QString qualifier = QString::number(qualifierIndex());
    for (int row = 0; row < TermGrid->rowCount(); ++row) {
        if (!keepReferences || !cellText(TermGrid, row, 0).startsWith(QLatin1Char('#'))) {
            setCellText(TermGrid, row, 0, QString());
        }
        setCellText(TermGrid, row, 1, QString());
        setCellText(TermGrid, row, 2, prefix);
        setCellText(TermGrid, row, 3, qualifier);
    }
    TermGrid->setCurrentCell(0, 0);
    clearResultDisplay();
}

void TWRmainform::KeyWordComboBoxChange() {
    const QString qualifier = QString::number(qualifierIndex());
    for (int row = 0; row < TermGrid->rowCount(); ++row) {
        if (!cellText(TermGrid, row, 0).isEmpty()) setCellText(TermGrid, row, 3, qualifier);
    }
    clearResultDisplay();
    RunQueryBitBtn->setFocus();
}

// Typing into the query needs a search type, whose prefix the typed term gets; F2 would
// open the cell's editor for typing as well.
bool TWRmainform::TermGridKeyDown(QKeyEvent* event) const {
    return !searchTypeSelected() && (isTypedCharacter(event) || event->key() == Qt::Key_F2);
}

bool TWRmainform::TermGridDragOver(const QObject* source, int row) const {
    if (row < 0 || row >= TermGrid->rowCount()) return false;
    if (source == DictionGrid) {
        const int selected = DictionGrid->currentRow();
        return selected >= 0 && !cellText(DictionGrid, selected, 0).isEmpty();
    }
    if (source == QueryGrid) {
        const int selected = QueryGrid->currentRow();
        return selected >= 0 && history_.numbered(selected);
    }
    return false;
}

// A dropped row replaces whatever the query row held: a dictionary term, or a reference
// "#N" to the history's query N.
void TWRmainform::TermGridDragDrop(const QObject* source, int row) {
    if (!TermGridDragOver(source, row)) return;
    TermGrid->setCurrentCell(row, 0);
    setCellText(TermGrid, row, 2, fromWindowText(currentPrefix_));
    setCellText(TermGrid, row, 3, QString::number(qualifierIndex()));
    clearResultDisplay();
    const QString text =
        source == QueryGrid
            ? QLatin1Char('#') + fromWindowText(history_.row(QueryGrid->currentRow()).number)
            : fromWindowText(trimRightBlanks(toWindowText(cellText(DictionGrid, DictionGrid->currentRow(), 1))));
    setCellText(TermGrid, row, 0, text);
}

bool TWRmainform::TermGridDragEvent(QEvent* event) {
    auto* drag = static_cast<QDropEvent*>(event);
    // A drag is let in whenever its source may drop somewhere (a refused enter would get
    // no moves); the row under the mouse then decides at every move.
    const int row = event->type() == QEvent::DragEnter ? 0 : TermGrid->rowAt(drag->position().toPoint().y());
    if (!TermGridDragOver(drag->source(), row)) {
        event->ignore();
        return true;
    }
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    if (event->type() == QEvent::Drop) TermGridDragDrop(drag->source(), row);
    return true;
}

void TWRmainform::showResultCount(int count) {
    RezultLabel0->setText(workstation_.message(49));
    RezultLabel0->adjustSize();
    RezultLabel->setText(QString::number(count));
    RezultLabel->adjustSize();
    QLabel* shown = count != 0 ? HappyImage : SadImage;
    (count != 0 ? SadImage : HappyImage)->hide();
    shown->move(RezultLabel->geometry().right() + 1 + 5, shown->y());
    shown->show();
}

void TWRmainform::clearResultDisplay() {
    RezultLabel0->clear();
    RezultLabel->clear();
    HappyImage->hide();
    SadImage->hide();
}

BuiltQuery TWRmainform::buildQuery() {
    QueryInput input;
    for (int row = 0; row < TermGrid->rowCount(); ++row) {
        input.rows.push_back({toWindowText(cellText(TermGrid, row, 0)), toWindowText(cellText(TermGrid, row, 2)),
                              toWindowText(cellText(TermGrid, row, 3))});
    }
    input.operatorIndex = checkedItem(LogicGroup);
    input.truncationIndex = checkedItem(TrancGroup);
    input.searchTypeIndex = typeIndex_;
    input.dictionaryKind = currentKind_;
    input.searchTypeName = typeIndex_ >= 0 ? toWindowText(SearchTypeComboBox->itemText(typeIndex_)) : std::string();
    input.expandWordForms = searchTypes_.expandWordForms;
    for (const ScopeQualifier& qualifier : searchTypes_.qualifiers)
        input.scopes.push_back({qualifier.name, qualifier.value});
    input.scopeIndex = qualifierIndex();
    for (int i = 0; i < 3; ++i) input.operatorWords[i] = workstation_.settings.messages.text(37 + i);
    input.scopeWord = workstation_.settings.messages.text(637);
    input.history = [this](const std::string& number) -> std::optional<void*> {
        const std::optional<TIntList*> results = history_.results(number);
        if (!results) return std::nullopt;
        return *results;
    };
    // Keywords are expanded to their word forms when the catalogue names a morphology
    // database; without one they are searched as typed.
    std::optional<DeflexWordForms> wordForms;
    if (workstation_.databases.space2 != 0) {
        wordForms.emplace(workstation_.databases.application, workstation_.databases.space2,
                          workstation_.settings.conversionSwitch);
        input.wordForms = &*wordForms;
    }

    BuiltQuery query = veskoudc::buildQuery(input);
    // The reader sees the stems that the keywords became.
    for (int row = 0; row < TermGrid->rowCount(); ++row) {
        const QString text = fromWindowText(query.texts[static_cast<size_t>(row)]);
        if (text != cellText(TermGrid, row, 0)) setCellText(TermGrid, row, 0, text);
    }
    return query;
}

// Runs the query of the term grid into the next free row of the history: the progress
// window searches while it is shown, and the row keeps the result list it filled.
void TWRmainform::RunQueryBitBtnClick() {
    TMySearchForm* progress = progressWindow();
    progress->setWindowTitle(tr("Выполняется поиск..."));
    emit queryStarted();
    bool termsGiven = false;
    for (int row = 0; row < TermGrid->rowCount(); ++row) termsGiven = termsGiven || !cellText(TermGrid, row, 0).isEmpty();
    if (!termsGiven) {
        showWarning(this, workstation_, workstation_.message(148));
        return;
    }
    const int row = history_.firstFree();
    if (row < 0) {
        showWarning(this, workstation_, workstation_.message(144));
        return;
    }
    {
        // The row is not numbered yet: the reader's selection rule would refuse it.
        const QSignalBlocker blocker(QueryGrid);
        QueryGrid->setCurrentCell(row, 0);
    }
    history_.begin(row, {});
    showHistoryRow(row);

    progress->clearLines();
    const BuiltQuery query = buildQuery();
    history_.begin(row, query.description);
    showHistoryRow(row);
    for (const SearchLine& line : query.lines) progress->addLine(line.text, static_cast<TIntList*>(line.results));
    const CatalogueEntry* searched =
        workstation_.databases.catalogue.empty() ? nullptr : &workstation_.databases.catalogue.front();
    progress->setPathStem(searched ? searched->invertedDirectory + searched->name : std::string());
    progress->setOperator(checkedItem(LogicGroup));
    progress->setBitStep(SearchRun::kBitStep);
    auto results = std::make_unique<TIntList>();
    progress->setResultList(results.get());
    progress->exec();

    emit mfnsFound(std::vector<int32_t>(results->Items(), results->Items() + results->Count()));
    history_.finish(row, workstation_.databases.currentName, std::move(results));
    showHistoryRow(row);
    QueryGrid->setCurrentCell(row, 0);
    showResultCount(history_.row(row).count);
}

}  // namespace veskoudc
