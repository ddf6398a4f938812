// Shared text: a reference-counted, length-prefixed, zero-terminated byte string.
// The pointer handed out is the first character; the 8 bytes before it hold the
// reference count and the length, both 32-bit.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "vesko32.h"

namespace {

struct TextHeader {
    std::atomic<std::int32_t> references;
    std::int32_t length;
};
static_assert(sizeof(TextHeader) == 8, "shared text keeps 8 bytes before its first character");

TextHeader* headerOf(const char* text) {
    return reinterpret_cast<TextHeader*>(const_cast<char*>(text) - sizeof(TextHeader));
}

}  // namespace

extern "C" {

char* vesko_text_new(const char* bytes, int32_t length) {
    if (length <= 0) return nullptr;
    void* block = std::malloc(sizeof(TextHeader) + static_cast<std::size_t>(length) + 1);
    if (!block) return nullptr;
    TextHeader* header = new (block) TextHeader{{1}, length};
    char* text = reinterpret_cast<char*>(header + 1);
    if (bytes) std::memcpy(text, bytes, static_cast<std::size_t>(length));
    else std::memset(text, 0, static_cast<std::size_t>(length));
    text[length] = '\0';
    return text;
}

char* vesko_text_addref(char* text) {
    if (text) headerOf(text)->references.fetch_add(1, std::memory_order_relaxed);
    return text;
}

void vesko_text_release(char* text) {
    if (!text) return;
    TextHeader* header = headerOf(text);
    if (header->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        header->~TextHeader();
        std::free(header);
    }
}

int32_t vesko_text_length(const char* text) { return text ? headerOf(text)->length : 0; }

}  // extern "C"
