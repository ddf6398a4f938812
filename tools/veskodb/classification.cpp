/*
 * Builds the records of a classification database from parsed concepts, and keeps a report of what
 * had to be left out or changed, grouped by kind of problem. buildLayout converts the concepts'
 * texts to code page 866. It keeps as classes the concepts whose notation is present, short enough
 * and not yet taken, and resolves their broader, narrower and related links. Unless
 * options.hierarchy is Hierarchy::Skos, a class with no linked superior goes under the longest
 * prefix of its notation that is itself a class. A depth-first walk from the root then breaks
 * cycles and fixes each class's record number, depth and main class, and the records follow:
 * description records, root, one record per class in walk order, then continuations.
 */
#include "classification.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <thread>

#include "codepage.h"
#include "inverted_layout.h"
#include "string_numbers.h"
#include "vesko32.h"

namespace vesko::classification {
namespace {

const char* problemHeading(Problem problem) {
    switch (problem) {
    case Problem::NoNotation: return "concepts without a notation, left out";
    case Problem::DuplicateNotation: return "duplicate notations, the first kept and the later left out";
    case Problem::LongNotation: return "notations longer than 28 characters, left out";
    case Problem::Cycle: return "hierarchy links that close a cycle, broken there";
    case Problem::DanglingReference: return "links to notations or concepts that do not exist, left out";
    case Problem::SimplifiedText:
        return "texts that code page 866 cannot hold, stored without diacritical marks or with \"?\"";
    case Problem::LeftOutOfRecord: return "references that do not fit their record (247 fields, 6500 bytes of data), left out";
    case Problem::LongText: return "notes cut to fit their record";
    case Problem::DamagedRecord: return "damaged ISO 2709 records, skipped";
    case Problem::RecordWithoutClass: return "MARC records without a field 153, left out";
    case Problem::NoLabel: return "classes without a label, headed by their notation";
    case Problem::HierarchyConflict: return "notations that disagree with a broader or narrower link, the link kept";
    case Problem::CollectionWithoutNotation: return "collections without a notation, left out (their members keep their places)";
    }
    return "";
}

// Runs of blanks, tabs and line breaks become one blank; none at either end. Text itself
// when it has nothing to collapse, else the collapsed text made in *buffer.
std::string_view collapseBlanks(std::string_view text, std::string* buffer) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // Fast path: text is returned unchanged when no blank lies at either end and every blank is a
    // lone space. text[i + 1] stays in range because a space is never last once the back was found
    // not to be a blank.
    bool clean = text.empty() || (!space(text.front()) && !space(text.back()));
    for (std::size_t i = 0; clean && i < text.size(); ++i)
        clean = text[i] == ' ' ? !space(text[i + 1]) : !space(text[i]);
    // The view returned lies in text or in *buffer; in the second case the next call with the same
    // buffer overwrites it, so each result must be used before collapsing again into that buffer.
    if (clean) return text;
    std::string& out = *buffer;
    out.clear();
    // blank is set by a run only once something has been written, so a leading run adds nothing,
    // and a trailing run is dropped because no character follows to write its space: " a<tab> b "
    // becomes "a b".
    bool blank = false;
    for (char c : text) {
        if (space(c)) {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// Subfield texts cannot hold the delimiter "^".
std::string subfieldText(std::string text) {
    std::replace(text.begin(), text.end(), '^', ' ');
    return text;
}

// One kept concept. children and mainClass are indices into the classes vector; children come from
// links and from notations, and mainClass is set by the walk to the top class whose branch holds
// it. hasParent is set for every class that some class lists as a child.
struct Class {
    const SourceConcept* source = nullptr;
    std::string notation, heading, note;  // code page 866
    std::vector<std::size_t> children;
    std::vector<std::string> references;  // field 10 occurrences
    bool hasParent = false;
    std::size_t mainClass = 0;
};

// Field count and field data bytes of a record being filled, against the record's room.
struct Room {
    std::size_t fields = 0, bytes = 0;
    // take refuses, leaving both counts unchanged, when one more field or the text's bytes would
    // exceed the record's room; giveBack undoes one successful take of the same text.
    bool take(const std::string& text) {
        if (fields + 1 > VESKO_MAX_FIELDS || bytes + text.size() > VESKO_FIELD_DATA_ROOM) return false;
        ++fields;
        bytes += text.size();
        return true;
    }
    void giveBack(const std::string& text) {
        --fields;
        bytes -= text.size();
    }
};

}  // namespace

void Report::add(Problem problem, std::string item) { items_[problem].push_back(std::move(item)); }

std::size_t Report::count(Problem problem) const {
    auto it = items_.find(problem);
    return it == items_.end() ? 0 : it->second.size();
}

// Problems in the order items_ iterates them, each with its count and heading, its first kListed
// items and a line for the rest: kListed + 3 items end with "... and 3 more".
std::string Report::summary() const {
    std::string out;
    for (const auto& [problem, items] : items_) {
        out += std::to_string(items.size()) + " " + problemHeading(problem) + ":\n";
        for (std::size_t i = 0; i < items.size() && i < kListed; ++i) out += "    " + items[i] + "\n";
        if (items.size() > kListed) out += "    ... and " + std::to_string(items.size() - kListed) + " more\n";
    }
    return out;
}

// Case-insensitive, and only on whole subtags: "en" matches "EN-gb" but not "eng", because the
// longer one must go on with "-". An empty tag or language never matches.
bool languageMatches(const std::string& tag, const std::string& language) {
    // One is the other, or the other's first subtags followed by "-".
    auto startsWith = [](const std::string& longer, const std::string& shorter) {
        return !shorter.empty() && longer.size() >= shorter.size() &&
               strncasecmp(longer.c_str(), shorter.c_str(), shorter.size()) == 0 &&
               (longer.size() == shorter.size() || longer[shorter.size()] == '-');
    };
    return startsWith(tag, language) || startsWith(language, tag);
}

// Tries the wanted language, then an untagged label, then Russian and English, then the first
// label. fallback tells whether the wanted language was missed; it stays false for an empty list,
// which gives an empty label. An empty language never matches, so it always falls back.
std::string chooseLabel(const std::vector<std::pair<std::string, std::string>>& labels, const std::string& language,
                        bool* fallback) {
    *fallback = false;
    if (labels.empty()) return {};
    auto inLanguage = [&](const std::string& wanted) -> const std::string* {
        for (const auto& [tag, text] : labels)
            if (languageMatches(tag, wanted)) return &text;
        return nullptr;
    };
    if (const std::string* text = inLanguage(language)) return *text;
    *fallback = true;
    for (const auto& [tag, text] : labels)
        if (tag.empty()) return text;
    for (const char* next : {"ru", "en"})
        if (const std::string* text = inLanguage(next)) return *text;
    return labels.front().second;
}

// Collects the lengths of the prefixes that end at a boundary, longest first, so the caller tries
// the nearest superior first. In UDC no cut falls inside brackets or quotes, and numbers are cut
// after each digit: "538.91" gives 5, 3, 2, 1, with no cut after the point. "53(075)" gives 2 and
// 1, since the bracket opens depth only from the next position on.
void notationBoundaries(std::string_view notation, bool udc, std::vector<std::size_t>* boundaries) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    std::vector<std::size_t>& cuts = *boundaries;
    cuts.clear();
    int depth = 0;  // of brackets and quotes, in UDC notations
    bool quoted = false;
    for (std::size_t i = 1; i < notation.size(); ++i) {
        const char before = notation[i - 1], at = notation[i];
        if (udc) {
            if (before == '(' || before == '[') ++depth;
            else if ((before == ')' || before == ']') && depth > 0) --depth;
            else if (before == '"') quoted = !quoted;
            if (depth > 0 || quoted) continue;
            bool inNumber = digit(before) && (digit(at) || at == '.');
            bool auxiliary = std::strchr("(\"=-:+/'*[", at) != nullptr && before != ':' && before != '(';
            if (inNumber || auxiliary) cuts.push_back(i);
        } else {
            bool sign = alnum(before) && !alnum(at);
            bool letterToDigit = alnum(before) && alnum(at) && digit(before) != digit(at);
            if (sign || letterToDigit) cuts.push_back(i);
        }
    }
    std::reverse(cuts.begin(), cuts.end());
}

std::string noteField(const std::string& note) { return note.empty() ? note : " (" + note + ")"; }

Layout buildLayout(const Source& source, const std::vector<Record>& description3to7, const LayoutOptions& options,
                   Report* report) {
    Layout layout;
    auto to866 = [&](std::string_view utf8, const std::string& where) {
        std::string out;
        if (toDatabaseTextSimplified(utf8, &out)) report->add(Problem::SimplifiedText, where + ": " + std::string(utf8));
        return out;
    };
    // Shared by the collapseBlanks calls below on this thread; each result is used before the next
    // call reuses it.
    std::string collapsing;  // the room of collapseBlanks()

    // The concepts' texts in code page 866, converted ahead in two halves at once (the
    // second on a thread of its own); the classes below report what a conversion changed
    // where they take its text.
    struct Texts {
        std::string notationUtf8, notation, heading, note, labelRoom;
        std::string_view label;  // given.label, or labelRoom when collapsed
        bool notationSimplified = false, headingSimplified = false, noteSimplified = false;
    };
    std::vector<Texts> texts(source.concepts.size());
    // Each half writes only its own entries with its own room, and the report is not touched here:
    // a simplification is only flagged, and reported below on this thread. A label view points
    // into the source or into its entry's labelRoom, which stays put because texts is never
    // resized.
    auto convert = [&](std::size_t from, std::size_t to) {
        std::string room;
        for (std::size_t i = from; i < to; ++i) {
            const SourceConcept& given = source.concepts[i];
            Texts& t = texts[i];
            t.notationUtf8 = collapseBlanks(given.notation, &room);
            t.label = collapseBlanks(given.label, &t.labelRoom);
            t.notationSimplified = toDatabaseTextSimplified(t.notationUtf8, &t.notation);
            t.headingSimplified = toDatabaseTextSimplified(t.label, &t.heading);
            t.noteSimplified = toDatabaseTextSimplified(collapseBlanks(given.note, &room), &t.note);
        }
    };
    {
        // The jthread joins as the block ends, so every entry is done before the classes are made;
        // with 5 concepts it converts entries 2 to 4 while this thread converts 0 and 1.
        std::jthread second(convert, texts.size() / 2, texts.size());
        convert(0, texts.size() / 2);
    }

    // The classes: every concept with a notation of its own that fits a term.
    std::vector<Class> classes;
    // number() assigns the next number to a notation not seen yet; the class is pushed each time
    // one is assigned, with no way out in between, so number i is always class i.
    StringNumbers byNotation;  // class i's notation is number i
    // Concept index to class index, kNoConcept for concepts left out; links by concept go through
    // it.
    std::vector<std::size_t> classOfConcept(source.concepts.size(), kNoConcept);
    byNotation.reserve(source.concepts.size(), 8 * source.concepts.size());
    classes.reserve(source.concepts.size());
    for (std::size_t index = 0; index < source.concepts.size(); ++index) {
        const SourceConcept& given = source.concepts[index];
        Texts& t = texts[index];
        const std::string& notationUtf8 = t.notationUtf8;
        auto named = [&] { return given.key + (t.label.empty() ? "" : " \"" + std::string(t.label) + "\""); };
        auto simplified = [&](const std::string& where, std::string_view utf8) {
            report->add(Problem::SimplifiedText, where + ": " + std::string(utf8));
        };
        if (notationUtf8.empty()) {
            report->add(Problem::NoNotation, named());
            continue;
        }
        if (t.notationSimplified) simplified(given.key, notationUtf8);
        std::string& notation = t.notation;
        // Length and duplicates are judged on the converted code page 866 text, so two notations
        // that simplify to the same text count as duplicates, and the first concept keeps it.
        if (notation.size() > kLongestNotation) {
            report->add(Problem::LongNotation, notationUtf8 + " (" + named() + ")");
            continue;
        }
        bool added = false;
        if (std::uint32_t first = byNotation.number(notation, &added); !added) {
            report->add(Problem::DuplicateNotation,
                        notationUtf8 + ": " + named() + " (the first: " + classes[first].source->key + ")");
            continue;
        }
        Class c;
        c.source = &given;
        c.heading = std::move(t.heading);
        if (t.headingSimplified) simplified(notationUtf8, t.label);
        c.note = std::move(t.note);
        if (t.noteSimplified) simplified(notationUtf8, collapseBlanks(given.note, &collapsing));
        if (c.heading.empty()) {
            report->add(Problem::NoLabel, named());
            c.heading = notation;
        }
        c.notation = std::move(notation);
        classOfConcept[index] = classes.size();
        classes.push_back(std::move(c));
    }
    std::vector<Texts>().swap(texts);

    // Links between them.
    auto resolve = [&](const Link& link, std::size_t* found) {
        if (link.byNotation) {
            std::string notation;
            toDatabaseTextSimplified(collapseBlanks(link.target, &collapsing), &notation);
            std::uint32_t it = byNotation.find(notation);
            if (it == StringNumbers::kNone) return false;
            *found = it;
        } else {
            if (link.concept_ == kNoConcept || classOfConcept[link.concept_] == kNoConcept) return false;
            *found = classOfConcept[link.concept_];
        }
        return true;
    };
    auto dangling = [&](const Class& from, const char* kind, const Link& link) {
        const std::string& target = link.concept_ == kNoConcept ? link.target : source.concepts[link.concept_].key;
        report->add(Problem::DanglingReference, dosToUtf8(from.notation) + ": " + kind + " " + target);
    };
    // In the notation hierarchy links are still resolved, so dangling ones are reported and
    // related ones become references, but broader and narrower add no children.
    const bool links = options.hierarchy != Hierarchy::Notation;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        Class& c = classes[i];
        std::size_t other = 0;
        // Both directions land in the superior's children, so a link stated as broader on one side
        // and narrower on the other gives a duplicate, removed below.
        for (const Link& link : c.source->broader) {
            if (!resolve(link, &other)) dangling(c, "broader", link);
            else if (links) classes[other].children.push_back(i);
        }
        for (const Link& link : c.source->narrower) {
            if (!resolve(link, &other)) dangling(c, "narrower", link);
            else if (links) c.children.push_back(other);
        }
        for (const Link& link : c.source->related) {
            if (!resolve(link, &other)) {
                dangling(c, "reference to", link);
                continue;
            }
            std::string text;
            // Field 10 is built from subfields: ^a text before, ^b the target's notation, ^c text
            // after; the texts lose any "^" so they cannot open a subfield of their own.
            if (!link.textBefore.empty()) text += "^a" + subfieldText(to866(collapseBlanks(link.textBefore, &collapsing), dosToUtf8(c.notation)));
            text += "^b" + classes[other].notation;
            if (!link.textAfter.empty()) text += "^c" + subfieldText(to866(collapseBlanks(link.textAfter, &collapsing), dosToUtf8(c.notation)));
            c.references.push_back(std::move(text));
        }
    }
    auto notationLess = [&](std::size_t a, std::size_t b) { return classes[a].notation < classes[b].notation; };
    for (Class& c : classes) {
        // Sorted by notation, then duplicates dropped: notations are unique, so equal notations
        // mean equal indices, which the sort has made adjacent for unique.
        if (!std::is_sorted(c.children.begin(), c.children.end(), notationLess))
            std::sort(c.children.begin(), c.children.end(), notationLess);
        c.children.erase(std::unique(c.children.begin(), c.children.end()), c.children.end());
        for (std::size_t child : c.children) classes[child].hasParent = true;
    }

