// The number window on the sample classification: a UDC number typed into it read into
// its parts with their classes and headings, its errors with their columns, a part's class
// shown in the navigator's tree, and the selected-indexes window's line read in it.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "base/databases.h"
#include "classification/tests/classification_fixture.h"
#include "shell/translations.h"
#include "shell/workstation.h"
#include "tests/window_test_support.h"
#include "udc/navigator_window.h"
#include "udc/number_window.h"
#include "udc/selected_indexes_window.h"

using namespace veskoudc;
using vesko::classification::analyseNotation;
using vesko::classification::NotationAnalysis;
using vesko::classification::NotationMessage;

namespace {

// The navigator over the sample with its selected-indexes and number windows, as start-up
// makes them.
struct Windows {
    // The navigator is made first because the selected-indexes and number windows are both given
    // it when they are built; only the selected-indexes window is passed as a companion, and the
    // other two places are left null.
    explicit Windows(Workstation& workstation)
        : navigator(new TTesForm(workstation)),
          selected(new TSelForm(workstation, navigator)),
          number(new TNumberForm(workstation, navigator)) {
        navigator->setCompanionWindows(selected, nullptr, nullptr);
        navigator->setNumberWindow(number);
        navigator->show();
        // The tree is built once the navigator is shown, so that LocateIndex and the number
        // window's locate button have nodes to find.
        navigator->BuildTree();
    }
    // Only the navigator is deleted by hand; the other two windows are held in QPointer, which
    // reads null once its window has been destroyed, and deleting the null that data() gives back
    // does nothing.
    ~Windows() { delete navigator.data(); }
    QPointer<TTesForm> navigator;
    QPointer<TSelForm> selected;
    QPointer<TNumberForm> number;
};

// The rows of the parts tree, depth first: "kind | text | class | heading", indented by
// two blanks a level.
QStringList rows(const QTreeWidgetItem* parent, int depth = 0) {
    // Each row is written before its children, so a child follows its parent directly, one level
    // deeper: in the "place and time" case the combined class 94(470) follows 94 with two blanks
    // before it.
    QStringList found;
    for (int i = 0; i < parent->childCount(); ++i) {
        const QTreeWidgetItem* row = parent->child(i);
        found << QString(2 * depth, QLatin1Char(' ')) + row->text(TNumberForm::KindColumn) + " | " +
                     row->text(TNumberForm::TextColumn) + " | " + row->text(TNumberForm::ClassColumn) + " | " +
                     row->text(TNumberForm::HeadingColumn);
        found << rows(row, depth + 1);
    }
    return found;
}

// Starts at the invisible root, so top-level parts have depth 0 and no indent.
QStringList rows(QTreeWidget* tree) { return rows(tree->invisibleRootItem()); }

QTreeWidgetItem* rowWithText(QTreeWidget* tree, const QString& text) {
    // Searches every level of the parts tree, but only the text column and only exact matches:
    // "(470" finds the unclosed place part and not "(470)". When several rows match, the first
    // that findItems returns is taken; when none match, the result is null.
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, TNumberForm::TextColumn);
    return found.isEmpty() ? nullptr : found.front();
}

QString notationOfCurrentNode(TTesForm* navigator) {
    const QTreeWidgetItem* node = navigator->UdcTreeView->currentItem();
    // The notation is the text of column 0 up to its first blank, so a node showing "159.9"
    // followed by its heading gives "159.9". With no current node the result is an empty string,
    // and the comparisons that use it fail without crashing.
    return node ? node->text(0).section(QLatin1Char(' '), 0, 0) : QString();
}

QStringList listTexts(QListWidget* list) {
    QStringList texts;
    // The texts are kept in list order, so a comparison also checks the order of the messages.
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

}  // namespace

class NumberWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void typedNumberShowsItsParts_data();
    void typedNumberShowsItsParts();
    void errorsShowTheirColumnAndMarkTheirPart();
    void aPartLocatesItsClassInTheTree();
    void theNavigatorOpensTheWindow();
    void withoutTheClassificationPartsHaveNoClasses();
    void theSelectedIndexesLineIsReadAndMarked();
    void problemsInEnglishAreTheAnalysersWords_data();
    void problemsInEnglishAreTheAnalysersWords();
    void screenshots();

private:
    // One workstation on the sample, opened once for the whole run and shared by every test except
    // the one that needs nothing opened and the screenshots, which open their own.
    Workstation sample_;
};

