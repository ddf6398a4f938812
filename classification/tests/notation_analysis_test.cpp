// The reading of compound UDC numbers, as a table: each number with the parts, classes,
// errors and warnings that the UDC's published rules give it, against a small
// classification of its own.
#include <gtest/gtest.h>

#include "classification/class_table.h"
#include "classification/notation_analysis.h"

namespace vesko::classification {
namespace {

// The function-local static builds the table once, on first use, and every test shares it. It
// holds main classes, pre-combined classes such as "14(3)" and "53.08", and notations of the
// auxiliary tables.
const ClassTable& fixture() {
    static const ClassTable table({
        {"14", "Философские системы"},
        {"14(3)", "Философия античного мира"},
        {"159.9", "Психология"},
        {"33", "Экономика"},
        {"35", "Государственное управление"},
        {"354.5", "Органы местного управления"},
        {"37", "Образование"},
        {"37.0", "Общие вопросы образования"},
        {"37.015", "Педагогические науки"},
        {"53", "Физика"},
        {"53.08", "Физические измерения"},
        {"616", "Патология"},
        {"616-07", "Диагностика"},
        {"62", "Техника"},
        {"622", "Горное дело"},
        {"629.735", "Самолёты"},
        {"669", "Металлургия"},
        {"78", "Музыка"},
        {"785.7", "Камерная музыка"},
        {"796.0", "Общие вопросы физической культуры"},
        {"81", "Языкознание"},
        {"81'32", "Компьютерная лингвистика"},
        {"82-31", "Романы"},
        {"821.161.1", "Русская литература"},
        {"929", "Биографии"},
        {"94", "История"},
        {"=111", "Английский язык"},
        {"=161.1", "Русский язык"},
        {"(075)", "Учебные издания"},
        {"(075.8)", "Учебники для вузов"},
        {"(4)", "Европа"},
        {"(44)", "Франция"},
        {"(470)", "Европейская часть России"},
        {"(571)", "Азиатская часть России"},
        {"(73)", "США"},
        {"(=161.1)", "Русские"},
        {"\"19\"", "XX век"},
        {"\"1939/1945\"", "Вторая мировая война"},
        {"-02", "Свойства"},
        {"-053.2", "Дети"},
        {"-05", "Лица"},
        {".004", "Использование"},
    });
    return table;
}

// One part a word: kind:text, then =class (! when exact, =? when none), >combined, and
// the inner parts in braces.
std::string describe(const std::vector<NotationPart>& parts) {
    std::string out;
    for (const NotationPart& part : parts) {
        if (!out.empty()) out += ' ';
        out += std::string(kindName(part.kind)) + ":" + part.text;
        // Connecting signs, groups, alphabetical and non-UDC parts have no class of their own, so
        // they print without "=". A language part prints "==111" because its own text begins with
        // "=".
        if (!isConnectingSign(part.kind) && part.kind != PartKind::Group && part.kind != PartKind::Alphabetical &&
            part.kind != PartKind::NonUdc)
            out += part.matched ? "=" + part.matched->notation + (part.exact ? "!" : "") : "=?";
        // combined is a longer class that takes in the parts after this one. "53.08" prints
        // "main:53=53! >53.08", then its point part matched to 53.08.
        if (part.combined) out += " >" + part.combined->notation;
        // Inner parts are described recursively, so groups and coordinated auxiliaries show their
        // nesting.
        if (!part.parts.empty()) out += " {" + describe(part.parts) + "}";
    }
    return out;
}

std::string describeMessages(const std::vector<NotationMessage>& messages) {
    std::string out;
    // Each message prints as its column and text, joined by "; ".
    for (const NotationMessage& m : messages) out += (out.empty() ? "" : "; ") + std::to_string(m.column) + ": " + m.message;
    return out;
}

struct Case {
    const char* number;
    const char* parts;
    const char* errors = "";    // "column:word" for each error, the word a piece of its message
    const char* warnings = "";  // the same for warnings
};

const Case kCases[] = {
    // The issue's numbers, and a main number with its classes
    {"821.161.1-31\"19\"", "main:821.161.1=821.161.1! special-hyphen:-31=82-31! time:\"19\"=\"19\"!"},
    {"37.015.3:159.9", "main:37=37! >37.015 special-point:.015.3=37.015 relation:: main:159.9=159.9!"},
    {"622.341.1(470.2)", "main:622.341.1=622 place:(470.2)=(470)"},
    {"94(470)\"1941/1945\"",
     "main:94=94! place:(470)=(470)! time:\"1941/1945\"=? {time:1941=\"19\" extension:/ time:1945=\"19\"}"},
    {"(075.8)", "form:(075.8)=(075.8)!"},
    // Coordination inside one auxiliary; a range of years that is a class as a whole
    {"(470+571)", "place:(470+571)=? {place:470=(470)! addition:+ place:571=(571)!}"},
    {"\"1939/1945\"", "time:\"1939/1945\"=\"1939/1945\"! {time:1939=\"19\" extension:/ time:1945=\"19\"}"},
    {"\"1939/45\"", "time:\"1939/45\"=? {time:1939=\"19\" extension:/ time:45=\"19\"}"},
    {"(44:450)", "place:(44:450)=? {place:44=(44)! relation:: place:450=(4)}"},
    // A number that starts with an auxiliary; digits after a closing bracket or quote
    {"(73)339.5", "place:(73)=(73)! main:339.5=33"},
    {"354(44)51", "main:354=35 place:(44)=(44)! main:51=354.5"},
    {"785\"18\"7", "main:785=78 time:\"18\"=? main:7=785.7!"},
    {"\"19\"", "time:\"19\"=\"19\"!"},
    {"=161.1", "language:=161.1==161.1!"},
    // Pre-combined classes
    {"14(3)", "main:14=14! >14(3) place:(3)=?"},
    {"53.08", "main:53=53! >53.08 special-point:.08=53.08!"},
    // Point-nought: after fewer than three digits, or .0 before a digit; .00 point of view
    {"37.0", "main:37=37! >37.0 special-point:.0=37.0!"},
    {"796.0", "main:796.0=796.0!"},
    {"621.039", "main:621=62 special-point:.039=?"},
    {"62.004", "main:62=62! point-of-view:.004=.004!"},
    {"159.9", "main:159.9=159.9!"},
    // Hyphen-nought: -02 to -05 are general characteristics, every other hyphen special
    {"616-07", "main:616=616! >616-07 special-hyphen:-07=616-07!"},
    {"62-02", "main:62=62! properties:-02=-02!"},
    {"62-03", "main:62=62! materials:-03=?"},
    {"62-04", "main:62=62! processes:-04=?"},
    {"37-053.2", "main:37=37! persons:-053.2=-053.2!"},
    {"62-1", "main:62=62! special-hyphen:-1=?"},
    // Inside a place bracket a hyphen is the place's own; inside quotes it is BC
    {"(44-11)", "place:(44-11)=? {place:44=(44)! special-hyphen:-11=?}"},
    {"\"-05\"", "time:\"-05\"=?"},
    // Apostrophe, language, ethnic grouping, non-UDC and alphabetical notations
    {"81'32", "main:81=81! >81'32 special-apostrophe:'32=81'32!"},
    {"821.161.1=111=161.1", "main:821.161.1=821.161.1! language:=111==111! language:=161.1==161.1!"},
    {"=111:821.161.1", "language:=111==111! relation:: main:821.161.1=821.161.1!"},
    {"37(=161.1)", "main:37=37! ethnic:(=161.1)=(=161.1)!"},
    {"669*17", "main:669=669! non-udc:*17"},
    {"929Dvořák A.", "main:929=929! alphabetical:Dvořák A."},
    {"821.111Shakespeare W.", "main:821.111=? alphabetical:Shakespeare W."},
    // Shortened range, order-fixing, groups and nesting
    {"629.734/.735", "main:629.734=62 extension:/ main:.735=629.735!"},
    {"62::669", "main:62=62! order-fixing::: main:669=669!"},
    {"[622+669](470)", "group:[622+669] {main:622=622! addition:+ main:669=669!} place:(470)=(470)!"},
    {"[94(470+571):37]+669",
     "group:[94(470+571):37] {main:94=94! place:(470+571)=? {place:470=(470)! addition:+ place:571=(571)!} "
     "relation:: main:37=37!} addition:+ main:669=669!"},
    // Typographic characters and blanks for clarity
    {"94(470)«1941/1945»",
     "main:94=94! place:(470)=(470)! time:«1941/1945»=? {time:1941=\"19\" extension:/ time:1945=\"19\"}"},
    {"81’32", "main:81=81! >81'32 special-apostrophe:’32=81'32!"},
    {"616–07", "main:616=616! >616-07 special-hyphen:–07=616-07!"},
    {"37.015.3 : 159.9", "main:37=37! >37.015 special-point:.015.3=37.015 relation:: main:159.9=159.9!"},
    // Unusual order: a warning
    {"94\"19\"(470)", "main:94=94! time:\"19\"=\"19\"! place:(470)=(470)!", "", "7:usually cited before"},
    {"37(075)-053.2", "main:37=37! form:(075)=(075)! persons:-053.2=-053.2!", "", "8:usually cited before"},
    // Errors
    {"94(470", "main:94=94! place:(470=(470)!", "3:never closed"},
    {"94\"19", "main:94=94! time:\"19=\"19\"!", "3:never closed"},
    {"94)", "main:94=94!", "3:without its opening"},
    {"[622+669", "group:[622+669 {main:622=622! addition:+ main:669=669!}", "1:never closed"},
    {"622+", "main:622=622! addition:+", "4:nothing after"},
    {"+622", "addition:+ main:622=622!", "1:nothing before"},
    {"622+:669", "main:622=622! addition:+ relation:: main:669=669!", "5:nothing before"},
    {"94()", "main:94=94! place:()=?", "3:empty"},
    {"94\"\"", "main:94=94! time:\"\"=?", "3:empty"},
    {"[]", "group:[]", "1:empty group"},
    {"62#1", "main:62=62! main:1=?", "3:not used; 4:connecting sign"},
    {"62-", "main:62=62!", "3:nothing after"},
    {"621.", "main:621=62", "4:nothing after"},
    {"-31", "special-hyphen:-31=?", "1:needs a main number"},
    {"'32", "special-apostrophe:'32=?", "1:needs a main number"},
    {"(470+075)", "place:(470+075)=? {place:470=(470)! addition:+ form:075=(075)!}", "6:cannot stand inside"},
    {"=111 821", "language:=111==111! main:821=?", "6:needs \":\""},
    {"622 669", "main:622=622! main:669=669!", "5:connecting sign"},
    {"(A)", "place:(A)=? {alphabetical:A}", "1:begins with"},
    {"94(470(075))", "main:94=94! place:(470(075))=? {place:470=(470)! form:(075)=(075)!}", "7:cannot stand inside"},
};

// GoogleTest finds PrintTo for Case, so a failing parameter prints as its number instead of raw
// bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.number; }

class NotationCase : public testing::TestWithParam<Case> {};

void expectMessages(const std::vector<NotationMessage>& got, const char* expected, const char* what) {
    std::vector<std::pair<int, std::string>> wanted;
    std::string list = expected;
    // Splits "column:word; column:word" into pairs. An empty string gives none, because the loop
    // does not run.
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find("; ", at);
        std::string item = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::size_t colon = item.find(':');
        // The split is at the first colon, so a word that itself holds a colon, like the quoted
        // ":" of one error, stays whole.
        wanted.emplace_back(std::stoi(item.substr(0, colon)), item.substr(colon + 1));
        at = end == std::string::npos ? list.size() : end + 2;
    }
    // The counts are compared first, and ASSERT stops before the loop could index past either
    // list.
    ASSERT_EQ(got.size(), wanted.size()) << what << ": " << describeMessages(got);
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].column, wanted[i].first) << what << ": " << describeMessages(got);
        // The word only has to occur inside the message, not equal it.
        EXPECT_NE(got[i].message.find(wanted[i].second), std::string::npos) << what << ": " << describeMessages(got);
    }
}

