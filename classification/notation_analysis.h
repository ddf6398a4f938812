// Reading a compound UDC number into its parts: main numbers, connecting signs, groups
// and auxiliaries, each with the class of the classification that it names.
//
// The reader works on UTF-8 text and counts offsets in characters. It never needs a
// database of its own: classes are found through a ClassLookup, which the caller gives
// (ClassTable in class_table.h is the one over a classification database).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesko::classification {

enum class PartKind {
    Main,
    // connecting signs
    Addition,     // +
    Extension,    // /
    Relation,     // :
    OrderFixing,  // ::
    Group,        // [ ]
    // common auxiliaries
    Language,      // =...
    Form,          // (0...)
    Place,         // (1/9)
    Ethnic,        // (=...)
    Time,          // "..."
    NonUdc,        // *...
    Alphabetical,  // A/Z
    Properties,    // -02
    Materials,     // -03
    Processes,     // -04
    Persons,       // -05
    PointOfView,   // .00
    // special auxiliaries
    SpecialHyphen,      // -1/-9, and -0 other than -02 to -05
    SpecialPoint,       // .0 other than .00
    SpecialApostrophe,  // '
};

// The kind's one-word name: "main", "addition", ..., "special-apostrophe".
const char* kindName(PartKind kind);
bool isConnectingSign(PartKind kind);

// A class of the classification: its notation and heading, UTF-8.
struct ClassEntry {
    std::string notation;
    std::string heading;
};

// What the reader needs of a classification.
class ClassLookup {
public:
    virtual ~ClassLookup() = default;
    // The class whose notation is exactly notation, or null.
    virtual const ClassEntry* find(std::string_view notation) const = 0;
    // The class with the longest notation that text begins with, or null.
    virtual const ClassEntry* longestPrefix(std::string_view text) const = 0;
};

struct NotationPart {
    PartKind kind = PartKind::Main;
    std::string text;  // exactly as written
    int start = 0;     // offsets in characters within the number; end is past the last
    int end = 0;
    // A group's parts, or those of an auxiliary that holds several (a coordination
    // such as (470+571), or a place with its own special auxiliary).
    std::vector<NotationPart> parts;
    // The longest class that the part's text begins with, read in its place (a special
    // auxiliary together with its main number, a shortened range with its left side).
    const ClassEntry* matched = nullptr;
    bool exact = false;  // the whole text of the part is that class
    // On a main number: a longer class of the database that begins there and takes in
    // the auxiliaries after it (14(3), 53.08).
    const ClassEntry* combined = nullptr;
};

// What an error or a warning is about. With the kinds and the sign that it names, a
// reader in another language words it from these; NotationMessage::message is its English.
enum class NotationProblem {
    ClosingWithoutOpening,      // sign: the closing character
    ConnectingSignFirst,        // kind: the connecting sign, with nothing before it
    ConnectingSignLast,         // kind: the connecting sign, with nothing after it
    SignWithNothingAfter,       // sign: "*", "=", "-", "." or "'"
    UnusualOrder,               // a warning: kind is usually cited before other
    NestedTooDeep,              // brackets within brackets beyond kMaxNesting
    CannotStandInside,          // kind inside other
    CommaUsed,                  // "," where "+" joins numbers
    CharacterNotUsed,           // sign: the character
    NeverClosed,                // kind: the part it opens; sign: the bracket or quote
    EmptyPart,                  // kind: a group or an auxiliary with nothing inside
    BracketAuxiliaryBeginning,  // "(" followed by something other than 0, = or 1 to 9
    MainAfterLanguage,          // a main number straight after a language auxiliary
    MainAfterMain,              // a main number straight after another
    NeedsMainBefore,            // kind: a special auxiliary with no main number before it
    TooLong,                    // a number longer than kMaxNumberLength, refused whole
};

struct NotationMessage {
    int column = 0;  // counted from 1, in characters
    std::string message;  // in English
    NotationProblem problem = NotationProblem::CharacterNotUsed;
    PartKind kind = PartKind::Main;
    PartKind other = PartKind::Main;
    std::string sign;  // as written
};

struct NotationAnalysis {
    std::string number;  // as given
    std::vector<NotationPart> parts;
    std::vector<NotationMessage> errors;
    std::vector<NotationMessage> warnings;
};

// Limits of what the reader takes on.
constexpr int kMaxNumberLength = 4096;  // characters; a longer number is refused whole
constexpr int kMaxNesting = 32;         // brackets within brackets

// Reads number. lookup may be null: the parts then carry no classes.
NotationAnalysis analyseNotation(std::string_view number, const ClassLookup* lookup);

// The number as written, from the analysis: the parts' texts in order, with the blanks
// (and the characters reported as errors) that stand between them.
std::string printNotation(const NotationAnalysis& analysis);

// Whether the part stands for a class of its own, to be found in the classification:
// every part but a connecting sign, an alphabetical or non-UDC notation, and a group or
// auxiliary that holds parts (it stands for the classes of its inner parts).
bool standsForClass(const NotationPart& part);

// Whether every part that names a class has found one (connecting signs, alphabetical
// and non-UDC notations name none; a group or coordination counts by its inner parts).
bool everyClassFound(const NotationAnalysis& analysis);

}  // namespace vesko::classification
