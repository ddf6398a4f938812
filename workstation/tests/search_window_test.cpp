// The search window's dictionary and query driven by their controls over the sample
// databases: search types, keys, paging, taking, dropping and clearing terms.
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "search/search_window.h"
#include "shell/workstation.h"
#include "tests/window_test_support.h"

using namespace veskoudc;
using veskoudc::testing::control;
using veskoudc::testing::numberedMessages;

namespace {

QString cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Column column of every row of grid.
QStringList columnTexts(const QTableWidget* grid, int column) {
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row) texts << cell(grid, row, column);
    return texts;
}

// Types text into widget key by key, each key carrying its character (QTest's own typing
// takes Latin-1 only).
void typeText(QWidget* widget, const QString& text) {
    for (QChar character : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), {});
}

int rowHeights(const QTableWidget* grid) {
    int sum = 0;
    for (int row = 0; row < grid->rowCount(); ++row) sum += grid->rowHeight(row);
    return sum;
}

}  // namespace

class SearchWindowTest : public QObject {
    Q_OBJECT

private:
    // The search window over the sample databases (or over a data directory without a
    // catalogue, whose error box is answered), with numbered messages.
    void makeWindow(bool withDatabases = true) {
        search_.reset();
        workstation_ = std::make_unique<Workstation>();
        workstation_->settings.workingDirectory = veskoudc::testing::sampleDataDirectory().toStdString() + "/";
        workstation_->settings.dataDirectory =
            withDatabases ? workstation_->settings.workingDirectory : empty_.path().toStdString() + "/";
        workstation_->settings.messages = numberedMessages();
        const OpeningStatus opened = openDatabases(workstation_->settings, &workstation_->databases).status;
        QCOMPARE(opened, withDatabases ? OpeningStatus::Opened : OpeningStatus::CatalogueMissing);
        search_ = std::make_unique<TWRmainform>(*workstation_, nullptr);
        search_->show();
        QVERIFY(QTest::qWaitForWindowExposed(search_.get()));
        types_ = control<QComboBox>(search_.get(), "SearchTypeComboBox");
        scopes_ = control<QComboBox>(search_.get(), "KeyWordComboBox");
        key_ = control<QLineEdit>(search_.get(), "FindKeyEdit");
        dictionary_ = control<QTableWidget>(search_.get(), "DictionGrid");
        terms_ = control<QTableWidget>(search_.get(), "TermGrid");
        history_ = control<QTableWidget>(search_.get(), "QueryGrid");
        prev_ = control<QPushButton>(search_.get(), "PrevButton");
        next_ = control<QPushButton>(search_.get(), "NextButton");
        take_ = control<QPushButton>(search_.get(), "SelectTermBitBtn");
    }

    // The reader picks item index of the search-type selector from its list.
    void chooseType(int index) {
        types_->setCurrentIndex(index);
        emit types_->activated(index);
    }

    // Takes the dictionary's rows into the query, in order.
    void takeRows(std::initializer_list<int> rows) {
        for (int row : rows) {
            dictionary_->setCurrentCell(row, 1);
            take_->click();
        }
    }

    // A query of the history numbered row + 1, as the query run leaves it.
    void addHistoryRow(int row) {
        search_->history().begin(row, toWindowText(QStringLiteral("\"ЛЕС$\" (Ключевые слова)")));
        search_->history().finish(row, "UDC", nullptr);
        search_->showHistory();
    }

