// The search window and the progress window as they are made: every control with its Qt
// class, kind, tag, help topic and texts, the layout at the design size and when the
// window grows, the controls that wait hidden, the pictures, and the ways to close.
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "search/search_window.h"
#include "search/progress_window.h"
#include "search/pictures.h"
#include "shell/controls.h"
#include "shell/translations.h"
#include "shell/workstation.h"
#include "tests/window_test_support.h"

using namespace veskoudc;
using veskoudc::testing::control;
using veskoudc::testing::numberedMessages;

namespace {

// The text the tests expect for message number n under the numbered messages: 714 gives "m714", so
// each expected caption or hint names its message.
QString m(int n) { return QStringLiteral("m%1").arg(n); }

// The caption a reader sees on a control: a label's or button's text, a group box's
// title, a page's tab, a window's title.
QString captionOf(QWidget* control) {
    // The checks run in this order. A label or a button gives its text, a group box its title, and
    // a top-level window its title. Anything else falls through to the tab lookup, and the
    // function returns an empty string when no case matches.
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(control)) return box->title();
    if (control->isWindow()) return control->windowTitle();
    // A page has no caption of its own, so the loop climbs to the first enclosing tab widget and
    // takes the tab text at the page's index. A control that merely sits inside a page gets index
    // -1 there, so the tab text comes back empty.
    for (QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(up)) return tabs->tabText(tabs->indexOf(control));
    }
    return {};
}

// The named controls of window (its own widgets made as controls), by name.
QList<QWidget*> controlsOf(QWidget* window) {
    QList<QWidget*> controls;
    // findChildren searches the whole tree, so controls inside group boxes and pages count too.
    // Widgets of kind Other are left out, so the rest of the window's widget tree never reaches
    // the comparisons.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (controlKind(widget) != ControlKind::Other) controls << widget;
    }
    return controls;
}

// Collects the texts of the group's radio buttons in the order findChildren returns them. It sets
// *checked to the index of the last checked button, or leaves -1 when none is checked.
QStringList radioItems(QGroupBox* group, int* checked) {
    QStringList items;
    *checked = -1;
    const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>();
    for (int i = 0; i < buttons.size(); ++i) {
        items << buttons[i]->text();
        if (buttons[i]->isChecked()) *checked = i;
    }
    return items;
}

// One expected control: the window's object name, the control's object name (also used as the data
// row's tag), and what each lookup must return for it.
struct ControlRow {
    const char* window;
    const char* name;
    const char* qtClass;
    ControlKind kind;
    // Compared with controlTag; the negative and positive values are taken exactly as listed.
    int tag;
    int helpTopic;
};

// Every control of the two windows: its Qt class, its kind, the tag that tells the
// pop-up commands what it is, and its help topic.
const ControlRow kControls[] = {
    {"TWRmainform", "SearchPageControl", "QTabWidget", ControlKind::PageControl, 0, 0},
    {"TWRmainform", "SearchTabSheet", "QWidget", ControlKind::TabSheet, 0, 2000},
    {"TWRmainform", "SearchTypeLabel", "QLabel", ControlKind::Label, -3, 0},
    {"TWRmainform", "SearchTypeComboBox", "QComboBox", ControlKind::ComboBox, 3, 2200},
    {"TWRmainform", "DictionBox", "QGroupBox", ControlKind::GroupBox, 0, 2300},
    {"TWRmainform", "PrevButton", "QPushButton", ControlKind::Button, 5, 2302},
    {"TWRmainform", "DictionGrid", "QTableWidget", ControlKind::Grid, 1, 2301},
    {"TWRmainform", "NextButton", "QPushButton", ControlKind::Button, 5, 2303},
    {"TWRmainform", "FindKeyLabel", "QLabel", ControlKind::Label, -2, 0},
    {"TWRmainform", "FindKeyEdit", "QLineEdit", ControlKind::Edit, 2, 2304},
    {"TWRmainform", "SelectTermBitBtn", "QPushButton", ControlKind::GlyphButton, 5, 2305},
    {"TWRmainform", "QueryBox", "QGroupBox", ControlKind::GroupBox, 0, 2400},
    {"TWRmainform", "TermGrid", "QTableWidget", ControlKind::Grid, 1, 2401},
    {"TWRmainform", "DeleteTermBitBtn", "QPushButton", ControlKind::GlyphButton, 5, 2402},
    {"TWRmainform", "ClearTermBitBtn", "QPushButton", ControlKind::GlyphButton, 5, 2403},
    {"TWRmainform", "LogicGroup", "QGroupBox", ControlKind::RadioGroup, 6, 2404},
    {"TWRmainform", "TrancGroup", "QGroupBox", ControlKind::RadioGroup, 6, 2405},
    {"TWRmainform", "KeyWordLabel", "QLabel", ControlKind::Label, -3, 0},
    {"TWRmainform", "KeyWordComboBox", "QComboBox", ControlKind::ComboBox, 3, 2406},
    {"TWRmainform", "RunQueryBitBtn", "QPushButton", ControlKind::GlyphButton, 5, 2407},
    {"TWRmainform", "BitBtnOut", "QPushButton", ControlKind::GlyphButton, 5, 0},
    {"TWRmainform", "RezultLabel0", "QLabel", ControlKind::Label, -10, 0},
    {"TWRmainform", "RezultLabel", "QLabel", ControlKind::Label, -10, 0},
    {"TWRmainform", "HappyImage", "QLabel", ControlKind::Image, 0, 0},
    {"TWRmainform", "SadImage", "QLabel", ControlKind::Image, 0, 0},
    {"TWRmainform", "HistoryBox", "QGroupBox", ControlKind::GroupBox, 0, 2500},
    {"TWRmainform", "QueryGrid", "QTableWidget", ControlKind::Grid, 1, 2501},
    {"TWRmainform", "SelectQueryBitBtn", "QPushButton", ControlKind::GlyphButton, 5, 2502},
    {"TWRmainform", "DeleteQueryBitBtn", "QPushButton", ControlKind::GlyphButton, 5, 2503},
    {"TWRmainform", "StatusPanel", "QFrame", ControlKind::Panel, 0, 0},
    {"TWRmainform", "HintPanel", "QLabel", ControlKind::Panel, 0, 0},
    {"TWRmainform", "ToyPanel", "QFrame", ControlKind::Panel, 0, 0},
    {"TWRmainform", "TimeLabel", "QLabel", ControlKind::Label, 0, 0},
    {"TWRmainform", "TimeStartLabel", "QLabel", ControlKind::Label, 0, 0},
    {"TWRmainform", "ToyShape", "veskoudc::RedCircle", ControlKind::Shape, 0, 0},
    {"TWRmainform", "HandrightImage", "QLabel", ControlKind::Image, 0, 0},
    {"TWRmainform", "HandupImage", "QLabel", ControlKind::Image, 0, 0},
    {"TWRmainform", "VarListBox", "QListWidget", ControlKind::ListBox, 7, 0},
    {"TWRmainform", "PopupMemo", "QPlainTextEdit", ControlKind::Memo, 0, 0},
    {"TMySearchForm", "Label1", "QLabel", ControlKind::Label, 0, 0},
    {"TMySearchForm", "Label2", "QLabel", ControlKind::Label, 0, 0},
    {"TMySearchForm", "ShowStringGrid", "QTableWidget", ControlKind::Grid, 0, 0},
    {"TMySearchForm", "TerminateBitBtn", "QPushButton", ControlKind::GlyphButton, 0, 0},
};

