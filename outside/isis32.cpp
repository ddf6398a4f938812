// The outside database library over our engine: applications, spaces with their
// record shelves and term slot, and searches. Records and terms stay in code page 866.
#include "isis32.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codepage.h"
#include "export_guard.h"
#include "message.h"
#include "mst_layout.h"
#include "query.h"
#include "shared_file.h"
#include "term_reader.h"

namespace vesko {
namespace {

// One per application handle and shared by all its spaces: IsisSrcSearch fills lastResult and
// IsisSrcMfnMap reads slices of it, so a second search replaces the first.
struct Application {
    std::vector<std::int32_t> lastResult;
};

// The four posting words in the order posting(1) to posting(4) give them; only mfn is used by
// searches.
struct TermPosting {
    std::int32_t mfn, tag, occurrence, word;
};

// A space ties the master file's shelves to the inverted file's slot 0 reader and its cached
// postings, plus a second reader that searches use on their own; app is the owning application
// handle, which IsisAppDelete matches to release the space.
struct Space {
    std::int32_t app = 0;
    std::string masterPath, invertedPath;
    // Bounds the shelf numbers that shelfOf accepts; IsisSpaMf still opens an entry for every
    // position of the array.
    std::int32_t shelves = ISIS_SHELVES;
    MstHandle* shelf[ISIS_SHELVES] = {};
    // Set only by IsisRecRead on a successful or logically deleted read; every call that reads
    // fields needs it.
    bool loaded[ISIS_SHELVES] = {};
    std::unique_ptr<TermReader> terms;
    bool postingsRead = false;  // postings of the current term, read on first demand
    // Remembers a failed read, so later posting calls report the error without rereading until the
    // term moves.
    bool postingsDamaged = false;
    std::vector<TermPosting> postings;
    // The reader of the searches, kept while the control file is the one it was opened
    // on (a rebuild renames a new one into place): opening one costs a dozen calls into
    // the system, more than a search of a rare term.
    std::unique_ptr<TermReader> searchTerms;
    // The identity of the control file (".cnt") when searchTerms was opened, compared on each
    // search.
    FileIdentity searchTermsIdentity;

