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

namespace veskoudc {

namespace {
const QString kChosenHint = QStringLiteral("Показать список отобранных Индексов");
const QString kRelatedHint = QStringLiteral("Показать список Индексов, связанных с текущим");
const QString kFragmentHint = QStringLiteral("Выделение фрагмента УДК");
const QString kAttention = QStringLiteral("Внимание!");
// The stand-in child of a node whose subordinates have not been read.
const QString kTemp = QStringLiteral("temp");
constexpr int kListRowHeight = 16;
// The text that refuses a notation too long for a term key; the notation follows it.
constexpr int kLongNotationMessage = 732;
// The counter caption: message 721 ends in "(0)", which the count replaces.
constexpr int kCounterMessage = 721;
// Locating an index that is already in the tree lets waiting window messages run after
// this many nodes compared.
constexpr int kNodesBetweenMessages = 64;
// The related-indexes window: its caption before " - " and the index, its OK button.
constexpr int kRelatedCaptionMessage = 734;
constexpr int kLocateMessage = 735;
// The search window's second search type wants "0" in the key field when it opens.
constexpr int kZeroKeySearchType = 1;

constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kStateRole = Qt::UserRole + 2;
constexpr int kClosedState = TesImageList::ClosedFolder;
constexpr int kOpenState = TesImageList::OpenFolder;
constexpr int kLeafState = TesImageList::TextPage;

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

// Counts a change that the navigator makes to the tree's nodes itself.
class TreeEditing {
public:
    explicit TreeEditing(int& depth) : depth_(depth) { ++depth_; }
    ~TreeEditing() { --depth_; }
    TreeEditing(const TreeEditing&) = delete;
    TreeEditing& operator=(const TreeEditing&) = delete;

private:
    int& depth_;
};

// Lets waiting window messages run; false when window was deleted meanwhile.
bool letMessagesRun(const QPointer<QWidget>& window) {
    QCoreApplication::processEvents();
    return !window.isNull();
}

// A node's position in IndexTable, or -1 for a node without one ("temp").
int64_t nodeData(const QTreeWidgetItem* node) {
    bool ok = false;
    const qlonglong data = node->data(0, kDataRole).toLongLong(&ok);
    return ok ? data : -1;
}

int iconSlot(int image) {
    return image >= ClassificationReader::SynonymMarker && image <= ClassificationReader::BothMarker
               ? image - ClassificationReader::SynonymMarker + 1
               : 0;
}
}  // namespace

TTesForm::TTesForm(Workstation& workstation) : workstation_(workstation) {
    setObjectName(QStringLiteral("TTesForm"));
    setControlKind(this, ControlKind::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("@725"));
    resize(initialWidth, initialHeight);

    PageControlUdc = makeControl<QTabWidget>(this, "PageControlUdc", ControlKind::PageControl);
    PageControlUdc->addTab(makeTreePage(), QStringLiteral("@724"));
    PageControlUdc->addTab(makeIndexListPage(), QStringLiteral("@723"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(PageControlUdc, 1);
    layout->addWidget(makeButtonColumn());

    PopupMenuUdc = new QMenu(this);
    PopupMenuUdc->setObjectName(QStringLiteral("PopupMenuUdc"));
    FullDiscr = PopupMenuUdc->addAction(QStringLiteral("Содержание записи"));
    FullDiscr->setObjectName(QStringLiteral("FullDiscr"));

    substituteMessages(this, workstation_.settings.messages);
    nameControlsForAccessibility(this);
    connectHandlers();
}

void TTesForm::connectHandlers() {
    connect(UdcTreeView, &QTreeWidget::itemExpanded, this, guarded(this, workstation_, [this](QTreeWidgetItem* node) {
                UdcTreeViewExpanding(node);
                UdcTreeViewExpanded(node);
            }));
    connect(UdcTreeView, &QTreeWidget::itemCollapsed, this, guarded(this, workstation_, [this](QTreeWidgetItem* node) {
                UdcTreeViewCollapsing(node);
                UdcTreeViewCollapsed(node);
            }));
    connect(UdcTreeView, &QTreeWidget::itemChanged, this, guarded(this, workstation_, [this](QTreeWidgetItem* node) { treeItemChanged(node); }));
    connect(TreeInitBitBtn, &QPushButton::clicked, this, guarded(this, workstation_, [this] { TreeInitBitBtnClick(); }));
    connect(SpeedButtonStop, &QPushButton::clicked, this, guarded(this, workstation_, [this] { SpeedButtonStopClick(); }));
    connect(BitBtnExit, &QPushButton::clicked, this, guarded(this, workstation_, [this] { BitBtnExitClick(); }));
    connect(TesCheckListBox, &QListWidget::itemChanged, this,
            guarded(this, workstation_, [this](QListWidgetItem* entry) { indexListItemChanged(entry); }));
    connect(TesCheckListBox, &QListWidget::itemDoubleClicked, this, guarded(this, workstation_, [this] { TesCheckListBoxDblClick(); }));
    connect(ButtonSelected, &QPushButton::clicked, this, guarded(this, workstation_, [this] { ButtonSelectedClick(); }));
    connect(ButtonRec, &QPushButton::clicked, this, guarded(this, workstation_, [this] { ButtonRecClick(); }));
    connect(BitBtnSinonim, &QPushButton::clicked, this, guarded(this, workstation_, [this] { BitBtnSinonimClick(); }));
    connect(BitBtnSee, &QPushButton::clicked, this, guarded(this, workstation_, [this] { BitBtnSeeClick(); }));
    connect(ButtonBD, &QPushButton::clicked, this, guarded(this, workstation_, [this] { ButtonBDClick(); }));
    connect(BitBtnEnter, &QPushButton::clicked, this, guarded(this, workstation_, [this] { BitBtnEnterClick(); }));
    connect(FullDiscr, &QAction::triggered, this, guarded(this, workstation_, [this] { FullDiscrClick(); }));
    connect(PageControlUdc, &QTabWidget::currentChanged, this, guarded(this, workstation_, [this] {
                if (tabChanges_ == 0) PageControlUdcChange();
            }));
    treeViewport_ = UdcTreeView->viewport();
    listViewport_ = TesCheckListBox->viewport();
    treeViewport_->installEventFilter(this);
    listViewport_->installEventFilter(this);
}

TTesForm::~TTesForm() {
    QList<QPointer<QWidget>> windows;
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isWindow()) windows.prepend(widget);
    }
    // A window may delete another one of the list as it goes; the guards notice.
    for (const QPointer<QWidget>& window : windows) delete window.data();
}

void TTesForm::setCompanionWindows(TSelForm* selected, TTesSubTerm* related, TFormUdcMsg* contents) {
    selectedWindow_ = selected;
    relatedWindow_ = related;
    contentsWindow_ = contents;
}

void TTesForm::queryStarted() {
    tables_.FoundMfnList.clear();
    clearIndexList();
}

void TTesForm::showNothingOpened(const QString& reason) {
    NoDatabaseLabel->setText(reason);
    NoDatabaseLabel->setAccessibleName(reason);
    NoDatabaseLabel->show();
}

QWidget* TTesForm::makeButtonColumn() {
    auto* column = new QWidget(this);
    ButtonSelected = makeControl<QPushButton>(column, "ButtonSelected", ControlKind::Button);
    ButtonSelected->setText(QStringLiteral("@721"));
    ButtonSelected->setToolTip(kChosenHint);
    ButtonRec = makeControl<QPushButton>(column, "ButtonRec", ControlKind::Button);
    ButtonRec->setText(QStringLiteral("@720"));
    BitBtnSinonim = makeControl<QPushButton>(column, "BitBtnSinonim", ControlKind::GlyphButton);
    BitBtnSinonim->setText(QStringLiteral("@718"));
    BitBtnSinonim->setToolTip(kRelatedHint);
    BitBtnSinonim->setIcon(TesImageList::icon(TesImageList::SynonymLinks));
    BitBtnSee = makeControl<QPushButton>(column, "BitBtnSee", ControlKind::GlyphButton);
    BitBtnSee->setText(QStringLiteral("@717"));
    BitBtnSee->setToolTip(kRelatedHint);
    BitBtnSee->setIcon(TesImageList::icon(TesImageList::SeeLinks));
    TreeInitBitBtn = makeControl<QPushButton>(column, "TreeInitBitBtn", ControlKind::GlyphButton);
    TreeInitBitBtn->setText(QStringLiteral("@726"));
    TreeInitBitBtn->setIcon(TesImageList::icon(TesImageList::ClosedFolder));
    ButtonBD = makeControl<QPushButton>(column, "ButtonBD", ControlKind::Button);
    ButtonBD->setText(QStringLiteral("@719"));

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* button : {ButtonSelected, ButtonRec, BitBtnSinonim, BitBtnSee, TreeInitBitBtn, ButtonBD}) {
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return column;
}

QWidget* TTesForm::makeTreePage() {
    TabSheetTree = makeControl<QWidget>(this, "TabSheetTree", ControlKind::TabSheet);
    UdcTreeView = makeControl<QTreeWidget>(TabSheetTree, "UdcTreeView", ControlKind::Tree);
    UdcTreeView->setColumnCount(1);
    UdcTreeView->setHeaderHidden(true);
    UdcTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    UdcTreeView->setIndentation(20);
    UdcTreeView->setFont(windowFont(QStringLiteral("Arial"), 11));
    UdcTreeView->setUniformRowHeights(true);
    // A node shows its state image and its reference marker side by side.
    UdcTreeView->setIconSize(QSize(2 * TesImageList::size, TesImageList::size));
    // Long headings widen the column and the tree scrolls sideways instead of cutting them.
    UdcTreeView->header()->setStretchLastSection(false);
    UdcTreeView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The selection stays as visible when the tree loses the focus as while it has it.
    QPalette palette = UdcTreeView->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    UdcTreeView->setPalette(palette);

    NoDatabaseLabel = makeControl<QLabel>(TabSheetTree, "NoDatabaseLabel", ControlKind::Label);
    NoDatabaseLabel->setWordWrap(true);
    NoDatabaseLabel->setMargin(8);
    NoDatabaseLabel->setStyleSheet(QStringLiteral("color: #b00000"));
    NoDatabaseLabel->hide();

    auto* layout = new QVBoxLayout(TabSheetTree);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NoDatabaseLabel);
    layout->addWidget(UdcTreeView, 1);
    return TabSheetTree;
}