TEST_P(NotationCase, ReadsAsTheRulesSay) {
    const Case& c = GetParam();
    NotationAnalysis analysis = analyseNotation(c.number, &fixture());
    EXPECT_EQ(describe(analysis.parts), c.parts);
    expectMessages(analysis.errors, c.errors, "errors");
    expectMessages(analysis.warnings, c.warnings, "warnings");
}

// Every part's text is its stretch of the number, inner parts lie inside their part in
// order, and printing the analysis back gives the number.
void expectPartsInPlace(const std::vector<NotationPart>& parts, const std::u32string& number, int from, int to) {
    // at is where the previous part ended. Each part must start at or after it and end within
    // [from, to], so parts keep their order, do not overlap, and inner parts stay inside their
    // parent.
    int at = from;
    for (const NotationPart& part : parts) {
        EXPECT_LE(at, part.start);
        EXPECT_LE(part.start, part.end);
        EXPECT_LE(part.end, to);
        at = part.end;
        expectPartsInPlace(part.parts, number, part.start, part.end);
    }
}

// Counts characters of UTF-8 by skipping continuation bytes (10xxxxxx), one 'x' each, since only
// the length is used. "«" is two bytes but one character.
std::u32string characters(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) out += U'x';
    return out;
}

TEST_P(NotationCase, PrintsBackAsWritten) {
    const Case& c = GetParam();
    NotationAnalysis analysis = analyseNotation(c.number, &fixture());
    // printNotation must give back exactly the input, blanks and typographic characters included.
    EXPECT_EQ(printNotation(analysis), c.number);
    std::u32string number = characters(c.number);
    expectPartsInPlace(analysis.parts, number, 0, static_cast<int>(number.size()));
    // What lies between the parts is blanks, or characters reported as errors.
    std::vector<NotationPart> flat = analysis.parts;
    std::string between;
    int at = 0;
    for (const NotationPart& part : flat) {
        // Every character before the part's start is a gap. Character i is column i + 1, the
        // 1-based column the messages use.
        for (int i = at; i < part.start; ++i)
            between += std::to_string(i + 1) + ",";
        at = part.end;
    }
    // The tail after the last part counts as a gap too.
    for (std::size_t i = at; i < number.size(); ++i) between += std::to_string(i + 1) + ",";
    std::string notBlankNorError;
    std::size_t from = 0;
    for (std::size_t comma; (comma = between.find(',', from)) != std::string::npos; from = comma + 1) {
        int column = std::stoi(between.substr(from, comma - from));
        bool reported = false;
        // A gap column counts as reported when any error names it.
        for (const NotationMessage& e : analysis.errors) reported = reported || e.column == column;
        // Blanks are the only characters of the cases that a part may leave out unreported.
        std::size_t byte = 0;
        // Finds the byte of the column-th character: k counts characters while byte steps, and a
        // continuation byte does not raise k. For column 1, byte stays 0.
        for (int k = 1; k < column; ++byte)
            if ((static_cast<unsigned char>(c.number[byte + 1]) & 0xC0) != 0x80) ++k;
        if (!reported && c.number[byte] != ' ') notBlankNorError += std::to_string(column) + " ";
    }
    EXPECT_EQ(notBlankNorError, "") << "columns outside every part";
}

