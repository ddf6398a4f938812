/*
 * Builds a SearchTypeList from the [Search] section of a configuration file: one SearchType per
 * index up to the capped "ItemNumb" count, then the search flags, the scope qualifiers up to the
 * capped "CvalifNumb" count, and the word-form option.
 */
#include "search/search_types.h"

#include <QCoreApplication>
#include <algorithm>

#include "base/window_text_codec.h"

namespace veskoudc {

// A count beyond these is a damaged file: the selector would never hold that many.
constexpr int kMaxSearchTypes = 1000;
constexpr int kMaxQualifiers = 1000;

SearchTypeList readSearchTypes(const vesko::IniFile& source) {
    constexpr std::string_view kSearch = "Search";
    // Read at each call, so that it follows the language of the run.
    const std::string defaultName = toWindowText(QCoreApplication::translate("veskoudc::SearchTypes", "Термин"));
    SearchTypeList list;
    // Without "ItemNumb" one type is read; a zero or negative count leaves the list without types.
    const int count = std::min(source.readInteger(kSearch, "ItemNumb", 1), kMaxSearchTypes);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        SearchType type;
        // An unnamed type gets the translated default plus its index, so type 2 without
        // "ItemName2" is named default + "2".
        type.name = source.readString(kSearch, "ItemName" + n, defaultName + n);
        type.prefix = source.readString(kSearch, "ItemPref" + n, "");
        type.dictionaryKind = source.readInteger(kSearch, "ItemDictionType" + n, 0);
        type.menuFile = source.readString(kSearch, "ItemMenu" + n, "");
        type.fullDisplayFormat = source.readString(kSearch, "ItemF8For" + n, "");
        list.types.push_back(std::move(type));
    }
    list.sequentialSearch = source.readBool(kSearch, "SeqSearch", false);
    list.complexSearch = source.readBool(kSearch, "ComplSearch", false);
    // Qualifiers default to none, and a pair whose keys are missing is kept with empty name and
    // value.
    const int qualifiers = std::min(source.readInteger(kSearch, "CvalifNumb", 0), kMaxQualifiers);
    for (int i = 0; i < qualifiers; ++i) {
        const std::string n = std::to_string(i);
        list.qualifiers.push_back(
            {source.readString(kSearch, "CvalifName" + n, ""), source.readString(kSearch, "CvalifValue" + n, "")});
    }
    list.expandWordForms = source.readBool(kSearch, "DeflexKW", false);
    return list;
}

}  // namespace veskoudc
