// The readers of classification files: SKOS through raptor2 (Turtle, RDF/XML, N-Triples),
// MARC 21 classification records in ISO 2709 (veskodb's own reader) or MARCXML (libxml2).
#include <libxml/xmlreader.h>
#include <raptor2.h>
#include <sys/stat.h>

#include <strings.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "classification.h"
#include "codepage.h"
#include "command.h"
#include "iso2709.h"
#include "string_numbers.h"

namespace vesko::classification {
namespace {

constexpr std::size_t kChunk = 1 << 16;

std::int64_t fileSize(const std::string& file) {
    struct stat info;
    return ::stat(file.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
}

// Line and column of the first error that libxml2 finds in an XML file, as "line:column",
// or empty.
std::string xmlErrorPosition(const std::string& file) {
    std::string where;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) return where;
    xmlSetStructuredErrorFunc(&where, [](void* data, xmlErrorPtr e) {
        auto* position = static_cast<std::string*>(data);
        if (position->empty() && e->level >= XML_ERR_ERROR) *position = std::to_string(e->line) + ":" + std::to_string(e->int2);
    });
    xmlDocPtr document = xmlCtxtReadFile(context, file.c_str(), nullptr, XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (document) xmlFreeDoc(document);
    xmlFreeParserCtxt(context);
    return where;
}

// ---- SKOS ----------------------------------------------------------------------------

constexpr const char* kSkos = "http://www.w3.org/2004/02/skos/core#";
constexpr const char* kRdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";

// A resource of the file as far as SKOS describes it.
struct Resource {
    bool typedConcept = false, scheme = false, top = false, collection = false, udcNotation = false;
    std::string notation;
    std::vector<std::pair<std::string, std::string>> labels, titles;  // (language, text)
    std::vector<std::string> notes;
    std::vector<std::size_t> broader, narrower, related, topConcepts, members;  // places in resources_
};

// What a statement says that the reader takes: the kinds of statement it keeps, the
// literals and the links each in a run of their own.
enum class Said : unsigned char {
    Concept, Scheme, Collection,  // rdf:type
    Notation, Label, Note, Title,  // a literal
    Member, Broader, Narrower, Related, HasTopConcept,  // a link to a resource
    TopConceptOf,
};

// The statements that the reader takes, written by the parsing thread into batches of
// bytes and read by the thread that builds the resources, so that the parse and the
// building share the work of the two. A statement is its kind, a byte of flags, the
// subject's key when it is not the previous statement's, then for a literal its language
// and text, for a link the object's key; a text is its length (4 bytes) and its bytes.
class StatementBatches {
public:
    static constexpr std::size_t kBatchSize = 1 << 16;
    static constexpr unsigned char kNewSubject = 1, kUdcNotation = 2, kNoObject = 4;

    // The parsing thread: a full batch handed over (the batch is then an empty one).
    void hand(std::string* batch, bool last) {
        std::string next;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            full_.push_back(std::move(*batch));
            if (!spare_.empty()) {
                next = std::move(spare_.back());
                spare_.pop_back();
            }
            done_ = last;
        }
        ready_.notify_one();
        next.clear();
        *batch = std::move(next);
    }
    // The building thread: the next batch, false when the parse is over and none is left.
    bool take(std::string* batch) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (batch->capacity() >= kBatchSize) spare_.push_back(std::move(*batch));
        ready_.wait(lock, [&] { return !full_.empty() || done_; });
        if (full_.empty()) return false;
        *batch = std::move(full_.front());
        full_.pop_front();
        return true;
    }