void NumberWindowTest::initTestCase() {
    // The default locale is set to Russian before anything opens, and the expected texts
    // throughout are the Russian ones.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // If the sample databases do not open, initTestCase fails and none of the tests run.
    QVERIFY(testing::openSampleDatabases(sample_.settings, &sample_.databases, testing::sampleDataDirectory().toStdString()));
}

void NumberWindowTest::cleanupTestCase() { closeDatabases(&sample_.databases); }

// Each expected row uses the format of rows(). Signs such as "/" and ":" name no class and show
// empty class and heading columns, while "1.1" shows its ".1" part with no class and the heading
// "нет в классификации".
void NumberWindowTest::typedNumberShowsItsParts_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("place and time") << QStringLiteral("94(470)\"1941/1945\"")
                                    << QStringList{
                                           "основной номер | 94 | 94 | Всеобщая история по странам и эпохам",
                                           "  составной класс |  | 94(470) | История России",
                                           "определитель места | (470) | (470) | Россия. Европейская часть",
                                           "определитель времени | \"1941/1945\" | \"1941/1945\" | Великая Отечественная война",
                                           "  определитель времени | 1941 | \"19\" | XX век",
                                           "  знак распространения | / |  | ",
                                           "  определитель времени | 1945 | \"19\" | XX век",
                                       };
    QTest::newRow("relation") << QStringLiteral("37.015.3:159.9")
                              << QStringList{
                                     "основной номер | 37 | 37 | Образование. Воспитание. Обучение педагогика . Школа и вуз",
                                     "  составной класс |  | 37.015 | Педагогические науки",
                                     "специальный определитель с точкой | .015.3 | 37.015 | Педагогические науки",
                                     "знак отношения | : |  | ",
                                     "основной номер | 159.9 | 159.9 | Психология наука о психике",
                                 };
    // A special auxiliary found with the class that has it; a form after it.
    QTest::newRow("special hyphen and form") << QStringLiteral("821.161.1-31(075.8)")
                                             << QStringList{
                                                    "основной номер | 821.161.1 | 821.161.1 | Русская литература",
                                                    "  составной класс |  | 821.161.1-3 | Русская проза",
                                                    "специальный определитель с дефисом | -31 | 821.161.1-3 | Русская проза",
                                                    "определитель формы | (075.8) | (075.8) | Учебники для высшей школы",
                                                };
    QTest::newRow("no such class") << QStringLiteral("1.1")
                                   << QStringList{
                                          "основной номер | 1 | 1 | Философия. Психология",
                                          "специальный определитель с точкой | .1 |  | нет в классификации",
                                      };
}

// Each row builds fresh windows over the shared sample, so no text or selection carries over from
// an earlier row.
void NumberWindowTest::typedNumberShowsItsParts() {
    QFETCH(QString, number);
    QFETCH(QStringList, expected);
    Windows windows(sample_);
    TNumberForm* window = windows.number;
    window->show();
    // Typed character by character: the parts follow every key.
    QTest::keyClicks(window->NumberEdit, number);
    QCOMPARE(window->NumberEdit->text(), number);
    QCOMPARE(rows(window->PartsTree), expected);
    // None of these numbers gives a message, not even "1.1": its missing class appears only in its
    // row.
    QCOMPARE(window->MessageList->count(), 0);
    // The label about missing classes stays hidden while the classification is open.
    QVERIFY(!window->NoClassesLabel->isVisibleTo(window));

    // Emptied, the window shows nothing.
    window->NumberEdit->clear();
    QCOMPARE(window->PartsTree->topLevelItemCount(), 0);
}

