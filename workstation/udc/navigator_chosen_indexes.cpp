// The navigator's chosen indexes: the marking rules of the tree, the index list and the
// related indexes, the selected-index list they keep in step and the tree's marks synced.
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

QListWidget* TTesForm::selectedIndexList() const {
    return selectedWindow_ ? selectedWindow_->SelectListBox : nullptr;
}

void TTesForm::addSelectedEntry(const std::string& displayText, int32_t mfn) {
    if (QListWidget* list = selectedIndexList()) list->addItem(new ChosenIndexItem(displayText, mfn));
}

int TTesForm::selectedEntryIndex(const std::string& displayText) const {
    QListWidget* list = selectedIndexList();
    for (int i = 0; list && i < list->count(); ++i) {
        if (sameText(toWindowText(list->item(i)->text()), displayText)) return i;
    }
    return -1;
}

void TTesForm::updateSelectedCounter() {
    QListWidget* list = selectedIndexList();
    std::string caption = workstation_.settings.messages.text(kCounterMessage);
    caption.resize(caption.size() >= 3 ? caption.size() - 3 : 0);
    caption += '(';
    caption += std::to_string(list ? list->count() : 0);
    caption += ')';
    ButtonSelected->setText(fromWindowText(caption));
    ButtonSelected->setAccessibleName(ButtonSelected->text());
    if (list) list->viewport()->update();
}

void TTesForm::treeItemChanged(QTreeWidgetItem* node) {
    // The navigator's own changes (new nodes, images, the sync) are not the reader's.
    if (treeEdits_ > 0) return;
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
        if (!tables_.ChosenSet.contains(notation)) {
            addSelectedEntry(text, tables_.mfnOfNode(position));
            tables_.ChosenSet.insert(notation);
            setEntryMark(entryWithText(text), true);
            for (int i = 0; i < TesCheckListBox->count(); ++i) {
                QListWidgetItem* entry = TesCheckListBox->item(i);
                if (tables_.ChosenSet.contains(notationOf(entryText(entry)))) setEntryMark(entry, true);
            }
        }
        updateSelectedCounter();
    } else {
        const int chosen = tables_.ChosenSet.indexOf(notation);
        QListWidget* list = selectedIndexList();
        if (chosen < 0 || !list || chosen >= list->count()) return;
        delete list->takeItem(chosen);
        setEntryMark(entryWithText(text), false);
        setEntryMark(entryWithNotation(notation), false);
        tables_.ChosenSet.remove(notation);
        updateSelectedCounter();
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
    TreeEditing editing(treeEdits_);
    for (QTreeWidgetItemIterator it(UdcTreeView); *it; ++it) {
        if (nodeData(*it) < 0) continue;  // "temp" has no check box
        const Qt::CheckState mark = tables_.ChosenSet.contains(nodeNotation(*it)) ? Qt::Checked : Qt::Unchecked;
        if ((*it)->checkState(0) != mark) (*it)->setCheckState(0, mark);
    }
    CachedTopRow = 0;
}

void TTesForm::chooseRelatedIndex(const std::string& text, bool marked) {
    const std::string notation(notationOf(text));
    const bool chosen = tables_.ChosenSet.contains(notation);
    if (marked && !chosen) {
        // An index without a term of its own cannot be chosen: only the mark changes.
        const ClassificationReader::Found found = classification().lookUpIndex(notation);
        if (!found.found()) return;
        addSelectedEntry(text, found.mfn);
        setEntryMark(entryWithText(text), true);
        setEntryMark(entryWithNotation(notation), true);
        tables_.ChosenSet.insert(notation);
    } else if (!marked && chosen) {
        // The entry at the notation's place among the chosen indexes.
        const int at = tables_.ChosenSet.indexOf(notation);
        QListWidget* list = selectedIndexList();
        if (list && at < list->count()) delete list->takeItem(at);
        setEntryMark(entryWithText(text), false);
        setEntryMark(entryWithNotation(notation), false);
        tables_.ChosenSet.remove(notation);
    } else {
        return;
    }
    refreshTreeMarks();
}

void TTesForm::ButtonSelectedClick() {
    TSelForm* window = selectedWindow_;
    if (!window || tables_.ChosenSet.empty()) return;
    if (window->SelectListBox->count() > 0) window->SelectListBox->setCurrentRow(0);
    window->exec();
}

}  // namespace veskoudc
