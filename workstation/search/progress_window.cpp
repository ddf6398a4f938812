#include "search/progress_window.h"

#include <QBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

#include "search/grids.h"
#include "shell/command_guard.h"
#include "shell/controls.h"
#include "shell/workstation.h"

namespace veskoudc {

namespace {
// Sizes at 96 dpi.
constexpr int kWindowWidth = 223;
constexpr int kWindowHeight = 219;
constexpr int kGridWidth = 181;
constexpr int kGridHeight = 120;
constexpr int kRowHeight = 19;
}  // namespace

TMySearchForm::TMySearchForm(Workstation& workstation, QWidget* parent) : QDialog(parent), workstation_(workstation) {
    setObjectName(QStringLiteral("TMySearchForm"));
    setControlKind(this, ControlKind::Window);
    // A title and nothing else: the search is stopped with the button, not by closing.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setFont(windowFont(QStringLiteral("Arial"), 15));

    Label1 = makeControl<QLabel>(this, "Label1", ControlKind::Label);
    Label1->setText(QStringLiteral("@36"));
    Label2 = makeControl<QLabel>(this, "Label2", ControlKind::Label);

    ShowStringGrid = makeGrid(this, "ShowStringGrid", 0,
                              {QStringLiteral("N"), workstation_.message(208), workstation_.message(709)}, kRowHeight);
    ShowStringGrid->setSelectionMode(QAbstractItemView::NoSelection);
    ShowStringGrid->setFocusPolicy(Qt::ClickFocus);
    ShowStringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ShowStringGrid->setFixedSize(kGridWidth, kGridHeight);
    QPalette grey = ShowStringGrid->palette();
    grey.setColor(QPalette::Base, QColor(0xc0, 0xc0, 0xc0));
    ShowStringGrid->setPalette(grey);

    TerminateBitBtn = makeControl<QPushButton>(this, "TerminateBitBtn", ControlKind::GlyphButton);
    TerminateBitBtn->setText(QStringLiteral("@136"));
    TerminateBitBtn->setAutoDefault(false);
    TerminateBitBtn->setMinimumWidth(100);

    AskTimer = new QTimer(this);
    AskTimer->setObjectName(QStringLiteral("AskTimer"));
    AskTimer->setInterval(10);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    connect(AskTimer, &QTimer::timeout, this, guarded(this, workstation_, &TMySearchForm::AskTimerTimer));
    connect(Timer1, &QTimer::timeout, this, guarded(this, workstation_, &TMySearchForm::Timer1Timer));
    connect(TerminateBitBtn, &QPushButton::clicked, this, guarded(this, workstation_, &TMySearchForm::TerminateBitBtnClick));

    auto* labels = new QHBoxLayout;
    labels->setSpacing(6);
    labels->addWidget(Label1);
    labels->addWidget(Label2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(21, 10, 21, 12);
    layout->setSpacing(8);
    layout->addLayout(labels);
    layout->addWidget(ShowStringGrid, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(TerminateBitBtn, 0, Qt::AlignHCenter);
    setFixedSize(kWindowWidth, kWindowHeight);
    centreOnScreen(this);

    substituteMessages(this, workstation_.settings.messages);
    applyFontName(this, fromWindowText(workstation_.settings.fontName));
    // The number and the hit count keep their headers whole; the line gets what is left.
    setColumnWidthForHeader(ShowStringGrid, 0, 16);
    setColumnWidthForHeader(ShowStringGrid, 2, 54);
    const int lineWidth =
        kGridWidth - 2 * ShowStringGrid->frameWidth() - ShowStringGrid->columnWidth(0) - ShowStringGrid->columnWidth(2);
    ShowStringGrid->setColumnWidth(1, std::clamp(lineWidth, 0, 107));
    nameControlsForAccessibility(this);
}

// Only a modal showing runs the search: the caller has given the inputs and waits in exec().
void TMySearchForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous() && isModal()) FormShow();
}

void TMySearchForm::FormShow() {
    Label2->setText(workstation_.message(37 + run_.op()));
    ShowStringGrid->clearContents();
    ShowStringGrid->setRowCount(run_.lineCount());
    for (int i = 0; i < run_.lineCount(); ++i) {
        ShowStringGrid->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        ShowStringGrid->setItem(i, 1, new QTableWidgetItem(fromWindowText(run_.lineText(i))));
        ShowStringGrid->setItem(i, 2, new QTableWidgetItem(QString()));
    }
    ShowStringGrid->setFocus();
    if (run_.start() == SearchRun::State::Finished) {
        showHitCounts();  // a small run is done at once, on this thread
        Timer1->start();
    } else
        AskTimer->start();
}

void TMySearchForm::AskTimerTimer() {
    const SearchRun::State state = run_.poll();
    showHitCounts();
    if (state == SearchRun::State::Finished) {
        AskTimer->stop();
        accept();
    }
}

void TMySearchForm::Timer1Timer() {
    Timer1->stop();
    accept();
}

void TMySearchForm::TerminateBitBtnClick() { run_.stop(); }

void TMySearchForm::showHitCounts() {
    for (int i = 0; i < run_.lineCount() && i < ShowStringGrid->rowCount(); ++i) {
        const std::int32_t hits = run_.hitCount(i);
        if (hits >= 0 && ShowStringGrid->item(i, 2)) ShowStringGrid->item(i, 2)->setText(QString::number(hits));
    }
}

// Escape, or a close asked for by the system (QDialog's close rejects), while the workers
// run stops them; the window then closes itself with what they found.
void TMySearchForm::reject() {
    if (AskTimer->isActive())
        TerminateBitBtnClick();
    else
        QDialog::reject();
}

// A window hidden before its run has finished (the program ending, say) stops the
// workers and waits for them, so that the result list holds what they found.
void TMySearchForm::hideEvent(QHideEvent* event) {
    if (!event->spontaneous() && AskTimer->isActive()) {
        AskTimer->stop();
        run_.finishNow();
        showHitCounts();
    }
    QDialog::hideEvent(event);
}

}  // namespace veskoudc
