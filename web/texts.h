// The texts of the pages in the languages that the pages speak. Every text has each
// language: a missing one is a build error, never another language by chance.
#pragma once

#include <string>
#include <string_view>

#include "classification/notation_analysis.h"

namespace veskoweb {

enum class Language { Russian, English };

enum class Text {
    Title,
    Tree,
    TreeLabel,
    Search,
    SearchButton,
    Keyword,
    Notation,
    Query,
    Dictionary,
    Found,
    NothingFound,
    Path,
    Subordinates,
    SeeReferences,
    SynonymReferences,
    Contents,
    Chosen,
    ChosenButton,
    ChosenLine,
    Choose,
    Copy,
    ClearChosen,
    Previous,
    Next,
    Open,
    Close,
    From,
    Count,
    Term,
    Page,
    NotFound,
    BadRequest,
    NotAllowed,
    TooLarge,
    UriTooLong,
    Timeout,
    HeadersTooLarge,
    SearchStopped,
    MalformedQuery,
    TooManyExpansions,
    Unknown,
    Language,
    Top,
    Explain,
    ExplainLabel,
    ExplainButton,
    Number,
    NotInClassification,
    Combined,
    Errors,
    Warnings,
    Column,
    Count_,  // the number of texts
};

// ?lang= when it names a language, else the first known language of Accept-Language,
// else Russian.
Language chooseLanguage(std::string_view langParameter, std::string_view acceptLanguage);
const char* text(Language language, Text which);
const char* languageCode(Language language);
// The name of a part of a compound number by its kind ("main", "place", ... as the
// analyser names it); the kind itself when it is not one of the analyser's.
std::string partKindText(Language language, std::string_view kind);
// An error or a warning of the number's reading, worded in the language (the analyser's
// own words in English).
std::string problemText(Language language, const vesko::classification::NotationMessage& message);

}  // namespace veskoweb
