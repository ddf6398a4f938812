// The search window's pop-up menu with its four commands and the full-text box, the status
// line (hint, clock, time since the window was made, moving dot) and the guiding hand. The
// rules live in plain functions (popup_commands.h, full_display.h, status_line.h,
// guiding_hand.h); the window gathers its state for them and shows what they decide.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <functional>

#include "search/search_window.h"
#include "search/grids.h"
#include "search/pictures.h"
#include "search/popup_commands.h"
#include "shell/command_guard.h"
#include "shell/controls.h"
#include "shell/help_window.h"
#include "shell/workstation.h"

namespace veskoudc {

namespace {

constexpr int kFontDialogPixels = 13;
constexpr int kFormatErrorMessage = 640;

// Hands every event of the application to the search window before its receiver gets it.
class ApplicationEvents : public QObject {
public:
    explicit ApplicationEvents(std::function<bool(QObject*, QEvent*)> handle) : handle_(std::move(handle)) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override { return handle_(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> handle_;
};

bool busyCursorShown() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && (cursor->shape() == Qt::WaitCursor || cursor->shape() == Qt::BusyCursor);
}

QSize naturalSize(const QLabel* picture) { return picture->pixmap().deviceIndependentSize().toSize(); }

}  // namespace

void TWRmainform::connectPresentation() {
    sinceCreated_.start();
    // Qt's font dialog chooses no colour: the text stays black as the window draws it.
    fontDialogFont_ = windowFont(QStringLiteral("Arial"), kFontDialogPixels);
    // A blinking hand is drawn at half its size.
    for (QLabel* hand : {HandrightImage, HandupImage}) hand->setScaledContents(true);
    currentHand_ = HandrightImage;

    connect(PopupFont, &QAction::triggered, this, guarded(this, workstation_, &TWRmainform::PopupFontClick));
    connect(PopupFull, &QAction::triggered, this, guarded(this, workstation_, &TWRmainform::PopupFullClick));
    connect(PopupCopy, &QAction::triggered, this, guarded(this, workstation_, &TWRmainform::PopupCopyClick));
    connect(PopupHelp, &QAction::triggered, this, guarded(this, workstation_, &TWRmainform::PopupHelpClick));
    connect(ToyTimer, &QTimer::timeout, this, guarded(this, workstation_, &TWRmainform::ToyTimerTimer));
    connect(HandImageTimer, &QTimer::timeout, this, guarded(this, workstation_, &TWRmainform::HandImageTimerTimer));
    applicationEvents_ = std::make_unique<ApplicationEvents>(
        [this](QObject* watched, QEvent* event) { return applicationEvent(watched, event); });
}

bool TWRmainform::applicationEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The hand waits while the reader works, while another window is active and while the
    // program is busy.
    if (type == QEvent::KeyPress || type == QEvent::MouseMove || !isActiveWindow() || busyCursorShown()) {
        resetGuidingHand();
    }
    auto* widget = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
    if (!widget || widget->window() != this) return false;
    switch (type) {
        case QEvent::ContextMenu: {
            // One menu for every control of the window, their own menus (the key field's) included.
            const auto* request = static_cast<QContextMenuEvent*>(event);
            QPoint at = request->globalPos();
            // From the keyboard a grid's menu is the one of its current row.
            auto* grid = qobject_cast<QTableWidget*>(widget);
            if (!grid && widget->parentWidget()) grid = qobject_cast<QTableWidget*>(widget->parentWidget());
            if (request->reason() != QContextMenuEvent::Mouse && grid && grid->currentIndex().isValid()) {
                at = grid->viewport()->mapToGlobal(grid->visualRect(grid->currentIndex()).center());
            }
            PopupMenuPopup(at);
            return true;
        }
        case QEvent::Enter:
            showHintOf(widget);
            break;
        case QEvent::Leave:
            showHintOf(widget == this ? nullptr : widget->parentWidget());
            break;
        case QEvent::FocusOut:
            if (widget == PopupMemo) {
                // The box stays while its own pop-up menu is open and while another
                // window is active; any other control taking the focus hides it.
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) PopupMemo->hide();
            }
            break;
        case QEvent::KeyPress:
            // Escape closes the box before it would close the window.
            if (widget == PopupMemo && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                PopupMemo->hide();
                return true;
            }
            break;
        case QEvent::MouseButtonPress: {
            // A click on the page or a group box itself (not on a control inside) hides the
            // box and the drop-down list.
            const QWidget* clicked = widget;
            while (clicked && clicked != this && controlKind(clicked) == ControlKind::Other) {
                clicked = clicked->parentWidget();
            }
            if (clicked == SearchTabSheet || clicked == DictionBox || clicked == QueryBox || clicked == HistoryBox) {
                PopupMemo->hide();
                VarListBox->hide();
            }
            // The right button does not select in a grid: the menu it opens selects a row
            // that shows something, and only such a row.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
                auto* grid = qobject_cast<QTableWidget*>(widget->parentWidget());
                if (grid && widget == grid->viewport() && controlTag(grid) == GridTag) return true;
            }
            break;
        }
        case QEvent::Show:
            if (widget == this) {
                ToyTimer->start();
                ToyTimerTimer();
                resetGuidingHand();
            }
            break;
        case QEvent::Hide:
            if (widget == this) {
                ToyTimer->stop();
                HandImageTimer->stop();
            }
            break;
        default:
            break;
    }
    return false;
}