QWidget* TTesForm::makeIndexListPage() {
    TabSheetCheckBox = makeControl<QWidget>(this, "TabSheetCheckBox", ControlKind::TabSheet);

    auto* top = new QWidget(TabSheetCheckBox);
    LabelMsg = makeControl<QLabel>(top, "LabelMsg", ControlKind::Label);
    // The query text may be long; it must not widen the window.
    LabelMsg->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A query holds any characters; none of them is markup.
    LabelMsg->setTextFormat(Qt::PlainText);
    SpeedButtonStop = makeControl<QPushButton>(top, "SpeedButtonStop", ControlKind::SpeedButton);
    SpeedButtonStop->setText(QStringLiteral("Стоп"));
    SpeedButtonStop->setFlat(true);
    SpeedButtonStop->setEnabled(false);
    BitBtnEnter = makeControl<QPushButton>(top, "BitBtnEnter", ControlKind::GlyphButton);
    BitBtnEnter->setText(QStringLiteral("@716"));
    BitBtnEnter->setToolTip(kFragmentHint);
    BitBtnEnter->setIcon(buttonGlyph(ButtonGlyph::Search));
    BitBtnExit = makeControl<QPushButton>(top, "BitBtnExit", ControlKind::GlyphButton);
    BitBtnExit->setText(QStringLiteral("@735"));
    BitBtnExit->setIcon(buttonGlyph(ButtonGlyph::LocateInTree));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(4, 2, 2, 2);
    topLayout->addWidget(LabelMsg, 1);
    topLayout->addWidget(SpeedButtonStop);
    topLayout->addWidget(BitBtnEnter);
    topLayout->addWidget(BitBtnExit);

    TesCheckListBox = makeControl<QListWidget>(TabSheetCheckBox, "TesCheckListBox", ControlKind::CheckListBox);
    TesCheckListBox->setFrameShape(QFrame::NoFrame);
    TesCheckListBox->setFocusPolicy(Qt::ClickFocus);
    TesCheckListBox->setFont(windowFont(QStringLiteral("Arial"), 11));
    // An entry shows its check box, its reference marker and its text, in that order.
    TesCheckListBox->setIconSize(QSize(TesImageList::size, TesImageList::size));
    setFixedRowHeight(TesCheckListBox, kListRowHeight);

    auto* layout = new QVBoxLayout(TabSheetCheckBox);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(TesCheckListBox, 1);
    return TabSheetCheckBox;
}

