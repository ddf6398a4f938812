// A library of external functions for the format library's tests. ARGS writes back
// what a format's "&args(...)" call was given. The library depends on libScriba32.so,
// whose UNIFOR a format must not reach by naming this library.
#include <cstdint>
#include <cstdio>

extern "C" __attribute__((visibility("default"))) int32_t ARGS(int32_t space, int32_t shelf, int32_t termSlot,
                                                               int32_t lineWidth, int32_t occurrence, char* input,
                                                               char* result) {
    std::snprintf(result, 8000, "%d/%d/%d/%d/%d/%s", space, shelf, termSlot, lineWidth, occurrence, input);
    return 0;
}
