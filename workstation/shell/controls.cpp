/*
 * Kind, tag and help topic live on any widget as dynamic Qt properties, so no subclass is needed;
 * they read back as Other or 0 when unset. Around them are helpers the windows share: fonts,
 * accessible names from captions, Escape handling, centring, the radio-group index and a scoped
 * wait cursor.
 */
#include "shell/controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>

namespace veskoudc {

namespace {
constexpr const char* kKindProperty = "veskoudcControlKind";
constexpr const char* kTagProperty = "veskoudcTag";
constexpr const char* kHelpTopicProperty = "veskoudcHelpTopic";
}  // namespace

void setControlTag(QWidget* control, int tag) { control->setProperty(kTagProperty, tag); }
int controlTag(const QWidget* control) { return control->property(kTagProperty).toInt(); }
void setHelpTopic(QObject* control, int topic) { control->setProperty(kHelpTopicProperty, topic); }
int helpTopic(const QObject* control) { return control->property(kHelpTopicProperty).toInt(); }

void setControlKind(QWidget* control, ControlKind kind) { control->setProperty(kKindProperty, static_cast<int>(kind)); }

ControlKind controlKind(const QWidget* control) {
    const QVariant kind = control->property(kKindProperty);
    return kind.isValid() ? static_cast<ControlKind>(kind.toInt()) : ControlKind::Other;
}

QFont windowFont(const QString& face, int pixelHeight, bool bold, bool italic) {
    QFont font(face);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

namespace {
QString captionOf(const QWidget* control) {
    if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    if (auto* box = qobject_cast<const QGroupBox*>(control)) return box->title();
    return {};
}

void nameForAccessibility(QWidget* control) {
    if (!control->accessibleName().isEmpty()) return;
    QString name = control->isWindow() ? control->windowTitle() : captionOf(control);
    // Ampersands mark mnemonic letters in captions; they are stripped so screen readers get the
    // plain words.
    name.remove(QLatin1Char('&'));
    if (name.isEmpty()) name = control->toolTip();
    if (name.isEmpty()) name = control->objectName();
    control->setAccessibleName(name);
}
}  // namespace

void nameControlsForAccessibility(QWidget* window) {
    nameForAccessibility(window);
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // Only widgets given a kind are named, so Qt's inner children of composite widgets are
        // left alone; window itself is always named.
        if (controlKind(control) != ControlKind::Other) nameForAccessibility(control);
    }
}

bool pressOnEscape(const QKeyEvent* event, QAbstractButton* button) {
    // The modifiers must be exactly none, so Shift+Escape or Ctrl+Escape return false and go on to
    // the window's own handling.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) return false;
    button->click();
    return true;
}

void centreOnScreen(QWidget* window) {
    // A window not yet shown may have no screen, so the primary screen stands in; with no screen
    // at all the window stays where it is.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // frameGeometry includes the title bar, so the whole frame is centred in the available area,
    // which leaves out task bars.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

int checkedItem(const QWidget* group) {
    const QList<QRadioButton*> items = group->findChildren<QRadioButton*>();
    for (int i = 0; i < items.size(); ++i) {
        if (items[i]->isChecked()) return i;
    }
    // None checked returns 0, the same as the first item checked.
    return 0;
}

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

void BusyCursor::again() {
    const QCursor* cursor = QApplication::overrideCursor();
    // changeOverrideCursor replaces the top of Qt's override stack without pushing, so the
    // destructor's single restore still balances.
    if (cursor && cursor->shape() != Qt::WaitCursor) QApplication::changeOverrideCursor(Qt::WaitCursor);
}

}  // namespace veskoudc