    static void put(std::string* batch, std::string_view text) {
        const auto n = static_cast<std::uint32_t>(text.size());
        batch->append(reinterpret_cast<const char*>(&n), sizeof n);
        batch->append(text);
    }
    static std::string_view get(const std::string& batch, std::size_t* at) {
        std::uint32_t n = 0;
        std::memcpy(&n, batch.data() + *at, sizeof n);
        std::string_view text(batch.data() + *at + sizeof n, n);
        *at += sizeof n + n;
        return text;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> full_;
    std::vector<std::string> spare_;
    bool done_ = false;
};

class SkosReader {
public:
    SkosReader(const ReadOptions& options, Source* source, Report* report)
        : options_(options), source_(source), report_(report) {
        world_ = raptor_new_world();
        raptor_world_open(world_);
        raptor_world_set_log_handler(world_, this, &SkosReader::log);
        auto skos = [&](const char* local) { return uri(std::string(kSkos) + local); };
        type_ = uri(kRdfType);
        concept_ = skos("Concept");
        scheme_ = skos("ConceptScheme");
        notation_ = skos("notation");
        prefLabel_ = skos("prefLabel");
        scopeNote_ = skos("scopeNote");
        note_ = skos("note");
        broader_ = skos("broader");
        narrower_ = skos("narrower");
        related_ = skos("related");
        topConceptOf_ = skos("topConceptOf");
        hasTopConcept_ = skos("hasTopConcept");
        collection_ = skos("Collection");
        orderedCollection_ = skos("OrderedCollection");
        member_ = skos("member");
        title_ = uri("http://purl.org/dc/terms/title");
        titleElement_ = uri("http://purl.org/dc/elements/1.1/title");
        rdfsLabel_ = uri("http://www.w3.org/2000/01/rdf-schema#label");
    }
    ~SkosReader() {
        for (raptor_uri* u : uris_) raptor_free_uri(u);
        if (parser_) raptor_free_parser(parser_);
        raptor_free_world(world_);
    }

    // The parse runs on a thread of its own (raptor's world and parser are touched by it
    // alone until it ends); this thread builds the resources from what it hands over.
    bool read(const std::string& file, const char* syntax, std::string* why) {
        file_ = file;
        std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(file.c_str(), "rb"), std::fclose);
        if (!in) {
            *why = "cannot open " + file;
            return false;
        }
        parser_ = raptor_new_parser(world_, syntax);
        raptor_parser_set_statement_handler(parser_, this, &SkosReader::statement);
        raptor_uri* base = raptor_new_uri_from_uri_or_file_string(world_, nullptr,
                                                                  reinterpret_cast<const unsigned char*>(file.c_str()));
        uris_.push_back(base);
        // About one resource in every 150 bytes of the file, named by some 40 bytes.
        resources_.reserve(static_cast<std::size_t>(fileSize(file) / 150));
        keys_.reserve(resources_.capacity(), 40 * resources_.capacity());
        bool ok = false;
        std::jthread parsing([&] {
            tool::ProgressBar bar(fileSize(file), "bytes read");
            std::vector<unsigned char> buffer(kChunk);
            std::int64_t done = 0;
            ok = raptor_parser_parse_start(parser_, base) == 0;
            while (ok && error_.empty()) {
                std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
                ok = raptor_parser_parse_chunk(parser_, buffer.data(), n, n == 0 ? 1 : 0) == 0;
                done += static_cast<std::int64_t>(n);
                bar.show(done);
                if (n == 0) break;
            }
            bar.finish();
            batches_.hand(&batch_, true);
        });
        std::string batch;
        while (batches_.take(&batch)) build(batch);
        parsing.join();
        if (!error_.empty() || !ok) {
            // The RDF/XML parser does not say where an XML error lies; libxml2 does.
            if (where_.empty() && std::strcmp(syntax, "rdfxml") == 0) where_ = xmlErrorPosition(file);
            *why = file + (where_.empty() ? "" : ":" + where_) + ": " +
                   (error_.empty() ? std::string("cannot be parsed as ") + syntax : error_);
            return false;
        }
        finish();
        return true;
    }

private:
    raptor_uri* uri(const std::string& text) {
        raptor_uri* u = raptor_new_uri(world_, reinterpret_cast<const unsigned char*>(text.c_str()));
        uris_.push_back(u);
        return u;
    }

    static void log(void* data, raptor_log_message* message) {
        auto* self = static_cast<SkosReader*>(data);
        if (message->level < RAPTOR_LOG_LEVEL_ERROR || !self->error_.empty()) return;
        self->error_ = std::string("syntax error: ") + (message->text ? message->text : "unknown");
        if (message->locator && message->locator->line > 0) {
            self->where_ = std::to_string(message->locator->line);
            if (message->locator->column >= 0) self->where_ += ":" + std::to_string(message->locator->column);
        }
        if (self->parser_) raptor_parser_parse_abort(self->parser_);
    }

