// The search window's life, its events and the wiring of its controls, and what it
// offers the navigator (FragmentSearch). Its other concerns have files of their own:
// search_window_layout.cpp (the controls made and laid out), search_window_dictionary.cpp
// (search types and the dictionary), search_window_query.cpp (the term grid and running
// the query), search_window_history.cpp (the history in QueryGrid) and
// search_window_presentation.cpp (the pop-up commands, the full-text box, the status line
// and the guiding hand).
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
#include <algorithm>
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

// The window's size at 96 dpi.
constexpr int kWindowWidth = 652;
constexpr int kWindowHeight = 482;

// The first character of text that code page 1251 lacks, or an empty text when it has
// them all. Typed text becomes window text at the widget's edge; a character that it
// cannot hold would arrive as "?" and search for something the reader never typed.
QString characterOutsideWindowText(const QString& text) {
    if (fromWindowText(toWindowText(text)) == text) return {};
    for (char32_t point : text.toUcs4()) {
        const QString one = QString::fromUcs4(&point, 1);
        if (fromWindowText(toWindowText(one)) != one) return one;
    }
    return text;  // a lone half of a surrogate pair: the text as a whole cannot be held
}

// Refuses an edit that would put into the field a character that code page 1251 lacks,
// and tells refused which one it was.
class WindowTextValidator : public QValidator {
public:
    WindowTextValidator(QObject* parent, std::function<void(const QString&)> refused)
        : QValidator(parent), refused_(std::move(refused)) {}

    State validate(QString& input, int&) const override {
        const QString outside = characterOutsideWindowText(input);
        if (outside.isEmpty()) return Acceptable;
        refused_(outside);
        return Invalid;
    }

private:
    std::function<void(const QString&)> refused_;
};

// The term grid's cells take typed text under the same rule as the key field.
class TermCellDelegate : public QStyledItemDelegate {
public:
    TermCellDelegate(QObject* parent, std::function<void(const QString&)> refused)
        : QStyledItemDelegate(parent), refused_(std::move(refused)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setValidator(new WindowTextValidator(line, refused_));
        return editor;
    }

private:
    std::function<void(const QString&)> refused_;
};

}  // namespace

TWRmainform::TWRmainform(Workstation& workstation, QWidget* parent) : QDialog(parent), workstation_(workstation) {
    termSlot_ = std::make_unique<LibraryTermSlot>(workstation_.databases.space1);
    pager_ = std::make_unique<DictionaryPager>(*termSlot_, workstation_.settings.conversionSwitch);
    setObjectName(QStringLiteral("TWRmainform"));
    setControlKind(this, ControlKind::Window);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("@714"));
    setHint(this, "@62");
    setFont(plainFont());
    QPalette black = palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        // Disabled controls keep the style's grey: a paging button that cannot page shows it.
        black.setColor(QPalette::Active, role, Qt::black);
        black.setColor(QPalette::Inactive, role, Qt::black);
    }
    setPalette(black);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createSearchPage(), 1);
    layout->addWidget(createStatusLine());
    createFloatingControls();
    createPopupMenu();
    createTimers();
    setTagsAndHelpTopics();
    connectControls();
    connectPresentation();

    resize(kWindowWidth, kWindowHeight);
    centreOnScreen(this);

    substituteMessages(this, workstation_.settings.messages);
    applyFontName(this, fromWindowText(workstation_.settings.fontName));
    fitToTheirTexts();
    // A page is known by its tab's caption, which the general rule does not read.
    SearchTabSheet->setAccessibleName(SearchPageControl->tabText(0));
    nameControlsForAccessibility(this);

    if (workstation_.settings.scalable) setWindowState(Qt::WindowMaximized);
    if (workstation_.databases.opened()) loadSearchTypes();
}

TWRmainform::~TWRmainform() = default;

// Once the reader has seen the search window, database texts are always converted.
void TWRmainform::showEvent(QShowEvent* event) {
    workstation_.settings.conversionSwitch = true;
    if (workstation_.settings.scalable && !scaled_) {
        scaled_ = true;
        shareHeightAmongRows(DictionGrid);
        shareHeightAmongRows(TermGrid);
    }
    QDialog::showEvent(event);
}

