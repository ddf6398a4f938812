// The navigator at work: the tree built, opened, restored and searched by notation, the
// right button, the index list filled and stopped, and the marks that choose indexes, on
// the sample classification and on small classifications made for the faults.
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <memory>

#include "codepage.h"
#include "base/text_helpers.h"
#include "base/databases.h"
#include "base/window_text_codec.h"
#include "shell/workstation.h"
#include "classification/tests/classification_fixture.h"
#include "tests/window_test_support.h"
#include "classification/classification.h"
#include "udc/tree_images.h"
#include "search/fragment_search.h"
#include "udc/navigator_window.h"
#include "udc/selected_indexes_window.h"

using namespace veskoudc;
using testing::indexRecord;

namespace {

// Converts a UTF-8 literal to Windows-1251 bytes. Notations with Cyrillic letters must be given
// this way, because the navigator's tables look up keys in that code page.
std::string win(const char* utf8) { return vesko::win1251FromUtf8Literal(utf8); }

// The data roles stored on each tree node. kDataRole holds the node's position in IndexTable: the
// first ten top nodes hold 0 to 9, and the first child read under class 0 holds 17.
constexpr int kDataRole = Qt::UserRole;
// The image role reads -1 on class 0 and ClassificationReader::SynonymMarker on 004.
constexpr int kImageRole = Qt::UserRole + 1;
// The state role reads 1 on a closed node that still has unread subordinates, 2 once it is opened,
// and 3 when there are no subordinates to show.
constexpr int kStateRole = Qt::UserRole + 2;

// The navigator with the selected-indexes window, as the start-up makes them.
struct Windows {
    // The selected-indexes window takes the navigator, so the navigator is made first; the two
    // other companions are left null. Showing the navigator gives its views real geometry for the
    // mouse tests.
    explicit Windows(Workstation& workstation)
        : navigator(new TTesForm(workstation)), selected(new TSelForm(workstation, navigator)) {
        navigator->setCompanionWindows(selected, nullptr, nullptr);
        navigator->show();
    }
    // Only the navigator is deleted here. QPointer reads null if the navigator was already
    // destroyed, and deleting null does nothing.
    ~Windows() { delete navigator.data(); }
    QPointer<TTesForm> navigator;
    QPointer<TSelForm> selected;
};

// A workstation whose space 1 is a small classification made for one test.
struct SmallClassification {
    // Writes the records into the scratch directory's "UDC" database, opens it, and makes that the
    // workstation's space 1. Every caller checks that error is empty before making any windows.
    explicit SmallClassification(const std::vector<vesko::Record>& records,
                                 const std::string& terms = testing::kClassificationTerms,
                                 const std::vector<testing::ExtraTerm>& extra = {}) {
        // Holds the writer's message, empty on success. The database is opened below whether or
        // not writing succeeded.
        error = testing::writeClassification(directory.path("UDC"), records, terms, extra);
        opened = std::make_unique<testing::OpenedSpace>(directory.path("UDC"));
        // A message list of 737 empty strings. Tests that compare the text of a message load the
        // sample's message file over it.
        workstation.settings.messages = MessageList(std::vector<std::string>(737));
        // The workstation only borrows the space; `opened` keeps it alive for as long as this
        // object lives.
        workstation.databases.space1 = opened->space();
    }
    // Members are destroyed in reverse order. The workstation goes first, then the opened space,
    // and the scratch directory last, after nothing holds its files any more.
    testing::ScratchDirectory directory;
    std::unique_ptr<testing::OpenedSpace> opened;
    Workstation workstation;
    std::string error;
};

// The first-column texts of the top-level nodes, in tree order.
QStringList topLevelTexts(QTreeWidget* tree) {
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) texts << tree->topLevelItem(i)->text(0);
    return texts;
}

// The first-column texts of a node's direct children. An unopened node gives {"temp"}, the
// placeholder child.
QStringList childTexts(QTreeWidgetItem* node) {
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i) texts << node->child(i)->text(0);
    return texts;
}

// The text before the first space. For example, "004.4 Программное обеспечение" gives "004.4"; a
// text without a space is returned whole.
QString notationOfNode(const QTreeWidgetItem* node) { return node->text(0).section(QLatin1Char(' '), 0, 0); }

// Finds a node through the navigator's NodeMap, not by walking the tree, so it returns null for
// notations not read yet or forgotten by a restore.
QTreeWidgetItem* nodeOf(TTesForm* navigator, const std::string& notation) {
    const NavigatorTables& tables = navigator->tables();
    const int at = tables.NodeMap.indexOf(notation);
    return at < 0 ? nullptr : tables.NodeMap.value(at);
}

// The texts of all entries of a list widget, top to bottom.
QStringList listTexts(QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

// QTreeWidgetItemIterator visits every item, collapsed branches and "temp" placeholders included.
// After a fresh build that gives 17 nodes plus 16 placeholders, 33 in all.
int nodeCount(QTreeWidget* tree) {
    int count = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) ++count;
    return count;
}

// The centre of the check box of an item of view in the view's viewport.
QPoint checkBoxCentre(QAbstractItemView* view, const QModelIndex& index) {
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay |
                      QStyleOptionViewItem::HasDecoration;
    // The icon size shifts where the indicator is placed, so it must match the view's own.
    option.decorationSize = view->iconSize();
    option.widget = view;
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view).center();
}

// The text and caption of the next message box, which is answered with OK.
struct Message {
    // Filled in by the handler when a message box appears; `shown` stays false until then.
    QString text, caption;
    bool shown = false;
};
// The handler is registered before the call that shows the box, because the box is modal and would
// otherwise block the test. A modal that is not a QMessageBox is left unanswered. The record is
// shared, so the test can read it after this function returns.
std::shared_ptr<Message> catchNextMessage() {
    auto message = std::make_shared<Message>();
    testing::answerNextModal([message](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) return;
        message->shown = true;
        message->text = box->text();
        message->caption = box->windowTitle();
        // Pressing OK ends the box's exec, so the navigator's call can go on and return.
        box->button(QMessageBox::Ok)->click();
    });
    return message;
}

}  // namespace

// Qt Test runs the private slots in declaration order. init and cleanup run around each test
// function, initTestCase and cleanupTestCase once around all of them, and each *_data slot feeds
// rows to the function of the same name.
class NavigatorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void buildShowsTheTopLevelInTheRootsOrder();
    void openingReadsSubordinatesOnceAndClosingKeepsThem();
    void subordinatesAreSortedAndAMissingTermShowsTheNext();
    void restoringForgetsWhatWasReadButNotTheChoice();
    void locateOpensTheBranchesDownToAnIndex();
    void locateReportsWhatItCannotClimb_data();
    void locateReportsWhatItCannotClimb();
    void buildShowsWhatItCan_data();
    void buildShowsWhatItCan();
    void aClassWiderThanItsRecordOpensWhole();
    void theLaterSubordinatesOfAWideClassAreReadWhenLookedAt();
    void aDamagedContinuationShowsWhatItCan_data();
    void aDamagedContinuationShowsWhatItCan();
    void headingsOfAnyBytesAndLengthArePlainText();
    void rightButtonSelectsAndAllowsThePopUpOnANodeOnly();
    void fillingTheIndexList();
    void stopEndsTheFillAndDropsTheRest();
    void marksOfTheIndexListChooseIndexes();
    void marksOfTheTreeChooseIndexes();
    void exitButtonLocatesTheCurrentEntry();
    void screenshots();