    // The superior that the notation implies: the class of the longest prefix that ends at
    // a boundary. A class with a superior by link keeps it; a notation that implies a
    // superior outside the linked one's branch is reported then.
    if (options.hierarchy != Hierarchy::Skos) {
        // The superiors by link of class i: linkedSuperiors from linkedStart[i] to
        // linkedStart[i + 1].
        std::vector<std::size_t> linkedStart(classes.size() + 1, 0), linkedSuperiors;
        // Counts, then prefix sums: with class 2 under 0 and 1 and class 1 under 0, the counts 0,
        // 0, 1, 2 sum to 0, 0, 1, 3, so class 2's superiors are entries 1 and 2. Built before
        // notations add children, so it holds link superiors only; without links every range is
        // empty.
        if (links) {
            for (const Class& c : classes)
                for (std::size_t child : c.children) ++linkedStart[child + 1];
            for (std::size_t i = 0; i < classes.size(); ++i) linkedStart[i + 1] += linkedStart[i];
            linkedSuperiors.resize(linkedStart.back());
            std::vector<std::size_t> next(linkedStart.begin(), linkedStart.end() - 1);
            for (std::size_t i = 0; i < classes.size(); ++i)
                for (std::size_t child : classes[i].children) linkedSuperiors[next[child]++] = i;
        }
        std::vector<char> gained(classes.size(), 0);  // subordinates by notation
        std::vector<std::size_t> boundaries;
        for (std::size_t i = 0; i < classes.size(); ++i) {
            Class& c = classes[i];
            bool udc = options.syntax == NotationSyntax::Udc || (options.syntax == NotationSyntax::Auto && c.source->udcNotation);
            std::size_t superior = kNoConcept;
            notationBoundaries(c.notation, udc, &boundaries);
            for (std::size_t length : boundaries) {
                std::uint32_t it = byNotation.find(std::string_view(c.notation).substr(0, length));
                if (it == StringNumbers::kNone) continue;
                superior = it;
                break;
            }
            if (superior == kNoConcept) continue;
            const std::span<const std::size_t> linked(linkedSuperiors.data() + linkedStart[i], linkedStart[i + 1] - linkedStart[i]);
            // A class with no superior by link takes the implied one; it cannot already be among
            // that class's children, since so far only links put classes in a children list.
            if (linked.empty()) {
                classes[superior].children.push_back(i);
                gained[superior] = 1;
                c.hasParent = true;
            } else if (std::none_of(linked.begin(), linked.end(), [&](std::size_t by) {
                           return classes[by].notation.compare(0, classes[superior].notation.size(),
                                                               classes[superior].notation) == 0;
                       })) {
                // A link to the implied superior or to a class between (538.91 under
                // 538.9 where plain boundaries imply 538) agrees with the notation.
                report->add(Problem::HierarchyConflict, dosToUtf8(c.notation) + ": by its notation under " +
                                                            dosToUtf8(classes[superior].notation) + ", by link under " +
                                                            dosToUtf8(classes[linked.front()].notation));
            }
        }
        for (std::size_t i = 0; i < classes.size(); ++i)
            if (gained[i]) std::sort(classes[i].children.begin(), classes[i].children.end(), notationLess);
    }

