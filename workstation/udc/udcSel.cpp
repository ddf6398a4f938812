/*
 * Builds the selected-indexes dialog: a sorted list filling the window over the fixed-height
 * PanelAA, which holds the exit button and the commands. EditIndex sits outside the layout. An
 * event filter on PanelAA calls PanelAAResize whenever the panel is resized or moved, so the edit
 * keeps following the panel's top edge. Escape and BitBtnExit both close the dialog through
 * accept.
 */
#include "udc/udcSel.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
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
// Example with a panel at x 0, y 319, width 394 and an edit 22 high: the edit lands at x 2, y 295,
// 390 wide.
constexpr int kEditIndexMargin = 2;  // on either side, and between it and PanelAA
const QColor kEditIndexBackground(255, 255, 128);
}  // namespace

// The flags give a title bar with system menu, maximize and close buttons only.
TSelForm::TSelForm(Workstation& workstation, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      workstation_(workstation) {
    setObjectName(QStringLiteral("TSelForm"));
    setControlKind(this, ControlKind::Window);
    setWindowTitle(QStringLiteral("@730"));
    setFont(windowFont(QStringLiteral("MS Sans Serif"), 11));
    resize(initialWidth, initialHeight);

    SelectListBox = makeControl<QListWidget>(this, "SelectListBox", ControlKind::ListBox);
    SelectListBox->setFrameShape(QFrame::NoFrame);
    SelectListBox->setFont(windowFont(QStringLiteral("Arial Cyr"), 11));
    // With sorting on, the list keeps its entries in sorted order whatever order they are added
    // in.
    SelectListBox->setSortingEnabled(true);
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
    // accept, not reject, so a dialog run by exec reports Accepted when closed this way.
    connect(BitBtnExit, &QPushButton::clicked, this, &QDialog::accept);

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
    // With Base as background role and autofill on, the frameless edit paints kEditIndexBackground
    // over its whole rectangle.
    EditIndex->setBackgroundRole(QPalette::Base);
    EditIndex->setAutoFillBackground(true);
    EditIndex->hide();
    // Installed only after EditIndex exists, because the filter moves it.
    PanelAA->installEventFilter(this);

    // Centred after the resize, so the window's final size is what gets centred.
    centreOnScreen(this);
    substituteMessages(this, workstation_.settings.messages);
    nameControlsForAccessibility(this);
}

// Both widgets are children of the dialog, so the panel's geometry is already in the coordinates
// EditIndex needs. The top is the panel's top less the edit's hinted height less the margin.
void TSelForm::PanelAAResize() {
    const QRect panel = PanelAA->geometry();
    const int height = EditIndex->sizeHint().height();
    EditIndex->setGeometry(panel.left() + kEditIndexMargin, panel.top() - height - kEditIndexMargin,
                           panel.width() - 2 * kEditIndexMargin, height);
    // Raised above SelectListBox so it covers the foot of the list rather than being hidden under
    // it.
    EditIndex->raise();
}

bool TSelForm::eventFilter(QObject* watched, QEvent* event) {
    // A Move is handled as well because a change in the dialog's height shifts the panel's top
    // without resizing it.
    if (watched == PanelAA && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) PanelAAResize();
    // The event is never consumed; PanelAA still handles it normally.
    return QDialog::eventFilter(watched, event);
}

void TSelForm::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape is taken; Escape with any modifier and every other key go to QDialog's
    // own handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BitBtnExit->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace veskoudc