ClassificationReader TTesForm::classification() const {
    return ClassificationReader(workstation_.databases.space1, workstation_.settings);
}

// ---- Tree nodes -------------------------------------------------------------------

const QIcon& TTesForm::nodeIcon(int state, int image) {
    const int stateSlot = state >= kClosedState && state <= kLeafState ? state : 0;
    QIcon& icon = nodeIcons_[static_cast<size_t>(stateSlot * 4 + iconSlot(image))];
    if (icon.isNull()) icon = QIcon(TesImageList::nodePixmap(state, image));
    return icon;
}

const QIcon& TTesForm::markerIcon(int image) {
    QIcon& icon = markerIcons_[static_cast<size_t>(iconSlot(image))];
    if (icon.isNull()) icon = TesImageList::icon(image);
    return icon;
}

QTreeWidgetItem* TTesForm::makeNode(const std::string& text, int32_t position, int image, int state) {
    auto* node = new QTreeWidgetItem(QStringList(fromWindowText(text)));
    node->setData(0, kDataRole, position);
    node->setData(0, kImageRole, image);
    node->setData(0, kStateRole, state);
    node->setIcon(0, nodeIcon(state, image));
    const bool chosen = tables_.ChosenSet.contains(notationOf(text));
    node->setCheckState(0, chosen ? Qt::Checked : Qt::Unchecked);
    if (state == kClosedState) node->addChild(new QTreeWidgetItem(QStringList(kTemp)));
    return node;
}

