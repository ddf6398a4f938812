/*
 * Builds the navigator window: a tab control holding the tree page and the index-list page, a
 * column of buttons at its right, and a pop-up menu with one action. Each make method creates its
 * controls, stores them in the public fields and returns the container that the constructor lays
 * out, so every field is set once the constructor returns. The window deletes itself on close, and
 * its destructor first deletes the child windows parented to it, newest first.
 */
#include "udc/udcMain.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/controls.h"
#include "shell/workstation.h"
#include "udc/button_glyphs.h"
#include "udc/fixed_row_height.h"
#include "udc/tree_images.h"

namespace veskoudc {

namespace {
// Tooltip of ButtonSelected.
const QString kChosenHint = QStringLiteral("Показать список отобранных Индексов");
// One tooltip serves both BitBtnSinonim and BitBtnSee.
const QString kRelatedHint = QStringLiteral("Показать список Индексов, связанных с текущим");
// Tooltip of BitBtnEnter on the index-list page.
const QString kFragmentHint = QStringLiteral("Выделение фрагмента УДК");
// Matches TesImageList::size, so a row is exactly as tall as its reference marker.
constexpr int kListRowHeight = 16;
}  // namespace

// The page order fixes the tab indexes: the tree is tab 0 and the index list is tab 1.
TTesForm::TTesForm(Workstation& workstation) : workstation_(workstation) {
    setObjectName(QStringLiteral("TTesForm"));
    setControlKind(this, ControlKind::Window);
    // Closing the window deletes it, which runs the destructor and takes the companion windows
    // with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("@725"));
    resize(initialWidth, initialHeight);

    PageControlUdc = makeControl<QTabWidget>(this, "PageControlUdc", ControlKind::PageControl);
    PageControlUdc->addTab(makeTreePage(), QStringLiteral("@724"));
    PageControlUdc->addTab(makeIndexListPage(), QStringLiteral("@723"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    // Stretch 1 lets the tabs take all spare width; the button column keeps its natural width.
    layout->addWidget(PageControlUdc, 1);
    layout->addWidget(makeButtonColumn());

    // Parented to the form, so this popup is a window child and is also deleted by the
    // destructor's sweep.
    PopupMenuUdc = new QMenu(this);
    PopupMenuUdc->setObjectName(QStringLiteral("PopupMenuUdc"));
    FullDiscr = PopupMenuUdc->addAction(QStringLiteral("Содержание записи"));
    FullDiscr->setObjectName(QStringLiteral("FullDiscr"));

    substituteMessages(this, workstation_.settings.messages);
    nameControlsForAccessibility(this);
}

// Only children that are windows are gathered; ordinary controls are left to QWidget's own
// destructor, which runs after this body.
TTesForm::~TTesForm() {
    QList<QPointer<QWidget>> windows;
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Prepending reverses the order of children(), so the window created last is deleted
        // first.
        if (widget && widget->isWindow()) windows.prepend(widget);
    }
    // A window may delete another one of the list as it goes; the guards notice.
    for (const QPointer<QWidget>& window : windows) delete window.data();
}

// NoDatabaseLabel sits above the tree in the page layout; showing it pushes the tree down without
// hiding it. Each call replaces the text and its accessible name.
void TTesForm::showNothingOpened(const QString& reason) {
    NoDatabaseLabel->setText(reason);
    NoDatabaseLabel->setAccessibleName(reason);
    NoDatabaseLabel->show();
}

// The buttons are created in the same order as they are laid out, top to bottom, with the stretch
// keeping them at the top.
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
    // The glyph buttons use the same pictures as the markers in the tree and the list.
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

// The tree page holds NoDatabaseLabel, hidden at first, above a one-column tree without a header.
QWidget* TTesForm::makeTreePage() {
    TabSheetTree = makeControl<QWidget>(this, "TabSheetTree", ControlKind::TabSheet);
    UdcTreeView = makeControl<QTreeWidget>(TabSheetTree, "UdcTreeView", ControlKind::Tree);
    UdcTreeView->setColumnCount(1);
    UdcTreeView->setHeaderHidden(true);
    UdcTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    UdcTreeView->setIndentation(20);
    UdcTreeView->setFont(windowFont(QStringLiteral("Arial"), 11));
    // A node shows its state image and its reference marker side by side.
    UdcTreeView->setIconSize(QSize(2 * TesImageList::size, TesImageList::size));
    // Long headings widen the column and the tree scrolls sideways instead of cutting them.
    UdcTreeView->header()->setStretchLastSection(false);
    // This takes effect only because the last section no longer stretches to the viewport width.
    UdcTreeView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The selection stays as visible when the tree loses the focus as while it has it.
    QPalette palette = UdcTreeView->palette();
    // The inactive highlight takes the active brushes, so a tree without focus shows its current
    // node in the same colours.
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    UdcTreeView->setPalette(palette);

    NoDatabaseLabel = makeControl<QLabel>(TabSheetTree, "NoDatabaseLabel", ControlKind::Label);
    NoDatabaseLabel->setWordWrap(true);
    NoDatabaseLabel->setMargin(8);
    NoDatabaseLabel->setStyleSheet(QStringLiteral("color: #b00000"));
    // Hidden until showNothingOpened is called, so the tree fills the page.
    NoDatabaseLabel->hide();

    auto* layout = new QVBoxLayout(TabSheetTree);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NoDatabaseLabel);
    layout->addWidget(UdcTreeView, 1);
    return TabSheetTree;
}

// The index-list page: a top strip with the query label and three buttons, over the check list
// that fills the rest.
QWidget* TTesForm::makeIndexListPage() {
    TabSheetCheckBox = makeControl<QWidget>(this, "TabSheetCheckBox", ControlKind::TabSheet);

    auto* top = new QWidget(TabSheetCheckBox);
    LabelMsg = makeControl<QLabel>(top, "LabelMsg", ControlKind::Label);
    // The query text may be long; it must not widen the window.
    LabelMsg->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    SpeedButtonStop = makeControl<QPushButton>(top, "SpeedButtonStop", ControlKind::SpeedButton);
    SpeedButtonStop->setText(QStringLiteral("Стоп"));
    SpeedButtonStop->setFlat(true);
    // The Stop button starts disabled.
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
    // The list takes focus only by mouse click, never by Tab.
    TesCheckListBox->setFocusPolicy(Qt::ClickFocus);
    TesCheckListBox->setFont(windowFont(QStringLiteral("Arial"), 11));
    // An entry shows its check box, its reference marker and its text, in that order.
    TesCheckListBox->setIconSize(QSize(TesImageList::size, TesImageList::size));
    // Every row gets the same 16-pixel height, whatever the font size.
    setFixedRowHeight(TesCheckListBox, kListRowHeight);

    auto* layout = new QVBoxLayout(TabSheetCheckBox);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(TesCheckListBox, 1);
    return TabSheetCheckBox;
}

}  // namespace veskoudc
