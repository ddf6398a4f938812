/*
 * Builds a read-only text window for a record's contents and fills it on request. The constructor
 * makes one plain-text control that fills the dialog, with no wrapping and scroll bars that appear
 * as needed. setContents joins the given lines into one string and converts it from window text
 * once. It adds the cut notice when the text was cut, then returns the view to its top-left
 * corner.
 */
#include "udc/record_contents_window.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cstring>

#include "shell/controls.h"
#include "base/databases.h"
#include "base/library_records.h"
#include "shell/workstation.h"
#include "classification/classification.h"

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

    centreOnScreen(this);
    substituteMessages(this, workstation_.settings.messages);
    nameControlsForAccessibility(this);
}

void TFormUdcMsg::setContents(const QString& caption, const RecordContents::Text& text) {
    setWindowTitle(caption);
    // One text for the whole: the control lays it out once instead of once per line.
    std::string whole;
    whole.reserve(text.size + 1);
    for (size_t i = 0; i < text.lines.size(); ++i) {
        if (i > 0) whole += '\n';
        whole += text.lines[i];
    }
    QString shown = fromWindowText(whole);
    if (text.cut) {
        // The newline goes in only after some line, so an empty cut text shows the notice alone on
        // its first line.
        if (!text.lines.empty()) shown += QLatin1Char('\n');
        shown += workstation_.message(kCutMessage);
    }
    RichEditUDC->setPlainText(shown);
    // The caret and the sideways scroll both go back to the start, so a window reused for another
    // text does not open where the last one was left.
    RichEditUDC->moveCursor(QTextCursor::Start);
    RichEditUDC->horizontalScrollBar()->setValue(0);
}

}  // namespace veskoudc