    // Every class in notation order; those without a superior hang under the root (a top
    // concept with a broader class goes under that class).
    std::vector<std::size_t> inOrder(classes.size());
    for (std::size_t i = 0; i < classes.size(); ++i) inOrder[i] = i;
    std::sort(inOrder.begin(), inOrder.end(), notationLess);
    std::vector<std::size_t> top;
    for (std::size_t i : inOrder)
        if (!classes[i].hasParent) top.push_back(i);

    // Depth first from the root, breaking each link back to a class on the current path;
    // a class that only a cycle leads to hangs under the root at its turn in notation order.
    enum Mark : char { Unseen, OnPath, Done };
    std::vector<Mark> marks(classes.size(), Unseen);
    std::vector<std::size_t> order;  // of the records
    std::vector<int> depth(classes.size(), 0);
    struct Step {
        std::size_t node, next;
    };
    // The path is a vector of steps instead of recursion, so a deep branch costs heap rather than
    // call stack; step is not used after push_back, which can move the path's elements.
    auto walk = [&](std::size_t start) {
        std::vector<Step> path{{start, 0}};
        marks[start] = OnPath;
        classes[start].mainClass = start;
        depth[start] = 1;
        order.push_back(start);
        while (!path.empty()) {
            Step& step = path.back();
            Class& c = classes[step.node];
            if (step.next == c.children.size()) {
                marks[step.node] = Done;
                path.pop_back();
                continue;
            }
            std::size_t child = c.children[step.next];
            // A child on the current path closes a cycle: the link is erased, and next is not
            // advanced because the erase moves the following child into its place.
            if (marks[child] == OnPath) {
                report->add(Problem::Cycle, "from " + dosToUtf8(c.notation) + " down to " + dosToUtf8(classes[child].notation));
                c.children.erase(c.children.begin() + static_cast<std::ptrdiff_t>(step.next));
                continue;
            }
            ++step.next;
            // A child finished through another superior stays listed among this record's
            // subordinates but is not walked again; its record place, depth and main class come
            // from the first superior that reached it.
            if (marks[child] == Done) continue;
            marks[child] = OnPath;
            classes[child].mainClass = classes[step.node].mainClass;
            depth[child] = depth[step.node] + 1;
            layout.levels = std::max<long long>(layout.levels, depth[child]);
            order.push_back(child);
            path.push_back({child, 0});
        }
    };
    // Classes still unseen after the top walks are reached only through cycles, such as two
    // classes linked only to each other; the first in notation order becomes a top class, and the
    // walk breaks the link back to it.
    for (std::size_t i : top)
        if (marks[i] == Unseen) walk(i);
    for (std::size_t i : inOrder) {
        if (marks[i] != Unseen) continue;
        top.push_back(i);
        walk(i);
    }
    std::sort(top.begin(), top.end(), notationLess);
    top.erase(std::unique(top.begin(), top.end()), top.end());
    // A walk sets levels only for children, so a scheme of top classes alone still gets 1.
    if (!classes.empty()) layout.levels = std::max<long long>(layout.levels, 1);

