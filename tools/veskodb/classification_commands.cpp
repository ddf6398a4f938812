// classification and classification-export: a workstation-ready classification database
// made from SKOS or MARC 21 classification records, and one written back as SKOS Turtle.
#include <raptor2.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <sstream>
#include <thread>

#include "classification.h"
#include "codepage.h"
#include "command.h"
#include "index_definition.h"
#include "inverted_file_builder.h"
#include "master_records.h"
#include "skos_export.h"

namespace vesko::tool {
namespace {

namespace fs = std::filesystem;
using namespace classification;

// The sample of an installed system, found beside the program (share/vesko/data and
// share/vesko/workstation of its prefix), or, for a program run from a build tree, the
// build's data directory, which holds both.
struct Sample {
    // data is the directory holding the sample database UDC with its UDC.idx, UDC.ini and UDC*.pft
    // files, and also serves as the morphology directory named in MORPH.PAR; workstation holds
    // veskor0.ini, VESKOMSG.TXT, wrvesko.hlp and dbnam3.mnu.
    fs::path data, workstation;
};

// Tries the installed prefix first, then the build tree; a place counts only when both UDC.idx and
// veskor0.ini are regular files there, so a half-installed prefix falls through to the build tree.
// On failure *sample is left untouched and *why names both places tried.
bool findSample(Sample* sample, std::string* why) {
    std::error_code error;
    // The running program's own path, read from Linux's /proc link; on error the path is empty and
    // the relative paths below resolve from nowhere useful, so both checks fail and the message is
    // returned.
    fs::path program = fs::read_symlink("/proc/self/exe", error).parent_path();
    fs::path share = (program / VESKO_SHARE_FROM_PROGRAM).lexically_normal();
    // The error_code overloads report a missing file as false instead of throwing.
    if (fs::is_regular_file(share / "data" / "UDC.idx", error) && fs::is_regular_file(share / "workstation" / "veskor0.ini", error)) {
        *sample = {share / "data", share / "workstation"};
        return true;
    }
    fs::path built = (program / VESKO_BUILD_DATA_FROM_PROGRAM).lexically_normal();
    if (fs::is_regular_file(built / "UDC.idx", error) && fs::is_regular_file(built / "veskor0.ini", error)) {
        *sample = {built, built};
        return true;
    }
    *why = "the sample UDC database is not installed in " + share.string() + " (nor built in " + built.string() + ")";
    return false;
}

// Reads the whole file as bytes, with no newline translation, and replaces *text only on success.
bool readFile(const fs::path& path, std::string* text, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    // A file that cannot be opened leaves the stream failed, so the missing file and a read error
    // give the same message.
    if (!in) {
        *why = "cannot read " + path.string();
        return false;
    }
    *text = buffer.str();
    return true;
}

// Truncates or creates the file; the explicit close flushes, so a failed write or flush shows in
// the stream state checked next.
bool writeFile(const fs::path& path, const std::string& text, std::string* why) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        *why = "cannot write " + path.string();
        return false;
    }
    return true;
}

// Records 3 to 7 of the sample: the layout of the records, the search terms, the tree, the
// references and the search, which hold for every classification database.
bool sampleDescription(const Sample& sample, std::vector<Record>* records, std::string* why) {
    // Record numbers are fixed: the sample's records 3 to 7 go, in that order, into *records,
    // which become the new database's records 3 to 7.
    MasterRecords master;
    if (!master.open((sample.data / "UDC").string())) {
        *why = "cannot open the sample database " + (sample.data / "UDC").string();
        return false;
    }
    std::vector<iso2709::FieldView> fields;
    for (std::int32_t mfn = 3; mfn <= 7; ++mfn) {
        if (master.read(mfn, &fields) != VESKO_OK) {
            *why = "cannot read record " + std::to_string(mfn) + " of the sample database";
            return false;
        }
        Record record;
        // Each field's text is copied into the record, so the records keep their texts after
        // fields is reused by the next read.
        for (const auto& f : fields) record.fields.push_back({f.tag, std::string(f.text)});
        records->push_back(std::move(record));
    }
    return true;
}

// Filled by the command line: dir and file are the positional DIR and FILE, name the database name
// (upper-cased and checked later), format empty until recognised from the file.
struct ClassificationOptions {
    std::string dir, file, name = "UDC", format, language = "ru";
    Encoding encoding = Encoding::Utf8;
    LayoutOptions layout;
};

