// The search window's search types and dictionary: loading the types, choosing one, the
// key field, the pager's rows in DictionGrid and its paging.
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

namespace {

// The design width of the term column of a dictionary with explanations.
constexpr int kTermColumnWidthWithExplanations = 56;
// The message that tells why a typed character was refused.
constexpr int kRefusedCharacterMessage = 19;

}  // namespace

// Loads the search types of the database into the search-type selector and the scope
// qualifiers into their selector, replacing the window's first items, and selects the
// first type.
void TWRmainform::loadSearchTypes() {
    searchTypes_ = readSearchTypes(workstation_.databases.searchTypeSource);
    {
        const QSignalBlocker typesQuiet(SearchTypeComboBox);
        const QSignalBlocker scopesQuiet(KeyWordComboBox);
        SearchTypeComboBox->clear();
        for (const SearchType& type : searchTypes_.types) SearchTypeComboBox->addItem(fromWindowText(type.name));
        if (searchTypes_.complexSearch) SearchTypeComboBox->addItem(workstation_.message(306));
        if (searchTypes_.sequentialSearch) SearchTypeComboBox->addItem(workstation_.message(307));
        KeyWordComboBox->clear();
        for (const ScopeQualifier& qualifier : searchTypes_.qualifiers) {
            KeyWordComboBox->addItem(fromWindowText(qualifier.name));
        }
        SearchTypeComboBox->setCurrentIndex(SearchTypeComboBox->count() > 0 ? 0 : -1);
    }
    if (SearchTypeComboBox->count() > 0) SearchTypeComboBoxChange();
}

// The search type in the selector becomes current: its qualifier rule, its key, its
// prefix and kind with the dictionary's columns and explanations, the query rows emptied
// except references, and the dictionary shown from the key.
void TWRmainform::SearchTypeComboBoxChange() {
    const int index = SearchTypeComboBox->currentIndex();
    typeIndex_ = index;
    {
        // The qualifier selector is only set here, not chosen by the reader.
        const QSignalBlocker quiet(KeyWordComboBox);
        KeyWordComboBox->setEnabled(index <= 0);
        // A disabled selector keeps its items for the next time keywords are chosen, but
        // shows none: the query rows get the index -1.
        KeyWordComboBox->setCurrentIndex(index <= 0 && KeyWordComboBox->count() > 0 ? 0 : -1);
    }
    {
        // The key set with the type: the dictionary is filled once the type is current.
        const QSignalBlocker quiet(FindKeyEdit);
        FindKeyEdit->setText(index == 1 ? QStringLiteral("0") : QString());
    }

    const bool listed = index >= 0 && static_cast<size_t>(index) < searchTypes_.types.size();
    const SearchType* type = listed ? &searchTypes_.types[static_cast<size_t>(index)] : nullptr;
    // Complex and sequential search (and the first items while no database is open) have
    // no prefix and no dictionary: their terms are typed into the query.
    currentPrefix_ = type ? type->prefix : std::string();
    currentKind_ = type ? type->dictionaryKind : NoDictionary;
    if (dictionaryUsed()) {
        setDictionaryColumns(currentKind_);
        std::vector<std::string> menu;
        if (currentKind_ == ExplainedDictionary) {
            menu = readMenuList(workstation_.databases.catalogue.empty()
                                    ? std::string()
                                    : workstation_.databases.catalogue[0].databaseDirectory,
                                type->menuFile, workstation_.settings.conversionSwitch);
        }
        pager_->setSearchType(currentPrefix_, std::move(menu));
    } else {
        // A type without a dictionary shows none: rows of another type's prefix would be
        // taken into the query with this type's prefix.
        pager_->setSearchType(currentPrefix_, {});
        showDictionary();
    }
    clearTerms(true);
    if (dictionaryUsed()) refillDictionary();
}

// Kind 0: the term as wide as the grid; kind 1: the term narrow and the explanation as
// wide as the grid.
void TWRmainform::setDictionaryColumns(int kind) {
    DictionGrid->setColumnHidden(2, kind != ExplainedDictionary);
    if (kind == ExplainedDictionary) setColumnWidthForHeader(DictionGrid, 1, kTermColumnWidthWithExplanations);
    setWideColumn(DictionGrid, kind == ExplainedDictionary ? 2 : 1);
}

