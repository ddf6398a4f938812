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
#include <functional>

#include "search/grids.h"
#include "search/int_list.h"
#include "search/progress_window.h"
#include "search/word_forms.h"
#include "search/pictures.h"
#include "search/popup_commands.h"
#include "shell/text_helpers.h"
#include "shell/command_guard.h"
#include "shell/controls.h"
#include "shell/message_box.h"
#include "shell/workstation.h"

namespace veskoudc {

namespace {

// Sizes of the window at 96 dpi.
constexpr int kWindowWidth = 652;
constexpr int kWindowHeight = 482;
constexpr int kFontPixels = 15;
constexpr int kRightPartWidth = 401;
constexpr int kStripHeight = 36;  // the search-type strip and the key strip
constexpr int kPagingButtonHeight = 20;
constexpr int kQueryBoxHeight = 217;
constexpr int kHistoryButtonColumnWidth = 92;
constexpr int kStatusLineHeight = 18;
constexpr int kToyPanelWidth = 99;

// Grids: the height of a row (and of the header), the rows of each grid below its header.
constexpr int kRowHeight = 19;
constexpr int kTermRowHeight = 17;  // nine rows of it fill the term grid's 156 pixels
constexpr int kDictionRows = 13;    // fill the dictionary at the window's first size
constexpr int kTermRows = 8;
constexpr int kHistoryRows = 99;

// A hint is shown as the control's tool tip and, through its status tip, in the status line.
void setHint(QWidget* control, const char* hint) {
    control->setToolTip(QString::fromLatin1(hint));
    control->setStatusTip(QString::fromLatin1(hint));
}

QFont plainFont() { return windowFont(QStringLiteral("Arial"), kFontPixels); }
QFont boldFont() { return windowFont(QStringLiteral("Arial"), kFontPixels, true); }

// A button of the window: Enter in the key field or a grid must not press whichever
// button Qt would make the dialog's default.
QPushButton* makeButton(QWidget* parent, const char* name, ControlKind kind, const char* caption) {
    auto* button = makeControl<QPushButton>(parent, name, kind);
    button->setText(QString::fromLatin1(caption));
    button->setAutoDefault(false);
    return button;
}

QLabel* makeLabel(QWidget* parent, const char* name, const char* caption) {
    auto* label = makeControl<QLabel>(parent, name, ControlKind::Label);
    label->setText(QString::fromLatin1(caption));
    return label;
}

QLabel* makeImage(QWidget* parent, const char* name, const QPixmap& picture) {
    auto* image = makeControl<QLabel>(parent, name, ControlKind::Image);
    image->setPixmap(picture);
    image->setFixedSize(picture.deviceIndependentSize().toSize());
    image->hide();
    return image;
}

// A radio group: a group box whose radio buttons, one per item, share its height evenly
// below the caption.
QGroupBox* makeRadioGroup(QWidget* parent, const char* name, const char* caption,
                          std::initializer_list<const char*> items) {
    auto* group = makeControl<QGroupBox>(parent, name, ControlKind::RadioGroup);
    group->setTitle(QString::fromLatin1(caption));
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 0, 2, 2);
    layout->setSpacing(0);
    for (const char* item : items) layout->addWidget(new QRadioButton(QString::fromLatin1(item), group), 1);
    group->findChild<QRadioButton*>()->setChecked(true);
    return group;
}

QTimer* makeTimer(QObject* parent, const char* name, int interval, bool singleShot = false) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval);
    timer->setSingleShot(singleShot);
    return timer;
}

// The design width of the term column of a dictionary with explanations.
constexpr int kTermColumnWidthWithExplanations = 56;
// The message that tells why a typed character was refused.
constexpr int kRefusedCharacterMessage = 19;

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

// A typed character (not a control key such as Escape or Enter).
bool isTypedCharacter(const QKeyEvent* event) {
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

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
// grows from its design size until its items fit, one line of text each.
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
}

// The window's one page: the dictionary on the left, beside the query and the history in
// a column of fixed width on the right.
QWidget* TWRmainform::createSearchPage() {
    SearchPageControl = makeControl<QTabWidget>(this, "SearchPageControl", ControlKind::PageControl);
    SearchTabSheet = makeControl<QWidget>(SearchPageControl, "SearchTabSheet", ControlKind::TabSheet);
    SearchPageControl->addTab(SearchTabSheet, QStringLiteral("@60"));
    // The one tab only names the page; the focus goes straight to the controls.
    SearchPageControl->tabBar()->setFocusPolicy(Qt::NoFocus);

    // Made in the order of the Tab key: the dictionary, then the query, then the history.
    QWidget* left = createDictionaryArea(SearchTabSheet);
    auto* right = new QWidget(SearchTabSheet);
    right->setFixedWidth(kRightPartWidth);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    rightLayout->addWidget(createQueryArea(right));
    rightLayout->addWidget(createHistoryArea(right), 1);

    auto* layout = new QHBoxLayout(SearchTabSheet);
    layout->setContentsMargins(3, 2, 3, 3);
    layout->setSpacing(4);
    layout->addWidget(left, 1);
    layout->addWidget(right);
    return SearchPageControl;
}