void TTesForm::setNodeState(QTreeWidgetItem* node, int state) {
    TreeEditing editing(treeEdits_);
    node->setData(0, kStateRole, state);
    node->setIcon(0, nodeIcon(state, node->data(0, kImageRole).toInt()));
}

std::string TTesForm::nodeNotation(const QTreeWidgetItem* node) const {
    // A node's text begins with the notation of its IndexTable entry.
    const int64_t position = nodeData(node);
    if (tables_.IndexTable.validPosition(position)) return tables_.IndexTable.text(static_cast<int>(position));
    return std::string(notationOf(toWindowText(node->text(0))));
}

void TTesForm::showTab(QWidget* page) {
    if (PageControlUdc->currentWidget() == page) return;
    ++tabChanges_;
    PageControlUdc->setCurrentWidget(page);
    --tabChanges_;
}

void TTesForm::showTreeTab() { showTab(TabSheetTree); }

void TTesForm::showNode(QTreeWidgetItem* node) {
    showTreeTab();
    UdcTreeView->setCurrentItem(node);
    UdcTreeView->scrollToItem(node);
}

// ---- Building, opening and restoring the tree -----------------------------------------

void TTesForm::BuildTree() {
    BusyCursor busy;
    tables_.clear();
    clearIndexList();
    CachedTopRow = 0;
    const ClassificationReader reader = classification();
    QList<QTreeWidgetItem*> nodes;
    {
        TreeEditing editing(treeEdits_);
        RepaintSuspended suspended(UdcTreeView);
        ++treeChanges_;
        ++treeResets_;
        UdcTreeView->clear();

        const ClassificationReader::Found root = reader.lookUpRoot();
        if (root.found()) {
            const bool read = reader.readRecord(ClassificationReader::RecordShelf, root.mfn);
            if (read && root.key.compare(0, 3, "U=.") == 0) {
                for (std::string& notation : reader.subordinates(ClassificationReader::RecordShelf)) {
                    tables_.IndexTable.add(std::move(notation), 0);
                }
            }
        }
        for (int position = 0; position < tables_.IndexTable.count(); ++position) {
            const std::string notation = tables_.IndexTable.text(position);
            const ClassificationReader::Found found = reader.lookUpIndex(notation);
            // A top-level class without a term ends the build; what was made stays.
            if (!found.found()) break;
            tables_.IndexTable.setValue(position, found.mfn);
            if (!reader.readRecord(ClassificationReader::RecordShelf, found.mfn)) continue;
            const std::string heading = reader.shownHeading(ClassificationReader::RecordShelf);
            if (heading.empty()) continue;  // no node, but the entry stays
            const std::string text = ClassificationReader::treeText(notation, heading);
            const int state = reader.hasField(ClassificationReader::RecordShelf, ClassificationReader::SubordinateTag)
                                  ? kClosedState
                                  : kLeafState;
            const int image = reader.nodeMarker(false);
            QTreeWidgetItem* node = makeNode(text, position, image, state);
            tables_.NodeMap.add(notation, node);
            tables_.StartNodes.push_back({text, position, image, state});
            nodes << node;
        }
        UdcTreeView->addTopLevelItems(nodes);
    }
    tables_.StartIndexTable = tables_.IndexTable;
    if (QTreeWidgetItem* first = UdcTreeView->topLevelItem(0)) UdcTreeView->setCurrentItem(first);
}