private:
    // The MFN the sample classification's reader finds for a notation; used to build expected
    // values and found lists.
    int32_t mfnOf(const char* notation) const;
    TTesForm* navigator() const { return windows_->navigator; }

    // The sample databases, opened once for every test function. windows_ is remade for each
    // function.
    Workstation sample_;
    std::unique_ptr<Windows> windows_;
};

void NavigatorTest::initTestCase() {
    // Set before any window is made, so every test function runs under the same locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QVERIFY(testing::openSampleDatabases(sample_.settings, &sample_.databases, testing::sampleDataDirectory().toStdString()));
}

void NavigatorTest::cleanupTestCase() { closeDatabases(&sample_.databases); }

// Each test function starts with a fresh navigator whose tree is already built over the sample.
// Tests on small classifications make a second pair of windows of their own.
void NavigatorTest::init() {
    windows_ = std::make_unique<Windows>(sample_);
    navigator()->BuildTree();
}

// Deletes the navigator before the next init makes a new one.
void NavigatorTest::cleanup() { windows_.reset(); }

// Opens a reader on the sample's space 1 for each call and takes the MFN field of the look-up
// result.
int32_t NavigatorTest::mfnOf(const char* notation) const {
    return ClassificationReader(sample_.databases.space1, sample_.settings).lookUpIndex(notation).mfn;
}

void NavigatorTest::buildShowsTheTopLevelInTheRootsOrder() {
    QTreeWidget* tree = navigator()->UdcTreeView;
    const NavigatorTables& tables = navigator()->tables();
    // The ten main classes, then the seven tables of common auxiliaries.
    QCOMPARE(tree->topLevelItemCount(), 17);
    // IndexTable gets exactly one entry per top node, so a top node's kDataRole equals its
    // position.
    QCOMPARE(tables.IndexTable.count(), 17);
    QCOMPARE(tree->topLevelItem(0)->text(0),
             QStringLiteral("0 Общий отдел. Наука и знание. Информация. Документация. Организация Библиотечное дело"));
    // The first ten top nodes are the main classes 0 to 9, so a class's notation, its data role
    // and its position all equal i.
    for (int i = 0; i < 10; ++i) {
        QTreeWidgetItem* node = tree->topLevelItem(i);
        QCOMPARE(notationOfNode(node), QString::number(i));
        QCOMPARE(node->data(0, kDataRole).toInt(), i);
        QCOMPARE(tables.IndexTable.value(i), mfnOf(std::to_string(i).c_str()));
        // Every main class but the free class 4 has subordinates, not read yet.
        QCOMPARE(node->data(0, kStateRole).toInt(), i == 4 ? 3 : 1);
        // The placeholder child gives an unread node its open button. Class 4 has no subordinates
        // and gets none.
        QCOMPARE(childTexts(node), i == 4 ? QStringList() : QStringList{"temp"});
        QCOMPARE(node->checkState(0), Qt::Unchecked);
        QCOMPARE(nodeOf(navigator(), std::to_string(i)), node);
        // StartNodes keep each top node's text in the window code page, in the same order as the
        // tree.
        QCOMPARE(tables.StartNodes[static_cast<size_t>(i)].text, toWindowText(node->text(0)));
    }
    // Class 0 carries no image.
    QCOMPARE(tree->topLevelItem(0)->data(0, kImageRole).toInt(), -1);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    // The auxiliary tables follow the main classes; the first and last are checked by notation
    // only.
    QCOMPARE(notationOfNode(tree->topLevelItem(10)), QStringLiteral("=..."));
    QCOMPARE(notationOfNode(tree->topLevelItem(16)), QStringLiteral(".00"));
    QCOMPARE(tables.StartIndexTable.count(), 17);
    // Building the tree chooses nothing.
    QVERIFY(navigator()->chosen().empty());
}

void NavigatorTest::openingReadsSubordinatesOnceAndClosingKeepsThem() {
    QTreeWidget* tree = navigator()->UdcTreeView;
    const NavigatorTables& tables = navigator()->tables();
    QTreeWidgetItem* zero = tree->topLevelItem(0);
    // Opening class 0 reads its nine subordinates and appends them to IndexTable: 17 + 9 = 26
    // entries, with the first child at position 17.
    zero->setExpanded(true);
    QCOMPARE(zero->data(0, kStateRole).toInt(), 2);
    const QStringList children = childTexts(zero);
    QCOMPARE(children.size(), 9);
    QCOMPARE(children[0], QStringLiteral("00 Основы науки и культуры"));
    QCOMPARE(children[8], QStringLiteral("09 Рукописи. Редкие и замечательные издания"));
    QCOMPARE(tables.IndexTable.count(), 26);
    QTreeWidgetItem* first = zero->child(0);
    QCOMPARE(first->data(0, kDataRole).toInt(), 17);
    QCOMPARE(tables.IndexTable.text(17), "00");
    QCOMPARE(tables.IndexTable.value(17), mfnOf("00"));

    // Closing only changes the state. The children, their items and their table entries all stay.
    zero->setExpanded(false);
    QCOMPARE(zero->data(0, kStateRole).toInt(), 1);
    zero->setExpanded(true);
    QCOMPARE(zero->data(0, kStateRole).toInt(), 2);
    QCOMPARE(tables.IndexTable.count(), 26);  // not read again
    // The same item comes back, so nothing was rebuilt on reopening.
    QCOMPARE(zero->child(0), first);
    QCOMPARE(childTexts(zero), children);

    // Deeper down: a node without subordinates shows the page of text and no "temp".
    nodeOf(navigator(), "00")->setExpanded(true);
    // 001 is reached only after 00 has been opened, because nodeOf finds nothing that has not been
    // read.
    nodeOf(navigator(), "001")->setExpanded(true);
    QTreeWidgetItem* leaf = nodeOf(navigator(), "001.1");
    QVERIFY(leaf);
    QCOMPARE(leaf->data(0, kStateRole).toInt(), 3);
    QCOMPARE(leaf->childCount(), 0);
    // 004 has synonym links, which shows in its image role.
    QCOMPARE(nodeOf(navigator(), "004")->data(0, kImageRole).toInt(), int(ClassificationReader::SynonymMarker));
}

void NavigatorTest::subordinatesAreSortedAndAMissingTermShowsTheNext() {
    // The root "." names class 1, whose record names six subordinates in mixed order and case. 1.5
    // has no record, and 1ж's only subordinate ZZ1 has no term.
    SmallClassification small({
        indexRecord({{3, "."}, {12, "1"}}),
        indexRecord({{3, "1"}, {2, "Первый"}, {12, "1в"}, {12, "1Б"}, {12, "1.5"}, {12, "1а"}, {12, "1.7"},
                     {12, "1ж"}}),
        indexRecord({{3, "1в"}, {2, "Ве"}}),
        indexRecord({{3, "1Б"}, {2, "Бе"}}),
        indexRecord({{3, "1а"}, {2, "А"}}),
        indexRecord({{3, "1.7"}, {2, "Один и семь"}}),
        indexRecord({{3, "1ж"}, {2, "Же"}, {12, "ZZ1"}}),  // its one subordinate has no term at all
    });
    QCOMPARE(small.error, "");
    Windows windows(small.workstation);
    windows.navigator->BuildTree();
    QTreeWidget* tree = windows.navigator->UdcTreeView;
    // Only the notation named by the root becomes a top node.
    QCOMPARE(topLevelTexts(tree), QStringList{QStringLiteral("1 Первый")});
    tree->topLevelItem(0)->setExpanded(true);
    // In the reader's order without regard to case; 1.5 has no term and shows 1.7's record.
    QCOMPARE(childTexts(tree->topLevelItem(0)),
             QStringList({"1.5 Один и семь", "1.7 Один и семь", "1а А", "1Б Бе", "1в Ве", "1ж Же"}));
    const NavigatorTables& tables = windows.navigator->tables();
    // The entry made for 1.5 carries the same MFN as 1.7, the record that was found in its place.
    QCOMPARE(tables.IndexTable.value(tables.IndexTable.indexOf("1.5")),
             tables.IndexTable.value(tables.IndexTable.indexOf("1.7")));
    QVERIFY(tables.IndexTable.indexOf(win("1Б")) >= 0);
    // Looking up "1б" lands on the entry of "1Б", so IndexTable matches notations without regard
    // to case in the window code page.
    QCOMPARE(tables.IndexTable.indexOf(win("1б")), tables.IndexTable.indexOf(win("1Б")));

    QTreeWidgetItem* lonely = nodeOf(windows.navigator, win("1ж"));
    // Before opening, 1ж is treated as having subordinates, because its record names one.
    QCOMPARE(lonely->data(0, kStateRole).toInt(), 1);
    lonely->setExpanded(true);
    // Opening finds nothing readable, so the placeholder is removed and the node turns into a text
    // page.
    QCOMPARE(lonely->childCount(), 0);
    QCOMPARE(lonely->data(0, kStateRole).toInt(), 3);
}