    // Resets loaded along with each handle, so after a reopen no shelf claims a record from the
    // old file.
    void closeMaster() {
        for (int i = 0; i < ISIS_SHELVES; ++i) {
            isisclosemst(shelf[i]);
            shelf[i] = nullptr;
            loaded[i] = false;
        }
    }
    // The shelves are closed here; both term readers go with their unique_ptrs.
    ~Space() { closeMaster(); }
};

// Handles are positions in these tables, from 1; a released one stays empty.
std::vector<std::unique_ptr<Application>> applications;
// Released entries are reset, not erased, so the handles after them keep their numbers; new
// handles are always appended, so a number is never given out twice.
std::vector<std::unique_ptr<Space>> spaces;

// Handle n maps to index n - 1: with three entries, 3 gives index 2, while 0, 4 or a released
// entry give null.
Application* applicationOf(std::int32_t app) {
    if (app < 1 || static_cast<std::size_t>(app) > applications.size()) return nullptr;
    return applications[static_cast<std::size_t>(app - 1)].get();
}

Space* spaceOf(std::int32_t space) {
    if (space < 1 || static_cast<std::size_t>(space) > spaces.size()) return nullptr;
    return spaces[static_cast<std::size_t>(space - 1)].get();
}

// The shelf's handle, or a negative code in *error.
MstHandle* shelfOf(std::int32_t space, std::int32_t shelf, std::int32_t* error, bool needRecord = true) {
    // Checks in this order: valid space and shelf number, then an open shelf, then (unless
    // needRecord is false) a loaded record.
    Space* s = spaceOf(space);
    if (!s || shelf < 0 || shelf >= s->shelves) {
        *error = ISIS_BAD_HANDLE;
        return nullptr;
    }
    if (!s->shelf[shelf]) {
        *error = ISIS_NOT_OPEN;
        return nullptr;
    }
    if (needRecord && !s->loaded[shelf]) {
        *error = ISIS_NO_RECORD;
        return nullptr;
    }
    return s->shelf[shelf];
}

// The space's term reader for slot 0, or a negative code in *error.
Space* termSlotOf(std::int32_t space, std::int32_t slot, std::int32_t* error) {
    // Only slot 0 exists; any other slot is a bad handle, not a closed one.
    Space* s = spaceOf(space);
    if (!s || slot != 0) {
        *error = ISIS_BAD_HANDLE;
        return nullptr;
    }
    if (!s->terms) {
        *error = ISIS_NOT_OPEN;
        return nullptr;
    }
    return s;
}

// Null when the file cannot be opened; the reader's own result code is dropped.
std::unique_ptr<TermReader> openTerms(const std::string& path) {
    TermReaderOptions options;
    options.quiet = true;
    int result = 0;
    return TermReader::open(path, options, &result);
}

// Copies text into buffer, cut to size - 1 characters; returns the length copied.
std::int32_t copyCut(const char* text, char* buffer, std::int32_t size) {
    // Needs size of at least 1, which callers check. Example: "ABCDEF" with size 4 copies "ABC",
    // ends it with '\0' and returns 3.
    std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<std::int32_t>(n);
}

// Reads every posting of the reader's current term; false on a read error. The reader
// gives no count above what the postings file holds.
bool readPostings(TermReader& reader, std::vector<TermPosting>* out) {
    out->clear();
    std::int32_t count = reader.postingCount();
    if (count < 0) return false;
    out->reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        // Any nonzero result from nextPosting ends the read as a failure, dropping the postings
        // read so far from use.
        if (reader.nextPosting() != 0) return false;
        out->push_back({reader.posting(1), reader.posting(2), reader.posting(3), reader.posting(4)});
    }
    return true;
}

// The current term's postings, read once per term; null when they cannot be read.
const std::vector<TermPosting>* currentPostings(Space* s) {
    // The read happens on the first posting call after a move, and its result, good or damaged,
    // holds until the next move.
    if (!s->postingsRead) {
        s->postingsDamaged = !readPostings(*s->terms, &s->postings);
        s->postingsRead = true;
    }
    return s->postingsDamaged ? nullptr : &s->postings;
}

// A position in the dictionary: the term left in term, and the result of the read maps.
std::int32_t afterMove(Space* s, std::int32_t moved, char* term) {
    // Every move, even a failed one, drops the cached postings so they are read again for the new
    // term. An empty term returns 0 and otherwise the term's posting count is returned.
    s->postingsRead = false;
    if (moved < 0) {
        term[0] = '\0';
        return ISIS_READ_ERROR;
    }
    if (term[0] == '\0') return 0;
    std::int32_t count = s->terms->postingCount();
    return count < 0 ? ISIS_READ_ERROR : count;
}

}  // namespace
}  // namespace vesko

using namespace vesko;

