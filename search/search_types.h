// The search types of the search window and the keyword options, as the [Search]
// section of a configuration file gives them (texts in code page 1251).
#pragma once

#include <string>
#include <vector>

#include "ini_file.h"

namespace veskoudc {

// The kinds of dictionary of a search type ("ItemDictionType"): the terms alone, the terms
// with explanations from the type's menu file, or no dictionary (2 and above).
enum DictionaryKind : int { PlainDictionary = 0, ExplainedDictionary = 1, NoDictionary = 2 };

// The operators that join the query's rows: the items of LogicGroup in their order.
enum QueryOperator : int { OperatorOr = 0, OperatorAnd = 1, OperatorAndNot = 2 };

struct SearchType {
    std::string name;               // "ItemName<i>", default "Термин<i>"
    std::string prefix;             // "ItemPref<i>": begins every term of the type
    int dictionaryKind = PlainDictionary;  // "ItemDictionType<i>" (DictionaryKind)
    std::string menuFile;           // "ItemMenu<i>": the explanations of kind 1
    std::string fullDisplayFormat;  // "ItemF8For<i>"
};

// A scope qualifier of keyword search: a name shown and a value such as "/(2,4)".
struct ScopeQualifier {
    std::string name, value;
};

struct SearchTypeList {
    std::vector<SearchType> types;           // "ItemNumb" entries, default 1
    bool complexSearch = false;              // "ComplSearch"
    bool sequentialSearch = false;           // "SeqSearch"
    std::vector<ScopeQualifier> qualifiers;  // "CvalifNumb" entries, default none
    bool expandWordForms = false;            // "DeflexKW"
};

// Reads the [Search] section of source; every missing key takes its default. Counts
// are taken up to 1000.
SearchTypeList readSearchTypes(const vesko::IniFile& source);

}  // namespace veskoudc
