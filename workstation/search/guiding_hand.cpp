/*
 * Decides where the guiding hand points, where it is drawn and how it blinks. chooseHandTarget
 * maps a GuideState to the control to point at and to what should happen to the operator mark;
 * handPosition turns that target and the control's geometry into the hand's top-left corner;
 * blinkGeometry alternates the hand between its natural size and half of it. Each is a pure
 * function of its arguments.
 */
#include "search/guiding_hand.h"

#include "search/search_types.h"

namespace veskoudc {

namespace {
}  // namespace

HandChoice chooseHandTarget(const GuideState& state) {
    const bool typeSelected = state.typeIndex >= 0;
    // No search type yet, or nothing entered at all for a type below NoDictionary: back to the
    // type selector.
    if (!typeSelected || (state.keyEmpty && state.selectedCountEmpty && state.dictionaryKind < NoDictionary)) {
        return {HandTarget::SearchTypeComboBox, OperatorMark::Clear};
    }
    // A query that found something also sends the reader back to choosing a type.
    if (state.result && *state.result > 0) return {HandTarget::SearchTypeComboBox, OperatorMark::Clear};
    if (state.result) {
        const bool joinedByAnd = state.operatorIndex == OperatorAnd || state.operatorIndex == OperatorAndNot;
        // A query joined by AND or AND NOT over two or more terms that found nothing: point at the
        // logic group once and ask for the mark to be set; once it is set, later calls go on to
        // the checks below.
        if (joinedByAnd && state.termRowsInUse >= 2 && !state.operatorMark) {
            return {HandTarget::LogicGroup, OperatorMark::Set};
        }
        if (state.truncationIndex > 0) return {HandTarget::TrancGroup, OperatorMark::Keep};
        if (state.typeIndex != 0 || state.qualifierIndex <= 0) {
            return {HandTarget::SearchTypeComboBox, OperatorMark::Clear};
        }
        return {HandTarget::KeyWordComboBox, OperatorMark::Keep};
    }
    // No result yet: terms already in the query lead to the run button before anything about the
    // dictionary.
    if (state.termRowsInUse > 0) return {HandTarget::RunQueryBitBtn, OperatorMark::Keep};
    if (state.dictionaryKind < NoDictionary && (state.selectedCountEmpty || state.keyEmpty)) {
        return {HandTarget::FindKeyEdit, OperatorMark::Keep};
    }
    return {HandTarget::SelectTermBitBtn, OperatorMark::Keep};
}

QPoint handPosition(HandTarget target, const QRect& geometry, const QSize& hand) {
    // Puts the hand's right edge on the control's left edge: a control at x 100 and a hand 32 wide
    // give 68.
    const int left = geometry.x() - hand.width();
    switch (target) {
        case HandTarget::SearchTypeComboBox:
        case HandTarget::FindKeyEdit:
            return {left - 1, geometry.y() - 5};
        case HandTarget::LogicGroup:
            return {left - 1, geometry.y() + geometry.height() / 6};
        case HandTarget::TrancGroup:
            return {left - 1, geometry.y() + geometry.height() / 4};
        case HandTarget::RunQueryBitBtn:
        case HandTarget::SelectTermBitBtn:
            return {left, geometry.y()};
        case HandTarget::KeyWordComboBox:
            // Below the combo box, right edges aligned.
            return {geometry.x() + geometry.width() - hand.width(), geometry.y() + geometry.height() + 1};
    }
    return {left, geometry.y()};
}

// Example: natural 32 by 32 at (0,0) becomes 16 by 16 at (8,8); the next call sees a size other
// than natural, grows back with offset (-8,-8) and returns to (0,0). Any size other than natural,
// the first call's included, leads to natural.
QRect blinkGeometry(const QRect& current, const QSize& natural) {
    const bool full = current.size() == natural;
    const QSize size = full ? QSize(natural.width() / 2, natural.height() / 2) : natural;
    // Half the difference of the sizes, rounded toward zero both ways, so that a hand that
    // shrinks and grows back returns to its place to the pixel.
    const QPoint offset((current.width() - size.width()) / 2, (current.height() - size.height()) / 2);
    return QRect(current.topLeft() + offset, size);
}

}  // namespace veskoudc