    // The key of a URI or blank node (into *key, its room kept): the URI, or "_:" and the
    // node's label.
    static void termKey(const raptor_term* term, std::string* key) {
        key->clear();
        if (term->type == RAPTOR_TERM_TYPE_URI) {
            std::size_t length = 0;
            const unsigned char* text = raptor_uri_as_counted_string(term->value.uri, &length);
            key->append(reinterpret_cast<const char*>(text), length);
        } else if (term->type == RAPTOR_TERM_TYPE_BLANK) {
            key->append("_:");
            key->append(reinterpret_cast<const char*>(term->value.blank.string), term->value.blank.string_len);
        }
    }

    // The place of a resource in resources_, made at its first mention.
    std::size_t indexOfKey(std::string_view key) {
        bool added = false;
        const std::size_t at = keys_.number(key, &added);
        if (added) resources_.emplace_back();
        return at;
    }

    static bool is(const raptor_term* term, raptor_uri* u) {
        return term->type == RAPTOR_TERM_TYPE_URI && raptor_uri_equals(term->value.uri, u);
    }

    // A datatype such as ex:UDCNotation: its IRI names UDC, letter case aside.
    static bool namesUdc(raptor_uri* datatype) {
        std::size_t length = 0;
        const char* text = reinterpret_cast<const char*>(raptor_uri_as_counted_string(datatype, &length));
        std::string lower(text, length);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        return lower.find("udc") != std::string::npos;
    }

    static void statement(void* data, raptor_statement* s) { static_cast<SkosReader*>(data)->put(s); }

    // The parsing thread: a statement that the reader takes written into the batch.
    void put(const raptor_statement* s) {
        const raptor_term* p = s->predicate;
        const raptor_term* o = s->object;
        if (p->type != RAPTOR_TERM_TYPE_URI || s->subject->type == RAPTOR_TERM_TYPE_LITERAL) return;
        raptor_uri* predicate = p->value.uri;
        Said said;
        if (raptor_uri_equals(predicate, type_)) {
            if (is(o, concept_)) said = Said::Concept;
            else if (is(o, scheme_)) said = Said::Scheme;
            else if (is(o, collection_) || is(o, orderedCollection_)) said = Said::Collection;
            else return;
        } else if (raptor_uri_equals(predicate, notation_)) said = Said::Notation;
        else if (raptor_uri_equals(predicate, member_)) said = Said::Member;
        else if (raptor_uri_equals(predicate, prefLabel_)) said = Said::Label;
        else if (raptor_uri_equals(predicate, scopeNote_) || raptor_uri_equals(predicate, note_)) said = Said::Note;
        else if (raptor_uri_equals(predicate, broader_)) said = Said::Broader;
        else if (raptor_uri_equals(predicate, narrower_)) said = Said::Narrower;
        else if (raptor_uri_equals(predicate, related_)) said = Said::Related;
        else if (raptor_uri_equals(predicate, topConceptOf_)) said = Said::TopConceptOf;
        else if (raptor_uri_equals(predicate, hasTopConcept_)) said = Said::HasTopConcept;
        else if (raptor_uri_equals(predicate, title_) || raptor_uri_equals(predicate, titleElement_) ||
                 raptor_uri_equals(predicate, rdfsLabel_))
            said = Said::Title;
        else return;

        const bool literal = o->type == RAPTOR_TERM_TYPE_LITERAL;
        const bool link = said >= Said::Member && said <= Said::HasTopConcept;
        // A link to a literal says nothing; a collection or scheme it names is one still.
        if (link && literal && said != Said::Member && said != Said::HasTopConcept) return;
        termKey(s->subject, &key_);
        unsigned char flags = 0;
        // Each batch names its first subject.
        if (key_ != lastKey_ || batch_.empty()) flags |= StatementBatches::kNewSubject;
        if (said == Said::Notation && literal && o->value.literal.datatype && namesUdc(o->value.literal.datatype))
            flags |= StatementBatches::kUdcNotation;
        if (link && literal) flags |= StatementBatches::kNoObject;
        batch_ += static_cast<char>(said);
        batch_ += static_cast<char>(flags);
        if (flags & StatementBatches::kNewSubject) {
            StatementBatches::put(&batch_, key_);
            lastKey_.swap(key_);
        }
        if (said >= Said::Notation && said <= Said::Title) {
            // A literal's language and text; a resource where a literal belongs says none.
            const auto& l = o->value.literal;
            std::string_view language, text;
            if (literal && l.language) language = {reinterpret_cast<const char*>(l.language), l.language_len};
            if (literal) text = {reinterpret_cast<const char*>(l.string), l.string_len};
            StatementBatches::put(&batch_, language);
            StatementBatches::put(&batch_, text);
        } else if (link && !literal) {
            termKey(o, &key_);
            StatementBatches::put(&batch_, key_);
        }
        if (batch_.size() >= StatementBatches::kBatchSize) batches_.hand(&batch_, false);
    }