    // The references as far as the record has room, then field 12; subordinates beyond the
    // room go to continuation records, after the last class, each chained from the record
    // before it by field 13 and naming its class's record in field 14.
    std::vector<Record> continuations;
    // Root at kRootMfn, class k of the walk at kRootMfn + 1 + k, continuations after the last
    // class: with 3 classes the first continuation is kRootMfn + 4. Continuations are numbered in
    // the order made, which is the order they are appended at the end.
    const std::int32_t firstContinuationMfn = kRootMfn + 1 + static_cast<std::int32_t>(classes.size());
    // References go first, only into the first part, while room for a field 13 with the widest MFN
    // is held back; their room stays taken. Each part then takes subordinates as field 12 while
    // they fit, holding back room for field 13 unless the rest fit; a part that cannot take them
    // all ends with field 13 naming a continuation, which starts with field 14 naming this record.
    auto fillLinks = [&](Record* record, Room* room, std::int32_t mfn, const std::string& notation,
                         const std::vector<std::size_t>& children, const std::vector<std::string>& references) {
        const std::string widestMfn = std::to_string(inverted::kMaxPostingMfn);
        // The references leave room for the field 13 of a continuation.
        room->take(widestMfn);
        std::vector<Field> referenceFields;
        for (const std::string& reference : references) {
            if (room->take(reference)) {
                referenceFields.push_back({10, reference});
                ++layout.references;
            } else {
                report->add(Problem::LeftOutOfRecord, dosToUtf8(notation) + ": reference " + dosToUtf8(reference));
            }
        }
        // Whether the subordinates from next on fit without a continuation.
        auto restFits = [&](const Room& r, std::size_t next) {
            std::size_t bytes = 0;
            for (std::size_t i = next; i < children.size(); ++i) bytes += classes[children[i]].notation.size();
            return r.fields + (children.size() - next) <= VESKO_MAX_FIELDS && r.bytes + bytes <= VESKO_FIELD_DATA_ROOM;
        };
        room->giveBack(widestMfn);
        // part may point into continuations; it is set again from back() after each emplace_back,
        // which can move the records.
        Record* part = record;
        std::size_t next = 0;
        for (bool first = true;; first = false) {
            if (!restFits(*room, next)) room->take(widestMfn);  // room for field 13
            while (next < children.size() && room->take(classes[children[next]].notation))
                part->fields.push_back({12, classes[children[next++]].notation});
            if (first) part->fields.insert(part->fields.end(), referenceFields.begin(), referenceFields.end());
            if (next == children.size()) return;
            const std::int32_t continuationMfn = firstContinuationMfn + static_cast<std::int32_t>(continuations.size());
            part->fields.push_back({kContinuedInTag, std::to_string(continuationMfn)});
            continuations.emplace_back();
            part = &continuations.back();
            part->fields.push_back({kContinuesTag, std::to_string(mfn)});
            *room = Room{};
            room->take(part->fields.back().text);
        }
    };

