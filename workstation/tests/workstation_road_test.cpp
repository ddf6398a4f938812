// One road through the workstation as a reader goes it, on the sample data, in Russian and
// in English, with a screenshot of every window on the way (build/screenshots/road_*.png
// and road_*.en.png): start, open a
// branch, ask for a fragment in the search window and search by a truncated keyword,
// mark indexes in the index list that the search fills, in the tree and among the see
// references of an index, show the chosen notations as one line, read the record
// contents of an index, close the program.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <functional>

#include "base/settings.h"
#include "startup.h"
#include "tests/window_test_support.h"

namespace {

// The node of the tree whose notation is notation, or null.
QTreeWidgetItem* nodeOf(QTreeWidget* tree, const QString& notation) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0).section(QLatin1Char(' '), 0, 0) == notation) return *it;
    }
    return nullptr;
}

// Runs answer in the next modal window named name once it is shown, and then waits for
// command, which opens it, to return. Fails when another window comes first.
bool inModal(const QString& name, const std::function<void()>& command, const std::function<void(QWidget*)>& answer) {
    bool answered = false;
    veskoudc::testing::answerNextModal([&](QWidget* modal) {
        QCOMPARE(modal->objectName(), name);
        QVERIFY(QTest::qWaitForWindowExposed(modal));
        answer(modal);
        answered = true;
    });
    command();
    return answered;
}

template <class W>
W* in(QWidget* window, const char* name) {
    return veskoudc::testing::control<W>(window, name);
}

}  // namespace

class WorkstationRoadTest : public QObject {
    Q_OBJECT
private slots:
    void init() { saved_ = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(saved_); }
    void aReadersRoad_data();
    void aReadersRoad();

private:
    QString saved_;
};

// The same road in each language: the start's parameters and what the windows show.
void WorkstationRoadTest::aReadersRoad_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("language");     // the language of the screenshots
    QTest::addColumn<QString>("keyword");      // typed into the search window's key field
    QTest::addColumn<QString>("chosenButton");  // the chosen-indexes button, "%1" the count
    QTest::addColumn<QString>("seeReference"); // the see reference of 531
    QTest::addColumn<QString>("contents");     // a line of the record contents of 621.01
    QTest::newRow("Russian") << QStringList() << QString(veskoudc::kRussian) << QStringLiteral("наук") << QStringLiteral("Отобрано (%1)")
                             << QStringLiteral("621.01 ср. Прикладная механика") << QStringLiteral("Индекс УДК: 621.01");
    // English by the option, over the English sample (dbnam3.en.mnu), whose keywords have
    // no word forms: "phys" is truncated as typed.
    QTest::newRow("English") << QStringList{"--lang", "en"} << QString(veskoudc::kEnglish) << QStringLiteral("phys")
                             << QStringLiteral("Chosen (%1)") << QStringLiteral("621.01 cf. Applied mechanics")
                             << QStringLiteral("UDC notation: 621.01");
}

