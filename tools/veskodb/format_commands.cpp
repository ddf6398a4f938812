// format and search: records formatted by a format program, and the records that a
// query finds (formatted on demand).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "codepage.h"
#include "command.h"
#include "engine_formatting.h"
#include "query.h"
#include "term_reader.h"
#include "vesko32.h"

namespace vesko::tool {
namespace {

// Used for format when --width is not given, and always for search, which has no width option.
constexpr int kDefaultWidth = 80;

// Lets the unique_ptr close the master file handle with isisclosemst when the formatter goes away,
// on every early return from open as well.
struct HandleCloser {
    void operator()(MstHandle* h) const { isisclosemst(h); }
};

// The result code from TermReader::open is dropped, so callers only test the returned pointer;
// runSearch treats a null reader as a missing inverted file.
std::unique_ptr<TermReader> openTermsQuietly(const std::string& db) {
    TermReaderOptions options;
    options.quiet = true;
    int result = 0;
    return TermReader::open(db, options, &result);
}

// A database opened for formatting with one format: "@name" names a format file
// (code page 866), anything else is the format itself in the tool's encoding.
class RecordFormatter {
public:
    // Opens the master file, then the inverted file if it can, then compiles the format into the
    // handle. h_ and terms_ stay set even when a later step fails, and they are released only when
    // the formatter is destroyed.
    bool open(const std::string& db, const std::string& format, Encoding encoding, int width, std::string* error) {
        h_.reset(isisinitmst(db.c_str(), 0));
        if (!h_) {
            *error = "cannot open " + db;
            return false;
        }
        // terms_ may stay null here; print then passes a null inverted-file handle to the
        // formatting engine.
        terms_ = openTermsQuietly(db);  // L finds nothing without an inverted file
        encoding_ = encoding;
        width_ = width;
        std::string formatOrFile = format;
        // Only a leading '@' passes the text through unchanged as a file name. Anything else,
        // including an empty format, is converted from the input encoding to database text and
        // then run through doswin in place before compiling.
        if (format.empty() || format[0] != '@') {
            std::string dos;
            if (!toDatabaseText(format, encoding, &dos)) {
                *error = "the format is not valid in the input encoding";
                return false;
            }
            formatOrFile = dos;
            doswin(formatOrFile.data());
        }
        if (IsisGetFmt(h_.get(), formatOrFile.c_str()) != 0) {
            *error = "cannot open the format file " + format.substr(1) + ".pft";
            return false;
        }
        return true;
    }

