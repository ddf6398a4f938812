// Word-form expansion of keywords: each word of a query term becomes stem, "$" and ending,
// by looking its last letters up in the morphology database (the catalogue's second
// database), so that the query can search the stem truncated and find every form of the
// word. What counts as an ending, the class of each ending and the exception words of a
// class are all data of that database; the rules here only say in what order it is asked
// and what each class does with the answer.
//
// The database is read through the outside library: searches by key ("fl.2=ов",
// "d.18=основ", "d.19"), the first record found, and its fields 607 (the class: "00" for a
// plain ending), 608 ("V" beside a plain ending) and 602 (the word part of a second list).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "search/query_builder.h"

namespace veskoudc {

class WordFormExpansion {
public:
    // application: the outside library's application (its last search result is read);
    // space: the morphology database's space; convert: the conversion switch of the
    // settings (window text to database text and back).
    WordFormExpansion(std::int32_t application, std::int32_t space, bool convert)
        : application_(application), space_(space), convert_(convert) {}

    // text: lower-case window text (code page 1251) of words separated by blanks; becomes
    // the forms of its words in order, each followed by one blank ("книгами методов" gives
    // "книг$ами метод$ов "). Runs of blanks separate like one.
    void DeflexText(std::string& text);

    // The form of one word (lower case, code page 866): stem "$" ending, or what the class
    // of its ending makes of it (possibly empty).
    std::string analyseWord(const std::string& word);
    // The searches that found something while the last word was analysed, in order: the
    // key of a look-up ("fl.2=ов", "d.1=слой") or a second list with the part that matched
    // it ("d.19:остров").
    const std::vector<std::string>& found() const { return found_; }

private:
    bool search(const std::string& key, std::int32_t* firstMfn);
    std::string field(std::int32_t tag);
    bool hit(const std::string& key);
    bool lookUp(const std::string& list, const std::string& value);
    bool secondListMatches(const std::string& list);
    void take(std::size_t n);
    void compose();
    std::string reflexive();
    void applyClassRule();

    std::int32_t application_;
    std::int32_t space_;
    bool convert_;

    // The working values of the word being analysed.
    std::string word_;    // W: the word as it is being cut down
    std::string prefix_;  // the part before the word's last hyphen
    std::string tail_, head_;  // the letters last taken, and W without them
    std::string ending_, class_, mark_;
    std::string form_;
    std::vector<std::string> found_;
};

// The word forms of the query's keywords, over the morphology database.
class DeflexWordForms : public WordForms {
public:
    DeflexWordForms(std::int32_t application, std::int32_t space, bool convert)
        : expansion_(application, space, convert) {}
    std::string expand(const std::string& lowerCaseText) override {
        std::string text = lowerCaseText;
        expansion_.DeflexText(text);
        return text;
    }

private:
    WordFormExpansion expansion_;
};

}  // namespace veskoudc