void NavigatorTest::restoringForgetsWhatWasReadButNotTheChoice() {
    QTreeWidget* tree = navigator()->UdcTreeView;
    NavigatorTables& tables = navigator()->tables();
    tree->topLevelItem(0)->setExpanded(true);
    nodeOf(navigator(), "00")->setExpanded(true);
    // More than the 26 entries made by opening class 0 alone, because 00 has been opened too.
    const int opened = tables.IndexTable.count();
    QVERIFY(opened > 26);
    // A choice made before restoring, to show that it survives.
    navigator()->chosen().choose("5", "5 Математика. Естественные науки", mfnOf("5"));
    // Filling the list with one record switches the navigator to the list tab, so the restore's
    // switch back can be seen.
    tables.FoundMfnList = {mfnOf("004")};
    navigator()->FillIndexList();
    QCOMPARE(navigator()->TesCheckListBox->count(), 1);
    QCOMPARE(navigator()->PageControlUdc->currentWidget(), navigator()->TabSheetCheckBox);

    // The restore button rebuilds the tree from the start.
    navigator()->TreeInitBitBtn->click();
    QCOMPARE(tree->topLevelItemCount(), 17);
    // Seventeen nodes and the "temp" children of all but the free class 4.
    QCOMPARE(nodeCount(tree), 33);
    for (int i = 0; i < 17; ++i) {
        QVERIFY(!tree->topLevelItem(i)->isExpanded());
        QCOMPARE(tree->topLevelItem(i)->data(0, kStateRole).toInt(), i == 4 ? 3 : 1);
    }
    // The table shrinks back to the top level, and NodeMap loses every deeper notation.
    QCOMPARE(tables.IndexTable.count(), 17);
    QVERIFY(!nodeOf(navigator(), "00"));
    QCOMPARE(navigator()->TesCheckListBox->count(), 0);
    QCOMPARE(navigator()->LabelMsg->text(), QString());
    QCOMPARE(navigator()->PageControlUdc->currentWidget(), navigator()->TabSheetTree);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    // The choice is kept, and 5's node is rebuilt with its mark on.
    QCOMPARE(navigator()->chosen().notations().count(), 1);
    QCOMPARE(nodeOf(navigator(), "5")->checkState(0), Qt::Checked);

    // Opened again, the subordinates are read again.
    tree->topLevelItem(0)->setExpanded(true);
    // The nine subordinates are read again and appended after the 17 top entries.
    QCOMPARE(tables.IndexTable.count(), 26);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 9);
}

void NavigatorTest::locateOpensTheBranchesDownToAnIndex() {
    QTreeWidget* tree = navigator()->UdcTreeView;
    const NavigatorTables& tables = navigator()->tables();
    // The list tab is made current first, to show that LocateIndex brings the tree tab forward.
    navigator()->PageControlUdc->setCurrentWidget(navigator()->TabSheetCheckBox);
    // A notation six levels below class 0, none of them read yet.
    navigator()->LocateIndex("004.738.52");
    QCOMPARE(navigator()->PageControlUdc->currentWidget(), navigator()->TabSheetTree);
    QTreeWidgetItem* target = tree->currentItem();
    QVERIFY(target);
    QCOMPARE(target->text(0), QStringLiteral("004.738.52 Поиск и просмотр документов в сети"));
    QStringList path;
    // Walks from the target's parent up to the top. Every ancestor must be open, with state 2, and
    // the notations are collected top first.
    for (QTreeWidgetItem* node = target->parent(); node; node = node->parent()) {
        QVERIFY(node->isExpanded());
        QCOMPARE(node->data(0, kStateRole).toInt(), 2);
        path.prepend(notationOfNode(node));
    }
    QCOMPARE(path, QStringList({"0", "00", "004", "004.7", "004.738", "004.738.5"}));
    // Painting is on again after the climb.
    QVERIFY(tree->updatesEnabled());

    // An index already in the tree is selected without opening anything.
    const int read = tables.IndexTable.count();
    // Closes 004 so that finding 004.4 below it shows that an existing node is selected without
    // reading anything more.
    nodeOf(navigator(), "004")->setExpanded(false);
    navigator()->LocateIndex("004.4");
    QCOMPARE(notationOfNode(tree->currentItem()), QStringLiteral("004.4"));
    QCOMPARE(tables.IndexTable.count(), read);
    // A top-level notation is found at once among the top nodes.
    navigator()->LocateIndex("1");
    QCOMPARE(tree->currentItem(), tree->topLevelItem(1));
    QCOMPARE(tables.IndexTable.count(), read);
}

void NavigatorTest::locateReportsWhatItCannotClimb_data() {
    // An empty value means the usual kClassificationTerms.
    QTest::addColumn<QString>("terms");   // the index definition; empty: the usual one
    QTest::addColumn<QString>("target");  // the notation located
    QTest::addColumn<QString>("message");
    // 30 letters, two more than the 28 the message names as the longest index that can be found.
    const QString longParent(30, QLatin1Char('P'));
    // The index definition here consists of the single line "12 field D=", replacing the usual
    // one; Z has no record at all.
    QTest::newRow("no D= term at all") << "12 field D=\n"
                                       << "Z" << QStringLiteral("Верхний индекс у Z не найден");
    // A names B and B names A, so the climb comes back round; the message names B.
    QTest::newRow("a circle of D= terms") << ""
                                          << "A" << QStringLiteral("Верхний индекс у B не найден");
    // X has no record of its own; the extra term D=X, given with the value 99, is all there is for
    // it.
    QTest::newRow("a parent that cannot be read") << ""
                                                  << "X" << QStringLiteral("Верхний индекс у X не найден");
    // Q's parent is the 30-letter notation, and the message quotes that parent in full.
    QTest::newRow("a parent too long for a key")
        << "" << "Q" << QStringLiteral("Индекс длиннее 28 знаков не может быть найден: ") + longParent;
    // A notation of 29 sevens is refused and quoted in full.
    QTest::newRow("a notation too long for a key")
        << "" << QString(29, QLatin1Char('7'))
        << QStringLiteral("Индекс длиннее 28 знаков не может быть найден: ") + QString(29, QLatin1Char('7'));
}