QWidget* TWRmainform::createDictionaryArea(QWidget* parent) {
    auto* area = new QWidget(parent);

    auto* typeStrip = new QWidget(area);
    typeStrip->setFixedHeight(kStripHeight);
    SearchTypeLabel = makeLabel(typeStrip, "SearchTypeLabel", "@7");
    SearchTypeComboBox = makeControl<QComboBox>(typeStrip, "SearchTypeComboBox", ControlKind::ComboBox);
    SearchTypeComboBox->setEditable(false);
    setHint(SearchTypeComboBox, "@8");
    SearchTypeComboBox->addItems({QStringLiteral("Ключевые слова"), QStringLiteral("Автор"), QStringLiteral("Заглавие"),
                                  QStringLiteral("Коллектив/Мероприятие"), QStringLiteral("Тематический рубрикатор"),
                                  QStringLiteral("Предметные заголовки"), QStringLiteral("УДК"),
                                  QStringLiteral("Страна"), QStringLiteral("Язык"), QStringLiteral("Год издания"),
                                  QStringLiteral("Вид документа"), QStringLiteral("Сигла-Шифр библиотеки"),
                                  QStringLiteral("Все элементы - Последовательный поиск")});
    // The selector fills its strip beside the label, however long its items are.
    SearchTypeComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    SearchTypeComboBox->setMinimumContentsLength(4);
    SearchTypeLabel->setBuddy(SearchTypeComboBox);
    auto* typeLayout = new QHBoxLayout(typeStrip);
    typeLayout->setContentsMargins(2, 0, 0, 0);
    typeLayout->setSpacing(4);
    typeLayout->addWidget(SearchTypeLabel);
    typeLayout->addWidget(SearchTypeComboBox, 1);

    DictionBox = makeControl<QGroupBox>(area, "DictionBox", ControlKind::GroupBox);
    DictionBox->setTitle(QStringLiteral("@9"));
    PrevButton = makeButton(DictionBox, "PrevButton", ControlKind::Button, "@10");
    setHint(PrevButton, "@11");
    PrevButton->setFixedHeight(kPagingButtonHeight);
    PrevButton->setEnabled(false);
    // The paging buttons act on the dictionary, which keeps the focus and pages by its own
    // keys: they stay out of the Tab order.
    PrevButton->setFocusPolicy(Qt::NoFocus);
    DictionGrid =
        makeGrid(DictionBox, "DictionGrid", kDictionRows,
                 {QStringLiteral("Инд-ов"), workstation_.message(176), workstation_.message(177)}, kRowHeight);
    setHint(DictionGrid, "@12");
    DictionGrid->setColumnHidden(2, true);
    DictionGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showAsFixedColumn(DictionGrid, 0);
    setWideColumn(DictionGrid, 1);
    // The counts stay in sight: selecting a row does not scroll the grid sideways to bring
    // the whole term into view (only the reader's scroll bar does).
    DictionGrid->setAutoScroll(false);
    NextButton = makeButton(DictionBox, "NextButton", ControlKind::Button, "@13");
    setHint(NextButton, "@14");
    NextButton->setFixedHeight(kPagingButtonHeight);
    NextButton->setEnabled(false);
    NextButton->setFocusPolicy(Qt::NoFocus);

    auto* keyStrip = new QWidget(DictionBox);
    keyStrip->setFixedHeight(kStripHeight);
    FindKeyLabel = makeLabel(keyStrip, "FindKeyLabel", "@15");
    FindKeyEdit = makeControl<QLineEdit>(keyStrip, "FindKeyEdit", ControlKind::Edit);
    setHint(FindKeyEdit, "@16");
    FindKeyLabel->setBuddy(FindKeyEdit);
    SelectTermBitBtn = makeButton(keyStrip, "SelectTermBitBtn", ControlKind::GlyphButton, "@17");
    setHint(SelectTermBitBtn, "@18");
    auto* keyLayout = new QHBoxLayout(keyStrip);
    keyLayout->setContentsMargins(0, 0, 0, 0);
    keyLayout->setSpacing(4);
    keyLayout->addWidget(FindKeyLabel);
    keyLayout->addWidget(FindKeyEdit, 1);
    keyLayout->addWidget(SelectTermBitBtn);

    auto* dictionLayout = new QVBoxLayout(DictionBox);
    dictionLayout->setContentsMargins(4, 2, 4, 0);
    dictionLayout->setSpacing(1);
    dictionLayout->addWidget(PrevButton);
    dictionLayout->addWidget(DictionGrid, 1);
    dictionLayout->addWidget(NextButton);
    dictionLayout->addWidget(keyStrip);

    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(typeStrip);
    layout->addWidget(DictionBox, 1);
    return area;
}