void NumberWindowTest::errorsShowTheirColumnAndMarkTheirPart() {
    Windows windows(sample_);
    TNumberForm* window = windows.number;
    window->show();
    // The "(" is the third character, so the message names column 3, counted from 1.
    QTest::keyClicks(window->NumberEdit, QStringLiteral("94(470"));
    QCOMPARE(listTexts(window->MessageList),
             QStringList{QStringLiteral("Ошибка в столбце 3: скобка «(» не закрыта")});
    QVERIFY(window->MessageList->isVisibleTo(window));
    // The place that the open bracket begins is marked, the main number is not.
    const QTreeWidgetItem* place = rowWithText(window->PartsTree, QStringLiteral("(470"));
    QVERIFY(place);
    // The error mark is kept as data under ErrorRole in column 0 of the row.
    QVERIFY(place->data(0, TNumberForm::ErrorRole).toBool());
    QVERIFY(place->toolTip(TNumberForm::TextColumn).startsWith(QStringLiteral("Ошибка в столбце 3")));
    QVERIFY(!rowWithText(window->PartsTree, QStringLiteral("94"))->data(0, TNumberForm::ErrorRole).toBool());

    // A double click on the message selects the character of its column.
    window->MessageList->setCurrentRow(0);
    // The slot is called directly, working on the row made current just above.
    window->MessageListDblClick();
    // The columns in messages count from 1 and the edit's positions from 0: column 3 selects from
    // position 2, which is the "(".
    QCOMPARE(window->NumberEdit->selectionStart(), 2);
    QCOMPARE(window->NumberEdit->selectedText(), QStringLiteral("("));

    // Closed, the number reads without error and the list goes.
    window->NumberEdit->end(false);
    QTest::keyClicks(window->NumberEdit, QStringLiteral(")"));
    QCOMPARE(window->MessageList->count(), 0);
    QVERIFY(!window->MessageList->isVisibleTo(window));

    // An unusual order is a warning, in a colour of its own.
    window->NumberEdit->setText(QStringLiteral("94\"19\"(470)"));
    QCOMPARE(window->MessageList->count(), 1);
    QVERIFY(window->MessageList->item(0)->text().startsWith(QStringLiteral("Предупреждение, столбец 7: ")));
}

