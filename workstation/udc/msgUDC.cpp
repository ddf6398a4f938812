/*
 * Builds the record-content dialog, whose only control is a read-only plain-text view without line
 * wrapping that fills the dialog to its edges and scrolls both ways as needed. The caption "@722"
 * is set before substituteMessages runs over the window with the workstation's messages.
 */
#include "udc/msgUDC.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "shell/controls.h"
#include "shell/workstation.h"

namespace veskoudc {

TFormUdcMsg::TFormUdcMsg(Workstation& workstation, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      workstation_(workstation) {
    setObjectName(QStringLiteral("TFormUdcMsg"));
    setControlKind(this, ControlKind::Window);
    setWindowTitle(QStringLiteral("@722"));
    setFont(windowFont(QStringLiteral("MS Sans Serif"), 11));
    resize(initialWidth, initialHeight);

    RichEditUDC = makeControl<QPlainTextEdit>(this, "RichEditUDC", ControlKind::RichEdit);
    RichEditUDC->setReadOnly(true);
    RichEditUDC->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEditUDC->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RichEditUDC->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEditUDC);

    // The dialog is centred after resize, so the centring works from the 417x300 initial size.
    centreOnScreen(this);
    substituteMessages(this, workstation_.settings.messages);
    nameControlsForAccessibility(this);
}

}  // namespace veskoudc
