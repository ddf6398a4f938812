// What the files of the navigator (navigator_*.cpp) share: the texts and numbers of its
// rules, the data roles of the tree's nodes, and the guards of its loops that let window
// messages run. No other file includes it.
#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QTreeWidgetItem>
#include <QWidget>
#include <cstdint>
#include <utility>

#include "classification/classification.h"
#include "udc/navigator_window.h"
#include "udc/tree_images.h"

namespace veskoudc::navigator_parts {

// Texts of the navigator's own, translated where they are shown (TTesForm::tr).
inline constexpr const char* kChosenHint = QT_TRANSLATE_NOOP("veskoudc::TTesForm", "Показать список отобранных Индексов");
inline constexpr const char* kRelatedHint =
    QT_TRANSLATE_NOOP("veskoudc::TTesForm", "Показать список Индексов, связанных с текущим");
inline constexpr const char* kFragmentHint = QT_TRANSLATE_NOOP("veskoudc::TTesForm", "Выделение фрагмента УДК");
inline constexpr const char* kAttention = QT_TRANSLATE_NOOP("veskoudc::TTesForm", "Внимание!");
// The stand-in child of a node whose subordinates have not been read.
inline const QString kTemp = QStringLiteral("temp");
inline constexpr int kListRowHeight = 16;
// The text that refuses a notation too long for a term key; the notation follows it.
inline constexpr int kLongNotationMessage = 732;
// The text that says where a wide class's chain of continuation records is damaged; the
// MFN of the record whose link is bad follows it.
inline constexpr int kDamagedContinuationMessage = 736;
// The counter caption: message 721 ends in "(0)", which the count replaces.
inline constexpr int kCounterMessage = 721;
// Locating an index that is already in the tree lets waiting window messages run after
// this many nodes compared.
inline constexpr int kNodesBetweenMessages = 64;
// The related-indexes window: its caption before " - " and the index, its OK button.
inline constexpr int kRelatedCaptionMessage = 734;
inline constexpr int kLocateMessage = 735;
// The search window's second search type wants "0" in the key field when it opens.
inline constexpr int kZeroKeySearchType = 1;

inline constexpr int kDataRole = Qt::UserRole;
inline constexpr int kImageRole = Qt::UserRole + 1;
inline constexpr int kStateRole = Qt::UserRole + 2;
inline constexpr int kClosedState = TesImageList::ClosedFolder;
inline constexpr int kOpenState = TesImageList::OpenFolder;
inline constexpr int kLeafState = TesImageList::TextPage;

// A widget that does not repaint for as long as the object lives (and that may be
// deleted meanwhile, while window messages run).
class RepaintSuspended {
public:
    explicit RepaintSuspended(QWidget* widget) : widget_(widget), was_(widget->updatesEnabled()) {
        widget->setUpdatesEnabled(false);
    }
    ~RepaintSuspended() {
        if (widget_) widget_->setUpdatesEnabled(was_);
    }
    RepaintSuspended(const RepaintSuspended&) = delete;
    RepaintSuspended& operator=(const RepaintSuspended&) = delete;

private:
    QPointer<QWidget> widget_;
    bool was_;
};

// Lets waiting window messages run; false when window was deleted meanwhile.
inline bool letMessagesRun(const QPointer<QWidget>& window) {
    QCoreApplication::processEvents();
    return !window.isNull();
}

// A node's position in IndexTable, or -1 for a node without one ("temp").
inline int64_t nodeData(const QTreeWidgetItem* node) {
    bool ok = false;
    const qlonglong data = node->data(0, kDataRole).toLongLong(&ok);
    return ok ? data : -1;
}

// A class opened in the tree makes nodes for all its subordinates at once, but reads the
// records of only the first kNodesReadAtOnce of them then; the nodes of the others are
// pending until something first looks at them (the view painting or measuring their row,
// a handler reading their text, marker or state), and only then read. So a class of
// thousands of subordinates opens as fast as one whose subordinates fit in its record.
// The tree's column is measured over as many rows around the visible ones.
inline constexpr int kNodesReadAtOnce = 256;

// A subordinate's node before its record is read: its text is its notation, and its
// position in IndexTable and its check box are set. The first look at any other of its
// data fills it through TTesForm::fillPendingNode. Its position and its check box can be
// had without filling it: the loops over all nodes look at only these.
class PendingNode : public QTreeWidgetItem {
public:
    PendingNode(TTesForm* form, const QString& notation) : QTreeWidgetItem(QStringList(notation)), form_(form) {}
    QVariant data(int column, int role) const override {
        if (form_ && role != kDataRole && role != Qt::CheckStateRole) fill();
        return QTreeWidgetItem::data(column, role);
    }
    // Reads the node's record now, unless it was read.
    void fill() const {
        if (TTesForm* form = std::exchange(form_, nullptr)) form->fillPendingNode(const_cast<PendingNode*>(this));
    }

private:
    mutable TTesForm* form_;  // null once filled
};

// Fills node when it is a pending one.
inline void fillIfPending(const QTreeWidgetItem* node) {
    if (const auto* pending = dynamic_cast<const PendingNode*>(node)) pending->fill();
}

inline int iconSlot(int image) {
    return image >= ClassificationReader::SynonymMarker && image <= ClassificationReader::BothMarker
               ? image - ClassificationReader::SynonymMarker + 1
               : 0;
}

}  // namespace veskoudc::navigator_parts