void NavigatorTest::locateReportsWhatItCannotClimb() {
    QFETCH(QString, terms);
    QFETCH(QString, target);
    QFETCH(QString, message);
    SmallClassification small(
        {
            indexRecord({{3, "."}, {12, "0"}}),
            indexRecord({{3, "0"}, {2, "Ноль"}}),
            indexRecord({{3, "A"}, {2, "А"}, {12, "B"}}),  // A above B and B above A
            indexRecord({{3, "B"}, {2, "Б"}, {12, "A"}}),
            indexRecord({{3, std::string(30, 'P')}, {2, "Длинный"}, {12, "Q"}}),
            indexRecord({{3, "Q"}, {2, "Под длинным"}}),
        },
        terms.isEmpty() ? testing::kClassificationTerms : terms.toStdString(), {{"D=X", 99}});
    QCOMPARE(small.error, "");
    // Loads the sample's real messages over the empty list, so the box text can be compared.
    QVERIFY(small.workstation.settings.messages.load(testing::sampleDataDirectory().toStdString() + "/VESKOMSG.TXT"));
    Windows windows(small.workstation);
    windows.navigator->BuildTree();
    QTreeWidget* tree = windows.navigator->UdcTreeView;
    // Taken before the failed locate, to show it changed neither the tree nor the selection.
    const QStringList before = topLevelTexts(tree);
    QTreeWidgetItem* current = tree->currentItem();

    // Registered first, because the box is modal and would block LocateIndex.
    const auto shown = catchNextMessage();
    windows.navigator->LocateIndex(target.toStdString());
    // QTRY_VERIFY lets the event loop run until the box has been answered.
    QTRY_VERIFY(shown->shown);
    QCOMPARE(shown->text, message);
    QCOMPARE(shown->caption, QStringLiteral("Внимание!"));
    QCOMPARE(topLevelTexts(tree), before);
    QCOMPARE(tree->currentItem(), current);
    QVERIFY(tree->updatesEnabled());
    // No wait cursor is left set after the message.
    QVERIFY(!QApplication::overrideCursor());
}

void NavigatorTest::buildShowsWhatItCan_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QStringList>("nodes");
    // One value per expected top node, in the same order.
    QTest::addColumn<QList<int>>("data");  // the nodes' positions in IndexTable
    QTest::addColumn<int>("entries");      // of IndexTable
    // An empty database: no nodes and no entries.
    QTest::newRow("no root") << 0 << QStringList() << QList<int>() << 0;
    // Without a "." record, the root look-up lands on class 0's term instead, and nothing is
    // built.
    QTest::newRow("the root's term lands elsewhere") << 1 << QStringList() << QList<int>() << 0;
    // Class 1's heading " < > " gives no node, but its entry stays, so class 2 sits at position 2
    // of three entries.
    QTest::newRow("an empty heading keeps its entry")
        << 2 << QStringList({"0 Ноль", "2 Два"}) << QList<int>({0, 2}) << 3;
    // ZZ has no record. The build stops there and does not show class 2, yet three entries are
    // made.
    QTest::newRow("a class past every term ends the build") << 3 << QStringList({"0 Ноль"}) << QList<int>({0}) << 3;
    // Class 0's term points at a record that is missing and class 1's at none, so only class 2 is
    // shown, still at position 2.
    QTest::newRow("a record that cannot be read") << 4 << QStringList({"2 Два"}) << QList<int>({2}) << 3;
}

void NavigatorTest::buildShowsWhatItCan() {
    QFETCH(int, fault);
    QFETCH(QStringList, nodes);
    QFETCH(QList<int>, data);
    QFETCH(int, entries);
    const vesko::Record zero = indexRecord({{3, "0"}, {2, "Ноль"}});
    // A heading of spaces and angle brackets, with field 4 also only brackets.
    const vesko::Record one = indexRecord({{3, "1"}, {2, " < > "}, {4, "<>"}});
    const vesko::Record two = indexRecord({{3, "2"}, {2, "Два"}});
    std::vector<vesko::Record> records;
    std::vector<testing::ExtraTerm> extra;
    switch (fault) {
        case 0:  // nothing at all
            break;
        case 1:  // "U=." missing: the look-up lands on "U=0"
            records = {zero, two};
            break;
        case 2:
            records = {indexRecord({{3, "."}, {12, "0"}, {12, "1"}, {12, "2"}}), zero, one, two};
            break;
        case 3:
            records = {indexRecord({{3, "."}, {12, "0"}, {12, "ZZ"}, {12, "2"}}), zero, two};
            break;
        case 4:  // "U=0" leads to a record that does not exist, "U=1" to no record
            records = {indexRecord({{3, "."}, {12, "0"}, {12, "1"}, {12, "2"}}), two};
            // Extra terms whose values are 77 and 0x7fff, standing where records 0 and 1 would be.
            extra = {{"U=0", 77}, {"U=1", 0x7fff}};
            break;
    }
    SmallClassification small(records, testing::kClassificationTerms, extra);
    QCOMPARE(small.error, "");
    Windows windows(small.workstation);
    windows.navigator->BuildTree();
    QTreeWidget* tree = windows.navigator->UdcTreeView;
    QCOMPARE(topLevelTexts(tree), nodes);
    // Compares each shown node's data role with the expected IndexTable position.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) QCOMPARE(tree->topLevelItem(i)->data(0, kDataRole).toInt(), data[i]);
    QCOMPARE(windows.navigator->tables().IndexTable.count(), entries);
    // On an empty tree, topLevelItem(0) is null, so the current item must be null too.
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));  // none when the tree is empty
    QVERIFY(!QApplication::overrideCursor());
    // Restoring gives the same.
    windows.navigator->TreeInitBitBtnClick();
    QCOMPARE(topLevelTexts(tree), nodes);
}

// The terms of a classification whose wide classes continue in records of their own.
const std::string kContinuedTerms = std::string(testing::kClassificationTerms) + "14 owner\n";

