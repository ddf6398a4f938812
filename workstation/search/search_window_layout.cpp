// The search window's controls made and laid out: the search types and the dictionary, the
// query, the history, the status line, the controls shown over the others, the pop-up
// menu and the timers, with their tags and help topics.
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
#include "base/text_helpers.h"
#include "shell/command_guard.h"
#include "shell/controls.h"
#include "shell/message_box.h"
#include "shell/workstation.h"
#include "search/search_window_parts.h"

namespace veskoudc {

using namespace search_window_parts;

namespace {

// Sizes of the window's parts at 96 dpi.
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

}  // namespace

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
    SearchTypeComboBox->addItems({tr("Ключевые слова"), tr("Автор"), tr("Заглавие"),
                                  tr("Коллектив/Мероприятие"), tr("Тематический рубрикатор"),
                                  tr("Предметные заголовки"), tr("УДК"),
                                  tr("Страна"), tr("Язык"), tr("Год издания"),
                                  tr("Вид документа"), tr("Сигла-Шифр библиотеки"),
                                  tr("Все элементы - Последовательный поиск")});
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
                 {tr("Инд-ов"), workstation_.message(176), workstation_.message(177)}, kRowHeight);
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
    KeyWordComboBox->addItems({tr("любом поле"), tr("Заглавии"),
                               tr("Коллективе/Мероприятии"), tr("Предметных заголовках")});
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

}  // namespace veskoudc
