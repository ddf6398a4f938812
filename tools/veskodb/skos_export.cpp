/*
 * Turns class records into SKOS and writes them as Turtle through raptor2. exportedClass picks a
 * class's notation, label, note, narrower and related notations out of its fields; uriSegment
 * escapes a notation for use as the last segment of a URI. TurtleWriter owns a raptor world and
 * serializer: start or startString must come first, then writeClass, link or text, then end. Every
 * URI it makes is kept in uris_ and freed only with the writer, so those URIs stay usable for the
 * writer's whole life.
 */
#include "skos_export.h"

#include <cctype>
#include <map>

namespace vesko::classification {

std::string uriSegment(const std::string& utf8) {
    static const std::string kept = "-._~!$&'()*+,;=:@";
    // An empty notation also counts as all points, but it has no bytes and so stays empty; "."
    // becomes "%2E" and ".." becomes "%2E%2E".
    bool allPoints = utf8.find_first_not_of('.') == std::string::npos;
    std::string out;
    for (unsigned char c : utf8) {
        // Only ASCII letters and digits and the kept punctuation pass, so every byte of a
        // multibyte UTF-8 character is escaped: "A/B" gives "A%2FB", "é" gives "%C3%A9", and
        // "94(470)" stays as it is.
        if (!allPoints && (std::isalnum(c) && c < 0x80 ? true : kept.find(static_cast<char>(c)) != std::string::npos)) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            // Four bytes hold "%", two hex digits and the terminating zero.
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string noteOfField(const std::string& field) {
    // " (see also)" gives "see also", and " ()" gives an empty note; a field without both marks is
    // returned whole.
    if (field.size() >= 3 && field.starts_with(" (") && field.ends_with(')')) return field.substr(2, field.size() - 3);
    return field;
}

ExportedClass exportedClass(const std::vector<RecordField>& fields) {
    // The text of the first field with that tag, or empty when the record has none.
    auto first = [&fields](int tag) -> std::string {
        for (const RecordField& f : fields)
            if (f.tag == tag) return f.text;
        return {};
    };
    ExportedClass c;
    c.notation = first(3);
    // Fields 2 and 4 are joined directly, with nothing between them.
    c.label = first(2) + first(4);
    c.note = noteOfField(first(5));
    for (const RecordField& f : fields) {
        if (f.tag == 12) {
            c.narrower.push_back(f.text);
        } else if (f.tag == 10 || f.tag == 11) {
            // The whole field is searched for "^b" before "^B". The notation runs up to the next
            // "^": "^aX^b94.1^cY" yields "94.1". Fields without subfield b add nothing.
            std::size_t b = f.text.find("^b");
            if (b == std::string::npos) b = f.text.find("^B");
            if (b == std::string::npos) continue;
            const std::string target = f.text.substr(b + 2);
            c.related.push_back(target.substr(0, target.find('^')));
        }
    }
    return c;
}

TurtleWriter::TurtleWriter() {
    world_ = raptor_new_world();
    raptor_world_open(world_);
    // The world is opened before the serializer is made from it.
    serializer_ = raptor_new_serializer(world_, "turtle");
}

TurtleWriter::~TurtleWriter() {
    // URIs are freed before the world they belong to, and the string buffer that raptor allocated
    // is freed with raptor_free_memory.
    for (raptor_uri* u : uris_) raptor_free_uri(u);
    raptor_free_serializer(serializer_);
    if (string_) raptor_free_memory(string_);
    raptor_free_world(world_);
}

void TurtleWriter::namespaces() {
    raptor_uri* skosNamespace = uri("http://www.w3.org/2004/02/skos/core#");
    raptor_serializer_set_namespace(serializer_, skosNamespace, reinterpret_cast<const unsigned char*>("skos"));
}

bool TurtleWriter::start(const std::string& file) {
    file_.reset(std::fopen(file.c_str(), "wb"));
    namespaces();
    // The base URI is null, because every URI written is absolute.
    return file_ && raptor_serializer_start_to_file_handle(serializer_, nullptr, file_.get()) == 0;
}

bool TurtleWriter::startString() {
    namespaces();
    // raptor fills string_ and length_ when the serialization ends, and end copies them into
    // output_.
    return raptor_serializer_start_to_string(serializer_, nullptr, &string_, &length_) == 0;
}

raptor_uri* TurtleWriter::uri(const std::string& text) {
    raptor_uri* u = raptor_new_uri(world_, reinterpret_cast<const unsigned char*>(text.c_str()));
    uris_.push_back(u);
    return u;
}

void TurtleWriter::link(raptor_uri* subject, raptor_uri* predicate, raptor_uri* object) {
    put(subject, predicate, raptor_new_term_from_uri(world_, object));
}

void TurtleWriter::text(raptor_uri* subject, raptor_uri* predicate, const std::string& value, const std::string& language) {
    put(subject, predicate,
        raptor_new_term_from_counted_literal(world_, reinterpret_cast<const unsigned char*>(value.c_str()), value.size(),
                                             nullptr,
                                             language.empty() ? nullptr : reinterpret_cast<const unsigned char*>(language.c_str()),
                                             static_cast<unsigned char>(language.size())));
}

bool TurtleWriter::end() {
    if (raptor_serializer_serialize_end(serializer_) != 0) return false;
    if (!file_) {
        // For string output, the text raptor allocated is copied into output_, which stays valid
        // after the writer's buffer is freed.
        if (string_) output_.assign(static_cast<const char*>(string_), length_);
        return true;
    }
    // release hands the FILE to fclose, so the unique_ptr does not close it a second time.
    return std::fflush(file_.get()) == 0 && std::fclose(file_.release()) == 0;
}

raptor_uri* TurtleWriter::classUri(const std::string& base, const std::string& notation) {
    return uri(base + uriSegment(notation));
}

void TurtleWriter::writeClass(const std::string& base, raptor_uri* scheme, const ExportedClass& c,
                              const std::vector<std::string>& superiors, const std::string& language) {
    raptor_uri* subject = classUri(base, c.notation);
    link(subject, uri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type"), skos("Concept"));
    if (scheme) link(subject, skos("inScheme"), scheme);
    // The notation is written as a literal without a language tag.
    text(subject, skos("notation"), c.notation, "");
    if (!c.label.empty()) text(subject, skos("prefLabel"), c.label, language);
    if (!c.note.empty()) text(subject, skos("scopeNote"), c.note, language);
    // broader comes from the superiors the caller passes, not from the record's fields.
    for (const std::string& superior : superiors) link(subject, skos("broader"), classUri(base, superior));
    for (const std::string& child : c.narrower) link(subject, skos("narrower"), classUri(base, child));
    for (const std::string& other : c.related) link(subject, skos("related"), classUri(base, other));
}

void TurtleWriter::put(raptor_uri* subject, raptor_uri* predicate, raptor_term* object) {
    // The statement is given the object term plus new terms for the subject and predicate URIs,
    // and it is freed right after serializing.
    raptor_statement* s = raptor_new_statement_from_nodes(world_, raptor_new_term_from_uri(world_, subject),
                                                          raptor_new_term_from_uri(world_, predicate), object, nullptr);
    raptor_serializer_serialize_statement(serializer_, s);
    raptor_free_statement(s);
}

}  // namespace vesko::classification
