/*
 * Answers the pop-up menu's questions from the widget tree and tags alone: pointedControl walks
 * down from the window to the topmost shown control under the mouse, popupItems maps that
 * control's tag to the commands offered, and popupHelpTopic climbs from it to the nearest help
 * topic. For a grid, gridRowUnder and gridRowTexts give the row and its shown texts, and
 * fullTextBoxPosition places the box within both screen and window.
 */
#include "search/popup_commands.h"

#include <QLabel>
#include <QTableWidget>
#include <algorithm>

#include "search/grids.h"
#include "shell/controls.h"

namespace veskoudc {

namespace {

// Only widget children count, so a control holding just layouts or timers ends the descent.
bool hasChildControls(const QWidget* control) {
    const QObjectList& children = control->children();
    return std::any_of(children.begin(), children.end(), [](const QObject* child) { return child->isWidgetType(); });
}

// Whether control holds position (global), its right and bottom edges included.
bool holds(const QWidget* control, const QPoint& globalPosition) {
    const QPoint at = control->mapFromGlobal(globalPosition);
    return at.x() >= 0 && at.y() >= 0 && at.x() <= control->width() && at.y() <= control->height();
}

}  // namespace

QWidget* pointedControl(QWidget* window, const QPoint& globalPosition) {
    QWidget* current = window;
    for (;;) {
        QWidget* found = nullptr;
        const QObjectList& children = current->children();
        // Scanning from the last child finds the one stacked on top, since later siblings are
        // drawn over earlier ones.
        for (auto it = children.crbegin(); it != children.crend() && !found; ++it) {
            auto* child = qobject_cast<QWidget*>(*it);
            if (child && !child->isWindow() && !child->isHidden() && holds(child, globalPosition)) found = child;
        }
        if (!found) return current;
        current = found;
        // A tagged control is the answer even when it has children, so a grid's viewport is never
        // returned instead of the grid.
        if (controlTag(current) != 0 || !hasChildControls(current)) return current;
    }
}

PopupItems popupItems(int tag) {
    switch (tag) {
        case GridTag:
        case SelectorTag:
            return {.font = true, .full = true, .copy = false, .help = true};
        case DropDownListTag:
            return {.font = true, .full = false, .copy = false, .help = true};
        case KeyFieldTag:
            return {.font = true, .full = true, .copy = true, .help = true};
        default:
            // Buttons, radio groups, labels and untagged controls offer help alone.
            return {};
    }
}

int gridRowUnder(const QTableWidget* grid, const QPoint& globalPosition) {
    const QWidget* cells = grid->viewport();
    const QPoint at = cells->mapFromGlobal(globalPosition);
    // The header and scroll bars lie outside the viewport, so a click there gives -1.
    if (!cells->rect().contains(at)) return -1;
    const int row = grid->rowAt(at.y());
    if (row < 0) return -1;
    return cellText(grid, row, 0).isEmpty() ? -1 : row;
}

QStringList gridRowTexts(const QTableWidget* grid, int row) {
    QStringList texts;
    if (row < 0 || row >= grid->rowCount()) return texts;
    for (int column = 0; column < grid->columnCount(); ++column) {
        if (grid->isColumnHidden(column) || grid->columnWidth(column) <= 0) continue;
        const QString text = cellText(grid, row, column);
        if (!text.isEmpty()) texts << text;
    }
    return texts;
}

int popupHelpTopic(const QWidget* control) {
    const int tag = controlTag(control);
    const QWidget* source = control;
    if (tag >= -19 && tag <= -10 && control->parentWidget()) {
        source = control->parentWidget();
    } else if (tag >= -9 && tag <= -1) {
        if (auto* label = qobject_cast<const QLabel*>(control); label && label->buddy()) source = label->buddy();
    }
    // The walk includes the window itself but stops there, never reaching an owning window.
    for (const QWidget* w = source; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (const int topic = helpTopic(w)) return topic;
    }
    return 0;
}

QPoint fullTextBoxPosition(const QPoint& inWindow, const QPoint& onScreen, const QRect& screen, const QSize& window,
                           const QSize& box) {
    QPoint corner = inWindow;
    // Example: box 200 by 100, screen bottom 1079, mouse at y 1000 on screen and 450 in a 600-high
    // window: room below is min(80, 150) = 80 < 100, so the box moves up to 350.
    const int roomBelow = std::min(screen.bottom() + 1 - onScreen.y(), window.height() - inWindow.y());
    const int roomRight = std::min(screen.right() + 1 - onScreen.x(), window.width() - inWindow.x());
    if (roomBelow < box.height()) corner.ry() -= box.height();
    if (roomRight < box.width()) corner.rx() -= box.width();
    // A window smaller than the box shows as much of it as it can, from its top-left.
    return QPoint(std::max(corner.x(), 0), std::max(corner.y(), 0));
}

}  // namespace veskoudc