void NavigatorTest::aClassWiderThanItsRecordOpensWhole() {
    // Class 7 keeps 200 of its 10,000 subordinates and chains 40 continuation records of
    // 245 each after the subordinates' records, as the import lays them out.
    constexpr int kSubordinates = 10000, kInClassRecord = 200, kPerContinuation = 245;
    // Root at MFN 1, class 7 at 2, subordinates at 3..10002, so the first continuation is MFN
    // 10003.
    constexpr int kClassMfn = 2, kFirstContinuation = kClassMfn + kSubordinates + 1;
    auto notation = [](int n) {
        char text[16];
        // Zero padding, as in "7.00042", keeps the text order of notations the same as the numeric
        // order.
        std::snprintf(text, sizeof text, "7.%05d", n);
        return std::string(text);
    };
    std::vector<vesko::Record> records{indexRecord({{3, "."}, {12, "7"}})};
    vesko::Record wide = indexRecord({{3, "7"}, {2, "Широкий класс"}});
    for (int n = 1; n <= kInClassRecord; ++n) wide.fields.push_back({12, notation(n)});
    // Field 13 links the class record to its first continuation.
    wide.fields.push_back({13, std::to_string(kFirstContinuation)});
    records.push_back(wide);
    for (int n = 1; n <= kSubordinates; ++n) records.push_back(indexRecord({{3, notation(n)}, {2, "Подкласс"}}));
    // The chunks start at 201, 446, …, 9756. The last holds 9756..10000, exactly 245 notations.
    for (int first = kInClassRecord + 1; first <= kSubordinates; first += kPerContinuation) {
        // Each continuation names its owner, class 7 at MFN 2, in field 14.
        vesko::Record continuation = indexRecord({{14, std::to_string(kClassMfn)}});
        const int last = std::min(first + kPerContinuation - 1, kSubordinates);
        for (int n = first; n <= last; ++n) continuation.fields.push_back({12, notation(n)});
        // The record being made will have MFN records.size() + 1, so the next one is size + 2. For
        // example, the first continuation is 10003 and links to 10004. The last chunk gets no
        // link.
        if (last < kSubordinates) continuation.fields.push_back({13, std::to_string(records.size() + 2)});
        records.push_back(continuation);
    }
    // 1 root + 1 class + 10,000 subordinates + 40 continuations = 10,042 = 10,003 + 39.
    QCOMPARE(static_cast<int>(records.size()), kFirstContinuation + 39);
    SmallClassification small(records, kContinuedTerms);
    QCOMPARE(small.error, "");
    Windows windows(small.workstation);
    windows.navigator->BuildTree();
    QTreeWidget* tree = windows.navigator->UdcTreeView;
    QCOMPARE(topLevelTexts(tree), QStringList({"7 Широкий класс"}));

    // Located before it was ever opened: the climb from the last subordinate, which only
    // the last continuation record names, reaches the class.
    const std::string last = notation(kSubordinates);
    windows.navigator->LocateIndex(last);
    QVERIFY(tree->currentItem());
    QCOMPARE(tree->currentItem()->text(0), QString::fromStdString(last + " Подкласс"));

    QTreeWidgetItem* wideNode = tree->topLevelItem(0);
    // Locating the last subordinate left the class open.
    QCOMPARE(wideNode->data(0, kStateRole).toInt(), static_cast<int>(TesImageList::OpenFolder));
    const QStringList children = childTexts(wideNode);
    // All 10,000 subordinates appear, in notation order, none of them with subordinates of its
    // own.
    QCOMPARE(children.size(), kSubordinates);
    for (int n = 1; n <= kSubordinates; ++n) {
        QCOMPARE(children[n - 1], QString::fromStdString(notation(n) + " Подкласс"));
        QCOMPARE(wideNode->child(n - 1)->data(0, kStateRole).toInt(), static_cast<int>(TesImageList::TextPage));
    }
    // One entry for class 7 and one for each subordinate; nothing was read twice.
    QCOMPARE(windows.navigator->tables().IndexTable.count(), 1 + kSubordinates);
}

void NavigatorTest::theLaterSubordinatesOfAWideClassAreReadWhenLookedAt() {
    // Class 7 keeps 200 of its 300 subordinates and continues with the rest; the last of
    // them, 7.300, has a subordinate of its own.
    constexpr int kSubordinates = 300, kInClassRecord = 200, kClassMfn = 2;
    auto notation = [](int n) {
        char text[16];
        std::snprintf(text, sizeof text, "7.%03d", n);
        return std::string(text);
    };
    std::vector<vesko::Record> records{indexRecord({{3, "."}, {12, "7"}})};
    vesko::Record wide = indexRecord({{3, "7"}, {2, "Широкий класс"}});
    vesko::Record continuation = indexRecord({{14, std::to_string(kClassMfn)}});
    // The first 200 notations go to the class record, the remaining 100 to its single
    // continuation.
    for (int n = 1; n <= kSubordinates; ++n) (n <= kInClassRecord ? wide : continuation).fields.push_back({12, notation(n)});
    // Root 1, class 2, 7.001..7.299 at 3..301, 7.300 at 302, 7.300.1 at 303, so the continuation
    // is 2 + 300 + 2 = 304.
    wide.fields.push_back({13, std::to_string(kClassMfn + kSubordinates + 2)});
    records.push_back(wide);
    for (int n = 1; n < kSubordinates; ++n) records.push_back(indexRecord({{3, notation(n)}, {2, "Подкласс"}}));
    // 7.300 is the only subordinate with one of its own, and it is also the last in the
    // continuation.
    records.push_back(indexRecord({{3, notation(kSubordinates)}, {2, "Последний"}, {12, "7.300.1"}}));
    records.push_back(indexRecord({{3, "7.300.1"}, {2, "Внизу"}}));
    records.push_back(continuation);
    SmallClassification small(records, kContinuedTerms);
    QCOMPARE(small.error, "");
    Windows windows(small.workstation);
    windows.navigator->BuildTree();
    const NavigatorTables& tables = windows.navigator->tables();

    // Opened, the class has a node for every subordinate, but the record of the last has
    // not been read: its entry has no MFN yet. The first look at the node reads it.
    QTreeWidgetItem* wideNode = windows.navigator->UdcTreeView->topLevelItem(0);
    wideNode->setExpanded(true);
    QCOMPARE(wideNode->childCount(), kSubordinates);
    const int lastEntry = tables.IndexTable.indexOf(notation(kSubordinates));
    QVERIFY(lastEntry > 0);
    // A value of 0 marks an entry whose record has not been read yet.
    QCOMPARE(tables.IndexTable.value(lastEntry), 0);
    QTreeWidgetItem* last = wideNode->child(kSubordinates - 1);
    // This read of the node's state is the first look at it. It already reports a closed folder,
    // since 7.300 has a subordinate.
    QCOMPARE(last->data(0, kStateRole).toInt(), static_cast<int>(TesImageList::ClosedFolder));
    QCOMPARE(last->text(0), QString("7.300 Последний"));
    // After the look, the entry holds 7.300's MFN: 2 + 300 = 302.
    QCOMPARE(tables.IndexTable.value(lastEntry), kClassMfn + kSubordinates);

    // Located from a fresh tree, the index below it opens the node read on the way.
    windows.navigator->TreeInitBitBtnClick();
    windows.navigator->LocateIndex("7.300.1");
    QVERIFY(windows.navigator->UdcTreeView->currentItem());
    QCOMPARE(windows.navigator->UdcTreeView->currentItem()->text(0), QString("7.300.1 Внизу"));
}

void NavigatorTest::aDamagedContinuationShowsWhatItCan_data() {
    QTest::addColumn<bool>("classKeepsOne");  // class 1 keeps 1.1 in its own record
    // Class 1 sits at MFN 2 and its continuation at MFN 8.
    QTest::addColumn<QString>("classLink");   // field 13 of class 1 (MFN 2)
    QTest::addColumn<QString>("nextLink");    // field 13 of its continuation (MFN 8)
    QTest::addColumn<QStringList>("shown");   // class 1's children
    QTest::addColumn<int>("damagedAt");       // the MFN named by the message, 0 for none
    const QStringList both{"1.1 Один один", "1.2 Один два"};
    // The chain is intact: 1.1 from the class record, 1.2 from the continuation.
    QTest::newRow("whole") << true << "8" << "" << both << 0;
    QTest::newRow("only continued") << false << "8" << "" << QStringList({"1.2 Один два"}) << 0;
    // A continuation that leads back to the class keeps both notations, but the message names MFN
    // 8, where the chain went wrong.
    QTest::newRow("continuation points back at the class") << true << "8" << "2" << both << 8;
    QTest::newRow("continuation points at itself") << true << "8" << "8" << both << 8;
    // A link that points at an earlier MFN is refused at the class, so only 1.1 shows and the
    // message names MFN 2.
    QTest::newRow("class points backwards") << true << "1" << "" << QStringList({"1.1 Один один"}) << 2;
    // MFN 9 is class 2's continuation (owner 3), so it is refused for class 1.
    QTest::newRow("another class's continuation") << true << "9" << "" << QStringList({"1.1 Один один"}) << 2;
    QTest::newRow("a record that is not there") << true << "99" << "" << QStringList({"1.1 Один один"}) << 2;
    QTest::newRow("no MFN") << true << "8x" << "" << QStringList({"1.1 Один один"}) << 2;
    // With nothing in the class record and the link refused, class 1 ends with no children.
    QTest::newRow("damaged and nothing kept") << false << "9" << "" << QStringList() << 2;
}

