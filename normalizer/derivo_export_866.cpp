// Module FLEX001: the export of libDerivo, the normalizer over code page 866 text. The
// normalizer reads the caller's word and compiled-in lists only: it takes no memory and
// nothing in it throws, so the export needs no guard (and libDerivo no C++ run time).
#include "derivo.h"
#include "ending_normalizer.h"

extern "C" DERIVO_API int32_t DERIVO(const unsigned char* word) {
    return vesko::normalizer::endingCut(word, vesko::normalizer::kCodePage866);
}