    // The building thread: the resources that a batch of statements describes.
    void build(const std::string& batch) {
        for (std::size_t at = 0; at < batch.size();) {
            const auto said = static_cast<Said>(batch[at]);
            const auto flags = static_cast<unsigned char>(batch[at + 1]);
            at += 2;
            if (flags & StatementBatches::kNewSubject) subject_ = indexOfKey(StatementBatches::get(batch, &at));
            // The subject's place is kept, never a reference: making the object's entry
            // may move every resource.
            auto literal = [&]() -> std::pair<std::string, std::string> {
                std::string_view language = StatementBatches::get(batch, &at);
                return {std::string(language), std::string(StatementBatches::get(batch, &at))};
            };
            auto link = [&](std::vector<std::size_t> Resource::*list) {
                if (flags & StatementBatches::kNoObject) return;
                std::size_t target = indexOfKey(StatementBatches::get(batch, &at));
                (resources_[subject_].*list).push_back(target);
            };
            switch (said) {
            case Said::Concept: resources_[subject_].typedConcept = true; break;
            case Said::Scheme: resources_[subject_].scheme = true; break;
            case Said::Collection: resources_[subject_].collection = true; break;
            case Said::Notation: {
                auto [language, text] = literal();
                Resource& r = resources_[subject_];
                if (r.notation.empty()) {
                    r.notation = std::move(text);
                    r.udcNotation = (flags & StatementBatches::kUdcNotation) != 0;
                }
                break;
            }
            case Said::Label: resources_[subject_].labels.push_back(literal()); break;
            case Said::Note: {
                auto [language, text] = literal();
                // Notes in another language than the one chosen are passed over.
                if (language.empty() || languageMatches(language, options_.language))
                    resources_[subject_].notes.push_back(std::move(text));
                break;
            }
            case Said::Title: resources_[subject_].titles.push_back(literal()); break;
            case Said::Member:
                link(&Resource::members);
                resources_[subject_].collection = true;
                break;
            case Said::Broader: link(&Resource::broader); break;
            case Said::Narrower: link(&Resource::narrower); break;
            case Said::Related: link(&Resource::related); break;
            case Said::HasTopConcept:
                link(&Resource::topConcepts);
                resources_[subject_].scheme = true;
                break;
            case Said::TopConceptOf: resources_[subject_].top = true; break;
            }
        }
    }