// The sample's search types (code page 1251), with its format and menu names
// (UDCBRF, UDCREF, UDCCLASS.MNU) made the database's own.
std::string databaseIni(std::string text, const std::string& name) {
    // Copies the sample's UDC.ini line by line; only ItemF8For… and ItemMenu… lines whose value
    // starts with "UDC" change, the first three characters of the value becoming name: with name
    // "BBK", "ItemMenu1=UDCCLASS.MNU" becomes "ItemMenu1=BBKCLASS.MNU". Every line ends in "\n" on
    // output, including a last line that had none.
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::size_t equals = line.find('=');
        // rfind(…, 0) == 0 tests that the line starts with the key; compare sees fewer than three
        // characters when the value is shorter, which never equals "UDC".
        if (equals != std::string::npos && (line.rfind("ItemF8For", 0) == 0 || line.rfind("ItemMenu", 0) == 0) &&
            line.compare(equals + 1, 3, "UDC") == 0)
            line = line.substr(0, equals + 1) + name + line.substr(equals + 4);
        out += line + "\n";
    }
    return out;
}

// The files that make DIR the workstation's working directory over the new database,
// each written only when DIR lacks it: the configuration, message and help files of the
// sample; the catalogue naming the new database, then the sample's morphology database;
// the morphology database's parameter file naming the sample's directory.
bool setUpWorkingDirectory(const ClassificationOptions& o, const Sample& sample, const std::string& title866,
                           std::vector<std::string>* written, std::string* why) {
    // veskor0.ini is the marker of a finished set-up: when DIR has it, nothing at all is written,
    // not even the other files that DIR may lack.
    const fs::path dir = o.dir;
    std::error_code error;
    // An error while checking counts as the file being absent.
    if (fs::exists(dir / "veskor0.ini", error)) return true;
    for (const char* file : {"VESKOMSG.TXT", "wrvesko.hlp"}) {
        if (fs::exists(dir / file, error)) continue;
        // Each missing message or help file is copied from the sample; names of files written are
        // collected in *written for the closing message.
        if (!fs::copy_file(sample.workstation / file, dir / file, error)) {
            *why = "cannot copy " + (sample.workstation / file).string() + " to " + o.dir;
            return false;
        }
        written->push_back(file);
    }
    if (!fs::exists(dir / "dbnam3.mnu", error)) {
        std::string catalogue, title = title866;
        if (!readFile(sample.workstation / "dbnam3.mnu", &catalogue, why)) return false;
        // The sample's entries from its morphology database on.
        std::size_t morph = catalogue.find("MORPH\n");
        dosToWin(title.data(), title.size());
        // The catalogue lists NAME and its title first, then the sample's own catalogue from its
        // "MORPH" line on; when the sample has no such line a minimal MORPH entry ending in
        // "*****" is written instead. title is record 1's first field, converted in place by
        // dosToWin first.
        std::string text = o.name + "\n" + title + "\n" + (morph == std::string::npos ? "MORPH\n\n*****\n" : catalogue.substr(morph));
        if (!writeFile(dir / "dbnam3.mnu", text, why)) return false;
        written->push_back("dbnam3.mnu");
    }
    if (!fs::exists(dir / "MORPH.PAR", error)) {
        std::string text;
        // An absolute path, so the working directory may lie anywhere; each of the ten entries
        // ends in "/" as a directory.
        fs::path morph = fs::absolute(sample.data, error).lexically_normal();
        for (int entry = 1; entry <= 10; ++entry) text += std::to_string(entry) + "=" + morph.string() + "/\n";
        if (!writeFile(dir / "MORPH.PAR", text, why)) return false;
        written->push_back("MORPH.PAR");
    }
    // veskor0.ini is copied last, so a run that stops on an earlier failure leaves DIR without it
    // and the next run repeats the set-up of whatever is still missing.
    if (!fs::copy_file(sample.workstation / "veskor0.ini", dir / "veskor0.ini", error)) {
        *why = "cannot copy " + (sample.workstation / "veskor0.ini").string() + " to " + o.dir;
        return false;
    }
    written->push_back("veskor0.ini");
    return true;
}