// Tests are named "number" plus the case's index, because the numbers hold characters that a test
// name may not.
INSTANTIATE_TEST_SUITE_P(Numbers, NotationCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return "number" + std::to_string(param.index); });

TEST(NotationAnalysis, CountsOffsetsInCharacters) {
    // Offsets count characters, not bytes. "94(470)" is 7 characters, so the time part starts at
    // 7. It ends at 18 although «» take two bytes each, and its inner "1945" starts at 13.
    NotationAnalysis analysis = analyseNotation("94(470)«1941/1945»", &fixture());
    ASSERT_EQ(analysis.parts.size(), 3u);
    EXPECT_EQ(analysis.parts[2].start, 7);
    EXPECT_EQ(analysis.parts[2].end, 18);
    ASSERT_EQ(analysis.parts[2].parts.size(), 3u);
    EXPECT_EQ(analysis.parts[2].parts[2].start, 13);
    // Without a table the number is still read. "Ж" counts as one character, so "#" is column 4.
    NotationAnalysis wrong = analyseNotation("Ж62#", nullptr);
    ASSERT_EQ(wrong.errors.size(), 1u);
    EXPECT_EQ(wrong.errors[0].column, 4);
}

TEST(NotationAnalysis, HeadingsComeWithTheClasses) {
    NotationAnalysis analysis = analyseNotation("53.08", &fixture());
    ASSERT_EQ(analysis.parts.size(), 2u);
    // matched and combined point at table entries, so their headings come along.
    EXPECT_EQ(analysis.parts[0].matched->heading, "Физика");
    EXPECT_EQ(analysis.parts[0].combined->heading, "Физические измерения");
}

