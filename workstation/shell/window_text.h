// Texts at the widgets' edge (base/window_text_codec.h) and the rules that put message
// texts and the configured font face into a window.
#pragma once

#include <QString>

#include "base/window_text_codec.h"

class QWidget;

namespace veskoudc {

class MessageList;

// Replaces the @N texts of window and of every control inside it by message texts:
// - every string property of a control (caption, hint, text, name alike) whose value is
//   "@" followed by a decimal N with 0 < N < the number of messages becomes message N;
// - the same rule item by item for the items of selectors and list boxes, the tabs of
//   page controls and the lines of memos (record text boxes are left alone);
// - every action caption of the window's pop-up menus, through their submenus, that is
//   "@" followed by a decimal N becomes message N, N = 0 included; a caption naming a
//   line that the message file lacks stays as it is.
// Anything else stays as it is.
void substituteMessages(QWidget* window, const MessageList& messages);

// Gives the font face to the controls of window (and window's own controls recursively)
// whose kind takes it: labels, edits, selectors, grids, memos, panels, list boxes,
// group boxes, radio groups, speed buttons, and glyph buttons unless their face is
// "Wingdings". The window itself, plain buttons, check list boxes, trees, rich edits
// and page controls keep their fonts.
void applyFontName(QWidget* window, const QString& face);

}  // namespace veskoudc