// Steps in order: check the name, find the sample and its description records and index
// definition, read FILE, lay out the records, write the master file and inverted file, then the
// database's side files and the working directory, then print a summary. Returns failure's status
// when nothing usable was made, kExitPartly when the report holds anything, else kExitOk.
int runClassification(ClassificationOptions o) {
    std::string why;
    // Upper-cased before the check, so "bbk" is accepted as "BBK" and "morph" is refused like
    // "MORPH", the name the catalogue gives the morphology database.
    std::transform(o.name.begin(), o.name.end(), o.name.begin(), [](unsigned char c) { return std::toupper(c); });
    // isalnum in the default C locale accepts only ASCII letters and digits.
    if (o.name.empty() || o.name.size() > 10 || o.name == "MORPH" ||
        !std::all_of(o.name.begin(), o.name.end(), [](unsigned char c) { return std::isalnum(c); }))
        return usageError("classification", "--name takes 1 to 10 Latin letters and digits, and not MORPH");
    // --format, when given, wins over recognition from the file's first bytes.
    if (o.format.empty()) o.format = recogniseFormat(o.file);
    Sample sample;
    if (!findSample(&sample, &why)) return failure(why);
    std::vector<Record> description;
    std::string definitionText;
    // Short-circuit order: the description records are read before UDC.idx, and the first
    // failure's why is the one reported.
    if (!sampleDescription(sample, &description, &why) || !readFile(sample.data / "UDC.idx", &definitionText, &why))
        return failure(why);
    IndexDefinition definition;
    if (!IndexDefinition::parse(definitionText, &definition, &why)) return failure("the sample's UDC.idx: " + why);

    Source source;
    Report report;
    // A read failure returns before anything is created in DIR.
    if (!readSource(o.file, ReadOptions{o.format, o.language, o.encoding}, &source, &report, &why))
        return failure(why + "; nothing was made");
    Layout layout = buildLayout(source, description, o.layout, &report);
    // Kept before source is cleared, for the closing message.
    const long long labelsByFallback = source.labelsByFallback;
    // Assigning an empty Source releases the concepts' strings and vectors while the records are
    // written and indexed.
    source = {};  // its memory serves what follows

    std::error_code error;
    fs::create_directories(o.dir, error);
    const fs::path dir = o.dir;
    const std::string db = (dir / o.name).string();
    DatabaseWriter writer;
    // The database is created, opened and a transaction begun in that order; the writing thread
    // ends the transaction with commit or rollback.
    if (!DatabaseWriter::create(db, &why) || !writer.open(db, &why) || !writer.begin(&why)) return failure(why);

    // The master file is written on a thread of its own while this one builds the inverted
    // file from the same records, as 'veskodb index' builds it from the master file: the
    // same definition and builder, without reading the records back. Both only read the
    // records.
    std::string writeWhy;
    // Written only by the writing thread and read only after join, so it needs no lock; writeWhy
    // likewise keeps the thread's message apart from why, which this thread uses.
    bool masterWritten = true;
    // std::jthread joins on destruction too, so a return below cannot leave the thread running.
    std::jthread writing([&] {
        for (const Record& record : layout.records)
            if (!writer.append(record, &writeWhy)) {
                // The first failed append abandons the transaction and the rest of the records.
                writer.rollback();
                masterWritten = false;
                return;
            }
        // A failed commit also leaves masterWritten false.
        masterWritten = writer.commit(&writeWhy);
    });
    InvertedFileBuilder builder;
    ProgressBar indexing(static_cast<std::int64_t>(layout.records.size()), "records written and indexed");
    for (std::size_t i = 0; i < layout.records.size(); ++i) {
        // layout.records[i] becomes record i + 1 (the description records are 1 to 8, the root 9),
        // and the postings are indexed under that same number.
        if (!definition.indexRecord(static_cast<std::int32_t>(i + 1), layout.records[i].fields, &builder, &why)) {
            indexing.interrupt();
            // The writer is waited for before returning, since it reads layout.records, which the
            // return destroys.
            writing.join();
            return failure("record " + std::to_string(i + 1) + ": " + why);
        }
        indexing.show(static_cast<std::int64_t>(i + 1));
    }
    // After this join masterWritten and writeWhy hold the thread's final result.
    writing.join();
    indexing.finish();
    // An indexing failure was already returned above; this is the master file's own failure, found
    // only once indexing is done.
    if (!masterWritten) return failure(writeWhy);
    // Record 1's first field, kept before the records are released; setUpWorkingDirectory puts it
    // into the catalogue.
    const std::string title = layout.records.front().fields.front().text;
    // The writing thread has been joined, so nothing reads the records any longer.
    layout.records = {};  // their memory serves the writing of the inverted file
    if (!builder.write(db, &why)) return failure(why);
    // Taken after write, for the closing message.
    const std::uint64_t postings = builder.postingCount();

    // The database's own files beside it: index definition, search types, formats, the
    // main-class menu (code page 866, pairs of lines) and the parameter file (every
    // directory the working directory).
    std::string ini, menu, parameters;
    // The sample's UDC.idx is written unchanged as NAME.idx, the same text the inverted file was
    // just built by.
    if (!readFile(sample.data / "UDC.ini", &ini, &why) || !writeFile(dir / (o.name + ".ini"), databaseIni(ini, o.name), &why) ||
        !writeFile(dir / (o.name + ".idx"), definitionText, &why))
        return failure(why);
    // Three display formats: UDC.pft, UDCBRF.pft and UDCREF.pft become NAME.pft, NAMEBRF.pft and
    // NAMEREF.pft, copied byte for byte.
    for (const char* suffix : {"", "BRF", "REF"}) {
        std::string format;
        if (!readFile(sample.data / ("UDC" + std::string(suffix) + ".pft"), &format, &why) ||
            !writeFile(dir / (o.name + suffix + ".pft"), format, &why))
            return failure(why);
    }
    for (const auto& [notation, heading] : layout.mainClasses) menu += notation + "\n" + heading + "\n";
    // Ten entries, each ".\" , the working directory in the workstation's path form.
    for (int entry = 1; entry <= 10; ++entry) parameters += std::to_string(entry) + "=.\\\n";
    std::vector<std::string> written;
    // The working directory is set up only after every file of the database itself has been
    // written.
    if (!writeFile(dir / (o.name + "CLASS.MNU"), menu, &why) || !writeFile(dir / (o.name + ".PAR"), parameters, &why) ||
        !setUpWorkingDirectory(o, sample, title, &written, &why))
        return failure(why);

    // %zu for mainClasses.size(), which counts the classes directly under the root; postings is
    // cast to match %llu.
    std::fprintf(stderr,
                 "veskodb: made %s from %s (%s): %lld classes, %zu under the root, %lld levels, %lld see references, "
                 "%lld continuation records, %llu postings\n",
                 db.c_str(), o.file.c_str(), o.format.c_str(), layout.classes, layout.mainClasses.size(), layout.levels,
                 layout.references, layout.continuations, static_cast<unsigned long long>(postings));
    if (!written.empty()) {
        std::string names;
        for (const std::string& name : written) names += " " + name;
        std::fprintf(stderr, "veskodb: %s now starts veskoudc over it; taken from the sample:%s\n", o.dir.c_str(), names.c_str());
    }
    // Labels taken by fallback are counted rather than reported as problems, so they do not change
    // the exit status.
    if (labelsByFallback > 0)
        std::fprintf(stderr, "veskodb: %lld labels taken by the fallback order, their concepts having none tagged \"%s\"\n",
                     labelsByFallback, o.language.c_str());
    // Anything in the report, however minor, makes the status kExitPartly after the summary is
    // printed.
    if (report.empty()) return kExitOk;
    std::fprintf(stderr, "veskodb: reported:\n%s", report.summary().c_str());
    return kExitPartly;
}

