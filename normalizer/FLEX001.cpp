// Module FLEX001: the export of libDerivo, the normalizer over code page 866 text.
#include "derivo.h"
#include "ending_normalizer.h"
#include "export_guard.h"

extern "C" DERIVO_API int32_t DERIVO(const unsigned char* word) {
    return vesko::guarded(0, [&] { return vesko::normalizer::endingCut(word, vesko::normalizer::kCodePage866); });
}
