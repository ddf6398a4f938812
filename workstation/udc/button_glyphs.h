// The small pictures on the navigator's glyph buttons, drawn here at 16x16. A caption
// that several windows share gets the same picture everywhere.
#pragma once

#include <QIcon>
#include <QImage>

namespace veskoudc {

enum class ButtonGlyph {
    Close,         // a door with an arrow going out: "close the window"
    LocateInTree,  // a branch of a tree with one node picked out: "show in the tree"
    Search,        // a magnifying glass: find a fragment by words
    DeleteOne,     // one line of text struck out by a red cross
    DeleteAll,     // several lines struck out by a red cross
    CheckAll,      // two ticked check boxes
    Copy,          // a written sheet lying over another: "copy to the clipboard"
};

QImage buttonGlyphImage(ButtonGlyph glyph);
QIcon buttonGlyph(ButtonGlyph glyph);

}  // namespace veskoudc