// A scaled window gives each row of a grid an equal share of the grid's height.
void TWRmainform::shareHeightAmongRows(QTableWidget* grid) {
    layout()->activate();
    const int rows = grid->rowCount() + 1;  // the header row counts
    const int line = grid->showGrid() ? 1 : 0;
    const int height = (grid->height() - 2 * grid->frameWidth() - rows * line) / rows;
    if (height < 1) return;
    grid->verticalHeader()->setDefaultSectionSize(height);
    grid->horizontalHeader()->setFixedHeight(height);
}

// Sizes that depend on the texts and the font face, set once both are final: the fixed
// grid columns take their design widths unless their headers need more, and a radio group
// grows from its design size until its items fit, one line of text each. When the
// operators grow towards the truncation group, that group gives way to keep a gap between
// them, keeping its right edge where the buttons below end as long as its items fit.
void TWRmainform::fitToTheirTexts() {
    setColumnWidthForHeader(DictionGrid, 0, 43);
    setColumnWidthForHeader(QueryGrid, 0, 16);
    setColumnWidthForHeader(QueryGrid, 1, 48);
    setColumnWidthForHeader(QueryGrid, 2, 48);
    for (QGroupBox* group : {LogicGroup, TrancGroup}) {
        for (QRadioButton* item : group->findChildren<QRadioButton*>()) {
            item->setMinimumHeight(item->fontMetrics().height());
        }
        group->resize(group->size().expandedTo(group->minimumSizeHint()));
    }
    constexpr int kGroupGap = 8;
    const int left = LogicGroup->geometry().right() + 1 + kGroupGap;
    if (TrancGroup->x() < left) {
        const int right = TrancGroup->geometry().right();
        TrancGroup->setGeometry(left, TrancGroup->y(), std::max(right + 1 - left, TrancGroup->minimumSizeHint().width()),
                                TrancGroup->height());
    }
}

void TWRmainform::setWideColumn(QTableWidget* grid, int column) {
    if (!wideColumns_.contains(grid)) grid->viewport()->installEventFilter(this);
    wideColumns_[grid] = column;
    fitWideColumn(grid);
}

void TWRmainform::fitWideColumn(QTableWidget* grid) {
    const int column = wideColumns_.value(grid, -1);
    if (column >= 0) grid->setColumnWidth(column, grid->viewport()->width());
}

bool TWRmainform::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Resize:
            for (auto it = wideColumns_.cbegin(); it != wideColumns_.cend(); ++it) {
                if (it.key()->viewport() == watched) fitWideColumn(it.key());
            }
            if (watched == DictionGrid->viewport()) DictionGridResize();
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (watched == DictionGrid && DictionGridKeyDown(key)) return true;
            if (watched == TermGrid && TermGridKeyDown(key)) return true;
            if (watched == QueryGrid && QueryGridKeyDown(key)) return true;
            if ((watched == SearchTypeComboBox || watched == KeyWordComboBox) && SelectorKeyDown(key)) return true;
            break;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (watched == TermGrid->viewport()) return TermGridDragEvent(event);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The mouse selects its row after the current cell has changed, so the
            // selection rule of the history must stop the press itself.
            if (watched == QueryGrid->viewport()) {
                const int row = QueryGrid->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
                if (row > 0 && row < history_.rowCount() && !history_.numbered(row)) return true;
            }
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

// Escape anywhere in the window presses BitBtnOut.
void TWRmainform::keyPressEvent(QKeyEvent* event) {
    if (!pressOnEscape(event, BitBtnOut)) QDialog::keyPressEvent(event);
}

void TWRmainform::BitBtnOutClick() { close(); }