    // Types text into column 0 of row of the term grid as a reader does: the first key opens
    // the cell's editor, the others go to it, Enter ends the editing.
    void typeIntoTerms(int row, const QString& text) {
        search_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(search_.get()));
        terms_->setFocus();
        terms_->setCurrentCell(row, 0);
        typeText(terms_, text.left(1));
        if (QApplication::focusWidget() != terms_) typeText(QApplication::focusWidget(), text.mid(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The editor hands its text over after the key press has been handled.
        QCoreApplication::processEvents();
    }

    bool resultShown() {
        return control<QWidget>(search_.get(), "HappyImage")->isVisibleTo(search_.get()) ||
               control<QWidget>(search_.get(), "SadImage")->isVisibleTo(search_.get()) ||
               !control<QLabel>(search_.get(), "RezultLabel")->text().isEmpty();
    }

    QTemporaryDir empty_;
    std::unique_ptr<Workstation> workstation_;
    std::unique_ptr<TWRmainform> search_;
    QComboBox* types_ = nullptr;
    QComboBox* scopes_ = nullptr;
    QLineEdit* key_ = nullptr;
    QTableWidget* dictionary_ = nullptr;
    QTableWidget* terms_ = nullptr;
    QTableWidget* history_ = nullptr;
    QPushButton* prev_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* take_ = nullptr;

private slots:
    void init() { makeWindow(); }
    void cleanup() {
        search_.reset();
        workstation_.reset();
    }

    // The database's search types replace the window's first items, with the keywords
    // selected: their scope qualifiers at the first, the dictionary at its first term.
    void searchTypesAreLoadedAndTheFirstSelected() {
        QStringList items;
        for (int i = 0; i < types_->count(); ++i) items << types_->itemText(i);
        QCOMPARE(items, (QStringList{QStringLiteral("Ключевые слова"), QStringLiteral("Индекс УДК"),
                                     QStringLiteral("Основной класс"), QStringLiteral("Ссылки на индекс"),
                                     QStringLiteral("Вышестоящий индекс по подчиненному"),
                                     QStringLiteral("Индекс УДК (ввод без словаря)")}));
        QCOMPARE(types_->currentIndex(), 0);
        QCOMPARE(scopes_->count(), 3);
        QCOMPARE(scopes_->itemText(1), QStringLiteral("основном заголовке"));
        QCOMPARE(scopes_->currentIndex(), 0);
        QVERIFY(scopes_->isEnabled());
        QVERIFY(!cell(dictionary_, 0, 0).isEmpty());
        QCOMPARE(cell(dictionary_, 0, 1), key_->text());
        QCOMPARE(dictionary_->currentRow(), 0);
        QVERIFY(!prev_->isEnabled());
        QVERIFY(next_->isEnabled());
        // Every query row got the keywords' prefix and the first qualifier.
        QCOMPARE(columnTexts(terms_, 2), QStringList(8, QStringLiteral("K=")));
        QCOMPARE(columnTexts(terms_, 3), QStringList(8, QStringLiteral("0")));
    }

    // Without a catalogue nothing is loaded: the selector keeps the window's first items,
    // no type is selected, and the query takes no typed term.
    void withoutDatabasesNoTypeIsSelected() {
        makeWindow(false);
        QCOMPARE(types_->count(), 13);
        QCOMPARE(types_->itemText(12), QStringLiteral("Все элементы - Последовательный поиск"));
        QCOMPARE(scopes_->count(), 4);
        QVERIFY(columnTexts(dictionary_, 1).join(QString()).isEmpty());
        typeIntoTerms(0, QStringLiteral("ab"));
        QCOMPARE(cell(terms_, 0, 0), QString());
        QTest::keyClick(terms_, Qt::Key_F2);  // the edit key opens no editor either
        QCOMPARE(QApplication::focusWidget(), terms_);
        // A first item chosen by the reader has no dictionary, but terms can be typed.
        chooseType(3);
        typeIntoTerms(0, QStringLiteral("ab"));
        QCOMPARE(cell(terms_, 0, 0), QStringLiteral("ab"));
        // A character that code page 1251 lacks does not get into the cell.
        typeIntoTerms(1, QStringLiteral("aΩb"));
        QCOMPARE(cell(terms_, 1, 0), QStringLiteral("ab"));
    }

    // The second type starts at "0"; its rows show the notations from there; the scope
    // qualifier is off for every type but the first, and its rows get -1.
    void secondTypeStartsAtZeroWithoutScope() {
        chooseType(1);
        QCOMPARE(key_->text(), QStringLiteral("0"));
        QCOMPARE(cell(dictionary_, 0, 1), QStringLiteral("0"));
        QCOMPARE(cell(dictionary_, 1, 1), QStringLiteral("00"));
        QVERIFY(!scopes_->isEnabled());
        QCOMPARE(scopes_->currentIndex(), -1);
        QCOMPARE(columnTexts(terms_, 2), QStringList(8, QStringLiteral("U=")));
        QCOMPARE(columnTexts(terms_, 3), QStringList(8, QStringLiteral("-1")));
        chooseType(0);
        QVERIFY(scopes_->isEnabled());
        QCOMPARE(scopes_->currentIndex(), 0);
        QCOMPARE(key_->text(), QString());
    }

    void ninthTermShowsMessage147AndChangesNothing() {
        takeRows({0, 1, 2, 3, 4, 5, 6, 7});
        for (int row = 0; row < 8; ++row) {
            QCOMPARE(cell(terms_, row, 0), cell(dictionary_, row, 1));
            QCOMPARE(cell(terms_, row, 2), QStringLiteral("K="));
            QCOMPARE(cell(terms_, row, 3), QStringLiteral("0"));
        }
        const QStringList before = columnTexts(terms_, 0);
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        veskoudc::testing::answerNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
        });
        takeRows({8});
        QCOMPARE(title, QStringLiteral("m138"));
        QCOMPARE(text, QStringLiteral("m147"));
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(columnTexts(terms_, 0), before);
    }

    // A change of search type empties the term rows but keeps the references to the
    // history; the clearing button empties them all.
    void changingTheSearchTypeKeepsReferences() {
        takeRows({0, 1});
        addHistoryRow(0);
        history_->setCurrentCell(0, 0);
        search_->TermGridDragDrop(history_, 3);
        QCOMPARE(cell(terms_, 3, 0), QStringLiteral("#1"));
        chooseType(2);
        QCOMPARE(columnTexts(terms_, 0), (QStringList{QString(), QString(), QString(), QStringLiteral("#1"), QString(),
                                                      QString(), QString(), QString()}));
        QCOMPARE(columnTexts(terms_, 2), QStringList(8, QStringLiteral("C=")));
        QCOMPARE(terms_->currentRow(), 0);
        control<QPushButton>(search_.get(), "ClearTermBitBtn")->click();
        QCOMPARE(columnTexts(terms_, 0), QStringList(8, QString()));
    }

    // A history row dropped on row 3 makes it a reference "#N", replacing its term; a
    // dictionary row dropped makes it that term. The drop rule refuses what it cannot take.
    void droppingAHistoryRowOnRow3() {
        takeRows({0, 1, 2, 3});
        const QString fourth = cell(terms_, 3, 0);
        addHistoryRow(0);
        addHistoryRow(1);
        history_->setCurrentCell(1, 0);
        search_->showResultCount(5);
        QVERIFY(search_->TermGridDragOver(history_, 2));
        search_->TermGridDragDrop(history_, 2);
        QCOMPARE(cell(terms_, 2, 0), QStringLiteral("#2"));
        QCOMPARE(cell(terms_, 2, 2), QStringLiteral("K="));
        QCOMPARE(cell(terms_, 2, 3), QStringLiteral("0"));
        QCOMPARE(terms_->currentRow(), 2);
        QCOMPARE(cell(terms_, 3, 0), fourth);
        QVERIFY(!resultShown());

        dictionary_->setCurrentCell(5, 1);
        search_->TermGridDragDrop(dictionary_, 2);
        QCOMPARE(cell(terms_, 2, 0), cell(dictionary_, 5, 1));

        // Not from another control, not off the rows, not a history row without a number.
        QVERIFY(!search_->TermGridDragOver(key_, 0));
        QVERIFY(!search_->TermGridDragOver(history_, -1));
        QVERIFY(!search_->TermGridDragOver(history_, 8));
        // An unused row cannot even be selected, except the first.
        history_->setCurrentCell(4, 0);
        QCOMPARE(history_->currentRow(), 1);
        // Row 0 as a query leaves it while it runs: described, not yet numbered.
        search_->history().begin(0, toWindowText(QStringLiteral("\"ЛЕС$\" (Ключевые слова)")));
        search_->showHistory();
        history_->setCurrentCell(0, 0);
        QCOMPARE(history_->currentRow(), 0);
        QVERIFY(!search_->TermGridDragOver(history_, 0));
        search_->TermGridDragDrop(history_, 0);
        QCOMPARE(cell(terms_, 0, 0), cell(dictionary_, 0, 1));
    }

    void everyChangeClearsTheResultDisplay_data() {
        QTest::addColumn<int>("change");
        const char* changes[] = {"taking a term", "deleting a term", "clearing",      "dropping",
                                 "the operator",  "the truncation",  "the qualifier", "typing a term"};
        for (int i = 0; i < 8; ++i) QTest::newRow(changes[i]) << i;
    }

    void everyChangeClearsTheResultDisplay() {
        QFETCH(int, change);
        takeRows({0});
        terms_->setCurrentCell(0, 0);
        search_->showResultCount(0);
        QVERIFY(control<QWidget>(search_.get(), "SadImage")->isVisibleTo(search_.get()));
        QCOMPARE(control<QLabel>(search_.get(), "RezultLabel0")->text(), QStringLiteral("m49"));
        search_->showResultCount(3);
        QVERIFY(control<QWidget>(search_.get(), "HappyImage")->isVisibleTo(search_.get()));
        QVERIFY(!control<QWidget>(search_.get(), "SadImage")->isVisibleTo(search_.get()));
        QCOMPARE(control<QLabel>(search_.get(), "RezultLabel")->text(), QStringLiteral("3"));
        switch (change) {
            case 0:
                takeRows({1});
                break;
            case 1:
                control<QPushButton>(search_.get(), "DeleteTermBitBtn")->click();
                QCOMPARE(cell(terms_, 0, 0), QString());
                break;
            case 2:
                control<QPushButton>(search_.get(), "ClearTermBitBtn")->click();
                break;
            case 3:
                search_->TermGridDragDrop(dictionary_, 1);
                break;
            case 4:
                control<QGroupBox>(search_.get(), "LogicGroup")->findChildren<QRadioButton*>()[2]->click();
                break;
            case 5:
                control<QGroupBox>(search_.get(), "TrancGroup")->findChildren<QRadioButton*>()[1]->click();
                break;
            case 6:
                scopes_->setCurrentIndex(2);
                emit scopes_->activated(2);
                QCOMPARE(cell(terms_, 0, 3), QStringLiteral("2"));
                QCOMPARE(cell(terms_, 1, 3), QStringLiteral("0"));  // a row not in use keeps its index
                break;
            case 7:
                typeIntoTerms(1, QStringLiteral("лес"));
                QCOMPARE(cell(terms_, 1, 0), QStringLiteral("лес"));
                break;
        }
        QVERIFY(!resultShown());
    }

    // Typing positions the dictionary; a character that code page 1251 lacks is refused
    // with a word in the status line, the key and the dictionary staying as they were.
    void typedKeyPositionsTheDictionary() {
        search_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(search_.get()));
        key_->setFocus();
        key_->clear();
        typeText(key_, QStringLiteral("наук"));
        QCOMPARE(key_->text(), QStringLiteral("наук"));
        QVERIFY2(cell(dictionary_, 0, 1).startsWith(QStringLiteral("НАУК")), qPrintable(cell(dictionary_, 0, 1)));
        QCOMPARE(dictionary_->currentRow(), 0);
        const QStringList shown = columnTexts(dictionary_, 1);
        typeText(key_, QStringLiteral("Ω"));
        QCOMPARE(key_->text(), QStringLiteral("наук"));
        QCOMPARE(columnTexts(dictionary_, 1), shown);
        const QString hint = control<QLabel>(search_.get(), "HintPanel")->text();
        QVERIFY2(hint.contains(QStringLiteral("Ω")) && hint.contains(QStringLiteral("m19")), qPrintable(hint));
        // A key beyond every keyword (the no-break space is the last character of the
        // database code page) leaves the dictionary empty and the buttons off.
        key_->setText(QString(3, QChar(0x00A0)));
        QVERIFY(columnTexts(dictionary_, 1).join(QString()).isEmpty());
        QVERIFY(!next_->isEnabled());
        QVERIFY(!prev_->isEnabled());
        take_->click();
        QCOMPARE(cell(terms_, 0, 0), QString());
    }

    // Page Down moves the rows by the grid's row count (its header included) less 3, Up on
    // the first row and Down on the last by one; other keys leave the rows alone.
    void dictionaryKeysPage() {
        const int rows = dictionary_->rowCount();
        QVERIFY(rows > 4);
        const QStringList first = columnTexts(dictionary_, 1);
        dictionary_->setFocus();
        dictionary_->setCurrentCell(2, 1);
        QTest::keyClick(dictionary_, Qt::Key_PageDown);
        QCOMPARE(cell(dictionary_, 0, 1), first[rows - 2]);
        QCOMPARE(dictionary_->currentRow(), 2);
        QVERIFY(prev_->isEnabled());
        dictionary_->setCurrentCell(0, 1);
        QTest::keyClick(dictionary_, Qt::Key_Up);
        QCOMPARE(cell(dictionary_, 0, 1), first[rows - 3]);
        QCOMPARE(dictionary_->currentRow(), 0);
        QTest::keyClick(dictionary_, Qt::Key_PageUp);
        QCOMPARE(columnTexts(dictionary_, 1), first);
        QVERIFY(!prev_->isEnabled());
        dictionary_->setCurrentCell(rows - 1, 1);
        QTest::keyClick(dictionary_, Qt::Key_Down);
        QCOMPARE(cell(dictionary_, 0, 1), first[1]);
        QCOMPARE(dictionary_->currentRow(), rows - 1);
        const QStringList now = columnTexts(dictionary_, 1);
        for (Qt::Key ignored : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_A}) {
            QTest::keyClick(dictionary_, ignored);
            QCOMPARE(columnTexts(dictionary_, 1), now);
            QCOMPARE(dictionary_->currentRow(), rows - 1);
        }
        typeText(dictionary_, QStringLiteral("Н"));
        QCOMPARE(dictionary_->currentRow(), rows - 1);
    }

    // The grid holds as many rows as its height takes, filled to its bottom edge; a taller
    // window shows more rows, read again from the first term shown.
    void rowsFollowTheGridHeight() {
        const int rowHeight = dictionary_->verticalHeader()->defaultSectionSize();
        QCOMPARE(dictionary_->rowCount(), dictionary_->viewport()->height() / rowHeight);
        QCOMPARE(rowHeights(dictionary_), dictionary_->viewport()->height());
        dictionary_->setCurrentCell(0, 1);
        next_->click();
        next_->click();
        const QString top = cell(dictionary_, 0, 1);
        const int before = dictionary_->rowCount();
        search_->resize(search_->width(), search_->height() + 5 * rowHeight + 7);
        QTRY_VERIFY(dictionary_->rowCount() >= before + 5);
        QCOMPARE(dictionary_->rowCount(), dictionary_->viewport()->height() / rowHeight);
        QCOMPARE(rowHeights(dictionary_), dictionary_->viewport()->height());
        int lowest = dictionary_->rowHeight(0), highest = lowest;
        for (int row = 0; row < dictionary_->rowCount(); ++row) {
            lowest = std::min(lowest, dictionary_->rowHeight(row));
            highest = std::max(highest, dictionary_->rowHeight(row));
        }
        QVERIFY(highest - lowest <= 1);
        QVERIFY(lowest >= rowHeight);
        QCOMPARE(key_->text(), top);
        QCOMPARE(cell(dictionary_, 0, 1), top);
        QVERIFY(!cell(dictionary_, dictionary_->rowCount() - 1, 1).isEmpty());
        QVERIFY(!prev_->isEnabled());
    }

    // The main classes come with their explanations from the menu file.
    void kindOneShowsExplanations() {
        chooseType(2);
        QVERIFY(!dictionary_->isColumnHidden(2));
        QCOMPARE(dictionary_->columnWidth(1), std::max(56, dictionary_->horizontalHeader()->sectionSizeHint(1)));
        QCOMPARE(dictionary_->columnWidth(2), dictionary_->viewport()->width());
        // In the terms' order the tables of auxiliaries come before the main classes.
        const QStringList first = columnTexts(dictionary_, 1);
        QCOMPARE(first.mid(0, 7), (QStringList{"\"...\"", "(0...)", "(1/9)", "(=...)", "-02/-05", ".00", "0"}));
        QCOMPARE(cell(dictionary_, 6, 2), QStringLiteral("Общий отдел. Наука. Информация. Документация"));
        // The last page ends with the last term: the key Down stops there.
        while (next_->isEnabled()) next_->click();
        const QStringList last = columnTexts(dictionary_, 1);
        const int nine = static_cast<int>(last.indexOf(QStringLiteral("9")));
        QVERIFY(nine > 0);
        QCOMPARE(cell(dictionary_, nine, 2), QStringLiteral("География. Биография. История"));
        QCOMPARE(last.back(), QStringLiteral("=..."));
        const int lastRow = dictionary_->rowCount() - 1;
        dictionary_->setCurrentCell(lastRow - 1, 1);
        QTest::keyClick(dictionary_, Qt::Key_Down);
        QCOMPARE(dictionary_->currentRow(), lastRow);
        QTest::keyClick(dictionary_, Qt::Key_Down);
        QCOMPARE(dictionary_->currentRow(), lastRow);
        // Back to the keywords: the explanation goes out of sight.
        chooseType(0);
        QVERIFY(dictionary_->isColumnHidden(2));
        QCOMPARE(dictionary_->columnWidth(1), dictionary_->viewport()->width());
    }

    // A type without a dictionary shows none; its terms are typed into the query.
    void typeWithoutDictionaryShowsNone() {
        chooseType(5);
        QVERIFY(columnTexts(dictionary_, 0).join(QString()).isEmpty());
        QVERIFY(!prev_->isEnabled());
        QVERIFY(!next_->isEnabled());
        take_->click();
        QCOMPARE(cell(terms_, 0, 0), QString());
        QCOMPARE(cell(terms_, 0, 2), QStringLiteral("U="));
        key_->setText(QStringLiteral("6"));
        QVERIFY(columnTexts(dictionary_, 0).join(QString()).isEmpty());
    }

    // The selectors are chosen from their lists: typed characters, Backspace and Delete
    // change nothing (a letter would otherwise jump to an item starting with it).
    void selectorsIgnoreTypedKeys() {
        search_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(search_.get()));
        types_->setFocus();
        QSignalSpy chosen(types_, &QComboBox::activated);
        typeText(types_, QStringLiteral("И"));
        QTest::keyClick(types_, Qt::Key_Backspace);
        QTest::keyClick(types_, Qt::Key_Delete);
        QCOMPARE(types_->currentIndex(), 0);
        QCOMPARE(chosen.count(), 0);
        QTest::keyClick(types_, Qt::Key_Down);
        QCOMPARE(types_->currentIndex(), 1);
        QCOMPARE(key_->text(), QStringLiteral("0"));
    }

    // On the sample of each language, for a person to look at: a query of three keywords
    // joined by AND NOT, and the search by classes.
    void screenshot() {
        testing::inEachLanguage([this](const std::string& language) {
            search_.reset();
            workstation_ = std::make_unique<Workstation>();
            QVERIFY(testing::openSample(*workstation_, language));
            search_ = std::make_unique<TWRmainform>(*workstation_, nullptr);
            search_->show();
            QVERIFY(QTest::qWaitForWindowExposed(search_.get()));
            key_ = control<QLineEdit>(search_.get(), "FindKeyEdit");
            dictionary_ = control<QTableWidget>(search_.get(), "DictionGrid");
            take_ = control<QPushButton>(search_.get(), "SelectTermBitBtn");
            types_ = control<QComboBox>(search_.get(), "SearchTypeComboBox");
            key_->setText(language == kRussian ? QStringLiteral("наук") : QStringLiteral("phys"));
            takeRows({0, 2, 3});
            control<QGroupBox>(search_.get(), "LogicGroup")->findChildren<QRadioButton*>()[2]->click();
            dictionary_->setCurrentCell(2, 1);
            QVERIFY(testing::saveScreenshot(search_.get(), QStringLiteral("TWRmainform_query"), language));
            chooseType(2);
            QVERIFY(testing::saveScreenshot(search_.get(), QStringLiteral("TWRmainform_classes"), language));
        });
    }
};

QTEST_MAIN(SearchWindowTest)
#include "search_window_test.moc"