TEST(NotationAnalysis, WithoutClassesEveryPartIsUnfound) {
    // With a null table every part that could have a class prints "=?".
    NotationAnalysis analysis = analyseNotation("94(470)", nullptr);
    EXPECT_EQ(describe(analysis.parts), "main:94=? place:(470)=?");
    EXPECT_FALSE(everyClassFound(analysis));
}

TEST(NotationAnalysis, EveryClassFoundCountsInnerPartsAndSkipsSigns) {
    struct {
        const char* number;
        bool found;
    } cases[] = {
        {"94(470+571)", true},    {"94(470+572)", false}, {"929Dvořák A.", true}, {"[622+669]:94", true},
        {"[622+999]", false},     {"62-1", false},        {"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(everyClassFound(analyseNotation(c.number, &fixture())), c.found) << c.number;
}

TEST(NotationAnalysis, RefusesWhatIsTooLongOrTooDeep) {
    // kMaxNesting + 5 opening brackets go past the nesting limit, yet the number still prints back
    // whole.
    std::string deep(kMaxNesting + 5, '[');
    NotationAnalysis nested = analyseNotation(deep + "62", &fixture());
    ASSERT_FALSE(nested.errors.empty());
    EXPECT_NE(describeMessages(nested.errors).find("nested more than"), std::string::npos);
    EXPECT_EQ(printNotation(nested), deep + "62");
    // One character over kMaxNumberLength gives a single error and no parts.
    NotationAnalysis longOne = analyseNotation(std::string(kMaxNumberLength + 1, '6'), &fixture());
    ASSERT_EQ(longOne.errors.size(), 1u);
    EXPECT_TRUE(longOne.parts.empty());
}

TEST(ClassTable, LongestPrefixTakesTheLongestClassThatTheTextBeginsWith) {
    const ClassTable& table = fixture();
    struct {
        const char* text;
        const char* found;  // "" for none
    } cases[] = {
        {"622.341", "622"}, {"622", "622"}, {"6", ""}, {"14(3)", "14(3)"}, {"14(37)", "14"},
        {"785.71", "785.7"}, {"785.6", "78"}, {"(470.2)", ""}, {"=161.12", "=161.1"}, {"", ""},
    };
    // A prefix must match a whole notation's text. "14(37)" gets "14" because it does not begin
    // with "14(3)", "785.6" falls back to "78", and "(470.2)" finds nothing because "(470)" ends
    // in ")".
    for (const auto& c : cases) {
        const ClassEntry* found = table.longestPrefix(c.text);
        EXPECT_EQ(found ? found->notation : std::string(), c.found) << c.text;
    }
    // find is exact: "785" is not in the table, though "785.7" is.
    EXPECT_EQ(table.find("785"), nullptr);
    ASSERT_NE(table.find("785.7"), nullptr);
}

}  // namespace
}  // namespace vesko::classification