// Binds the command line to options held in a shared_ptr, so the returned runner, which owns a
// copy of the pointer, still sees the parsed values when it runs after parsing.
Runner declareClassification(CLI::App& app) {
    auto o = std::make_shared<ClassificationOptions>();
    app.add_option("DIR", o->dir)->required();
    app.add_option("FILE", o->file)->required();
    app.add_option("--name", o->name);
    app.add_option("--lang", o->language);
    app.add_option("--format", o->format)->check(CLI::IsMember({"turtle", "rdfxml", "ntriples", "iso2709", "marcxml"}));
    addEncodingOption(app, &o->encoding);
    // CheckedTransformer turns the word into the enum value and rejects any word not in the map as
    // a usage error.
    app.add_option("--hierarchy", o->layout.hierarchy)
        ->transform(CLI::CheckedTransformer(
            std::map<std::string, Hierarchy>{{"skos", Hierarchy::Skos}, {"notation", Hierarchy::Notation}, {"both", Hierarchy::Both}}));
    app.add_option("--notations", o->layout.syntax)
        ->transform(CLI::CheckedTransformer(std::map<std::string, NotationSyntax>{
            {"auto", NotationSyntax::Auto}, {"udc", NotationSyntax::Udc}, {"plain", NotationSyntax::Plain}}));
    // The runner gets a copy of the options, so runClassification may change name and format
    // freely.
    return [o] { return runClassification(*o); };
}

