/*
 * Replaces "@N" message references in a window's texts and gives its controls the configured font
 * face. substituteMessages tries the window's own items and string properties, and those of every
 * child widget, through windowMessage, then treats the pop-up menus with their own rule.
 * applyFontName pins the faces that stay before it sets the new one.
 */
#include "shell/window_text.h"

#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QWidget>

#include "shell/controls.h"
#include "base/messages.h"
#include "base/text_helpers.h"

namespace veskoudc {

namespace {

// N of a text "@N" (decimal digits only), or -1.
int messageNumber(const QString& text) {
    // A text shorter than two or longer than ten characters, or one not starting with "@", gives
    // -1. So does a tail that decimalNumber rejects.
    if (text.size() < 2 || text.size() > 10 || text[0] != QLatin1Char('@')) return -1;
    return decimalNumber(text.mid(1).toStdString(), 9).value_or(-1);
}

// The text that replaces a window text: message N when 0 < N < count, else none.
bool windowMessage(const QString& text, const MessageList& messages, QString* replacement) {
    int n = messageNumber(text);
    // "@0" and any number at or past the count leave the text unchanged. For example, with 200
    // messages, "@200" stays.
    if (n <= 0 || n >= messages.count()) return false;
    *replacement = fromWindowText(messages.text(n));
    return true;
}

void substituteItems(QWidget* control, const MessageList& messages) {
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        for (int i = 0; i < combo->count(); ++i) {
            if (windowMessage(combo->itemText(i), messages, &text)) combo->setItemText(i, text);
        }
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        for (int i = 0; i < list->count(); ++i) {
            if (windowMessage(list->item(i)->text(), messages, &text)) list->item(i)->setText(text);
        }
    } else if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (windowMessage(tabs->tabText(i), messages, &text)) tabs->setTabText(i, text);
        }
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control); memo && controlKind(memo) == ControlKind::Memo) {
        QStringList lines;
        bool changed = false;
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
            lines << block.text();
            if (windowMessage(lines.back(), messages, &text)) {
                lines.back() = text;
                changed = true;
            }
        }
        // The document is reset only when some line changed, so a memo without references keeps
        // its document untouched.
        if (changed) memo->setPlainText(lines.join(QLatin1Char('\n')));
    }
}

void substituteProperties(QWidget* control, const MessageList& messages) {
    const QMetaObject* meta = control->metaObject();
    QString text;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        QMetaProperty property = meta->property(i);
        // Items and memo lines have their own rule; a text box's whole text is not a caption.
        if (property.typeId() != QMetaType::QString || !property.isWritable() || !property.isStored() ||
            qstrcmp(property.name(), "plainText") == 0 || qstrcmp(property.name(), "currentText") == 0) {
            continue;
        }
        if (windowMessage(property.read(control).toString(), messages, &text)) property.write(control, text);
    }
}

void substituteMenu(QMenu* menu, const MessageList& messages) {
    for (QAction* action : menu->actions()) {
        int n = messageNumber(action->text());
        // Unlike windowMessage, this takes "@0" as message 0.
        if (n >= 0 && n < messages.count()) action->setText(fromWindowText(messages.text(n)));
        if (action->menu()) substituteMenu(action->menu(), messages);
    }
}

}  // namespace

void substituteMessages(QWidget* window, const MessageList& messages) {
    QList<QWidget*> controls = window->findChildren<QWidget*>();
    // The window itself comes first, since its own texts can hold references too.
    controls.prepend(window);
    for (QWidget* control : controls) {
        // Menus are left to substituteMenu below.
        if (qobject_cast<QMenu*>(control)) continue;
        substituteItems(control, messages);
        substituteProperties(control, messages);
    }
    // Only menus that are direct children of window are searched here; the recursion through
    // action->menu() reaches their submenus.
    for (QMenu* menu : window->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) substituteMenu(menu, messages);
}

namespace {
bool takesFontFace(const QWidget* control) {
    switch (controlKind(control)) {
        case ControlKind::Label:
        case ControlKind::Edit:
        case ControlKind::ComboBox:
        case ControlKind::Grid:
        case ControlKind::Memo:
        case ControlKind::Panel:
        case ControlKind::ListBox:
        case ControlKind::GroupBox:
        case ControlKind::RadioGroup:
        case ControlKind::SpeedButton:
            return true;
        case ControlKind::GlyphButton:
            // A glyph button keeps its face only when that face is Wingdings, compared without
            // regard to case.
            return control->font().family().compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) != 0;
        default:
            return false;
    }
}
}  // namespace

void applyFontName(QWidget* window, const QString& face) {
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    // Qt hands a parent's font down to children that have none of their own; the kinds
    // that keep their face pin it first, so a group box's new face does not reach them.
    for (QWidget* control : controls) {
        if (controlKind(control) != ControlKind::Other && !takesFontFace(control)) {
            QFont own = control->font();
            // Setting the family to its current value marks it as the widget's own, so the face
            // that the second loop gives a parent no longer passes down to it.
            own.setFamily(own.family());
            control->setFont(own);
        }
    }
    // Kinds reported as Other are neither pinned nor given the face, so they follow their parent's
    // font.
    for (QWidget* control : controls) {
        if (takesFontFace(control)) {
            QFont font = control->font();
            font.setFamily(face);
            control->setFont(font);
        }
    }
}

}  // namespace veskoudc
