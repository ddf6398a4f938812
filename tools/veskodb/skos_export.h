// The SKOS that a classification database is exported as: the URI of a class, and the
// statements of the scheme and of each class written through raptor2's Turtle
// serializer. `veskodb classification-export` writes a whole database with it, the web
// server one class at a time.
#pragma once

#include <raptor2.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vesko::classification {

// A notation as the last segment of a URI: unreserved characters and the sub-delimiters,
// ":" and "@" stand; every other byte of its UTF-8 is written %XX, and so is a notation
// that is all points, which a URI would read as a step up or in place.
std::string uriSegment(const std::string& utf8);

// A class as it is exported, texts in UTF-8.
struct ExportedClass {
    std::string notation, label, note;
    std::vector<std::string> narrower, related;
};

// A field of a class record as stored, its text in UTF-8 (subfields marked "^x").
struct RecordField {
    int tag;
    std::string text;
};

// The note that a field 5 holds: the field without the " (" ")" that the import puts
// around a note.
std::string noteOfField(const std::string& field);

// The class that a record exports as: notation from field 3, label from fields 2 and 4
// joined, note from field 5 without the " (" ")" that the import puts around it,
// narrower from field 12, related from the "^b" notations of fields 10 and 11.
ExportedClass exportedClass(const std::vector<RecordField>& fields);

// Writes SKOS statements through raptor2's Turtle serializer, into a file or a string.
class TurtleWriter {
public:
    TurtleWriter();
    ~TurtleWriter();
    TurtleWriter(const TurtleWriter&) = delete;
    TurtleWriter& operator=(const TurtleWriter&) = delete;

    // Every URI written is absolute, so the output declares no base.
    bool start(const std::string& file);
    bool startString();
    raptor_uri* uri(const std::string& text);
    raptor_uri* skos(const char* local) { return uri(std::string("http://www.w3.org/2004/02/skos/core#") + local); }
    void link(raptor_uri* subject, raptor_uri* predicate, raptor_uri* object);
    void text(raptor_uri* subject, raptor_uri* predicate, const std::string& value, const std::string& language);
    // Ends the output: the file is closed, or the string is ready (output()).
    bool end();
    const std::string& output() const { return output_; }

    // The statements of one class of the scheme under base (which ends with "/"):
    // its type, scheme, notation, label, note, broader (superiors), narrower and related.
    void writeClass(const std::string& base, raptor_uri* scheme, const ExportedClass& c,
                    const std::vector<std::string>& superiors, const std::string& language);
    raptor_uri* classUri(const std::string& base, const std::string& notation);

private:
    void put(raptor_uri* subject, raptor_uri* predicate, raptor_term* object);
    void namespaces();

    raptor_world* world_;
    raptor_serializer* serializer_;
    std::vector<raptor_uri*> uris_;
    std::unique_ptr<FILE, int (*)(FILE*)> file_{nullptr, std::fclose};
    void* string_ = nullptr;
    size_t length_ = 0;
    std::string output_;
};

}  // namespace vesko::classification
