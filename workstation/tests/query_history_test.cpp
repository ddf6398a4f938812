// Queries run from the search window over the sample databases, as the program puts its
// windows together: the progress window searches, the history keeps every query with its
// result list, earlier queries come back as "#N", and the navigator gets the MFNs found.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "search/search_window.h"
#include "search/int_list.h"
#include "search/progress_window.h"
#include "search/word_forms.h"
#include "search/search_run.h"
#include "base/text_helpers.h"
#include "shell/window_text.h"
#include "shell/workstation.h"
#include "tests/window_test_support.h"
#include "startup.h"
#include "udc/navigator_window.h"

using namespace veskoudc;
using veskoudc::testing::control;
using veskoudc::testing::numberedMessages;

namespace {

QString cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void typeText(QWidget* widget, const QString& text) {
    for (QChar character : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), {});
}

}  // namespace

class QueryHistoryTest : public QObject {
    Q_OBJECT

private:
    // The navigator with its search and progress windows over the sample databases, with
    // numbered messages.
    void makeWindows() {
        auto workstation = std::make_unique<Workstation>();
        workstation->settings.workingDirectory = veskoudc::testing::sampleDataDirectory().toStdString() + "/";
        workstation->settings.dataDirectory = workstation->settings.workingDirectory;
        workstation->settings.messages = numberedMessages();
        openDatabases(workstation->settings, &workstation->databases);
        makeWindows(std::move(workstation));
    }

    void makeWindows(std::unique_ptr<Workstation> workstation) {
        navigator_.reset();
        workstation_ = std::move(workstation);
        navigator_ = std::make_unique<TTesForm>(*workstation_);
        search_ = new TWRmainform(*workstation_, navigator_.get());
        connectSearchWindow(search_, navigator_.get(), new TMySearchForm(*workstation_, navigator_.get()));
        search_->show();
        QVERIFY(QTest::qWaitForWindowExposed(search_));
        key_ = control<QLineEdit>(search_, "FindKeyEdit");
        dictionary_ = control<QTableWidget>(search_, "DictionGrid");
        terms_ = control<QTableWidget>(search_, "TermGrid");
        history_ = control<QTableWidget>(search_, "QueryGrid");
        run_ = control<QPushButton>(search_, "RunQueryBitBtn");
    }

    // The result list that the history row keeps.
    std::vector<int32_t> historyList(int row) const {
        const TIntList* list = search_->history().row(row).results.get();
        if (!list) return {};
        return std::vector<int32_t>(list->Items(), list->Items() + list->Count());
    }

    // Runs the query, expecting a warning box; gives its text.
    QString runExpectingWarning() {
        QString text;
        veskoudc::testing::answerNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box) text = box->windowTitle() + QLatin1Char('|') + box->text();
            static_cast<QDialog*>(modal)->reject();
        });
        run_->click();
        return text;
    }

    // The MFNs of one search line, searched without the windows.
    std::vector<int32_t> searchAlone(const std::string& line) const {
        const CatalogueEntry& searched = workstation_->databases.catalogue.front();
        SearchRun run;
        run.setPathStem(searched.invertedDirectory + searched.name);
        run.setBitStep(SearchRun::kBitStep);
        run.addLine(line);
        for (SearchRun::State state = run.start(); state == SearchRun::State::Running; state = run.poll()) {
            QTest::qWait(1);
        }
        const TIntList& list = run.result();
        return std::vector<int32_t>(list.Items(), list.Items() + list.Count());
    }

    void typeKey(const QString& key) {
        key_->setFocus();
        key_->clear();
        typeText(key_, key);
    }

    void takeDictionaryRow(int row) {
        dictionary_->setCurrentCell(row, 1);
        control<QPushButton>(search_, "SelectTermBitBtn")->click();
    }

    void chooseOperator(int index) {
        control<QGroupBox>(search_, "LogicGroup")->findChildren<QRadioButton*>()[index]->click();
    }

    // A query of the history that has run earlier, without its result list.
    void addUsedHistoryRow(int row) {
        search_->history().begin(row, toWindowText(QStringLiteral("\"ЛЕС$\" (m306)")));
        search_->history().finish(row, "UDC", nullptr);
        search_->showHistory();
    }

    const std::vector<int32_t>& found() const { return navigator_->tables().FoundMfnList; }

    std::unique_ptr<Workstation> workstation_;
    std::unique_ptr<TTesForm> navigator_;
    TWRmainform* search_ = nullptr;
    QLineEdit* key_ = nullptr;
    QTableWidget* dictionary_ = nullptr;
    QTableWidget* terms_ = nullptr;
    QTableWidget* history_ = nullptr;
    QPushButton* run_ = nullptr;

