// DERIVO of libDerivo (code page 866), in a process that loads libDerivo alone.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "codepage.h"
#include "edge_cases.h"

namespace vesko::normalizer::testing {
namespace {

using Derivo = std::int32_t (*)(const unsigned char*);

// Each test opens libDerivo.so from VESKO_BIN/../lib itself: RTLD_NOW makes a missing symbol fail
// the open here rather than at the first call, and RTLD_LOCAL keeps the library's symbols out of
// later lookups by other objects.
class DerivoLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("VESKO_BIN");
        ASSERT_NE(bin, nullptr) << "VESKO_BIN names the build's bin directory";
        library = dlopen((std::string(bin) + "/../lib/libDerivo.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        derivo = reinterpret_cast<Derivo>(dlsym(library, "DERIVO"));
        ASSERT_NE(derivo, nullptr);
    }
    void TearDown() override {
        // Google Test calls TearDown even after an assertion in SetUp failed, so the handle may
        // still be null here.
        if (library) dlclose(library);
    }
    // Converts UTF-8 to code page 866; a failed conversion is a non-fatal failure, and the test
    // goes on with the text as it stands.
    static std::string dos(const char* utf8) {
        std::string text;
        EXPECT_TRUE(utf8ToDos(utf8, &text)) << utf8;
        return text;
    }
    void* library = nullptr;
    Derivo derivo = nullptr;
};

TEST_F(DerivoLibrary, IsTheOnlyNormalizerInTheProcess) {
    EXPECT_FALSE(processHasLoaded("libvesko32"));
    Dl_info where{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(derivo), &where), 0);
    EXPECT_NE(std::string(where.dli_fname).find("libDerivo.so"), std::string::npos) << where.dli_fname;
    EXPECT_EQ(dlsym(library, "_ZN5vesko10normalizer12kCodePage866E"), nullptr);  // internals stay hidden
}

TEST_F(DerivoLibrary, EdgeCases) {
    for (const EdgeCase& row : kEdgeCases) {
        bool unchanged = false;
        EXPECT_EQ(callCounted(derivo, dos(row.word), &unchanged), row.derivo) << row.word;
        EXPECT_TRUE(unchanged) << row.word;
    }
}

// The buffer holds all of КНИГАМИ but the length byte says 5, so only КНИГА counts and its А cuts
// 1; reading on into the МИ would give 3.
TEST_F(DerivoLibrary, ReadsOnlyTheCountedCharacters) {
    std::string word = dos("КНИГАМИ");
    std::string counted = std::string(1, '\5') + word;  // the length byte counts "КНИГА"
    EXPECT_EQ(derivo(reinterpret_cast<const unsigned char*>(counted.data())), 1);
    EXPECT_EQ(derivo(nullptr), 0);
}

TEST_F(DerivoLibrary, LongWordsKeepTheirTail) {
    bool unchanged = false;
    // 255 characters, the most a counted text holds; the tail is looked for at the end.
    EXPECT_EQ(callCounted(derivo, std::string(249, dos("Ж")[0]) + dos("ЗДАНИЙ"), &unchanged), 1);
    // Each word is 249 + 6 = 255 letters: ЗДАНИЙ is in the tail list and keeps its И (cut 1),
    // while ЕЙ has no tail rule and cuts 2.
    EXPECT_EQ(callCounted(derivo, std::string(249, dos("Ж")[0]) + dos("ЛИНИЕЙ"), &unchanged), 2);
}

}  // namespace
}  // namespace vesko::normalizer::testing
