/*
 * Analyses a UDC number. The text is decoded from UTF-8 into plain characters, then a recursive
 * reader splits it into parts: main numbers, connecting signs, bracketed, quoted and signed
 * auxiliaries, and alphabetical and non-UDC notations. When a ClassLookup is given, each part is
 * matched against it, and errors and warnings are collected in English. Reader::sequence reads one
 * level and hands each part to element; brackets and quotes recurse through enclosed, with the
 * depth capped at kMaxNesting. A per-level chain keeps the current main number's key, which later
 * special auxiliaries and continued digits build on. printNotation rebuilds the number from the
 * parts, and everyClassFound checks the matches.
 */
#include "classification/notation_analysis.h"

#include <array>
#include <cstdint>

namespace vesko::classification {
namespace {

// Each character of the number is read as one plain character: digits, UDC signs and
// Latin letters as themselves, typographic quotes, apostrophes and dashes as their plain
// forms, blanks as kBlank, other letters as kOtherLetter and anything else as kUnused.
constexpr char kBlank = ' ';
// Marks a letter outside the Latin alphabet; isLetter accepts it, so such letters begin and
// continue an alphabetical notation.
constexpr char kOtherLetter = '\x01';
// Marks a character with no place in a number; readFreeNotation stops at it and element reports
// it. plain() also returns it past the end.
constexpr char kUnused = '\0';

// One decoded character: its plain form and the byte range [byteStart, byteEnd) it took in the
// UTF-8 text. Positions counted in characters can therefore be cut back out as bytes.
struct Symbol {
    char plain;
    int byteStart;
    int byteEnd;
};

// ASCII is handled first. Outside ASCII, the listed blanks, quotes, apostrophes and dashes are
// mapped to their plain forms. Any remaining code point inside the three letter ranges below
// becomes kOtherLetter, and everything else becomes kUnused.
char plainForm(char32_t c) {
    if (c < 0x80) {
        if (c == ' ' || c == '\t') return kBlank;
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return static_cast<char>(c);
        switch (c) {
            case '.': case '+': case '/': case ':': case '[': case ']': case '(': case ')':
            case '=': case '"': case '-': case '\'': case '*': case ',':
                return static_cast<char>(c);
            default:
                return kUnused;
        }
    }
    switch (c) {
        case 0x00A0: case 0x2002: case 0x2003: case 0x2009: case 0x200A: case 0x202F:
            return kBlank;
        case 0x00AB: case 0x00BB: case 0x201C: case 0x201D: case 0x201E: case 0x2033: case 0x3003:
            return '"';
        case 0x2018: case 0x2019: case 0x201B: case 0x02BC: case 0x2032: case 0x00B4:
            return '\'';
        case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2212:
            return '-';
        default:
            break;
    }
    bool letter = (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000) || (c >= 0x3040 && c < 0xD800) ||
                  (c >= 0xF900 && c < 0xFE00);
    return letter ? kOtherLetter : kUnused;
}

// Decodes UTF-8; a byte that does not begin a valid sequence is one unused character.
std::vector<Symbol> readSymbols(std::string_view text) {
    std::vector<Symbol> symbols;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    int n = static_cast<int>(text.size());
    for (int i = 0; i < n;) {
        unsigned char b = bytes[i];
        // The lead byte gives the sequence length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx
        // gives 3 and 11110xxx gives 4. A continuation byte or any other lead gives 0 and is
        // treated as invalid.
        int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // The lead byte's payload bits start the code point, and each continuation byte shifts in
        // six more bits.
        char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut off by the end of the text is invalid.
        bool valid = length > 0 && i + length <= n;
        for (int k = 1; valid && k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) valid = false;
            c = (c << 6) | (bytes[i + k] & 0x3F);
        }
        // Only the lead byte is given up, and decoding resumes at the next byte. For example, 0xC3
        // followed by 'A' fails the continuation check and gives kUnused, then 'A'.
        if (!valid) {
            symbols.push_back({kUnused, i, i + 1});
            ++i;
            continue;
        }
        symbols.push_back({plainForm(c), i, i + length});
        i += length;
    }
    return symbols;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// kOtherLetter counts as a letter, so non-Latin letters start alphabetical notations just as Latin
// ones do.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == kOtherLetter; }
// The signs that end an alphabetical or non-UDC notation.
bool endsFreeNotation(char c) {
    switch (c) {
        case '+': case '/': case ':': case '[': case ']': case '(': case ')': case '=': case '"': case '*':
            return true;
        default:
            return false;
    }
}

struct KindInfo {
    PartKind kind;
    const char* name;
    const char* described;  // in messages
};
// infoOf indexes this array by the enum's numeric value, so each entry must sit at its kind's
// value.
constexpr std::array<KindInfo, 21> kKinds = {{
    {PartKind::Main, "main", "main number"},
    {PartKind::Addition, "addition", "addition sign"},
    {PartKind::Extension, "extension", "extension sign"},
    {PartKind::Relation, "relation", "relation sign"},
    {PartKind::OrderFixing, "order-fixing", "order-fixing sign"},
    {PartKind::Group, "group", "group"},
    {PartKind::Language, "language", "language auxiliary"},
    {PartKind::Form, "form", "form auxiliary"},
    {PartKind::Place, "place", "place auxiliary"},
    {PartKind::Ethnic, "ethnic", "ethnic grouping auxiliary"},
    {PartKind::Time, "time", "time auxiliary"},
    {PartKind::NonUdc, "non-udc", "non-UDC notation"},
    {PartKind::Alphabetical, "alphabetical", "alphabetical extension"},
    {PartKind::Properties, "properties", "properties auxiliary"},
    {PartKind::Materials, "materials", "materials auxiliary"},
    {PartKind::Processes, "processes", "processes auxiliary"},
    {PartKind::Persons, "persons", "persons auxiliary"},
    {PartKind::PointOfView, "point-of-view", "point-of-view auxiliary"},
    {PartKind::SpecialHyphen, "special-hyphen", "special hyphen auxiliary"},
    {PartKind::SpecialPoint, "special-point", "special point-nought auxiliary"},
    {PartKind::SpecialApostrophe, "special-apostrophe", "special apostrophe auxiliary"},
}};

const KindInfo& infoOf(PartKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

// For example, UnusualOrder with kind Place and other Time reads "unusual order: a place auxiliary
// is usually cited before a time auxiliary". The kinds and the sign appear only in the problems
// whose wording names them.
std::string inEnglish(const NotationMessage& m) {
    const std::string kind = infoOf(m.kind).described;
    const std::string other = infoOf(m.other).described;
    const std::string sign = "\"" + m.sign + "\"";
    switch (m.problem) {
        case NotationProblem::ClosingWithoutOpening: return "a closing " + sign + " without its opening one";
        case NotationProblem::ConnectingSignFirst: return "the " + kind + " " + sign + " has nothing before it";
        case NotationProblem::ConnectingSignLast: return "the " + kind + " " + sign + " has nothing after it";
        case NotationProblem::SignWithNothingAfter: return "the sign " + sign + " has nothing after it";
        case NotationProblem::UnusualOrder: return "unusual order: a " + kind + " is usually cited before a " + other;
        case NotationProblem::NestedTooDeep: return "brackets nested more than " + std::to_string(kMaxNesting) + " deep";
        case NotationProblem::CannotStandInside: return "a " + kind + " cannot stand inside a " + other;
        case NotationProblem::CommaUsed:
            return "the character \",\" is not used in UDC numbers (a list of numbers is written with \"+\")";
        case NotationProblem::CharacterNotUsed: return "the character " + sign + " is not used in UDC numbers";
        case NotationProblem::NeverClosed:
            return std::string(m.kind == PartKind::Time ? "the quote " : "the bracket ") + sign + " is never closed";
        case NotationProblem::EmptyPart: return "an empty " + kind;
        case NotationProblem::BracketAuxiliaryBeginning:
            return "an auxiliary in brackets begins with 0 (form), = (ethnic grouping) or a digit 1 to 9 (place)";
        case NotationProblem::MainAfterLanguage: return "a main number after a language auxiliary needs \":\" before it";
        case NotationProblem::MainAfterMain:
            return "a main number after another needs a connecting sign (+ / : ::) before it";
        case NotationProblem::NeedsMainBefore: return "a " + kind + " needs a main number before it";
        case NotationProblem::TooLong: return "a number longer than " + std::to_string(kMaxNumberLength) + " characters";
    }
    // Reached only for a problem value outside the listed cases.
    return {};
}

// An error or a warning at the character at (from 0), worded in English.
NotationMessage messageAt(int at, NotationProblem problem, PartKind kind = PartKind::Main,
                          PartKind other = PartKind::Main, std::string sign = {}) {
    // at counts characters from 0 but the message stores it from 1, so the first character is
    // column 1.
    NotationMessage message{at + 1, {}, problem, kind, other, std::move(sign)};
    message.message = inEnglish(message);
    return message;
}

// The usual citation order of auxiliaries after a main number; a lower rank after a
// higher one is an unusual order. Alphabetical and non-UDC notations go anywhere (0).
int citationRank(PartKind kind) {
    // Main numbers, groups, signs and free notations give 0: they never draw a warning and never
    // raise the chain's rank.
    switch (kind) {
        case PartKind::SpecialHyphen: case PartKind::SpecialPoint: case PartKind::SpecialApostrophe:
        case PartKind::PointOfView:
            return 1;
        case PartKind::Properties: case PartKind::Materials: case PartKind::Processes: case PartKind::Persons:
            return 2;
        case PartKind::Place: return 3;
        case PartKind::Ethnic: return 4;
        case PartKind::Time: return 5;
        case PartKind::Form: return 6;
        case PartKind::Language: return 7;
        default: return 0;
    }
}

// The parts since the last connecting sign of a level.
struct Chain {
    bool hasMain = false;         // a main number or a group stands in it
    std::string mainKey;          // the main number as classes write it ("" after a group)
    int mainIndex = -1;           // where in the level's parts the first main number stands
    std::string firstMainKey;     // that main number's own key
    bool afterClosing = false;    // the last part ended with ")" or a closing quote
    // Highest citation rank since the chain's last main number; add resets it to 0 at a main
    // number.
    int lastRank = 0;
    // The kind that set lastRank, which an unusual-order warning names as the other kind.
    PartKind lastRankKind = PartKind::Main;
    std::optional<PartKind> lastKind;  // of the chain's last part
};

// One level of the number: the whole, a group's inside or an auxiliary's inside.
struct Level {
    char closer = 0;                  // 0 for the whole number
    PartKind table = PartKind::Main;  // inside an auxiliary: its kind
    bool inAuxiliary() const { return table != PartKind::Main; }
};

// Lives for one call of sequence. rangeLeft is set only by a "/" and is cleared by add, so it
// reaches only the part right after that sign.
struct LevelState {
    Chain chain;
    std::string rangeLeft;  // after "/": the key of the range's left side
};

// Makes one pass over the number. pos_ is the shared cursor, counted in characters, that every
// reading method advances. openClosers_ is the stack of closers of the enclosing levels, and
// results go straight into out_.
class Reader {
public:
    Reader(std::string_view number, const ClassLookup* lookup, NotationAnalysis* out)
        : number_(number), symbols_(readSymbols(number)), lookup_(lookup), out_(out) {}

    void run() {
        out_->parts = sequence(Level{}, 0);
        // Whatever the levels left unread is a closing sign without its opening one.
        while (pos_ < size()) {
            error(pos_, NotationProblem::ClosingWithoutOpening, std::string(1, plain(pos_)));
            ++pos_;
            // Reading resumes as a fresh top level whose parts are appended, so chain and range
            // state do not carry across the stray sign.
            std::vector<NotationPart> more = sequence(Level{}, 0);
            out_->parts.insert(out_->parts.end(), std::make_move_iterator(more.begin()),
                               std::make_move_iterator(more.end()));
        }
    }

private:
    int size() const { return static_cast<int>(symbols_.size()); }
    // Reading past the end gives kUnused, so look-aheads such as plain(at + 1) need no bounds
    // check.
    char plain(int at) const { return at < size() ? symbols_[static_cast<std::size_t>(at)].plain : kUnused; }
    bool atEnd(int at) const { return at >= size(); }
    int skipBlanks(int at) const {
        while (at < size() && plain(at) == kBlank) ++at;
        return at;
    }
    // Maps character positions to byte offsets, so a part's text keeps the original characters
    // (typographic quotes, blanks) while positions stay in characters.
    std::string textOf(int start, int end) const {
        if (start >= end) return {};
        int from = symbols_[static_cast<std::size_t>(start)].byteStart;
        int to = symbols_[static_cast<std::size_t>(end - 1)].byteEnd;
        return std::string(number_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
    }
    // The plain characters of a stretch, blanks left out: what classes are looked up by.
    std::string keyOf(int start, int end) const {
        std::string key;
        for (int i = start; i < end; ++i)
            if (plain(i) != kBlank) key += plain(i);
        return key;
    }
    // Errors and warnings go to separate lists in out_; only add issues warnings.
    void error(int at, NotationProblem problem, PartKind kind = PartKind::Main, PartKind other = PartKind::Main,
               std::string sign = {}) {
        out_->errors.push_back(messageAt(at, problem, kind, other, std::move(sign)));
    }
    void error(int at, NotationProblem problem, std::string sign) {
        error(at, problem, PartKind::Main, PartKind::Main, std::move(sign));
    }
    void warning(int at, NotationProblem problem, PartKind kind, PartKind other) {
        out_->warnings.push_back(messageAt(at, problem, kind, other, {}));
    }

    // The closers of the levels open around the one being read.
    bool closesOuterLevel(char c) const {
        for (char closer : openClosers_)
            if (closer == c) return true;
        return false;
    }

    NotationPart makePart(PartKind kind, int start, int end) const {
        NotationPart part;
        part.kind = kind;
        part.start = start;
        part.end = end;
        part.text = textOf(start, end);
        return part;
    }

    // --- class look-ups ---------------------------------------------------------------

    // The longest class that key begins with, accepted when it is longer than atLeast.
    void matchPrefix(NotationPart* part, const std::string& key, std::size_t atLeast = 0) const {
        // With no lookup or an empty key the part stays unmatched. A match of atLeast characters
        // or fewer is dropped: for "=111" with atLeast 1, a class of just "=" does not count.
        if (!lookup_ || key.empty()) return;
        const ClassEntry* found = lookup_->longestPrefix(key);
        if (!found || found->notation.size() <= atLeast) return;
        part->matched = found;
        // exact holds only when the whole key is a class; key 821.111 matched by class 821 is not
        // exact.
        part->exact = found->notation.size() == key.size();
    }
    // A bracketed or quoted auxiliary: open + the longest leading stretch of body that
    // makes a class + close; (470.2) falls back on (470), (47), (4).
    void matchEnclosed(NotationPart* part, std::string_view open, const std::string& body, std::string_view close,
                       std::size_t atLeast = 0) const {
        if (!lookup_) return;
        // Tries shorter bodies down to atLeast + 1 characters and skips lengths that end in a
        // point. So (470.2) tries (470.2), (470), (47) and (4), but never (470.).
        for (std::size_t length = body.size(); length > atLeast; --length) {
            if (body[length - 1] == '.') continue;
            std::string key = std::string(open) + body.substr(0, length) + std::string(close);
            if (const ClassEntry* found = lookup_->find(key)) {
                part->matched = found;
                part->exact = length == body.size();
                return;
            }
        }
    }
    // A special auxiliary read with its main number: the class of the main number, or of
    // the nearest broader one, that holds the auxiliary (82-31 for 821.161.1-31).
    void matchSpecial(NotationPart* part, const std::string& mainKey, const std::string& auxiliary,
                      std::string_view open = {}, std::string_view close = {}) const {
        if (!lookup_ || mainKey.empty()) return;
        // Shortens the main key one character at a time, skipping cut points that end in a point.
        // For 821.161.1 with -31 it tries 821.161.1-31, 821.161-31, 821.16-31, 821.1-31, 82-31 and
        // 8-31. A match must reach past base, so the main number's class alone never counts.
        for (std::size_t length = mainKey.size(); length > 0; --length) {
            if (mainKey[length - 1] == '.') continue;
            std::string base = mainKey.substr(0, length);
            if (open.empty()) {
                const ClassEntry* found = lookup_->longestPrefix(base + auxiliary);
                if (found && found->notation.size() > base.size()) {
                    part->matched = found;
                    part->exact = found->notation.size() == base.size() + auxiliary.size();
                    return;
                }
            } else {
                // base.size() is passed as atLeast, so the body must keep more than the base:
                // (4-11) never falls back to (4) alone.
                matchEnclosed(part, open, base + auxiliary, close, base.size());
                if (part->matched) return;
            }
        }
    }

    // --- reading ----------------------------------------------------------------------

    // A main number: digits with a point after every third digit. A point after a group
    // of fewer digits, or before 0 and a digit, begins an auxiliary instead.
    int readMainNumber(int at) const {
        // For 821.161.1 everything is read. For 53.02 reading stops before .02, because only two
        // digits came before the point. For 159.0091 it stops before .00.
        int group = 0;
        while (!atEnd(at)) {
            char c = plain(at);
            if (isDigit(c)) {
                ++group;
                ++at;
                continue;
            }
            if (c != '.' || !isDigit(plain(at + 1)) || group < 3) break;
            if (plain(at + 1) == '0' && isDigit(plain(at + 2))) break;  // .00 or .0 and a digit
            group = 0;
            ++at;
        }
        return at;
    }
    // An auxiliary's digits: digits and points, each point followed by a digit.
    int readDigits(int at) const {
        while (!atEnd(at) && (isDigit(plain(at)) || (plain(at) == '.' && isDigit(plain(at + 1))))) ++at;
        return at;
    }
    // An alphabetical or non-UDC notation runs to the next UDC sign; trailing blanks are
    // not its own.
    int readFreeNotation(int at) const {
        // last tracks the end of the last non-blank, so "Smith  +" yields "Smith". The blanks
        // before "+" are left for skipBlanks.
        int last = at;
        while (!atEnd(at) && !endsFreeNotation(plain(at)) && plain(at) != kUnused) {
            if (plain(at) != kBlank) last = at + 1;
            ++at;
        }
        return last;
    }

    // "::" is checked before ":", so a doubled colon is one order-fixing sign two characters long,
    // never two relation signs.
    std::optional<std::pair<PartKind, int>> connectingSignAt(int at) const {
        switch (plain(at)) {
            case '+': return std::pair{PartKind::Addition, 1};
            case '/': return std::pair{PartKind::Extension, 1};
            case ':':
                return plain(at + 1) == ':' ? std::pair{PartKind::OrderFixing, 2} : std::pair{PartKind::Relation, 1};
            default: return std::nullopt;
        }
    }

    // Reads one level's parts until its end: the end of the text, the level's own closer, or a
    // closer owned by an outer level. An outer closer is left unconsumed for that level. At each
    // connecting sign the finished chain gets its combined class and a new chain starts. After "/"
    // the left main key is kept for the range's right side.
    std::vector<NotationPart> sequence(const Level& level, int depth) {
        std::vector<NotationPart> parts;
        LevelState state;
        while (true) {
            pos_ = skipBlanks(pos_);
            if (atEnd(pos_)) break;
            char c = plain(pos_);
            if (level.closer && c == level.closer) break;
            // A quote ends this level only when an outer level opened one; otherwise it starts a
            // time auxiliary in element.
            if ((c == ')' || c == ']' || c == '"') && closesOuterLevel(c)) break;
            if (c == ')' || c == ']') {
                error(pos_, NotationProblem::ClosingWithoutOpening, std::string(1, c));
                ++pos_;
                continue;
            }
            if (auto sign = connectingSignAt(pos_)) {
                // A sign at the start or right after another sign is reported, but it is still
                // kept as a part.
                if (parts.empty() || isConnectingSign(parts.back().kind))
                    error(pos_, NotationProblem::ConnectingSignFirst, sign->first, PartKind::Main,
                          textOf(pos_, pos_ + sign->second));
                finishChain(&parts, state.chain, level);
                state.rangeLeft = sign->first == PartKind::Extension ? state.chain.mainKey : std::string();
                parts.push_back(makePart(sign->first, pos_, pos_ + sign->second));
                pos_ += sign->second;
                state.chain = Chain{};
                continue;
            }
            element(level, depth, &parts, &state);
        }
        if (!parts.empty() && isConnectingSign(parts.back().kind))
            error(parts.back().start, NotationProblem::ConnectingSignLast, parts.back().kind, PartKind::Main,
                  parts.back().text);
        finishChain(&parts, state.chain, level);
        return parts;
    }

    // The longer class that begins at the chain's first main number and takes in what
    // follows it up to the next connecting sign.
    void finishChain(std::vector<NotationPart>* parts, const Chain& chain, const Level& level) const {
        if (!lookup_ || level.inAuxiliary() || chain.mainIndex < 0) return;
        NotationPart& main = (*parts)[static_cast<std::size_t>(chain.mainIndex)];
        std::string key = chain.firstMainKey;
        for (std::size_t i = static_cast<std::size_t>(chain.mainIndex) + 1; i < parts->size(); ++i) {
            const NotationPart& next = (*parts)[i];
            // Alphabetical, non-UDC and group parts end the run. Otherwise the keys of the parts
            // are appended: 821.161.1 followed by -31 builds 821.161.1-31.
            if (next.kind == PartKind::Alphabetical || next.kind == PartKind::NonUdc || next.kind == PartKind::Group) break;
            key += keyOf(next.start, next.end);
        }
        const ClassEntry* found = lookup_->longestPrefix(key);
        // Kept only when it reaches past the first main number; that part's own match is left as
        // it was.
        if (found && found->notation.size() > chain.firstMainKey.size()) main.combined = found;
    }

    // Outside auxiliaries, citation order is checked here. In (44)"19"(470), place (rank 3) comes
    // after time (rank 5), so (470) draws a warning. A main number resets the rank.
    void add(std::vector<NotationPart>* parts, LevelState* state, const Level& level, NotationPart part) {
        Chain& chain = state->chain;
        if (!level.inAuxiliary()) {
            int rank = citationRank(part.kind);
            if (rank > 0 && rank < chain.lastRank)
                warning(part.start, NotationProblem::UnusualOrder, part.kind, chain.lastRankKind);
            if (rank > chain.lastRank) {
                chain.lastRank = rank;
                chain.lastRankKind = part.kind;
            }
            if (part.kind == PartKind::Main) chain.lastRank = 0;
        }
        chain.lastKind = part.kind;
        // afterClosing marks a part that ends in a bracket or quote; digits right after such a
        // part continue the main number (see mainNumber).
        chain.afterClosing = part.kind == PartKind::Place || part.kind == PartKind::Form ||
                             part.kind == PartKind::Ethnic || part.kind == PartKind::Time;
        // Any added part ends a range, so only the part right after "/" sees rangeLeft.
        state->rangeLeft.clear();
        parts->push_back(std::move(part));
    }

    void element(const Level& level, int depth, std::vector<NotationPart>* parts, LevelState* state) {
        Chain& chain = state->chain;
        const int start = pos_;
        const char c = plain(pos_);
        if (c == '[' || c == '(' || (c == '"' && level.table != PartKind::Time)) {
            // Beyond kMaxNesting the rest of the number is given up: pos_ jumps to the end, so
            // every open level stops.
            if (depth >= kMaxNesting) {
                error(start, NotationProblem::NestedTooDeep);
                pos_ = size();
                return;
            }
        }
        if (c == '[') {
            NotationPart group = enclosed(PartKind::Group, ']', depth);
            if (level.inAuxiliary()) error(start, NotationProblem::CannotStandInside, PartKind::Group, level.table);
            // A group counts as the chain's main number but leaves mainKey empty, so digits or
            // special auxiliaries after it have no main number to build on.
            chain.hasMain = true;
            chain.mainKey.clear();
            add(parts, state, level, std::move(group));
            chain.afterClosing = false;
            return;
        }
        if (c == '(') return bracketAuxiliary(level, depth, parts, state);
        if (c == '"') return quotedTime(level, depth, parts, state);
        // Inside an auxiliary, these are read as the auxiliary's own body: digits, a leading "="
        // in an ethnic grouping, and a leading "-" in a time auxiliary before its first body.
        if (level.inAuxiliary() && (isDigit(c) || (c == '=' && level.table == PartKind::Ethnic) ||
                                    (c == '-' && level.table == PartKind::Time && !chain.hasMain)))
            return auxiliaryBody(level, parts, state);
        if (isDigit(c)) return mainNumber(level, parts, state);
        if (c == '=') return language(level, parts, state);
        if (c == '-') return hyphen(level, parts, state);
        if (c == '.') return point(level, parts, state);
        if (c == '\'') return apostrophe(level, parts, state);
        if (c == '*' || isLetter(c)) {
            PartKind kind = c == '*' ? PartKind::NonUdc : PartKind::Alphabetical;
            int end = readFreeNotation(c == '*' ? pos_ + 1 : pos_);
            // Only a lone asterisk can fail here, since a letter always reads at least itself. The
            // error consumes just the sign.
            if (end <= pos_ + (c == '*' ? 1 : 0)) {
                error(start, NotationProblem::SignWithNothingAfter, "*");
                pos_ = start + 1;
                return;
            }
            pos_ = end;
            add(parts, state, level, makePart(kind, start, end));
            return;
        }
        if (c == ',')
            error(start, NotationProblem::CommaUsed, ",");
        else
            error(start, NotationProblem::CharacterNotUsed, textOf(start, start + 1));
        // Any other character is reported and skipped on its own, so reading goes on.
        ++pos_;
    }

    // [ ... ], ( ... ) or " ... " from pos_: the inside read as a level of its own.
    NotationPart enclosed(PartKind kind, char closer, int depth) {
        const int start = pos_;
        ++pos_;
        // The closer is pushed before the inside is read. In "[622(44]" the inside of "(" stops at
        // "]", which belongs to the group. The bracket then reports NeverClosed, and "]" closes
        // the group.
        openClosers_.push_back(closer);
        Level inside;
        inside.closer = closer;
        // A group's inside is read as a main level and holds full numbers; an auxiliary's inside
        // takes the auxiliary's kind as its table.
        inside.table = kind == PartKind::Group ? PartKind::Main : kind;
        std::vector<NotationPart> inner = sequence(inside, depth + 1);
        openClosers_.pop_back();
        if (!atEnd(pos_) && plain(pos_) == closer) {
            ++pos_;
        } else {
            // The part ends where reading stopped, without the missing closer.
            error(start, NotationProblem::NeverClosed, kind, PartKind::Main, textOf(start, start + 1));
        }
        NotationPart part = makePart(kind, start, pos_);
        if (inner.empty())
            error(start, NotationProblem::EmptyPart, kind);
        part.parts = std::move(inner);
        return part;
    }

    // The first non-blank after "(" chooses the kind: 0 means form, "=" means ethnic grouping,
    // anything else means place. An empty "()" skips the beginning error and is reported by
    // enclosed as empty.
    void bracketAuxiliary(const Level& level, int depth, std::vector<NotationPart>* parts, LevelState* state) {
        const int start = pos_;
        const char first = plain(skipBlanks(pos_ + 1));
        PartKind kind = first == '0' ? PartKind::Form : first == '=' ? PartKind::Ethnic : PartKind::Place;
        if (!isDigit(first) && first != '=' && first != ')')
            error(start, NotationProblem::BracketAuxiliaryBeginning);
        NotationPart part = enclosed(kind, ')', depth);
        settleAuxiliary(&part, "(", ")");
        if (level.inAuxiliary()) error(start, NotationProblem::CannotStandInside, kind, level.table);
        add(parts, state, level, std::move(part));
    }

    void quotedTime(const Level& level, int depth, std::vector<NotationPart>* parts, LevelState* state) {
        const int start = pos_;
        NotationPart part = enclosed(PartKind::Time, '"', depth);
        settleAuxiliary(&part, "\"", "\"");
        if (level.inAuxiliary()) error(start, NotationProblem::CannotStandInside, PartKind::Time, level.table);
        add(parts, state, level, std::move(part));
    }

    // An auxiliary that holds one body of its own table is that body's class; one that
    // holds several keeps them as its parts and is a class only as a whole.
    void settleAuxiliary(NotationPart* part, std::string_view open, std::string_view close) const {
        // A single inner body of the same kind, with no parts of its own, passes its class up. The
        // wrapper's parts are then cleared, so standsForClass counts the wrapper itself.
        if (part->parts.size() == 1 && part->parts[0].kind == part->kind && part->parts[0].parts.empty()) {
            part->matched = part->parts[0].matched;
            part->exact = part->parts[0].exact;
            part->parts.clear();
            return;
        }
        if (!lookup_ || part->parts.empty()) return;
        // Otherwise the whole inside, blanks dropped, is looked up as one class. For (4-11) the
        // body "4" and the special hyphen are two parts, and "(4-11)" is looked up whole.
        std::string body = keyOf(part->start, part->end);
        if (body.size() >= open.size() + close.size())
            body = body.substr(open.size(), body.size() - open.size() - close.size());
        if (const ClassEntry* found = lookup_->find(std::string(open) + body + std::string(close))) {
            part->matched = found;
            part->exact = true;
        }
    }

    // Inside brackets or quotes: one auxiliary of the table, written without its sign.
    void auxiliaryBody(const Level& level, std::vector<NotationPart>* parts, LevelState* state) {
        const int start = pos_;
        const char c = plain(pos_);
        // Outside a time auxiliary the first character picks the kind by the same rule as a
        // bracket. A body whose kind differs from the table is reported but still read.
        PartKind kind = level.table == PartKind::Time ? PartKind::Time
                        : c == '0'                    ? PartKind::Form
                        : c == '='                    ? PartKind::Ethnic
                                                      : PartKind::Place;
        if (kind != level.table) error(start, NotationProblem::CannotStandInside, kind, level.table);
        // A leading "=" or "-" belongs to the body; when no digits follow, the sign is reported
        // and consumed alone.
        int end = readDigits(c == '=' || c == '-' ? pos_ + 1 : pos_);
        if (end == pos_ + 1 && (c == '=' || c == '-')) {
            error(start, NotationProblem::SignWithNothingAfter, std::string(1, c));
            pos_ = end;
            return;
        }
        pos_ = end;
        NotationPart part = makePart(kind, start, end);
        std::string body = keyOf(start, end);
        // A shortened range: "1941/45" ends at 1945.
        if (!state->rangeLeft.empty() && body.size() < state->rangeLeft.size())
            body = state->rangeLeft.substr(0, state->rangeLeft.size() - body.size()) + body;
        // The look-up key is wrapped in the table's own quotes or brackets, so a time body 1945 is
        // looked up as "1945" in quotes.
        if (kind == PartKind::Time) matchEnclosed(&part, "\"", body, "\"");
        else matchEnclosed(&part, "(", body, ")");
        // The body becomes the chain's main key, which a following special hyphen or a range after
        // "/" builds on.
        state->chain.hasMain = true;
        state->chain.mainKey = body;
        add(parts, state, level, std::move(part));
    }

    void mainNumber(const Level& level, std::vector<NotationPart>* parts, LevelState* state) {
        Chain& chain = state->chain;
        const int start = pos_;
        const int end = readMainNumber(pos_);
        pos_ = end;
        NotationPart part = makePart(PartKind::Main, start, end);
        std::string key = keyOf(start, end);
        // Digits right after a closing auxiliary continue the previous main number. All digits are
        // joined and regrouped in threes, so 354(44)51 gives 354.51. A match counts only if it
        // reaches past the old main key.
        if (chain.hasMain && chain.afterClosing && !chain.mainKey.empty()) {
            // 354(44)51: the digits go on with the main number before the auxiliary.
            std::string digits;
            for (char d : chain.mainKey + key)
                if (isDigit(d)) digits += d;
            std::string whole;
            for (std::size_t i = 0; i < digits.size(); ++i) {
                if (i > 0 && i % 3 == 0) whole += '.';
                whole += digits[i];
            }
            matchPrefix(&part, whole, chain.mainKey.size());
            chain.mainKey = whole;
            add(parts, state, level, std::move(part));
            return;
        }
        // After a language auxiliary, or after another main number with no closing auxiliary
        // between them, the new main number is reported, but it is still read.
        if (chain.lastKind == PartKind::Language)
            error(start, NotationProblem::MainAfterLanguage);
        else if (chain.hasMain && !chain.afterClosing)
            error(start, NotationProblem::MainAfterMain);
        matchPrefix(&part, key);
        chain.hasMain = true;
        chain.mainKey = key;
        // Only the chain's first main number is recorded for finishChain's combined look-up.
        if (chain.mainIndex < 0) {
            chain.mainIndex = static_cast<int>(parts->size());
            chain.firstMainKey = key;
        }
        add(parts, state, level, std::move(part));
    }

    void language(const Level& level, std::vector<NotationPart>* parts, LevelState* state) {
        const int start = pos_;
        const int end = readDigits(pos_ + 1);
        pos_ = end;
        if (end == start + 1) {
            error(start, NotationProblem::SignWithNothingAfter, "=");
            return;
        }
        NotationPart part = makePart(PartKind::Language, start, end);
        // The key includes "="; a match must reach at least one character beyond the sign.
        matchPrefix(&part, keyOf(start, end), 1);
        if (level.inAuxiliary()) error(start, NotationProblem::CannotStandInside, PartKind::Language, level.table);
        add(parts, state, level, std::move(part));
    }

    void hyphen(const Level& level, std::vector<NotationPart>* parts, LevelState* state) {
        const int start = pos_;
        const int end = readDigits(pos_ + 1);
        pos_ = end;
        if (end == start + 1) {
            error(start, NotationProblem::SignWithNothingAfter, "-");
            return;
        }
        std::string key = keyOf(start, end);
        PartKind kind = PartKind::SpecialHyphen;
        // Outside auxiliaries, the digit after -0 picks the kind: -02 properties, -03 materials,
        // -04 processes, -05 persons. So -032 is a materials auxiliary. Any other hyphen, and
        // every hyphen inside an auxiliary, is a special auxiliary.
        if (!level.inAuxiliary() && key.size() >= 3 && key[1] == '0') {
            switch (key[2]) {
                case '2': kind = PartKind::Properties; break;
                case '3': kind = PartKind::Materials; break;
                case '4': kind = PartKind::Processes; break;
                case '5': kind = PartKind::Persons; break;
                default: break;
            }
        }
        NotationPart part = makePart(kind, start, end);
        if (kind != PartKind::SpecialHyphen) {
            matchPrefix(&part, key, 1);
        } else if (level.inAuxiliary()) {
            // The place's (or the table's) own special auxiliary: (4-11).
            if (level.table == PartKind::Time) error(start, NotationProblem::CannotStandInside, kind, level.table);
            else matchSpecial(&part, state->chain.mainKey, key, "(", ")");
        } else {
            // The missing main number is reported; matchSpecial then finds nothing because mainKey
            // is empty.
            if (!state->chain.hasMain) error(start, NotationProblem::NeedsMainBefore, kind);
            matchSpecial(&part, state->chain.mainKey, key);
        }
        add(parts, state, level, std::move(part));
    }

    void point(const Level& level, std::vector<NotationPart>* parts, LevelState* state) {
        const int start = pos_;
        if (!isDigit(plain(pos_ + 1))) {
            error(start, NotationProblem::SignWithNothingAfter, ".");
            ++pos_;
            return;
        }
        if (!state->rangeLeft.empty() && !level.inAuxiliary()) {
            // 629.734/.735: the right side replaces the left side's tail.
            const int end = readMainNumber(pos_ + 1);
            pos_ = end;
            NotationPart part = makePart(PartKind::Main, start, end);
            std::string right = keyOf(start, end), left = state->rangeLeft;
            // With left 629.734 and right .735, the right side is shorter, so the first three
            // characters of the left (629) are kept, giving 629.735. A right side at least as long
            // as the left is taken as it stands.
            std::string whole = right.size() < left.size() ? left.substr(0, left.size() - right.size()) + right : right;
            matchPrefix(&part, whole);
            state->chain.hasMain = true;
            state->chain.mainKey = whole;
            add(parts, state, level, std::move(part));
            return;
        }
        const int end = readDigits(pos_ + 1);
        pos_ = end;
        std::string key = keyOf(start, end);
        // ".00" begins a point-of-view auxiliary; any other point followed by digits is a special
        // auxiliary of the main number.
        PartKind kind = key.compare(0, 3, ".00") == 0 ? PartKind::PointOfView : PartKind::SpecialPoint;
        NotationPart part = makePart(kind, start, end);
        if (level.inAuxiliary()) error(start, NotationProblem::CannotStandInside, kind, level.table);
        if (kind == PartKind::PointOfView) {
            matchPrefix(&part, key, 1);
        } else {
            if (!state->chain.hasMain) error(start, NotationProblem::NeedsMainBefore, kind);
            matchSpecial(&part, state->chain.mainKey, key);
        }
        add(parts, state, level, std::move(part));
    }

    void apostrophe(const Level& level, std::vector<NotationPart>* parts, LevelState* state) {
        const int start = pos_;
        const int end = readDigits(pos_ + 1);
        pos_ = end;
        if (end == start + 1) {
            error(start, NotationProblem::SignWithNothingAfter, "'");
            return;
        }
        NotationPart part = makePart(PartKind::SpecialApostrophe, start, end);
        if (level.inAuxiliary()) error(start, NotationProblem::CannotStandInside, part.kind, level.table);
        if (!state->chain.hasMain)
            error(start, NotationProblem::NeedsMainBefore, part.kind);
        // As with the other special auxiliaries, the part is matched against the chain's main
        // number or its nearest broader class. Errors do not stop it from being added.
        matchSpecial(&part, state->chain.mainKey, keyOf(start, end));
        add(parts, state, level, std::move(part));
    }

    std::string_view number_;
    std::vector<Symbol> symbols_;
    const ClassLookup* lookup_;
    NotationAnalysis* out_;
    int pos_ = 0;
    std::vector<char> openClosers_;
};

// Connecting signs and free notations need no class. An unmatched part fails if it stands for a
// class itself; otherwise all its inner parts must find theirs. So (44+45) passes when both bodies
// matched.
bool classesFound(const std::vector<NotationPart>& parts) {
    for (const NotationPart& part : parts) {
        if (isConnectingSign(part.kind) || part.kind == PartKind::Alphabetical || part.kind == PartKind::NonUdc) continue;
        if (part.matched) continue;
        if (standsForClass(part) || !classesFound(part.parts)) return false;
    }
    return true;
}

}  // namespace

const char* kindName(PartKind kind) { return infoOf(kind).name; }

// A part with inner parts counts as a container, not as a class of its own.
bool standsForClass(const NotationPart& part) {
    return !isConnectingSign(part.kind) && part.kind != PartKind::Alphabetical && part.kind != PartKind::NonUdc &&
           part.parts.empty();
}

bool isConnectingSign(PartKind kind) {
    return kind == PartKind::Addition || kind == PartKind::Extension || kind == PartKind::Relation ||
           kind == PartKind::OrderFixing;
}

// A number with more than four bytes per allowed character, or more decoded characters than
// kMaxNumberLength, gets one TooLong error at column 1 and no parts. The byte check comes first,
// so a huge input is never decoded.
NotationAnalysis analyseNotation(std::string_view number, const ClassLookup* lookup) {
    NotationAnalysis analysis;
    analysis.number = std::string(number);
    if (number.size() > static_cast<std::size_t>(kMaxNumberLength) * 4 ||
        readSymbols(number).size() > static_cast<std::size_t>(kMaxNumberLength)) {
        analysis.errors.push_back(messageAt(0, NotationProblem::TooLong));
        return analysis;
    }
    // The Reader fills analysis through its pointer; the temporary lives until run returns.
    Reader(number, lookup, &analysis).run();
    return analysis;
}

// Walks the top-level parts in order, copying from the number the bytes between parts, then each
// part's own text, then the tail. Blanks and skipped characters between parts therefore come from
// the number itself.
std::string printNotation(const NotationAnalysis& analysis) {
    std::vector<Symbol> symbols = readSymbols(analysis.number);
    auto byteAt = [&](int character) {
        // A character position at or past the end maps to the byte length, so the tail copied
        // after the last part may be empty.
        return character < static_cast<int>(symbols.size()) ? symbols[static_cast<std::size_t>(character)].byteStart
                                                            : static_cast<int>(analysis.number.size());
    };
    std::string printed;
    int at = 0;
    for (const NotationPart& part : analysis.parts) {
        printed += analysis.number.substr(static_cast<std::size_t>(byteAt(at)),
                                          static_cast<std::size_t>(byteAt(part.start) - byteAt(at)));
        printed += part.text;
        at = part.end;
    }
    printed += analysis.number.substr(static_cast<std::size_t>(byteAt(at)));
    return printed;
}

bool everyClassFound(const NotationAnalysis& analysis) { return classesFound(analysis.parts); }

}  // namespace vesko::classification
