/*
 * Builds the related-indexes dialog: a sorted check list that fills the window above a
 * fixed-height panel with three buttons, and routes plain Escape to the ignore button. The
 * constructor creates each control, lays them out, and only then centres the window, runs
 * substituteMessages and names controls for accessibility, so all three steps see the finished
 * widget tree. The exit button ends the dialog with accept and the ignore button with reject.
 */
#include "udc/udcSub.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/controls.h"
#include "shell/workstation.h"
#include "udc/button_glyphs.h"
#include "udc/fixed_row_height.h"

namespace veskoudc {

namespace {
constexpr int kListRowHeight = 16;
}  // namespace

// The flags give a title, system menu, maximise and close button, but no minimise button.
TTesSubTerm::TTesSubTerm(Workstation& workstation, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      workstation_(workstation) {
    setObjectName(QStringLiteral("TTesSubTerm"));
    setControlKind(this, ControlKind::Window);
    setWindowTitle(QStringLiteral("@734"));
    setFont(windowFont(QStringLiteral("MS Sans Serif"), 11));
    resize(initialWidth, initialHeight);

    SubCheckListBox = makeControl<QListWidget>(this, "SubCheckListBox", ControlKind::CheckListBox);
    SubCheckListBox->setFrameShape(QFrame::NoFrame);
    SubCheckListBox->setFont(windowFont(QStringLiteral("Arial"), 11));
    // The list shows items in sorted order, whatever order they are added in.
    SubCheckListBox->setSortingEnabled(true);
    setFixedRowHeight(SubCheckListBox, kListRowHeight);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    // The panel keeps this height, so all extra window height goes to the list, which has stretch
    // 1.
    panel->setFixedHeight(bottomPanelHeight);
    BitBtnExit = makeControl<QPushButton>(panel, "BitBtnExit", ControlKind::GlyphButton);
    BitBtnExit->setText(QStringLiteral("@735"));
    BitBtnExit->setIcon(buttonGlyph(ButtonGlyph::LocateInTree));
    SpeedButtonCheck = makeControl<QPushButton>(panel, "SpeedButtonCheck", ControlKind::SpeedButton);
    SpeedButtonCheck->setText(QStringLiteral("@733"));
    SpeedButtonCheck->setIcon(buttonGlyph(ButtonGlyph::CheckAll));
    SpeedButtonCheck->setFlat(true);
    // It only toggles its own checked state here; no slot is connected to it in this file.
    SpeedButtonCheck->setCheckable(true);
    BitBtnIgnore = makeControl<QPushButton>(panel, "BitBtnIgnore", ControlKind::GlyphButton);
    BitBtnIgnore->setText(QStringLiteral("@729"));
    BitBtnIgnore->setIcon(buttonGlyph(ButtonGlyph::Close));
    // Enter in the list must not close the window: no button is a default.
    for (QPushButton* button : {BitBtnExit, SpeedButtonCheck, BitBtnIgnore}) button->setAutoDefault(false);
    connect(BitBtnExit, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnIgnore, &QPushButton::clicked, this, &QDialog::reject);

    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(6, 4, 6, 4);
    panelLayout->addWidget(BitBtnExit);
    // The stretch keeps BitBtnExit at the left edge and pushes the other two buttons to the right.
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

void TTesSubTerm::keyPressEvent(QKeyEvent* event) {
    // Only Escape with no modifier is caught; Shift+Escape and other keys fall through to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // click() emits clicked, so reject runs through the same connection as a mouse click.
        BitBtnIgnore->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace veskoudc
