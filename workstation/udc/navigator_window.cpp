// The navigator's life, its controls, its mouse and pop-up menu and the wiring of its
// handlers. Its other concerns have files of their own: navigator_tree.cpp,
// navigator_index_list.cpp, navigator_chosen_indexes.cpp and navigator_records.cpp
// (related indexes and record contents).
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
#include "udc/number_window.h"
#include "udc/chosen_index_item.h"
#include "udc/fixed_row_height.h"
#include "udc/record_contents_window.h"
#include "udc/tree_images.h"
#include "udc/selected_indexes_window.h"
#include "udc/related_indexes_window.h"
#include "udc/navigator_parts.h"

namespace veskoudc {

using namespace navigator_parts;

// Both tab pages and the button column are built first, because connectHandlers dereferences every
// control they create, and the pop-up menu must exist before FullDiscr is connected. The tabs take
// all spare width (stretch 1) and the button column keeps its own size. followChosenIndexes runs
// last, once the counter button, the tree and the list it follows the chosen indexes with all
// exist.
TTesForm::TTesForm(Workstation& workstation) : workstation_(workstation) {
    setObjectName(QStringLiteral("TTesForm"));
    setControlKind(this, ControlKind::Window);
    // Closing deletes the window, so a close always ends in the destructor below, after closeEvent
    // has emptied the tables.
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
    FullDiscr = PopupMenuUdc->addAction(tr("Содержание записи"));
    FullDiscr->setObjectName(QStringLiteral("FullDiscr"));

    // Called only after every control and the menu action exist, with the messages from the
    // workstation's settings.
    substituteMessages(this, workstation_.settings.messages);
    nameControlsForAccessibility(this);
    connectHandlers();
    followChosenIndexes();
}

// Every handler is wrapped by guarded with this window and the workstation. Qt reports expansion
// and collapse only after they have happened, so each pair of handlers runs back to back in one
// slot, the -ing handler first. The viewports are remembered and filtered at the end because mouse
// presses and context-menu requests on an item view arrive at its viewport, not at the view
// itself.
void TTesForm::connectHandlers() {
    connect(UdcTreeView, &QTreeWidget::itemExpanded, this, guarded(this, workstation_, [this](QTreeWidgetItem* node) {
                UdcTreeViewExpanding(node);
                UdcTreeViewExpanded(node);
            }));
    connect(UdcTreeView, &QTreeWidget::itemCollapsed, this, guarded(this, workstation_, [this](QTreeWidgetItem* node) {
                UdcTreeViewCollapsing(node);
                UdcTreeViewCollapsed(node);
            }));
    // itemChanged is emitted for any change of a node's data, not only for its check box.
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
    connect(ButtonNumber, &QPushButton::clicked, this, guarded(this, workstation_, [this] { ButtonNumberClick(); }));
    connect(BitBtnEnter, &QPushButton::clicked, this, guarded(this, workstation_, [this] { BitBtnEnterClick(); }));
    connect(FullDiscr, &QAction::triggered, this, guarded(this, workstation_, [this] { FullDiscrClick(); }));
    // The navigator's own tab changes (showTab) block the signal.
    connect(PageControlUdc, &QTabWidget::currentChanged, this, guarded(this, workstation_, [this] { PageControlUdcChange(); }));
    treeViewport_ = UdcTreeView->viewport();
    listViewport_ = TesCheckListBox->viewport();
    treeViewport_->installEventFilter(this);
    listViewport_->installEventFilter(this);
}

// Gathers the child widgets that are windows in reverse order of creation and deletes them before
// the controls they use. A QPointer becomes null for a window already deleted by an earlier one,
// and deleting null does nothing.
TTesForm::~TTesForm() {
    QList<QPointer<QWidget>> windows;
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // prepend reverses the order of children(), so the window made last is deleted first.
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

void TTesForm::setNumberWindow(TNumberForm* window) { numberWindow_ = window; }

// When no number window was given, or it has already been deleted (the QPointer is then null), the
// button does nothing; otherwise the window is shown as it was left and brought to the front.
void TTesForm::ButtonNumberClick() {
    if (!numberWindow_) return;
    numberWindow_->show();
    numberWindow_->raise();
    numberWindow_->activateWindow();
}

void TTesForm::showNumberWindow(const QString& number) {
    if (numberWindow_) numberWindow_->showNumber(number);
}

// Both are emptied so that FoundMfnList and the list start the new query with nothing left over
// from the previous one.
void TTesForm::queryStarted() {
    tables_.FoundMfnList.clear();
    clearIndexList();
}

// The reason becomes both the visible text and the accessible name, so screen readers announce it
// too. The label sits above the tree on its page.
void TTesForm::showNothingOpened(const QString& reason) {
    NoDatabaseLabel->setText(reason);
    NoDatabaseLabel->setAccessibleName(reason);
    NoDatabaseLabel->show();
}

// The loop's order is the top-to-bottom order of the buttons. The trailing stretch keeps them
// packed at the top however tall the window grows. BitBtnSinonim and BitBtnSee share one tooltip
// text.
QWidget* TTesForm::makeButtonColumn() {
    auto* column = new QWidget(this);
    ButtonSelected = makeControl<QPushButton>(column, "ButtonSelected", ControlKind::Button);
    ButtonSelected->setText(QStringLiteral("@721"));
    ButtonSelected->setToolTip(tr(kChosenHint));
    ButtonRec = makeControl<QPushButton>(column, "ButtonRec", ControlKind::Button);
    ButtonRec->setText(QStringLiteral("@720"));
    BitBtnSinonim = makeControl<QPushButton>(column, "BitBtnSinonim", ControlKind::GlyphButton);
    BitBtnSinonim->setText(QStringLiteral("@718"));
    BitBtnSinonim->setToolTip(tr(kRelatedHint));
    BitBtnSinonim->setIcon(TesImageList::icon(TesImageList::SynonymLinks));
    BitBtnSee = makeControl<QPushButton>(column, "BitBtnSee", ControlKind::GlyphButton);
    BitBtnSee->setText(QStringLiteral("@717"));
    BitBtnSee->setToolTip(tr(kRelatedHint));
    BitBtnSee->setIcon(TesImageList::icon(TesImageList::SeeLinks));
    TreeInitBitBtn = makeControl<QPushButton>(column, "TreeInitBitBtn", ControlKind::GlyphButton);
    TreeInitBitBtn->setText(QStringLiteral("@726"));
    TreeInitBitBtn->setIcon(TesImageList::icon(TesImageList::ClosedFolder));
    ButtonBD = makeControl<QPushButton>(column, "ButtonBD", ControlKind::Button);
    ButtonBD->setText(QStringLiteral("@719"));
    ButtonNumber = makeControl<QPushButton>(column, "ButtonNumber", ControlKind::Button);
    ButtonNumber->setText(tr("Разбор индекса"));
    ButtonNumber->setToolTip(tr("Разобрать составной индекс УДК на части"));

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* button : {ButtonSelected, ButtonRec, BitBtnSinonim, BitBtnSee, TreeInitBitBtn, ButtonBD, ButtonNumber}) {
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
    // Measured over the rows around the visible ones, as many as a class reads at once.
    UdcTreeView->header()->setResizeContentsPrecision(kNodesReadAtOnce);
    // The selection stays as visible when the tree loses the focus as while it has it.
    QPalette palette = UdcTreeView->palette();
    // Copies the Active highlight brushes into the Inactive group. Without this, the style draws
    // the selected node in its inactive colours as soon as another window takes the focus.
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    UdcTreeView->setPalette(palette);

    // Stays hidden until showNothingOpened. As the first widget in the page layout it appears
    // above the tree, which keeps the remaining height.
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

// The top strip holds the query label, which takes all spare width, then the stop, search and
// locate buttons. SpeedButtonStop starts disabled.
QWidget* TTesForm::makeIndexListPage() {
    TabSheetCheckBox = makeControl<QWidget>(this, "TabSheetCheckBox", ControlKind::TabSheet);

    auto* top = new QWidget(TabSheetCheckBox);
    LabelMsg = makeControl<QLabel>(top, "LabelMsg", ControlKind::Label);
    // The query text may be long; it must not widen the window.
    LabelMsg->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A query holds any characters; none of them is markup.
    LabelMsg->setTextFormat(Qt::PlainText);
    SpeedButtonStop = makeControl<QPushButton>(top, "SpeedButtonStop", ControlKind::SpeedButton);
    SpeedButtonStop->setText(tr("Стоп"));
    SpeedButtonStop->setFlat(true);
    SpeedButtonStop->setEnabled(false);
    BitBtnEnter = makeControl<QPushButton>(top, "BitBtnEnter", ControlKind::GlyphButton);
    BitBtnEnter->setText(QStringLiteral("@716"));
    BitBtnEnter->setToolTip(tr(kFragmentHint));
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
    // With ClickFocus, the list takes the focus only from a click, never from Tab.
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

// Builds a fresh reader on every call over space1 of the databases and the settings; nothing is
// kept between calls.
ClassificationReader TTesForm::classification() const {
    return ClassificationReader(workstation_.databases.space1, workstation_.settings);
}

// Returns early when the page is already in front. The QSignalBlocker silences currentChanged for
// this one switch only, so PageControlUdcChange still runs for the reader's own tab changes.
void TTesForm::showTab(QWidget* page) {
    if (PageControlUdc->currentWidget() == page) return;
    const QSignalBlocker quiet(PageControlUdc);
    PageControlUdc->setCurrentWidget(page);
}

void TTesForm::showTreeTab() { showTab(TabSheetTree); }

// Switches to the tree's tab before selecting the node and scrolling to it.
void TTesForm::showNode(QTreeWidgetItem* node) {
    showTreeTab();
    UdcTreeView->setCurrentItem(node);
    UdcTreeView->scrollToItem(node);
}

// Runs on every showing, not just the first, so the marks catch up with chosen indexes that
// changed while the window was hidden.
void TTesForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshTreeMarks();
}

// Both tables are emptied before the close is accepted. Accepting it lets Qt close the window and,
// because of WA_DeleteOnClose, delete it.
void TTesForm::closeEvent(QCloseEvent* event) {
    tables_.clear();
    chosen_.clear();
    event->accept();  // the window goes (Qt::WA_DeleteOnClose), and the workstation ends with it
}

// Only the two viewports are handled here; events for any other watched object go to the base
// class. A mouse press is passed to the matching MouseDown handler with its viewport-relative
// point and then still reaches the view, so clicking, selecting and checking work as usual. Every
// context-menu request on a viewport is consumed, whether or not the menu opens, so the views' own
// handling never runs.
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
        // A request from the mouse relies on the flag that the MouseDown handler set for the
        // right-button press just before it.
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
            // With no current node or entry the rect is invalid, and no menu opens. For example, a
            // current entry at (0, 40), 200 wide and 20 high, has its centre at (99, 49), and the
            // menu appears there.
            allowed = current.isValid();
            at = current.center();
        }
        // at is in the viewport's coordinates, so it is mapped to global coordinates through the
        // watched viewport. popup does not block.
        if (allowed) PopupMenuUdc->popup(static_cast<QWidget*>(watched)->mapToGlobal(at));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace veskoudc