void NavigatorTest::aDamagedContinuationShowsWhatItCan() {
    QFETCH(bool, classKeepsOne);
    QFETCH(QString, classLink);
    QFETCH(QString, nextLink);
    QFETCH(QStringList, shown);
    QFETCH(int, damagedAt);
    vesko::Record first = indexRecord({{3, "1"}, {2, "Один"}});
    if (classKeepsOne) first.fields.push_back({12, "1.1"});
    // The link is written as given, so "8x" and "99" reach the reader as they are.
    first.fields.push_back({13, classLink.toStdString()});
    vesko::Record continuation = indexRecord({{14, "2"}, {12, "1.2"}});
    if (!nextLink.isEmpty()) continuation.fields.push_back({13, nextLink.toStdString()});
    SmallClassification small(
        {
            indexRecord({{3, "."}, {12, "1"}, {12, "2"}}),                 // 1
            first,                                                         // 2
            indexRecord({{3, "2"}, {2, "Два"}, {12, "2.1"}, {13, "9"}}),  // 3
            indexRecord({{3, "1.1"}, {2, "Один один"}}),                  // 4
            indexRecord({{3, "1.2"}, {2, "Один два"}}),                   // 5
            indexRecord({{3, "2.1"}, {2, "Два один"}}),                   // 6
            indexRecord({{3, "2.2"}, {2, "Два два"}}),                    // 7
            continuation,                                                  // 8
            indexRecord({{14, "3"}, {12, "2.2"}}),                        // 9
        },
        kContinuedTerms);
    QCOMPARE(small.error, "");
    QVERIFY(small.workstation.settings.messages.load(testing::sampleDataDirectory().toStdString() + "/VESKOMSG.TXT"));
    Windows windows(small.workstation);
    windows.navigator->BuildTree();
    QTreeWidgetItem* node = nodeOf(windows.navigator, "1");
    QVERIFY(node);
    // The record names a subordinate or a link, so class 1 starts as a closed folder.
    QCOMPARE(node->data(0, kStateRole).toInt(), static_cast<int>(TesImageList::ClosedFolder));

    // Registered before opening, since a message would be modal.
    const auto message = catchNextMessage();
    node->setExpanded(true);
    if (damagedAt > 0) {
        QTRY_VERIFY(message->shown);
        QCOMPARE(message->caption, QStringLiteral("Внимание!"));
        // The message's last words give the MFN where the chain was refused.
        QVERIFY2(message->text.endsWith(QStringLiteral("Запись: ") + QString::number(damagedAt)),
                 qPrintable(message->text));
    } else {
        // Nothing was said: the answer still waiting takes a box of the test's own.
        QVERIFY(!message->shown);
        // Executing a box of its own takes up the answer still pending, so it cannot answer a box
        // in a later test function; the caption "spare" proves it was this box.
        QMessageBox spare(QMessageBox::Information, QStringLiteral("spare"), QString(), QMessageBox::Ok);
        spare.exec();
        QCOMPARE(message->caption, QStringLiteral("spare"));
    }
    QCOMPARE(childTexts(node), shown);
    // With no children left, the node turns into a text page rather than an open folder.
    const int state = shown.isEmpty() ? TesImageList::TextPage : TesImageList::OpenFolder;
    QCOMPARE(node->data(0, kStateRole).toInt(), state);
    // Class 2 is whole whatever became of class 1.
    QTreeWidgetItem* second = nodeOf(windows.navigator, "2");
    second->setExpanded(true);
    QCOMPARE(childTexts(second), QStringList({"2.1 Два один", "2.2 Два два"}));
}

void NavigatorTest::headingsOfAnyBytesAndLengthArePlainText() {
    std::string everyByte;
    // Bytes 1 to 255; byte 0 is left out.
    for (int c = 1; c < 256; ++c) everyByte += static_cast<char>(c);
    vesko::Record bytes = indexRecord({{3, "1"}});
    bytes.fields.push_back({2, everyByte});
    SmallClassification small({
        indexRecord({{3, "."}, {12, "0"}, {12, "1"}, {12, "2"}}),
        indexRecord({{3, "0"}, {2, std::string(3000, 'x')}, {5, std::string(3000, 'y')}}),
        bytes,
        indexRecord({{3, "2"}, {2, "&lt;b&gt;жирный&lt;/b&gt; &amp; <i>курсив</i>"}}),
    });
    QCOMPARE(small.error, "");
    Windows windows(small.workstation);
    windows.navigator->BuildTree();
    QTreeWidget* tree = windows.navigator->UdcTreeView;
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("0 ") + QString(253, QLatin1Char('x')));
    // The expected text is built with the reader's own helpers: database text decoded, cleaned,
    // and then joined with the notation.
    std::string shown = ClassificationReader::treeText(
        "1", ClassificationReader::cleanText(fromDatabaseText(everyByte, true)));
    QCOMPARE(tree->topLevelItem(1)->text(0), fromWindowText(shown));
    // Entity text stays as written, but the angle brackets of <i> and </i> do not survive: only
    // "i" and "/i" remain, separated by spaces.
    QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("2 &lt;b&gt;жирный&lt;/b&gt; &amp; i курсив /i"));
    // The tree paints them as they are.
    QVERIFY(QTest::qWaitForWindowExposed(windows.navigator));
    QVERIFY(!windows.navigator->grab().isNull());
}

void NavigatorTest::rightButtonSelectsAndAllowsThePopUpOnANodeOnly() {
    QVERIFY(QTest::qWaitForWindowExposed(navigator()));
    QTreeWidget* tree = navigator()->UdcTreeView;
    QWidget* viewport = tree->viewport();
    QMenu* menu = navigator()->PopupMenuUdc;
    // Press, then a context-menu event sent by hand at the same point, then release, in the order
    // a real right click arrives.
    auto rightClick = [&](QPoint at) {
        QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &request);
        QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, at);
    };

    // Below the last node: nothing is selected and the menu stays closed.
    tree->setCurrentItem(tree->topLevelItem(2));
    const QRect last = tree->visualItemRect(tree->topLevelItem(tree->topLevelItemCount() - 1));
    // There must be room below the last node for a click 10 pixels lower.
    QVERIFY(last.bottom() + 20 < viewport->height());
    rightClick(QPoint(last.left() + 10, last.bottom() + 10));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(2));
    QVERIFY(!navigator()->popupAllowed());
    QVERIFY(!menu->isVisible());

    // On a node's text: selected, and the menu opens.
    const QRect row = tree->visualItemRect(tree->topLevelItem(4));
    // Sixty pixels in from the row's left edge.
    rightClick(QPoint(row.left() + 60, row.center().y()));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(4));
    QVERIFY(navigator()->popupAllowed());
    QTRY_VERIFY(menu->isVisible());
    menu->close();
    QTRY_VERIFY(!menu->isVisible());

    // Right of the shortest text: selected, but no menu.
    int shortest = 0;
    for (int i = 1; i < 10; ++i) {
        if (tree->topLevelItem(i)->text(0).size() < tree->topLevelItem(shortest)->text(0).size()) shortest = i;
    }
    QTreeWidgetItem* node = tree->topLevelItem(shortest);
    const QRect shortRow = tree->visualItemRect(node);
    // Where the text ends: the same 60-pixel offset plus the text's width in the tree's font.
    const int textEnd = shortRow.left() + 60 + QFontMetrics(tree->font()).horizontalAdvance(node->text(0));
    QVERIFY2(textEnd + 20 < viewport->width(), "the tree is too narrow for the test");
    rightClick(QPoint(textEnd + 15, shortRow.center().y()));
    QCOMPARE(tree->currentItem(), node);
    QVERIFY(!navigator()->popupAllowed());
    QVERIFY(!menu->isVisible());

    // In the indent, left of a subordinate's button: no menu either.
    tree->topLevelItem(0)->setExpanded(true);
    QTreeWidgetItem* child = tree->topLevelItem(0)->child(0);
    const QRect childRow = tree->visualItemRect(child);
    // A point in the indent, one indentation plus 5 pixels left of the child's row.
    rightClick(QPoint(childRow.left() - tree->indentation() - 5, childRow.center().y()));
    QVERIFY(!navigator()->popupAllowed());
    QVERIFY(!menu->isVisible());
}