void TTesForm::UdcTreeViewExpanding(QTreeWidgetItem* node) {
    setNodeState(node, kOpenState);
    QTreeWidgetItem* temp = nullptr;
    for (int i = 0; i < node->childCount() && !temp; ++i) {
        if (node->child(i)->text(0) == kTemp) temp = node->child(i);
    }
    if (!temp) return;  // opened before: the subordinates are there
    TreeEditing editing(treeEdits_);
    ++treeChanges_;
    delete temp;

    const int64_t position = nodeData(node);
    if (!tables_.IndexTable.validPosition(position)) return;
    BusyCursor busy;
    const ClassificationReader reader = classification();
    std::vector<std::string> notations;
    if (reader.readRecord(ClassificationReader::RecordShelf, tables_.mfnOfNode(position))) {
        notations = reader.subordinates(ClassificationReader::RecordShelf);
    }
    sortForDisplay(notations);
    QList<QTreeWidgetItem*> children;
    for (const std::string& notation : notations) {
        // A notation without a term of its own lands on the next term in key order and is
        // shown with that term's record.
        const ClassificationReader::Found found = reader.lookUpIndex(notation);
        if (!found.found() || !reader.readRecord(ClassificationReader::RecordShelf, found.mfn)) continue;
        const std::string heading = reader.shownHeading(ClassificationReader::RecordShelf);
        if (heading.empty()) continue;
        const int entry = tables_.IndexTable.add(notation, found.mfn);
        const int state = reader.hasField(ClassificationReader::RecordShelf, ClassificationReader::SubordinateTag)
                              ? kClosedState
                              : kLeafState;
        QTreeWidgetItem* child =
            makeNode(ClassificationReader::treeText(notation, heading), entry, reader.nodeMarker(true), state);
        tables_.NodeMap.add(notation, child);
        children << child;
    }
    if (!children.isEmpty()) {
        RepaintSuspended suspended(UdcTreeView);
        node->addChildren(children);
    }
    if (node->childCount() == 0) setNodeState(node, kLeafState);
}

void TTesForm::UdcTreeViewCollapsing(QTreeWidgetItem* node) {
    // A node left without subordinates keeps its page of text.
    if (node->childCount() > 0) setNodeState(node, kClosedState);
}

// The nodes carry their check boxes as they open and close; only marks left behind by a
// change of the chosen indexes need the sync.
void TTesForm::UdcTreeViewExpanded(QTreeWidgetItem*) { UdcTreeViewGetImageIndex(); }

void TTesForm::UdcTreeViewCollapsed(QTreeWidgetItem*) { UdcTreeViewGetImageIndex(); }

