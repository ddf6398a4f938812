// The chosen indexes without a display: the notations and the entries kept in step by
// the marking rules of the tree, the index list, the related indexes and the
// selected-indexes window, and the signals that the windows follow.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "classification/chosen_indexes.h"

namespace veskoudc {
namespace {

struct Choice {
    std::string notation;
    std::string text;
    int32_t mfn;
};

// The notation in each record of a small classification: the MFN's index, except that
// record 51 (entry "5.1 ...", chosen on a node of "5") holds "5" and record 70 (entry
// "7 ...", chosen on a node of "Q") holds "Z".
std::string recordedNotation(int32_t mfn) {
    static const std::map<int32_t, std::string> notations = {
        {1, "1"}, {2, "2"}, {11, "1.1"}, {10, "10"}, {51, "5"}, {70, "Z"}, {22, "2"}};
    const auto found = notations.find(mfn);
    return found == notations.end() ? std::string() : found->second;
}

std::vector<std::string> notationsOf(const ChosenIndexes& chosen) {
    std::vector<std::string> texts;
    for (int i = 0; i < chosen.notations().count(); ++i) texts.push_back(chosen.notations().text(i));
    return texts;
}

std::vector<std::string> entriesOf(const ChosenIndexes& chosen) {
    std::vector<std::string> texts;
    for (const ChosenIndexes::Entry& entry : chosen.entries()) texts.push_back(entry.text);
    return texts;
}

struct Case {
    const char* name;
    std::vector<Choice> chosen;  // chosen in this order first
    std::function<bool(ChosenIndexes&)> rule;
    bool result;                 // what the rule returns (true for the deletions)
    std::vector<std::string> notations;
    std::vector<std::string> entries;
    int changes;                 // `changed` signals the rule sent
    std::vector<std::string> removed;  // entryRemoved, in order
};

TEST(ChosenIndexes, MarkingRulesKeepTheNotationsAndTheEntriesInStep) {
    const ChosenIndexes::RecordedNotation records = recordedNotation;
    const std::vector<Choice> three = {{"2", "2 Two", 2}, {"10", "10 Ten", 10}, {"1.1", "1.1 One.one", 11}};
    const std::vector<Case> cases = {
        {"choosing sorts by the bytes of the upper-cased texts", three,
         [](ChosenIndexes& c) { return c.choose("1", "1 One", 1); }, true, {"1", "1.1", "10", "2"},
         {"1 One", "1.1 One.one", "10 Ten", "2 Two"}, 1, {}},
        {"a notation chosen already, in any letter case, is not chosen again", {{"a1", "a1 Lower", 1}},
         [](ChosenIndexes& c) { return c.choose("A1", "A1 Upper", 2); }, false, {"a1"}, {"a1 Lower"}, 0, {}},
        {"the tree takes away the entry at the notation's position", three,
         [](ChosenIndexes& c) { return c.unchooseAtPosition("10"); }, true, {"1.1", "2"}, {"1.1 One.one", "2 Two"}, 1,
         {}},
        {"the tree leaves a notation that is not chosen", three,
         [](ChosenIndexes& c) { return c.unchooseAtPosition("3"); }, false, {"1.1", "10", "2"},
         {"1.1 One.one", "10 Ten", "2 Two"}, 0, {}},
        {"the index list takes away the first entry of the text, whatever its position", three,
         [](ChosenIndexes& c) { return c.unchooseEntryWithText("10 TEN"); }, true, {"1.1", "2"},
         {"1.1 One.one", "2 Two"}, 1, {}},
        {"the index list leaves a text without an entry", three,
         [](ChosenIndexes& c) { return c.unchooseEntryWithText("10 Another heading"); }, false, {"1.1", "10", "2"},
         {"1.1 One.one", "10 Ten", "2 Two"}, 0, {}},
        {"the related indexes take away the entry at the notation's position", three,
         [](ChosenIndexes& c) { return c.unchooseRelated("1.1"); }, true, {"10", "2"}, {"10 Ten", "2 Two"}, 1, {}},
        {"deleting an entry takes away its notation and the one in its record", {{"5", "5.1 Five.one", 51}},
         [records](ChosenIndexes& c) {
             c.removeEntry(0, records);
             return true;
         },
         true, {}, {}, 1, {"5.1 Five.one"}},
        {"deleting an entry leaves the notation in its record to another entry standing for it",
         {{"2", "2 Two", 2}, {"2.2", "2.2 Two.two", 22}},
         [records](ChosenIndexes& c) {
             c.removeEntry(1, records);
             return true;
         },
         true, {"2"}, {"2 Two"}, 1, {"2.2 Two.two"}},
        {"deleting every entry reports each of them", three,
         [records](ChosenIndexes& c) {
             c.removeAll(records);
             return true;
         },
         true, {}, {}, 1, {"1.1 One.one", "10 Ten", "2 Two"}},
        {"a deletion outside the entries changes nothing", three,
         [records](ChosenIndexes& c) {
             c.removeEntry(3, records);
             return true;
         },
         true, {"1.1", "10", "2"}, {"1.1 One.one", "10 Ten", "2 Two"}, 0, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ChosenIndexes chosen;
        for (const Choice& choice : test.chosen) ASSERT_TRUE(chosen.choose(choice.notation, choice.text, choice.mfn));
        int changes = 0;
        std::vector<std::string> removed;
        QObject::connect(&chosen, &ChosenIndexes::changed, [&] { ++changes; });
        QObject::connect(&chosen, &ChosenIndexes::entryRemoved, [&](const std::string& text) { removed.push_back(text); });
        EXPECT_EQ(test.rule(chosen), test.result);
        EXPECT_EQ(notationsOf(chosen), test.notations);
        EXPECT_EQ(entriesOf(chosen), test.entries);
        EXPECT_EQ(changes, test.changes);
        EXPECT_EQ(removed, test.removed);
    }
}

// A notation chosen on a node whose own notation is not its entry's ("Q" for the entry
// "7 Seven", whose record holds "Z"): deleting the entry leaves "Q" chosen without an
// entry. Then the tree, which looks for an entry at the notation's position, leaves it,
// while the related indexes take the notation away all the same.
TEST(ChosenIndexes, ANotationLeftWithoutEntryGoesOnlyByTheRelatedRule) {
    ChosenIndexes chosen;
    ASSERT_TRUE(chosen.choose("Q", "7 Seven", 70));
    chosen.removeEntry(0, recordedNotation);
    EXPECT_EQ(notationsOf(chosen), std::vector<std::string>{"Q"});
    EXPECT_TRUE(chosen.entries().empty());
    EXPECT_FALSE(chosen.empty());

    EXPECT_FALSE(chosen.unchooseAtPosition("Q"));
    EXPECT_TRUE(chosen.contains("q"));
    EXPECT_TRUE(chosen.unchooseRelated("Q"));
    EXPECT_TRUE(chosen.empty());
}

TEST(ChosenIndexes, ClearingSignalsOnlyWhenSomethingWasChosen) {
    ChosenIndexes chosen;
    int changes = 0;
    QObject::connect(&chosen, &ChosenIndexes::changed, [&] { ++changes; });
    chosen.clear();
    EXPECT_EQ(changes, 0);
    chosen.choose("1", "1 One", 1);
    chosen.clear();
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(chosen.entries().empty());
}

}  // namespace
}  // namespace veskoudc
