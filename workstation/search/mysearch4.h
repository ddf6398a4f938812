// The progress window TMySearchForm: shown modally while a query runs, it lists the
// query's lines with the hits found for each, and lets the reader stop the search.
#pragma once

#include <QDialog>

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

private:
    Workstation& workstation_;

    QLabel* Label1 = nullptr;  // the heading of the operator
    QLabel* Label2 = nullptr;  // the operator's name
    QTableWidget* ShowStringGrid = nullptr;
    QPushButton* TerminateBitBtn = nullptr;

    QTimer* AskTimer = nullptr;  // polls the workers
    QTimer* Timer1 = nullptr;    // closes the window once the result is ready
};

}  // namespace veskoudc
