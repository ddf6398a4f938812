// The navigator's commands that open its companion windows: the related indexes of an
// index, the search window for a fragment and the switching of tabs, the selected
// indexes, the record contents and the database description; on small classifications
// made for the cases and on the sample data.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <fstream>
#include <functional>
#include <memory>

#include "codepage.h"
#include "base/databases.h"
#include "shell/workstation.h"
#include "classification/tests/classification_fixture.h"
#include "tests/window_test_support.h"
#include "classification/classification.h"
#include "udc/record_contents_window.h"
#include "search/fragment_search.h"
#include "udc/navigator_window.h"
#include "udc/selected_indexes_window.h"
#include "udc/related_indexes_window.h"

using namespace veskoudc;
using testing::indexRecord;

namespace {

// Runs answer on every modal window that opens while the object lives, and counts them;
// a window shown again is answered again.
class ModalWatch : public QObject {
public:
    explicit ModalWatch(std::function<void(QWidget*)> answer = [](QWidget* modal) { modal->close(); })
        : answer_(std::move(answer)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == answered_) return;
            answered_ = modal;
            modal->installEventFilter(this);
            ++seen_;
            answer_(modal);
        });
        timer_.start();
    }
    ~ModalWatch() override {
        if (answered_) answered_->removeEventFilter(this);
    }
    int seen() const { return seen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == answered_ && event->type() == QEvent::Hide) {
            answered_->removeEventFilter(this);
            answered_ = nullptr;
        }
        return false;
    }

private:
    std::function<void(QWidget*)> answer_;
    QTimer timer_;
    QPointer<QWidget> answered_;
    int seen_ = 0;
};

QStringList listTexts(QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

QString notationOfNode(const QTreeWidgetItem* node) {
    return node ? node->text(0).section(QLatin1Char(' '), 0, 0) : QString();
}

QStringList lines(QPlainTextEdit* edit) {
    QStringList found;
    for (QTextBlock block = edit->document()->firstBlock(); block.isValid(); block = block.next()) {
        found << block.text();
    }
    return found;
}

// The navigator and its companion windows in the order of the start-up, shown.
struct Windows {
    explicit Windows(Workstation& workstation)
        : navigator(new TTesForm(workstation)),
          selected(new TSelForm(workstation, navigator)),
          related(new TTesSubTerm(workstation, navigator)),
          contents(new TFormUdcMsg(workstation, navigator)) {
        navigator->setCompanionWindows(selected, related, contents);
        navigator->show();
        navigator->BuildTree();
    }
    ~Windows() { delete navigator.data(); }
    QTreeWidgetItem* node(const char* notation) const {
        const NavigatorTables& tables = navigator->tables();
        const int at = tables.NodeMap.indexOf(vesko::win1251FromUtf8Literal(notation));
        return at < 0 ? nullptr : tables.NodeMap.value(at);
    }
    QPointer<TTesForm> navigator;
    QPointer<TSelForm> selected;
    QPointer<TTesSubTerm> related;
    QPointer<TFormUdcMsg> contents;
};

// A workstation whose space 1 is a small classification made for one test, with the
// display format UDC.pft (the notation in angle brackets, the heading) unless told not.
struct SmallClassification {
    explicit SmallClassification(const std::vector<vesko::Record>& records, bool withFormat = true) {
        const std::string path = directory.path("UDC");
        error = testing::writeClassification(path, records);
        if (withFormat) std::ofstream(path + ".pft", std::ios::binary) << "\"<\"v3\">  \"v2\r\n";
        opened = std::make_unique<testing::OpenedSpace>(path);
        workstation.settings.messages = testing::numberedMessages();
        workstation.databases.space1 = opened->space();
        workstation.databases.catalogue = {{"UDC", directory.path(""), {}, {}}};
        workstation.databases.currentName = "UDC";
    }
    int32_t mfn(const char* notation) const {
        return ClassificationReader(workstation.databases.space1, workstation.settings)
            .lookUpIndex(vesko::win1251FromUtf8Literal(notation))
            .mfn;
    }
    testing::ScratchDirectory directory;
    std::unique_ptr<testing::OpenedSpace> opened;
    Workstation workstation;
    std::string error;
};

// Three top classes; 1 refers to others (see only), 2 has both kinds of reference, and
// 3.1 lies below 3, which is closed at the start.
std::vector<vesko::Record> referringClassification() {
    return {
        indexRecord({{3, "."}, {12, "1"}, {12, "2"}, {12, "3"}}),
        indexRecord({{3, "1"},
                     {2, "Один"},
                     {10, "^b3^aсм. также"},
                     {10, "^b2"},  // no texts: the referenced heading
                     {10, "^aбез индекса"},
                     {10, "^b3.1^cподраздел"},
                     {10, "^bZZ^aнет такого"}}),  // no index of that notation
        indexRecord({{3, "2"}, {2, "Два"}, {11, "^b3^aА^cС"}, {11, "^b1^aперв"}, {10, "^b1^cЦ"}}),
        indexRecord({{3, "3"}, {2, "Три"}, {12, "3.1"}}),
        indexRecord({{3, "3.1"}, {2, "Три и один"}}),
    };
}

// A stand-in for the search window, given to the navigator as its fragment search.
struct StandInSearch : FragmentSearch {
    explicit StandInSearch(TTesForm* navigator) : dialog(new QDialog(navigator)) {
        types = new QComboBox(dialog);
        types->addItems({QStringLiteral("Ключевые слова"), QStringLiteral("Индекс УДК"), QStringLiteral("Класс")});
        key = new QLineEdit(dialog);
        navigator->setFragmentSearch(this);
    }
    int currentSearchType() const override { return types->currentIndex(); }
    void setSearchKey(const QString& text) override { key->setText(text); }
    void searchFragment() override { dialog->exec(); }
    QString currentQueryText() const override { return {}; }

    QDialog* dialog;
    QComboBox* types;
    QLineEdit* key;
};

}  // namespace

class NavigatorCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void relatedButtonsActForTheirMarkersOnly();
    void relatedListIsSortedAndLocatesTheChosenEntry();
    void okAtOnceLocatesTheFirstSynonymButNoSeeReference();
    void relatedListOfAnIndexListEntry();
    void relatedMarksChooseAtOnceAndStayOnCancel();
    void checkAllMarksAndUnmarksEveryEntry();

    void fragmentButtonRunsTheSearchWindowAndFillsTheList();
    void tabsOpenTheSearchOnlyWhenTheReaderAsks();

    void selectedButtonNeedsAChosenIndex();
    void notationsAsOneLineReadyToCopy();
    void deletingSelectedEntries();
    void deletingAllSelectedEntries();
    void theDeleteKeyWhateverTheModifiers_data();
    void theDeleteKeyWhateverTheModifiers();

    void recordContentsOfAnIndexOnTheSample();
    void recordContentsNeedAnIndexAtHand();
    void recordContentsShowEveryPostingCleanedAndCut();
    void databaseDescriptionOnTheSample();
    void aFormatThatCannotBeLoadedShowsNoWindow();
    void aLargeTextShowsWhole();
    void closingTheNavigatorFreesItsTables();

    void screenshots();

private:
    Workstation sample_;
};

void NavigatorCommandsTest::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QVERIFY(testing::openSampleDatabases(sample_.settings, &sample_.databases, testing::sampleDataDirectory().toStdString()));
}

void NavigatorCommandsTest::cleanupTestCase() { closeDatabases(&sample_.databases); }

// ---- Related indexes -----------------------------------------------------------------

void NavigatorCommandsTest::relatedButtonsActForTheirMarkersOnly() {
    SmallClassification small(referringClassification());
    QCOMPARE(small.error, "");
    Windows windows(small.workstation);
    QTreeWidget* tree = windows.navigator->UdcTreeView;
    QCOMPARE(windows.node("1")->data(0, Qt::UserRole + 1).toInt(), int(ClassificationReader::SeeMarker));
    QCOMPARE(windows.node("3")->data(0, Qt::UserRole + 1).toInt(), int(ClassificationReader::NoMarker));

    // 1 has see references only: the synonym button does nothing.
    tree->setCurrentItem(windows.node("1"));
    {
        ModalWatch watch;
        windows.navigator->BitBtnSinonim->click();
        QCOMPARE(watch.seen(), 0);
    }
    // 3 has no references at all; and without a node nothing opens either.
    tree->setCurrentItem(windows.node("3"));
    for (QPushButton* button : {windows.navigator->BitBtnSinonim, windows.navigator->BitBtnSee}) {
        ModalWatch watch;
        button->click();
        tree->setCurrentItem(nullptr);
        button->click();
        tree->setCurrentItem(windows.node("3"));
        QCOMPARE(watch.seen(), 0);
    }
    // The see button opens the window for 1.
    tree->setCurrentItem(windows.node("1"));
    ModalWatch watch([](QWidget* modal) { modal->close(); });
    windows.navigator->BitBtnSee->click();
    QCOMPARE(watch.seen(), 1);
    QVERIFY(!QApplication::overrideCursor());
}