// The query box keeps its controls where its design puts them: it does not grow.
QWidget* TWRmainform::createQueryArea(QWidget* parent) {
    QueryBox = makeControl<QGroupBox>(parent, "QueryBox", ControlKind::GroupBox);
    QueryBox->setTitle(QStringLiteral("@30"));
    QueryBox->setFont(boldFont());
    QueryBox->setFixedHeight(kQueryBoxHeight);

    QStringList termHeaders(4);
    termHeaders[0] = workstation_.message(180);
    TermGrid = makeGrid(QueryBox, "TermGrid", kTermRows, termHeaders, kTermRowHeight);
    setHint(TermGrid, "@31");
    TermGrid->setGeometry(7, 22, 161, 156);
    for (int column = 1; column < 4; ++column) TermGrid->setColumnHidden(column, true);
    TermGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TermGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setWideColumn(TermGrid, 0);

    DeleteTermBitBtn = makeButton(QueryBox, "DeleteTermBitBtn", ControlKind::GlyphButton, "@32");
    setHint(DeleteTermBitBtn, "@33");
    DeleteTermBitBtn->setGeometry(7, 184, 70, 22);
    ClearTermBitBtn = makeButton(QueryBox, "ClearTermBitBtn", ControlKind::GlyphButton, "@34");
    setHint(ClearTermBitBtn, "@35");
    ClearTermBitBtn->setGeometry(99, 184, 70, 22);

    LogicGroup = makeRadioGroup(QueryBox, "LogicGroup", "@36", {"@37", "@38", "@39"});
    setHint(LogicGroup, "@40");
    LogicGroup->setGeometry(188, 16, 80, 65);
    TrancGroup = makeRadioGroup(QueryBox, "TrancGroup", "@41", {"@42", "@43"});
    setHint(TrancGroup, "@44");
    TrancGroup->setGeometry(292, 16, 80, 65);

    KeyWordLabel = makeLabel(QueryBox, "KeyWordLabel", "@45");
    KeyWordLabel->setGeometry(188, 99, 62, 17);
    KeyWordLabel->hide();
    KeyWordComboBox = makeControl<QComboBox>(QueryBox, "KeyWordComboBox", ControlKind::ComboBox);
    setHint(KeyWordComboBox, "@46");
    KeyWordComboBox->addItems({QStringLiteral("любом поле"), QStringLiteral("Заглавии"),
                               QStringLiteral("Коллективе/Мероприятии"), QStringLiteral("Предметных заголовках")});
    KeyWordComboBox->setGeometry(252, 96, 120, KeyWordComboBox->sizeHint().height());
    KeyWordComboBox->hide();
    KeyWordLabel->setBuddy(KeyWordComboBox);

    RunQueryBitBtn = makeButton(QueryBox, "RunQueryBitBtn", ControlKind::GlyphButton, "@47");
    setHint(RunQueryBitBtn, "@48");
    RunQueryBitBtn->setGeometry(188, 128, 89, 28);
    BitBtnOut = makeButton(QueryBox, "BitBtnOut", ControlKind::GlyphButton, "@715");
    BitBtnOut->setGeometry(278, 128, 94, 28);
    connect(BitBtnOut, &QPushButton::clicked, this, guarded(this, workstation_, &TWRmainform::BitBtnOutClick));

    // The result display: "found" with the count and a face; empty until a query has run.
    RezultLabel0 = makeControl<QLabel>(QueryBox, "RezultLabel0", ControlKind::Label);
    RezultLabel0->move(216, 168);
    RezultLabel = makeControl<QLabel>(QueryBox, "RezultLabel", ControlKind::Label);
    RezultLabel->move(310, 182);
    QPalette red = RezultLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    RezultLabel->setPalette(red);
    const qreal ratio = devicePixelRatioF();
    HappyImage = makeImage(QueryBox, "HappyImage", happyFacePicture(ratio));
    HappyImage->move(336, 180);
    SadImage = makeImage(QueryBox, "SadImage", sadFacePicture(ratio));
    SadImage->move(336, 180);

    // Only the box's caption is bold; the term grid and the count are bold by their own font.
    for (QWidget* child : QueryBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setFont(child == TermGrid || child == RezultLabel ? boldFont() : plainFont());
    }
    return QueryBox;
}

QWidget* TWRmainform::createHistoryArea(QWidget* parent) {
    HistoryBox = makeControl<QGroupBox>(parent, "HistoryBox", ControlKind::GroupBox);
    HistoryBox->setTitle(QStringLiteral("@50"));
    QueryGrid = makeGrid(HistoryBox, "QueryGrid", kHistoryRows,
                         {QStringLiteral("#N"), workstation_.message(181), workstation_.message(182),
                          workstation_.message(183), QString(), QString(), QString()},
                         kRowHeight);
    setHint(QueryGrid, "@51");
    for (int column = 4; column < 7; ++column) QueryGrid->setColumnHidden(column, true);
    setWideColumn(QueryGrid, 3);

    auto* buttons = new QWidget(HistoryBox);
    buttons->setFixedWidth(kHistoryButtonColumnWidth);
    SelectQueryBitBtn = makeButton(buttons, "SelectQueryBitBtn", ControlKind::GlyphButton, "@52");
    setHint(SelectQueryBitBtn, "@53");
    SelectQueryBitBtn->setFixedSize(76, 26);
    DeleteQueryBitBtn = makeButton(buttons, "DeleteQueryBitBtn", ControlKind::GlyphButton, "@54");
    setHint(DeleteQueryBitBtn, "@55");
    DeleteQueryBitBtn->setFixedSize(76, 26);
    auto* buttonLayout = new QVBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->addWidget(SelectQueryBitBtn, 0, Qt::AlignHCenter);
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(DeleteQueryBitBtn, 0, Qt::AlignHCenter);

    auto* layout = new QHBoxLayout(HistoryBox);
    layout->setContentsMargins(4, 2, 0, 4);
    layout->setSpacing(0);
    layout->addWidget(QueryGrid, 1);
    layout->addWidget(buttons);
    return HistoryBox;
}

