// The progress window running real searches: shown modally over an inverted file built
// here, it starts the workers, writes their hit counts, and closes itself with the result;
// its stop button and Escape stop the workers; it never leaves a worker behind.
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <thread>

#include "inverted_file_builder.h"
#include "search/progress_window.h"
#include "shell/workstation.h"
#include "tests/window_test_support.h"
#include "search/tests/worker_gate.h"

using namespace veskoudc;
using veskoudc::testing::control;
using veskoudc::testing::numberedMessages;
using veskoudc::testing::WorkerGate;

namespace {

QList<std::int32_t> itemsOf(const TIntList& list) {
    QList<std::int32_t> items;
    for (std::int32_t i = 0; i < list.Count(); ++i) items.append(list.Get(i));
    return items;
}

// The grid's rows: number, line and hit count.
QList<QStringList> gridRows(QTableWidget* grid) {
    QList<QStringList> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 3; ++c) cells << (grid->item(r, c) ? grid->item(r, c)->text() : QStringLiteral("-"));
        rows.append(cells);
    }
    return rows;
}

}  // namespace

class ProgressWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::string stem_;
    Workstation workstation_;

    std::unique_ptr<TMySearchForm> makeForm() {
        auto form = std::make_unique<TMySearchForm>(workstation_, nullptr);
        form->setPathStem(stem_);
        form->setBitStep(100000);
        return form;
    }

private slots:
    void initTestCase() {
        workstation_.settings.messages = numberedMessages();
        QVERIFY(dir_.isValid());
        stem_ = dir_.filePath(QStringLiteral("db")).toStdString();
        vesko::InvertedFileBuilder builder;
        std::string error;
        const std::pair<const char*, int> postings[] = {
            {"K=CAT", 1}, {"K=CAT", 2}, {"K=CAT", 3}, {"K=DOG", 3}, {"K=DOG", 7}, {"K=DOGMA", 5}, {"K=DOT", 9},
        };
        for (const auto& [term, mfn] : postings) QVERIFY(builder.add(term, vesko::Posting{mfn, 200, 1, 1}, &error));
        QVERIFY(builder.write(stem_, &error));
    }

    void twoLinesCloseItselfWithTheResult() {
        auto form = makeForm();
        TIntList result;
        form->addLine("\"K=DOG$\"");
        form->addLine("\"K=CAT\"");
        form->setOperator(1);
        form->setResultList(&result);
        QCOMPARE(form->exec(), int(QDialog::Accepted));
        QVERIFY(!form->isVisible());
        QCOMPARE(itemsOf(result), QList<std::int32_t>({3}));
        QCOMPARE(control<QLabel>(form.get(), "Label2")->text(), QStringLiteral("m38"));
        auto* grid = control<QTableWidget>(form.get(), "ShowStringGrid");
        QCOMPARE(gridRows(grid), QList<QStringList>({{"1", "\"K=DOG$\"", "3"}, {"2", "\"K=CAT\"", "3"}}));
        QCOMPARE(form->searchRun().workersStarted(), 2);
        QVERIFY(!control<QTimer>(form.get(), "AskTimer")->isActive());

        // Shown again with other lines, it runs again.
        TIntList second;
        form->clearLines();
        form->addLine("\"K=DOT\"");
        form->addLine("\"K=DOGMA\"");
        form->setOperator(0);
        form->setResultList(&second);
        QCOMPARE(form->exec(), int(QDialog::Accepted));
        QCOMPARE(itemsOf(second), QList<std::int32_t>({5, 9}));
        QCOMPARE(control<QLabel>(form.get(), "Label2")->text(), QStringLiteral("m37"));
        QCOMPARE(gridRows(grid), QList<QStringList>({{"1", "\"K=DOT\"", "1"}, {"2", "\"K=DOGMA\"", "1"}}));
    }

    // References alone, and no lines at all, need no worker: Timer1 closes the window.
    void withoutWorkersTimer1ClosesIt() {
        auto form = makeForm();
        TIntList earlier, result;
        for (std::int32_t mfn : {4, 8}) earlier.Add(mfn);
        form->addLine("#1", &earlier);
        form->setOperator(2);
        form->setResultList(&result);
        QCOMPARE(form->exec(), int(QDialog::Accepted));
        QCOMPARE(itemsOf(result), QList<std::int32_t>({4, 8}));
        QCOMPARE(form->searchRun().workersStarted(), 0);
        auto* grid = control<QTableWidget>(form.get(), "ShowStringGrid");
        QCOMPARE(gridRows(grid), QList<QStringList>({{"1", "#1", ""}}));
        QVERIFY(!control<QTimer>(form.get(), "Timer1")->isActive());

        form->clearLines();
        result.Add(1);
        QCOMPARE(form->exec(), int(QDialog::Accepted));
        QCOMPARE(result.Count(), 0);
        QCOMPARE(grid->rowCount(), 0);
    }

    void stoppingKeepsThePartialResult_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("TerminateBitBtn") << false;
        QTest::newRow("Escape") << true;
    }

    // Line 1's worker is held where it starts; once line 0's has finished the reader stops
    // the search, and the window closes with line 0's MFNs.
    void stoppingKeepsThePartialResult() {
        QFETCH(bool, escape);
        auto gate = std::make_shared<WorkerGate>(std::set<std::string>{"K=DOG"});
        auto form = makeForm();
        veskoudc::testing::OpenGateOnExit opener{gate};
        form->searchRun().setStartHook(WorkerGate::hookOf(gate));
        form->searchRun().setPlacement(veskoudc::SearchRun::Placement::Workers);  // held workers need threads
        TIntList result;
        form->addLine("\"K=CAT\"");
        form->addLine("\"K=DOG$\"");
        form->setOperator(0);
        form->setResultList(&result);
        QTimer stopper;
        stopper.setInterval(5);
        connect(&stopper, &QTimer::timeout, form.get(), [&] {
            if (form->searchRun().hitCount(0) < 0) return;
            stopper.stop();
            if (escape)
                QTest::keyClick(form.get(), Qt::Key_Escape);
            else
                control<QPushButton>(form.get(), "TerminateBitBtn")->click();
            QVERIFY(form->isVisible());  // it closes once the workers have stopped
            gate->open();
        });
        stopper.start();
        QCOMPARE(form->exec(), int(QDialog::Accepted));
        QCOMPARE(itemsOf(result), QList<std::int32_t>({1, 2, 3}));
        auto* grid = control<QTableWidget>(form.get(), "ShowStringGrid");
        QCOMPARE(gridRows(grid), QList<QStringList>({{"1", "\"K=CAT\"", "3"}, {"2", "\"K=DOG$\"", "0"}}));
    }

    // A window destroyed while a worker runs waits for it: once it is gone, nothing holds
    // the gate that the worker's hook shared.
    void noWorkerOutlivesTheWindow() {
        auto gate = std::make_shared<WorkerGate>(std::set<std::string>{"K=DOG"});
        const std::weak_ptr<WorkerGate> watch = gate;
        auto form = makeForm();
        form->searchRun().setStartHook(WorkerGate::hookOf(gate));
        form->searchRun().setPlacement(veskoudc::SearchRun::Placement::Workers);  // held workers need threads
        form->addLine("\"K=DOG$\"");
        form->open();
        QTRY_VERIFY(form->searchRun().worker(0) != nullptr);
        QVERIFY(!form->searchRun().finished());
        std::thread opener([gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate->open();
        });
        gate.reset();
        form.reset();
        opener.join();
        QVERIFY(watch.expired());
    }
};

QTEST_MAIN(ProgressWindowTest)
#include "progress_window_test.moc"
