// The shared library as callers load it: its exports by name, and its own memcpy and
// memcmp, which must never stand in for the C library's.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class LibraryExports : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("VESKO_BIN");
        ASSERT_NE(bin, nullptr) << "VESKO_BIN names the build's bin directory";
        library = dlopen((std::string(bin) + "/../lib/libvesko32.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
    }
    void TearDown() override {
        if (library) dlclose(library);
    }
    void* library = nullptr;
};

TEST_F(LibraryExports, ExportsTheEngineFunctionsByName) {
    for (const char* name : {"isisinitmst", "isisclosemst", "isisrecord", "isismfn", "isismaxmfn", "isisfieldn",
                             "isisfield", "isisnfields", "isisnocc", "isisfldtag", "isisfldadd", "isisfldrep",
                             "isisnewrec", "changemfn", "refrecord", "reffield", "isisrecdump", "ucdos", "otrez",
                             "otrezp", "windos", "windosp", "doswin", "doswinp", "repdelimp", "memtoint",
                             "convisisdate", "maskcompare", "mycomparestr", "delsubfield", "getsubfield", "deleol",
                             "vesko_text_new", "vesko_text_addref", "vesko_text_release", "vesko_text_length",
                             "vesko_set_message_handler"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    EXPECT_EQ(dlsym(library, "_ZN5vesko8dosToWinEh"), nullptr);  // internals stay hidden
}

TEST_F(LibraryExports, OwnMemcpyAndMemcmpUnderTheirVersion) {
    using Copy = void (*)(void*, const void*, int32_t);
    using Compare = int32_t (*)(const void*, const void*, int32_t);
    auto copy = reinterpret_cast<Copy>(dlvsym(library, "memcpy", "VESKO32_1.0"));
    auto compare = reinterpret_cast<Compare>(dlvsym(library, "memcmp", "VESKO32_1.0"));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(compare, nullptr);
    // An unversioned look-up does not find them: nobody binds to them by accident.
    EXPECT_NE(dlsym(library, "memcpy"), reinterpret_cast<void*>(copy));

    char up[] = "0123456789ab";
    copy(up + 1, up, 10);  // overlapping, destination above: copied from the end
    EXPECT_STREQ(up, "00123456789b");
    char down[] = "0123456789ab";
    copy(down, down + 1, 10);
    EXPECT_STREQ(down, "123456789aab");
    char same[] = "xyz";
    copy(same, "abc", 0);
    copy(same, "abc", -4);
    EXPECT_STREQ(same, "xyz");

    struct { const char* a; const char* b; int32_t n; int32_t expected; } rows[] = {
        {"abc", "abd", 3, -1}, {"abd", "abc", 3, 1}, {"abc", "abd", 2, 0}, {"a", "b", 0, 0}, {"a", "b", -1, 0},
        {"\xFF", "\x01", 1, 1},  // bytes compare unsigned
    };
    for (auto& row : rows) EXPECT_EQ(compare(row.a, row.b, row.n), row.expected) << row.a << " " << row.b;
}

}  // namespace
