/*
 * Turns a notation analysis into an ordered JSON object whose keys keep the order they are
 * inserted in, so every answer lists number, parts, errors and warnings in that order. partsToJson
 * calls itself on each part's own parts, so the nesting of the JSON follows the nesting of the
 * analysis. classOrNull and messagesToJson fill the leaves, and no state is shared between calls.
 */
#include "explain_json.h"

#include <string>
#include <vector>

namespace vesko::tool {

namespace {

namespace notation = vesko::classification;
using json = nlohmann::ordered_json;

// A part that matched no class entry gives null for both "class" and "heading". Otherwise the key
// "class" picks the notation and any other key picks the heading.
json classOrNull(const notation::ClassEntry* entry, const char* key) {
    if (!entry) return nullptr;
    return key == std::string("class") ? json(entry->notation) : json(entry->heading);
}

json partsToJson(const std::vector<notation::NotationPart>& parts) {
    json list = json::array();
    for (const notation::NotationPart& part : parts) {
        json combined = nullptr;
        // Stays null unless the part was combined with another entry, in which case it becomes an
        // object with that entry's class and heading.
        if (part.combined) combined = {{"class", part.combined->notation}, {"heading", part.combined->heading}};
        // A part with no sub-parts gets an empty array under "parts", never null, because the
        // recursive call always returns an array.
        list.push_back({{"kind", notation::kindName(part.kind)},
                        {"text", part.text},
                        {"start", part.start},
                        {"end", part.end},
                        {"class", classOrNull(part.matched, "class")},
                        {"heading", classOrNull(part.matched, "heading")},
                        {"exact", part.exact},
                        {"combined", combined},
                        {"parts", partsToJson(part.parts)}});
    }
    return list;
}

json messagesToJson(const std::vector<notation::NotationMessage>& messages) {
    json list = json::array();
    for (const auto& m : messages) list.push_back({{"column", m.column}, {"message", m.message}});
    return list;
}

}  // namespace

json explainJson(const notation::NotationAnalysis& analysis) {
    return {{"number", analysis.number},
            {"parts", partsToJson(analysis.parts)},
            {"errors", messagesToJson(analysis.errors)},
            {"warnings", messagesToJson(analysis.warnings)}};
}

}  // namespace vesko::tool
