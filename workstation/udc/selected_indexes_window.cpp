/*
 * Lists the navigator's chosen indexes and lets the reader delete one or all of them. It can also
 * show their combined notation line in an edit over the foot of the list, to copy it or read it as
 * a UDC number. showChosen rebuilds the list whenever the chosen set reports a change, so
 * deletions go to that set and the list follows. An event filter keeps EditIndex placed just above
 * PanelAA and sends Delete pressed in the list to BitBtnDelClick. Every change to the line's text
 * is analysed, and the line is recoloured when errors are found.
 */
#include "udc/selected_indexes_window.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/command_guard.h"
#include "shell/controls.h"
#include "shell/workstation.h"
#include "udc/button_glyphs.h"
#include "udc/chosen_index_item.h"
#include "classification/classification.h"
#include "udc/fixed_row_height.h"
#include "classification/navigator_tables.h"
#include "classification/notation_analysis.h"
#include "udc/navigator_window.h"
#include "udc/number_window.h"

namespace veskoudc {

namespace {
constexpr int kListRowHeight = 16;
constexpr int kEditIndexMargin = 2;  // on either side, and between it and PanelAA
// The copy command's text: the word "copy" of the pop-up menus.
constexpr int kCopyMessage = 196;
// The line's background when it reads without errors; EditIndexChange switches between this colour
// and the wrong one.
const QColor kEditIndexBackground(255, 255, 128);
// EditIndex's background when its line does not read as a UDC number.
const QColor kEditIndexWrongBackground(255, 190, 150);
}  // namespace

TSelForm::TSelForm(Workstation& workstation, TTesForm* navigator)
    : QDialog(navigator, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      workstation_(workstation),
      navigator_(navigator) {
    setObjectName(QStringLiteral("TSelForm"));
    setControlKind(this, ControlKind::Window);
    setWindowTitle(QStringLiteral("@730"));
    setFont(windowFont(QStringLiteral("MS Sans Serif"), 11));
    resize(initialWidth, initialHeight);

    SelectListBox = makeControl<QListWidget>(this, "SelectListBox", ControlKind::ListBox);
    SelectListBox->setFrameShape(QFrame::NoFrame);
    SelectListBox->setFont(windowFont(QStringLiteral("Arial Cyr"), 11));
    // Its entries are the chosen indexes' entries, in their order.
    SelectListBox->setSortingEnabled(true);
    // This is connected only when there is a navigator, because showChosen reads the navigator's
    // chosen set without checking for one; every change to that set rebuilds the list.
    if (navigator_) connect(&navigator_->chosen(), &ChosenIndexes::changed, this, [this] { showChosen(); });
    setFixedRowHeight(SelectListBox, kListRowHeight);

    PanelAA = makeControl<QFrame>(this, "PanelAA", ControlKind::Panel);
    PanelAA->setFrameShape(QFrame::StyledPanel);
    PanelAA->setFixedHeight(bottomPanelHeight);
    BitBtnExit = makeControl<QPushButton>(PanelAA, "BitBtnExit", ControlKind::GlyphButton);
    BitBtnExit->setText(QStringLiteral("@729"));
    BitBtnExit->setIcon(buttonGlyph(ButtonGlyph::Close));
    SpeedButtonIndex = makeControl<QPushButton>(PanelAA, "SpeedButtonIndex", ControlKind::SpeedButton);
    SpeedButtonIndex->setText(QStringLiteral("@731"));
    SpeedButtonIndex->setFlat(true);
    SpeedButtonIndex->setCheckable(true);
    BitBtnDel = makeControl<QPushButton>(PanelAA, "BitBtnDel", ControlKind::GlyphButton);
    BitBtnDel->setText(QStringLiteral("@727"));
    BitBtnDel->setIcon(buttonGlyph(ButtonGlyph::DeleteOne));
    BitBtnDELALL = makeControl<QPushButton>(PanelAA, "BitBtnDELALL", ControlKind::GlyphButton);
    BitBtnDELALL->setText(QStringLiteral("@728"));
    BitBtnDELALL->setIcon(buttonGlyph(ButtonGlyph::DeleteAll));
    // The picture stands to the right of the caption.
    BitBtnDELALL->setLayoutDirection(Qt::RightToLeft);
    // Enter in the list or in EditIndex must not close the window: no button is a default.
    for (QPushButton* button : {BitBtnExit, SpeedButtonIndex, BitBtnDel, BitBtnDELALL}) button->setAutoDefault(false);
    connect(BitBtnExit, &QPushButton::clicked, this, &QDialog::accept);
    connect(SpeedButtonIndex, &QPushButton::clicked, this, guarded(this, workstation_, [this] { SpeedButtonIndexClick(); }));
    connect(BitBtnDel, &QPushButton::clicked, this, guarded(this, workstation_, [this] { BitBtnDelClick(); }));
    connect(BitBtnDELALL, &QPushButton::clicked, this, guarded(this, workstation_, [this] { BitBtnDELALLClick(); }));

    auto* panelLayout = new QHBoxLayout(PanelAA);
    panelLayout->setContentsMargins(6, 4, 6, 4);
    panelLayout->addWidget(BitBtnExit);
    panelLayout->addStretch(1);
    panelLayout->addWidget(SpeedButtonIndex);
    panelLayout->addWidget(BitBtnDel);
    panelLayout->addWidget(BitBtnDELALL);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(SelectListBox, 1);
    layout->addWidget(PanelAA);

    // Outside the layout: it lies over the foot of the list when it is shown.
    EditIndex = makeControl<QLineEdit>(this, "EditIndex", ControlKind::Edit);
    EditIndex->setFrame(false);
    EditIndex->setFont(windowFont(QStringLiteral("MS Sans Serif"), 13, true));
    QPalette palette = EditIndex->palette();
    palette.setColor(QPalette::Base, kEditIndexBackground);
    palette.setColor(QPalette::Text, Qt::red);
    EditIndex->setPalette(palette);
    EditIndex->setBackgroundRole(QPalette::Base);
    // Filling the background makes the Base colour show on the frameless line.
    EditIndex->setAutoFillBackground(true);
    EditIndex->hide();
    // At the line's right end, shown with it: the line is there to be copied.
    CopyLineAction = new QAction(buttonGlyph(ButtonGlyph::Copy), QString(), EditIndex);
    CopyLineAction->setObjectName(QStringLiteral("CopyLineAction"));
    EditIndex->addAction(CopyLineAction, QLineEdit::TrailingPosition);
    connect(CopyLineAction, &QAction::triggered, this, guarded(this, workstation_, [this] { CopyLineActionClick(); }));
    ReadLineAction = new QAction(buttonGlyph(ButtonGlyph::Search), tr("Разобрать строку как индекс УДК"), EditIndex);
    ReadLineAction->setObjectName(QStringLiteral("ReadLineAction"));
    ReadLineAction->setToolTip(ReadLineAction->text());
    EditIndex->addAction(ReadLineAction, QLineEdit::TrailingPosition);
    connect(ReadLineAction, &QAction::triggered, this, guarded(this, workstation_, [this] { ReadLineActionClick(); }));
    connect(EditIndex, &QLineEdit::textChanged, this, guarded(this, workstation_, [this] { EditIndexChange(); }));
    // The filter watches PanelAA so EditIndex can follow it, and the list's key presses so Delete
    // can be caught.
    PanelAA->installEventFilter(this);
    SelectListBox->installEventFilter(this);

    centreOnScreen(this);
    substituteMessages(this, workstation_.settings.messages);
    // The copy action's text is taken from the workstation's messages by number, and its tooltip
    // repeats it.
    CopyLineAction->setText(workstation_.message(kCopyMessage));
    CopyLineAction->setToolTip(CopyLineAction->text());
    nameControlsForAccessibility(this);
}

void TSelForm::PanelAAResize() {
    const QRect panel = PanelAA->geometry();
    const int height = EditIndex->sizeHint().height();
    EditIndex->setGeometry(panel.left() + kEditIndexMargin, panel.top() - height - kEditIndexMargin,
                           panel.width() - 2 * kEditIndexMargin, height);
    EditIndex->raise();
}

bool TSelForm::eventFilter(QObject* watched, QEvent* event) {
    // Move counts as well as Resize: when the dialog changes height, the fixed-height panel moves
    // without being resized.
    if (watched == PanelAA && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) PanelAAResize();
    if (watched == SelectListBox && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A true return swallows the key, so the list never handles Delete itself.
        if (SelectListBoxKeyDown(key->key(), key->modifiers())) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The list shows the chosen entries in their own order (ChosenIndexItem), so the line is
// theirs.
QString TSelForm::notationLine() const {
    // Without a navigator, the line is a single space.
    return fromWindowText(navigator_ ? navigator_->chosen().notationLine() : std::string(" "));
}

void TSelForm::SpeedButtonIndexClick() {
    if (SelectListBox->count() == 0) {
        // Nothing to show: a button left down would promise a line that is not there.
        SpeedButtonIndex->setChecked(false);
        return;
    }
    if (SpeedButtonIndex->isChecked()) {
        // The text is set before the line is placed and shown, so it opens with the current chosen
        // line. When that text differs from the old one, textChanged also runs EditIndexChange and
        // colours it.
        EditIndex->setText(notationLine());
        PanelAAResize();
        EditIndex->show();
        EditIndex->setFocus();
        // Ready to copy with the keyboard as well.
        EditIndex->selectAll();
    } else {
        EditIndex->hide();
    }
}

void TSelForm::ReadLineActionClick() {
    if (!navigator_) return;
    // The text is read before accept closes this window; the navigator then opens the number
    // window with it.
    const QString line = EditIndex->text().trimmed();
    accept();
    navigator_->showNumberWindow(line);
}

void TSelForm::EditIndexChange() {
    // Only errors matter here. Any error turns the background to the wrong colour and puts the
    // first error and its column into the tooltip; warnings change nothing.
    const auto analysis = vesko::classification::analyseNotation(EditIndex->text().toStdString(), nullptr);
    QPalette palette = EditIndex->palette();
    palette.setColor(QPalette::Base, analysis.errors.empty() ? kEditIndexBackground : kEditIndexWrongBackground);
    EditIndex->setPalette(palette);
    if (analysis.errors.empty()) {
        EditIndex->setToolTip(QString());
    } else {
        const auto& first = analysis.errors.front();
        EditIndex->setToolTip(tr("Строка не читается как индекс УДК: столбец %1: %2")
                                  .arg(first.column)
                                  .arg(TNumberForm::problemInWords(first)));
    }
}

// Copies the whole line, whatever part of it is selected.
void TSelForm::CopyLineActionClick() { QGuiApplication::clipboard()->setText(EditIndex->text()); }

void TSelForm::showChosen() {
    // The current entry stays current when it is still there.
    const QListWidgetItem* current = SelectListBox->currentItem();
    const std::string currentText = current ? toWindowText(current->text()) : std::string();
    const bool hadCurrent = current != nullptr;
    SelectListBox->clear();
    int currentRow = -1;
    for (const ChosenIndexes::Entry& entry : navigator_->chosen().entries()) {
        // The first entry whose text matches the old current entry is chosen again, so among
        // duplicates only the first counts. If that entry is gone, no row is made current.
        if (hadCurrent && currentRow < 0 && sameText(entry.text, currentText)) currentRow = SelectListBox->count();
        SelectListBox->addItem(new ChosenIndexItem(entry.text, entry.mfn));
    }
    if (currentRow >= 0) SelectListBox->setCurrentRow(currentRow);
    SelectListBox->viewport()->update();
}

ChosenIndexes::RecordedNotation TSelForm::recordedNotation() const {
    // Gives the chosen set a way to turn an mfn into a notation. It reads the record onto the
    // record shelf and takes its notation, or returns an empty string when the record cannot be
    // read. It is called only where navigator_ is set.
    return [reader = navigator_->classification()](int32_t mfn) {
        if (!reader.readRecord(ClassificationReader::RecordShelf, mfn)) return std::string();
        return reader.notation(ClassificationReader::RecordShelf);
    };
}

void TSelForm::afterDeletion() {
    // The line is cleared and hidden, and SpeedButtonIndex raised, only once the chosen set is
    // empty or there is no navigator, so the controls match the empty list.
    if (navigator_ && !navigator_->chosen().empty()) return;
    if (SpeedButtonIndex->isChecked()) {
        EditIndex->clear();
        EditIndex->hide();
        SpeedButtonIndex->setChecked(false);
    }
}

void TSelForm::BitBtnDelClick() {
    QListWidgetItem* entry = SelectListBox->currentItem();
    if (!entry) return;
    // The current entry's row is passed to the chosen set as the entry's position.
    const int position = SelectListBox->row(entry);
    if (navigator_) {
        // The set removes the entry, and its changed signal rebuilds the list through showChosen;
        // without a navigator the item is simply taken out of the list.
        navigator_->chosen().removeEntry(position, recordedNotation());
    } else {
        delete SelectListBox->takeItem(position);
    }
    // The entry now at the same row becomes current, or the last entry if the deleted one was
    // last. For example, deleting row 4 of 5 leaves rows 0 to 3 and makes row 3 current.
    if (SelectListBox->count() > 0) SelectListBox->setCurrentRow(std::min(position, SelectListBox->count() - 1));
    afterDeletion();
}

bool TSelForm::SelectListBoxKeyDown(int key, Qt::KeyboardModifiers) {
    // Whatever else is held: the keypad's Delete comes with a modifier of its own.
    if (key != Qt::Key_Delete) return false;
    // Delete is consumed even when no entry is current, so the list never acts on it.
    if (SelectListBox->currentItem()) BitBtnDelClick();
    return true;
}

void TSelForm::BitBtnDELALLClick() {
    if (navigator_) {
        // The set's changed signal rebuilds the list after the removal, and afterDeletion hides
        // the line once the set is empty.
        navigator_->chosen().removeAll(recordedNotation());
    } else {
        SelectListBox->clear();
    }
    afterDeletion();
}

void TSelForm::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window through BitBtnExit; other keys go to the dialog's own handling.
    if (!pressOnEscape(event, BitBtnExit)) QDialog::keyPressEvent(event);
}

}  // namespace veskoudc
