#include "search/word_forms.h"

#include <algorithm>

#include "isis32.h"
#include "base/library_records.h"
#include "base/text_helpers.h"

namespace veskoudc {

namespace {

// Lower-case Cyrillic letters of code page 866: а..п and р..я (ё, 0xF1, is not among them).
bool isLowerCyrillic(unsigned char c) { return (c >= 0xA0 && c <= 0xAF) || (c >= 0xE0 && c <= 0xEF); }

// Code page 866 texts of the rules.
const std::string kReflexive = "\xE1\xEF";  // ся
const std::string kFallbackStemEnd = "\x91";  // С
const std::string kFallbackEnding = "\x9F";   // Я

constexpr std::int32_t kClass = 607, kMark = 608, kWordPart = 602;

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The class as a number: decimal digits only, else -1 (a class without a rule).
int classNumber(const std::string& text) { return decimalNumber(text, 4).value_or(-1); }

}  // namespace

void WordFormExpansion::DeflexText(std::string& text) {
    const std::string words = toDatabaseText(text, convert_);
    std::string forms;
    for (std::size_t start = 0; start < words.size();) {
        std::size_t end = words.find(' ', start);
        if (end == std::string::npos) end = words.size();
        if (end > start) forms += analyseWord(words.substr(start, end - start)) + ' ';
        start = end + 1;
    }
    text = fromDatabaseText(forms, convert_);
}

// A search counts when it found at least one record. The key goes to the library as a
// quoted term: its query language would take signs such as "+" or "(" in a word as
// operators, and a key holding a quote cannot be a term there at all.
bool WordFormExpansion::search(const std::string& key, std::int32_t* firstMfn) {
    if (key.find('"') != std::string::npos) return false;
    const std::string query = '"' + key + '"';
    std::int32_t header[ISIS_SEARCH_HEADER_SIZE / 4] = {};
    if (IsisSrcSearch(space_, 0, query.c_str(), header) <= 0 || header[1] <= 0) return false;
    return IsisSrcMfnMap(application_, 0, 0, 1, 1, firstMfn) == 1;
}

// Occurrence 1 of the field in the record on shelf 0; a missing field reads as empty.
std::string WordFormExpansion::field(std::int32_t tag) {
    return library::field(space_, 0, tag, 1);
}

bool WordFormExpansion::hit(const std::string& key) {
    std::int32_t mfn = 0;
    if (!search(key, &mfn)) return false;
    found_.push_back(key);
    return true;
}

// Looks value up in list: on a hit the value becomes the ending, the first record found
// gives the class and the mark, and a plain ending ("00") leaves W without the letters
// last taken. A miss changes nothing.
bool WordFormExpansion::lookUp(const std::string& list, const std::string& value) {
    const std::string key = list + "=" + value;
    std::int32_t mfn = 0;
    if (!search(key, &mfn)) return false;
    found_.push_back(key);
    IsisRecRead(space_, 0, mfn);  // a record that does not read has no fields
    ending_ = value;
    class_ = field(kClass);
    mark_ = field(kMark);
    if (class_ == "00") word_ = head_;
    return true;
}

// A second list matches W when one of its records' word parts (no longer than W) stands
// anywhere in W; the records are tried in the order found, unreadable ones passed over.
bool WordFormExpansion::secondListMatches(const std::string& list) {
    const std::string query = '"' + list + '"';
    std::int32_t header[ISIS_SEARCH_HEADER_SIZE / 4] = {};
    const std::int32_t result = IsisSrcSearch(space_, 0, query.c_str(), header);
    if (result < 1 || header[1] < 1) return false;
    std::vector<std::int32_t> mfns(static_cast<std::size_t>(header[1]));
    const std::int32_t got = IsisSrcMfnMap(application_, 0, 0, 1, header[1], mfns.data());
    for (std::int32_t i = 0; i < got; ++i) {
        const std::int32_t read = IsisRecRead(space_, 0, mfns[static_cast<std::size_t>(i)]);
        if (read != 0 && read != 1) continue;
        const std::string part = field(kWordPart);
        if (part.size() <= word_.size() && word_.find(part) != std::string::npos) {
            found_.push_back(list + ":" + part);
            return true;
        }
    }
    return false;
}

// Takes W's last n letters (all of W when it is shorter): tail and head.
void WordFormExpansion::take(std::size_t n) {
    const std::size_t cut = word_.size() - std::min(n, word_.size());
    tail_ = word_.substr(cut);
    head_ = word_.substr(0, cut);
}

void WordFormExpansion::compose() { form_ = prefix_ + word_ + "$" + ending_; }

std::string WordFormExpansion::analyseWord(const std::string& word) {
    word_ = word;
    prefix_.clear();
    tail_.clear();
    head_.clear();
    ending_.clear();
    class_.clear();
    mark_.clear();
    form_.clear();
    found_.clear();

    if (word.size() <= 2 || !isLowerCyrillic(static_cast<unsigned char>(word.back()))) return word + "$";
    if (word.size() > 3 && word.find('-', 1) != std::string::npos) {
        const std::size_t hyphen = word.rfind('-');
        prefix_ = word.substr(0, hyphen);
        word_ = word.substr(hyphen);
    }
    if (word.size() > 3 && endsWith(word_, kReflexive)) return reflexive();

    const auto nothingFound = [this] {
        ending_.clear();
        class_ = "00";
        mark_ = "V";
    };
    if (word_.size() == 3) {
        // Three letters: only the endings of two letters and of one.
        take(2);
        if (!lookUp("fl.2", tail_)) {
            take(1);
            if (!lookUp("fl.1", tail_)) nothingFound();
            compose();
        }
    } else {
        // The longest ending first; of three letters, the nouns' and adjectives' list first.
        take(4);
        if (!lookUp("fl.4", tail_)) {
            take(3);
            if (!lookUp("fl.31", tail_) && !lookUp("fl.32", tail_)) {
                take(2);
                if (!lookUp("fl.2", tail_)) {
                    take(1);
                    if (!lookUp("fl.1", tail_)) nothingFound();
                }
            }
        }
    }
    if (class_ > "00")
        applyClassRule();
    else if (class_ == "00" && mark_ == "V")
        compose();
    return form_;
}

// A word in "ся": the ending before the "ся" comes from the reflexive lists, and the form
// carries "$ся" after it. A stem of three letters or fewer, or no such ending, keeps the
// word up to the "с", written upper-case, with "Я" as its ending.
std::string WordFormExpansion::reflexive() {
    take(2);
    word_ = head_;
    bool fallback = true;
    if (word_.size() > 3) {
        take(3);
        if (hit("sj.3=" + tail_)) {
            fallback = false;
        } else {
            take(2);
            fallback = !hit("sj.2=" + tail_);
        }
        if (!fallback) {
            word_ = head_;
            ending_ = tail_;
        }
    }
    if (fallback) {
        word_ += kFallbackStemEnd;
        ending_ = kFallbackEnding;
    }
    compose();
    if (!fallback) form_ += "$" + kReflexive;
    return form_;
}

// What the ending's class does, after a look-up of W among the class's exception words
// ("d." + class). Classes without a rule leave the form as it is.
void WordFormExpansion::applyClassRule() {
    const int number = classNumber(class_);
    const std::string exceptions = "d." + class_;
    const std::string headBefore = head_;
    switch (number) {
    // The ending goes; an exception loses only its last letter.
    case 1: case 2: case 3: case 4: case 5: case 6: case 9: case 15: case 16: case 17: case 20: case 21: case 24:
    case 25: case 26: case 27: case 28:
        if (lookUp(exceptions, word_)) {
            take(1);
            ending_ = tail_;
        }
        word_ = head_;
        break;
    // One letter of the ending goes; an exception loses the whole ending.
    case 10: case 11:
        if (!lookUp(exceptions, word_)) {
            take(1);
            ending_ = tail_;
        }
        word_ = head_;
        break;
    // The ending goes; an exception stays whole.
    case 12: case 13: case 14: case 31: case 34: case 35: case 36: case 37: case 38: case 39: case 41: case 42:
    case 43: case 44: case 47:
        if (lookUp(exceptions, word_))
            ending_.clear();
        else
            word_ = headBefore;
        break;
    // The word stays whole; an exception loses the ending.
    case 40: case 45: case 46:
        if (lookUp(exceptions, word_))
            word_ = headBefore;
        else
            ending_.clear();
        break;
    // An exception loses one letter; so does a word holding a part of the class's second
    // list; any other loses three letters (class 7) or two.
    case 7: case 18: case 22: case 29: {
        if (lookUp(exceptions, word_)) {
            take(1);
        } else {
            const char* second = number == 7 ? "d.8" : number == 18 ? "d.19" : number == 22 ? "d.23" : "d.30";
            take(secondListMatches(second) ? 1 : number == 7 ? 3 : 2);
        }
        ending_ = tail_;
        word_ = head_;
        break;
    }
    // The ending goes; an exception, or a word holding a part of the second list, stays whole.
    case 32:
        if (lookUp(exceptions, word_) || secondListMatches("d.33"))
            ending_.clear();
        else
            word_ = head_;
        break;
    default:
        return;
    }
    compose();
}

}  // namespace veskoudc
