// Exports of libvesko32.so that only the shared library has: its message handler and
// its own memcpy and memcmp. These two carry the non-default version VESKO32_1.0 (see
// vesko32.map) so that no program or library ever binds the C library's functions of
// the same names to them; callers reach them with dlvsym.
#include <cstdint>

#include "message.h"
#include "vesko32.h"

extern "C" {

VESKO_API void vesko_set_message_handler(vesko_message_handler handler) { vesko::setMessageHandler(handler); }

VESKO_API void vesko32_memcpy(void* dst, const void* src, std::int32_t n) {
    auto* d = static_cast<unsigned char*>(dst);
    auto* s = static_cast<const unsigned char*>(src);
    if (n <= 0 || d == s) return;
    if (s < d) {
        for (std::int32_t i = n; i-- > 0;) d[i] = s[i];  // from the end: the areas may overlap
    } else {
        for (std::int32_t i = 0; i < n; ++i) d[i] = s[i];
    }
}

VESKO_API std::int32_t vesko32_memcmp(const void* a, const void* b, std::int32_t n) {
    auto* x = static_cast<const unsigned char*>(a);
    auto* y = static_cast<const unsigned char*>(b);
    for (std::int32_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

}  // extern "C"

__asm__(".symver vesko32_memcpy, memcpy@VESKO32_1.0");
__asm__(".symver vesko32_memcmp, memcmp@VESKO32_1.0");
