// The progress window TMySearchForm: shown modally while a query runs, it lists the
// query's lines with the hits found for each, and lets the reader stop the search.
//
// The caller gives it the search lines and the other inputs, then exec(): showing the
// window modally starts the run (SearchRun), AskTimer looks at the workers every 10 ms
// and writes the hit count of each finished one into its row, and the window closes
// itself once the result list is filled; Timer1 closes it at once when no worker is
// needed. The stop button asks the workers to stop, and the window then closes with what
// they found. No worker outlives the window: one that goes away early stops them and
// waits for them.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "search/search_run.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace veskoudc {

class Workstation;

class TMySearchForm : public QDialog {
    Q_OBJECT
public:
    TMySearchForm(Workstation& workstation, QWidget* parent);

    // The inputs of the next run (see SearchRun): the lines in window text, a reference
    // "#N" with query N's result list (not owned), the inverted file's path stem, the
    // operator (0 OR, 1 AND, 2 AND NOT), the bit step, and the list that receives the
    // MFNs found (not owned; filled when exec() returns).
    void clearLines() { run_.clearLines(); }
    void addLine(const std::string& line, TIntList* results = nullptr) { run_.addLine(line, results); }
    void setPathStem(const std::string& pathStem) { run_.setPathStem(pathStem); }
    void setOperator(int op) { run_.setOperator(op); }
    void setBitStep(std::int32_t step) { run_.setBitStep(step); }
    void setResultList(TIntList* result) { run_.setResultList(result); }

    // The run of the last showing: its MFN limit, references and workers, for a look after.
    const SearchRun& searchRun() const { return run_; }
    SearchRun& searchRun() { return run_; }

public slots:
    // Escape (or a close) stops the search, as the stop button does; the window closes
    // once the workers have stopped.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormShow();
    void AskTimerTimer();
    void Timer1Timer();
    void TerminateBitBtnClick();
    void showHitCounts();

    Workstation& workstation_;
    SearchRun run_;

    QLabel* Label1 = nullptr;  // the heading of the operator
    QLabel* Label2 = nullptr;  // the operator's name
    QTableWidget* ShowStringGrid = nullptr;
    QPushButton* TerminateBitBtn = nullptr;

    QTimer* AskTimer = nullptr;  // polls the workers
    QTimer* Timer1 = nullptr;    // closes the window once the result is ready
};

}  // namespace veskoudc