void TTesForm::TreeInitBitBtnClick() {
    BusyCursor busy;
    {
        TreeEditing editing(treeEdits_);
        RepaintSuspended suspended(UdcTreeView);
        ++treeChanges_;
        ++treeResets_;
        UdcTreeView->clear();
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
    popupAllowed_ = position.x() >= row.left() && position.x() < row.left() + labelWidth;
}

// ---- Locating an index -------------------------------------------------------------

void TTesForm::reportMissingParent(const std::string& notation) {
    const QString text = QStringLiteral("Верхний индекс у ") + fromWindowText(notation) + QStringLiteral(" не найден");
    QMessageBox box(QMessageBox::Warning, kAttention, text, QMessageBox::Ok, this);
    box.exec();
}

void TTesForm::reportLongNotation(const std::string& notation) {
    const QString text = workstation_.message(kLongNotationMessage) + QLatin1Char(' ') + fromWindowText(notation);
    QMessageBox box(QMessageBox::Warning, kAttention, text, QMessageBox::Ok, this);
    box.exec();
}

void TTesForm::LocateIndex(const std::string& target) {
    if (!ClassificationReader::fitsKey(target)) {
        reportLongNotation(target);
        return;
    }
    const QPointer<QWidget> self(this);
    std::optional<BusyCursor> busy(std::in_place);

    // Already in the tree: select the first node whose notation is the target exactly.
    if (tables_.IndexTable.contains(target)) {
        const uint64_t changes = treeChanges_;
        int compared = 0;
        for (QTreeWidgetItemIterator it(UdcTreeView); *it; ++it) {
            if (++compared % kNodesBetweenMessages == 0) {
                if (!letMessagesRun(self)) return;
                if (treeChanges_ != changes) return;  // the reader changed the tree meanwhile
            }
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
        if (tables_.NodeMap.contains(parent)) break;
        current = std::move(parent);
    }

    // Open the branches from the ancestor down towards the target.
    QTreeWidgetItem* node = tables_.NodeMap.value(tables_.NodeMap.indexOf(path.back()));
    const uint64_t resets = treeResets_;
    {
        RepaintSuspended suspended(UdcTreeView);
        for (size_t step = path.size() - 1; step > 0; --step) {
            node->setExpanded(true);
            if (!letMessagesRun(self)) return;
            if (treeResets_ != resets) return;  // the nodes on the way are gone
            const int next = tables_.NodeMap.indexOf(path[step - 1]);
            if (next >= 0) node = tables_.NodeMap.value(next);
        }
    }
    showNode(node);
}

// ---- The index list ------------------------------------------------------------------

std::string TTesForm::entryText(const QListWidgetItem* entry) const { return toWindowText(entry->text()); }

void TTesForm::setEntryMark(QListWidgetItem* entry, bool marked) {
    if (!entry) return;
    const bool enabled = MarkEventsEnabled;
    MarkEventsEnabled = false;
    entry->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
    MarkEventsEnabled = enabled;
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
            const bool chosen = tables_.ChosenSet.contains(notationOf(entryText(entry.get())));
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
    if (!MarkEventsEnabled) return;
    // Only the reader changes an entry while the flag is set: it clicked its check box,
    // which makes the entry current as well.
    if (TesCheckListBox->currentItem() != entry) TesCheckListBox->setCurrentItem(entry);
    TesCheckListBoxClickCheck();
}

void TTesForm::TesCheckListBoxClickCheck() {
    if (!MarkEventsEnabled) return;
    const QPointer<QWidget> self(this);
    if (!letMessagesRun(self)) return;
    QListWidgetItem* entry = TesCheckListBox->currentItem();
    if (!entry) return;
    const std::string text = entryText(entry);
    const std::string notation(notationOf(text));
    if (entry->checkState() == Qt::Checked) {
        if (!tables_.ChosenSet.contains(notation)) {
            addSelectedEntry(text, entry->data(Qt::UserRole).toInt());
            tables_.ChosenSet.insert(notation);
        }
        updateSelectedCounter();
        setEntryMark(entryWithNotation(notation), true);
    } else {
        const int selected = selectedEntryIndex(text);
        if (selected < 0) return;
        delete selectedIndexList()->takeItem(selected);
        tables_.ChosenSet.remove(notation);
        updateSelectedCounter();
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

// ---- The chosen indexes --------------------------------------------------------------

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

// ---- Related indexes and fragment selection -------------------------------------------

void TTesForm::BitBtnSinonimClick() { showRelatedIndexes(ClassificationReader::SynonymTag); }

void TTesForm::BitBtnSeeClick() { showRelatedIndexes(ClassificationReader::SeeTag); }

void TTesForm::showRelatedIndexes(int tag) {
    const QPointer<TTesSubTerm> window = relatedWindow_;
    if (!window) return;
    const bool synonyms = tag == ClassificationReader::SynonymTag;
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
        if (!node || nodeData(node) < 0 || !showsField(node->data(0, kImageRole).toInt())) return;
        indexText = toWindowText(node->text(0));
        mfn = tables_.mfnOfNode(nodeData(node));
    } else {
        QListWidgetItem* entry = TesCheckListBox->currentItem();
        if (!entry) return;
        indexText = entryText(entry);
        const int kind = tables_.IndexKinds.indexOf(indexText);
        if (kind < 0 || !showsField(tables_.IndexKinds.value(kind))) return;
        mfn = entry->data(Qt::UserRole).toInt();
    }

    {
        BusyCursor busy;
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
                if (b.empty()) continue;
                // The synonyms of a tree node give their second text first.
                std::string text = synonyms && onTree ? c + a : a + c;
                const std::string notation = reader.toWindow(b);
                if (text.empty()) {
                    const ClassificationReader::Found found = reader.lookUpIndex(notation);
                    if (found.found() && reader.readRecord(ClassificationReader::ReferenceShelf, found.mfn)) {
                        text = reader.readHeading(ClassificationReader::ReferenceShelf);
                    }
                }
                if (text.empty()) continue;
                const int position = tables_.RelatedIndexes.add(notation, 0);
                const std::string shown = reader.toWindow(ClassificationReader::cleanText(text));
                window->addEntry(ClassificationReader::displayText(notation, shown), position,
                                 tables_.ChosenSet.contains(notation));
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

    const QPointer<QWidget> self(this);
    const int result = window->exec();
    if (!self || !window || result != QDialog::Accepted) return;
    QListWidgetItem* current = window->SubCheckListBox->currentItem();
    if (!current) return;
    const int position = current->data(Qt::UserRole).toInt();
    if (!tables_.RelatedIndexes.validPosition(position)) return;
    repaint();
    LocateIndex(tables_.RelatedIndexes.text(position));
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

// ---- The selected indexes and the record contents --------------------------------------

void TTesForm::ButtonSelectedClick() {
    TSelForm* window = selectedWindow_;
    if (!window || tables_.ChosenSet.empty()) return;
    if (window->SelectListBox->count() > 0) window->SelectListBox->setCurrentRow(0);
    window->exec();
}

int32_t TTesForm::indexAtHand() const {
    if (PageControlUdc->currentWidget() == TabSheetTree) {
        const QTreeWidgetItem* node = UdcTreeView->currentItem();
        return node ? tables_.mfnOfNode(nodeData(node)) : 0;
    }
    const QListWidgetItem* entry = TesCheckListBox->currentItem();
    return entry ? entry->data(Qt::UserRole).toInt() : 0;
}

void TTesForm::ButtonRecClick() {
    const bool atHand = PageControlUdc->currentWidget() == TabSheetTree ? UdcTreeView->currentItem() != nullptr
                                                                        : TesCheckListBox->currentItem() != nullptr;
    if (atHand) FullDiscrClick();
}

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

void TTesForm::showRecordContents(const QString& caption, const RecordContents::Text& text) {
    TFormUdcMsg* window = contentsWindow_;
    if (!window) return;
    {
        BusyCursor busy;
        window->setContents(caption, text);
    }
    window->exec();
}

// ---- The window's life ---------------------------------------------------------------

void TTesForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshTreeMarks();
}

void TTesForm::closeEvent(QCloseEvent* event) {
    tables_.clear();
    event->accept();  // the window goes (Qt::WA_DeleteOnClose), and the workstation ends with it
}

// ---- Mouse and pop-up menu -----------------------------------------------------------

bool TTesForm::eventFilter(QObject* watched, QEvent* event) {
    const bool tree = watched == treeViewport_;
    const bool list = watched == listViewport_;
    if (!tree && !list) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (tree) UdcTreeViewMouseDown(mouse->button(), mouse->modifiers(), mouse->position().toPoint());
        if (list) TesCheckListBoxMouseDown(mouse->button(), mouse->modifiers(), mouse->position().toPoint());
    } else if (event->type() == QEvent::ContextMenu) {
        auto* request = static_cast<QContextMenuEvent*>(event);
        bool allowed = tree ? popupAllowed_ : listPopupAllowed_;
        QPoint at = request->pos();
        if (request->reason() != QContextMenuEvent::Mouse) {
            // From the keyboard: the menu of the node or entry at hand.
            const QRect current = tree ? (UdcTreeView->currentItem()
                                              ? UdcTreeView->visualItemRect(UdcTreeView->currentItem())
                                              : QRect())
                                       : (TesCheckListBox->currentItem()
                                              ? TesCheckListBox->visualItemRect(TesCheckListBox->currentItem())
                                              : QRect());
            allowed = current.isValid();
            at = current.center();
        }
        if (allowed) PopupMenuUdc->popup(static_cast<QWidget*>(watched)->mapToGlobal(at));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace veskoudc