// The handlers of the dictionary and the query. A selector runs its change handling when
// the reader picks an item (activated: the pop-up list, the arrow keys, the wheel); the
// window's own selections call it directly.
void TWRmainform::connectControls() {
    // The drop-down lists are the selectors' own pop-ups, which list the items in the
    // selector's font, scroll themselves and close on Escape or a click elsewhere; the
    // list box and the timer that a hand-made list would need stay unused.
    connect(SearchTypeComboBox, &QComboBox::activated, this, guarded(this, workstation_, &TWRmainform::SearchTypeComboBoxChange));
    connect(KeyWordComboBox, &QComboBox::activated, this, guarded(this, workstation_, &TWRmainform::KeyWordComboBoxChange));
    for (QWidget* watched : {static_cast<QWidget*>(SearchTypeComboBox), static_cast<QWidget*>(KeyWordComboBox),
                             static_cast<QWidget*>(DictionGrid), static_cast<QWidget*>(TermGrid),
                             static_cast<QWidget*>(QueryGrid)}) {
        watched->installEventFilter(this);
    }

    const auto refused = [this](const QString& character) { refuseTypedCharacter(character); };
    FindKeyEdit->setValidator(new WindowTextValidator(FindKeyEdit, refused));
    connect(FindKeyEdit, &QLineEdit::textChanged, this, guarded(this, workstation_, &TWRmainform::FindKeyEditChange));

    connect(PrevButton, &QPushButton::clicked, this, guarded(this, workstation_, &TWRmainform::PrevButtonClick));
    connect(NextButton, &QPushButton::clicked, this, guarded(this, workstation_, &TWRmainform::NextButtonClick));
    connect(SelectTermBitBtn, &QPushButton::clicked, this, guarded(this, workstation_, &TWRmainform::SelectTermBitBtnClick));
    connect(DictionGrid, &QTableWidget::cellDoubleClicked, this, guarded(this, workstation_, &TWRmainform::SelectTermBitBtnClick));
    // Rows are dragged out of the dictionary and the history into the term grid; the
    // term grid takes drops through its own rule (TermGridDragEvent), never Qt's cell copy.
    for (QTableWidget* source : {DictionGrid, QueryGrid}) {
        source->setDragEnabled(true);
        source->setDragDropMode(QAbstractItemView::DragOnly);
        source->setDefaultDropAction(Qt::CopyAction);
    }
    TermGrid->viewport()->setAcceptDrops(true);

    auto* delegate = new TermCellDelegate(TermGrid, refused);
    TermGrid->setItemDelegate(delegate);
    // A cell that the reader typed into changes the query.
    connect(delegate, &QAbstractItemDelegate::commitData, this, guarded(this, workstation_, &TWRmainform::clearResultDisplay));
    connect(DeleteTermBitBtn, &QPushButton::clicked, this, guarded(this, workstation_, &TWRmainform::DeleteTermBitBtnClick));
    connect(TermGrid, &QTableWidget::cellDoubleClicked, this, guarded(this, workstation_, &TWRmainform::DeleteTermBitBtnClick));
    connect(ClearTermBitBtn, &QPushButton::clicked, this, guarded(this, workstation_, &TWRmainform::ClearTermBitBtnClick));
    connect(RunQueryBitBtn, &QPushButton::clicked, this, guarded(this, workstation_, &TWRmainform::RunQueryBitBtnClick));
    connect(SelectQueryBitBtn, &QPushButton::clicked, this, guarded(this, workstation_, &TWRmainform::SelectQueryBitBtnClick));
    connect(QueryGrid, &QTableWidget::cellDoubleClicked, this, guarded(this, workstation_, &TWRmainform::SelectQueryBitBtnClick));
    connect(DeleteQueryBitBtn, &QPushButton::clicked, this, guarded(this, workstation_, &TWRmainform::DeleteQueryBitBtnClick));
    connect(QueryGrid, &QTableWidget::currentCellChanged, this,
            guarded(this, workstation_,
                    [this](int row, int, int previousRow, int) { QueryGridSelectCell(row, previousRow); }));
    for (QGroupBox* group : {LogicGroup, TrancGroup}) {
        for (QRadioButton* item : group->findChildren<QRadioButton*>()) {
            connect(item, &QRadioButton::toggled, this, guarded(this, workstation_, [this](bool checked) {
                        if (checked) clearResultDisplay();
                    }));
        }
    }
    showDictionary();
}

TMySearchForm* TWRmainform::progressWindow() {
    if (!progressWindow_) progressWindow_ = new TMySearchForm(workstation_, this);
    return progressWindow_;
}

int TWRmainform::currentSearchType() const { return SearchTypeComboBox->currentIndex(); }

void TWRmainform::setSearchKey(const QString& key) { FindKeyEdit->setText(key); }

void TWRmainform::searchFragment() { exec(); }

}  // namespace veskoudc
