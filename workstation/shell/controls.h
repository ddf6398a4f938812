// Controls of the workstation's windows: each is a Qt widget whose objectName is the
// control's name and whose kind (label, glyph button, check list box, ...) is kept beside
// it, because several kinds share one Qt class and the message and font rules of the
// windows treat kinds differently (a glyph button takes the configured font face, a plain
// button keeps its own; a memo's lines are messages, a rich edit's are not).
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QKeyEvent;

namespace veskoudc {

enum class ControlKind {
    Other,
    Window,
    Label,
    Image,  // a label holding a picture
    Edit,
    ComboBox,
    Grid,      // QTableWidget
    Memo,      // QPlainTextEdit whose lines are window texts
    RichEdit,  // QPlainTextEdit showing record text
    Panel,
    ListBox,       // QListWidget
    CheckListBox,  // QListWidget with checkable items
    GroupBox,
    RadioGroup,   // QGroupBox whose QRadioButton children are the items
    Button,       // a plain push button
    GlyphButton,  // a push button with a picture
    SpeedButton,  // a flat push button, checkable when it is a toggle
    PageControl,  // QTabWidget
    TabSheet,     // a page of a QTabWidget
    Tree,         // QTreeWidget
    ScrollBar,
    Shape,
    Timer,
};

void setControlKind(QWidget* control, ControlKind kind);
// ControlKind::Other for a widget that was not made as a control (Qt's inner widgets).
ControlKind controlKind(const QWidget* control);

// The tag of a control tells the pop-up commands what it is (0 when none is set), and
// its help topic where the help file opens for it (0 when it has none). Menu items
// carry help topics too.
void setControlTag(QWidget* control, int tag);
int controlTag(const QWidget* control);
void setHelpTopic(QObject* control, int topic);
int helpTopic(const QObject* control);

// Makes a control of Qt class W as a child of parent, with its name and kind.
template <class W>
W* makeControl(QWidget* parent, const char* name, ControlKind kind) {
    auto* control = new W(parent);
    control->setObjectName(QString::fromLatin1(name));
    setControlKind(control, kind);
    return control;
}

// A font of the windows by face name and pixel height (a face that the machine lacks
// falls back to the platform's sans serif; "Arial" is served by a metric-compatible face).
QFont windowFont(const QString& face, int pixelHeight, bool bold = false, bool italic = false);

// The accessible name of every control of window that has none: its caption, else its
// hint, else its name (a window's caption is its title), so that screen readers and test tools can find it. Run after
// the window's texts are final.
void nameControlsForAccessibility(QWidget* window);

// Centres a top-level window on the screen it is on (the primary screen before it is shown).
void centreOnScreen(QWidget* window);

// Escape without modifiers presses button (the window's exit button): what a window's key
// handler calls first, handling the key no further when it returns true. A dialog's own
// Escape would reject() without the button's click, which the windows' exit handlers need.
bool pressOnEscape(const QKeyEvent* event, QAbstractButton* button);

// The index of the checked item of a radio group (its QRadioButton children in order); 0
// when none is checked.
int checkedItem(const QWidget* group);

// The busy cursor for as long as the object lives.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    // Sets it again where window messages may have changed it.
    static void again();
};

}  // namespace veskoudc
