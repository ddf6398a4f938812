// The navigator's tree: its nodes made, the top level built and restored, branches opened
// and closed, and an index located by climbing to an ancestor that has a node.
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

// Icons are made lazily and cached per pair of state and marker at stateSlot * 4 +
// iconSlot(image). A state outside the range from closed to leaf uses slot 0, and any image that
// is not a marker uses slot 0 of its state. For example, SynonymMarker gives marker slot 1.
const QIcon& TTesForm::nodeIcon(int state, int image) {
    const int stateSlot = state >= kClosedState && state <= kLeafState ? state : 0;
    QIcon& icon = nodeIcons_[static_cast<size_t>(stateSlot * 4 + iconSlot(image))];
    if (icon.isNull()) icon = QIcon(TesImageList::nodePixmap(state, image));
    return icon;
}

// Caches one icon per marker slot in the same way, so each marker's icon is built once.
const QIcon& TTesForm::markerIcon(int image) {
    QIcon& icon = markerIcons_[static_cast<size_t>(iconSlot(image))];
    if (icon.isNull()) icon = TesImageList::icon(image);
    return icon;
}

// The node's position, marker and state are kept in its data roles, and its check box follows
// chosen_. A closed node gets a "temp" child so the view shows an expand button;
// UdcTreeViewExpanding later replaces that child with the subordinates.
QTreeWidgetItem* TTesForm::makeNode(const std::string& text, int32_t position, int image, int state) {
    auto* node = new QTreeWidgetItem(QStringList(fromWindowText(text)));
    node->setData(0, kDataRole, position);
    node->setData(0, kImageRole, image);
    node->setData(0, kStateRole, state);
    node->setIcon(0, nodeIcon(state, image));
    const bool chosen = chosen_.contains(notationOf(text));
    node->setCheckState(0, chosen ? Qt::Checked : Qt::Unchecked);
    if (state == kClosedState) node->addChild(new QTreeWidgetItem(QStringList(kTemp)));
    return node;
}

// The tree's signals are blocked, so changing the state role and the icon emits no item-change
// signal to the form's handlers.
void TTesForm::setNodeState(QTreeWidgetItem* node, int state) {
    const QSignalBlocker editing(UdcTreeView);
    node->setData(0, kStateRole, state);
    node->setIcon(0, nodeIcon(state, node->data(0, kImageRole).toInt()));
}

// Returns the IndexTable text when the node has a valid position. Otherwise, as for a "temp" node,
// it takes the notation at the front of the node's text.
std::string TTesForm::nodeNotation(const QTreeWidgetItem* node) const {
    // A node's text begins with the notation of its IndexTable entry.
    const int64_t position = nodeData(node);
    if (tables_.IndexTable.validPosition(position)) return tables_.IndexTable.text(static_cast<int>(position));
    return std::string(notationOf(toWindowText(node->text(0))));
}

// Rebuilds everything from the database. It clears the tables and the chosen indexes, reads the
// root term's subordinates into IndexTable in their record order, and makes one top-level node for
// each subordinate that has a heading.
void TTesForm::BuildTree() {
    BusyCursor busy;
    tables_.clear();
    chosen_.clear();
    clearIndexList();
    CachedTopRow = 0;
    const ClassificationReader reader = classification();
    QList<QTreeWidgetItem*> nodes;
    int32_t damagedAt = 0;
    {
        const QSignalBlocker editing(UdcTreeView);
        RepaintSuspended suspended(UdcTreeView);
        // The two counters tell LocateIndex, after it lets messages run, that the nodes it holds
        // may be gone.
        ++treeChanges_;
        ++treeResets_;
        UdcTreeView->clear();

        const ClassificationReader::Found root = reader.lookUpRoot();
        if (root.found()) {
            const bool read = reader.readRecord(ClassificationReader::RecordShelf, root.mfn);
            // Only a root whose key begins with "U=." gives subordinates; otherwise IndexTable
            // stays empty and the tree has no nodes.
            if (read && root.key.compare(0, 3, "U=.") == 0) {
                // damagedAt receives the MFN of a bad continuation link. It is reported only after
                // the tree is built and visible again.
                for (std::string& notation : reader.subordinates(ClassificationReader::RecordShelf, &damagedAt)) {
                    tables_.IndexTable.add(std::move(notation), 0);
                }
            }
        }
        for (int position = 0; position < tables_.IndexTable.count(); ++position) {
            const std::string notation = tables_.IndexTable.text(position);
            const ClassificationReader::Found found = reader.lookUpIndex(notation);
            // A top-level class without a term ends the build; what was made stays.
            if (!found.found()) break;
            // The MFN is stored even when the record cannot be read and the entry gets no node.
            tables_.IndexTable.setValue(position, found.mfn);
            if (!reader.readRecord(ClassificationReader::RecordShelf, found.mfn)) continue;
            const std::string heading = reader.shownHeading(ClassificationReader::RecordShelf);
            if (heading.empty()) continue;  // no node, but the entry stays
            const std::string text = ClassificationReader::treeText(notation, heading);
            const int state = reader.hasSubordinates(ClassificationReader::RecordShelf) ? kClosedState : kLeafState;
            const int image = reader.nodeMarker(false);
            QTreeWidgetItem* node = makeNode(text, position, image, state);
            tables_.NodeMap.add(notation, node);
            // StartNodes keeps all that makeNode needs, so TreeInitBitBtnClick can remake the top
            // level without reading any record.
            tables_.StartNodes.push_back({text, position, image, state});
            nodes << node;
        }
        UdcTreeView->addTopLevelItems(nodes);
    }
    // This snapshot holds only the top-level entries. Restoring it later drops the entries that
    // opened branches added.
    tables_.StartIndexTable = tables_.IndexTable;
    if (QTreeWidgetItem* first = UdcTreeView->topLevelItem(0)) UdcTreeView->setCurrentItem(first);
    if (damagedAt > 0) reportDamagedContinuation(damagedAt);
}

