// The inverted file exports: each is the reader's operation on the handle's own reader
// (term_reader.h), with the choices of the library: keys upper-cased, terms without
// trailing blanks, errors reported to the message handler.
#include "export_guard.h"
#include "term_reader.h"

using vesko::guarded;
using vesko::TermReader;

extern "C" {

VESKO_API TermHandle* isisinitterm(const char* path) {
    return guarded(nullptr, [&] {
        int result = 0;
        auto reader = TermReader::open(path ? path : "", vesko::TermReaderOptions{}, &result);
        return reader ? reader.release()->handle() : nullptr;
    });
}

VESKO_API int32_t isiscloseterm(TermHandle* h) {
    if (h) delete TermReader::of(h);
    return 0;
}

VESKO_API int32_t isisfind(TermHandle* h, char* key) {
    return guarded(VESKO_NO_MEMORY, [&] { return TermReader::of(h)->find(key); });
}

VESKO_API int32_t isisnxtterm(TermHandle* h, char* key) {
    return guarded(VESKO_NO_MEMORY, [&] { return TermReader::of(h)->next(key); });
}

VESKO_API int32_t isisnposts(TermHandle* h) {
    return guarded(VESKO_NO_MEMORY, [&] { return TermReader::of(h)->postingCount(); });
}

VESKO_API int32_t isisnxtpost(TermHandle* h) {
    return guarded(VESKO_NO_MEMORY, [&] { return TermReader::of(h)->nextPosting(); });
}

VESKO_API int32_t isisposting(TermHandle* h, int32_t what) { return TermReader::of(h)->posting(what); }

}  // extern "C"
