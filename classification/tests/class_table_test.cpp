// The class table read from the sample classification database that the build makes.
#include <gtest/gtest.h>

#include "classification/class_table.h"

namespace vesko::classification {
namespace {

TEST(SampleClassTable, HoldsEveryClassWithItsHeadingAsTheNavigatorShowsIt) {
    ClassTable table;
    std::string why;
    // VESKO_DATA_DIR is pasted as a string literal before "/UDC", so the path names the database
    // without an extension. When load fails, it fills why and the assertion prints it.
    ASSERT_TRUE(table.load(VESKO_DATA_DIR "/UDC", &why)) << why;
    struct {
        const char* notation;
        const char* heading;
    } cases[] = {
        // fields 2 and 4 joined
        {"53.08", "Физические измерения. Измерительные приборы"},
        // field 5 with its marks made blanks and its blanks collapsed
        {"159.9", "Психология наука о психике"},
        {"14(3)", "Философия античного мира"},
        {"81'32", "Компьютерная лингвистика"},
    };
    for (const auto& c : cases) {
        const ClassEntry* entry = table.find(c.notation);
        ASSERT_NE(entry, nullptr) << c.notation;
        EXPECT_EQ(entry->heading, c.heading);
    }
    // find gives null for the root notation ".".
    EXPECT_EQ(table.find("."), nullptr) << "the root is no class";
}

TEST(SampleClassTable, ReadsTheSampleNumbersOfTheAuxiliaryTables) {
    ClassTable table;
    std::string why;
    ASSERT_TRUE(table.load(VESKO_DATA_DIR "/UDC", &why)) << why;
    // Each number mixes a main class with auxiliary signs (quotes, brackets, "=", "-", ":"). Every
    // part must be found in the sample table, with no errors.
    for (const char* number : {"821.161.1-31\"19\"", "37.015.3:159.9", "622.341.1(470.2)", "94(470)\"1941/1945\"",
                               "(075.8)", "94(470+571)", "811.161.1=111", "39(=161.1)", "37-053.2", "53.08"}) {
        NotationAnalysis analysis = analyseNotation(number, &table);
        EXPECT_TRUE(analysis.errors.empty()) << number;
        EXPECT_TRUE(everyClassFound(analysis)) << number;
    }
}

TEST(SampleClassTable, ADatabaseThatCannotBeReadIsSaidSo) {
    ClassTable table;
    std::string why;
    // A missing database makes load return false, put the path it tried into why, and leave the
    // table with size 0.
    EXPECT_FALSE(table.load(VESKO_DATA_DIR "/NO_SUCH_DATABASE", &why));
    EXPECT_NE(why.find("NO_SUCH_DATABASE"), std::string::npos);
    EXPECT_EQ(table.size(), 0u);
}

}  // namespace
}  // namespace vesko::classification