void WorkstationRoadTest::aReadersRoad() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, language);
    QFETCH(QString, keyword);
    QFETCH(QString, chosenButton);
    QFETCH(QString, seeReference);
    QFETCH(QString, contents);
    const auto saveScreenshot = [&](QWidget* window, const QString& name) {
        QVERIFY(veskoudc::testing::saveScreenshot(window, name, language.toStdString()));
    };
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    // Start.
    QDir::setCurrent(veskoudc::testing::sampleDataDirectory());
    QPointer<QWidget> navigator = veskoudc::startWorkstation(arguments);
    QVERIFY(navigator);
    navigator->resize(760, 560);
    QVERIFY(QTest::qWaitForWindowExposed(navigator));
    auto* tree = in<QTreeWidget>(navigator, "UdcTreeView");
    auto* tabs = in<QTabWidget>(navigator, "PageControlUdc");
    QCOMPARE(tree->topLevelItemCount(), 17);  // the main classes and the auxiliary tables
    saveScreenshot(navigator, QStringLiteral("road_1_start"));

    // Open a branch.
    tree->setCurrentItem(nodeOf(tree, "0"));
    tree->currentItem()->setExpanded(true);
    QVERIFY(nodeOf(tree, "00"));
    QCoreApplication::processEvents();
    saveScreenshot(navigator, QStringLiteral("road_2_branch_opened"));

    // The fragment button opens the search window modally; the reader closes it.
    tabs->setCurrentIndex(1);  // the index list's tab, empty: it asks for a search itself
    QVERIFY(inModal(
        QStringLiteral("TWRmainform"), [] { QCoreApplication::processEvents(); },
        [&](QWidget* search) {
            QVERIFY(in<QLineEdit>(search, "FindKeyEdit"));
            saveScreenshot(search, QStringLiteral("road_3_search_window"));
            in<QPushButton>(search, "BitBtnOut")->click();
        }));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    auto* indexList = in<QListWidget>(navigator, "TesCheckListBox");
    QCOMPARE(indexList->count(), 0);

    // The fragment button: a search by a keyword, right-truncated, whose result fills the
    // index list when the search window closes.
    int found = 0;
    QVERIFY(inModal(
        QStringLiteral("TWRmainform"), [&] { in<QPushButton>(navigator, "BitBtnEnter")->click(); },
        [&](QWidget* search) {
            in<QLineEdit>(search, "FindKeyEdit")->setText(keyword);
            in<QTableWidget>(search, "DictionGrid")->setCurrentCell(0, 1);
            in<QPushButton>(search, "SelectTermBitBtn")->click();
            in<QPushButton>(search, "RunQueryBitBtn")->click();
            found = in<QLabel>(search, "RezultLabel")->text().toInt();
            QCOMPARE(in<QTableWidget>(search, "QueryGrid")->item(0, 2)->text(), QString::number(found));
            saveScreenshot(search, QStringLiteral("road_3_search_results"));
            in<QPushButton>(search, "BitBtnOut")->click();
        }));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(found >= 2);
    QCOMPARE(tabs->currentWidget(), in<QWidget>(navigator, "TabSheetCheckBox"));
    QCOMPARE(indexList->count(), found);

    // Mark two indexes in the index list and one in the tree.
    QStringList chosen;
    for (int row : {0, 1}) {
        indexList->setCurrentRow(row);
        indexList->item(row)->setCheckState(Qt::Checked);
        chosen << indexList->item(row)->text().section(QLatin1Char(' '), 0, 0);
    }
    QCOMPARE(in<QPushButton>(navigator, "ButtonSelected")->text(), chosenButton.arg(2));
    saveScreenshot(navigator, QStringLiteral("road_4_index_list"));
    tabs->setCurrentIndex(0);
    QTreeWidgetItem* marked = nodeOf(tree, "1");
    marked->setCheckState(0, Qt::Checked);
    chosen << QStringLiteral("1");
    QCOMPARE(in<QPushButton>(navigator, "ButtonSelected")->text(), chosenButton.arg(3));

    // Open the see references of an index and mark one there; OK shows it in the tree.
    for (const char* branch : {"5", "53"}) nodeOf(tree, branch)->setExpanded(true);
    tree->setCurrentItem(nodeOf(tree, "531"));
    QVERIFY(tree->currentItem());
    QVERIFY(inModal(
        QStringLiteral("TTesSubTerm"), [&] { in<QPushButton>(navigator, "BitBtnSee")->click(); },
        [&](QWidget* related) {
            auto* list = in<QListWidget>(related, "SubCheckListBox");
            QCOMPARE(list->count(), 1);
            QCOMPARE(list->item(0)->text(), seeReference);
            list->item(0)->setCheckState(Qt::Checked);
            list->setCurrentRow(0);
            saveScreenshot(related, QStringLiteral("road_5_see_references"));
            in<QPushButton>(related, "BitBtnExit")->click();
        }));
    QCOMPARE(tree->currentItem()->text(0).section(' ', 0, 0), QStringLiteral("621.01"));
    QCOMPARE(tree->currentItem()->checkState(0), Qt::Checked);
    QCOMPARE(in<QPushButton>(navigator, "ButtonSelected")->text(), chosenButton.arg(4));
    chosen << QStringLiteral("621.01");
    saveScreenshot(navigator, QStringLiteral("road_6_located"));

    // The selected indexes, and their notations as one line, in the order of the notations.
    chosen.sort();
    QVERIFY(inModal(
        QStringLiteral("TSelForm"), [&] { in<QPushButton>(navigator, "ButtonSelected")->click(); },
        [&](QWidget* selected) {
            in<QPushButton>(selected, "SpeedButtonIndex")->click();
            QCOMPARE(in<QLineEdit>(selected, "EditIndex")->text(), QLatin1Char(' ') + chosen.join(' ') + QLatin1Char(' '));
            saveScreenshot(selected, QStringLiteral("road_7_selected_indexes"));
            in<QPushButton>(selected, "BitBtnExit")->click();
        }));

    // The record contents of the index at hand.
    QVERIFY(inModal(
        QStringLiteral("TFormUdcMsg"), [&] { in<QPushButton>(navigator, "ButtonRec")->click(); },
        [&](QWidget* window) {
            const QString text = in<QPlainTextEdit>(window, "RichEditUDC")->toPlainText();
            QVERIFY(text.contains(contents));
            saveScreenshot(window, QStringLiteral("road_8_record_contents"));
            window->close();
        }));

    // Close the program: every window goes with the navigator.
    QList<QPointer<QWidget>> windows;
    for (QObject* child : navigator->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->isWindow()) windows << widget;
    }
    QVERIFY(navigator->close());
    QTRY_VERIFY(navigator.isNull());
    for (const QPointer<QWidget>& window : windows) QVERIFY(window.isNull());
}

QTEST_MAIN(WorkstationRoadTest)
#include "workstation_road_test.moc"
