// The guiding hand of the search window: after a few seconds without input a small hand
// points at the control that the reader should use next. Which control that is follows from
// the state of the window alone, so the choice is a plain function of that state; the window
// gathers the state, places the hand and makes it blink.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace veskoudc {

// What the window shows when the hand is placed.
struct GuideState {
    int typeIndex = -1;              // the selected search type, -1 for none
    int dictionaryKind = 0;          // of the selected type (2 and above: no dictionary)
    bool keyEmpty = true;            // the key field FindKeyEdit
    bool selectedCountEmpty = true;  // column 0 of the dictionary's selected row (no row: empty)
    std::optional<int> result;       // the count of the result display; none when it is empty
    int termRowsInUse = 0;           // rows of the term grid whose column 0 is not empty
    int operatorIndex = 0;           // LogicGroup: 0 OR, 1 AND, 2 AND NOT
    int truncationIndex = 0;         // TrancGroup
    int qualifierIndex = -1;         // KeyWordComboBox
    // Set once the hand has shown the reader the operator after a query that found
    // nothing, so that it moves on to the other suggestions the next time.
    bool operatorMark = false;
};

// The controls the hand points at. KeyWordComboBox gets the upward hand below it; the
// others the right-pointing hand at their left.
enum class HandTarget {
    SearchTypeComboBox,
    LogicGroup,
    TrancGroup,
    KeyWordComboBox,
    RunQueryBitBtn,
    FindKeyEdit,
    SelectTermBitBtn
};

enum class OperatorMark { Keep, Set, Clear };

struct HandChoice {
    HandTarget target;
    OperatorMark mark;
    bool operator==(const HandChoice&) const = default;
};

// The first of the rules that applies:
// 1. no search type, or an empty key with nothing selected in a dictionary: the search type;
// 2. a query found something: the search type (a new search);
// 3. a query found nothing: the operator when AND or AND NOT joins two rows or more (once),
//    else the truncation when terms are taken whole, else the search type when another
//    type or no scope is chosen, else the scope of the keywords;
// 4. a query waits to be run: the run button;
// 5. no query yet: the key field when the dictionary has nothing for it, else the button
//    that takes the term.
HandChoice chooseHandTarget(const GuideState& state);

// The top-left corner of the hand (of size hand) in the coordinates of the target's parent,
// for a target of geometry target there. The right-pointing hand stands with its right
// edge just left of the target (a pixel further for selectors, the edit field and radio
// groups), at a height fitting the target; the upward hand stands one pixel below the
// selector, right edges aligned.
QPoint handPosition(HandTarget target, const QRect& geometry, const QSize& hand);

// One blink of a shown hand of natural size natural: a full-size hand shrinks to half its
// width and height about its centre, a shrunk one grows back.
QRect blinkGeometry(const QRect& current, const QSize& natural);

// The intervals of the hand's timer: input resets it to the wait before the hand
// appears; a hand shrunk by a blink stays so for the short interval, a full one for the long.
inline constexpr int kHandWaitMs = 5000;
inline constexpr int kHandShrunkMs = 200;
inline constexpr int kHandShownMs = 600;

}  // namespace veskoudc