extern "C" {

int32_t IsisAppNew(void) {
    // An allocation failure inside the lambda gives ISIS_NO_MEMORY instead of letting an exception
    // reach the C caller.
    return guarded(ISIS_NO_MEMORY, [] {
        applications.push_back(std::make_unique<Application>());
        // The new handle is the table size after the push, so the first application is 1.
        return static_cast<int32_t>(applications.size());
    });
}

int32_t IsisAppDelete(int32_t app) {
    if (!applicationOf(app)) return ISIS_BAD_HANDLE;
    // The application's spaces go first; their destructors close the shelves and the term readers.
    for (auto& space : spaces)
        if (space && space->app == app) space.reset();
    applications[static_cast<std::size_t>(app - 1)].reset();
    return 0;
}

// These three accept and ignore their second argument; they only report whether the handle is
// valid.
int32_t IsisAppDebug(int32_t app, int32_t) { return applicationOf(app) ? 0 : ISIS_BAD_HANDLE; }
int32_t IsisAppUcTab(int32_t app, const char*) { return applicationOf(app) ? 0 : ISIS_BAD_HANDLE; }
int32_t IsisAppAcTab(int32_t app, const char*) { return applicationOf(app) ? 0 : ISIS_BAD_HANDLE; }

int32_t IsisSpaNew(int32_t app) {
    if (!applicationOf(app)) return ISIS_BAD_HANDLE;
    return guarded(ISIS_NO_MEMORY, [&] {
        auto space = std::make_unique<Space>();
        // Recording the owner lets IsisAppDelete find this space and lets IsisSrcSearch reach the
        // application's result list.
        space->app = app;
        spaces.push_back(std::move(space));
        return static_cast<int32_t>(spaces.size());
    });
}

int32_t IsisSpaDelete(int32_t space) {
    if (!spaceOf(space)) return ISIS_BAD_HANDLE;
    spaces[static_cast<std::size_t>(space - 1)].reset();
    return 0;
}

// Returns the accepted count, from 1 to ISIS_SHELVES.
int32_t IsisSpaRecShelves(int32_t space, int32_t count) {
    Space* s = spaceOf(space);
    if (!s) return ISIS_BAD_HANDLE;
    if (count < 1 || count > ISIS_SHELVES) return ISIS_BAD_ARGUMENT;
    s->shelves = count;
    return count;
}

int32_t IsisSpaMf(int32_t space, const char* path) {
    Space* s = spaceOf(space);
    if (!s) return ISIS_BAD_HANDLE;
    if (!path) return ISIS_BAD_ARGUMENT;
    // The old shelves are closed first, so a failed open leaves the space with none rather than
    // the previous file.
    s->closeMaster();
    const std::int32_t opened = guarded(ISIS_NO_MEMORY, [&] {
        s->masterPath = path;
        MstOpenOptions options;
        options.quiet = true;
        options.keepDatabaseCodePage = true;
        // Each shelf is its own handle on the same file, so each can hold a different record at
        // the same time.
        for (auto& shelf : s->shelf) {
            shelf = openMasterFile(path, 0, options);
            if (!shelf) return ISIS_NOT_OPEN;
        }
        return 0;
    });
    if (opened != 0) s->closeMaster();  // all three shelves or none
    return opened;
}

int32_t IsisSpaIf(int32_t space, const char* path) {
    Space* s = spaceOf(space);
    if (!s) return ISIS_BAD_HANDLE;
    if (!path) return ISIS_BAD_ARGUMENT;
    // Both readers and the cached postings are dropped; the search reader is reopened on the new
    // path by the next search.
    s->terms.reset();
    s->searchTerms.reset();
    s->postingsRead = false;
    return guarded(ISIS_NO_MEMORY, [&] {
        s->invertedPath = path;
        s->terms = openTerms(path);
        return s->terms ? 0 : ISIS_NOT_OPEN;
    });
}

int32_t IsisSpaHeaderMap(int32_t space, char* header) {
    Space* s = spaceOf(space);
    if (!s) return ISIS_BAD_HANDLE;
    if (!header) return ISIS_BAD_ARGUMENT;
    // Zeroed before the guarded part, so a failure still leaves a blank header.
    std::memset(header, 0, ISIS_HEADER_SIZE);
    return guarded(ISIS_NO_MEMORY, [&] {
        // With no master file the path stays empty rather than becoming ".mst".
        std::string path = s->masterPath.empty() ? std::string() : s->masterPath + ".mst";
        // A size of ROOM + 1 lets up to ISIS_HEADER_PATH_ROOM characters plus the ending '\0' fit.
        copyCut(path.c_str(), header + ISIS_HEADER_PATH_OFFSET, ISIS_HEADER_PATH_ROOM + 1);
        return 0;
    });
}

int32_t IsisTrmReadMap(int32_t space, int32_t slot, char* term) {
    std::int32_t error = 0;
    Space* s = termSlotOf(space, slot, &error);
    if (!s) return error;
    if (!term) return ISIS_BAD_ARGUMENT;
    return guarded(ISIS_NO_MEMORY, [&] {
        // The key is zero-filled and cut to VESKO_TERM_SIZE - 1 characters; find moves the reader
        // and leaves the term it reached in key.
        char key[VESKO_TERM_SIZE] = {};
        copyCut(term, key, VESKO_TERM_SIZE);
        std::int32_t moved = s->terms->find(key);
        // The caller's buffer gets the term reached, cut to ISIS_TERM_SIZE - 1 characters, so it
        // must hold ISIS_TERM_SIZE bytes.
        copyCut(key, term, ISIS_TERM_SIZE);
        return afterMove(s, moved, term);
    });
}

int32_t IsisTrmReadNext(int32_t space, int32_t slot, char* term) {
    std::int32_t error = 0;
    Space* s = termSlotOf(space, slot, &error);
    if (!s) return error;
    if (!term) return ISIS_BAD_ARGUMENT;
    return guarded(ISIS_NO_MEMORY, [&] {
        char key[VESKO_TERM_SIZE] = {};
        std::int32_t moved = s->terms->next(key);
        copyCut(key, term, ISIS_TERM_SIZE);
        return afterMove(s, moved, term);
    });
}

int32_t IsisTrmPostingMap(int32_t space, int32_t slot, int32_t first, int32_t count, int32_t* postings) {
    std::int32_t error = 0;
    Space* s = termSlotOf(space, slot, &error);
    if (!s) return error;
    // first counts from 1 and count may be 0, which copies nothing.
    if (!postings || first < 1 || count < 0) return ISIS_BAD_ARGUMENT;
    return guarded(ISIS_NO_MEMORY, [&] {
        const std::vector<TermPosting>* all = currentPostings(s);
        if (!all) return ISIS_READ_ERROR;
        std::int32_t copied = 0;
        // Each posting fills five of its ISIS_POSTING_WORDS words, the first being its 1-based
        // position. Example: first 2, count 5 and three postings copy positions 2 and 3 and return
        // 2.
        for (std::size_t i = static_cast<std::size_t>(first - 1); i < all->size() && copied < count; ++i, ++copied) {
            int32_t* words = postings + static_cast<std::size_t>(copied) * ISIS_POSTING_WORDS;
            const TermPosting& p = (*all)[i];
            words[0] = static_cast<int32_t>(i + 1);
            words[1] = p.mfn;
            words[2] = p.tag;
            words[3] = p.occurrence;
            words[4] = p.word;
        }
        return copied;
    });
}

int32_t IsisTrmMfnMap(int32_t space, int32_t slot, int32_t first, int32_t count, int32_t* mfns) {
    std::int32_t error = 0;
    Space* s = termSlotOf(space, slot, &error);
    if (!s) return error;
    if (!mfns || first < 1 || count < 0) return ISIS_BAD_ARGUMENT;
    return guarded(ISIS_NO_MEMORY, [&] {
        const std::vector<TermPosting>* all = currentPostings(s);
        if (!all) return ISIS_READ_ERROR;
        std::int32_t copied = 0;
        // A first past the last posting copies nothing and returns 0.
        for (std::size_t i = static_cast<std::size_t>(first - 1); i < all->size() && copied < count; ++i)
            mfns[copied++] = (*all)[i].mfn;
        return copied;
    });
}

int32_t IsisRecRead(int32_t space, int32_t shelf, int32_t mfn) {
    std::int32_t error = 0;
    // needRecord is false because this call is what loads a record.
    MstHandle* h = shelfOf(space, shelf, &error, false);
    if (!h) return error;
    std::int32_t result = isisrecord(h, mfn);
    Space* s = spaceOf(space);
    // Any other result clears the flag, so field calls on this shelf fail with ISIS_NO_RECORD
    // until a read succeeds.
    if (result == VESKO_OK || result == VESKO_LOGICALLY_DELETED) s->loaded[shelf] = true;
    else s->loaded[shelf] = false;
    return result;
}

int32_t IsisRecFieldOcc(int32_t space, int32_t shelf, int32_t tag) {
    std::int32_t error = 0;
    MstHandle* h = shelfOf(space, shelf, &error);
    return h ? isisnocc(h, tag) : error;
}

int32_t IsisRecField(int32_t space, int32_t shelf, int32_t tag, int32_t occ, char* buffer, int32_t size) {
    std::int32_t error = 0;
    MstHandle* h = shelfOf(space, shelf, &error);
    if (!h) return error;
    if (!buffer || size < 1) return ISIS_BAD_ARGUMENT;
    std::int32_t index = isisfieldn(h, tag, occ);
    // Index 0 means the occurrence does not exist; the buffer is emptied and -1 returned.
    if (index == 0) {
        buffer[0] = '\0';
        return -1;
    }
    return copyCut(isisfield(h, index, nullptr), buffer, size);
}

int32_t IsisRecSubField(int32_t space, int32_t shelf, int32_t tag, int32_t occ, const char* code, char* buffer,
                        int32_t size) {
    std::int32_t error = 0;
    MstHandle* h = shelfOf(space, shelf, &error);
    if (!h) return error;
    if (!buffer || size < 1 || !code || code[0] == '\0') return ISIS_BAD_ARGUMENT;
    // Emptied first so the -1 result also leaves an empty buffer.
    buffer[0] = '\0';
    std::int32_t index = isisfieldn(h, tag, occ);
    if (index == 0) return -1;
    // Only the first character of code is used, passed as a one-code string.
    const char codes[2] = {code[0], '\0'};
    return copyCut(isisfield(h, index, codes), buffer, size);
}

int32_t IsisRecControlMap(int32_t space, int32_t* control) {
    std::int32_t error = 0;
    // Uses shelf 0 and needs no loaded record, only an open master file.
    MstHandle* h = shelfOf(space, 0, &error, false);
    if (!h) return error;
    if (!control) return ISIS_BAD_ARGUMENT;
    // A negative result stops the call before any control bytes are copied.
    if (isismaxmfn(h) < 0) return ISIS_READ_ERROR;
    // Copies ISIS_CONTROL_SIZE / 4 words, each read as 32 bits from its own 4-byte position.
    for (int word = 0; word < ISIS_CONTROL_SIZE / 4; ++word) control[word] = getI32(h->control + 4 * word);
    return 0;
}

int32_t IsisRecLeaderMap(int32_t space, int32_t shelf, int32_t* leader) {
    std::int32_t error = 0;
    MstHandle* h = shelfOf(space, shelf, &error);
    if (!h) return error;
    if (!leader) return ISIS_BAD_ARGUMENT;
    const unsigned char* l = h->record_area;
    // The 16-bit leader fields are widened to 32 bits; positions 2 and 4 are always written as 0.
    const std::int32_t words[ISIS_LEADER_WORDS] = {
        getI32(l + kLeaderMfn), getI16(l + kLeaderRecordLength), 0, getI16(l + kLeaderBase), 0,
        getI16(l + kLeaderFieldCount), getI16(l + kLeaderStatus)};
    std::memcpy(leader, words, sizeof words);
    return 0;
}

int32_t IsisRecDirMap(int32_t space, int32_t shelf, int32_t first, int32_t count, int32_t* directory) {
    std::int32_t error = 0;
    MstHandle* h = shelfOf(space, shelf, &error);
    if (!h) return error;
    if (!directory || first < 1 || count < 0) return ISIS_BAD_ARGUMENT;
    const std::int32_t fields = isisnfields(h);
    std::int32_t copied = 0;
    // Three words per entry: tag, position, length, read from the directory that follows the
    // leader. Example: first 1, count 2 and five fields copy entries 1 and 2.
    for (std::int32_t i = first; i <= fields && copied < count; ++i, ++copied) {
        const unsigned char* entry = h->record_area + kLeaderSize + (i - 1) * kEntrySize;
        directory[3 * copied] = getI16(entry + kEntryTag);
        directory[3 * copied + 1] = getI16(entry + kEntryPos);
        directory[3 * copied + 2] = getI16(entry + kEntryLen);
    }
    return copied;
}

int32_t IsisRecFieldN(int32_t space, int32_t shelf, int32_t n, char* buffer, int32_t size) {
    std::int32_t error = 0;
    MstHandle* h = shelfOf(space, shelf, &error);
    if (!h) return error;
    if (!buffer || size < 1) return ISIS_BAD_ARGUMENT;
    // Numbers outside 1 to the field count give -1 and an empty buffer.
    if (n < 1 || n > isisnfields(h)) {
        buffer[0] = '\0';
        return -1;
    }
    return copyCut(isisfield(h, n, nullptr), buffer, size);
}

int32_t IsisSrcSearch(int32_t space, int32_t slot, const char* query, int32_t* header) {
    std::int32_t error = 0;
    Space* s = termSlotOf(space, slot, &error);
    if (!s) return error;
    if (!query || !header) return ISIS_BAD_ARGUMENT;
    Application* app = applicationOf(s->app);
    // The header and the previous result are emptied before the search, so any failure leaves both
    // empty.
    std::memset(header, 0, ISIS_SEARCH_HEADER_SIZE);
    app->lastResult.clear();
    const std::int32_t found = guarded(ISIS_NO_MEMORY, [&] {
        FileIdentity identity = fileIdentity(s->invertedPath + ".cnt");
        // The reader is reopened when there is none, when the control file cannot be identified,
        // or when its identity changed since the last open.
        if (!s->searchTerms || identity.empty() || identity != s->searchTermsIdentity) {
            s->searchTerms = openTerms(s->invertedPath);
            s->searchTermsIdentity = std::move(identity);
        }
        if (!s->searchTerms) return ISIS_READ_ERROR;
        TermReaderSource terms(*s->searchTerms);
        std::string why;
        // The reason for a malformed query is dropped; only ISIS_BAD_QUERY reaches the caller.
        QueryResult result = runQuery(query, terms, &app->lastResult, &why);
        if (result == QueryResult::Malformed) return ISIS_BAD_QUERY;
        if (result != QueryResult::Ok) return ISIS_READ_ERROR;
        return static_cast<int32_t>(app->lastResult.size());
    });
    // Clears any partial result left when the guarded part fails midway.
    if (found < 0) {
        app->lastResult.clear();
        return found;
    }
    // Words 1 and 2 both get the count; word 0 stays 0.
    header[1] = header[2] = found;
    return found;
}

// The two unnamed arguments are ignored. first and last are 1-based and inclusive, and last may be
// first - 1 to copy nothing. Example: four results with first 3 and last 10 copy two MFNs.
int32_t IsisSrcMfnMap(int32_t app, int32_t, int32_t, int32_t first, int32_t last, int32_t* mfns) {
    Application* a = applicationOf(app);
    if (!a) return ISIS_BAD_HANDLE;
    if (!mfns || first < 1 || last < first - 1) return ISIS_BAD_ARGUMENT;
    std::int32_t copied = 0;
    for (std::int32_t i = first; i <= last && static_cast<std::size_t>(i) <= a->lastResult.size(); ++i)
        mfns[copied++] = a->lastResult[static_cast<std::size_t>(i - 1)];
    return copied;
}

void isis32_set_message_handler(isis32_message_handler handler) { setMessageHandler(handler); }

}  // extern "C"