void NumberWindowTest::aPartLocatesItsClassInTheTree() {
    Windows windows(sample_);
    TNumberForm* window = windows.number;
    TTesForm* navigator = windows.navigator;
    window->show();
    window->NumberEdit->setText(QStringLiteral("37.015.3:159.9"));
    QTreeWidget* parts = window->PartsTree;

    // The locate button, for the main number 159.9 below the closed branches of 1.
    parts->setCurrentItem(rowWithText(parts, QStringLiteral("159.9")));
    QVERIFY(window->LocateButton->isEnabled());
    window->LocateButton->click();
    QCOMPARE(notationOfCurrentNode(navigator), QStringLiteral("159.9"));

    // A double click on the combined class 37.015.
    QTreeWidgetItem* combined = rowWithText(parts, QStringLiteral("37"))->child(0);
    QCOMPARE(combined->text(TNumberForm::ClassColumn), QStringLiteral("37.015"));
    // The row is scrolled into view so that its rectangle lies in the viewport; the first click
    // makes it current, and the double click then locates it.
    parts->scrollToItem(combined);
    const QRect at = parts->visualItemRect(combined);
    QTest::mouseClick(parts->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(parts->viewport(), Qt::LeftButton, {}, at.center());
    // Polled, so the navigator's current node is checked again until it reads 37.015 or the wait
    // times out.
    QTRY_COMPARE(notationOfCurrentNode(navigator), QStringLiteral("37.015"));

    // A sign names no class: nothing to locate.
    parts->setCurrentItem(rowWithText(parts, QStringLiteral(":")));
    QVERIFY(!window->LocateButton->isEnabled());
}

void NumberWindowTest::theNavigatorOpensTheWindow() {
    Windows windows(sample_);
    QVERIFY(!windows.number->isVisible());
    // The button's accessible name is the same as the text it shows.
    QCOMPARE(windows.navigator->ButtonNumber->accessibleName(), windows.navigator->ButtonNumber->text());
    windows.navigator->ButtonNumber->click();
    // Polled, since the window is checked until it shows or the wait times out.
    QTRY_VERIFY(windows.number->isVisible());
    QCOMPARE(windows.number->objectName(), QStringLiteral("TNumberForm"));
}

void NumberWindowTest::withoutTheClassificationPartsHaveNoClasses() {
    // A workstation with no databases opened, and a number window with no navigator.
    Workstation nothingOpened;
    TNumberForm window(nothingOpened, nullptr);
    window.show();
    window.NumberEdit->setText(QStringLiteral("94(470)"));
    // With no classification, the number is still split into its parts, but the parts have no
    // class, no combined-class rows appear, and each heading reads "нет в классификации".
    QCOMPARE(rows(window.PartsTree), (QStringList{
                                         "основной номер | 94 |  | нет в классификации",
                                         "определитель места | (470) |  | нет в классификации",
                                     }));
    QVERIFY(window.NoClassesLabel->isVisibleTo(&window));
    QCOMPARE(window.NoClassesLabel->text(), QStringLiteral("Части показаны без классов: классификация не открыта"));
    // Nothing to locate, and no navigator to locate it in.
    window.PartsTree->setCurrentItem(window.PartsTree->topLevelItem(0));
    QVERIFY(!window.LocateButton->isEnabled());
}

void NumberWindowTest::theSelectedIndexesLineIsReadAndMarked() {
    Windows windows(sample_);
    TTesForm* navigator = windows.navigator;
    TSelForm* selected = windows.selected;
    // LocateIndex makes the node current, so the check state that follows is set on the node it
    // found.
    navigator->LocateIndex("94");
    navigator->UdcTreeView->currentItem()->setCheckState(0, Qt::Checked);
    navigator->LocateIndex("159.9");
    navigator->UdcTreeView->currentItem()->setCheckState(0, Qt::Checked);

    // The line " 159.9 94 " names two numbers without a sign between them: marked, with
    // the first error as its hint; joined by ":" it reads, and the button beside the line
    // reads it in the number window.
    QString markedHint, readHint;
    QColor markedColour, readColour;
    // Set up before the click below that opens the selected-indexes window. Everything is done and
    // read inside the callback while that window is up, and the values are kept in locals to be
    // compared after it has gone.
    testing::answerNextModal([&](QWidget*) {
        // The button puts the two checked indexes into the line as " 159.9 94 ". Counting from 1,
        // the leading blank is column 1, so the "9" of 94 is column 8, the column the hint names.
        selected->SpeedButtonIndex->click();
        markedHint = selected->EditIndex->toolTip();
        markedColour = selected->EditIndex->palette().color(QPalette::Base);
        selected->EditIndex->setText(QStringLiteral(" 159.9:94 "));
        readHint = selected->EditIndex->toolTip();
        readColour = selected->EditIndex->palette().color(QPalette::Base);
        QToolButton* read = nullptr;
        // The read button is found among the line edit's own tool buttons as the visible one whose
        // action is ReadLineAction, so a hidden button with the same action is not taken.
        for (QToolButton* button : selected->EditIndex->findChildren<QToolButton*>()) {
            if (button->defaultAction() == selected->ReadLineAction && button->isVisible()) read = button;
        }
        QVERIFY(read);
        QTest::mouseClick(read, Qt::LeftButton);
    });
    navigator->ButtonSelected->click();
    // Reading the line closed the selected-indexes window.
    QVERIFY(!selected->isVisible());
    QCOMPARE(markedHint, QStringLiteral("Строка не читается как индекс УДК: столбец 8: между основными номерами "
                                        "нужен соединительный знак (+ / : ::)"));
    QCOMPARE(readHint, QString());
    QVERIFY(markedColour != readColour);
    // A line that reads gets a pale yellow base (255, 255, 128), and a marked line has a different
    // colour.
    QCOMPARE(readColour, QColor(255, 255, 128));

    TNumberForm* window = windows.number;
    QTRY_VERIFY(window->isVisible());
    // The blanks around the line are dropped before the number reaches the window.
    QCOMPARE(window->NumberEdit->text(), QStringLiteral("159.9:94"));
    QCOMPARE(rows(window->PartsTree), (QStringList{
                                          "основной номер | 159.9 | 159.9 | Психология наука о психике",
                                          "знак отношения | : |  | ",
                                          "основной номер | 94 | 94 | Всеобщая история по странам и эпохам",
                                      }));
}

// The limits show in two rows: 40 nested brackets against a depth of 32, and 5000 digits against a
// length of 4096.
void NumberWindowTest::problemsInEnglishAreTheAnalysersWords_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("russian");  // the window's words for the first message
    QTest::newRow("closing without opening") << "94)" << "закрывающий знак «)» без открывающего";
    QTest::newRow("sign first") << ":94" << "знак отношения «:»: перед ним ничего нет";
    QTest::newRow("sign last") << "94+" << "знак сложения «+»: после него ничего нет";
    QTest::newRow("sign with nothing after") << "94-" << "знак «-»: после него ничего нет";
    QTest::newRow("unusual order") << "94\"19\"(470)"
                                   << "необычный порядок: «определитель места» обычно пишут перед «определитель времени»";
    QTest::newRow("too deep") << QString(40, '[') + "1" + QString(40, ']') << "скобки вложены глубже 32 уровней";
    QTest::newRow("cannot stand inside") << "(470\"19\")"
                                         << "«определитель времени» не может стоять внутри «определитель места»";
    QTest::newRow("comma") << "94,95" << "знак «,» в индексах УДК не используется (номера перечисляют через «+»)";
    QTest::newRow("character") << "94#" << "знак «#» в индексах УДК не используется";
    QTest::newRow("quote never closed") << "94\"19" << "кавычка «\"» не закрыта";
    QTest::newRow("empty group") << "[]" << "пустая группа";
    QTest::newRow("empty auxiliary") << "94()" << "пустая часть: «определитель места»";
    QTest::newRow("bracket auxiliary") << "94(a)"
                                       << "определитель в скобках начинается с 0 (форма), = (этническая группа) или "
                                          "цифры от 1 до 9 (место)";
    QTest::newRow("main after language") << "=161.1 94" << "основной номер после определителя языка пишут через «:»";
    QTest::newRow("main after main") << "94 95" << "между основными номерами нужен соединительный знак (+ / : ::)";
    QTest::newRow("needs a main number") << "-31" << "перед частью «специальный определитель с дефисом» нужен основной номер";
    QTest::newRow("too long") << QString(5000, '1') << "индекс длиннее 4096 знаков";
}