// The controls that the window keeps hidden until their behaviour shows them.
const QStringList kHiddenAtFirst = {
    QStringLiteral("KeyWordComboBox"), QStringLiteral("KeyWordLabel"), QStringLiteral("PopupMemo"),
    QStringLiteral("VarListBox"),      QStringLiteral("HappyImage"),   QStringLiteral("SadImage"),
    QStringLiteral("HandrightImage"),  QStringLiteral("HandupImage"),
};

}  // namespace

// init rebuilds both windows before every test function and every data row, so no test sees state
// that another left behind.
class SearchWindowsTest : public QObject {
    Q_OBJECT

private:
    // Builds both windows on a workstation with messages, over the sample databases.
    void makeWindows(const MessageList& messages, const std::string& fontName = "Arial") {
        // The windows are made over *workstation_, so they are destroyed before a new workstation
        // replaces the old one.
        search_.reset();
        progress_.reset();
        workstation_ = std::make_unique<Workstation>();
        // Both directories point at the sample data, each given with a trailing '/' as everywhere
        // else in these tests.
        workstation_->settings.workingDirectory = veskoudc::testing::sampleDataDirectory().toStdString() + "/";
        workstation_->settings.dataDirectory = workstation_->settings.workingDirectory;
        workstation_->settings.messages = messages;
        workstation_->settings.fontName = fontName;
        // The opening result is not checked here; selectorsHoldTheirInitialItems shows what a
        // missing catalogue reports.
        openDatabases(workstation_->settings, &workstation_->databases);
        search_ = std::make_unique<TWRmainform>(*workstation_, nullptr);
        progress_ = std::make_unique<TMySearchForm>(*workstation_, nullptr);
    }

    QWidget* windowNamed(const QString& name) {
        // Any name other than "TMySearchForm" maps to the search window, including the search
        // window's own name.
        return name == QLatin1String("TMySearchForm") ? static_cast<QWidget*>(progress_.get()) : search_.get();
    }

    // Shows the window at the size it was made with and waits until it is on the screen.
    bool showAtDesignSize(QWidget* shown) {
        // Returns false when the window is not exposed in time, and each caller's QVERIFY turns
        // that into a failure.
        shown->show();
        return QTest::qWaitForWindowExposed(shown);
    }

    std::unique_ptr<Workstation> workstation_;
    std::unique_ptr<TWRmainform> search_;
    std::unique_ptr<TMySearchForm> progress_;

private slots:
    void init() { makeWindows(numberedMessages()); }
    void cleanup() {
        // The windows go first, for the same reason as in makeWindows, and the workstation goes
        // last.
        search_.reset();
        progress_.reset();
        workstation_.reset();
    }