    auto dos = [](const char* utf8) {
        std::string out;
        utf8ToDos(utf8, &out);
        return out;
    };
    std::string title = to866(collapseBlanks(source.title, &collapsing), "the scheme's title");
    if (title.empty()) title = dos("Классификация");
    layout.classes = static_cast<long long>(classes.size());
    layout.records.reserve(static_cast<std::size_t>(kRootMfn) + classes.size());
    Record first;
    first.fields.push_back({900, title});
    first.fields.push_back({901, dos("База классификации, собранная командой veskodb classification из файла обмена "
                                     "(SKOS или записи MARC 21 для классификационных данных).")});
    layout.records.push_back(std::move(first));
    // Record 2 is filled at the end, once the numbers of records, classes and continuations are
    // known; the reference to it is taken only after the last push, which could move the records.
    layout.records.emplace_back();  // record 2 takes its figures below
    for (const Record& r : description3to7) layout.records.push_back(r);
    Record last;
    last.fields.push_back({900, dos("Сведения о выпуске")});
    last.fields.push_back({901, dos("Записи классов собраны из файла обмена; что при этом пришлось опустить или "
                                    "изменить, команда veskodb classification перечислила в своем отчете.")});
    last.fields.push_back({901, dos("Изменения следует вносить в исходный файл и собирать базу заново.")});
    layout.records.push_back(std::move(last));

