// veskodb explain over the sample classification that the build makes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "run_veskodb.h"

namespace {

// Each test passes this path with a number in single quotes, so the brackets, plus signs and
// double quotes in the number reach veskodb as written.
const std::string kSample = VESKO_DATA_DIR "/UDC";

// Each number starts at column 0 and each part is indented two spaces below the part that holds
// it; "addition +" carries no heading, and "place (470+571)" only groups the places inside it.
TEST(Explain, PrintsThePartsIndentedWithTheirHeadings) {
    std::string out;
    EXPECT_EQ(veskodb("explain " + kSample + " '94(470+571)' '14(3)'", &out), 0);
    EXPECT_EQ(out,
              "94(470+571)\n"
              "  main 94: Всеобщая история по странам и эпохам\n"
              "  place (470+571)\n"
              "    place 470: (470) Россия. Европейская часть\n"
              "    addition +\n"
              "    place 571: (571) Россия. Азиатская часть\n"
              "14(3)\n"
              "  main 14: Философские системы и направления\n"
              "    combined 14(3): Философия античного мира\n"
              "  place (3): Древний мир\n");
}

// Every object of the JSON has exactly the keys that the help names.
void expectKeys(const nlohmann::json& part) {
    std::set<std::string> keys;
    for (const auto& item : part.items()) keys.insert(item.key());
    EXPECT_EQ(keys, (std::set<std::string>{"kind", "text", "start", "end", "class", "heading", "exact", "combined",
                                           "parts"}));
    // Where combined is not null it is an object, and size() counts its keys, so it must hold
    // exactly two; the JSON test below reads "class" as one of them.
    if (!part["combined"].is_null()) {
        EXPECT_EQ(part["combined"].size(), 2u);
    }
    // The recursion checks the keys of every nested part, not only those at the top.
    for (const auto& inner : part["parts"]) expectKeys(inner);
}

TEST(Explain, JsonHasTheTreeWithExactlyItsKeys) {
    std::string out;
    EXPECT_EQ(veskodb("explain " + kSample + " --json '94(470)\"1941/1945\"' '53.08'", &out), 0);
    std::vector<nlohmann::json> numbers;
    // --json prints one JSON line per number; text after the last newline is never parsed, so a
    // missing final newline shows up as a count below two.
    for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        numbers.push_back(nlohmann::json::parse(out.substr(at, end - at)));
    ASSERT_EQ(numbers.size(), 2u);
    const nlohmann::json& war = numbers[0];
    EXPECT_EQ(war["number"], "94(470)\"1941/1945\"");
    EXPECT_EQ(war.size(), 4u);
    ASSERT_EQ(war["parts"].size(), 3u);
    for (const auto& part : war["parts"]) expectKeys(part);
    const nlohmann::json& time = war["parts"][2];
    EXPECT_EQ(time["kind"], "time");
    // The time part "1941/1945", quotes included, is 11 characters starting at offset 7 (after the
    // 7 characters of 94(470)), so end 18 is one past its last character.
    EXPECT_EQ(time["start"], 7);
    EXPECT_EQ(time["end"], 18);
    EXPECT_EQ(time["class"], "\"1941/1945\"");
    EXPECT_EQ(time["exact"], true);
    EXPECT_EQ(time["parts"][1]["kind"], "extension");
    EXPECT_EQ(time["parts"][1]["text"], "/");
    EXPECT_EQ(numbers[1]["parts"][0]["combined"]["class"], "53.08");
    EXPECT_TRUE(numbers[1]["parts"][1]["combined"].is_null());
}

// An unknown part and a syntax error both give status 3 and print their message; a number with
// only a warning still gives 0.
TEST(Explain, ExitsWithThreeForAnUnknownPartOrBadSyntax) {
    struct {
        const char* number;
        int status;
        const char* printed;
    } cases[] = {
        {"62-1", 3, "special-hyphen -1: not in the classification"},
        {"94(470", 3, "error, column 3: the bracket \"(\" is never closed"},
        {"94\"19\"(470)", 0, "warning, column 7: unusual order"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(veskodb("explain " + kSample + " '" + c.number + "'", &out), c.status) << c.number;
        EXPECT_NE(out.find(c.printed), std::string::npos) << out;
    }
    std::string out;
    // A database path that does not exist gives status 1, and the message names that path.
    EXPECT_EQ(veskodb("explain " + std::string(VESKO_DATA_DIR) + "/NO_SUCH '62'", &out, true), 1);
    EXPECT_NE(out.find("NO_SUCH"), std::string::npos) << out;
}

}  // namespace