void NavigatorCommandsTest::relatedListIsSortedAndLocatesTheChosenEntry() {
    SmallClassification small(referringClassification());
    QCOMPARE(small.error, "");
    Windows windows(small.workstation);
    QTreeWidget* tree = windows.navigator->UdcTreeView;
    QListWidget* list = windows.related->SubCheckListBox;

    // Each row: the entry chosen in the window (by its text) and the node then selected.
    const QList<std::pair<QString, QString>> choices = {
        {QStringLiteral("3.1 подраздел"), QStringLiteral("3.1")},  // below the closed 3
        {QStringLiteral("2 Два"), QStringLiteral("2")},            // listed first, referred to second
        {QStringLiteral("3 см. также"), QStringLiteral("3")},
    };
    for (const auto& [entry, located] : choices) {
        tree->setCurrentItem(windows.node("1"));
        QStringList shown;
        QString caption, okCaption;
        int currentAtStart = -2;
        ModalWatch watch([&, entry = entry](QWidget* modal) {
            QCOMPARE(modal, windows.related.data());
            shown = listTexts(list);
            caption = modal->windowTitle();
            okCaption = windows.related->BitBtnExit->text();
            currentAtStart = list->currentRow();
            const QList<QListWidgetItem*> found = list->findItems(entry, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            list->setCurrentItem(found.front());
            windows.related->BitBtnExit->click();
        });
        windows.navigator->BitBtnSee->click();
        QCOMPARE(watch.seen(), 1);
        // Sorted by text; the reference without ^b is left out, the one without texts
        // shows the referenced heading, and every entry comes unmarked.
        QCOMPARE(shown, QStringList({QStringLiteral("2 Два"), QStringLiteral("3 см. также"),
                                     QStringLiteral("3.1 подраздел"), QStringLiteral("ZZ нет такого")}));
        QCOMPARE(caption, QStringLiteral("m734 - 1 Один"));
        QCOMPARE(okCaption, QStringLiteral("m735"));
        QCOMPARE(currentAtStart, -1);
        QCOMPARE(notationOfNode(tree->currentItem()), located);
        for (int i = 0; i < list->count(); ++i) QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
        // The entries carry the positions of their notations in the order of the references.
        const NavigatorTables& tables = windows.navigator->tables();
        QCOMPARE(tables.RelatedIndexes.count(), 4);
        QCOMPARE(tables.RelatedIndexes.text(0), "3");
        QCOMPARE(tables.RelatedIndexes.text(1), "2");
    }
    QVERIFY(windows.node("3")->isExpanded());

    QVERIFY(!QApplication::overrideCursor());
}

void NavigatorCommandsTest::okAtOnceLocatesTheFirstSynonymButNoSeeReference() {
    SmallClassification small(referringClassification());
    QCOMPARE(small.error, "");
    Windows windows(small.workstation);
    QTreeWidget* tree = windows.navigator->UdcTreeView;
    QListWidget* list = windows.related->SubCheckListBox;
    QStringList shown;
    ModalWatch watch([&](QWidget* modal) {
        shown = listTexts(list);
        static_cast<TTesSubTerm*>(modal)->BitBtnExit->click();
    });

    // The synonyms of a tree node join ^c before ^a; the first sorted entry is current.
    tree->setCurrentItem(windows.node("2"));
    windows.navigator->BitBtnSinonim->click();
    QCOMPARE(watch.seen(), 1);
    QCOMPARE(shown, QStringList({QStringLiteral("1 перв"), QStringLiteral("3 СА")}));
    QCOMPARE(notationOfNode(tree->currentItem()), QStringLiteral("1"));

    // The see references offer no entry: OK does nothing.
    windows.navigator->BitBtnSee->click();
    QCOMPARE(watch.seen(), 2);
    QCOMPARE(notationOfNode(tree->currentItem()), QStringLiteral("1"));
}

void NavigatorCommandsTest::relatedListOfAnIndexListEntry() {
    SmallClassification small(referringClassification());
    QCOMPARE(small.error, "");
    Windows windows(small.workstation);
    TTesForm* form = windows.navigator;
    form->tables().FoundMfnList = {small.mfn("2"), small.mfn("1"), small.mfn("3")};
    form->FillIndexList();
    QCOMPARE(form->PageControlUdc->currentWidget(), form->TabSheetCheckBox);
    QListWidget* list = windows.related->SubCheckListBox;

    // On the index list the synonyms join ^a before ^c; OK on the second entry shows 3.
    form->TesCheckListBox->setCurrentRow(0);
    QStringList shown;
    ModalWatch watch([&](QWidget*) {
        shown = listTexts(list);
        list->setCurrentRow(1);
        windows.related->BitBtnExit->click();
    });
    form->BitBtnSinonim->click();
    QCOMPARE(watch.seen(), 1);
    QCOMPARE(shown, QStringList({QStringLiteral("1 перв"), QStringLiteral("3 АС")}));
    QCOMPARE(form->PageControlUdc->currentWidget(), form->TabSheetTree);
    QCOMPARE(notationOfNode(form->UdcTreeView->currentItem()), QStringLiteral("3"));

    // An entry without references of the kind, and no current entry: nothing opens.
    form->PageControlUdc->setCurrentWidget(form->TabSheetCheckBox);
    form->TesCheckListBox->setCurrentRow(1);  // 1: see references only
    form->BitBtnSinonim->click();
    form->TesCheckListBox->setCurrentRow(2);  // 3: none
    form->BitBtnSee->click();
    form->TesCheckListBox->setCurrentItem(nullptr);
    form->BitBtnSee->click();
    QCOMPARE(watch.seen(), 1);
}

void NavigatorCommandsTest::relatedMarksChooseAtOnceAndStayOnCancel() {
    SmallClassification small(referringClassification());
    QCOMPARE(small.error, "");
    Windows windows(small.workstation);
    TTesForm* form = windows.navigator;
    QListWidget* selected = windows.selected->SelectListBox;
    form->tables().FoundMfnList = {small.mfn("2"), small.mfn("3")};
    form->FillIndexList();
    form->LocateIndex("1");
    QListWidget* list = windows.related->SubCheckListBox;
    auto entry = [list](const char* text) {
        return list->findItems(QString::fromUtf8(text), Qt::MatchExactly).value(0);
    };

    {
        ModalWatch watch([&](QWidget* modal) {
            // The reader ticks 2 and ZZ, which has no index, then leaves with Escape.
            entry("2 Два")->setCheckState(Qt::Checked);
            entry("ZZ нет такого")->setCheckState(Qt::Checked);
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        form->BitBtnSee->click();
        QCOMPARE(watch.seen(), 1);
    }
    QVERIFY(!windows.related->isVisible());
    // Chosen at once, and kept: the selected list, the index list, the tree and the counter.
    QCOMPARE(form->chosen().notations().count(), 1);
    QCOMPARE(form->chosen().notations().text(0), "2");
    QCOMPARE(listTexts(selected), QStringList{QStringLiteral("2 Два")});
    QCOMPARE(selected->item(0)->data(Qt::UserRole).toInt(), small.mfn("2"));
    QCOMPARE(form->TesCheckListBox->item(0)->checkState(), Qt::Checked);
    QCOMPARE(form->TesCheckListBox->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(windows.node("2")->checkState(0), Qt::Checked);
    QCOMPARE(form->ButtonSelected->text(), QStringLiteral("m(1)"));
    QCOMPARE(notationOfNode(form->UdcTreeView->currentItem()), QStringLiteral("1"));  // nothing located

    // Shown again, the chosen entry comes marked; unticking it there unchooses it.
    ModalWatch again([&](QWidget* modal) {
        QCOMPARE(entry("2 Два")->checkState(), Qt::Checked);
        QCOMPARE(entry("ZZ нет такого")->checkState(), Qt::Unchecked);
        list->setCurrentItem(entry("2 Два"));
        windows.related->SubCheckListBoxDblClick();
        static_cast<TTesSubTerm*>(modal)->BitBtnIgnore->click();
    });
    form->BitBtnSee->click();
    QCOMPARE(again.seen(), 1);
    QVERIFY(form->chosen().notations().empty());
    QCOMPARE(selected->count(), 0);
    QCOMPARE(form->TesCheckListBox->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(windows.node("2")->checkState(0), Qt::Unchecked);
    QCOMPARE(form->ButtonSelected->text(), QStringLiteral("m(0)"));
}

void NavigatorCommandsTest::checkAllMarksAndUnmarksEveryEntry() {
    SmallClassification small(referringClassification());
    QCOMPARE(small.error, "");
    Windows windows(small.workstation);
    TTesForm* form = windows.navigator;
    QListWidget* list = windows.related->SubCheckListBox;
    QPushButton* checkAll = windows.related->SpeedButtonCheck;
    form->UdcTreeView->setCurrentItem(windows.node("1"));
    QStringList chosenDown, chosenUp;
    QList<Qt::CheckState> marksDown, marksUp;
    auto run = [&](QWidget* modal) {
        auto marks = [list] {
            QList<Qt::CheckState> states;
            for (int i = 0; i < list->count(); ++i) states << list->item(i)->checkState();
            return states;
        };
        auto chosen = [form] {
            QStringList texts;
            for (int i = 0; i < form->chosen().notations().count(); ++i) {
                texts << QString::fromStdString(form->chosen().notations().text(i));
            }
            return texts;
        };
        checkAll->click();
        QVERIFY(checkAll->isChecked());
        marksDown = marks();
        chosenDown = chosen();
        checkAll->click();
        QVERIFY(!checkAll->isChecked());
        marksUp = marks();
        chosenUp = chosen();
        checkAll->click();  // down again: the window closes with it down
        modal->close();
    };
    {
        ModalWatch watch(run);
        form->BitBtnSee->click();
        QCOMPARE(watch.seen(), 1);
    }
    QCOMPARE(marksDown, QList<Qt::CheckState>(4, Qt::Checked));
    QCOMPARE(chosenDown, QStringList({"2", "3", "3.1"}));  // ZZ has no index to choose
    QCOMPARE(marksUp, QList<Qt::CheckState>(4, Qt::Unchecked));
    QCOMPARE(chosenUp, QStringList());
    QCOMPARE(windows.selected->SelectListBox->count(), 3);
    QCOMPARE(form->ButtonSelected->text(), QStringLiteral("m(3)"));

    // A new list starts with the button up.
    ModalWatch again([&](QWidget* modal) {
        QVERIFY(!checkAll->isChecked());
        modal->close();
    });
    form->BitBtnSee->click();
    QCOMPARE(again.seen(), 1);
}

// ---- Fragment selection and the tabs ---------------------------------------------------

void NavigatorCommandsTest::fragmentButtonRunsTheSearchWindowAndFillsTheList() {
    SmallClassification small(referringClassification());
    QCOMPARE(small.error, "");
    Windows windows(small.workstation);
    TTesForm* form = windows.navigator;
    StandInSearch search(form);

    // The second search type wants "0" in the key field; a query run fills FoundMfnList.
    search.types->setCurrentIndex(1);
    QString keyWhenShown;
    {
        ModalWatch watch([&](QWidget* modal) {
            QCOMPARE(modal, search.dialog);
            keyWhenShown = search.key->text();
            form->tables().FoundMfnList = {small.mfn("3"), small.mfn("1")};
            search.dialog->accept();
        });
        form->BitBtnEnter->click();
        QCOMPARE(watch.seen(), 1);
    }
    QCOMPARE(keyWhenShown, QStringLiteral("0"));
    QCOMPARE(listTexts(form->TesCheckListBox), QStringList({QStringLiteral("3 Три"), QStringLiteral("1 Один")}));
    QCOMPARE(form->TesCheckListBox->currentRow(), 0);
    QVERIFY(form->tables().FoundMfnList.empty());
    QCOMPARE(form->PageControlUdc->currentWidget(), form->TabSheetCheckBox);

    // Another type leaves the key alone; a query that found nothing leaves the list as
    // the search window left it.
    search.types->setCurrentIndex(2);
    search.key->setText(QStringLiteral("ТРИ"));
    ModalWatch empty([&](QWidget*) {
        form->TesCheckListBox->clear();  // as every query run does
        search.dialog->reject();
    });
    form->BitBtnEnter->click();
    QCOMPARE(empty.seen(), 1);
    QCOMPARE(search.key->text(), QStringLiteral("ТРИ"));
    QCOMPARE(form->TesCheckListBox->count(), 0);
}

void NavigatorCommandsTest::tabsOpenTheSearchOnlyWhenTheReaderAsks() {
    SmallClassification small(referringClassification());
    QCOMPARE(small.error, "");
    Windows windows(small.workstation);
    TTesForm* form = windows.navigator;
    StandInSearch search(form);
    QTabWidget* tabs = form->PageControlUdc;
    int opened = 0;
    ModalWatch watch([&](QWidget*) {
        ++opened;
        form->tables().FoundMfnList = {small.mfn("2")};
        search.dialog->accept();
    });

    // The navigator's own switches of tab open nothing: filling the list, locating.
    form->tables().FoundMfnList = {small.mfn("1")};
    form->FillIndexList();
    form->LocateIndex("3");
    form->TreeInitBitBtnClick();  // empties the list and shows the tree
    QCOMPARE(tabs->currentWidget(), form->TabSheetTree);
    QTest::qWait(20);
    QCOMPARE(opened, 0);

    // The reader's switch to the empty list opens the search window.
    tabs->setCurrentWidget(form->TabSheetCheckBox);
    QTRY_COMPARE(opened, 1);
    QTRY_COMPARE(listTexts(form->TesCheckListBox), QStringList{QStringLiteral("2 Два")});

    // Back on the tree, the marks follow the chosen indexes; then to the list, which is
    // not empty: no search.
    form->chosen().choose("2", "2 Два", 0);
    QCOMPARE(windows.node("2")->checkState(0), Qt::Checked);
    {
        const QSignalBlocker quiet(form->UdcTreeView);
        windows.node("2")->setCheckState(0, Qt::Unchecked);
    }
    tabs->setCurrentWidget(form->TabSheetTree);
    QCOMPARE(windows.node("2")->checkState(0), Qt::Checked);
    tabs->setCurrentWidget(form->TabSheetCheckBox);
    QTest::qWait(20);
    QCOMPARE(opened, 1);
}

// ---- The selected indexes --------------------------------------------------------------

void NavigatorCommandsTest::selectedButtonNeedsAChosenIndex() {
    SmallClassification small(referringClassification());
    Windows windows(small.workstation);
    ModalWatch watch;
    windows.navigator->ButtonSelected->click();
    QCOMPARE(watch.seen(), 0);
    windows.navigator->UdcTreeView->setCurrentItem(windows.node("1"));
    windows.node("1")->setCheckState(0, Qt::Checked);  // the reader's tick
    windows.navigator->ButtonSelected->click();
    QCOMPARE(watch.seen(), 1);
}

// The classification of 1, 1.1 and 2, with 1, 1.1 and 2 chosen in the tree; the
// selected-indexes window shown, with answer run in it.
struct ThreeChosen {
    ThreeChosen()
        : small({indexRecord({{3, "."}, {12, "1"}, {12, "2"}}), indexRecord({{3, "1"}, {2, "Один"}, {12, "1.1"}}),
                 indexRecord({{3, "1.1"}, {2, "Один и один"}}), indexRecord({{3, "2"}, {2, "Два"}})}),
          windows(small.workstation) {
        windows.node("1")->setExpanded(true);
        for (const char* notation : {"2", "1.1", "1"}) windows.node(notation)->setCheckState(0, Qt::Checked);
        windows.navigator->tables().FoundMfnList = {small.mfn("2"), small.mfn("1.1")};
        windows.navigator->FillIndexList();
    }
    SmallClassification small;
    Windows windows;
};

void NavigatorCommandsTest::notationsAsOneLineReadyToCopy() {
    ThreeChosen three;
    TSelForm* window = three.windows.selected;
    QGuiApplication::clipboard()->clear();
    QString line, copied, selectedText, copyText;
    bool shown = false, focused = false;
    int current = -2;
    ModalWatch watch([&](QWidget* modal) {
        current = window->SelectListBox->currentRow();
        window->SpeedButtonIndex->click();
        line = window->EditIndex->text();
        shown = window->EditIndex->isVisible();
        // The line is the window's focus: it has the keyboard whenever the window is active,
        // which the platform decides in its own time.
        focused = window->focusWidget() == window->EditIndex;
        selectedText = window->EditIndex->selectedText();
        // The copy button at the line's right end.
        QToolButton* copy = nullptr;
        for (QToolButton* button : window->EditIndex->findChildren<QToolButton*>()) {
            if (button->defaultAction() == window->CopyLineAction && button->isVisible()) copy = button;
        }
        QVERIFY(copy);
        copyText = copy->toolTip();
        window->EditIndex->deselect();
        QTest::mouseClick(copy, Qt::LeftButton);
        copied = QGuiApplication::clipboard()->text();
        window->SpeedButtonIndex->click();  // up: the line goes
        shown = shown && !window->EditIndex->isVisible();
        modal->close();
    });
    three.windows.navigator->ButtonSelected->click();
    QCOMPARE(watch.seen(), 1);
    QCOMPARE(current, 0);
    QCOMPARE(copyText, QStringLiteral("m196"));
    QCOMPARE(line, QStringLiteral(" 1 1.1 2 "));
    QVERIFY(shown);
    QVERIFY(focused);
    QCOMPARE(selectedText, line);
    QCOMPARE(copied, line);
}

void NavigatorCommandsTest::deletingSelectedEntries() {
    ThreeChosen three;
    TTesForm* form = three.windows.navigator;
    TSelForm* window = three.windows.selected;
    QListWidget* list = window->SelectListBox;
    QCOMPARE(form->TesCheckListBox->item(0)->checkState(), Qt::Checked);  // 2, chosen before the fill
    window->SpeedButtonIndex->click();
    const QString line = window->EditIndex->text();

    // The last entry: the one before it becomes current; its marks go everywhere.
    list->setCurrentRow(2);
    window->BitBtnDel->click();
    QCOMPARE(listTexts(list), QStringList({QStringLiteral("1 Один"), QStringLiteral("1.1 Один и один")}));
    QCOMPARE(list->currentRow(), 1);
    QVERIFY(!form->chosen().notations().contains("2"));
    QCOMPARE(form->TesCheckListBox->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(three.windows.node("2")->checkState(0), Qt::Unchecked);
    QCOMPARE(form->ButtonSelected->text(), QStringLiteral("m(2)"));
    QCOMPARE(window->EditIndex->text(), line);  // the line stays as it was shown
    QVERIFY(window->SpeedButtonIndex->isChecked());

    // The Delete key deletes the current entry, and does nothing without one.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(listTexts(list), QStringList{QStringLiteral("1.1 Один и один")});
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(three.windows.node("1")->checkState(0), Qt::Unchecked);
    QCOMPARE(three.windows.node("1.1")->checkState(0), Qt::Checked);
    list->setCurrentItem(nullptr);
    QTest::keyClick(list, Qt::Key_Delete);
    window->BitBtnDel->click();
    QCOMPARE(list->count(), 1);

    // The only entry: the list empties and the line goes with the button.
    list->setCurrentRow(0);
    window->BitBtnDel->click();
    QCOMPARE(list->count(), 0);
    QVERIFY(form->chosen().notations().empty());
    QCOMPARE(form->TesCheckListBox->item(1)->checkState(), Qt::Unchecked);
    QVERIFY(!window->EditIndex->isVisibleTo(window));
    QCOMPARE(window->EditIndex->text(), QString());
    QVERIFY(!window->SpeedButtonIndex->isChecked());
    QCOMPARE(form->ButtonSelected->text(), QStringLiteral("m(0)"));
    // Nothing to show: the button stays up.
    window->SpeedButtonIndex->click();
    QVERIFY(!window->SpeedButtonIndex->isChecked());
    QVERIFY(!window->EditIndex->isVisibleTo(window));
}

void NavigatorCommandsTest::deletingAllSelectedEntries() {
    ThreeChosen three;
    TTesForm* form = three.windows.navigator;
    TSelForm* window = three.windows.selected;
    window->SpeedButtonIndex->click();
    window->BitBtnDELALL->click();
    QCOMPARE(window->SelectListBox->count(), 0);
    QVERIFY(form->chosen().notations().empty());
    for (int i = 0; i < form->TesCheckListBox->count(); ++i) {
        QCOMPARE(form->TesCheckListBox->item(i)->checkState(), Qt::Unchecked);
    }
    for (const char* notation : {"1", "1.1", "2"}) QCOMPARE(three.windows.node(notation)->checkState(0), Qt::Unchecked);
    QVERIFY(!window->EditIndex->isVisibleTo(window));
    QVERIFY(!window->SpeedButtonIndex->isChecked());
    QCOMPARE(form->ButtonSelected->text(), QStringLiteral("m(0)"));
    // Chosen again afterwards, an index comes back once.
    three.windows.node("1")->setCheckState(0, Qt::Checked);
    QCOMPARE(listTexts(window->SelectListBox), QStringList{QStringLiteral("1 Один")});
}

void NavigatorCommandsTest::theDeleteKeyWhateverTheModifiers_data() {
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("alone") << Qt::KeyboardModifiers(Qt::NoModifier);
    QTest::newRow("on the keypad") << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("with Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("with Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void NavigatorCommandsTest::theDeleteKeyWhateverTheModifiers() {
    QFETCH(Qt::KeyboardModifiers, modifiers);
    ThreeChosen three;
    QListWidget* list = three.windows.selected->SelectListBox;
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Delete, modifiers);
    QCOMPARE(listTexts(list), QStringList({QStringLiteral("1 Один"), QStringLiteral("2 Два")}));
    QCOMPARE(list->currentRow(), 1);
    QVERIFY(!three.windows.navigator->chosen().notations().contains("1.1"));
    QCOMPARE(three.windows.navigator->ButtonSelected->text(), QStringLiteral("m(2)"));
}

// ---- Record contents and the database description ---------------------------------------

// Runs command and returns the record-content window's caption and lines as it was shown
// (an empty caption when it was not).
struct Shown {
    QString caption;
    QStringList lines;
    int caret = -1;
};
Shown showContents(TFormUdcMsg* window, const std::function<void()>& command) {
    Shown shown;
    ModalWatch watch([&](QWidget* modal) {
        if (modal != window) {
            modal->close();
            return;
        }
        shown.caption = modal->windowTitle();
        shown.lines = lines(window->RichEditUDC);
        shown.caret = window->RichEditUDC->textCursor().position();
        modal->close();
    });
    command();
    return shown;
}

void NavigatorCommandsTest::recordContentsOfAnIndexOnTheSample() {
    Windows windows(sample_);
    TTesForm* form = windows.navigator;
    form->LocateIndex("004.738.52");
    const Shown fromTree = showContents(windows.contents, [form] { form->ButtonRec->click(); });
    QCOMPARE(fromTree.caption, form->ButtonRec->text());
    QVERIFY(!fromTree.caption.startsWith(QLatin1Char('@')));
    QVERIFY2(fromTree.lines.contains(QStringLiteral("Индекс УДК: 004.738.52")), qPrintable(fromTree.lines.join('|')));
    QVERIFY(fromTree.lines.contains(QStringLiteral("Заголовок: Поиск и просмотр документов в сети")));
    QCOMPARE(fromTree.caret, 0);

    // From the pop-up menu on the index list: the same caption, the entry's records.
    form->tables().FoundMfnList = {
        ClassificationReader(sample_.databases.space1, sample_.settings).lookUpIndex("531").mfn};
    form->FillIndexList();
    const Shown fromList = showContents(windows.contents, [form] { form->FullDiscr->trigger(); });
    QCOMPARE(fromList.caption, form->ButtonRec->text());
    QVERIFY(fromList.lines.contains(QStringLiteral("Индекс УДК: 531")));
    // The reference texts lose their angle brackets.
    QVERIFY2(fromList.lines.contains(QStringLiteral("см. 621.01 ср. Прикладная механика")),
             qPrintable(fromList.lines.join('|')));
    for (const QString& line : fromList.lines) QVERIFY(!line.contains(QLatin1Char('<')) && !line.contains("  "));
    QVERIFY(!QApplication::overrideCursor());
}

void NavigatorCommandsTest::recordContentsNeedAnIndexAtHand() {
    Windows windows(sample_);
    TTesForm* form = windows.navigator;
    ModalWatch watch;
    form->UdcTreeView->setCurrentItem(nullptr);
    form->ButtonRec->click();
    form->PageControlUdc->setCurrentWidget(form->TabSheetCheckBox);
    form->ButtonRec->click();
    QCOMPARE(watch.seen(), 0);
    QVERIFY(!QApplication::overrideCursor());
}

void NavigatorCommandsTest::recordContentsShowEveryPostingCleanedAndCut() {
    SmallClassification small({
        indexRecord({{3, "."}, {12, "X"}, {12, "L"}}),
        indexRecord({{3, "X"}, {2, "Первая  <запись>"}}),
        indexRecord({{3, "L"}, {2, std::string(5000, 'w')}}),
        indexRecord({{3, "X"}, {2, "Вторая"}}),
        indexRecord({{3, "X"}, {2, ">Третья<"}}),
    });
    QCOMPARE(small.error, "");
    Windows windows(small.workstation);
    TTesForm* form = windows.navigator;
    form->UdcTreeView->setCurrentItem(windows.node("X"));
    const Shown three = showContents(windows.contents, [form] { form->ButtonRec->click(); });
    QCOMPARE(three.lines,
             QStringList({QStringLiteral("X Первая запись"), QStringLiteral("X Вторая"), QStringLiteral("X Третья")}));
    QCOMPARE(three.caption, QStringLiteral("m720"));

    form->UdcTreeView->setCurrentItem(windows.node("L"));
    const Shown cut = showContents(windows.contents, [form] { form->ButtonRec->click(); });
    QCOMPARE(cut.lines, QStringList({QStringLiteral("L ") + QString(3998, QLatin1Char('w')), QString(1002, 'w')}));
}

void NavigatorCommandsTest::databaseDescriptionOnTheSample() {
    Windows windows(sample_);
    TTesForm* form = windows.navigator;
    const Shown shown = showContents(windows.contents, [form] { form->ButtonBD->click(); });
    QCOMPARE(shown.caption, form->ButtonBD->text());
    QCOMPARE(shown.lines.value(0), QStringLiteral("Универсальная десятичная классификация: учебная база данных"));
    // The titles of the eight description records, in order.
    int at = 0;
    for (const char* title :
         {"Состав базы", "Структура записи индекса", "Поисковые термины", "Работа с деревом классификации",
          "Ссылки между индексами", "Поиск фрагмента классификации", "Сведения о выпуске"}) {
        const int found = static_cast<int>(shown.lines.indexOf(QString::fromUtf8(title), at));
        QVERIFY2(found > at, title);
        at = found;
    }
    QVERIFY(!shown.lines.join(QString()).contains(QStringLiteral("Индекс УДК")));  // no index record
    QCOMPARE(shown.caret, 0);
    QVERIFY(!QApplication::overrideCursor());
}

void NavigatorCommandsTest::aFormatThatCannotBeLoadedShowsNoWindow() {
    SmallClassification small({indexRecord({{3, "."}, {12, "1"}}), indexRecord({{3, "1"}, {2, "Один"}})},
                              /*withFormat=*/false);
    QCOMPARE(small.error, "");
    Windows windows(small.workstation);
    TTesForm* form = windows.navigator;
    form->UdcTreeView->setCurrentItem(windows.node("1"));
    ModalWatch watch;
    form->ButtonRec->click();
    form->ButtonBD->click();
    QCOMPARE(watch.seen(), 0);
    QVERIFY(!QApplication::overrideCursor());

    // A record 1 that shows nothing: no description either, but record contents open.
    std::ofstream(small.directory.path("UDC.pft"), std::ios::binary) << "v2\r\n";
    form->ButtonBD->click();
    QCOMPARE(watch.seen(), 0);
    form->ButtonRec->click();
    QCOMPARE(watch.seen(), 1);
}

void NavigatorCommandsTest::aLargeTextShowsWhole() {
    // Ten megabytes in lines of 4000 characters: the window takes them all at once.
    RecordContents::Text text;
    const std::string piece(RecordContents::kLinePiece, 'x');
    while (text.size < (size_t{10} << 20)) RecordContents::appendLines(piece + "\r\n" + "y", &text);
    text.cut = true;
    Windows windows(sample_);
    windows.contents->setContents(QStringLiteral("Записи"), text);
    QPlainTextEdit* edit = windows.contents->RichEditUDC;
    QCOMPARE(edit->blockCount(), static_cast<int>(text.lines.size()) + 1);
    QCOMPARE(edit->document()->lastBlock().text(),
             QStringLiteral("Текст слишком велик для окна: остальные записи не показаны"));
    QCOMPARE(edit->textCursor().position(), 0);
    QCOMPARE(windows.contents->windowTitle(), QStringLiteral("Записи"));
    windows.contents->show();
    QVERIFY(QTest::qWaitForWindowExposed(windows.contents));
    QVERIFY(!windows.contents->grab().isNull());
    windows.contents->close();
}

void NavigatorCommandsTest::closingTheNavigatorFreesItsTables() {
    auto windows = std::make_unique<Windows>(sample_);
    QPointer<TTesForm> form = windows->navigator;
    QVERIFY(form->tables().IndexTable.count() > 0);
    form->chosen().choose("1", "1 Один", 0);
    QVERIFY(form->close());
    QCOMPARE(form->tables().IndexTable.count(), 0);
    QVERIFY(form->chosen().notations().empty());
    QVERIFY(form->tables().StartNodes.empty());
    QTRY_VERIFY(form.isNull());
}

// The selected indexes as one line, the record contents of an index and the database's
// description on the sample of each language.
void NavigatorCommandsTest::screenshots() {
    testing::inEachLanguage([](const std::string& language) {
        Workstation sample;
        QVERIFY(testing::openSample(sample, language));
        Windows windows(sample);
        TTesForm* form = windows.navigator;
        for (const char* notation : {"004.738.52", "53.08", "94"}) {
            form->LocateIndex(notation);
            form->UdcTreeView->currentItem()->setCheckState(0, Qt::Checked);
        }
        // Each command's modal window saved as name.
        const auto save = [&](const QString& name, const std::function<void()>& command) {
            bool saved = false;
            ModalWatch watch([&](QWidget* modal) {
                if (modal == windows.selected) windows.selected->SpeedButtonIndex->click();
                saved = testing::saveScreenshot(modal, name, language);
                modal->close();
            });
            command();
            QVERIFY2(saved, qPrintable(name));
        };
        save(QStringLiteral("selected_indexes_line"), [form] { form->ButtonSelected->click(); });
        save(QStringLiteral("record_contents"), [form] { form->ButtonRec->click(); });
        save(QStringLiteral("database_description"), [form] { form->ButtonBD->click(); });
    });
}

QTEST_MAIN(NavigatorCommandsTest)
#include "navigator_commands_test.moc"