    // Formats record mfn and prints it, each record's text ending with a line break.
    // False (with error) when the record cannot be read or the format stops with an error.
    bool print(std::int32_t mfn, std::string* error) {
        // Physically deleted records print nothing and count as success, while logically deleted
        // ones are still formatted and printed.
        int status = isisrecord(h_.get(), mfn);
        if (status == VESKO_PHYSICALLY_DELETED) return true;  // nothing to show
        if (status != VESKO_OK && status != VESKO_LOGICALLY_DELETED) {
            *error = "MFN " + std::to_string(mfn) + " cannot be read (code " + std::to_string(status) + ")";
            return false;
        }
        format::FormatResult result =
            format::formatHandleRecord(h_.get(), terms_ ? terms_->handle() : nullptr, width_);
        std::string text;
        // Normalises line breaks: the '\r' of a "\r\n" pair is dropped and a lone '\r' becomes
        // '\n', so "a\r\nb\rc" gives "a\nb\nc".
        for (const char* p = h_->format_area1; *p; ++p)
            if (!(p[0] == '\r' && p[1] == '\n')) text += *p == '\r' ? '\n' : *p;
        // Also turns an empty result into a single "\n", so every record prints at least one line.
        if (text.empty() || text.back() != '\n') text += '\n';
        // The text is converted and written before the error check, so output produced up to a
        // format error still reaches stdout ahead of the message.
        std::string out = fromWindowText(text, encoding_);
        std::fwrite(out.data(), 1, out.size(), stdout);
        if (result.error != 0) {
            // The position in the message is 1-based. The parenthesised meaning is left out when
            // errorMeaning gives an empty string.
            std::string meaning(format::errorMeaning(result.error));
            *error = "MFN " + std::to_string(mfn) + ": format error " + std::to_string(result.error) +
                     (meaning.empty() ? "" : " (" + meaning + ")") + " at position " +
                     std::to_string(result.errorPosition + 1) + " of the format";
            return false;
        }
        return true;
    }

private:
    // Closed through HandleCloser.
    std::unique_ptr<MstHandle, HandleCloser> h_;
    // May be null when the database has no readable inverted file.
    std::unique_ptr<TermReader> terms_;
    Encoding encoding_ = Encoding::Utf8;
    int width_ = kDefaultWidth;
};

struct FormatOptions {
    std::string db, format;
    // The values are long long so that out-of-range numbers from the command line can be checked
    // before they are narrowed to 32-bit MFNs or an int width. to defaults to INT32_MAX, meaning
    // up to the last record.
    long long mfn = 0, from = 1, to = INT32_MAX, width = kDefaultWidth;
    Encoding encoding = Encoding::Utf8;
    // Points at the --mfn option; dereferencing it tells whether the option appeared on the
    // command line.
    CLI::Option* mfnGiven = nullptr;
};

int runFormat(const FormatOptions& o) {
    // The width is checked before any file is opened, so a bad width is reported as a usage error.
    if (o.width < 1 || o.width > 16000) return usageError("format", "--width takes 1 to 16000");
    long long from = o.from, to = o.to;
    // --mfn turns the range into that one record.
    if (*o.mfnGiven) from = to = o.mfn;

    std::string error;
    RecordFormatter formatter;
    if (!formatter.open(o.db, o.format, o.encoding, static_cast<int>(o.width), &error)) return failure(error);
    // A second, short-lived handle is opened only to read the MFN count. Its isismaxmfn result
    // minus 1 is the last existing MFN, and a failed open gives 0, so nothing is printed.
    MstHandle* probe = isisinitmst(o.db.c_str(), 0);
    std::int32_t last = probe ? isismaxmfn(probe) - 1 : 0;
    isisclosemst(probe);
    // Only an explicit --mfn outside 1..last is an error. --from and --to are clamped instead:
    // --from 0 --to 999 on a database whose last MFN is 10 prints records 1 to 10.
    if (*o.mfnGiven && (o.mfn < 1 || o.mfn > last)) return failure("no record " + std::to_string(o.mfn));
    for (long long m = std::max(1LL, from); m <= std::min<long long>(to, last); ++m)
        if (!formatter.print(static_cast<std::int32_t>(m), &error)) return failure(error);
    return kExitOk;
}

Runner declareFormat(CLI::App& app) {
    auto o = std::make_shared<FormatOptions>();
    app.add_option("DB", o->db)->required();
    app.add_option("FORMAT", o->format)->required();
    o->mfnGiven = app.add_option("--mfn", o->mfn);
    // --mfn excludes both --from and --to, but --from and --to may be given together or alone.
    o->mfnGiven->excludes(app.add_option("--from", o->from))->excludes(app.add_option("--to", o->to));
    app.add_option("--width", o->width);
    addEncodingOption(app, &o->encoding);
    // The options live in a shared_ptr so that the values CLI11 writes while parsing are still
    // there when the returned runner is called later.
    return [o] { return runFormat(*o); };
}

struct SearchOptions {
    std::string db, query, format;
    Encoding encoding = Encoding::Utf8;
    CLI::Option* formatGiven = nullptr;
};

// Unlike format, search requires the inverted file. The query is converted to database text, run
// over the terms, and the MFNs it finds are printed or formatted in the order runQuery returns
// them.
int runSearch(const SearchOptions& o) {
    std::string query, error;
    if (!toDatabaseText(o.query, o.encoding, &query))
        return usageError("search", "the query is not valid in the input encoding");

    std::unique_ptr<TermReader> reader = openTermsQuietly(o.db);
    if (!reader) return failure("cannot open the inverted file of " + o.db);
    TermReaderSource terms(*reader);
    std::vector<std::int32_t> mfns;
    switch (runQuery(query, terms, &mfns, &error)) {
    case QueryResult::Ok: break;
    case QueryResult::Malformed: return failure("malformed query: " + error);
    // Each QueryResult value returns here or breaks out, so only Ok reaches the output below.
    case QueryResult::ReadError: return failure("the inverted file of " + o.db + " cannot be read");
    }
    // Without --format only the MFNs are printed, and the master file is never opened.
    if (!*o.formatGiven) {
        for (std::int32_t mfn : mfns) std::printf("%d\n", mfn);
        return kExitOk;
    }
    RecordFormatter formatter;
    // The formatter opens the database and the inverted file again, separately from reader, always
    // at the default width.
    if (!formatter.open(o.db, o.format, o.encoding, kDefaultWidth, &error)) return failure(error);
    for (std::int32_t mfn : mfns)
        if (!formatter.print(mfn, &error)) return failure(error);
    return kExitOk;
}

Runner declareSearch(CLI::App& app) {
    auto o = std::make_shared<SearchOptions>();
    app.add_option("DB", o->db)->required();
    app.add_option("QUERY", o->query)->required();
    o->formatGiven = app.add_option("--format", o->format);
    addEncodingOption(app, &o->encoding);
    return [o] { return runSearch(*o); };
}

}  // namespace

// Each entry gives the command name, a one-line summary, the full help text and the function that
// declares its options and returns its runner.
std::vector<Command> formatCommands() {
    return {
        {"format", "print records formatted by a format",
         "NAME\n    veskodb format - print records formatted by a format\n\n"
         "SYNOPSIS\n    veskodb format DB FORMAT [--mfn N | --from N --to M] [--width W]\n"
         "                   [--encoding utf8|cp1251|cp866]\n\n"
         "DESCRIPTION\n"
         "    Formats each record (all of them by default) with FORMAT, a format program\n"
         "    written on the command line (UTF-8 unless --encoding says otherwise) or\n"
         "    @NAME for the format file NAME.pft (code page 866). Lines are broken at W\n"
         "    characters (default 80); each record's text ends with a line break. Deleted\n"
         "    records are passed over. The output is UTF-8 unless --encoding says otherwise.\n\n"
         "    A format error stops the command with exit status 1 and a message with the\n"
         "    error code, its meaning and the position in the format where it stopped; the\n"
         "    text written before the error is printed.\n",
         declareFormat},
        {"search", "find records with a query",
         "NAME\n    veskodb search - find records with a query\n\n"
         "SYNOPSIS\n    veskodb search DB QUERY [--format FORMAT] [--encoding utf8|cp1251|cp866]\n\n"
         "DESCRIPTION\n"
         "    Runs QUERY on the inverted file of DB and prints the MFNs found, one a line, in\n"
         "    ascending order, or with --format the records formatted as 'veskodb format'\n"
         "    does. Terms are written as stored, prefix and key (U=53.1), and compared after\n"
         "    upper-casing; TERM$ finds every term that begins with TERM; \"...\" quotes a\n"
         "    term with blanks or signs; + is OR, * AND, ^ AND NOT (* and ^ bind tighter\n"
         "    than +); parentheses group. docs/query-language.md has the whole language. A\n"
         "    malformed query is refused with exit status 1.\n",
         declareSearch},
    };
}

}  // namespace vesko::tool
