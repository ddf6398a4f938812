// What the navigator shows of an index's records: its related indexes (synonyms and see
// references), the record contents and the database's description.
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

// The synonym button asks for the synonym field, and the see button below asks for the
// see-reference field. Both go through showRelatedIndexes with the field's tag.
void TTesForm::BitBtnSinonimClick() { showRelatedIndexes(ClassificationReader::SynonymTag); }

void TTesForm::BitBtnSeeClick() { showRelatedIndexes(ClassificationReader::SeeTag); }

// Fills the related-indexes window from the occurrences of tag in the record of the index at hand,
// shows it modally, and on OK locates the chosen entry's notation in the tree. It returns at once
// when the window is gone, nothing is current, or the index's marker does not cover this field.
void TTesForm::showRelatedIndexes(int tag) {
    const QPointer<TTesSubTerm> window = relatedWindow_;
    if (!window) return;
    const bool synonyms = tag == ClassificationReader::SynonymTag;
    // BothMarker allows either button; otherwise the marker must be the field's own. For example,
    // a node marked SeeMarker gives nothing to the synonym button.
    const auto showsField = [synonyms](int marker) {
        return marker == ClassificationReader::BothMarker ||
               marker == (synonyms ? ClassificationReader::SynonymMarker : ClassificationReader::SeeMarker);
    };

    // The index at hand, its text and its record.
    const bool onTree = PageControlUdc->currentWidget() == TabSheetTree;
    std::string indexText;
    int32_t mfn = 0;
    if (onTree) {
        QTreeWidgetItem* node = UdcTreeView->currentItem();
        // A "temp" node has no position and is refused here. Reading kImageRole of a pending node
        // fills it first, so the text read next is its full tree text and not just the notation.
        if (!node || nodeData(node) < 0 || !showsField(node->data(0, kImageRole).toInt())) return;
        indexText = toWindowText(node->text(0));
        mfn = tables_.mfnOfNode(nodeData(node));
    } else {
        QListWidgetItem* entry = TesCheckListBox->currentItem();
        if (!entry) return;
        indexText = entryText(entry);
        // On the list page, the marker comes from IndexKinds, looked up by the entry's text; an
        // entry missing there gives nothing.
        const int kind = tables_.IndexKinds.indexOf(indexText);
        if (kind < 0 || !showsField(tables_.IndexKinds.value(kind))) return;
        mfn = entry->data(Qt::UserRole).toInt();
    }

    {
        BusyCursor busy;
        // The window's entries and RelatedIndexes are cleared together, because each entry carries
        // a position into RelatedIndexes.
        window->clearEntries();
        tables_.RelatedIndexes.clear();
        window->BitBtnExit->setText(workstation_.message(kLocateMessage));
        const ClassificationReader reader = classification();
        if (reader.readRecord(ClassificationReader::RecordShelf, mfn)) {
            const int count = reader.occurrences(ClassificationReader::RecordShelf, tag);
            for (int occurrence = 1; occurrence <= count; ++occurrence) {
                const std::string a = reader.subfield(ClassificationReader::RecordShelf, tag, occurrence, 'a');
                const std::string c = reader.subfield(ClassificationReader::RecordShelf, tag, occurrence, 'c');
                const std::string b = reader.subfield(ClassificationReader::RecordShelf, tag, occurrence, 'b');
                // An occurrence without a notation in subfield b cannot be located and is skipped.
                if (b.empty()) continue;
                // The synonyms of a tree node give their second text first.
                std::string text = synonyms && onTree ? c + a : a + c;
                const std::string notation = reader.toWindow(b);
                // With neither text given, the heading comes from the notation's own term. That
                // record is read onto ReferenceShelf, so the record on RecordShelf, whose
                // occurrences the loop still reads, stays in place.
                if (text.empty()) {
                    const ClassificationReader::Found found = reader.lookUpIndex(notation);
                    if (found.found() && reader.readRecord(ClassificationReader::ReferenceShelf, found.mfn)) {
                        text = reader.readHeading(ClassificationReader::ReferenceShelf);
                    }
                }
                if (text.empty()) continue;
                // The entry carries this position; after OK it is read back from the current entry
                // and checked before use.
                const int position = tables_.RelatedIndexes.add(notation, 0);
                const std::string shown = reader.toWindow(ClassificationReader::cleanText(text));
                // The entry's check box is set when the notation is among the chosen indexes.
                window->addEntry(ClassificationReader::displayText(notation, shown), position,
                                 chosen_.contains(notation));
            }
        }
        window->setWindowTitle(workstation_.message(kRelatedCaptionMessage) + QStringLiteral(" - ") +
                               fromWindowText(indexText));
        // The synonyms offer their first entry, the see references none.
        if (synonyms && window->SubCheckListBox->count() > 0) {
            window->SubCheckListBox->setCurrentRow(0);
        } else {
            // Set through the view, which then keeps it when the list takes the focus
            // instead of making the first entry current.
            window->SubCheckListBox->setCurrentIndex(QModelIndex());
        }
    }

    // exec runs its own message loop, during which the form or the window may be deleted; both are
    // checked before anything is touched.
    const QPointer<QWidget> self(this);
    const int result = window->exec();
    if (!self || !window || result != QDialog::Accepted) return;
    QListWidgetItem* current = window->SubCheckListBox->currentItem();
    if (!current) return;
    const int position = current->data(Qt::UserRole).toInt();
    if (!tables_.RelatedIndexes.validPosition(position)) return;
    // The form is painted at once, before LocateIndex starts its work under a busy cursor.
    repaint();
    LocateIndex(tables_.RelatedIndexes.text(position));
}

