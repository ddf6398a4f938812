#include "web/skos.h"

#include "skos_export.h"

namespace veskoweb {

namespace cls = vesko::classification;

std::string skosTurtle(const SkosClass& c, const std::string& base, const std::string& language) {
    cls::TurtleWriter writer;
    if (!writer.startString()) return {};
    writer.writeClass(base, writer.uri(base), {c.notation, c.label, c.note, c.narrower, c.related}, c.broader, language);
    writer.end();
    return writer.output();
}

nlohmann::json skosJsonLd(const SkosClass& c, const std::string& base, const std::string& language) {
    using json = nlohmann::json;
    auto ids = [&base](const std::vector<std::string>& notations) {
        json list = json::array();
        for (const std::string& n : notations) list.push_back({{"@id", base + cls::uriSegment(n)}});
        return list;
    };
    json value = {{"@context", {{"skos", "http://www.w3.org/2004/02/skos/core#"}}},
                  {"@id", base + cls::uriSegment(c.notation)},
                  {"@type", "skos:Concept"},
                  {"skos:inScheme", {{"@id", base}}},
                  {"skos:notation", c.notation}};
    if (!c.label.empty()) value["skos:prefLabel"] = {{"@value", c.label}, {"@language", language}};
    if (!c.note.empty()) value["skos:scopeNote"] = {{"@value", c.note}, {"@language", language}};
    if (!c.broader.empty()) value["skos:broader"] = ids(c.broader);
    if (!c.narrower.empty()) value["skos:narrower"] = ids(c.narrower);
    if (!c.related.empty()) value["skos:related"] = ids(c.related);
    return value;
}

}  // namespace veskoweb
