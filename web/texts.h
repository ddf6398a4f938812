// The texts of the pages in the languages that the pages speak. Every text has each
// language: a missing one is a build error, never another language by chance.
#pragma once

#include <string>
#include <string_view>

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
    Count_,  // the number of texts
};

// ?lang= when it names a language, else the first known language of Accept-Language,
// else Russian.
Language chooseLanguage(std::string_view langParameter, std::string_view acceptLanguage);
const char* text(Language language, Text which);
const char* languageCode(Language language);

}  // namespace veskoweb