// Each error and warning in the window's words: in Russian its own, in English exactly
// the analyser's, which veskodb prints.
void NumberWindowTest::problemsInEnglishAreTheAnalysersWords() {
    QFETCH(QString, number);
    QFETCH(QString, russian);
    // No classification is given to the analyser, so only the notation itself is checked.
    const NotationAnalysis analysis = analyseNotation(number.toStdString(), nullptr);
    // Errors come before warnings, so a number with only a warning, such as the unusual order, is
    // checked on its first warning.
    const std::vector<NotationMessage>& messages = analysis.errors.empty() ? analysis.warnings : analysis.errors;
    QVERIFY(!messages.empty());
    QCOMPARE(TNumberForm::problemInWords(messages.front()), russian);
    // The English translation is installed only around the second call and removed before the
    // comparison, so the rows that follow are read in Russian again.
    QVERIFY(installTranslations(kEnglish));
    const QString english = TNumberForm::problemInWords(messages.front());
    removeTranslations();
    // In English, the window's words must be exactly the analyser's message text.
    QCOMPARE(english, QString::fromStdString(messages.front().message));
}

// A number read into its parts, a number with an error, and the selected-indexes line
// that does not read, on the sample of each language.
void NumberWindowTest::screenshots() {
    // Each language gets its own workstation opened on that language's sample, not the shared
    // Russian one.
    testing::inEachLanguage([](const std::string& language) {
        Workstation sample;
        QVERIFY(testing::openSample(sample, language));
        Windows windows(sample);
        TNumberForm* window = windows.number;
        window->show();
        // Waits until the window is on screen, so the first screenshot is not taken of a window
        // that has not been drawn yet.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->NumberEdit->setText(QStringLiteral("94(470)\"1941/1945\""));
        QVERIFY(testing::saveScreenshot(window, QStringLiteral("number_window"), language));
        window->NumberEdit->setText(QStringLiteral("94(470"));
        QVERIFY(testing::saveScreenshot(window, QStringLiteral("number_window_error"), language));

        // The same two checked indexes as in the selected-indexes test, so the line is built
        // without a sign and is shown marked.
        for (const char* notation : {"94", "159.9"}) {
            windows.navigator->LocateIndex(notation);
            windows.navigator->UdcTreeView->currentItem()->setCheckState(0, Qt::Checked);
        }
        bool saved = false;
        testing::answerNextModal([&](QWidget* modal) {
            windows.selected->SpeedButtonIndex->click();
            saved = testing::saveScreenshot(modal, QStringLiteral("selected_indexes_line_marked"), language);
            // The window is closed from inside the callback; the result of the save is kept in
            // saved and checked after the click returns.
            modal->close();
        });
        windows.navigator->ButtonSelected->click();
        QVERIFY(saved);
    });
}

// Makes the application and runs every private slot in turn; the moc file included below is needed
// because the class with Q_OBJECT is declared in this file.
QTEST_MAIN(NumberWindowTest)
#include "number_window_test.moc"
