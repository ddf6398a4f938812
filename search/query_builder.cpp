#include "search/query_builder.h"

#include <charconv>

#include "codepage.h"
#include "search/search_types.h"

namespace veskoudc {

namespace {

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(vesko::lower1251(static_cast<unsigned char>(c)));
    return text;
}

std::string upperCase(std::string text) {
    vesko::upper1251(text.data(), text.size());
    return text;
}

// A keyword as the search takes it: the stem of its word form, upper-cased. Without an
// expander (the morphology database is not wired to the query yet) the keyword stays
// exactly as the reader wrote it.
std::string keywordStem(const std::string& text, WordForms* wordForms) {
    if (!wordForms) return text;
    std::string forms = wordForms->expand(lowerCase(text));
    if (size_t dollar = forms.find('$'); dollar != std::string::npos) forms.resize(dollar);
    return upperCase(std::move(forms));
}

// The scope qualifier index of column 3, or -1 when it holds none (or no number).
int scopeIndexOf(const std::string& column) {
    int index = -1;
    const char* end = column.data() + column.size();
    auto [stop, error] = std::from_chars(column.data(), end, index);
    if (error != std::errc() || stop != end) return -1;
    return index;
}

}  // namespace

BuiltQuery buildQuery(const QueryInput& input) {
    BuiltQuery query;
    const bool keywords = input.searchTypeIndex == 0 && input.expandWordForms && input.truncationIndex == 0;
    const bool truncated = input.truncationIndex == 0 && input.dictionaryKind < NoDictionary;
    const std::string& operatorWord =
        input.operatorWords[input.operatorIndex >= 0 && input.operatorIndex < 3 ? input.operatorIndex : 0];
    bool termTaken = false;

    for (const QueryRow& row : input.rows) {
        query.texts.push_back(row.text);
        if (row.text.empty()) continue;
        std::string& text = query.texts.back();
        if (keywords) text = keywordStem(text, input.wordForms);

        // Every line added so far has written to the description, so the description
        // tells whether an earlier row gave something.
        if (!query.description.empty()) query.description += " " + operatorWord + " ";

        if (!text.empty() && text[0] == '#') {
            std::optional<void*> results;
            if (input.history) results = input.history(text.substr(1));
            // A reference to no query adds nothing, though its operator word stays.
            if (!results) continue;
            query.lines.push_back({text, true, *results});
            query.description += text;
            continue;
        }

        const std::string dollar = truncated ? "$" : "";
        query.description += "\"" + text + dollar + "\"";
        std::string line = "\"" + row.prefix + text + dollar + "\"";
        const int scope = scopeIndexOf(row.qualifier);
        if (scope >= 0 && static_cast<size_t>(scope) < input.scopes.size()) line += input.scopes[scope].value;
        query.lines.push_back({std::move(line), false, nullptr});
        termTaken = true;
    }

    if (termTaken) {
        query.description += " (" + input.searchTypeName;
        if (input.scopeIndex >= 1 && static_cast<size_t>(input.scopeIndex) < input.scopes.size()) {
            query.description += " " + input.scopeWord + " " + input.scopes[input.scopeIndex].name;
        }
        query.description += ")";
    }
    return query;
}

}  // namespace veskoudc