void NavigatorTest::fillingTheIndexList() {
    TTesForm* form = navigator();
    NavigatorTables& tables = form->tables();
    // Chosen before the fill, so its entry must arrive already ticked.
    form->chosen().choose("004.4", "004.4 Программное обеспечение", mfnOf("004.4"));
    // A stand-in for the search window, whose history's current query is shown above the list.
    struct QueryText : FragmentSearch {
        int currentSearchType() const override { return 0; }
        void setSearchKey(const QString&) override {}
        void searchFragment() override {}
        // The query contains markup, so the label can be checked to show it as text.
        QString currentQueryText() const override { return QStringLiteral("K=<b>ИНФОРМ$</b>"); }
    } search;
    form->setFragmentSearch(&search);

    // MFN 1 is mixed in with four indexes; the others must keep their order.
    tables.FoundMfnList = {mfnOf("004"), 1, mfnOf("004.4"), mfnOf("001.89"), mfnOf("4")};
    form->FillIndexList();
    QListWidget* list = form->TesCheckListBox;
    // The description record (MFN 1) has no heading and is left out.
    QCOMPARE(listTexts(list),
             QStringList({"004 Информатика. Вычислительная техника. Обработка данных (программы, данные, сети)",
                          "004.4 Программное обеспечение", "001.89 Организация научной работы",
                          "4 Свободный класс в нынешней классификации не заполнен (деления перенесены в класс 81)"}));
    QCOMPARE(list->item(0)->data(Qt::UserRole).toInt(), mfnOf("004"));
    QCOMPARE(list->item(1)->checkState(), Qt::Checked);  // chosen before it came
    QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
    QVERIFY(list->item(0)->flags() & Qt::ItemIsUserCheckable);
    // One kind per list entry; the skipped description record gets none.
    QCOMPARE(tables.IndexKinds.count(), 4);
    // 004 has synonym links, 004.4 none, 001.89 a see-reference.
    QCOMPARE(tables.IndexKinds.value(0), int(ClassificationReader::SynonymMarker));
    QCOMPARE(tables.IndexKinds.value(1), -1);
    QCOMPARE(tables.IndexKinds.value(2), int(ClassificationReader::SeeMarker));
    QCOMPARE(tables.IndexKinds.text(2), toWindowText(list->item(2)->text()));
    // The icon is compared pixel for pixel with the image of synonym links.
    QCOMPARE(list->item(0)->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             TesImageList::image(TesImageList::SynonymLinks));
    // The fill consumes the found list.
    QVERIFY(tables.FoundMfnList.empty());
    QVERIFY(!form->SpeedButtonStop->isEnabled());
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(form->PageControlUdc->currentWidget(), form->TabSheetCheckBox);
    QCOMPARE(form->LabelMsg->text(), QStringLiteral("K=<b>ИНФОРМ$</b>"));
    QCOMPARE(form->LabelMsg->textFormat(), Qt::PlainText);
    QVERIFY(!QApplication::overrideCursor());
    // The search object lives on this function's stack, so the navigator must let go of it before
    // return.
    form->setFragmentSearch(nullptr);
}

void NavigatorTest::stopEndsTheFillAndDropsTheRest() {
    TTesForm* form = navigator();
    std::vector<int32_t> found;
    // 390 MFNs, 10 to 399, far more than the three entries allowed before the stop.
    for (int32_t mfn = 10; mfn < 400; ++mfn) found.push_back(mfn);
    form->tables().FoundMfnList = found;
    bool stopEnabledMeanwhile = false;
    // Runs whenever the fill lets window messages run: once three entries are made, the
    // reader clicks "Стоп".
    QTimer watch;
    // A zero interval fires each time the fill lets events run.
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, form, [form, &watch, &stopEnabledMeanwhile] {
        // Waits until three entries are made; earlier calls return without doing anything.
        if (form->tables().IndexKinds.count() < 3) return;
        watch.stop();
        stopEnabledMeanwhile = form->SpeedButtonStop->isEnabled();
        // A real click on the button while the fill is still running.
        QTest::mouseClick(form->SpeedButtonStop, Qt::LeftButton);
    });
    watch.start();
    // Returns only when the fill ends, whether finished or stopped.
    form->FillIndexList();
    watch.stop();
    QVERIFY(stopEnabledMeanwhile);
    // The stop request stays set after the fill returns.
    QVERIFY(form->StopRequested);
    QCOMPARE(listTexts(form->TesCheckListBox).size(), 3);
    // The kept entries are the first MFNs found, in order, starting at 10.
    QCOMPARE(form->TesCheckListBox->item(0)->data(Qt::UserRole).toInt(), 10);  // the first records, in order
    QCOMPARE(form->tables().IndexKinds.count(), 3);
    QVERIFY(form->tables().FoundMfnList.empty());
    QVERIFY(!form->SpeedButtonStop->isEnabled());
}

