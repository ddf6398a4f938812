// index, terms and postings: building a database's inverted file and reading its
// dictionary and postings.
#include <unistd.h>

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

struct TermCloser {
    void operator()(TermHandle* h) const { isiscloseterm(h); }
};
using Terms = std::unique_ptr<TermHandle, TermCloser>;

// Databases smaller than this are indexed before a bar would be worth drawing.
constexpr std::int64_t kProgressFrom = 2000;

void drawProgress(std::int64_t done, std::int64_t total) {
    constexpr int kWidth = 40;
    int filled = static_cast<int>(done * kWidth / total);
    std::fprintf(stderr, "\r[%s%s] %3d%% %lld/%lld records", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(),
                 static_cast<int>(done * 100 / total), static_cast<long long>(done), static_cast<long long>(total));
    if (done == total) std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string termForOutput(const char* term866, Encoding encoding) {
    std::string text = term866;
    dosToWin(text.data(), text.size());
    return fromWindowText(text, encoding);
}

int runIndex(const std::vector<std::string>& argv) {
    Arguments args;
    std::string error;
    if (!args.parse(argv, {}, &error)) return usageError("index", error);
    if (args.positional.size() != 2) return usageError("index", "expected a database path and a definition file");
    const std::string& db = args.positional[0];
    const std::string& file = args.positional[1];
    std::ifstream in(file, std::ios::binary);
    if (!in) return failure("cannot open " + file);
    std::stringstream text;
    text << in.rdbuf();
    IndexDefinition definition;
    if (!IndexDefinition::parse(text.str(), &definition, &error)) return failure(file + ": " + error);

    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    auto progress = [terminal](std::int64_t done, std::int64_t total) {
        if (terminal && total >= kProgressFrom) drawProgress(done, total);
    };
    std::uint64_t postings = 0;
    if (!buildInvertedFile(db, definition, InvertedFileOptions{}, progress, &postings, &error))
        return failure(error + "; the inverted file was left as it was");
    std::fprintf(stderr, "veskodb: indexed %s: %llu postings\n", db.c_str(), static_cast<unsigned long long>(postings));
    return kExitOk;
}

// Opens the inverted file and finds key (given in the tool's encoding); the result of
// isisfind, or -100 after printing why nothing could be found.
int openAndFind(const char* command, const std::string& db, const std::string& keyText, Encoding encoding, Terms* terms,
                char* key) {
    std::string key866;
    if (!toDatabaseText(keyText, encoding, &key866)) {
        usageError(command, "the key is not valid in the input encoding");
        return -100;
    }
    terms->reset(isisinitterm(db.c_str()));
    if (!*terms) {
        failure("cannot open the inverted file of " + db);
        return -100;
    }
    std::snprintf(key, VESKO_TERM_SIZE, "%s", key866.c_str());  // only 30 bytes count
    int found = isisfind(terms->get(), key);
    if (found < 0) {
        failure("the dictionary of " + db + " is damaged (code " + std::to_string(found) + ")");
        return -100;
    }
    return found;
}

int runTerms(const std::vector<std::string>& argv) {
    Arguments args;
    std::string error;
    Encoding encoding;
    long long count;
    if (!args.parse(argv, {"from", "count", "encoding"}, &error) || !parseEncoding(args, &encoding, &error) ||
        !args.number("count", -1, &count, &error))
        return usageError("terms", error);
    if (args.positional.size() != 1) return usageError("terms", "expected one database path");
    Terms terms;
    char key[VESKO_TERM_SIZE];
    std::string from = args.has("from") ? args.options["from"] : "";
    if (openAndFind("terms", args.positional[0], from, encoding, &terms, key) == -100) return kExitFailed;
    for (long long printed = 0; key[0] && (count < 0 || printed < count); ++printed) {
        int postings = isisnposts(terms.get());
        std::printf("%s\t%d\n", termForOutput(key, encoding).c_str(), postings);
        if (int r = isisnxtterm(terms.get(), key); r < 0)
            return failure("the dictionary of " + args.positional[0] + " is damaged (code " + std::to_string(r) + ")");
    }
    return kExitOk;
}

int runPostings(const std::vector<std::string>& argv) {
    Arguments args;
    std::string error;
    Encoding encoding;
    if (!args.parse(argv, {"encoding"}, &error) || !parseEncoding(args, &encoding, &error))
        return usageError("postings", error);
    if (args.positional.size() != 2) return usageError("postings", "expected a database path and a term");
    Terms terms;
    char key[VESKO_TERM_SIZE];
    int found = openAndFind("postings", args.positional[0], args.positional[1], encoding, &terms, key);
    if (found == -100) return kExitFailed;
    if (found != 0) return failure("no term \"" + args.positional[1] + "\" in " + args.positional[0]);
    int r;
    while ((r = isisnxtpost(terms.get())) == 0)
        std::printf("%d\t%d\t%d\t%d\n", isisposting(terms.get(), 1), isisposting(terms.get(), 2),
                    isisposting(terms.get(), 3), isisposting(terms.get(), 4));
    if (r != -1 || isisnposts(terms.get()) < 0)
        return failure("the postings of " + args.positional[0] + " are damaged (code " + std::to_string(r) + ")");
    return kExitOk;
}

}  // namespace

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
         runIndex},
        {"terms", "list the dictionary's terms with their posting counts",
         "NAME\n    veskodb terms - list the terms of the inverted file\n\n"
         "SYNOPSIS\n    veskodb terms DB [--from KEY] [--count N] [--encoding utf8|cp1251|cp866]\n\n"
         "DESCRIPTION\n"
         "    Prints one term a line, a tab and its number of postings, in dictionary order,\n"
         "    from the first term not below KEY (upper-cased; default the first term), N\n"
         "    terms at most (default all). Terms longer than 10 bytes that begin with a term\n"
         "    of 10 bytes come just before it. Text is UTF-8 unless --encoding says otherwise.\n",
         runTerms},
        {"postings", "list a term's postings",
         "NAME\n    veskodb postings - list the postings of a term\n\n"
         "SYNOPSIS\n    veskodb postings DB TERM [--encoding utf8|cp1251|cp866]\n\n"
         "DESCRIPTION\n"
         "    Prints the postings of TERM (upper-cased), one a line: MFN, tag, occurrence\n"
         "    and word number separated by tabs, in ascending order. Exit status 1 when the\n"
         "    term is not in the dictionary.\n",
         runPostings},
    };
}

}  // namespace vesko::tool