private slots:
    void init() { makeWindows(); }
    void cleanup() {
        navigator_.reset();
        workstation_.reset();
    }

    // The reader's road: a key, two keywords taken, AND, run; the count and its face show,
    // the keywords became their stems, and the query comes back as "#1".
    void roadThroughTheWindow() {
        typeKey(QStringLiteral("наук"));
        const QString first = cell(dictionary_, 0, 1).trimmed();
        takeDictionaryRow(0);
        typeKey(QStringLiteral("общест"));
        const QString second = cell(dictionary_, 0, 1).trimmed();
        takeDictionaryRow(0);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        chooseOperator(1);
        run_->click();

        // Keywords are searched by their stems, which the term grid now shows.
        DeflexWordForms forms(workstation_->databases.application, workstation_->databases.space2,
                              workstation_->settings.conversionSwitch);
        for (const auto& [row, word] : {std::pair{0, first}, std::pair{1, second}}) {
            std::string stem = forms.expand(toWindowText(word.toLower()));
            stem.resize(stem.find('$'));
            QCOMPARE(cell(terms_, row, 0), fromWindowText(stem).toUpper());
        }
        QCOMPARE(cell(history_, 0, 0), QStringLiteral("1"));
        QCOMPARE(cell(history_, 0, 1), QStringLiteral("UDC"));
        const std::vector<int32_t> both = historyList(0);
        QCOMPARE(cell(history_, 0, 2), QString::number(both.size()));
        QCOMPARE(cell(history_, 0, 3), QStringLiteral("\"%1$\" m38 \"%2$\" (%3)")
                                           .arg(cell(terms_, 0, 0), cell(terms_, 1, 0),
                                                control<QComboBox>(search_, "SearchTypeComboBox")->currentText()));
        QCOMPARE(found(), both);
        QCOMPARE(control<QLabel>(search_, "RezultLabel")->text(), QString::number(both.size()));
        QCOMPARE(control<QLabel>(search_, "HappyImage")->isVisibleTo(search_), !both.empty());
        QCOMPARE(control<QLabel>(search_, "SadImage")->isVisibleTo(search_), both.empty());
        QVERIFY(std::is_sorted(both.begin(), both.end()));

        // Each line alone, searched straight: query 1 found exactly what both found.
        std::vector<std::vector<int32_t>> alone;
        for (int row : {0, 1}) {
            alone.push_back(searchAlone("\"" + toWindowText(cell(terms_, row, 2) + cell(terms_, row, 0)) + "$\""));
        }
        std::vector<int32_t> intersection;
        std::set_intersection(alone[0].begin(), alone[0].end(), alone[1].begin(), alone[1].end(),
                              std::back_inserter(intersection));
        QVERIFY(!alone[0].empty() && !alone[1].empty());
        QCOMPARE(both, intersection);

        // Query 1 taken back by double click, and run alone as query 2.
        control<QPushButton>(search_, "ClearTermBitBtn")->click();
        history_->setCurrentCell(0, 0);
        emit history_->cellDoubleClicked(0, 0);
        QCOMPARE(cell(terms_, 0, 0), QStringLiteral("#1"));
        QVERIFY(control<QLabel>(search_, "RezultLabel")->text().isEmpty());
        run_->click();
        QCOMPARE(cell(history_, 1, 0), QStringLiteral("2"));
        QCOMPARE(cell(history_, 1, 3), QStringLiteral("#1"));
        QCOMPARE(historyList(1), both);
        QCOMPARE(found(), both);
    }

    // An empty query and a full history are refused with their warnings; deleting the
    // history frees it and the term grid, and numbering starts again at 1.
    void historyFillsAndIsDeleted() {
        QCOMPARE(runExpectingWarning(), QStringLiteral("m138|m148"));
        QCOMPARE(cell(history_, 0, 3), QString());

        for (int row = 0; row < 98; ++row) addUsedHistoryRow(row);
        typeKey(QStringLiteral("лес"));
        takeDictionaryRow(0);
        navigator_->tables().FoundMfnList = {1, 2, 3};
        run_->click();
        QCOMPARE(cell(history_, 98, 0), QStringLiteral("99"));
        QCOMPARE(history_->currentRow(), 98);
        QCOMPARE(found(), historyList(98));
        QVERIFY(!found().empty());

        QCOMPARE(runExpectingWarning(), QStringLiteral("m138|m144"));
        QVERIFY(found().empty());  // emptied before the history was found full
        QCOMPARE(cell(history_, 98, 0), QStringLiteral("99"));

        // Rows taken by the reader's selection rule: an unused row cannot be selected.
        history_->setCurrentCell(5, 0);
        QCOMPARE(history_->currentRow(), 5);
        control<QPushButton>(search_, "SelectQueryBitBtn")->click();
        QCOMPARE(cell(terms_, 1, 0), QStringLiteral("#6"));

        control<QPushButton>(search_, "DeleteQueryBitBtn")->click();
        for (int row = 0; row < history_->rowCount(); ++row) {
            for (int column = 0; column < history_->columnCount(); ++column) QCOMPARE(cell(history_, row, column), QString());
        }
        for (int row = 0; row < terms_->rowCount(); ++row) QCOMPARE(cell(terms_, row, 0), QString());
        QCOMPARE(history_->currentRow(), 0);
        history_->setCurrentCell(3, 0);
        QCOMPARE(history_->currentRow(), 0);
        // A click on an unused row neither moves the current row nor selects the row.
        const QRect third = history_->visualRect(history_->model()->index(3, 1));
        QTest::mouseClick(history_->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(history_->currentRow(), 0);
        QCOMPARE(history_->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(history_->selectionModel()->selectedRows().first().row(), 0);

        // A term that finds nothing: query 1 with the count 0 and the sad face.
        terms_->item(0, 0)->setText(QStringLiteral("ЪЪЪЪЪ"));
        run_->click();
        QCOMPARE(cell(history_, 0, 0), QStringLiteral("1"));
        QCOMPARE(cell(history_, 0, 2), QStringLiteral("0"));
        QVERIFY(historyList(0).empty());
        QVERIFY(control<QLabel>(search_, "SadImage")->isVisibleTo(search_));
    }

    // The window after a query of two keywords joined by AND, on the sample of each
    // language, for a person to look at.
    void screenshots() {
        veskoudc::testing::inEachLanguage([this](const std::string& language) {
            auto sample = std::make_unique<Workstation>();
            QVERIFY(veskoudc::testing::openSample(*sample, language));
            makeWindows(std::move(sample));
            const bool russian = language == kRussian;
            typeKey(russian ? QStringLiteral("наук") : QStringLiteral("scien"));
            takeDictionaryRow(0);
            typeKey(russian ? QStringLiteral("общест") : QStringLiteral("soci"));
            takeDictionaryRow(0);
            chooseOperator(1);
            run_->click();
            QTRY_VERIFY(!control<QLabel>(search_, "RezultLabel")->text().isEmpty());
            QVERIFY(veskoudc::testing::saveScreenshot(search_, QStringLiteral("search_window_after_query"), language));
        });
    }
};

QTEST_MAIN(QueryHistoryTest)
#include "query_history_test.moc"