// Gives the MFN of the current tree node or list entry, or 0 when nothing is current. A pending
// node's IndexTable value stays 0 until filling sets its MFN, so the node is filled before the MFN
// is read.
int32_t TTesForm::indexAtHand() const {
    if (PageControlUdc->currentWidget() == TabSheetTree) {
        const QTreeWidgetItem* node = UdcTreeView->currentItem();
        if (!node) return 0;
        fillIfPending(node);
        return tables_.mfnOfNode(nodeData(node));
    }
    const QListWidgetItem* entry = TesCheckListBox->currentItem();
    return entry ? entry->data(Qt::UserRole).toInt() : 0;
}

// The record's contents are shown only when the visible page has a current node or entry.
void TTesForm::ButtonRecClick() {
    const bool atHand = PageControlUdc->currentWidget() == TabSheetTree ? UdcTreeView->currentItem() != nullptr
                                                                        : TesCheckListBox->currentItem() != nullptr;
    if (atHand) FullDiscrClick();
}

// The text is built inside its own block so the busy cursor ends before the contents window opens;
// when no text results, nothing is shown.
void TTesForm::FullDiscrClick() {
    std::optional<RecordContents::Text> text;
    {
        BusyCursor busy;
        const ClassificationReader reader = classification();
        const int32_t mfn = indexAtHand();
        // Without its record there is no notation whose records could be shown.
        if (mfn < 1 || !reader.readRecord(ClassificationReader::RecordShelf, mfn)) return;
        const std::string notation = reader.notation(ClassificationReader::RecordShelf);
        if (notation.empty()) return;
        const RecordContents contents(reader, workstation_.databases.space1,
                                      RecordContents::displayFormat(workstation_.databases));
        text = contents.indexRecords(notation);
    }
    // The caption is the button's also when the command came from the pop-up menu.
    if (text) showRecordContents(ButtonRec->text(), *text);
}

// Shows the database's description, built and displayed the same way as the index's records.
void TTesForm::ButtonBDClick() {
    std::optional<RecordContents::Text> text;
    {
        BusyCursor busy;
        const ClassificationReader reader = classification();
        const RecordContents contents(reader, workstation_.databases.space1,
                                      RecordContents::displayFormat(workstation_.databases));
        text = contents.description();
    }
    if (text) showRecordContents(ButtonBD->text(), *text);
}

// With no contents window, nothing happens. The window is filled under a busy cursor and shown
// only after that cursor ends.
void TTesForm::showRecordContents(const QString& caption, const RecordContents::Text& text) {
    TFormUdcMsg* window = contentsWindow_;
    if (!window) return;
    {
        BusyCursor busy;
        window->setContents(caption, text);
    }
    window->exec();
}

}  // namespace veskoudc