// Called once per pending node, through PendingNode::fill. With no heading, the node becomes a
// leaf without a marker, keeps its notation as text, and its IndexTable value stays 0. Signals are
// blocked because this can run during painting or inside a handler.
void TTesForm::fillPendingNode(QTreeWidgetItem* node) {
    const int64_t position = nodeData(node);
    if (!tables_.IndexTable.validPosition(position)) return;
    const QSignalBlocker editing(UdcTreeView);
    const std::string notation = tables_.IndexTable.text(static_cast<int>(position));
    const ClassificationReader reader = classification();
    const ClassificationReader::Found found = reader.lookUpIndex(notation);
    std::string heading;
    if (found.found() && reader.readRecord(ClassificationReader::RecordShelf, found.mfn)) {
        heading = reader.shownHeading(ClassificationReader::RecordShelf);
    }
    int image = ClassificationReader::NoMarker;
    int state = kLeafState;
    if (!heading.empty()) {
        tables_.IndexTable.setValue(static_cast<int>(position), found.mfn);
        node->setText(0, fromWindowText(ClassificationReader::treeText(notation, heading)));
        image = reader.nodeMarker(true);
        if (reader.hasSubordinates(ClassificationReader::RecordShelf)) state = kClosedState;
    }
    node->setData(0, kImageRole, image);
    node->setData(0, kStateRole, state);
    node->setIcon(0, nodeIcon(state, image));
    // Only a node that had no child gains one, so the iterators over the tree stay valid.
    if (state == kClosedState) node->addChild(new QTreeWidgetItem(QStringList(kTemp)));
}

// On the first opening, the "temp" child is replaced by the subordinates, sorted. Nodes are read
// until kNodesReadAtOnce of them exist; the rest become PendingNode items. For example, with 1000
// subordinates of which 4 early ones are skipped, 256 nodes are read and the remaining 740 are
// pending.
void TTesForm::UdcTreeViewExpanding(QTreeWidgetItem* node) {
    fillIfPending(node);
    setNodeState(node, kOpenState);
    QTreeWidgetItem* temp = nullptr;
    for (int i = 0; i < node->childCount() && !temp; ++i) {
        if (node->child(i)->text(0) == kTemp) temp = node->child(i);
    }
    if (!temp) return;  // opened before: the subordinates are there
    const QSignalBlocker editing(UdcTreeView);
    // The counter is raised before the child is deleted, so a LocateIndex scan that is running
    // stops instead of stepping onto freed nodes.
    ++treeChanges_;
    delete temp;

    const int64_t position = nodeData(node);
    if (!tables_.IndexTable.validPosition(position)) return;
    // The busy cursor is optional so that it can end before the message about a damaged
    // continuation.
    std::optional<BusyCursor> busy(std::in_place);
    const ClassificationReader reader = classification();
    std::vector<std::string> notations;
    int32_t damagedAt = 0;
    if (reader.readRecord(ClassificationReader::RecordShelf, tables_.mfnOfNode(position))) {
        notations = reader.subordinates(ClassificationReader::RecordShelf, &damagedAt);
    }
    sortForDisplay(notations);
    tables_.IndexTable.reserve(static_cast<int>(notations.size()));
    tables_.NodeMap.reserve(static_cast<int>(notations.size()));
    QList<QTreeWidgetItem*> children;
    children.reserve(static_cast<qsizetype>(notations.size()));
    for (std::string& notation : notations) {
        // A pending node is never skipped, even when its term is missing; filling it then makes it
        // a leaf showing the notation.
        if (children.size() >= kNodesReadAtOnce) {
            auto* child = new PendingNode(this, fromWindowText(notation));
            // The IndexTable value stays 0 until fillPendingNode sets the MFN.
            child->setData(0, kDataRole, tables_.IndexTable.add(notation, 0));
            child->setCheckState(0, chosen_.contains(notation) ? Qt::Checked : Qt::Unchecked);
            tables_.NodeMap.add(std::move(notation), child);
            children << child;
            continue;
        }
        // A notation without a term of its own lands on the next term in key order and is
        // shown with that term's record.
        const ClassificationReader::Found found = reader.lookUpIndex(notation);
        if (!found.found() || !reader.readRecord(ClassificationReader::RecordShelf, found.mfn)) continue;
        const std::string heading = reader.shownHeading(ClassificationReader::RecordShelf);
        if (heading.empty()) continue;
        const int entry = tables_.IndexTable.add(notation, found.mfn);
        const int state = reader.hasSubordinates(ClassificationReader::RecordShelf) ? kClosedState : kLeafState;
        QTreeWidgetItem* child =
            makeNode(ClassificationReader::treeText(notation, heading), entry, reader.nodeMarker(true), state);
        tables_.NodeMap.add(notation, child);
        children << child;
    }
    // All children are added in one call while repainting is suspended.
    if (!children.isEmpty()) {
        RepaintSuspended suspended(UdcTreeView);
        node->addChildren(children);
    }
    // When no subordinate gave a node, the node becomes a leaf, and its expand button goes with
    // its children.
    if (node->childCount() == 0) setNodeState(node, kLeafState);
    if (damagedAt > 0) {
        busy.reset();
        reportDamagedContinuation(damagedAt);
    }
}

