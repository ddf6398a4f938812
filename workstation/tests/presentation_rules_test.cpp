// The rules of the search window's status line, guiding hand and full-text box, as plain
// functions of the window's state, without a display.
#include <gtest/gtest.h>

#include <vector>

#include "search/guiding_hand.h"
#include "search/popup_commands.h"
#include "search/status_line.h"

namespace veskoudc {
namespace {

// A window with a search type of a plain dictionary chosen, a key typed and its term
// selected, no query yet: each case changes what it names.
GuideState readyToTake() {
    GuideState state;
    state.typeIndex = 0;
    state.dictionaryKind = 0;
    state.keyEmpty = false;
    state.selectedCountEmpty = false;
    state.qualifierIndex = 0;
    return state;
}

TEST(GuidingHand, TheFirstRuleThatAppliesChoosesTheTarget) {
    using T = HandTarget;
    using M = OperatorMark;
    struct Case {
        const char* name;
        void (*change)(GuideState&);
        HandChoice choice;
    };
    const Case cases[] = {
        // Rule 1.
        {"no search type", [](GuideState& s) { s.typeIndex = -1; }, {T::SearchTypeComboBox, M::Clear}},
        {"no search type, even with a query waiting",
         [](GuideState& s) {
             s.typeIndex = -1;
             s.termRowsInUse = 2;
         },
         {T::SearchTypeComboBox, M::Clear}},
        {"empty key, nothing selected",
         [](GuideState& s) { s.keyEmpty = s.selectedCountEmpty = true; },
         {T::SearchTypeComboBox, M::Clear}},
        {"empty key, nothing selected, dictionary with explanations",
         [](GuideState& s) {
             s.keyEmpty = s.selectedCountEmpty = true;
             s.dictionaryKind = 1;
         },
         {T::SearchTypeComboBox, M::Clear}},
        // Rule 2.
        {"found something",
         [](GuideState& s) {
             s.result = 12;
             s.termRowsInUse = 1;
         },
         {T::SearchTypeComboBox, M::Clear}},
        // Rule 3.
        {"found nothing with AND over two rows",
         [](GuideState& s) {
             s.result = 0;
             s.operatorIndex = 1;
             s.termRowsInUse = 2;
         },
         {T::LogicGroup, M::Set}},
        {"found nothing with AND NOT over three rows",
         [](GuideState& s) {
             s.result = 0;
             s.operatorIndex = 2;
             s.termRowsInUse = 3;
         },
         {T::LogicGroup, M::Set}},
        {"found nothing with AND, the operator shown before, terms taken whole",
         [](GuideState& s) {
             s.result = 0;
             s.operatorIndex = 1;
             s.termRowsInUse = 2;
             s.operatorMark = true;
             s.truncationIndex = 1;
         },
         {T::TrancGroup, M::Keep}},
        {"found nothing with AND over one row, terms taken whole",
         [](GuideState& s) {
             s.result = 0;
             s.operatorIndex = 1;
             s.termRowsInUse = 1;
             s.truncationIndex = 1;
         },
         {T::TrancGroup, M::Keep}},
        {"found nothing with OR, truncated, keywords in any field",
         [](GuideState& s) {
             s.result = 0;
             s.termRowsInUse = 2;
         },
         {T::SearchTypeComboBox, M::Clear}},
        {"found nothing, truncated, another search type",
         [](GuideState& s) {
             s.result = 0;
             s.termRowsInUse = 1;
             s.typeIndex = 3;
             s.qualifierIndex = 2;
         },
         {T::SearchTypeComboBox, M::Clear}},
        {"found nothing, truncated, keywords in a chosen field",
         [](GuideState& s) {
             s.result = 0;
             s.termRowsInUse = 1;
             s.qualifierIndex = 1;
         },
         {T::KeyWordComboBox, M::Keep}},
        // Rule 4.
        {"a query waits", [](GuideState& s) { s.termRowsInUse = 1; }, {T::RunQueryBitBtn, M::Keep}},
        {"a query waits without a dictionary",
         [](GuideState& s) {
             s.termRowsInUse = 1;
             s.dictionaryKind = 2;
             s.keyEmpty = s.selectedCountEmpty = true;
         },
         {T::RunQueryBitBtn, M::Keep}},
        // Rule 5.
        {"a term selected for the key", [](GuideState&) {}, {T::SelectTermBitBtn, M::Keep}},
        {"nothing selected for the key", [](GuideState& s) { s.selectedCountEmpty = true; }, {T::FindKeyEdit, M::Keep}},
        {"a term selected, the key emptied", [](GuideState& s) { s.keyEmpty = true; }, {T::FindKeyEdit, M::Keep}},
        {"no dictionary, nothing typed",
         [](GuideState& s) {
             s.dictionaryKind = 2;
             s.keyEmpty = s.selectedCountEmpty = true;
         },
         {T::SelectTermBitBtn, M::Keep}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuideState state = readyToTake();
        c.change(state);
        const HandChoice choice = chooseHandTarget(state);
        EXPECT_EQ(static_cast<int>(choice.target), static_cast<int>(c.choice.target));
        EXPECT_EQ(static_cast<int>(choice.mark), static_cast<int>(c.choice.mark));
    }
}

TEST(GuidingHand, TheHandStandsBesideItsTarget) {
    const QSize hand(16, 16);
    const QRect target(100, 40, 80, 60);
    const struct {
        HandTarget target;
        QPoint corner;
    } cases[] = {
        // Selectors, the edit field and radio groups a pixel further left; the selector and
        // the edit field 5 pixels above their top, the operator a sixth of its height down,
        // the truncation a quarter; buttons at their top; the upward hand below the scope
        // selector, right edges aligned.
        {HandTarget::SearchTypeComboBox, {83, 35}}, {HandTarget::FindKeyEdit, {83, 35}},
        {HandTarget::LogicGroup, {83, 50}},         {HandTarget::TrancGroup, {83, 55}},
        {HandTarget::RunQueryBitBtn, {84, 40}},     {HandTarget::SelectTermBitBtn, {84, 40}},
        {HandTarget::KeyWordComboBox, {164, 101}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.target));
        EXPECT_EQ(handPosition(c.target, target, hand), c.corner);
    }
}

TEST(GuidingHand, ABlinkHalvesTheHandAboutItsCentreAndTheNextRestoresIt) {
    const QSize natural(16, 16);
    const QRect full(50, 30, 16, 16);
    const QRect shrunk = blinkGeometry(full, natural);
    EXPECT_EQ(shrunk, QRect(54, 34, 8, 8));
    EXPECT_EQ(blinkGeometry(shrunk, natural), full);
    // An odd size comes back to its place too.
    const QRect odd(10, 10, 15, 15);
    EXPECT_EQ(blinkGeometry(blinkGeometry(odd, QSize(15, 15)), QSize(15, 15)), odd);
}

TEST(StatusLine, TimesReadAsHoursAndMinutes) {
    const struct {
        int64_t milliseconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},          {59'999, "00:00"},       {60'000, "00:01"},
        {3'599'999, "00:59"},  {3'600'000, "01:00"},    {45'240'000, "12:34"},
        {86'400'000, "24:00"}, {360'000'000, "100:00"}, {-5, "00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hoursAndMinutes(c.milliseconds), QString::fromLatin1(c.text)) << c.milliseconds;
}

// In the status line's 18-pixel panel the dot grows to 9 pixels, shrinks to 1 and grows
// again, a pixel to the right at every tick, centred in the panel's height.
TEST(StatusLine, TheDotMovesGrowsAndShrinks) {
    MovingDot dot;
    const QSize panel(99, 18);
    QRect shape(2, 7, 4, 4);
    std::vector<int> heights;
    for (int tick = 0; tick < 20; ++tick) {
        shape = dot.next(shape, panel);
        heights.push_back(shape.height());
        EXPECT_EQ(shape.width(), shape.height());
        EXPECT_EQ(shape.y(), (18 - shape.height()) / 2);
        EXPECT_EQ(shape.x(), 3 + tick);
    }
    EXPECT_EQ(heights, (std::vector<int>{5, 6, 7, 8, 9, 8, 7, 6, 5, 4, 3, 2, 1, 2, 3, 4, 5, 6, 7, 8}));

    // Past the right edge it starts again at 2.
    MovingDot edge;
    EXPECT_EQ(edge.next(QRect(98, 7, 4, 4), panel).x(), 99);
    EXPECT_EQ(edge.next(QRect(99, 7, 4, 4), panel).x(), 2);
    // A panel lower than the dot: it shrinks at once and stays centred, rounding toward zero.
    MovingDot low;
    const QRect small = low.next(QRect(2, 0, 4, 4), QSize(99, 5));
    EXPECT_FALSE(low.growing());
    EXPECT_EQ(small.y(), 0);
}

// The box stands at the mouse and turns up (left) when the room below (to the right) of the
// mouse, on the screen or in the window, is less than its height (width).
TEST(FullTextBox, TurnsAwayFromTheEdges) {
    const QRect screen(0, 0, 1000, 800);
    const QSize window(652, 482);
    const QSize box(200, 100);
    const struct {
        const char* name;
        QPoint inWindow, onScreen;
        QPoint corner;
    } cases[] = {
        {"room everywhere", {10, 20}, {110, 220}, {10, 20}},
        {"near the screen's bottom", {10, 400}, {110, 750}, {10, 300}},
        {"exactly the height left below", {10, 382}, {110, 700}, {10, 382}},
        {"a pixel less", {10, 383}, {110, 701}, {10, 283}},
        {"near the screen's right edge", {300, 20}, {900, 220}, {100, 20}},
        {"in the corner", {600, 450}, {950, 790}, {400, 350}},
        {"near the window's bottom, far from the screen's", {10, 450}, {110, 500}, {10, 350}},
        {"near the window's right edge", {600, 20}, {700, 220}, {400, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fullTextBoxPosition(c.inWindow, c.onScreen, screen, window, box), c.corner);
    }
    // A second screen to the right of the first.
    EXPECT_EQ(fullTextBoxPosition({50, 50}, {1950, 300}, QRect(1000, 0, 1000, 800), window, box), QPoint(0, 50));
    // A window smaller than the box shows it from its corner.
    EXPECT_EQ(fullTextBoxPosition({50, 50}, {150, 150}, screen, QSize(150, 80), box), QPoint(0, 0));
}

TEST(PopupMenu, TheItemsFollowTheTag) {
    const struct {
        int tag;
        PopupItems items;
    } cases[] = {
        {1, {true, true, false, true}},   {2, {true, true, true, true}},     {3, {true, true, false, true}},
        {7, {true, false, false, true}},  {5, {false, false, false, true}},  {6, {false, false, false, true}},
        {0, {false, false, false, true}}, {-3, {false, false, false, true}}, {-10, {false, false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_TRUE(popupItems(c.tag) == c.items);
    }
}

}  // namespace
}  // namespace veskoudc
