// The navigator's index list: filled from what a fragment search found, its marks, and
// the fragment button and tab that ask the search window for a search.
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

std::string TTesForm::entryText(const QListWidgetItem* entry) const { return toWindowText(entry->text()); }

void TTesForm::setEntryMark(QListWidgetItem* entry, bool marked) {
    if (!entry) return;
    // Not the reader's change: the index list's marking rule does not run for it.
    const QSignalBlocker quiet(TesCheckListBox);
    entry->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
}

QListWidgetItem* TTesForm::entryWithText(const std::string& text) const {
    for (int i = 0; i < TesCheckListBox->count(); ++i) {
        if (sameText(entryText(TesCheckListBox->item(i)), text)) return TesCheckListBox->item(i);
    }
    return nullptr;
}

QListWidgetItem* TTesForm::entryWithNotation(const std::string& notation) const {
    for (int i = 0; i < TesCheckListBox->count(); ++i) {
        if (notationOf(entryText(TesCheckListBox->item(i))) == notation) return TesCheckListBox->item(i);
    }
    return nullptr;
}

void TTesForm::clearIndexList() {
    TesCheckListBox->clear();
    LabelMsg->clear();
}

void TTesForm::FillIndexList() {
    if (filling_) return;  // a click that a running fill let through
    const QPointer<QWidget> self(this);
    filling_ = true;
    BusyCursor busy;
    SpeedButtonStop->setEnabled(true);
    StopRequested = false;
    showTab(TabSheetCheckBox);
    LabelMsg->setText(fragmentSearch_ ? fragmentSearch_->currentQueryText() : QString());
    LabelMsg->repaint();
    if (!letMessagesRun(self)) return;
    tables_.IndexKinds.clear();

    const ClassificationReader reader = classification();
    const std::vector<int32_t> found = tables_.FoundMfnList;
    {
        RepaintSuspended suspended(TesCheckListBox);
        // The list lays all its entries out again whenever window messages run after a
        // change, which would make a fill take the square of its length; the reader sees
        // nothing of the list until the fill ends, so the entries made go into it then.
        std::vector<std::unique_ptr<QListWidgetItem>> made;
        for (const int32_t mfn : found) {
            if (!letMessagesRun(self)) return;
            if (StopRequested) break;  // the entries still waiting are dropped
            BusyCursor::again();
            if (!reader.readRecord(ClassificationReader::RecordShelf, mfn)) continue;
            const std::string heading = reader.shownHeading(ClassificationReader::RecordShelf);
            if (heading.empty()) continue;
            const std::string notation = reader.notation(ClassificationReader::RecordShelf);
            if (notation.empty()) continue;
            const std::string text = ClassificationReader::displayText(notation, heading);
            const int marker = reader.entryMarker(notation);
            auto entry = std::make_unique<QListWidgetItem>(markerIcon(marker), fromWindowText(text));
            entry->setData(Qt::UserRole, mfn);
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            made.push_back(std::move(entry));
            tables_.IndexKinds.add(text, marker);
        }
        // An entry whose index is chosen comes marked (also when the reader chose it in
        // the tree while the fill let window messages run).
        for (std::unique_ptr<QListWidgetItem>& entry : made) {
            const bool chosen = chosen_.contains(notationOf(entryText(entry.get())));
            entry->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
            TesCheckListBox->addItem(entry.release());
        }
        tables_.FoundMfnList.clear();
    }
    if (TesCheckListBox->count() > 0) TesCheckListBox->setCurrentRow(0);
    SpeedButtonStop->setEnabled(false);
    filling_ = false;
}

void TTesForm::SpeedButtonStopClick() { StopRequested = true; }

void TTesForm::indexListItemChanged(QListWidgetItem* entry) {
    // Only the reader's changes come here (setEntryMark blocks the list's signals): it
    // clicked the entry's check box, which makes the entry current as well.
    if (TesCheckListBox->currentItem() != entry) TesCheckListBox->setCurrentItem(entry);
    TesCheckListBoxClickCheck();
}

void TTesForm::TesCheckListBoxClickCheck() {
    const QPointer<QWidget> self(this);
    if (!letMessagesRun(self)) return;
    QListWidgetItem* entry = TesCheckListBox->currentItem();
    if (!entry) return;
    const std::string text = entryText(entry);
    const std::string notation(notationOf(text));
    if (entry->checkState() == Qt::Checked) {
        chosen_.choose(notation, text, entry->data(Qt::UserRole).toInt());
        updateSelectedCounter();
        setEntryMark(entryWithNotation(notation), true);
    } else {
        if (!chosen_.unchooseEntryWithText(text)) return;
    }
    refreshTreeMarks();
}

void TTesForm::TesCheckListBoxDblClick() {
    if (QListWidgetItem* entry = TesCheckListBox->currentItem()) {
        setEntryMark(entry, entry->checkState() != Qt::Checked);
    }
    TesCheckListBoxClickCheck();
}

void TTesForm::TesCheckListBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint position) {
    if (button != Qt::RightButton) return;
    QListWidgetItem* entry = TesCheckListBox->itemAt(position);
    listPopupAllowed_ = entry != nullptr;
    if (entry) TesCheckListBox->setCurrentItem(entry);
}

void TTesForm::BitBtnExitClick() {
    if (QListWidgetItem* entry = TesCheckListBox->currentItem()) {
        LocateIndex(std::string(notationOf(entryText(entry))));
    }
}

void TTesForm::BitBtnEnterClick() {
    const QPointer<QWidget> self(this);
    if (fragmentSearch_) {
        if (fragmentSearch_->currentSearchType() == kZeroKeySearchType) fragmentSearch_->setSearchKey(QStringLiteral("0"));
        // Each query run there fills FoundMfnList and empties the index list.
        fragmentSearch_->searchFragment();
        if (!self) return;
        if (!tables_.FoundMfnList.empty()) FillIndexList();
        if (!self) return;
    }
    if (TesCheckListBox->count() > 0) TesCheckListBox->setCurrentRow(0);
}

void TTesForm::PageControlUdcChange() {
    if (PageControlUdc->currentWidget() == TabSheetTree) {
        refreshTreeMarks();
        return;
    }
    // The search window is opened once the tab has come to the front, not from within
    // the tab bar's own handling of the click.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (PageControlUdc->currentWidget() == TabSheetCheckBox && TesCheckListBox->count() == 0) {
                BitBtnEnterClick();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace veskoudc