// ---- classification-export -----------------------------------------------------------

struct ExportOptions {
    // base empty means the scheme URI is made from DB's file name.
    std::string db, file, base, language = "ru";
};

// Reads every record of DB in MFN order into classes, the top concepts and the title, then writes
// the scheme, its top concepts and each class, with broader links rebuilt by inverting the
// narrower lists. Returns kExitPartly when any record could not be read.
int runClassificationExport(ExportOptions o) {
    MasterRecords records;
    if (!records.open(o.db)) return failure("cannot open " + o.db);
    if (o.base.empty()) {
        std::string stem = fs::path(o.db).filename().string();
        std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::tolower(c); });
        o.base = "http://example.org/" + uriSegment(stem) + "/";
    }
    // Converts a field's database text into UTF-8 for SKOS.
    auto utf8 = [](std::string_view dos) {
        std::string out;
        appendFromDatabaseText(dos, Encoding::Utf8, &out);
        return out;
    };
    // The classes in record order; the root's field 12, the top concepts; record 1's title.
    std::vector<ExportedClass> classes;
    std::vector<std::string> top;
    std::string title;
    // Class records and the root are entered here as they are read, so a continuation record,
    // which always follows what it continues, finds its owner already present.
    std::unordered_map<std::int32_t, std::size_t> classAt;  // MFN: place in classes, kNoConcept the root
    // Counts records left out, which decides the exit status.
    long long unreadable = 0;
    std::vector<iso2709::FieldView> fields;
    ProgressBar bar(records.nextMfn() - 1, "records read");
    // MFNs run from 1 to nextMfn() - 1.
    for (std::int32_t mfn = 1; mfn < records.nextMfn(); ++mfn) {
        bar.show(mfn);
        int result = records.read(mfn, &fields);
        // A physically deleted record is skipped without a message and does not count as
        // unreadable.
        if (result == VESKO_PHYSICALLY_DELETED) continue;
        // Other read failures are reported and skipped.
        if (result != VESKO_OK) {
            bar.interrupt();
            std::fprintf(stderr, "veskodb classification-export: MFN %d cannot be read (code %d); left out\n", mfn, result);
            ++unreadable;
            continue;
        }
        // The first field with the tag, or an empty view when the record has none.
        auto first = [&](int tag) -> std::string_view {
            for (const auto& f : fields)
                if (f.tag == tag) return f.text;
            return {};
        };
        // Appends every field 12 of the record, in field order, converted to UTF-8.
        auto subordinatesInto = [&](std::vector<std::string>* into) {
            for (const auto& f : fields)
                if (f.tag == 12) into->push_back(utf8(f.text));
        };
        std::string notation = utf8(first(3));
        if (notation.empty()) {
            // Only record 1's field 900 becomes the scheme's title; other description records
            // without a notation give nothing.
            if (mfn == 1) title = utf8(first(900));
            // A continuation record comes after the record it continues: its subordinates
            // follow those that the class's record and its earlier continuations hold.
            if (std::string_view owner = first(kContinuesTag); !owner.empty()) {
                // The owner's MFN is parsed with atoi; an MFN that is neither a class nor the
                // root, so not in classAt, is passed over.
                auto it = classAt.find(std::atoi(std::string(owner).c_str()));
                // kNoConcept marks the root, whose continuations add top concepts; any other
                // owner's continuation extends that class's narrower list after its earlier ones.
                if (it != classAt.end()) subordinatesInto(it->second == kNoConcept ? &top : &classes[it->second].narrower);
            }
            continue;
        }
        // The root gives the top concepts only and no concept of its own.
        if (notation == kRootNotation) {
            subordinatesInto(&top);
            // Recorded so that continuations of the root, which carry field 14, can find it.
            classAt[mfn] = kNoConcept;
            continue;
        }
        // All fields go to exportedClass in UTF-8, tags unchanged.
        std::vector<RecordField> utf8Fields;
        for (const auto& f : fields) utf8Fields.push_back({f.tag, utf8(f.text)});
        ExportedClass c = exportedClass(utf8Fields);
        // The index the class is about to take in classes.
        classAt[mfn] = classes.size();
        classes.push_back(std::move(c));
    }
    bar.finish();

    TurtleWriter out;
    // Returns before anything is written when FILE cannot be created.
    if (!out.start(o.file)) return failure("cannot create " + o.file);
    raptor_uri* type = out.uri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    raptor_uri* schemeUri = out.uri(o.base);
    out.link(schemeUri, type, out.skos("ConceptScheme"));
    if (!title.empty()) out.text(schemeUri, out.skos("prefLabel"), title, o.language);
    // Each top concept is linked both ways, from the scheme and back to it.
    for (const std::string& notation : top) {
        out.link(schemeUri, out.skos("hasTopConcept"), out.classUri(o.base, notation));
        out.link(out.classUri(o.base, notation), out.skos("topConceptOf"), schemeUri);
    }
    // Maps each notation to the classes that list it in field 12, in record order, giving
    // skos:broader; a notation under two classes gets two superiors.
    std::map<std::string, std::vector<std::string>> superiors;
    for (const ExportedClass& c : classes)
        for (const std::string& child : c.narrower) superiors[child].push_back(c.notation);
    // operator[] yields an empty list for a class nobody lists, which then gets no broader link.
    for (const ExportedClass& c : classes) out.writeClass(o.base, schemeUri, c, superiors[c.notation], o.language);
    if (!out.end()) return failure("cannot write " + o.file);
    std::fprintf(stderr, "veskodb: exported %zu classes of %s to %s\n", classes.size(), o.db.c_str(), o.file.c_str());
    // Unreadable records, already named one by one on stderr, make the status kExitPartly.
    return unreadable > 0 ? kExitPartly : kExitOk;
}