    // The concepts: every resource typed skos:Concept or described by a SKOS property of
    // concepts, unless it is a concept scheme. A collection with a notation is a class
    // whose members are its see references; one without is reported and left out.
    void finish() {
        for (const Resource& r : resources_) {
            if (!r.scheme) continue;
            for (std::size_t top : r.topConcepts) resources_[top].top = true;
            if (source_->title.empty()) {
                bool fallback = false;
                source_->title = chooseLabel(r.labels.empty() ? r.titles : r.labels, options_.language, &fallback);
            }
        }
        std::vector<std::size_t> conceptOf(resources_.size(), kNoConcept);
        std::size_t concepts = 0;
        for (std::size_t i = 0; i < resources_.size(); ++i) {
            const Resource& r = resources_[i];
            bool described = r.typedConcept || r.top || !r.notation.empty() || !r.labels.empty() || !r.broader.empty() ||
                             !r.narrower.empty() || !r.related.empty();
            if (r.collection && r.notation.empty()) {
                report_->add(Problem::CollectionWithoutNotation,
                             std::string(keys_.text(static_cast<std::uint32_t>(i))) + " (" +
                                 std::to_string(r.members.size()) + " members)");
                continue;
            }
            if (!r.scheme && described) conceptOf[i] = concepts++;
        }
        auto links = [&](const std::vector<std::size_t>& targets) {
            std::vector<Link> out;
            out.reserve(targets.size());
            for (std::size_t target : targets)
                out.push_back({conceptOf[target] == kNoConcept ? std::string(keys_.text(static_cast<std::uint32_t>(target)))
                                                               : std::string(),
                               false, conceptOf[target], {}, {}});
            return out;
        };
        // The concepts of resources from to to, counting the labels taken by the fallback
        // order; the two halves are made at once, the second on a thread of its own.
        auto make = [&](std::size_t from, std::size_t to, long long* fallbacks) {
            for (std::size_t i = from; i < to; ++i) {
                if (conceptOf[i] == kNoConcept) continue;
                Resource& r = resources_[i];
                SourceConcept& c = source_->concepts[conceptOf[i]];
                c.key = keys_.text(static_cast<std::uint32_t>(i));
                c.notation = std::move(r.notation);
                bool fallback = false;
                c.label = chooseLabel(r.labels, options_.language, &fallback);
                if (fallback) ++*fallbacks;
                for (const std::string& note : r.notes) c.note += (c.note.empty() ? "" : "; ") + note;
                c.broader = links(r.broader);
                c.narrower = links(r.narrower);
                r.related.insert(r.related.end(), r.members.begin(), r.members.end());
                c.related = links(r.related);
                c.udcNotation = r.udcNotation;
            }
        };
        source_->concepts.resize(concepts);
        const std::size_t half = resources_.size() / 2;
        long long secondFallbacks = 0;
        {
            std::jthread second(make, half, resources_.size(), &secondFallbacks);
            make(0, half, &source_->labelsByFallback);
        }
        source_->labelsByFallback += secondFallbacks;
    }