    // One row per entry of kControls, tagged with the control's object name, which the test then
    // uses to find the control.
    void controlsHaveTheirClassKindTagAndHelpTopic_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("qtClass");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("helpTopic");
        for (const ControlRow& row : kControls) {
            QTest::newRow(row.name) << QString::fromLatin1(row.window) << QString::fromLatin1(row.qtClass)
                                    << static_cast<int>(row.kind) << row.tag << row.helpTopic;
        }
    }

    void controlsHaveTheirClassKindTagAndHelpTopic() {
        QFETCH(QString, window);
        QFETCH(QString, qtClass);
        QFETCH(int, kind);
        QFETCH(int, tag);
        QFETCH(int, helpTopic);
        // The data tag doubles as the object name to look up in the named window.
        QWidget* found = control<QWidget>(windowNamed(window), QTest::currentDataTag());
        QVERIFY(found);
        // The exact class name must match, so a subclass fails. ToyShape's expected name therefore
        // carries its namespace, "veskoudc::RedCircle".
        QCOMPARE(QString::fromLatin1(found->metaObject()->className()), qtClass);
        QCOMPARE(static_cast<int>(controlKind(found)), kind);
        QCOMPARE(controlTag(found), tag);
        QCOMPARE(veskoudc::helpTopic(found), helpTopic);
    }

    // The windows make no control beyond the table, and no name twice.
    void everyControlIsInTheTable() {
        // Each entry reads "window.control". The window part is the window's objectName, so the
        // windows themselves must carry those names.
        QStringList tabled;
        for (const ControlRow& row : kControls) tabled << QString::fromLatin1(row.window) + QLatin1Char('.') + row.name;
        QStringList made;
        for (QWidget* win : {static_cast<QWidget*>(search_.get()), static_cast<QWidget*>(progress_.get())}) {
            for (QWidget* named : controlsOf(win)) {
                // Sorting both lists makes the making order irrelevant. A name made twice stays as
                // two entries, and the lists then differ.
                if (named != win) made << win->objectName() + QLatin1Char('.') + named->objectName();
            }
        }
        tabled.sort();
        made.sort();
        QCOMPARE(made, tabled);
    }

    void captionsAndHintsComeFromTheMessages_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("caption");  // message number, or -1 for none
        QTest::addColumn<int>("hint");
        auto row = [](const char* window, const char* name, int caption, int hint) {
            QTest::newRow(name) << QString::fromLatin1(window) << caption << hint;
        };
        const char* w = "TWRmainform";
        row(w, "TWRmainform", 714, 62);
        row(w, "SearchTabSheet", 60, -1);
        row(w, "SearchTypeLabel", 7, -1);
        row(w, "SearchTypeComboBox", -1, 8);
        row(w, "DictionBox", 9, -1);
        row(w, "PrevButton", 10, 11);
        row(w, "DictionGrid", -1, 12);
        row(w, "NextButton", 13, 14);
        row(w, "FindKeyLabel", 15, -1);
        row(w, "FindKeyEdit", -1, 16);
        row(w, "SelectTermBitBtn", 17, 18);
        row(w, "QueryBox", 30, -1);
        row(w, "TermGrid", -1, 31);
        row(w, "DeleteTermBitBtn", 32, 33);
        row(w, "ClearTermBitBtn", 34, 35);
        row(w, "LogicGroup", 36, 40);
        row(w, "TrancGroup", 41, 44);
        row(w, "KeyWordLabel", 45, -1);
        row(w, "KeyWordComboBox", -1, 46);
        row(w, "RunQueryBitBtn", 47, 48);
        row(w, "BitBtnOut", 715, -1);
        row(w, "RezultLabel0", -1, -1);
        row(w, "RezultLabel", -1, -1);
        row(w, "HistoryBox", 50, -1);
        row(w, "QueryGrid", -1, 51);
        row(w, "SelectQueryBitBtn", 52, 53);
        row(w, "DeleteQueryBitBtn", 54, 55);
        row(w, "HintPanel", -1, -1);
        row(w, "TimeLabel", -1, -1);
        row(w, "TimeStartLabel", -1, -1);
        const char* p = "TMySearchForm";
        row(p, "TMySearchForm", -1, -1);
        row(p, "Label1", 36, -1);
        row(p, "Label2", -1, -1);
        row(p, "TerminateBitBtn", 136, -1);
    }

    void captionsAndHintsComeFromTheMessages() {
        QFETCH(QString, window);
        QFETCH(int, caption);
        QFETCH(int, hint);
        QWidget* win = windowNamed(window);
        // A row named after the window itself checks the window rather than a child, which covers
        // the window's title and hint.
        QWidget* found = win->objectName() == QLatin1String(QTest::currentDataTag())
                             ? win
                             : control<QWidget>(win, QTest::currentDataTag());
        QVERIFY(found);
        // A caption of -1 expects an empty caption, and so does the hint column at the next check;
        // for example, PrevButton expects caption "m10" and hint "m11".
        QCOMPARE(captionOf(found), caption < 0 ? QString() : m(caption));
        QCOMPARE(found->toolTip(), hint < 0 ? QString() : m(hint));
        // The status line shows the same text as the tool tip.
        QCOMPARE(found->statusTip(), found->toolTip());
        // Screen readers find a control by its caption, else by its hint.
        if (caption >= 0 || hint >= 0) QCOMPARE(found->accessibleName(), m(caption >= 0 ? caption : hint));
    }

    void radioGroupsHoldTheirItemsWithTheFirstChecked_data() {
        QTest::addColumn<QStringList>("items");
        // LogicGroup's caption is message 36 and its hint 40, so its three items take the numbers
        // in between.
        QTest::newRow("LogicGroup") << QStringList{m(37), m(38), m(39)};
        QTest::newRow("TrancGroup") << QStringList{m(42), m(43)};
    }

    void radioGroupsHoldTheirItemsWithTheFirstChecked() {
        QFETCH(QStringList, items);
        int checked = -1;
        QCOMPARE(radioItems(control<QGroupBox>(search_.get(), QTest::currentDataTag()), &checked), items);
        // Radio buttons sharing the group as parent are exclusive, so an index of 0 means that
        // only the first item is checked.
        QCOMPARE(checked, 0);
    }

    void selectorsHoldTheirInitialItems_data() {
        QTest::addColumn<QStringList>("items");
        QTest::newRow("SearchTypeComboBox") << QStringList{QStringLiteral("Ключевые слова"),
                                                           QStringLiteral("Автор"),
                                                           QStringLiteral("Заглавие"),
                                                           QStringLiteral("Коллектив/Мероприятие"),
                                                           QStringLiteral("Тематический рубрикатор"),
                                                           QStringLiteral("Предметные заголовки"),
                                                           QStringLiteral("УДК"),
                                                           QStringLiteral("Страна"),
                                                           QStringLiteral("Язык"),
                                                           QStringLiteral("Год издания"),
                                                           QStringLiteral("Вид документа"),
                                                           QStringLiteral("Сигла-Шифр библиотеки"),
                                                           QStringLiteral("Все элементы - Последовательный поиск")};
        QTest::newRow("KeyWordComboBox") << QStringList{QStringLiteral("любом поле"), QStringLiteral("Заглавии"),
                                                        QStringLiteral("Коллективе/Мероприятии"),
                                                        QStringLiteral("Предметных заголовках")};
    }

    // The window's first items stand until the search types are loaded, and for good when
    // no catalogue is found: the startup error is answered and nothing is opened.
    void selectorsHoldTheirInitialItems() {
        // The search window is rebuilt over an empty temporary directory. It is destroyed first,
        // the databases are closed, then they are reopened so that the missing catalogue is
        // reported before the new window is made.
        QFETCH(QStringList, items);
        QTemporaryDir noCatalogue;
        search_.reset();
        // The changed data directory lasts only until cleanup, because init builds a fresh
        // workstation for the next row. The temporary directory is removed when the test returns.
        workstation_->settings.dataDirectory = noCatalogue.path().toStdString() + "/";
        closeDatabases(&workstation_->databases);
        QCOMPARE(openDatabases(workstation_->settings, &workstation_->databases).status, OpeningStatus::CatalogueMissing);
        search_ = std::make_unique<TWRmainform>(*workstation_, nullptr);
        auto* selector = control<QComboBox>(search_.get(), QTest::currentDataTag());
        QVERIFY(selector);
        QStringList shown;
        // Item texts are read one by one because QComboBox offers no list of them.
        for (int i = 0; i < selector->count(); ++i) shown << selector->itemText(i);
        QCOMPARE(shown, items);
        // The selector offers only its listed items, with no typed entry.
        QVERIFY(!selector->isEditable());
    }

    void gridsHaveTheirColumns_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("headers");
        // Width of each column once shown: > 0 its design width, which a wider header text
        // widens; 0 hidden; -1 as wide as the grid's visible area; -2 the rest of the grid's
        // visible area beside the other columns, at most 107.
        QTest::addColumn<QList<int>>("widths");
        // For example, ShowStringGrid's middle column is -2. If its viewport were 179 wide with
        // columns 0 and 2 at 16 and 54, then 179 - 16 - 54 = 109, which the cap of 107 cuts to
        // 107.
        auto row = [](const char* window, const char* grid, int rows, const QStringList& headers,
                      const QList<int>& widths) {
            QTest::newRow(grid) << QString::fromLatin1(window) << QString::fromLatin1(grid) << rows << headers
                                << widths;
        };
        // DictionGrid's row count is -1 because it depends on the sample data; the test then only
        // requires more than one row.
        row("TWRmainform", "DictionGrid", -1, {QStringLiteral("Инд-ов"), m(176), m(177)}, {43, -1, 0});
        row("TWRmainform", "TermGrid", 8, {m(180), QString(), QString(), QString()}, {-1, 0, 0, 0});
        row("TWRmainform", "QueryGrid", 99,
            {QStringLiteral("#N"), m(181), m(182), m(183), QString(), QString(), QString()}, {16, 48, 48, -1, 0, 0, 0});
        row("TMySearchForm", "ShowStringGrid", 0, {QStringLiteral("N"), m(208), m(709)}, {16, -2, 54});
    }

    void gridsHaveTheirColumns() {
        QFETCH(QString, window);
        QFETCH(QString, grid);
        QFETCH(int, rows);
        QFETCH(QStringList, headers);
        QFETCH(QList<int>, widths);
        QVERIFY(showAtDesignSize(windowNamed(window)));
        auto* table = control<QTableWidget>(windowNamed(window), qPrintable(grid));
        QVERIFY(table);
        if (rows >= 0) QCOMPARE(table->rowCount(), rows);
        // This line matters only when rows is -1: the grid must then have been filled past a
        // single row.
        QVERIFY(table->rowCount() > 1 || rows >= 0);
        QVERIFY(table->verticalHeader()->isHidden());
        QCOMPARE(table->columnCount(), headers.size());
        for (int column = 0; column < table->columnCount(); ++column) {
            // Columns with an empty header may have no header item at all, and a missing item
            // counts as an empty text.
            QCOMPARE(table->horizontalHeaderItem(column) ? table->horizontalHeaderItem(column)->text() : QString(),
                     headers[column]);
            QCOMPARE(table->isColumnHidden(column), widths[column] == 0);
            const int headerNeeds = table->horizontalHeader()->sectionSizeHint(column);
            // A column whose design width is 16 but whose header text asks for 22 must be 22 wide,
            // and one whose header asks for less stays 16.
            if (widths[column] > 0) QCOMPARE(table->columnWidth(column), std::max(widths[column], headerNeeds));
            // A -1 column alone fills the visible area, so in QueryGrid the three columns before
            // it push the total past the viewport and the grid scrolls sideways.
            if (widths[column] == -1) QCOMPARE(table->columnWidth(column), table->viewport()->width());
            if (widths[column] == -2) {
                QCOMPARE(table->columnWidth(column),
                         std::min(107, table->viewport()->width() - table->columnWidth(0) - table->columnWidth(2)));
            }
        }
    }

    // A hidden column keeps the text put into it and stays out of sight however far the
    // grid is scrolled.
    void hiddenColumnsKeepTheirTextsOutOfSight() {
        QVERIFY(showAtDesignSize(search_.get()));
        auto* grid = control<QTableWidget>(search_.get(), "QueryGrid");
        // In QueryGrid, column 5 is one of the hidden columns and column 3 is the wide visible
        // one.
        grid->setItem(0, 5, new QTableWidgetItem(QStringLiteral("kept")));
        grid->setItem(0, 3, new QTableWidgetItem(QStringLiteral("shown")));
        // The scroll range is non-zero because column 3 alone is as wide as the viewport, while
        // columns 0 to 2 come before it.
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        QVERIFY(grid->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(grid->item(0, 5)->text(), QStringLiteral("kept"));
        // A hidden column may give an invalid rectangle or one outside the viewport, and either
        // passes.
        QVERIFY(!grid->visualRect(grid->model()->index(0, 5)).isValid() ||
                !grid->viewport()->rect().intersects(grid->visualRect(grid->model()->index(0, 5))));
        // Even fully scrolled, column 3 still shows because it is exactly as wide as the viewport.
        QVERIFY(grid->viewport()->rect().intersects(grid->visualRect(grid->model()->index(0, 3))));
    }

    void gridsDoNotTakeTypedTextExceptTheTermGrid_data() {
        QTest::addColumn<bool>("editable");
        QTest::newRow("DictionGrid") << false;
        QTest::newRow("QueryGrid") << false;
        QTest::newRow("TermGrid") << true;
    }

    void gridsDoNotTakeTypedTextExceptTheTermGrid() {
        QFETCH(bool, editable);
        QVERIFY(showAtDesignSize(search_.get()));
        // The window must be active so that the key events go to it and focusWidget refers to its
        // controls.
        search_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(search_.get()));
        auto* grid = control<QTableWidget>(search_.get(), QTest::currentDataTag());
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        // The dictionary shows its first term's count there.
        const QString before = grid->item(0, 0) ? grid->item(0, 0)->text() : QString();
        // The first key opens the cell's editor when the grid takes typing; the rest go to it.
        QTest::keyClick(grid, Qt::Key_A);
        // After the first key, the focus widget is the cell's editor when one opened and is still
        // the grid otherwise, so the same calls serve both cases.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("b"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The editor hands its text over after the key press has been handled.
        QCoreApplication::processEvents();
        // The editable grid must hold "ab"; the others must keep what the cell showed before.
        QCOMPARE(grid->item(0, 0) ? grid->item(0, 0)->text() : QString(), editable ? QStringLiteral("ab") : before);
        // Return, sent to the grid or to its editor, must leave the window open.
        QVERIFY(search_->isVisible());
    }

    // The window opens with the focus on the search types, and Tab goes through the
    // dictionary, the query and the history in the order a reader works in.
    void tabGoesThroughTheControlsInWorkingOrder() {
        QVERIFY(showAtDesignSize(search_.get()));
        search_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(search_.get()));
        const QStringList order{QStringLiteral("SearchTypeComboBox"), QStringLiteral("DictionGrid"),
                                QStringLiteral("FindKeyEdit"),        QStringLiteral("SelectTermBitBtn"),
                                QStringLiteral("TermGrid"),           QStringLiteral("DeleteTermBitBtn"),
                                QStringLiteral("ClearTermBitBtn"),    QStringLiteral("LogicGroup"),
                                QStringLiteral("TrancGroup"),         QStringLiteral("RunQueryBitBtn"),
                                QStringLiteral("BitBtnOut"),          QStringLiteral("QueryGrid"),
                                QStringLiteral("SelectQueryBitBtn"),  QStringLiteral("DeleteQueryBitBtn"),
                                QStringLiteral("SearchTypeComboBox")};
        QStringList visited;
        // The order lists 15 names with the search types repeated at the end, so 14 presses of Tab
        // must bring the focus back round to where it started.
        for (int i = 0; i < order.size(); ++i) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            // A radio button stands for its group.
            visited << (qobject_cast<QRadioButton*>(focused) ? focused->parentWidget() : focused)->objectName();
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QCOMPARE(visited, order);
    }

    void windowHasItsDesignSizeAndLayout() {
        QVERIFY(showAtDesignSize(search_.get()));
        // The design size is 652 by 482.
        QCOMPARE(search_->size(), QSize(652, 482));
        QCOMPARE(control<QWidget>(search_.get(), "StatusPanel")->height(), 18);
        // bottom() is y + height - 1, so the panel's last row must be the window's last row, 481.
        QCOMPARE(control<QWidget>(search_.get(), "StatusPanel")->geometry().bottom(), search_->height() - 1);
        QCOMPARE(control<QWidget>(search_.get(), "ToyPanel")->width(), 99);
        QCOMPARE(control<QWidget>(search_.get(), "QueryBox")->size(), QSize(401, 217));
        QCOMPARE(control<QWidget>(search_.get(), "HistoryBox")->width(), 401);
        QCOMPARE(control<QWidget>(search_.get(), "PrevButton")->height(), 20);
        QCOMPARE(control<QWidget>(search_.get(), "NextButton")->height(), 20);
        // The rows holding the search types and the key field are each 36 high.
        QCOMPARE(control<QWidget>(search_.get(), "SearchTypeComboBox")->parentWidget()->height(), 36);
        QCOMPARE(control<QWidget>(search_.get(), "FindKeyEdit")->parentWidget()->height(), 36);
        QCOMPARE(control<QWidget>(search_.get(), "SelectQueryBitBtn")->size(), QSize(76, 26));
        QCOMPARE(control<QWidget>(search_.get(), "DeleteQueryBitBtn")->size(), QSize(76, 26));
        // The column holding the history buttons is 92 wide around 76-wide buttons.
        QCOMPARE(control<QWidget>(search_.get(), "SelectQueryBitBtn")->parentWidget()->width(), 92);
        // The page is on the left of the window's right part: dictionary left, query and history right.
        auto* dictionBox = control<QWidget>(search_.get(), "DictionBox");
        auto* queryBox = control<QWidget>(search_.get(), "QueryBox");
        // Mapping x = width gives the first column past the dictionary box, so the query box may
        // start exactly there but not further left.
        QVERIFY(dictionBox->mapTo(search_.get(), QPoint(dictionBox->width(), 0)).x() <=
                queryBox->mapTo(search_.get(), QPoint(0, 0)).x());
        // The history is below the query box, its buttons at the top and the bottom of their column.
        auto* historyBox = control<QWidget>(search_.get(), "HistoryBox");
        // y = 217 is the row just below the query box's design height, so the history may start
        // there or lower.
        QVERIFY(historyBox->mapTo(search_.get(), QPoint(0, 0)).y() >=
                queryBox->mapTo(search_.get(), QPoint(0, 217)).y());
        auto* select = control<QWidget>(search_.get(), "SelectQueryBitBtn");
        auto* remove = control<QWidget>(search_.get(), "DeleteQueryBitBtn");
        // The positions are relative to the buttons' column: Select sits at its top, and Delete
        // ends on its last row.
        QCOMPARE(select->y(), 0);
        QCOMPARE(remove->geometry().bottom(), remove->parentWidget()->height() - 1);
        // The history grid ends left of the button column, so the two never overlap.
        QVERIFY(control<QWidget>(search_.get(), "QueryGrid")->geometry().right() < select->parentWidget()->x());
    }

    void queryBoxKeepsItsControlsInPlace_data() {
        QTest::addColumn<QRect>("geometry");  // width or height 0: the control's own
        QTest::newRow("TermGrid") << QRect(7, 22, 161, 156);
        QTest::newRow("DeleteTermBitBtn") << QRect(7, 184, 70, 22);
        QTest::newRow("ClearTermBitBtn") << QRect(99, 184, 70, 22);
        QTest::newRow("LogicGroup") << QRect(188, 16, 80, 65);
        QTest::newRow("TrancGroup") << QRect(292, 16, 80, 65);
        // Only the left, top and width are checked here; the combo box keeps its own height.
        QTest::newRow("KeyWordComboBox") << QRect(252, 96, 120, 0);
        QTest::newRow("RunQueryBitBtn") << QRect(188, 128, 89, 28);
        QTest::newRow("BitBtnOut") << QRect(278, 128, 94, 28);
        // For the two result labels, only the position is checked.
        QTest::newRow("RezultLabel0") << QRect(216, 168, 0, 0);
        QTest::newRow("RezultLabel") << QRect(310, 182, 0, 0);
        QTest::newRow("HappyImage") << QRect(336, 180, 20, 20);
        QTest::newRow("SadImage") << QRect(336, 180, 20, 20);
    }

    // Inside the query box the controls stand where the design puts them, also when the
    // window grows; a radio group may grow from its design size to fit its items.
    void queryBoxKeepsItsControlsInPlace() {
        QFETCH(QRect, geometry);
        QVERIFY(showAtDesignSize(search_.get()));
        // QTRY_COMPARE polls until the new size has taken effect, since a window system may apply
        // it after the call returns.
        search_->resize(900, 700);
        QTRY_COMPARE(search_->size(), QSize(900, 700));
        QWidget* found = control<QWidget>(search_.get(), QTest::currentDataTag());
        QCOMPARE(found->parentWidget()->objectName(), QStringLiteral("QueryBox"));
        QCOMPARE(found->pos(), geometry.topLeft());
        // Only group boxes may be larger than designed; every other control must match the design
        // width and height exactly.
        const bool grows = qobject_cast<QGroupBox*>(found) != nullptr;
        if (geometry.width() > 0)
            QVERIFY(grows ? found->width() >= geometry.width() : found->width() == geometry.width());
        if (geometry.height() > 0) {
            QVERIFY(grows ? found->height() >= geometry.height() : found->height() == geometry.height());
        }
    }

    // A bigger window gives its room to the dictionary and the history; the query part
    // stays 401 pixels wide and the query box 217 high, and the wide columns follow.
    void growingWindowWidensTheDictionaryAndTheHistory() {
        QVERIFY(showAtDesignSize(search_.get()));
        auto* dictionGrid = control<QTableWidget>(search_.get(), "DictionGrid");
        auto* queryGrid = control<QTableWidget>(search_.get(), "QueryGrid");
        const QSize dictionBefore = dictionGrid->size();
        const int historyHeightBefore = queryGrid->height();
        // The window grows by 900 - 652 = 248 in width and 700 - 482 = 218 in height. The
        // dictionary takes all of both, and the history takes all the extra height.
        search_->resize(900, 700);
        QTRY_COMPARE(search_->size(), QSize(900, 700));
        QCOMPARE(dictionGrid->width(), dictionBefore.width() + 248);
        QCOMPARE(dictionGrid->height(), dictionBefore.height() + 218);
        QCOMPARE(queryGrid->height(), historyHeightBefore + 218);
        // The query box does not take any of the extra room.
        QCOMPARE(control<QWidget>(search_.get(), "QueryBox")->size(), QSize(401, 217));
        QCOMPARE(dictionGrid->columnWidth(1), dictionGrid->viewport()->width());
        QCOMPARE(queryGrid->columnWidth(3), queryGrid->viewport()->width());
        // The status panel's last row follows the window's bottom: 700 - 1 = 699.
        QCOMPARE(control<QWidget>(search_.get(), "StatusPanel")->geometry().bottom(), 699);
    }

    void onlyTheWaitingControlsAreHiddenWhenShown_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("TWRmainform") << QStringLiteral("TWRmainform");
        QTest::newRow("TMySearchForm") << QStringLiteral("TMySearchForm");
    }

    void onlyTheWaitingControlsAreHiddenWhenShown() {
        QFETCH(QString, window);
        QWidget* win = windowNamed(window);
        QVERIFY(showAtDesignSize(win));
        for (QWidget* named : controlsOf(win)) {
            // isVisibleTo(win) is true unless the control or one of its parents below win is
            // hidden, so exactly the names in kHiddenAtFirst must be hidden. The progress window
            // has none of those names.
            QCOMPARE(named->isVisibleTo(win), !kHiddenAtFirst.contains(named->objectName()));
        }
    }

    void layoutHoldsWithTheMessages_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("sample");  // the language of the sample's texts, or none
        for (const char* window : {"TWRmainform", "TMySearchForm"}) {
            // There are three rows per window: the numbered messages from init, the Russian sample
            // and the English sample.
            QTest::addRow("%s numbered", window) << QString::fromLatin1(window) << QString();
            QTest::addRow("%s sample", window) << QString::fromLatin1(window) << QString(kRussian);
            QTest::addRow("%s sample in English", window) << QString::fromLatin1(window) << QString(kEnglish);
        }
    }

    // Every shown control lies inside its parent, apart from its shown siblings (the dot
    // of the status line runs under the times by design), two frames with at least a pixel
    // between them, and its caption fits it.
    void layoutHoldsWithTheMessages() {
        QFETCH(QString, window);
        QFETCH(QString, sample);
        if (!sample.isEmpty()) {
            // Translations are present only while the windows are made. The windows keep the texts
            // they took then, and later tests start without translations.
            QVERIFY(installTranslations(sample.toStdString()));
            makeWindows(veskoudc::testing::sampleMessages(sample.toStdString()));
            removeTranslations();
        }
        QWidget* win = windowNamed(window);
        QVERIFY(showAtDesignSize(win));
        QList<QWidget*> shown;
        for (QWidget* named : controlsOf(win)) {
            if (named->isVisibleTo(win)) shown << named;
        }
        for (QWidget* named : shown) {
            const QString name = named->objectName();
            // Both rectangles are in the parent's coordinates: geometry() is placed in the parent,
            // and rect() is the parent's own area starting at 0,0.
            QVERIFY2(named->parentWidget()->rect().contains(named->geometry()), qPrintable(name));
            for (QWidget* other : shown) {
                if (other == named || other->parentWidget() != named->parentWidget()) continue;
                if (name == QLatin1String("ToyShape") || other->objectName() == QLatin1String("ToyShape")) continue;
                // For two group boxes, named's rectangle is widened by 1 on each side. For
                // example, a box ending at x 200 fails against one starting at 201, and passes
                // against one starting at 202. Other siblings may touch but not overlap.
                const int gap = qobject_cast<QGroupBox*>(named) && qobject_cast<QGroupBox*>(other) ? 1 : 0;
                QVERIFY2(!named->geometry().adjusted(-gap, -gap, gap, gap).intersects(other->geometry()),
                         qPrintable(name + QLatin1String(" overlaps or touches ") + other->objectName()));
            }
            const QString caption = captionOf(named);
            // The window and captionless controls have nothing to fit.
            if (caption.isEmpty() || named == win) continue;
            const QFontMetrics metrics(named->font());
            int needed = metrics.horizontalAdvance(caption);
            // Push buttons and group boxes need room around the text. A caption 70 pixels wide
            // fits a 74-wide button but not a 73-wide one.
            if (qobject_cast<QPushButton*>(named)) needed += 4;
            if (qobject_cast<QGroupBox*>(named)) needed += 8;
            QVERIFY2(needed <= named->width(), qPrintable(name + QLatin1String(": ") + caption));
        }
        // The radio items get their own checks: their whole size hint's width, a text line's
        // height, and a place inside the group's contents area.
        const QList<QRadioButton*> items = win->findChildren<QRadioButton*>();
        for (QRadioButton* item : items) {
            QVERIFY2(item->sizeHint().width() <= item->width(), qPrintable(item->text()));
            QVERIFY2(item->fontMetrics().height() <= item->height(), qPrintable(item->text()));
            QVERIFY2(item->parentWidget()->contentsRect().contains(item->geometry()), qPrintable(item->text()));
        }
        // Every visible column must be at least as wide as its header text asks.
        for (auto* grid : win->findChildren<QTableWidget*>()) {
            for (int column = 0; column < grid->columnCount(); ++column) {
                if (grid->isColumnHidden(column)) continue;
                QVERIFY2(grid->horizontalHeader()->sectionSizeHint(column) <= grid->columnWidth(column),
                         qPrintable(grid->horizontalHeaderItem(column)->text()));
            }
        }
    }

    void fontsFollowTheKindsAndTheConfiguredFace_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        // The windows are made with "DejaVu Serif" as the configured face. The rows expecting
        // Arial keep the window's own face.
        const QString configured = QStringLiteral("DejaVu Serif");
        const QString arial = QStringLiteral("Arial");
        QTest::newRow("SearchTypeLabel") << configured << false;
        QTest::newRow("SearchTypeComboBox") << configured << false;
        QTest::newRow("DictionBox") << configured << false;
        QTest::newRow("DictionGrid") << configured << false;
        QTest::newRow("PrevButton") << arial << false;
        QTest::newRow("NextButton") << arial << false;
        QTest::newRow("FindKeyEdit") << configured << false;
        QTest::newRow("SelectTermBitBtn") << configured << false;
        QTest::newRow("QueryBox") << configured << true;
        QTest::newRow("TermGrid") << configured << true;
        QTest::newRow("LogicGroup") << configured << false;
        QTest::newRow("RunQueryBitBtn") << configured << false;
        QTest::newRow("RezultLabel0") << configured << false;
        QTest::newRow("RezultLabel") << configured << true;
        QTest::newRow("QueryGrid") << configured << false;
        QTest::newRow("PopupMemo") << configured << true;
        QTest::newRow("VarListBox") << configured << false;
        QTest::newRow("HintPanel") << configured << false;
        QTest::newRow("TimeLabel") << configured << false;
    }

    // The window's font is Arial of 15 pixels; the configured face reaches the kinds that
    // take it, and only the query box's caption, the term grid, the count and the full
    // text are bold.
    void fontsFollowTheKindsAndTheConfiguredFace() {
        QFETCH(QString, family);
        QFETCH(bool, bold);
        // The windows are rebuilt here with the configured face; init's windows used the default
        // "Arial".
        makeWindows(numberedMessages(), "DejaVu Serif");
        QCOMPARE(search_->font().family(), QStringLiteral("Arial"));
        QWidget* found = control<QWidget>(search_.get(), QTest::currentDataTag());
        QCOMPARE(found->font().family(), family);
        QCOMPARE(found->font().bold(), bold);
        // Every listed control is 15 pixels, bold or not.
        QCOMPARE(found->font().pixelSize(), 15);
    }

    // The count is red and other texts black; the full-text box is read-only and of its
    // size; the dictionary opens at its first term, so there is nothing to page back to,
    // and paging forward is open as the sample's keywords fill the grid.
    void coloursAndFirstStates() {
        QCOMPARE(control<QLabel>(search_.get(), "RezultLabel")->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(control<QLabel>(search_.get(), "SearchTypeLabel")->palette().color(QPalette::WindowText),
                 QColor(Qt::black));
        QVERIFY(control<QPlainTextEdit>(search_.get(), "PopupMemo")->isReadOnly());
        QCOMPARE(control<QPlainTextEdit>(search_.get(), "PopupMemo")->size(), QSize(200, 100));
        QVERIFY(!control<QPushButton>(search_.get(), "PrevButton")->isEnabled());
        auto* dictionary = control<QTableWidget>(search_.get(), "DictionGrid");
        // The dictionary's last row holds a term, which shows that the sample filled the grid to
        // its end.
        QVERIFY(!dictionary->item(dictionary->rowCount() - 1, 1)->text().isEmpty());
        QVERIFY(control<QPushButton>(search_.get(), "NextButton")->isEnabled());
    }

    void popupMenuHasItsCommands() {
        // The menu must be a direct child of the window and not sit deeper in the tree.
        auto* menu = search_->findChild<QMenu*>(QStringLiteral("PopupMenu"), Qt::FindDirectChildrenOnly);
        QVERIFY(menu);
        QCOMPARE(veskoudc::helpTopic(menu), 4100);
        const QList<QAction*> actions = menu->actions();
        // Names, captions and topics are matched by position: PopupFull, for example, has caption
        // "m639" and topic 4103.
        const QStringList names{QStringLiteral("PopupFont"), QStringLiteral("PopupFull"), QStringLiteral("PopupCopy"),
                                QStringLiteral("PopupHelp")};
        const QStringList captions{m(638), m(639), m(196), m(58)};
        const QList<int> topics{4102, 4103, 4101, 4104};
        // Checking the count first keeps the loop below within the expected lists.
        QCOMPARE(actions.size(), names.size());
        for (int i = 0; i < actions.size(); ++i) {
            QCOMPARE(actions[i]->objectName(), names[i]);
            QCOMPARE(actions[i]->text(), captions[i]);
            QCOMPARE(veskoudc::helpTopic(actions[i]), topics[i]);
        }
    }

    void timersAreMadeStopped_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("singleShot");
        // Timers are found by object name anywhere under the window. For example, ToyTimer must
        // repeat every 100 ms, while ComboBoxTimer fires once after 1 ms.
        QTest::newRow("ToyTimer") << QStringLiteral("TWRmainform") << 100 << false;
        QTest::newRow("HandImageTimer") << QStringLiteral("TWRmainform") << 5000 << false;
        QTest::newRow("ComboBoxTimer") << QStringLiteral("TWRmainform") << 1 << true;
        QTest::newRow("AskTimer") << QStringLiteral("TMySearchForm") << 10 << false;
        QTest::newRow("Timer1") << QStringLiteral("TMySearchForm") << 1 << false;
    }

    void timersAreMadeStopped() {
        QFETCH(QString, window);
        QFETCH(int, interval);
        QFETCH(bool, singleShot);
        auto* timer = windowNamed(window)->findChild<QTimer*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(timer);
        QCOMPARE(timer->interval(), interval);
        QCOMPARE(timer->isSingleShot(), singleShot);
        // Each timer is made stopped.
        QVERIFY(!timer->isActive());
    }

    void windowCloses_data() {
        QTest::addColumn<QString>("focus");  // the control that has the focus
        QTest::addColumn<bool>("escape");    // Escape pressed there, else BitBtnOut clicked
        QTest::newRow("BitBtnOut clicked") << QStringLiteral("FindKeyEdit") << false;
        QTest::newRow("Escape in the key field") << QStringLiteral("FindKeyEdit") << true;
        QTest::newRow("Escape in the dictionary") << QStringLiteral("DictionGrid") << true;
        QTest::newRow("Escape in the term grid") << QStringLiteral("TermGrid") << true;
        QTest::newRow("Escape on the search types") << QStringLiteral("SearchTypeComboBox") << true;
        QTest::newRow("Escape in the history") << QStringLiteral("QueryGrid") << true;
    }

    // The window runs modally as the navigator shows it; BitBtnOut, or Escape wherever the
    // focus is, presses BitBtnOut and ends the modal run.
    void windowCloses() {
        QFETCH(QString, focus);
        QFETCH(bool, escape);
        QWidget* focused = control<QWidget>(search_.get(), qPrintable(focus));
        auto* out = control<QPushButton>(search_.get(), "BitBtnOut");
        // The spy counts clicks on BitBtnOut, however they come about.
        QSignalSpy pressed(out, &QPushButton::clicked);
        bool answered = false;
        // The test expects this callback to run while exec below holds its modal loop. It records
        // whether the modal window is the search window, then gives the focus to the control and
        // presses Escape or clicks.
        veskoudc::testing::answerNextModal([&](QWidget* modal) {
            answered = modal == search_.get();
            focused->setFocus();
            if (escape) {
                QTest::keyClick(focused, Qt::Key_Escape);
            } else {
                out->click();
            }
        });
        // This guard ends the run as accepted after 5 seconds, so a window that nothing closes
        // makes the comparison fail instead of hanging.
        QTimer::singleShot(5000, search_.get(), [this] { search_->done(QDialog::Accepted); });
        // Closing through BitBtnOut or Escape must end the run as rejected.
        QCOMPARE(search_->exec(), static_cast<int>(QDialog::Rejected));
        QVERIFY(answered);
        // Escape must count as exactly one press of BitBtnOut, not none and not two.
        QCOMPARE(pressed.count(), 1);
        QVERIFY(!search_->isVisible());
    }

    void picturesAreDrawn_data() {
        QTest::addColumn<QPixmap>("picture");
        QTest::addColumn<int>("size");
        // Faces share one size and hands another, both taken from the pictures header.
        QTest::newRow("happy") << happyFacePicture() << kFacePictureSize;
        QTest::newRow("sad") << sadFacePicture() << kFacePictureSize;
        QTest::newRow("hand right") << handRightPicture() << kHandPictureSize;
        QTest::newRow("hand up") << handUpPicture() << kHandPictureSize;
    }

    // Each picture fills its square with something opaque and leaves its corners clear.
    void picturesAreDrawn() {
        QFETCH(QPixmap, picture);
        QFETCH(int, size);
        QCOMPARE(picture.size(), QSize(size, size));
        const QImage image = picture.toImage();
        // The two top corners must be fully transparent.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(size - 1, 0)), 0);
        int opaque = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) opaque += qAlpha(image.pixel(x, y)) == 255;
        }
        // More than a quarter of the pixels must be fully opaque: a 20-pixel picture needs over
        // 100 of its 400.
        QVERIFY2(opaque > size * size / 4, qPrintable(QString::number(opaque)));
    }

    // The hands point where their names say: the finger reaches the edge it points at, and
    // nothing reaches the opposite edge's middle.
    void handsPointRightAndUp() {
        // Scans either the rightmost column or the top row for a pixel with alpha above 128.
        auto reaches = [](const QImage& image, bool rightEdge) {
            for (int i = 0; i < kHandPictureSize; ++i) {
                const QPoint edge = rightEdge ? QPoint(kHandPictureSize - 1, i) : QPoint(i, 0);
                if (qAlpha(image.pixel(edge)) > 128) return true;
            }
            return false;
        };
        const QImage right = handRightPicture().toImage();
        const QImage up = handUpPicture().toImage();
        // The right-pointing hand must touch the right edge but not the top row; the upward hand
        // must do the reverse.
        QVERIFY(reaches(right, true));
        QVERIFY(!reaches(right, false));
        QVERIFY(reaches(up, false));
        QVERIFY(!reaches(up, true));
    }

    void facesDifferAndDrawSharpOnDenseScreens() {
        QVERIFY(happyFacePicture().toImage() != sadFacePicture().toImage());
        // At scale 2, the pixmap has twice the pixels on each side but the same device-independent
        // size, so it draws at the same place more sharply.
        const QPixmap dense = happyFacePicture(2);
        QCOMPARE(dense.size(), QSize(2 * kFacePictureSize, 2 * kFacePictureSize));
        QCOMPARE(dense.deviceIndependentSize().toSize(), QSize(kFacePictureSize, kFacePictureSize));
        // The labels show exactly the images the functions give at the default scale.
        QCOMPARE(control<QLabel>(search_.get(), "HappyImage")->pixmap().toImage(), happyFacePicture().toImage());
        QCOMPARE(control<QLabel>(search_.get(), "SadImage")->pixmap().toImage(), sadFacePicture().toImage());
        QCOMPARE(control<QLabel>(search_.get(), "HandupImage")->pixmap().toImage(), handUpPicture().toImage());
    }

    void toyShapeIsARedCircle() {
        QVERIFY(showAtDesignSize(search_.get()));
        QWidget* shape = control<QWidget>(search_.get(), "ToyShape");
        // Grabbing renders the shape at 12 by 12: the centre must be pure red, and the corner,
        // outside the circle, must not be.
        shape->resize(12, 12);
        const QImage image = shape->grab().toImage();
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red));
        QVERIFY(image.pixelColor(0, 0) != QColor(Qt::red));
    }

    void progressWindowIsAFixedDialogWithATitleOnly() {
        const Qt::WindowFlags flags = progress_->windowFlags();
        // The window keeps a title bar but none of the system menu, close, minimize, maximize or
        // help buttons.
        QVERIFY(flags.testFlag(Qt::Dialog));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        for (Qt::WindowType icon : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                    Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint}) {
            QVERIFY(!flags.testFlag(icon));
        }
        QVERIFY(showAtDesignSize(progress_.get()));
        QCOMPARE(progress_->size(), QSize(223, 219));
        // Equal minimum and maximum sizes keep the window from being resized.
        QCOMPARE(progress_->minimumSize(), progress_->maximumSize());
        auto* grid = control<QTableWidget>(progress_.get(), "ShowStringGrid");
        QCOMPARE(grid->size(), QSize(181, 120));
        // The grid takes the focus only by click, so Tab passes it by.
        QCOMPARE(grid->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(grid->palette().color(QPalette::Base), QColor(0xc0, 0xc0, 0xc0));
        auto* label1 = control<QWidget>(progress_.get(), "Label1");
        auto* button = control<QWidget>(progress_.get(), "TerminateBitBtn");
        // The controls are stacked top to bottom: Label1, then the grid, then the button, with no
        // overlap.
        QVERIFY(label1->geometry().bottom() < grid->y());
        QVERIFY(grid->geometry().bottom() < button->y());
    }

    void progressWindowTerminateButtonIsNotPressedByEnter() {
        QVERIFY(showAtDesignSize(progress_.get()));
        auto* button = control<QPushButton>(progress_.get(), "TerminateBitBtn");
        QSignalSpy pressed(button, &QPushButton::clicked);
        auto* grid = control<QWidget>(progress_.get(), "ShowStringGrid");
        grid->setFocus();
        // Return in the grid must not press the terminate button.
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(pressed.count(), 0);
    }

    // Screenshots on the sample of each language for a person to look at.
    void screenshots() {
        // For each language, the workstation and both windows are rebuilt over that language's
        // sample, and both windows are saved as images. The test fails only if a step fails; the
        // pictures themselves are not compared.
        veskoudc::testing::inEachLanguage([this](const std::string& language) {
            search_.reset();
            progress_.reset();
            workstation_ = std::make_unique<Workstation>();
            QVERIFY(veskoudc::testing::openSample(*workstation_, language));
            search_ = std::make_unique<TWRmainform>(*workstation_, nullptr);
            progress_ = std::make_unique<TMySearchForm>(*workstation_, nullptr);
            QVERIFY(showAtDesignSize(search_.get()));
            QVERIFY(veskoudc::testing::saveScreenshot(search_.get(), QStringLiteral("TWRmainform"), language));
            QVERIFY(showAtDesignSize(progress_.get()));
            QVERIFY(veskoudc::testing::saveScreenshot(progress_.get(), QStringLiteral("TMySearchForm"), language));
        });
    }
};

// QTEST_MAIN provides main(). The moc file is included because the test class with Q_OBJECT is
// declared in this .cpp.
QTEST_MAIN(SearchWindowsTest)
#include "search_windows_test.moc"
