// explain: compound UDC numbers read into their parts, each with the class of a
// classification database that it names.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "classification/class_table.h"
#include "command.h"
#include "explain_json.h"
#include "classification/notation_analysis.h"

namespace vesko::tool {
namespace {

namespace notation = vesko::classification;
using json = nlohmann::ordered_json;

// Prints each part on its own line, indented two spaces per depth, as kind then text. Unmatched
// connecting signs, groups, alphabetical and non-UDC parts, and parts with subparts, just end the
// line; any other unmatched part is reported as not in the classification. Subparts are printed
// recursively one level deeper.
void printParts(const std::vector<notation::NotationPart>& parts, int depth) {
    const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
    for (const notation::NotationPart& part : parts) {
        std::printf("%s%s %s", indent.c_str(), notation::kindName(part.kind), part.text.c_str());
        if (part.matched) {
            // An exact match on the part's own text prints only the heading. Otherwise the class's
            // notation comes first: part "821.161.1-31" found as "82-31" prints "82-31" and then
            // its heading.
            if (part.exact && part.matched->notation == part.text) std::printf(": %s\n", part.matched->heading.c_str());
            else std::printf(": %s %s\n", part.matched->notation.c_str(), part.matched->heading.c_str());
        } else if (notation::isConnectingSign(part.kind) || part.kind == notation::PartKind::Group ||
                   part.kind == notation::PartKind::Alphabetical || part.kind == notation::PartKind::NonUdc ||
                   !part.parts.empty()) {
            std::printf("\n");
        } else {
            std::printf(": not in the classification\n");
        }
        // A longer class that takes in the auxiliaries after a main number is shown on its own
        // line, two spaces deeper than the part.
        if (part.combined)
            std::printf("%s  combined %s: %s\n", indent.c_str(), part.combined->notation.c_str(),
                        part.combined->heading.c_str());
        printParts(part.parts, depth + 1);
    }
}

struct ExplainOptions {
    std::string db;
    std::vector<std::string> numbers;
    bool json = false;
};

// Loads the class table once and analyses every number, even after one fails. A table that cannot
// be loaded gives exit 1.
int runExplain(const ExplainOptions& o) {
    notation::ClassTable table;
    std::string why;
    if (!table.load(o.db, &why)) return failure(why);
    bool whole = true;
    for (const std::string& number : o.numbers) {
        notation::NotationAnalysis analysis = notation::analyseNotation(number, &table);
        // whole stays true only while every number so far has no errors and every class found.
        // Warnings alone do not clear it.
        whole = whole && analysis.errors.empty() && notation::everyClassFound(analysis);
        if (o.json) {
            // dump(-1) keeps each object on one line. The replace handler substitutes invalid
            // UTF-8 instead of throwing, so a malformed NUMBER still prints. Errors and warnings
            // reach only the JSON in this mode.
            std::printf("%s\n", explainJson(analysis).dump(-1, ' ', false, json::error_handler_t::replace).c_str());
            continue;
        }
        std::printf("%s\n", number.c_str());
        printParts(analysis.parts, 1);
        for (const auto& e : analysis.errors) std::printf("  error, column %d: %s\n", e.column, e.message.c_str());
        for (const auto& w : analysis.warnings) std::printf("  warning, column %d: %s\n", w.column, w.message.c_str());
    }
    // Exit 3 when any number failed, otherwise 0.
    return whole ? kExitOk : kExitPartly;
}

// NUMBER binds to a vector, so it takes every remaining positional argument, and required()
// demands at least one.
Runner declareExplain(CLI::App& app) {
    auto o = std::make_shared<ExplainOptions>();
    app.add_option("DB", o->db)->required();
    app.add_option("NUMBER", o->numbers)->required();
    app.add_flag("--json", o->json);
    return [o] { return runExplain(*o); };
}

}  // namespace

// The help string here is what 'veskodb explain --help' prints.
std::vector<Command> explainCommands() {
    return {
        {"explain", "read compound UDC numbers into their parts with their headings",
         "NAME\n    veskodb explain - read compound UDC numbers into their parts\n\n"
         "SYNOPSIS\n    veskodb explain DB NUMBER... [--json]\n\n"
         "DESCRIPTION\n"
         "    Reads each NUMBER (UTF-8) by the UDC's syntax into its parts and names the\n"
         "    class of the classification database DB that each part begins with, with\n"
         "    its heading (fields 2, 4 and 5, as the navigator shows them).\n\n"
         "    A part is a main number; a connecting sign (+ addition, / extension,\n"
         "    : relation, :: order-fixing); a group [ ]; a common auxiliary: language =,\n"
         "    form (0...), place (1/9), ethnic grouping (=...), time \"...\", non-UDC *,\n"
         "    alphabetical A/Z, properties -02, materials -03, processes -04, persons -05,\n"
         "    point of view .00; or a special auxiliary: -1/-9 and the other -0,\n"
         "    .0 other than .00, and '. A point after a one- or two-digit number, or before\n"
         "    0 and a digit other than 0, begins a special auxiliary (53.08 is 53 with\n"
         "    .08); digits right after a closing bracket or quote go on with the main\n"
         "    number before it (354(44)51); signs inside one pair of brackets or quotes\n"
         "    join auxiliaries of that table ((470+571), \"1939/1945\"). Typographic quotes,\n"
         "    apostrophes and dashes are read as plain ones, blanks around signs as nothing.\n\n"
         "    Each part is printed on a line of its own, indented under its group or\n"
         "    auxiliary: its kind, its text and, when a class matches, its heading (with\n"
         "    the class's notation first when that is not the whole text). A special\n"
         "    auxiliary is looked up with its main number, or the nearest broader one that\n"
         "    has it (821.161.1-31 finds 82-31). A longer class of DB that begins at a main\n"
         "    number and takes in the auxiliaries after it (14(3), 53.08) is printed as\n"
         "    \"combined\". Errors and warnings (an unusual citation order) follow, each\n"
         "    with its column.\n"
         "    Example:\n"
         "        $ veskodb explain UDC '94(470)\"1941/1945\"'\n"
         "        94(470)\"1941/1945\"\n"
         "          main 94: История\n"
         "          place (470): Россия. Европейская часть\n"
         "          time \"1941/1945\": Великая Отечественная война\n"
         "            time 1941: \"19\" XX век\n"
         "            extension /\n"
         "            time 1945: \"19\" XX век\n\n"
         "    --json prints each number as one JSON object on a line of its own, with the\n"
         "    keys number, parts, errors and warnings. A part has kind, text, start and end\n"
         "    (offsets in characters, end past the part), class and heading (null when no\n"
         "    class matches), exact (the whole text is that class), combined (null, or the\n"
         "    longer class with its class and heading) and parts (a group's parts, or those\n"
         "    of an auxiliary that holds several). Connecting signs are parts of their own.\n"
         "    An error or warning has column (counted from 1) and message.\n\n"
         "EXIT STATUS\n"
         "    0 every number read without error and each of its parts found in DB; 1 DB\n"
         "    cannot be read; 2 usage; 3 a number has a syntax error or a part that DB\n"
         "    does not hold.\n",
         declareExplain},
    };
}

}  // namespace vesko::tool