// The status line: the hint of the control under the mouse, and the panel with the clock,
// the time since the window was made and the moving dot.
QWidget* TWRmainform::createStatusLine() {
    StatusPanel = makeControl<QFrame>(this, "StatusPanel", ControlKind::Panel);
    StatusPanel->setFixedHeight(kStatusLineHeight);
    HintPanel = makeControl<QLabel>(StatusPanel, "HintPanel", ControlKind::Panel);
    HintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    HintPanel->setIndent(3);
    HintPanel->setMinimumWidth(0);
    HintPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ToyPanel = makeControl<QFrame>(StatusPanel, "ToyPanel", ControlKind::Panel);
    ToyPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ToyPanel->setFixedWidth(kToyPanelWidth);

    // The dot runs under the two times, which stay readable over it.
    ToyShape = new RedCircle(ToyPanel);
    ToyShape->setObjectName(QStringLiteral("ToyShape"));
    setControlKind(ToyShape, ControlKind::Shape);
    ToyShape->setGeometry(2, (kStatusLineHeight - 4) / 2, 4, 4);
    TimeLabel = makeControl<QLabel>(ToyPanel, "TimeLabel", ControlKind::Label);
    TimeLabel->setGeometry(4, 1, 44, kStatusLineHeight - 2);
    TimeLabel->setAlignment(Qt::AlignCenter);
    TimeStartLabel = makeControl<QLabel>(ToyPanel, "TimeStartLabel", ControlKind::Label);
    TimeStartLabel->setGeometry(51, 1, 44, kStatusLineHeight - 2);
    TimeStartLabel->setAlignment(Qt::AlignCenter);

    auto* layout = new QHBoxLayout(StatusPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(HintPanel, 1);
    layout->addWidget(ToyPanel);
    return StatusPanel;
}

// Controls that lie over the others when they are shown; hidden at first.
void TWRmainform::createFloatingControls() {
    const qreal ratio = devicePixelRatioF();
    HandrightImage = makeImage(this, "HandrightImage", handRightPicture(ratio));
    HandupImage = makeImage(this, "HandupImage", handUpPicture(ratio));

    VarListBox = makeControl<QListWidget>(this, "VarListBox", ControlKind::ListBox);
    VarListBox->hide();

    PopupMemo = makeControl<QPlainTextEdit>(this, "PopupMemo", ControlKind::Memo);
    PopupMemo->setReadOnly(true);
    PopupMemo->setFont(boldFont());
    PopupMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PopupMemo->resize(kFullTextBoxSize);
    PopupMemo->hide();
}

void TWRmainform::createPopupMenu() {
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    setHelpTopic(PopupMenu, 4100);
    struct Item {
        QAction** action;
        const char* name;
        const char* caption;
        int helpTopic;
    };
    for (const Item& item : {Item{&PopupFont, "PopupFont", "@638", 4102}, Item{&PopupFull, "PopupFull", "@639", 4103},
                             Item{&PopupCopy, "PopupCopy", "@196", 4101}, Item{&PopupHelp, "PopupHelp", "@58", 4104}}) {
        QAction* action = PopupMenu->addAction(QString::fromLatin1(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        setHelpTopic(action, item.helpTopic);
        *item.action = action;
    }
}

void TWRmainform::createTimers() {
    ToyTimer = makeTimer(this, "ToyTimer", 100);
    HandImageTimer = makeTimer(this, "HandImageTimer", 5000);
    ComboBoxTimer = makeTimer(this, "ComboBoxTimer", 1, true);
}

// Tags tell the pop-up commands what a control is (ControlTag of popup_commands.h); a
// negative tag marks a label whose help is that of its buddy (-9 to -1) or of its parent
// (-19 to -10).
void TWRmainform::setTagsAndHelpTopics() {
    for (QWidget* grid : {DictionGrid, TermGrid, QueryGrid}) setControlTag(grid, GridTag);
    setControlTag(FindKeyEdit, KeyFieldTag);
    for (QWidget* selector : {SearchTypeComboBox, KeyWordComboBox}) setControlTag(selector, SelectorTag);
    for (QWidget* button : {PrevButton, NextButton, SelectTermBitBtn, DeleteTermBitBtn, ClearTermBitBtn, RunQueryBitBtn,
                            BitBtnOut, SelectQueryBitBtn, DeleteQueryBitBtn}) {
        setControlTag(button, ButtonTag);
    }
    for (QWidget* group : {LogicGroup, TrancGroup}) setControlTag(group, RadioGroupTag);
    setControlTag(VarListBox, DropDownListTag);
    setControlTag(FindKeyLabel, -2);
    for (QWidget* label : {SearchTypeLabel, KeyWordLabel}) setControlTag(label, -3);
    for (QWidget* label : {RezultLabel0, RezultLabel}) setControlTag(label, -10);

    const std::pair<QWidget*, int> topics[] = {
        {SearchTabSheet, 2000}, {SearchTypeComboBox, 2200}, {DictionBox, 2300},        {DictionGrid, 2301},
        {PrevButton, 2302},     {NextButton, 2303},         {FindKeyEdit, 2304},       {SelectTermBitBtn, 2305},
        {QueryBox, 2400},       {TermGrid, 2401},           {DeleteTermBitBtn, 2402},  {ClearTermBitBtn, 2403},
        {LogicGroup, 2404},     {TrancGroup, 2405},         {KeyWordComboBox, 2406},   {RunQueryBitBtn, 2407},
        {HistoryBox, 2500},     {QueryGrid, 2501},          {SelectQueryBitBtn, 2502}, {DeleteQueryBitBtn, 2503},
    };
    for (const auto& [control, topic] : topics) setHelpTopic(control, topic);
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
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BitBtnOut->click();
        return;
    }
    QDialog::keyPressEvent(event);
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

// Loads the search types of the database into the search-type selector and the scope
// qualifiers into their selector, replacing the window's first items, and selects the
// first type.
void TWRmainform::loadSearchTypes() {
    searchTypes_ = readSearchTypes(workstation_.databases.searchTypeSource);
    {
        const QSignalBlocker typesQuiet(SearchTypeComboBox);
        const QSignalBlocker scopesQuiet(KeyWordComboBox);
        SearchTypeComboBox->clear();
        for (const SearchType& type : searchTypes_.types) SearchTypeComboBox->addItem(fromWindowText(type.name));
        if (searchTypes_.complexSearch) SearchTypeComboBox->addItem(workstation_.message(306));
        if (searchTypes_.sequentialSearch) SearchTypeComboBox->addItem(workstation_.message(307));
        KeyWordComboBox->clear();
        for (const ScopeQualifier& qualifier : searchTypes_.qualifiers) {
            KeyWordComboBox->addItem(fromWindowText(qualifier.name));
        }
        SearchTypeComboBox->setCurrentIndex(SearchTypeComboBox->count() > 0 ? 0 : -1);
    }
    if (SearchTypeComboBox->count() > 0) SearchTypeComboBoxChange();
}

// The search type in the selector becomes current: its qualifier rule, its key, its
// prefix and kind with the dictionary's columns and explanations, the query rows emptied
// except references, and the dictionary shown from the key.
void TWRmainform::SearchTypeComboBoxChange() {
    const int index = SearchTypeComboBox->currentIndex();
    typeIndex_ = index;
    {
        // The qualifier selector is only set here, not chosen by the reader.
        const QSignalBlocker quiet(KeyWordComboBox);
        KeyWordComboBox->setEnabled(index <= 0);
        // A disabled selector keeps its items for the next time keywords are chosen, but
        // shows none: the query rows get the index -1.
        KeyWordComboBox->setCurrentIndex(index <= 0 && KeyWordComboBox->count() > 0 ? 0 : -1);
    }
    {
        // The key set with the type: the dictionary is filled once the type is current.
        const QSignalBlocker quiet(FindKeyEdit);
        FindKeyEdit->setText(index == 1 ? QStringLiteral("0") : QString());
    }

    const bool listed = index >= 0 && static_cast<size_t>(index) < searchTypes_.types.size();
    const SearchType* type = listed ? &searchTypes_.types[static_cast<size_t>(index)] : nullptr;
    // Complex and sequential search (and the first items while no database is open) have
    // no prefix and no dictionary: their terms are typed into the query.
    currentPrefix_ = type ? type->prefix : std::string();
    currentKind_ = type ? type->dictionaryKind : NoDictionary;
    if (dictionaryUsed()) {
        setDictionaryColumns(currentKind_);
        std::vector<std::string> menu;
        if (currentKind_ == ExplainedDictionary) {
            menu = readMenuList(workstation_.databases.catalogue.empty()
                                    ? std::string()
                                    : workstation_.databases.catalogue[0].databaseDirectory,
                                type->menuFile, workstation_.settings.conversionSwitch);
        }
        pager_->setSearchType(currentPrefix_, std::move(menu));
    } else {
        // A type without a dictionary shows none: rows of another type's prefix would be
        // taken into the query with this type's prefix.
        pager_->setSearchType(currentPrefix_, {});
        showDictionary();
    }
    clearTerms(true);
    if (dictionaryUsed()) refillDictionary();
}

// Kind 0: the term as wide as the grid; kind 1: the term narrow and the explanation as
// wide as the grid.
void TWRmainform::setDictionaryColumns(int kind) {
    DictionGrid->setColumnHidden(2, kind != ExplainedDictionary);
    if (kind == ExplainedDictionary) setColumnWidthForHeader(DictionGrid, 1, kTermColumnWidthWithExplanations);
    setWideColumn(DictionGrid, kind == ExplainedDictionary ? 2 : 1);
}

void TWRmainform::FindKeyEditChange() { refillDictionary(); }

void TWRmainform::refillDictionary() {
    if (!dictionaryUsed()) return;
    {
        const BusyCursor busy;
        pager_->refill(toWindowText(FindKeyEdit->text()));
    }
    showDictionary();
    if (pager_->rows().front().filled) {
        DictionGrid->setCurrentCell(0, 1);
    } else {
        DictionGrid->setCurrentCell(-1, -1);
    }
}

// Puts the pager's rows into the grid and its button states onto the buttons. Only rows
// that show a term can be selected or dragged.
void TWRmainform::showDictionary() {
    const std::vector<DictionaryRow>& rows = pager_->rows();
    if (DictionGrid->rowCount() != pager_->rowCount()) DictionGrid->setRowCount(pager_->rowCount());
    for (int r = 0; r < pager_->rowCount(); ++r) {
        const DictionaryRow& row = rows[static_cast<size_t>(r)];
        const QString texts[3] = {row.filled ? QString::number(row.count) : QString(), fromWindowText(row.text),
                                  fromWindowText(row.explanation)};
        const Qt::ItemFlags flags =
            row.filled ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
        for (int column = 0; column < 3; ++column) {
            setCellText(DictionGrid, r, column, texts[column]);
            DictionGrid->item(r, column)->setFlags(flags);
        }
    }
    PrevButton->setEnabled(pager_->canPageBack());
    NextButton->setEnabled(pager_->canPageForward());
}

void TWRmainform::PrevButtonClick() {
    pager_->pageBack();
    showDictionary();
}

void TWRmainform::NextButtonClick() {
    {
        const BusyCursor busy;
        pager_->pageForward();
    }
    showDictionary();
}

// Page Up and Page Down page by a page's worth of rows (the pager's pageUp and pageDown:
// the paging buttons' steps repeated); Up on the first row and Down on the last page by
// one row. Typed characters, Backspace and Delete do nothing here (Qt would jump to a
// row starting with the character).
bool TWRmainform::DictionGridKeyDown(QKeyEvent* event) {
    const int row = DictionGrid->currentRow();
    switch (event->key()) {
        case Qt::Key_PageUp:
            pager_->pageUp();
            showDictionary();
            return true;
        case Qt::Key_PageDown: {
            const BusyCursor busy;
            pager_->pageDown();
            showDictionary();
            return true;
        }
        case Qt::Key_Up:
            if (row != 0 || !PrevButton->isEnabled()) return false;
            PrevButton->click();
            return true;
        case Qt::Key_Down:
            if (row != DictionGrid->rowCount() - 1 || !NextButton->isEnabled()) return false;
            NextButton->click();
            return true;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            return true;
        default:
            return isTypedCharacter(event);
    }
}

// The grid shows as many whole rows as its height holds, and the pixels left over go one
// each to the rows from the top, so that the rows fill it to its bottom edge. The
// dictionary is then read again from the first term shown.
void TWRmainform::DictionGridResize() {
    const int height = DictionGrid->viewport()->height();
    const int rowHeight = DictionGrid->verticalHeader()->defaultSectionSize();
    const int rows = rowHeight > 0 ? height / rowHeight : 0;
    if (rows >= 1) {
        pager_->setRowCount(rows);
        showDictionary();
        const int leftover = height - rows * rowHeight;
        for (int r = 0; r < rows; ++r) {
            DictionGrid->setRowHeight(r, rowHeight + leftover / rows + (r < leftover % rows ? 1 : 0));
        }
    }
    if (!dictionaryUsed()) return;
    const QString first = fromWindowText(pager_->rows().front().text);
    if (FindKeyEdit->text() == first) {
        refillDictionary();
    } else {
        FindKeyEdit->setText(first);
    }
}

// Both selectors are chosen from their lists only: typed characters, Backspace and Delete
// change nothing.
bool TWRmainform::SelectorKeyDown(QKeyEvent* event) const {
    return isTypedCharacter(event) || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
}

void TWRmainform::refuseTypedCharacter(const QString& character) {
    HintPanel->setText(QStringLiteral("«%1» - ").arg(character) + workstation_.message(kRefusedCharacterMessage));
}

int TWRmainform::qualifierIndex() const { return KeyWordComboBox->currentIndex(); }

// Takes the dictionary's selected term into the first free query row.
void TWRmainform::SelectTermBitBtnClick() {
    const int selected = DictionGrid->currentRow();
    const QString text = selected >= 0 ? cellText(DictionGrid, selected, 1) : QString();
    if (text.isEmpty()) return;
    for (int row = 0; row < TermGrid->rowCount(); ++row) {
        if (!cellText(TermGrid, row, 0).isEmpty()) continue;
        TermGrid->setCurrentCell(row, 0);
        setCellText(TermGrid, row, 0, text);
        setCellText(TermGrid, row, 2, fromWindowText(currentPrefix_));
        setCellText(TermGrid, row, 3, QString::number(qualifierIndex()));
        clearResultDisplay();
        return;
    }
    showWarning(this, workstation_, workstation_.message(147));
}

void TWRmainform::DeleteTermBitBtnClick() {
    const int row = TermGrid->currentRow();
    if (row >= 0) setCellText(TermGrid, row, 0, QString());
    clearResultDisplay();
}

void TWRmainform::ClearTermBitBtnClick() { clearTerms(false); }

void TWRmainform::clearTerms(bool keepReferences) {
    const QString prefix = fromWindowText(currentPrefix_);
    const QString qualifier = QString::number(qualifierIndex());
    for (int row = 0; row < TermGrid->rowCount(); ++row) {
        if (!keepReferences || !cellText(TermGrid, row, 0).startsWith(QLatin1Char('#'))) {
            setCellText(TermGrid, row, 0, QString());
        }
        setCellText(TermGrid, row, 1, QString());
        setCellText(TermGrid, row, 2, prefix);
        setCellText(TermGrid, row, 3, qualifier);
    }
    TermGrid->setCurrentCell(0, 0);
    clearResultDisplay();
}

void TWRmainform::KeyWordComboBoxChange() {
    const QString qualifier = QString::number(qualifierIndex());
    for (int row = 0; row < TermGrid->rowCount(); ++row) {
        if (!cellText(TermGrid, row, 0).isEmpty()) setCellText(TermGrid, row, 3, qualifier);
    }
    clearResultDisplay();
    RunQueryBitBtn->setFocus();
}

// Typing into the query needs a search type, whose prefix the typed term gets; F2 would
// open the cell's editor for typing as well.
bool TWRmainform::TermGridKeyDown(QKeyEvent* event) const {
    return !searchTypeSelected() && (isTypedCharacter(event) || event->key() == Qt::Key_F2);
}

bool TWRmainform::TermGridDragOver(const QObject* source, int row) const {
    if (row < 0 || row >= TermGrid->rowCount()) return false;
    if (source == DictionGrid) {
        const int selected = DictionGrid->currentRow();
        return selected >= 0 && !cellText(DictionGrid, selected, 0).isEmpty();
    }
    if (source == QueryGrid) {
        const int selected = QueryGrid->currentRow();
        return selected >= 0 && history_.numbered(selected);
    }
    return false;
}

// A dropped row replaces whatever the query row held: a dictionary term, or a reference
// "#N" to the history's query N.
void TWRmainform::TermGridDragDrop(const QObject* source, int row) {
    if (!TermGridDragOver(source, row)) return;
    TermGrid->setCurrentCell(row, 0);
    setCellText(TermGrid, row, 2, fromWindowText(currentPrefix_));
    setCellText(TermGrid, row, 3, QString::number(qualifierIndex()));
    clearResultDisplay();
    const QString text =
        source == QueryGrid
            ? QLatin1Char('#') + fromWindowText(history_.row(QueryGrid->currentRow()).number)
            : fromWindowText(trimRightBlanks(toWindowText(cellText(DictionGrid, DictionGrid->currentRow(), 1))));
    setCellText(TermGrid, row, 0, text);
}

bool TWRmainform::TermGridDragEvent(QEvent* event) {
    auto* drag = static_cast<QDropEvent*>(event);
    // A drag is let in whenever its source may drop somewhere (a refused enter would get
    // no moves); the row under the mouse then decides at every move.
    const int row = event->type() == QEvent::DragEnter ? 0 : TermGrid->rowAt(drag->position().toPoint().y());
    if (!TermGridDragOver(drag->source(), row)) {
        event->ignore();
        return true;
    }
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    if (event->type() == QEvent::Drop) TermGridDragDrop(drag->source(), row);
    return true;
}

void TWRmainform::showResultCount(int count) {
    RezultLabel0->setText(workstation_.message(49));
    RezultLabel0->adjustSize();
    RezultLabel->setText(QString::number(count));
    RezultLabel->adjustSize();
    QLabel* shown = count != 0 ? HappyImage : SadImage;
    (count != 0 ? SadImage : HappyImage)->hide();
    shown->move(RezultLabel->geometry().right() + 1 + 5, shown->y());
    shown->show();
}

void TWRmainform::clearResultDisplay() {
    RezultLabel0->clear();
    RezultLabel->clear();
    HappyImage->hide();
    SadImage->hide();
}

BuiltQuery TWRmainform::buildQuery() {
    QueryInput input;
    for (int row = 0; row < TermGrid->rowCount(); ++row) {
        input.rows.push_back({toWindowText(cellText(TermGrid, row, 0)), toWindowText(cellText(TermGrid, row, 2)),
                              toWindowText(cellText(TermGrid, row, 3))});
    }
    input.operatorIndex = checkedItem(LogicGroup);
    input.truncationIndex = checkedItem(TrancGroup);
    input.searchTypeIndex = typeIndex_;
    input.dictionaryKind = currentKind_;
    input.searchTypeName = typeIndex_ >= 0 ? toWindowText(SearchTypeComboBox->itemText(typeIndex_)) : std::string();
    input.expandWordForms = searchTypes_.expandWordForms;
    for (const ScopeQualifier& qualifier : searchTypes_.qualifiers)
        input.scopes.push_back({qualifier.name, qualifier.value});
    input.scopeIndex = qualifierIndex();
    for (int i = 0; i < 3; ++i) input.operatorWords[i] = workstation_.settings.messages.text(37 + i);
    input.scopeWord = workstation_.settings.messages.text(637);
    input.history = [this](const std::string& number) -> std::optional<void*> {
        const std::optional<TIntList*> results = history_.results(number);
        if (!results) return std::nullopt;
        return *results;
    };
    // Keywords are expanded to their word forms when the catalogue names a morphology
    // database; without one they are searched as typed.
    std::optional<DeflexWordForms> wordForms;
    if (workstation_.databases.space2 != 0) {
        wordForms.emplace(workstation_.databases.application, workstation_.databases.space2,
                          workstation_.settings.conversionSwitch);
        input.wordForms = &*wordForms;
    }

    BuiltQuery query = veskoudc::buildQuery(input);
    // The reader sees the stems that the keywords became.
    for (int row = 0; row < TermGrid->rowCount(); ++row) {
        const QString text = fromWindowText(query.texts[static_cast<size_t>(row)]);
        if (text != cellText(TermGrid, row, 0)) setCellText(TermGrid, row, 0, text);
    }
    return query;
}

}  // namespace veskoudc

namespace veskoudc {

TMySearchForm* TWRmainform::progressWindow() {
    if (!progressWindow_) progressWindow_ = new TMySearchForm(workstation_, this);
    return progressWindow_;
}

int TWRmainform::currentSearchType() const { return SearchTypeComboBox->currentIndex(); }

void TWRmainform::setSearchKey(const QString& key) { FindKeyEdit->setText(key); }

void TWRmainform::searchFragment() { exec(); }

QString TWRmainform::currentQueryText() const {
    const int row = QueryGrid->currentRow();
    return row >= 0 && row < history_.rowCount() ? fromWindowText(history_.row(row).description) : QString();
}

// A row of the history in QueryGrid: the number, the database, the count and the
// description; an unused row shows nothing.
void TWRmainform::showHistoryRow(int row) {
    const QueryHistory::Row& shown = history_.row(row);
    const bool numbered = history_.numbered(row);
    setCellText(QueryGrid, row, 0, fromWindowText(shown.number));
    setCellText(QueryGrid, row, 1, fromWindowText(shown.database));
    setCellText(QueryGrid, row, 2, numbered ? QString::number(shown.count) : QString());
    setCellText(QueryGrid, row, 3, fromWindowText(shown.description));
}

void TWRmainform::showHistory() {
    for (int row = 0; row < history_.rowCount(); ++row) showHistoryRow(row);
}

// Runs the query of the term grid into the next free row of the history: the progress
// window searches while it is shown, and the row keeps the result list it filled.
void TWRmainform::RunQueryBitBtnClick() {
    TMySearchForm* progress = progressWindow();
    progress->setWindowTitle(QStringLiteral("Выполняется поиск..."));
    emit queryStarted();
    bool termsGiven = false;
    for (int row = 0; row < TermGrid->rowCount(); ++row) termsGiven = termsGiven || !cellText(TermGrid, row, 0).isEmpty();
    if (!termsGiven) {
        showWarning(this, workstation_, workstation_.message(148));
        return;
    }
    const int row = history_.firstFree();
    if (row < 0) {
        showWarning(this, workstation_, workstation_.message(144));
        return;
    }
    {
        // The row is not numbered yet: the reader's selection rule would refuse it.
        const QSignalBlocker blocker(QueryGrid);
        QueryGrid->setCurrentCell(row, 0);
    }
    history_.begin(row, {});
    showHistoryRow(row);

    progress->clearLines();
    const BuiltQuery query = buildQuery();
    history_.begin(row, query.description);
    showHistoryRow(row);
    for (const SearchLine& line : query.lines) progress->addLine(line.text, static_cast<TIntList*>(line.results));
    const CatalogueEntry* searched =
        workstation_.databases.catalogue.empty() ? nullptr : &workstation_.databases.catalogue.front();
    progress->setPathStem(searched ? searched->invertedDirectory + searched->name : std::string());
    progress->setOperator(checkedItem(LogicGroup));
    progress->setBitStep(SearchRun::kBitStep);
    auto results = std::make_unique<TIntList>();
    progress->setResultList(results.get());
    progress->exec();

    emit mfnsFound(std::vector<int32_t>(results->Items(), results->Items() + results->Count()));
    history_.finish(row, workstation_.databases.currentName, std::move(results));
    showHistoryRow(row);
    QueryGrid->setCurrentCell(row, 0);
    showResultCount(history_.row(row).count);
}

// Takes the selected history row's query into the first free row of the term grid as
// the reference "#N".
void TWRmainform::SelectQueryBitBtnClick() {
    const int selected = QueryGrid->currentRow();
    if (selected < 0 || !history_.numbered(selected)) return;
    const QString number = fromWindowText(history_.row(selected).number);
    for (int row = 0; row < TermGrid->rowCount(); ++row) {
        if (!cellText(TermGrid, row, 0).isEmpty()) continue;
        setCellText(TermGrid, row, 0, QLatin1Char('#') + number);
        setCellText(TermGrid, row, 2, fromWindowText(currentPrefix_));
        setCellText(TermGrid, row, 3, QString::number(qualifierIndex()));
        TermGrid->setCurrentCell(row, 0);
        clearResultDisplay();
        return;
    }
    showWarning(this, workstation_, workstation_.message(147));
}

// Empties the history, freeing its result lists, and with it the term grid: no reference
// may outlive the query it names.
void TWRmainform::DeleteQueryBitBtnClick() {
    history_.clear();
    showHistory();
    QueryGrid->setCurrentCell(0, 0);
    clearTerms(false);
}

// The history is not typed into: a typed key would otherwise select a row by its text.
bool TWRmainform::QueryGridKeyDown(QKeyEvent* event) const {
    return isTypedCharacter(event) || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
}

// Only rows that hold a query can be selected, and the first row.
void TWRmainform::QueryGridSelectCell(int row, int previousRow) {
    if (row <= 0 || history_.numbered(row)) return;
    const QSignalBlocker blocker(QueryGrid);
    QueryGrid->setCurrentCell(previousRow >= 0 ? previousRow : 0, 0);
}

}  // namespace veskoudc
