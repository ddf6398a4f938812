// index, terms and postings: building a database's inverted file and reading its
// dictionary and postings.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "codepage.h"
#include "command.h"
#include "index_definition.h"
#include "vesko32.h"

namespace vesko::tool {
namespace {

// Lets the Terms unique_ptr close the inverted file with isiscloseterm.
struct TermCloser {
    void operator()(TermHandle* h) const { isiscloseterm(h); }
};
using Terms = std::unique_ptr<TermHandle, TermCloser>;

std::string termForOutput(const char* term866, Encoding encoding) {
    std::string text = term866;
    // Terms are stored in code page 866; dosToWin turns them into the Windows code page in place,
    // and fromWindowText then converts them to the output encoding.
    dosToWin(text.data(), text.size());
    return fromWindowText(text, encoding);
}

int runIndex(const std::string& db, const std::string& file) {
    std::string error;
    std::ifstream in(file, std::ios::binary);
    if (!in) return failure("cannot open " + file);
    std::stringstream text;
    // The whole definition file is read into memory before it is parsed.
    text << in.rdbuf();
    IndexDefinition definition;
    if (!IndexDefinition::parse(text.str(), &definition, &error)) return failure(file + ": " + error);

    std::unique_ptr<ProgressBar> bar;
    auto progress = [&bar](std::int64_t done, std::int64_t total) {
        // The bar is made on the first call, once the total is known; done == total finishes it. A
        // build that never reports shows no bar.
        if (!bar) bar = std::make_unique<ProgressBar>(total, "records");
        if (done == total) bar->finish();
        else bar->show(done);
    };
    std::uint64_t postings = 0;
    if (!buildInvertedFile(db, definition, InvertedFileOptions{}, progress, &postings, &error))
        return failure(error + "; the inverted file was left as it was");
    std::fprintf(stderr, "veskodb: indexed %s: %llu postings\n", db.c_str(), static_cast<unsigned long long>(postings));
    return kExitOk;
}

Runner declareIndex(CLI::App& app) {
    auto o = std::make_shared<std::pair<std::string, std::string>>();
    app.add_option("DB", o->first)->required();
    app.add_option("DEFINITION", o->second)->required();
    return [o] { return runIndex(o->first, o->second); };
}

// Opens the inverted file and finds key (given in the tool's encoding); the result of
// isisfind, or -100 after printing why nothing could be found.
int openAndFind(const char* command, const std::string& db, const std::string& keyText, Encoding encoding, Terms* terms,
                char* key) {
    std::string key866;
    if (!toDatabaseText(keyText, encoding, &key866)) {
        usageError(command, "the key is not valid in the input encoding");
        // -100 tells the caller that the reason has already been printed and the exit status is 1.
        return -100;
    }
    terms->reset(isisinitterm(db.c_str()));
    if (!*terms) {
        failure("cannot open the inverted file of " + db);
        return -100;
    }
    // snprintf cuts the key to fit VESKO_TERM_SIZE and always ends it with a zero byte.
    std::snprintf(key, VESKO_TERM_SIZE, "%s", key866.c_str());  // only 30 bytes count
    // A negative result means damage; 0 is read by runPostings as the term found. runTerms lists
    // terms starting from key as isisfind leaves it.
    int found = isisfind(terms->get(), key);
    if (found < 0) {
        failure("the dictionary of " + db + " is damaged (code " + std::to_string(found) + ")");
        return -100;
    }
    return found;
}

struct TermsOptions {
    std::string db, from;
    // -1 means no limit.
    long long count = -1;
    Encoding encoding = Encoding::Utf8;
};

int runTerms(const TermsOptions& o) {
    Terms terms;
    char key[VESKO_TERM_SIZE];
    if (openAndFind("terms", o.db, o.from, o.encoding, &terms, key) == -100) return kExitFailed;
    // The loop ends at an empty key, the end of the dictionary, or once count terms are printed;
    // --count 0 prints nothing.
    for (long long printed = 0; key[0] && (o.count < 0 || printed < o.count); ++printed) {
        int postings = isisnposts(terms.get());
        std::printf("%s\t%d\n", termForOutput(key, o.encoding).c_str(), postings);
        // isisnxtterm moves key on to the following term, and a negative code stops with a
        // failure.
        if (int r = isisnxtterm(terms.get(), key); r < 0)
            return failure("the dictionary of " + o.db + " is damaged (code " + std::to_string(r) + ")");
    }
    return kExitOk;
}

Runner declareTerms(CLI::App& app) {
    auto o = std::make_shared<TermsOptions>();
    app.add_option("DB", o->db)->required();
    app.add_option("--from", o->from);
    app.add_option("--count", o->count);
    addEncodingOption(app, &o->encoding);
    return [o] { return runTerms(*o); };
}

struct PostingsOptions {
    std::string db, term;
    Encoding encoding = Encoding::Utf8;
};

int runPostings(const PostingsOptions& o) {
    Terms terms;
    char key[VESKO_TERM_SIZE];
    int found = openAndFind("postings", o.db, o.term, o.encoding, &terms, key);
    if (found == -100) return kExitFailed;
    // Any result other than 0 counts as the term missing.
    if (found != 0) return failure("no term \"" + o.term + "\" in " + o.db);
    int r;
    // Each result of 0 brings one posting, whose four values are printed as MFN, tag, occurrence
    // and word number. The first nonzero result ends the loop.
    while ((r = isisnxtpost(terms.get())) == 0)
        std::printf("%d\t%d\t%d\t%d\n", isisposting(terms.get(), 1), isisposting(terms.get(), 2),
                    isisposting(terms.get(), 3), isisposting(terms.get(), 4));
    // -1 is the normal end of the postings; any other code, or a negative posting count, is
    // reported as damage.
    if (r != -1 || isisnposts(terms.get()) < 0)
        return failure("the postings of " + o.db + " are damaged (code " + std::to_string(r) + ")");
    return kExitOk;
}

Runner declarePostings(CLI::App& app) {
    auto o = std::make_shared<PostingsOptions>();
    app.add_option("DB", o->db)->required();
    app.add_option("TERM", o->term)->required();
    addEncodingOption(app, &o->encoding);
    return [o] { return runPostings(*o); };
}

}  // namespace

// Each entry gives a command's name, its one-line summary, its manual text and the function that
// declares its options and returns its runner.
std::vector<Command> termCommands() {
    return {
        {"index", "build the inverted file from an index definition",
         "NAME\n    veskodb index - build a database's inverted file\n\n"
         "SYNOPSIS\n    veskodb index DB DEFINITION\n\n"
         "DESCRIPTION\n"
         "    Reads every record of DB (deleted ones are left out) and writes the inverted\n"
         "    file DB.cnt, .n01, .l01, .n02, .l02, .ifp with the terms that DEFINITION\n"
         "    names. The new files are written beside the old ones and swapped in at once:\n"
         "    programs that open the inverted file meanwhile see either the old files or\n"
         "    the new ones. On a terminal a progress bar shows how far the work has come.\n\n"
         "    DEFINITION is a UTF-8 text file, one rule a line; blank lines and lines that\n"
         "    begin with \"#\" are passed over:\n"
         "        TAG  field            [PREFIX]   the whole field, blanks trimmed\n"
         "        TAG  subfields:CODES  [PREFIX]   each subfield whose code is in CODES\n"
         "                                         (Latin letters without regard to case,\n"
         "                                         digits; \"*\" the text before the first\n"
         "                                         subfield)\n"
         "        TAG  words            [PREFIX]   each word: a run of letters and digits\n"
         "    TAG is 1 to 65535; PREFIX (no blanks) begins every term the rule makes. A\n"
         "    term is PREFIX and the text, upper-cased, cut to 30 bytes. Postings name the\n"
         "    record, the tag, the field's occurrence and a word number: 1 for a whole\n"
         "    field, and counted from 1 within the occurrence for subfields and words.\n"
         "    Example:\n"
         "        # UDC notation, title words, author\n"
         "        675  field        U=\n"
         "        200  words        K=\n"
         "        700  subfields:a  A=\n\n"
         "    The format is described in docs/index-definition.md.\n\n"
         "EXIT STATUS\n"
         "    0 built; 1 DB, DEFINITION or a record could not be read, a record yields a\n"
         "    posting that cannot be stored (MFN above 16777215, more than 255\n"
         "    occurrences) or a file could not be written: the old files stay; 2 usage.\n",
         declareIndex},
        {"terms", "list the dictionary's terms with their posting counts",
         "NAME\n    veskodb terms - list the terms of the inverted file\n\n"
         "SYNOPSIS\n    veskodb terms DB [--from KEY] [--count N] [--encoding utf8|cp1251|cp866]\n\n"
         "DESCRIPTION\n"
         "    Prints one term a line, a tab and its number of postings, in dictionary order,\n"
         "    from the first term not below KEY (upper-cased; default the first term), N\n"
         "    terms at most (default all). Terms longer than 10 bytes that begin with a term\n"
         "    of 10 bytes come just before it. Text is UTF-8 unless --encoding says otherwise.\n",
         declareTerms},
        {"postings", "list a term's postings",
         "NAME\n    veskodb postings - list the postings of a term\n\n"
         "SYNOPSIS\n    veskodb postings DB TERM [--encoding utf8|cp1251|cp866]\n\n"
         "DESCRIPTION\n"
         "    Prints the postings of TERM (upper-cased), one a line: MFN, tag, occurrence\n"
         "    and word number separated by tabs, in ascending order. Exit status 1 when the\n"
         "    term is not in the dictionary.\n",
         declarePostings},
    };
}

}  // namespace vesko::tool
