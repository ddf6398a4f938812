// Module flexwin, its normalizer: the export DERIVO of libvesko32, over code page 1251 text.
#include "ending_normalizer.h"
#include "export_guard.h"
#include "vesko32.h"

extern "C" VESKO_API int32_t DERIVO(const unsigned char* word) {
    return vesko::guarded(0, [&] { return vesko::normalizer::endingCut(word, vesko::normalizer::kCodePage1251); });
}