    Record root;
    Room rootRoom;
    root.fields.push_back({3, kRootNotation});
    root.fields.push_back({2, title});
    rootRoom.take(root.fields[0].text);
    rootRoom.take(root.fields[1].text);
    fillLinks(&root, &rootRoom, kRootMfn, kRootNotation, top, {});
    layout.records.push_back(std::move(root));
    for (std::size_t i : top) layout.mainClasses.emplace_back(classes[i].notation, classes[i].heading);

    // Records follow the walk, so a class's record comes before those of its subordinates and
    // record k has MFN kRootMfn + 1 + k, the number fillLinks gets for field 14.
    for (std::size_t k = 0; k < order.size(); ++k) {
        Class& c = classes[order[k]];
        Record record;
        Room room;
        record.fields.reserve(std::min<std::size_t>(5 + c.children.size() + c.references.size(), VESKO_MAX_FIELDS));
        record.fields.push_back({3, c.notation});
        std::string note = noteField(c.note);
        const std::string& mainClass = classes[c.mainClass].notation;
        // The heading, notation and main class always fit (28 characters each, the heading
        // at most what a field holds); a note cut to what is left.
        record.fields.push_back({2, std::move(c.heading)});  // the class's heading is not needed again
        // The note gets what the heading, notation and main class leave: were the room 6500 bytes
        // and those three 60, a 6480-byte note would be cut to 6440 bytes.
        std::size_t fixed = c.notation.size() + record.fields.back().text.size() + mainClass.size();
        if (fixed + note.size() > VESKO_FIELD_DATA_ROOM) {
            report->add(Problem::LongText, dosToUtf8(c.notation));
            note.resize(VESKO_FIELD_DATA_ROOM > fixed ? VESKO_FIELD_DATA_ROOM - fixed : 0);
        }
        if (!note.empty()) record.fields.push_back({5, std::move(note)});
        record.fields.push_back({6, mainClass});
        for (const Field& f : record.fields) room.take(f.text);
        fillLinks(&record, &room, kRootMfn + 1 + static_cast<std::int32_t>(k), c.notation, c.children, c.references);
        layout.records.push_back(std::move(record));
    }
    layout.continuations = static_cast<long long>(continuations.size());
    for (Record& r : continuations) layout.records.push_back(std::move(r));

    Record& second = layout.records[1];
    second.fields.push_back({900, dos("Состав базы")});
    second.fields.push_back({901, dos("Записи 1-8 описывают базу. Запись 9 - корень классификации с индексом \".\", за "
                                      "ним следуют индексы классов: каждый перед своими подчиненными, подчиненные в "
                                      "порядке индексов.")});
    second.fields.push_back({901, dos("Подчиненные, которым не хватило места в записи своего класса, продолжены в "
                                      "записях после последнего класса: поле 13 записи называет MFN записи "
                                      "продолжения, поле 14 записи продолжения - MFN записи ее класса.")});
    second.fields.push_back({901, dos("Число записей в базе: ") + std::to_string(layout.records.size()) +
                                      dos(". Индексов классов: ") + std::to_string(layout.classes) +
                                      dos(", из них основных (прямо под корнем): ") + std::to_string(top.size()) +
                                      dos(". Глубина самой длинной ветви ниже корня (число ступеней): ") +
                                      std::to_string(layout.levels) + dos(". Записей продолжения: ") +
                                      std::to_string(layout.continuations) + "."});
    second.fields.push_back({901, dos("Ссылок \"см.\": ") + std::to_string(layout.references) + "."});
    return layout;
}

}  // namespace vesko::classification
