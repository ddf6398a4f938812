// Module flexwin, its normalizer: the export DERIVO of libvesko32, over code page 1251 text.
// Like libDerivo's, it takes no memory and nothing in it throws: it needs no guard.
#include "ending_normalizer.h"
#include "vesko32.h"

extern "C" VESKO_API int32_t DERIVO(const unsigned char* word) {
    return vesko::normalizer::endingCut(word, vesko::normalizer::kCodePage1251);
}
