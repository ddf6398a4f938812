// The search window's pop-up menu, full-text box, status line and guiding hand, driven
// through the window over a small database built here: a right click on a control opens
// the menu with the commands its tag allows, and each command acts on that control.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTime>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "search/search_window.h"
#include "shell/help_window.h"
#include "shell/workstation.h"
#include "classification/tests/classification_fixture.h"
#include "tests/term_records_fixture.h"
#include "tests/window_test_support.h"

using namespace veskoudc;
using veskoudc::testing::control;

namespace {

// The search types of the test database: all four over the keywords K=, shown by their
// fields ("*"), by a format of the first line of field 200, by a format that names the
// posting's tag, and without a format (the row's cells).
const char* const kSearchTypes =
    "[Search]\r\n"
    "ItemNumb=4\r\n"
    "ItemName0=Fields\r\nItemPref0=K=\r\nItemF8For0=*\r\n"
    "ItemName1=Brief\r\nItemPref1=K=\r\nItemF8For1=BRIEF\r\n"
    "ItemName2=Tags\r\nItemPref2=K=\r\nItemF8For2=TAGS\r\n"
    "ItemName3=Plain\r\nItemPref3=K=\r\nItemF8For3=\r\n";

// Help topics with a tall section each, so that each opens the help at its own place.
const int kHelpTopics[] = {1000, 2000, 2200, 2300, 2301, 2304, 2400, 2404, 2407};

std::string helpFile() {
    std::string html = "<html><head><title>Help</title></head><body>";
    for (int topic : kHelpTopics) {
        html += "<h2><a name=\"" + std::to_string(topic) + "\">Topic " + std::to_string(topic) + "</a></h2>";
        for (int line = 0; line < 40; ++line) html += "<p>Text of topic " + std::to_string(topic) + "</p>";
    }
    for (int line = 0; line < 200; ++line) html += "<p>The end.</p>";
    return html + "</body></html>";
}

QString m(int n) { return QStringLiteral("m%1").arg(n); }

}  // namespace