void TWRmainform::FindKeyEditChange() { refillDictionary(); }

void TWRmainform::refillDictionary() {
    if (!dictionaryUsed()) return;
    {
        const BusyCursor busy;
        pager_->refill(toWindowText(FindKeyEdit->text()));
    }
    showDictionary();
    if (pager_->rows().front().filled) {
        DictionGrid->setCurrentCell(0, 1);
    } else {
        DictionGrid->setCurrentCell(-1, -1);
    }
}

// Puts the pager's rows into the grid and its button states onto the buttons. Only rows
// that show a term can be selected or dragged.
void TWRmainform::showDictionary() {
    const std::vector<DictionaryRow>& rows = pager_->rows();
    if (DictionGrid->rowCount() != pager_->rowCount()) DictionGrid->setRowCount(pager_->rowCount());
    for (int r = 0; r < pager_->rowCount(); ++r) {
        const DictionaryRow& row = rows[static_cast<size_t>(r)];
        const QString texts[3] = {row.filled ? QString::number(row.count) : QString(), fromWindowText(row.text),
                                  fromWindowText(row.explanation)};
        const Qt::ItemFlags flags =
            row.filled ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
        for (int column = 0; column < 3; ++column) {
            setCellText(DictionGrid, r, column, texts[column]);
            DictionGrid->item(r, column)->setFlags(flags);
        }
    }
    PrevButton->setEnabled(pager_->canPageBack());
    NextButton->setEnabled(pager_->canPageForward());
}

void TWRmainform::PrevButtonClick() {
    pager_->pageBack();
    showDictionary();
}

void TWRmainform::NextButtonClick() {
    {
        const BusyCursor busy;
        pager_->pageForward();
    }
    showDictionary();
}

// Page Up and Page Down page by a page's worth of rows (the pager's pageUp and pageDown:
// the paging buttons' steps repeated); Up on the first row and Down on the last page by
// one row. Typed characters, Backspace and Delete do nothing here (Qt would jump to a
// row starting with the character).
bool TWRmainform::DictionGridKeyDown(QKeyEvent* event) {
    const int row = DictionGrid->currentRow();
    switch (event->key()) {
        case Qt::Key_PageUp:
            pager_->pageUp();
            showDictionary();
            return true;
        case Qt::Key_PageDown: {
            const BusyCursor busy;
            pager_->pageDown();
            showDictionary();
            return true;
        }
        case Qt::Key_Up:
            if (row != 0 || !PrevButton->isEnabled()) return false;
            PrevButton->click();
            return true;
        case Qt::Key_Down:
            if (row != DictionGrid->rowCount() - 1 || !NextButton->isEnabled()) return false;
            NextButton->click();
            return true;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            return true;
        default:
            return isTypedCharacter(event);
    }
}

// The grid shows as many whole rows as its height holds, and the pixels left over go one
// each to the rows from the top, so that the rows fill it to its bottom edge. The
// dictionary is then read again from the first term shown.
void TWRmainform::DictionGridResize() {
    const int height = DictionGrid->viewport()->height();
    const int rowHeight = DictionGrid->verticalHeader()->defaultSectionSize();
    const int rows = rowHeight > 0 ? height / rowHeight : 0;
    if (rows >= 1) {
        pager_->setRowCount(rows);
        showDictionary();
        const int leftover = height - rows * rowHeight;
        for (int r = 0; r < rows; ++r) {
            DictionGrid->setRowHeight(r, rowHeight + leftover / rows + (r < leftover % rows ? 1 : 0));
        }
    }
    if (!dictionaryUsed()) return;
    const QString first = fromWindowText(pager_->rows().front().text);
    if (FindKeyEdit->text() == first) {
        refillDictionary();
    } else {
        FindKeyEdit->setText(first);
    }
}

// Both selectors are chosen from their lists only: typed characters, Backspace and Delete
// change nothing.
bool TWRmainform::SelectorKeyDown(QKeyEvent* event) const {
    return isTypedCharacter(event) || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
}

void TWRmainform::refuseTypedCharacter(const QString& character) {
    HintPanel->setText(QStringLiteral("«%1» - ").arg(character) + workstation_.message(kRefusedCharacterMessage));
}

}  // namespace veskoudc