Runner declareClassificationExport(CLI::App& app) {
    auto o = std::make_shared<ExportOptions>();
    app.add_option("DB", o->db)->required();
    app.add_option("FILE", o->file)->required();
    app.add_option("--base", o->base);
    app.add_option("--lang", o->language);
    return [o] { return runClassificationExport(*o); };
}

}  // namespace

// Each command is its name, its one-line summary, its manual text and the function that declares
// its options and returns its runner.
std::vector<Command> classificationCommands() {
    return {
        {"classification", "make a classification database from SKOS or MARC 21 classification records",
         "NAME\n    veskodb classification - make a classification database for veskoudc\n\n"
         "SYNOPSIS\n    veskodb classification DIR FILE [--name NAME] [--lang LANG]\n"
         "                   [--format turtle|rdfxml|ntriples|iso2709|marcxml]\n"
         "                   [--encoding utf8|cp1251|cp866]\n"
         "                   [--hierarchy skos|notation|both] [--notations auto|udc|plain]\n\n"
         "DESCRIPTION\n"
         "    Makes in directory DIR (created when missing) the classification database NAME\n"
         "    (default UDC; up to 10 Latin letters and digits, upper-cased) from FILE, so that\n"
         "    veskoudc started in DIR opens it at once. An existing database of that name is\n"
         "    replaced.\n\n"
         "    FILE is SKOS in Turtle, RDF/XML or N-Triples, or MARC 21 classification\n"
         "    records in ISO 2709 or MARCXML. The format is recognised from the first bytes:\n"
         "    a leader of digits is ISO 2709, XML in the MARC 21 slim namespace (or with a\n"
         "    <collection> or <record> root) is MARCXML, other XML is RDF/XML, anything else\n"
         "    Turtle, which N-Triples is too; --format overrides it. ISO 2709 records whose\n"
         "    leader does not declare UTF-8 are read in the page --encoding names.\n\n"
         "    SKOS: skos:notation gives the notation, skos:prefLabel the heading, in the\n"
         "    language LANG (default ru; \"ru\" also takes \"ru-RU\"); a concept without a\n"
         "    label in LANG takes, in this order, its label without a language tag, the\n"
         "    Russian, the English, or the first one in the file. skos:scopeNote and\n"
         "    skos:note (in LANG or without a tag) give the explanation, skos:broader and\n"
         "    skos:narrower the hierarchy, skos:related see references, a skos:Collection\n"
         "    with a notation a class whose members are its see references. Concepts without\n"
         "    a broader concept hang under the root, top concepts of the scheme too.\n"
         "    --hierarchy: skos takes the hierarchy from the broader and narrower links,\n"
         "    notation from the notations (each class under the class whose notation is the\n"
         "    longest proper prefix of its own ending at a boundary: 15.66 under 15), both\n"
         "    (the default) the links where a class has them and its notation where it has\n"
         "    none, reporting a notation that disagrees with a link (the link wins).\n"
         "    --notations: the notations' syntax; auto (the default) reads notations typed\n"
         "    as UDC by UDC's boundaries (538.9 under 538, else 53; 94(470) under 94), and\n"
         "    the others as plain; udc or plain reads all so.\n"
         "    MARC 21: 153 $a the notation, $j the heading, $e the broader number; 253 and\n"
         "    353 see references with their $i texts; 680 the scope note.\n"
         "    docs/classification.md states every property and field taken and ignored.\n\n"
         "    DIR receives NAME.mst and .xrf (records 1 to 8 describe the database, record 9\n"
         "    is the root \".\", then one record per class), the index definition NAME.idx\n"
         "    and the inverted file built by it, NAME.ini (search types), the display\n"
         "    formats NAME.pft, NAMEBRF.pft and NAMEREF.pft, the main-class menu\n"
         "    NAMECLASS.MNU and the parameter file NAME.PAR, all after the installed sample\n"
         "    UDC database. When DIR has no veskor0.ini yet it also receives the sample's\n"
         "    veskor0.ini, VESKOMSG.TXT and wrvesko.hlp, and a catalogue dbnam3.mnu naming\n"
         "    NAME and then the installed morphology database, with MORPH.PAR pointing at it;\n"
         "    a file that DIR already has is never replaced.\n\n"
         "    Reported at the end, never done silently: concepts without a notation,\n"
         "    duplicate notations (the first one wins), notations longer than 28 characters\n"
         "    (left out), links that close a cycle in the hierarchy (broken at that link),\n"
         "    links and references to notations or concepts that do not exist, texts that\n"
         "    code page 866 cannot hold (stored without diacritical marks, or with \"?\"),\n"
         "    see references that do not fit their record (247 fields, 6500 bytes of data),\n"
         "    notations that disagree with links, collections without a notation, damaged\n"
         "    ISO 2709 records (skipped), MARC records without a field 153. Subordinates that\n"
         "    do not fit their class's record go to continuation records after the last\n"
         "    class (docs/classification.md). A syntax error in Turtle, N-Triples, RDF/XML\n"
         "    or MARCXML stops the command with its line and column; nothing is made then.\n"
         "    On a terminal a progress bar shows reading, writing and indexing.\n\n"
         "EXIT STATUS\n"
         "    0 made, nothing reported; 1 nothing made (the message says why); 2 usage;\n"
         "    3 made, but something was left out or changed (the summary says what).\n",
         declareClassification},
        {"classification-export", "write a classification database as SKOS Turtle",
         "NAME\n    veskodb classification-export - write a classification database as SKOS\n\n"
         "SYNOPSIS\n    veskodb classification-export DB FILE [--base URI] [--lang LANG]\n\n"
         "DESCRIPTION\n"
         "    Writes the classification database DB (the layout that 'veskodb\n"
         "    classification' makes) to FILE as SKOS in Turtle: a skos:ConceptScheme named\n"
         "    URI (default http://example.org/db/ after DB's name, in lower case), labelled by\n"
         "    record 1's title, with the root's subordinates as its top concepts, and one\n"
         "    skos:Concept per class record: skos:notation from field 3, skos:prefLabel from\n"
         "    fields 2 and 4 and skos:scopeNote from field 5, both tagged LANG (default ru),\n"
         "    skos:narrower from field 12 and the continuation records it leads to, and\n"
         "    skos:broader back from its superiors,\n"
         "    skos:related from the notations in subfield b of fields 10 and 11. A class's URI\n"
         "    is URI followed by its notation, every character that a URI may not hold there\n"
         "    written as %XX of its UTF-8 bytes. The texts of references (subfields a and c)\n"
         "    have no place in SKOS and are not written.\n\n"
         "EXIT STATUS\n"
         "    0 written; 1 DB or FILE could not be opened or written; 2 usage; 3 written, but\n"
         "    records that could not be read were left out.\n",
         declareClassificationExport},
    };
}

}  // namespace vesko::tool
