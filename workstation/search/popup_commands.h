// The rules of the search window's pop-up menu that do not depend on the window: which
// control the menu was opened on, which commands it offers there, which help topic Help
// opens, what the full-text box shows of a grid row and where the box stands.
//
// Every control of the window carries a tag that tells the commands what it is (see
// TWRmainform::setTagsAndHelpTopics): a ControlTag, -9 to -1 for a label whose help is
// its buddy's, -19 to -10 for a label whose help is its parent's, 0 anything else.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

class QTableWidget;
class QWidget;

namespace veskoudc {

enum ControlTag : int {
    GridTag = 1,
    KeyFieldTag = 2,
    SelectorTag = 3,
    ButtonTag = 5,
    RadioGroupTag = 6,
    DropDownListTag = 7,
};

// The control the pop-up menu was opened on, at globalPosition: starting with window, the
// last of the current control's shown children whose rectangle holds the position (right
// and bottom edges included) becomes current, and the search goes on inside it as long as
// its tag is 0 and it has children of its own. Windows of their own (menus, dialogs) are
// not children here. window itself when no child holds the position.
QWidget* pointedControl(QWidget* window, const QPoint& globalPosition);

// The full-text box when it is shown.
inline constexpr QSize kFullTextBoxSize(200, 100);

struct PopupItems {
    bool font = false;
    bool full = false;
    bool copy = false;
    bool help = true;
    bool operator==(const PopupItems&) const = default;
};

// The commands offered on a control of tag tag: font, full text and help on grids,
// selectors and the drop-down list (the full text not on the list), all four on the key
// field, help alone elsewhere. A grid offers the full text only on a row that shows
// something; the window decides that (gridRowUnder).
PopupItems popupItems(int tag);

// The data row of grid under globalPosition whose column 0 is not empty, or -1 (the
// header, the space below the rows, an empty row).
int gridRowUnder(const QTableWidget* grid, const QPoint& globalPosition);

// The texts of row of grid for the full-text box: the cells of the columns that are shown
// (wider than 0) and not empty, in column order.
QStringList gridRowTexts(const QTableWidget* grid, int row);

// The help topic of the control: its parent's for tags -19 to -10, its buddy's for tags
// -9 to -1 (a label without a buddy: its own), else its own. A control without a topic of
// its own has the topic of the nearest control around it that has one; 0 when none has.
int popupHelpTopic(const QWidget* control);

// The top-left corner of the full-text box of size box in a window of size window, for the
// mouse at inWindow in the window and at onScreen on a screen of geometry screen: the mouse
// position, moved up by the box's height when the room below the mouse is less than that
// height, and left by its width when the room to its right is less than that width. The
// room is counted to the screen's edge and to the window's, the box being part of the
// window.
QPoint fullTextBoxPosition(const QPoint& inWindow, const QPoint& onScreen, const QRect& screen, const QSize& window,
                           const QSize& box);

}  // namespace veskoudc