void TTesForm::UdcTreeViewCollapsing(QTreeWidgetItem* node) {
    // A node left without subordinates keeps its page of text.
    if (node->childCount() > 0) setNodeState(node, kClosedState);
}

// The nodes carry their check boxes as they open and close; only marks left behind by a
// change of the chosen indexes need the sync.
void TTesForm::UdcTreeViewExpanded(QTreeWidgetItem*) { UdcTreeViewGetImageIndex(); }

void TTesForm::UdcTreeViewCollapsed(QTreeWidgetItem*) { UdcTreeViewGetImageIndex(); }

// Remakes the top level from StartNodes and restores the IndexTable snapshot, so each StartNode's
// position points at its entry again. chosen_ is kept, and makeNode sets the check boxes from it.
void TTesForm::TreeInitBitBtnClick() {
    BusyCursor busy;
    {
        const QSignalBlocker editing(UdcTreeView);
        RepaintSuspended suspended(UdcTreeView);
        ++treeChanges_;
        ++treeResets_;
        UdcTreeView->clear();
        // NodeMap is rebuilt with the top-level nodes only; deeper nodes come back as branches are
        // opened again.
        tables_.NodeMap.clear();
        QList<QTreeWidgetItem*> nodes;
        for (const StartNode& start : tables_.StartNodes) {
            QTreeWidgetItem* node = makeNode(start.text, start.data, start.image, start.state);
            tables_.NodeMap.add(std::string(notationOf(start.text)), node);
            nodes << node;
        }
        UdcTreeView->addTopLevelItems(nodes);
    }
    tables_.IndexTable = tables_.StartIndexTable;
    CachedTopRow = 0;
    clearIndexList();
    showTreeTab();
    if (QTreeWidgetItem* first = UdcTreeView->topLevelItem(0)) UdcTreeView->setCurrentItem(first);
}

// A right press makes its node current. popupAllowed_ becomes true only when the press falls on
// the node's label; it is false on empty space or away from any node.
void TTesForm::UdcTreeViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint position) {
    if (button != Qt::RightButton) return;
    popupAllowed_ = false;
    QTreeWidgetItem* node = UdcTreeView->itemAt(position);
    if (!node) return;
    UdcTreeView->setCurrentItem(node);
    // The node's row starts right of its indent and button; its label (check box, images
    // and text) is as wide as the delegate makes it, and the rest of the row is empty.
    const QRect row = UdcTreeView->visualItemRect(node);
    const QModelIndex index = UdcTreeView->indexFromItem(node);
    // The option is set up like the view's own, so the delegate's size hint gives the label's
    // width as painted.
    QStyleOptionViewItem option;
    option.initFrom(UdcTreeView);
    option.font = UdcTreeView->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.decorationSize = UdcTreeView->iconSize();
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.rect = row;
    option.widget = UdcTreeView;
    const int labelWidth = UdcTreeView->itemDelegateForIndex(index)->sizeHint(option, index).width();
    // For example, with a row starting at 40 and a label 120 wide, presses at x from 40 to 159
    // allow the pop-up menu.
    popupAllowed_ = position.x() >= row.left() && position.x() < row.left() + labelWidth;
}