void NavigatorTest::marksOfTheIndexListChooseIndexes() {
    TTesForm* form = navigator();
    QListWidget* list = form->TesCheckListBox;
    QListWidget* selected = windows_->selected->SelectListBox;
    QCOMPARE(form->ButtonSelected->text(), QStringLiteral("Отобрано (0)"));
    // 004 appears twice, with 005 between the two.
    form->tables().FoundMfnList = {mfnOf("004"), mfnOf("005"), mfnOf("004")};
    form->FillIndexList();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(list->count(), 3);

    // The reader ticks the second entry of 004: the first is ticked with it, once counted.
    const QModelIndex third = list->model()->index(2, 0);
    // Clicking the third entry's check box also makes that row current.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, checkBoxCentre(list, third));
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(list->item(2)->checkState(), Qt::Checked);
    QCOMPARE(list->item(0)->checkState(), Qt::Checked);
    // 004 is chosen once, although two entries show it.
    QCOMPARE(form->chosen().notations().count(), 1);
    QCOMPARE(form->chosen().notations().text(0), "004");
    // The selected window gets the ticked entry's text, with the MFN under Qt::UserRole.
    QCOMPARE(listTexts(selected), QStringList{list->item(2)->text()});
    QCOMPARE(selected->item(0)->data(Qt::UserRole).toInt(), mfnOf("004"));
    QCOMPARE(form->ButtonSelected->text(), QStringLiteral("Отобрано (1)"));

    // Ticking the other 004 changes nothing but the counter's refresh.
    list->setCurrentRow(0);
    // Setting the state directly runs the same handler as the reader's click.
    list->item(0)->setCheckState(Qt::Unchecked);  // the reader's click
    QCOMPARE(selected->count(), 0);
    QVERIFY(form->chosen().notations().empty());
    QCOMPARE(list->item(2)->checkState(), Qt::Checked);  // unticking one leaves the other
    QCOMPARE(form->ButtonSelected->text(), QStringLiteral("Отобрано (0)"));

    // A double click turns the mark over and chooses; the tree shows 004 ticked.
    list->setCurrentRow(1);
    // A double click on 005, the current row, turns its mark over and chooses it.
    form->TesCheckListBoxDblClick();
    QCOMPARE(list->item(1)->checkState(), Qt::Checked);
    QCOMPARE(form->ButtonSelected->text(), QStringLiteral("Отобрано (1)"));
    list->setCurrentRow(2);
    form->TesCheckListBoxDblClick();  // unticks 004, which is not in the selected list
    QCOMPARE(list->item(2)->checkState(), Qt::Unchecked);
    QCOMPARE(selected->count(), 1);
    // Ticks 004 again through its first entry, which makes two chosen.
    list->setCurrentRow(0);
    form->TesCheckListBoxDblClick();
    QCOMPARE(selected->count(), 2);
    // Locating 004 opens its branch, so the nodes of 004 and its sibling 005 exist and show their
    // marks.
    form->LocateIndex("004");
    QCOMPARE(nodeOf(form, "004")->checkState(0), Qt::Checked);
    QCOMPARE(nodeOf(form, "005")->checkState(0), Qt::Checked);
    // 001 was never chosen and stays unticked.
    QCOMPARE(nodeOf(form, "001")->checkState(0), Qt::Unchecked);

    // While the navigator marks entries itself, the rule stays still.
    form->setEntryMark(list->item(1), false);
    QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(selected->count(), 2);
}

void NavigatorTest::marksOfTheTreeChooseIndexes() {
    TTesForm* form = navigator();
    QTreeWidget* tree = form->UdcTreeView;
    QListWidget* selected = windows_->selected->SelectListBox;
    // 002 first and 001 second, so list entry 1 is 001.
    form->tables().FoundMfnList = {mfnOf("002"), mfnOf("001")};
    form->FillIndexList();
    // Locating 001 creates its node and makes the tree tab current.
    form->LocateIndex("001");
    QVERIFY(QTest::qWaitForWindowExposed(form));

    // The reader ticks 001 in the tree: chosen, and its index list entry is ticked too.
    QTreeWidgetItem* node001 = nodeOf(form, "001");
    // Scrolls the node into view, so its check box can be clicked.
    tree->scrollToItem(node001);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      checkBoxCentre(tree, tree->indexFromItem(node001)));
    QCOMPARE(node001->checkState(0), Qt::Checked);
    QCOMPARE(listTexts(selected), QStringList{node001->text(0)});
    QCOMPARE(selected->item(0)->data(Qt::UserRole).toInt(), mfnOf("001"));
    // The tick reaches the list entry of 001, but not the entry of 002.
    QCOMPARE(form->TesCheckListBox->item(1)->checkState(), Qt::Checked);
    QCOMPARE(form->TesCheckListBox->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(form->ButtonSelected->text(), QStringLiteral("Отобрано (1)"));

    // Three chosen; unticking the middle one removes the entry at its place.
    nodeOf(form, "0")->setCheckState(0, Qt::Checked);
    nodeOf(form, "002")->setCheckState(0, Qt::Checked);
    QCOMPARE(selected->count(), 3);
    QCOMPARE(form->TesCheckListBox->item(0)->checkState(), Qt::Checked);
    // The selected window keeps the order in which the indexes were chosen: 0, 001, 002.
    QCOMPARE(selected->item(0)->text().section(QLatin1Char(' '), 0, 0), QStringLiteral("0"));
    QCOMPARE(selected->item(1)->text().section(QLatin1Char(' '), 0, 0), QStringLiteral("001"));
    QCOMPARE(selected->item(2)->text().section(QLatin1Char(' '), 0, 0), QStringLiteral("002"));
    // Unticking 001 removes the entry in the middle, and 002 moves up to take its place.
    node001->setCheckState(0, Qt::Unchecked);
    QCOMPARE(selected->count(), 2);
    QCOMPARE(selected->item(1)->text().section(QLatin1Char(' '), 0, 0), QStringLiteral("002"));
    QCOMPARE(form->TesCheckListBox->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(form->TesCheckListBox->item(0)->checkState(), Qt::Checked);
    QVERIFY(!form->chosen().notations().contains("001"));
    QCOMPARE(form->ButtonSelected->text(), QStringLiteral("Отобрано (2)"));
}

void NavigatorTest::exitButtonLocatesTheCurrentEntry() {
    TTesForm* form = navigator();
    // Entry 1 is 81'32, which is not in the tree yet.
    form->tables().FoundMfnList = {mfnOf("0"), mfnOf("81'32")};
    form->FillIndexList();
    form->TesCheckListBox->setCurrentRow(1);
    // The exit button locates the current list entry in the tree.
    form->BitBtnExit->click();
    QCOMPARE(form->PageControlUdc->currentWidget(), form->TabSheetTree);
    QCOMPARE(notationOfNode(form->UdcTreeView->currentItem()), QStringLiteral("81'32"));
}

void NavigatorTest::screenshots() {
    // Deletes this fixture's windows; each language gets its own sample and windows below.
    windows_.reset();
    testing::inEachLanguage([](const std::string& language) {
        Workstation sample;
        QVERIFY(testing::openSample(sample, language));
        // A local look-up, because the member mfnOf reads sample_, not this language's sample.
        const auto mfnOf = [&sample](const char* notation) {
            return ClassificationReader(sample.databases.space1, sample.settings).lookUpIndex(notation).mfn;
        };
        Windows windows(sample);
        TTesForm* form = windows.navigator;
        form->BuildTree();
        // A fixed size, so the screenshots of all languages match.
        form->resize(760, 560);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->LocateIndex("004.4");
        // Chooses 004.4 with the text of its node, taken from the tree and converted to the window
        // code page.
        form->chosen().choose("004.4", toWindowText(form->UdcTreeView->currentItem()->text(0)), mfnOf("004.4"));
        // Opens top node 5 as well, so the shot shows more than one open branch.
        form->UdcTreeView->topLevelItem(5)->setExpanded(true);
        form->LocateIndex("004.738.52");
        form->LocateIndex("004.65");
        form->LocateIndex("004.42");
        // Lets the pending paints run before the grab.
        QCoreApplication::processEvents();
        QVERIFY(testing::saveScreenshot(form, QStringLiteral("navigator_tree_opened"), language));

        std::vector<int32_t> found;
        // Fifteen notations, in the order the list will show them.
        for (const char* notation : {"004", "004.4", "004.41", "004.42", "004.43", "004.45", "004.451", "004.49",
                                     "004.5", "004.6", "004.65", "004.7", "001.89", "004.93", "0"}) {
            found.push_back(mfnOf(notation));
        }
        form->tables().FoundMfnList = found;
        form->FillIndexList();
        form->TesCheckListBox->setCurrentRow(2);
        // Setting the mark runs the same handler as a click, so 004.4's entry is ticked and
        // chosen.
        form->TesCheckListBox->item(2)->setCheckState(Qt::Checked);
        QCoreApplication::processEvents();
        QVERIFY(testing::saveScreenshot(form, QStringLiteral("navigator_index_list"), language));
    });
}

// Makes the QApplication and runs every private slot of NavigatorTest.
QTEST_MAIN(NavigatorTest)
#include "navigator_test.moc"
