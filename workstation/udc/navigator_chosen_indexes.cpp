// The navigator's chosen indexes: the marking rules of the tree, the index list and the
// related indexes, applied to the chosen indexes, which the counter and the tree's marks
// follow.
#include "udc/navigator_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <optional>
#include <unordered_set>

#include "shell/command_guard.h"
#include "shell/controls.h"
#include "search/fragment_search.h"
#include "shell/workstation.h"
#include "udc/button_glyphs.h"
#include "udc/chosen_index_item.h"
#include "udc/fixed_row_height.h"
#include "udc/record_contents_window.h"
#include "udc/tree_images.h"
#include "udc/selected_indexes_window.h"
#include "udc/related_indexes_window.h"
#include "udc/navigator_parts.h"

namespace veskoudc {

using namespace navigator_parts;

void TTesForm::followChosenIndexes() {
    // Whoever changed them, the counter and the tree's marks show the chosen indexes.
    connect(&chosen_, &ChosenIndexes::changed, this, [this] {
        updateSelectedCounter();
        refreshTreeMarks();
    });
    // An entry that the selected-indexes window deleted: its index list entry is unmarked.
    connect(&chosen_, &ChosenIndexes::entryRemoved, this, [this](const std::string& text) {
        const int position = tables_.IndexKinds.indexOf(text);
        if (position >= 0 && position < TesCheckListBox->count()) setEntryMark(TesCheckListBox->item(position), false);
    });
}

void TTesForm::updateSelectedCounter() {
    std::string caption = workstation_.settings.messages.text(kCounterMessage);
    caption.resize(caption.size() >= 3 ? caption.size() - 3 : 0);
    caption += '(';
    caption += std::to_string(chosen_.entries().size());
    caption += ')';
    ButtonSelected->setText(fromWindowText(caption));
    ButtonSelected->setAccessibleName(ButtonSelected->text());
}

void TTesForm::treeItemChanged(QTreeWidgetItem* node) {
    // Only the reader's changes come here: the navigator blocks the tree's signals while it
    // changes nodes itself (new nodes, images, the sync).
    UdcTreeCheckListBoxClickCheck(node);
}

void TTesForm::UdcTreeCheckListBoxClickCheck(QTreeWidgetItem* node) {
    const QPointer<QWidget> self(this);
    const uint64_t resets = treeResets_;
    if (!letMessagesRun(self) || treeResets_ != resets || !node) return;
    const int64_t position = nodeData(node);
    if (position < 0) return;
    const std::string text = toWindowText(node->text(0));
    const std::string notation = nodeNotation(node);
    if (node->checkState(0) == Qt::Checked) {
        if (chosen_.choose(notation, text, tables_.mfnOfNode(position))) {
            setEntryMark(entryWithText(text), true);
            for (int i = 0; i < TesCheckListBox->count(); ++i) {
                QListWidgetItem* entry = TesCheckListBox->item(i);
                if (chosen_.contains(notationOf(entryText(entry)))) setEntryMark(entry, true);
            }
        }
        updateSelectedCounter();
    } else {
        if (!chosen_.unchooseAtPosition(notation)) return;
        setEntryMark(entryWithText(text), false);
        setEntryMark(entryWithNotation(notation), false);
    }
    // Other nodes of the same notation show the change too.
    refreshTreeMarks();
}

void TTesForm::refreshTreeMarks() {
    CachedTopRow = -1;
    UdcTreeViewGetImageIndex();
}

void TTesForm::UdcTreeViewGetImageIndex() {
    if (CachedTopRow != -1) return;
    const QSignalBlocker editing(UdcTreeView);
    for (QTreeWidgetItemIterator it(UdcTreeView); *it; ++it) {
        if (nodeData(*it) < 0) continue;  // "temp" has no check box
        const Qt::CheckState mark = chosen_.contains(nodeNotation(*it)) ? Qt::Checked : Qt::Unchecked;
        if ((*it)->checkState(0) != mark) (*it)->setCheckState(0, mark);
    }
    CachedTopRow = 0;
}

void TTesForm::chooseRelatedIndex(const std::string& text, bool marked) {
    const std::string notation(notationOf(text));
    const bool chosen = chosen_.contains(notation);
    if (marked && !chosen) {
        // An index without a term of its own cannot be chosen: only the mark changes.
        const ClassificationReader::Found found = classification().lookUpIndex(notation);
        if (!found.found()) return;
        chosen_.choose(notation, text, found.mfn);
        setEntryMark(entryWithText(text), true);
        setEntryMark(entryWithNotation(notation), true);
    } else if (!marked && chosen) {
        // The entry at the notation's place among the chosen indexes goes with it.
        chosen_.unchooseRelated(notation);
        setEntryMark(entryWithText(text), false);
        setEntryMark(entryWithNotation(notation), false);
    } else {
        return;
    }
    refreshTreeMarks();
}

void TTesForm::ButtonSelectedClick() {
    TSelForm* window = selectedWindow_;
    if (!window || chosen_.empty()) return;
    if (window->SelectListBox->count() > 0) window->SelectListBox->setCurrentRow(0);
    window->exec();
}

}  // namespace veskoudc