void TTesForm::reportMissingParent(const std::string& notation) {
    const QString text = tr("Верхний индекс у %1 не найден").arg(fromWindowText(notation));
    QMessageBox box(QMessageBox::Warning, tr(kAttention), text, QMessageBox::Ok, this);
    box.exec();
}

// The MFN of the record with the bad link is appended after a space.
void TTesForm::reportDamagedContinuation(int32_t mfn) {
    const QString text = workstation_.message(kDamagedContinuationMessage) + QLatin1Char(' ') + QString::number(mfn);
    QMessageBox box(QMessageBox::Warning, kAttention, text, QMessageBox::Ok, this);
    box.exec();
}

void TTesForm::reportLongNotation(const std::string& notation) {
    const QString text = workstation_.message(kLongNotationMessage) + QLatin1Char(' ') + fromWindowText(notation);
    QMessageBox box(QMessageBox::Warning, tr(kAttention), text, QMessageBox::Ok, this);
    box.exec();
}

// A notation too long for a key is refused. An index already in the tree is selected directly;
// otherwise the code climbs to an ancestor that has a node, then opens branches down towards the
// target and shows the deepest node it reaches.
void TTesForm::LocateIndex(const std::string& target) {
    if (!ClassificationReader::fitsKey(target)) {
        reportLongNotation(target);
        return;
    }
    const QPointer<QWidget> self(this);
    // The busy cursor is optional so that it can end before a message box.
    std::optional<BusyCursor> busy(std::in_place);

    // Already in the tree: select the first node whose notation is the target exactly.
    if (tables_.IndexTable.contains(target)) {
        const uint64_t changes = treeChanges_;
        int compared = 0;
        for (QTreeWidgetItemIterator it(UdcTreeView); *it; ++it) {
            // Every 64th node, messages are allowed to run. The scan stops if the form was deleted
            // or the tree changed, since the iterator may then point at a deleted node.
            if (++compared % kNodesBetweenMessages == 0) {
                if (!letMessagesRun(self)) return;
                if (treeChanges_ != changes) return;  // the reader changed the tree meanwhile
            }
            // nodeData reads only the position role, so pending nodes are compared without being
            // filled.
            const int64_t position = nodeData(*it);
            if (tables_.IndexTable.validPosition(position) &&
                tables_.IndexTable.text(static_cast<int>(position)) == target) {
                showNode(*it);
                return;
            }
        }
    }

    // Climb by the "D=" terms to an index that has a node. The climb ends with the
    // message for a missing higher index when a parent cannot be read or comes round
    // again (look-ups land on the next term when the exact one is missing, so a damaged
    // classification can lead in a circle).
    const ClassificationReader reader = classification();
    std::vector<std::string> path{target};
    // Notations are compared in their upperKey form, so a parent that differs only in that form
    // still counts as a repeat.
    std::unordered_set<std::string> onPath{upperKey(target)};
    std::string current = target;
    for (;;) {
        const ClassificationReader::Found found = reader.lookUpParent(current);
        std::string parent;
        if (found.found() && reader.readRecord(ClassificationReader::RecordShelf, found.mfn)) {
            parent = reader.notation(ClassificationReader::RecordShelf);
        }
        if (parent.empty() || !onPath.insert(upperKey(parent)).second) {
            busy.reset();
            reportMissingParent(current);
            return;
        }
        if (!ClassificationReader::fitsKey(parent)) {
            busy.reset();
            reportLongNotation(parent);
            return;
        }
        path.push_back(parent);
        // The climb stops at the first parent that already has a node. path then runs from the
        // target up to that ancestor.
        if (tables_.NodeMap.contains(parent)) break;
        current = std::move(parent);
    }

    // Open the branches from the ancestor down towards the target.
    QTreeWidgetItem* node = tables_.NodeMap.value(tables_.NodeMap.indexOf(path.back()));
    const uint64_t resets = treeResets_;
    {
        RepaintSuspended suspended(UdcTreeView);
        // Each expansion makes the children and adds them to NodeMap. For example, with path
        // [A.1.2, A.1, A], A is opened and A.1 is found, then A.1 is opened and A.1.2 is found.
        // When a step's notation got no node, node stays where it is and is opened again.
        for (size_t step = path.size() - 1; step > 0; --step) {
            node->setExpanded(true);
            if (!letMessagesRun(self)) return;
            // BuildTree and TreeInitBitBtnClick raise treeResets_, and after that node no longer
            // exists.
            if (treeResets_ != resets) return;  // the nodes on the way are gone
            const int next = tables_.NodeMap.indexOf(path[step - 1]);
            if (next >= 0) node = tables_.NodeMap.value(next);
        }
    }
    showNode(node);
}

}  // namespace veskoudc