class PopupCommandsTest : public QObject {
    Q_OBJECT

private:
    // The search window over the small database, with messages (numbered ones when none
    // are given).
    void makeWindow(const MessageList& messages = veskoudc::testing::numberedMessages()) {
        search_.reset();
        workstation_ = std::make_unique<Workstation>();
        Settings& settings = workstation_->settings;
        settings.workingDirectory = directory_->path("");
        settings.dataDirectory = settings.workingDirectory;
        settings.messages = messages;
        settings.helpFile = directory_->path("help.html");
        settings.maxCont = 5;
        openDatabases(settings, &workstation_->databases);
        search_ = std::make_unique<TWRmainform>(*workstation_, nullptr);
        search_->show();
        search_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(search_.get()));
        menu_ = search_->findChild<QMenu*>(QStringLiteral("PopupMenu"));
        QVERIFY(menu_);
        types_ = control<QComboBox>(search_.get(), "SearchTypeComboBox");
        key_ = control<QLineEdit>(search_.get(), "FindKeyEdit");
        dictionary_ = control<QTableWidget>(search_.get(), "DictionGrid");
        terms_ = control<QTableWidget>(search_.get(), "TermGrid");
        memo_ = control<QPlainTextEdit>(search_.get(), "PopupMemo");
    }

    QAction* item(const char* name) { return menu_->findChild<QAction*>(QString::fromLatin1(name)); }

    // What the menu offers, in its order: Font, Full, Copy, Help.
    QList<bool> offered() {
        return {item("PopupFont")->isEnabled(), item("PopupFull")->isEnabled(), item("PopupCopy")->isEnabled(),
                item("PopupHelp")->isEnabled()};
    }

    void chooseType(int index) {
        types_->setCurrentIndex(index);
        emit types_->activated(index);
    }

    // A right click at the point at of widget, as the platform reports it: the button's
    // press and release, then the request for the menu.
    void rightClick(QWidget* widget, const QPoint& at) {
        QTest::mouseClick(widget, Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
        QVERIFY(menu_->isVisible());
    }
    void rightClickRow(QTableWidget* grid, int row) {
        rightClick(grid->viewport(), QPoint(5, grid->rowViewportPosition(row) + grid->rowHeight(row) / 2));
    }
    void rightClickCentre(const char* name) {
        QWidget* widget = control<QWidget>(search_.get(), name);
        rightClick(widget, widget->rect().center());
    }

    // The reader picks the command from the open menu.
    void choose(const char* name) {
        QAction* action = item(name);
        QVERIFY(action->isEnabled());
        menu_->hide();
        action->trigger();
    }

    QStringList memoLines() const { return memo_->toPlainText().split(QLatin1Char('\n')); }

    QTextBrowser* helpBrowser() const {
        QWidget* help = search_->findChild<QWidget*>(QStringLiteral("HelpWindow"), Qt::FindDirectChildrenOnly);
        return help ? help->findChild<QTextBrowser*>() : nullptr;
    }

    // Input resets the hand; after the pause (made short here) it points somewhere. The hand
    // shown is returned.
    QLabel* handAfterAPause() {
        auto* right = control<QLabel>(search_.get(), "HandrightImage");
        auto* up = control<QLabel>(search_.get(), "HandupImage");
        auto* timer = search_->findChild<QTimer*>(QStringLiteral("HandImageTimer"));
        QTest::keyClick(control<QWidget>(search_.get(), "HintPanel"), Qt::Key_Shift);
        if (right->isVisible() || up->isVisible() || timer->interval() != 5000 || !timer->isActive()) return nullptr;
        timer->start(1);
        if (!QTest::qWaitFor([&] { return right->isVisible() || up->isVisible(); })) return nullptr;
        return right->isVisible() ? right : up;
    }

    std::unique_ptr<veskoudc::testing::ScratchDirectory> directory_;
    std::unique_ptr<Workstation> workstation_;
    std::unique_ptr<TWRmainform> search_;
    QMenu* menu_ = nullptr;
    QComboBox* types_ = nullptr;
    QLineEdit* key_ = nullptr;
    QTableWidget* dictionary_ = nullptr;
    QTableWidget* terms_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;

private slots:
    void initTestCase() {
        directory_ = std::make_unique<veskoudc::testing::ScratchDirectory>();
        QCOMPARE(QString::fromStdString(veskoudc::testing::writeTermRecords(
                     directory_->path("TEST"), veskoudc::testing::termRecordsSample(),
                     veskoudc::testing::termRecordsSamplePostings())),
                 QString());
        QVERIFY(veskoudc::testing::writeFile(directory_->path("dbnam3.mnu"), "TEST\r\nTest database\r\n"));
        QVERIFY(veskoudc::testing::writeFile(directory_->path("TEST.ini"), kSearchTypes));
        QVERIFY(veskoudc::testing::writeFile(directory_->path("BRIEF.pft"), "v200"));
        QVERIFY(veskoudc::testing::writeFile(directory_->path("TAGS.pft"), "'F***: 'v***"));
        QVERIFY(veskoudc::testing::writeFile(directory_->path("help.html"), helpFile()));
    }
    void init() { makeWindow(); }
    void cleanup() {
        search_.reset();
        workstation_.reset();
    }
    void cleanupTestCase() { directory_.reset(); }

    void fullTextOfADictionaryTerm_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("7 postings, MaxCont 5")
            << 1 << QStringLiteral("SEVEN")
            << QStringList{"7", "Record 1", "Record 2", "Record 3", "Record 4", "Record 5", "..."};
        QTest::newRow("two postings of a record with equal texts")
            << 0 << QStringLiteral("TWICE") << QStringList{"2", "Same"};
        QTest::newRow("format *: subfield marks as separators")
            << 0 << QStringLiteral("SUB") << QStringList{"1", "One; Two"};
        QTest::newRow("*** becomes the posting's tag")
            << 2 << QStringLiteral("TAGGED") << QStringList{"2", "F200: Alpha", "F210: Beta"};
        QTest::newRow("record text in window letters")
            << 1 << QStringLiteral("БЕРЁЗА") << QStringList{"1", QStringLiteral("Берёза")};
        QTest::newRow("no format: the row's cells") << 3 << QStringLiteral("SEVEN") << QStringList{"7", "SEVEN"};
    }

    // A right click on a term of the dictionary selects it and Full shows the term's count
    // and its records in the box, which takes the focus at the mouse.
    void fullTextOfADictionaryTerm() {
        QFETCH(int, type);
        QFETCH(QString, key);
        QFETCH(QStringList, lines);
        chooseType(type);
        key_->setText(key);
        QCOMPARE(dictionary_->item(0, 1)->text(), key);
        dictionary_->setCurrentCell(2, 1);
        rightClickRow(dictionary_, 0);
        QCOMPARE(dictionary_->currentRow(), 0);
        QCOMPARE(offered(), (QList<bool>{true, true, false, true}));
        choose("PopupFull");
        QCOMPARE(memoLines(), lines);
        QVERIFY(memo_->isVisible());
        QCOMPARE(memo_->size(), QSize(200, 100));
        QVERIFY(search_->rect().contains(memo_->geometry()));
        QTRY_VERIFY(memo_->hasFocus());
    }

    // Full is offered only on a row that shows something: not on an empty row, nor on the
    // header; the row under the mouse becomes the selected row.
    void fullTextNeedsARowThatShowsSomething() {
        chooseType(0);
        key_->clear();
        QVERIFY(dictionary_->rowCount() > 8);
        QCOMPARE(dictionary_->item(7, 0)->text(), QString());  // seven terms of K=
        rightClickRow(dictionary_, 8);
        QCOMPARE(offered(), (QList<bool>{true, false, false, true}));
        menu_->hide();
        rightClickRow(dictionary_, 2);
        QCOMPARE(offered(), (QList<bool>{true, true, false, true}));
        QCOMPARE(dictionary_->currentRow(), 2);
        menu_->hide();
        rightClick(dictionary_->horizontalHeader(), dictionary_->horizontalHeader()->rect().center());
        QCOMPARE(offered(), (QList<bool>{true, false, false, true}));
        menu_->hide();
        // The menu key opens the menu of the current row, wherever the platform puts it.
        dictionary_->setCurrentCell(3, 1);
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1), dictionary_->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(dictionary_, &key);
        QCOMPARE(offered(), (QList<bool>{true, true, false, true}));
        QCOMPARE(dictionary_->currentRow(), 3);
        menu_->hide();

        // The term grid: an empty row offers no full text and leaves the selected row
        // selected; a term shows its text.
        rightClickRow(terms_, 0);
        QCOMPARE(offered(), (QList<bool>{true, false, false, true}));
        menu_->hide();
        control<QPushButton>(search_.get(), "SelectTermBitBtn")->click();
        QCOMPARE(terms_->item(0, 0)->text(), QStringLiteral("SUB"));
        QCOMPARE(terms_->currentRow(), 0);
        rightClickRow(terms_, 2);
        QCOMPARE(offered(), (QList<bool>{true, false, false, true}));
        QCOMPARE(terms_->currentRow(), 0);
        menu_->hide();
        rightClickRow(terms_, 0);
        choose("PopupFull");
        QCOMPARE(memoLines(), QStringList{"SUB"});
    }

    // The key field offers all four commands: Copy puts its selected text on the clipboard
    // (nothing when nothing is selected), Full shows its text.
    void keyFieldOffersAllFourAndCopiesItsSelection() {
        key_->setText(QStringLiteral("SEVEN"));
        key_->setSelection(1, 3);
        rightClickCentre("FindKeyEdit");
        QCOMPARE(offered(), (QList<bool>{true, true, true, true}));
        choose("PopupCopy");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("EVE"));

        key_->deselect();
        rightClickCentre("FindKeyEdit");
        choose("PopupCopy");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("EVE"));

        rightClickCentre("FindKeyEdit");
        choose("PopupFull");
        QCOMPARE(memoLines(), QStringList{"SEVEN"});

        // A selector shows its text; a button offers help alone.
        rightClickCentre("SearchTypeComboBox");
        QCOMPARE(offered(), (QList<bool>{true, true, false, true}));
        choose("PopupFull");
        QCOMPARE(memoLines(), QStringList{"Fields"});
        rightClickCentre("RunQueryBitBtn");
        QCOMPARE(offered(), (QList<bool>{false, false, false, true}));
        menu_->hide();
    }

    void helpOpensTheTopicChosenByTheTag_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("topic");
        QTest::newRow("label -3: its selector's") << QStringLiteral("SearchTypeLabel") << 2200;
        QTest::newRow("label -2: the key field's") << QStringLiteral("FindKeyLabel") << 2304;
        QTest::newRow("label -10: its parent's") << QStringLiteral("RezultLabel0") << 2400;
        QTest::newRow("selector") << QStringLiteral("SearchTypeComboBox") << 2200;
        QTest::newRow("grid") << QStringLiteral("DictionGrid") << 2301;
        QTest::newRow("radio group, clicked on an item") << QStringLiteral("LogicGroup") << 2404;
        QTest::newRow("button") << QStringLiteral("RunQueryBitBtn") << 2407;
        QTest::newRow("button without a topic: the box's") << QStringLiteral("BitBtnOut") << 2400;
    }

    // Help opens the help window where showHelp opens it for the expected topic.
    void helpOpensTheTopicChosenByTheTag() {
        QFETCH(QString, name);
        QFETCH(int, topic);
        QWidget* pointed = control<QWidget>(search_.get(), qPrintable(name));
        QWidget* clicked = pointed;
        if (name == QLatin1String("LogicGroup")) clicked = pointed->findChildren<QRadioButton*>().at(1);
        rightClick(clicked, name == QLatin1String("RezultLabel0") ? QPoint(2, 2) : clicked->rect().center());
        choose("PopupHelp");
        QTextBrowser* browser = helpBrowser();
        QVERIFY(browser);
        QTest::qWait(50);
        const int opened = browser->verticalScrollBar()->value();
        showHelp(search_.get(), *workstation_, topic == 1000 ? 2000 : 1000);
        QTRY_VERIFY(browser->verticalScrollBar()->value() != opened);
        showHelp(search_.get(), *workstation_, topic);
        QTRY_COMPARE(browser->verticalScrollBar()->value(), opened);
    }

    // Font changes grids, selectors and the key field; buttons do not offer it.
    void fontChangesThePointedControl() {
        QString other;
        for (const QString& family : QFontDatabase::families()) {
            if (family != terms_->font().family()) other = family;
        }
        if (other.isEmpty()) QSKIP("one font family on this machine");
        rightClickRow(terms_, 0);
        QString chosen;
        veskoudc::testing::answerNextModal([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFontDialog*>(modal)) {
                dialog->setCurrentFont(QFont(other, 11));
                chosen = dialog->currentFont().family();
            }
            static_cast<QDialog*>(modal)->accept();
        });
        choose("PopupFont");
        QVERIFY(!chosen.isEmpty());
        QCOMPARE(terms_->font().family(), chosen);
        QVERIFY(key_->font().family() != chosen);
    }

    // The box hides when another control takes the focus, when the page or a group box is
    // clicked, and on Escape, which leaves the window open.
    void theBoxHides() {
        key_->setText(QStringLiteral("SEVEN"));
        auto showBox = [this] {
            rightClickCentre("FindKeyEdit");
            choose("PopupFull");
            return memo_->isVisible() && QTest::qWaitFor([this] { return memo_->hasFocus(); });
        };
        QVERIFY(showBox());
        dictionary_->setFocus();
        QVERIFY(!memo_->isVisible());

        QVERIFY(showBox());
        auto* box = control<QGroupBox>(search_.get(), "DictionBox");
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(1, box->height() / 2));
        QVERIFY(!memo_->isVisible());

        QVERIFY(showBox());
        QTest::keyClick(memo_, Qt::Key_Escape);
        QVERIFY(!memo_->isVisible());
        QVERIFY(search_->isVisible());
    }

    // The hint of the control under the mouse, or of the window, and the two times; the dot
    // moves while the window is shown.
    void theStatusLineShowsHintsAndTimes() {
        auto* hint = control<QLabel>(search_.get(), "HintPanel");
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), dictionary_->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(dictionary_, &enter);
        QCOMPARE(hint->text(), m(12));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(dictionary_, &leave);
        QCOMPARE(hint->text(), m(62));  // the group box has no hint: the window's

        const QStringList clock{QTime::currentTime().toString(QStringLiteral("hh:mm")),
                                QTime::currentTime().addSecs(60).toString(QStringLiteral("hh:mm"))};
        QTRY_VERIFY(clock.contains(control<QLabel>(search_.get(), "TimeLabel")->text()));
        QCOMPARE(control<QLabel>(search_.get(), "TimeStartLabel")->text(), QStringLiteral("00:00"));
        QWidget* dot = control<QWidget>(search_.get(), "ToyShape");
        const QRect first = dot->geometry();
        QTRY_VERIFY(dot->x() >= first.x() + 2);
        QVERIFY(dot->y() == (control<QWidget>(search_.get(), "ToyPanel")->height() - dot->height()) / 2);
        QVERIFY(search_->findChild<QTimer*>(QStringLiteral("ToyTimer"))->isActive());
        search_->hide();
        QVERIFY(!search_->findChild<QTimer*>(QStringLiteral("ToyTimer"))->isActive());
    }

    // After a pause the hand points at the control to use next, blinks, and hides at the
    // next key press; the state of the window decides the control.
    void theGuidingHandPointsAtTheNextStep() {
        chooseType(0);
        key_->setText(QStringLiteral("SEVEN"));
        auto* take = control<QPushButton>(search_.get(), "SelectTermBitBtn");
        QLabel* hand = handAfterAPause();
        QVERIFY(hand);
        QCOMPARE(hand->objectName(), QStringLiteral("HandrightImage"));
        QCOMPARE(hand->parentWidget(), take->parentWidget());
        QCOMPARE(hand->geometry(), QRect(take->x() - 16, take->y(), 16, 16));
        // It blinks: half its size about its centre, then whole again.
        QTRY_COMPARE(hand->geometry(), QRect(take->x() - 12, take->y() + 4, 8, 8));
        QTRY_COMPARE(hand->geometry(), QRect(take->x() - 16, take->y(), 16, 16));

        // A term taken: the run button.
        take->click();
        auto* run = control<QPushButton>(search_.get(), "RunQueryBitBtn");
        hand = handAfterAPause();
        QVERIFY(hand);
        QCOMPARE(hand->parentWidget(), run->parentWidget());
        QCOMPARE(hand->pos(), QPoint(run->x() - 16, run->y()));

        // Two terms joined by AND found nothing: the operator, once; then the search type.
        key_->setText(QStringLiteral("SUB"));
        take->click();
        auto* logic = control<QGroupBox>(search_.get(), "LogicGroup");
        logic->findChildren<QRadioButton*>().at(1)->setChecked(true);
        search_->showResultCount(0);
        hand = handAfterAPause();
        QVERIFY(hand);
        QCOMPARE(hand->pos(), QPoint(logic->x() - 17, logic->y() + logic->height() / 6));
        hand = handAfterAPause();
        QVERIFY(hand);
        QCOMPARE(hand->parentWidget(), types_->parentWidget());
        QCOMPARE(hand->pos(), QPoint(types_->x() - 17, types_->y() - 5));

        // Nothing appears while the program is busy.
        QTest::keyClick(control<QWidget>(search_.get(), "HintPanel"), Qt::Key_Shift);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        search_->findChild<QTimer*>(QStringLiteral("HandImageTimer"))->start(1);
        QTest::qWait(100);
        QApplication::restoreOverrideCursor();
        QVERIFY(!hand->isVisible());
    }

    // The full text of a term and the guiding hand, with the sample message file of each
    // language, for a person to look at.
    void screenshots() {
        veskoudc::testing::inEachLanguage([this](const std::string& language) {
            makeWindow(veskoudc::testing::sampleMessages(language));
            chooseType(1);
            key_->setText(QStringLiteral("SEVEN"));
            rightClickRow(dictionary_, 0);
            choose("PopupFull");
            QTRY_VERIFY(memo_->hasFocus());
            QVERIFY(veskoudc::testing::saveScreenshot(search_.get(), QStringLiteral("search_full_text"), language));

            makeWindow(veskoudc::testing::sampleMessages(language));
            chooseType(0);
            key_->setText(QStringLiteral("SEVEN"));
            QVERIFY(handAfterAPause());
            QVERIFY(veskoudc::testing::saveScreenshot(search_.get(), QStringLiteral("search_guiding_hand"), language));
        });
    }
};

QTEST_MAIN(PopupCommandsTest)
#include "popup_commands_test.moc"
