// DERIVO of libvesko32 (code page 1251), in a process that loads libvesko32 alone.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "codepage.h"
#include "edge_cases.h"

namespace vesko::normalizer::testing {
namespace {

using Derivo = std::int32_t (*)(const unsigned char*);

// Opens its own copy of libvesko32.so for each test; a failed assertion in SetUp skips the test
// body, and TearDown then closes only a handle that was opened.
class Vesko32Library : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("VESKO_BIN");
        ASSERT_NE(bin, nullptr) << "VESKO_BIN names the build's bin directory";
        library = dlopen((std::string(bin) + "/../lib/libvesko32.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        derivo = reinterpret_cast<Derivo>(dlsym(library, "DERIVO"));
        ASSERT_NE(derivo, nullptr);
    }
    void TearDown() override {
        if (library) dlclose(library);
    }
    // Converts UTF-8 to code page 1251; libvesko32 upper-cases its copy itself, so lower-case rows
    // such as книгами still reach their rule.
    static std::string win(const char* utf8) {
        std::string text;
        EXPECT_TRUE(utf8ToWin1251(utf8, &text)) << utf8;
        return text;
    }
    void* library = nullptr;
    Derivo derivo = nullptr;
};

// dladdr maps DERIVO's address back to its object file, showing that the function came from
// libvesko32.so while no libDerivo is loaded beside it.
TEST_F(Vesko32Library, IsTheOnlyNormalizerInTheProcess) {
    EXPECT_FALSE(processHasLoaded("libDerivo"));
    Dl_info where{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(derivo), &where), 0);
    EXPECT_NE(std::string(where.dli_fname).find("libvesko32.so"), std::string::npos) << where.dli_fname;
    EXPECT_EQ(dlsym(library, "_ZN5vesko10normalizer13kCodePage1251E"), nullptr);  // internals stay hidden
}

// Each row's vesko32 column: ЧАЙ and ДОМ give 0 here because this variant leaves words under four
// letters whole.
TEST_F(Vesko32Library, EdgeCases) {
    for (const EdgeCase& row : kEdgeCases) {
        bool unchanged = false;
        EXPECT_EQ(callCounted(derivo, win(row.word), &unchanged), row.vesko32) << row.word;
        EXPECT_TRUE(unchanged) << row.word;
    }
}

TEST_F(Vesko32Library, ReadsOnlyTheCountedCharacters) {
    std::string word = win("КНИГАМИ");
    std::string counted = std::string(1, '\5') + word;  // the length byte counts "КНИГА"
    EXPECT_EQ(derivo(reinterpret_cast<const unsigned char*>(counted.data())), 1);
    EXPECT_EQ(derivo(nullptr), 0);
}

TEST_F(Vesko32Library, LongWordsKeepTheirTail) {
    bool unchanged = false;
    // 255 characters, the most a counted text holds; the tail is looked for at the end.
    EXPECT_EQ(callCounted(derivo, std::string(249, win("Ж")[0]) + win("ЗДАНИЙ"), &unchanged), 1);
    EXPECT_EQ(callCounted(derivo, std::string(249, win("Ж")[0]) + win("ЛИНИЕЙ"), &unchanged), 2);
}

}  // namespace
}  // namespace vesko::normalizer::testing