    const ReadOptions& options_;
    Source* source_;
    Report* report_;
    raptor_world* world_ = nullptr;
    raptor_parser* parser_ = nullptr;
    std::vector<raptor_uri*> uris_;
    raptor_uri *type_, *concept_, *scheme_, *notation_, *prefLabel_, *scopeNote_, *note_, *broader_, *narrower_,
        *related_, *topConceptOf_, *hasTopConcept_, *title_, *titleElement_, *rdfsLabel_, *collection_,
        *orderedCollection_, *member_;
    std::string file_, error_, where_;
    // The parsing thread's: the batch being filled, a key at hand and the previous subject's.
    StatementBatches batches_;
    std::string batch_, key_, lastKey_;
    // The building thread's: the resources and the subject of the statement at hand.
    std::vector<Resource> resources_;
    std::size_t subject_ = 0;
    StringNumbers keys_;  // resource i's key is keys_.text(i)
};

// ---- MARC 21 -------------------------------------------------------------------------

struct MarcField {
    int tag = 0;
    std::vector<std::pair<char, std::string>> subfields;  // UTF-8
};

// The class that one MARC 21 classification record describes: 153 $a (with $c, the end of
// a span, after "/") the notation, $j the caption, the last $e (with its $f) the broader
// number; 253 and 353 see references ($a each a notation, $i before the first $a the text
// before it, $i after it the text after); 680 the scope note.
void takeMarcRecord(const std::vector<MarcField>& fields, const std::string& where, Source* source, Report* report) {
    const MarcField* heading = nullptr;
    for (const MarcField& f : fields)
        if (f.tag == 153 && !heading) heading = &f;
    if (!heading) {
        report->add(Problem::RecordWithoutClass, where);
        return;
    }
    SourceConcept c;
    c.key = where;
    std::string broader, span;
    for (const auto& [code, text] : heading->subfields) {
        if (code == 'a' && c.notation.empty()) c.notation = text;
        else if (code == 'c' && span.empty()) span = text;
        else if (code == 'j') c.label += (c.label.empty() ? "" : " ") + text;
        else if (code == 'e') broader = text;
        else if (code == 'f' && !broader.empty()) broader += "/" + text;
    }
    if (!span.empty() && !c.notation.empty()) c.notation += "/" + span;
    if (!broader.empty()) c.broader.push_back({broader, true, kNoConcept, {}, {}});
    for (const MarcField& f : fields) {
        if (f.tag == 253 || f.tag == 353) {
            std::string before, after;
            std::vector<std::string> targets;
            for (const auto& [code, text] : f.subfields) {
                if (code == 'a') targets.push_back(text);
                else if (code == 'i') {
                    std::string& into = targets.empty() ? before : after;
                    into += (into.empty() ? "" : " ") + text;
                }
            }
            for (const std::string& target : targets) c.related.push_back({target, true, kNoConcept, before, after});
        } else if (f.tag == 680) {
            std::string note;
            for (const auto& [code, text] : f.subfields)
                if (code == 'a' || code == 'i' || code == 't') note += (note.empty() ? "" : " ") + text;
            if (!note.empty()) c.note += (c.note.empty() ? "" : "; ") + note;
        }
    }
    source->concepts.push_back(std::move(c));
}

// A data field's text after its indicators, split at the delimiter 0x1F.
MarcField splitDataField(int tag, std::string_view text, Encoding encoding) {
    MarcField field{tag, {}};
    std::size_t at = text.find(iso2709::kSubfieldDelimiter);
    while (at != std::string_view::npos && at + 1 < text.size()) {
        std::size_t end = text.find(iso2709::kSubfieldDelimiter, at + 1);
        std::string_view value = text.substr(at + 2, end == std::string_view::npos ? std::string_view::npos : end - at - 2);
        std::string utf8;
        if (encoding == Encoding::Utf8) {
            utf8 = value;
        } else {
            std::string dos;
            toDatabaseText(value, encoding, &dos);
            appendFromDatabaseText(dos, Encoding::Utf8, &utf8);
        }
        field.subfields.emplace_back(text[at + 1], std::move(utf8));
        at = end;
    }
    return field;
}

bool readIso2709(const std::string& file, const ReadOptions& options, Source* source, Report* report, std::string* why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *why = "cannot open " + file;
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    iso2709::FileReader reader(bytes);
    iso2709::FileRecord found;
    std::vector<iso2709::FieldView> views;
    std::vector<MarcField> fields;
    tool::ProgressBar bar(static_cast<std::int64_t>(bytes.size()), "bytes read");
    while (reader.next(&found)) {
        bar.show(static_cast<std::int64_t>(reader.position()));
        std::string where = "record " + std::to_string(found.number);
        std::string damage = found.damage;
        if (damage.empty()) iso2709::readFields(found.bytes, &views, &damage);
        if (!damage.empty()) {
            report->add(Problem::DamagedRecord, where + " at offset " + std::to_string(found.offset) + ": " + damage);
            continue;
        }
        const Encoding encoding = views.front().text[iso2709::kCodingPosition] == 'a' ? Encoding::Utf8 : options.encoding;
        fields.clear();
        for (std::size_t i = 1; i < views.size(); ++i)
            if (views[i].tag >= 10) fields.push_back(splitDataField(views[i].tag, views[i].text, encoding));
        takeMarcRecord(fields, where, source, report);
    }
    bar.finish();
    return true;
}

bool readMarcXml(const std::string& file, Source* source, Report* report, std::string* why) {
    std::unique_ptr<xmlTextReader, void (*)(xmlTextReaderPtr)> reader(
        xmlReaderForFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_HUGE), xmlFreeTextReader);
    if (!reader) {
        *why = "cannot open " + file;
        return false;
    }
    std::string error;
    xmlTextReaderSetStructuredErrorHandler(
        reader.get(),
        [](void* data, xmlErrorPtr e) {
            auto* message = static_cast<std::string*>(data);
            if (!message->empty() || e->level < XML_ERR_ERROR) return;
            std::string text = e->message ? e->message : "unknown";
            while (!text.empty() && text.back() == '\n') text.pop_back();
            *message = std::to_string(e->line) + ":" + std::to_string(e->int2) + ": syntax error: " + text;
        },
        &error);
    auto attribute = [&](const char* name) {
        xmlChar* value = xmlTextReaderGetAttribute(reader.get(), reinterpret_cast<const xmlChar*>(name));
        std::string text = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return text;
    };
    std::vector<MarcField> fields;
    MarcField* field = nullptr;
    long long records = 0;
    char code = 0;
    bool inSubfield = false;
    std::string value;
    int result;
    while ((result = xmlTextReaderRead(reader.get())) == 1) {
        int type = xmlTextReaderNodeType(reader.get());
        const char* name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader.get()));
        if (type == XML_READER_TYPE_ELEMENT) {
            if (!std::strcmp(name, "record")) {
                fields.clear();
                field = nullptr;
                if (xmlTextReaderIsEmptyElement(reader.get())) takeMarcRecord(fields, "record " + std::to_string(++records), source, report);
            } else if (!std::strcmp(name, "datafield")) {
                fields.push_back({std::atoi(attribute("tag").c_str()), {}});
                field = &fields.back();
            } else if (!std::strcmp(name, "controlfield")) {
                field = nullptr;
            } else if (!std::strcmp(name, "subfield") && field) {
                std::string c = attribute("code");
                code = c.empty() ? ' ' : c[0];
                value.clear();
                inSubfield = !xmlTextReaderIsEmptyElement(reader.get());
                if (!inSubfield) field->subfields.emplace_back(code, value);
            }
        } else if ((type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA) && inSubfield) {
            const xmlChar* text = xmlTextReaderConstValue(reader.get());
            if (text) value += reinterpret_cast<const char*>(text);
        } else if (type == XML_READER_TYPE_END_ELEMENT) {
            if (!std::strcmp(name, "subfield") && inSubfield && field) {
                field->subfields.emplace_back(code, value);
                inSubfield = false;
            } else if (!std::strcmp(name, "datafield")) {
                field = nullptr;
            } else if (!std::strcmp(name, "record")) {
                takeMarcRecord(fields, "record " + std::to_string(++records), source, report);
            }
        }
    }
    if (result != 0 || !error.empty()) {
        *why = file + ":" + (error.empty() ? std::string("the XML cannot be read") : error);
        return false;
    }
    return true;
}

}  // namespace

