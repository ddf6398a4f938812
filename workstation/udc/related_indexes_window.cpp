/*
 * A checklist of related indexes whose marks go straight to the navigator. The navigator fills it
 * through clearEntries and addEntry. A check-box click, a double click or the mark-all button each
 * ends in chooseRelatedIndex on the navigator for the entries affected, followed by one counter
 * update. Marks set by the code itself go through setMark, which blocks the list's signals so that
 * itemChanged reports only the reader's own clicks.
 */
#include "udc/related_indexes_window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "shell/command_guard.h"
#include "shell/controls.h"
#include "shell/workstation.h"
#include "udc/button_glyphs.h"
#include "udc/fixed_row_height.h"
#include "udc/navigator_window.h"

namespace veskoudc {

namespace {
constexpr int kListRowHeight = 16;
}  // namespace

TTesSubTerm::TTesSubTerm(Workstation& workstation, TTesForm* navigator)
    : QDialog(navigator, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      workstation_(workstation),
      navigator_(navigator) {
    setObjectName(QStringLiteral("TTesSubTerm"));
    setControlKind(this, ControlKind::Window);
    setWindowTitle(QStringLiteral("@734"));
    setFont(windowFont(QStringLiteral("MS Sans Serif"), 11));
    resize(initialWidth, initialHeight);

    SubCheckListBox = makeControl<QListWidget>(this, "SubCheckListBox", ControlKind::CheckListBox);
    SubCheckListBox->setFrameShape(QFrame::NoFrame);
    SubCheckListBox->setFont(windowFont(QStringLiteral("Arial"), 11));
    // With sorting on, an entry's row is not the order it was added in, which is why each entry
    // carries its position in its UserRole data.
    SubCheckListBox->setSortingEnabled(true);
    setFixedRowHeight(SubCheckListBox, kListRowHeight);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFixedHeight(bottomPanelHeight);
    BitBtnExit = makeControl<QPushButton>(panel, "BitBtnExit", ControlKind::GlyphButton);
    BitBtnExit->setText(QStringLiteral("@735"));
    BitBtnExit->setIcon(buttonGlyph(ButtonGlyph::LocateInTree));
    SpeedButtonCheck = makeControl<QPushButton>(panel, "SpeedButtonCheck", ControlKind::SpeedButton);
    SpeedButtonCheck->setText(QStringLiteral("@733"));
    SpeedButtonCheck->setIcon(buttonGlyph(ButtonGlyph::CheckAll));
    SpeedButtonCheck->setFlat(true);
    SpeedButtonCheck->setCheckable(true);
    BitBtnIgnore = makeControl<QPushButton>(panel, "BitBtnIgnore", ControlKind::GlyphButton);
    BitBtnIgnore->setText(QStringLiteral("@729"));
    BitBtnIgnore->setIcon(buttonGlyph(ButtonGlyph::Close));
    // Enter in the list must not close the window: no button is a default.
    for (QPushButton* button : {BitBtnExit, SpeedButtonCheck, BitBtnIgnore}) button->setAutoDefault(false);
    // Exit accepts and Ignore rejects, and nothing here undoes marks on either, since every mark
    // has already been passed to the navigator when it was made.
    connect(BitBtnExit, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnIgnore, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButtonCheck, &QPushButton::clicked, this, guarded(this, workstation_, [this] { SpeedButtonCheckClick(); }));
    connect(SubCheckListBox, &QListWidget::itemChanged, this, guarded(this, workstation_, [this](QListWidgetItem* entry) { entryChanged(entry); }));
    connect(SubCheckListBox, &QListWidget::itemDoubleClicked, this, guarded(this, workstation_, [this] { SubCheckListBoxDblClick(); }));

    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(6, 4, 6, 4);
    panelLayout->addWidget(BitBtnExit);
    panelLayout->addStretch(1);
    panelLayout->addWidget(SpeedButtonCheck);
    panelLayout->addWidget(BitBtnIgnore);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(SubCheckListBox, 1);
    layout->addWidget(panel);

    centreOnScreen(this);
    substituteMessages(this, workstation_.settings.messages);
    nameControlsForAccessibility(this);
}

void TTesSubTerm::clearEntries() {
    SubCheckListBox->clear();
    SpeedButtonCheck->setChecked(false);
}

void TTesSubTerm::addEntry(const std::string& text, int position, bool marked) {
    auto* entry = new QListWidgetItem(fromWindowText(text));
    entry->setData(Qt::UserRole, position);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
    SubCheckListBox->addItem(entry);
}

void TTesSubTerm::setMark(QListWidgetItem* entry, bool marked) {
    // With the list's signals blocked, the new state emits no itemChanged, so entryChanged and the
    // marking rule do not run a second time for the same entry.
    const QSignalBlocker quiet(SubCheckListBox);
    entry->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
}

void TTesSubTerm::entryChanged(QListWidgetItem* entry) {
    // The reader clicked the entry's check box, which makes the entry current as well.
    if (SubCheckListBox->currentItem() != entry) SubCheckListBox->setCurrentItem(entry);
    SubCheckListBoxClickCheck();
}

void TTesSubTerm::SubCheckListBoxClickCheck() {
    TTesForm* form = navigator_;
    QListWidgetItem* entry = SubCheckListBox->currentItem();
    // Nothing happens without a navigator or without a current entry, as on an empty list.
    if (!form || !entry) return;
    // The navigator is given the entry's text turned back into window text, not the position
    // stored with it.
    form->chooseRelatedIndex(toWindowText(entry->text()), entry->checkState() == Qt::Checked);
    form->updateSelectedCounter();
}

void TTesSubTerm::SubCheckListBoxDblClick() {
    // The mark is turned over quietly and the rule then runs once below; with no current entry the
    // flip is skipped and the rule returns at once.
    if (QListWidgetItem* entry = SubCheckListBox->currentItem()) setMark(entry, entry->checkState() != Qt::Checked);
    SubCheckListBoxClickCheck();
}

void TTesSubTerm::SpeedButtonCheckClick() {
    TTesForm* form = navigator_;
    if (!form) return;
    // The click has already toggled the button, so its state now decides: down marks every entry,
    // up unmarks every one. The rule runs for each entry, but the counter is updated only once,
    // after the loop.
    const bool marked = SpeedButtonCheck->isChecked();
    for (int i = 0; i < SubCheckListBox->count(); ++i) {
        QListWidgetItem* entry = SubCheckListBox->item(i);
        setMark(entry, marked);
        form->chooseRelatedIndex(toWindowText(entry->text()), marked);
    }
    form->updateSelectedCounter();
}

void TTesSubTerm::showEvent(QShowEvent* event) {
    // The list is reset to its left edge on every show, since a list refilled for another index
    // could have been left scrolled sideways.
    SubCheckListBox->horizontalScrollBar()->setValue(0);
    QDialog::showEvent(event);
}

void TTesSubTerm::keyPressEvent(QKeyEvent* event) {
    // Keys other than Escape go to the dialog's own handling.
    if (!pressOnEscape(event, BitBtnIgnore)) QDialog::keyPressEvent(event);
}

}  // namespace veskoudc
