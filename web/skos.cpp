/*
 * Maps one ClassRecord to SKOS in two forms: Turtle through the classification library's
 * TurtleWriter, and JSON-LD built as an nlohmann-json value. Both first turn the record's tagged
 * fields into an ExportedClass through exported(), so notation, label, note, narrower and related
 * classes come from one mapping. The broader links and the top-concept statement come from the
 * record's own superiors and top flag.
 */
#include "web/skos.h"

#include "skos_export.h"

namespace veskoweb {

namespace {

namespace cls = vesko::classification;

// Copies each tag and text pair of the record into the library's field type, in the record's
// order.
cls::ExportedClass exported(const ClassRecord& record) {
    std::vector<cls::RecordField> fields;
    for (const auto& [tag, text] : record.fields) fields.push_back({tag, text});
    return cls::exportedClass(fields);
}

}  // namespace

std::string skosTurtle(const ClassRecord& record, const std::string& base, const std::string& language) {
    const cls::ExportedClass c = exported(record);
    cls::TurtleWriter writer;
    // When the writer cannot start, the answer is an empty string.
    if (!writer.startString()) return {};
    raptor_uri* scheme = writer.uri(base);
    writer.writeClass(base, scheme, c, record.superiors, language);
    if (record.top) writer.link(writer.classUri(base, c.notation), writer.skos("topConceptOf"), scheme);
    writer.end();
    return writer.output();
}

nlohmann::json skosJsonLd(const ClassRecord& record, const std::string& base, const std::string& language) {
    using json = nlohmann::json;
    const cls::ExportedClass c = exported(record);
    // Each notation becomes an object whose @id is base plus its URI segment, the same form as the
    // class's own @id.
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
    // An empty label, note or list leaves its key out, so no statement with an empty value is
    // written.
    if (!c.label.empty()) value["skos:prefLabel"] = {{"@value", c.label}, {"@language", language}};
    if (!c.note.empty()) value["skos:scopeNote"] = {{"@value", c.note}, {"@language", language}};
    if (!record.superiors.empty()) value["skos:broader"] = ids(record.superiors);
    if (!c.narrower.empty()) value["skos:narrower"] = ids(c.narrower);
    if (!c.related.empty()) value["skos:related"] = ids(c.related);
    if (record.top) value["skos:topConceptOf"] = {{"@id", base}};
    return value;
}

}  // namespace veskoweb