std::string recogniseFormat(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    std::size_t at = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < head.size() && std::strchr(" \t\r\n", head[at])) ++at;
    std::string_view rest = std::string_view(head).substr(at);
    if (rest.size() >= 24 && std::all_of(rest.begin(), rest.begin() + 5, [](char c) { return c >= '0' && c <= '9'; }))
        return "iso2709";
    if (!rest.empty() && rest[0] == '<') {
        if (head.find("http://www.loc.gov/MARC21/slim") != std::string::npos) return "marcxml";
        // The first element that is not a declaration, comment or processing instruction.
        std::size_t open = 0;
        while ((open = head.find('<', open)) != std::string::npos && open + 1 < head.size() &&
               (head[open + 1] == '?' || head[open + 1] == '!'))
            ++open;
        if (open != std::string::npos) {
            std::string element = head.substr(open + 1, head.find_first_of(" \t\r\n>/", open + 1) - open - 1);
            std::string local = element.substr(element.find(':') == std::string::npos ? 0 : element.find(':') + 1);
            if (local == "collection" || local == "record") return "marcxml";
        }
        return "rdfxml";
    }
    return "turtle";
}

bool readSource(const std::string& file, const ReadOptions& options, Source* source, Report* report, std::string* why) {
    if (options.format == "iso2709") return readIso2709(file, options, source, report, why);
    if (options.format == "marcxml") return readMarcXml(file, source, report, why);
    SkosReader reader(options, source, report);
    return reader.read(file, options.format.c_str(), why);
}

}  // namespace vesko::classification