// The pointed control decides what the menu offers; a grid row under the mouse that
// shows something is selected for the full text.
void TWRmainform::PopupMenuPopup(const QPoint& globalPosition) {
    popupPosition_ = globalPosition;
    QWidget* pointed = pointedControl(this, globalPosition);
    pointedControl_ = pointed;
    PopupItems items = popupItems(controlTag(pointed));
    if (auto* grid = qobject_cast<QTableWidget*>(pointed); grid && controlTag(grid) == GridTag) {
        const int row = gridRowUnder(grid, globalPosition);
        if (row >= 0) {
            int column = grid->currentColumn();
            while (column < 0 || (column < grid->columnCount() && grid->isColumnHidden(column))) ++column;
            grid->setCurrentCell(row, column < grid->columnCount() ? column : 0);
        } else {
            items.full = false;
        }
    }
    PopupFont->setEnabled(items.font);
    PopupFull->setEnabled(items.full);
    PopupCopy->setEnabled(items.copy);
    PopupHelp->setEnabled(items.help);
    PopupMenu->popup(globalPosition);
}

void TWRmainform::PopupFontClick() {
    QFontDialog dialog(fontDialogFont_, this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    if (dialog.exec() != QDialog::Accepted) return;
    fontDialogFont_ = dialog.selectedFont();
    QWidget* pointed = pointedControl_;
    if (!pointed) return;
    const int tag = controlTag(pointed);
    if (tag == GridTag || tag == KeyFieldTag || tag == SelectorTag || tag == DropDownListTag) {
        pointed->setFont(fontDialogFont_);
    }
}

void TWRmainform::PopupCopyClick() {
    auto* edit = qobject_cast<QLineEdit*>(pointedControl_.data());
    if (!edit || controlTag(edit) != KeyFieldTag || !edit->hasSelectedText()) return;
    QGuiApplication::clipboard()->setText(edit->selectedText());
}

void TWRmainform::PopupHelpClick() {
    if (const QWidget* pointed = pointedControl_) showHelp(this, workstation_, popupHelpTopic(pointed));
}

// The full text of the pointed control: the key field's or selector's text; a grid row's
// cells, or for a term of a plain dictionary whose search type names a format, the
// term's count and its records.
void TWRmainform::PopupFullClick() {
    QWidget* pointed = pointedControl_;
    if (!pointed || !PopupFull->isEnabled()) return;
    QStringList lines;
    switch (controlTag(pointed)) {
        case KeyFieldTag:
            if (auto* edit = qobject_cast<QLineEdit*>(pointed)) lines << edit->text();
            break;
        case SelectorTag:
            if (auto* selector = qobject_cast<QComboBox*>(pointed)) lines << selector->currentText();
            break;
        case GridTag: {
            auto* grid = qobject_cast<QTableWidget*>(pointed);
            if (!grid) break;
            const int row = grid->currentRow();
            const bool listed = typeIndex_ >= 0 && static_cast<size_t>(typeIndex_) < searchTypes_.types.size();
            const bool formatNamed =
                listed && !searchTypes_.types[static_cast<size_t>(typeIndex_)].fullDisplayFormat.empty();
            if (grid == DictionGrid && currentKind_ == PlainDictionary && formatNamed && row >= 0) {
                lines = termRecordLines(row);
            } else {
                lines = gridRowTexts(grid, row);
            }
            break;
        }
        default:
            break;
    }
    showPopupMemo(lines);
}

QStringList TWRmainform::termRecordLines(int row) {
    QStringList lines{cellText(DictionGrid, row, 0)};
    const Databases& databases = workstation_.databases;
    TermRecordsRequest request;
    request.space = databases.space1;
    request.term = currentPrefix_ + toWindowText(cellText(DictionGrid, row, 1));
    request.databaseDirectory = databases.catalogue.empty() ? std::string() : databases.catalogue[0].databaseDirectory;
    request.formatName = searchTypes_.types[static_cast<size_t>(typeIndex_)].fullDisplayFormat;
    request.maxRecords = workstation_.settings.maxCont;
    request.convert = workstation_.settings.conversionSwitch;
    request.formatErrorText = workstation_.settings.messages.text(kFormatErrorMessage);
    for (const std::string& line : fullDisplay_.lines(request)) lines << fromWindowText(line);
    return lines;
}

// The box stands at the mouse, turned up or left where the screen or the window would cut
// it, above the other controls, with the focus: it hides when it loses it.
void TWRmainform::showPopupMemo(const QStringList& lines) {
    PopupMemo->setPlainText(lines.join(QLatin1Char('\n')));
    PopupMemo->resize(kFullTextBoxSize);
    const QScreen* screen = QGuiApplication::screenAt(popupPosition_);
    if (!screen) screen = this->screen();
    const QRect screenGeometry = screen ? screen->geometry() : QRect(QPoint(), size());
    PopupMemo->move(
        fullTextBoxPosition(mapFromGlobal(popupPosition_), popupPosition_, screenGeometry, size(), PopupMemo->size()));
    PopupMemo->raise();
    PopupMemo->show();
    PopupMemo->setFocus(Qt::OtherFocusReason);
}

// The status line shows the hint of the control under the mouse, or of the nearest control
// around it that has one.
void TWRmainform::showHintOf(const QWidget* control) {
    QString hint;
    for (const QWidget* w = control; w && hint.isEmpty(); w = w->isWindow() ? nullptr : w->parentWidget()) {
        hint = w->statusTip();
    }
    if (hint == shownHint_) return;
    shownHint_ = hint;
    HintPanel->setText(hint);
}

void TWRmainform::ToyTimerTimer() {
    const QString now = QTime::currentTime().toString(QStringLiteral("hh:mm"));
    if (TimeLabel->text() != now) TimeLabel->setText(now);
    const QString elapsed = hoursAndMinutes(sinceCreated_.elapsed());
    if (TimeStartLabel->text() != elapsed) TimeStartLabel->setText(elapsed);
    ToyShape->setGeometry(toyDot_.next(ToyShape->geometry(), ToyPanel->size()));
}

// A hidden hand is placed at the next idle moment; a shown one blinks.
void TWRmainform::HandImageTimerTimer() {
    if (currentHand_->isHidden()) {
        if (handTargetPending_) return;
        handTargetPending_ = true;
        QTimer::singleShot(0, this, [this] {
            if (!handTargetPending_) return;  // input came first
            handTargetPending_ = false;
            pointGuidingHand();
        });
        return;
    }
    const QSize natural = naturalSize(currentHand_);
    const QRect next = blinkGeometry(currentHand_->geometry(), natural);
    currentHand_->setFixedSize(next.size());
    currentHand_->move(next.topLeft());
    HandImageTimer->start(next.size() == natural ? kHandShownMs : kHandShrunkMs);
}

void TWRmainform::resetGuidingHand() {
    handTargetPending_ = false;
    if (!currentHand_) return;
    if (!currentHand_->isHidden()) currentHand_->hide();
    const QSize natural = naturalSize(currentHand_);
    if (currentHand_->size() != natural) currentHand_->setFixedSize(natural);
    if (isVisible()) HandImageTimer->start(kHandWaitMs);
}

void TWRmainform::pointGuidingHand() {
    if (!isVisible()) return;
    const HandChoice choice = chooseHandTarget(guideState());
    if (choice.mark == OperatorMark::Set) operatorMark_ = true;
    if (choice.mark == OperatorMark::Clear) operatorMark_ = false;
    QWidget* target = nullptr;
    switch (choice.target) {
        case HandTarget::SearchTypeComboBox:
            target = SearchTypeComboBox;
            break;
        case HandTarget::LogicGroup:
            target = LogicGroup;
            break;
        case HandTarget::TrancGroup:
            target = TrancGroup;
            break;
        case HandTarget::KeyWordComboBox:
            target = KeyWordComboBox;
            break;
        case HandTarget::RunQueryBitBtn:
            target = RunQueryBitBtn;
            break;
        case HandTarget::FindKeyEdit:
            target = FindKeyEdit;
            break;
        case HandTarget::SelectTermBitBtn:
            target = SelectTermBitBtn;
            break;
    }
    QLabel* hand = choice.target == HandTarget::KeyWordComboBox ? HandupImage : HandrightImage;
    const QSize natural = naturalSize(hand);
    if (hand->parentWidget() != target->parentWidget()) hand->setParent(target->parentWidget());
    hand->setFixedSize(natural);
    hand->move(handPosition(choice.target, target->geometry(), natural));
    hand->raise();
    hand->show();
    currentHand_ = hand;
    HandImageTimer->start(kHandShownMs);
}

GuideState TWRmainform::guideState() const {
    GuideState state;
    state.typeIndex = typeIndex_;
    state.dictionaryKind = currentKind_;
    state.keyEmpty = FindKeyEdit->text().isEmpty();
    const int selected = DictionGrid->currentRow();
    state.selectedCountEmpty = selected < 0 || cellText(DictionGrid, selected, 0).isEmpty();
    if (!RezultLabel->text().isEmpty()) state.result = RezultLabel->text().toInt();
    for (int row = 0; row < TermGrid->rowCount(); ++row) {
        if (!cellText(TermGrid, row, 0).isEmpty()) ++state.termRowsInUse;
    }
    state.operatorIndex = checkedItem(LogicGroup);
    state.truncationIndex = checkedItem(TrancGroup);
    state.qualifierIndex = KeyWordComboBox->currentIndex();
    state.operatorMark = operatorMark_;
    return state;
}

}  // namespace veskoudc
