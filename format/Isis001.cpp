// libScriba32.so: the format library over the outside database library. It formats the
// record that its caller has put on a record shelf, reaches other records, terms and
// the database's directory through libisis32.so, and calls external functions ("&name")
// in a library that the caller names, loaded for each call.
#include <dlfcn.h>
#include <link.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <vector>

#include "codepage.h"
#include "export_guard.h"
#include "format.h"
#include "format_file.h"
#include "isis32.h"
#include "scriba32.h"
#include "unifor.h"

namespace vesko::format {
namespace {

constexpr std::size_t kFieldBufferSize = 8000;   // one field's text as the outside library hands it
constexpr std::size_t kFieldDataLimit = 7999;    // characters of a record view's field data
constexpr std::size_t kExternalInputLimit = 255; // characters of an external function's input

// A shelf's record as the interpreter reads it: its leader, its directory and the texts
// of its fields one after another in directory order.
struct ShelfRecord {
    std::vector<DirectoryEntry> directory;
    std::string data;
    RecordView view;

    void load(std::int32_t space, std::int32_t shelf) {
        std::int32_t leader[ISIS_LEADER_WORDS] = {};
        IsisRecLeaderMap(space, shelf, leader);
        std::int32_t count = std::max(leader[5], 0);
        std::vector<std::int32_t> words(static_cast<std::size_t>(count) * 3);
        std::int32_t got = count > 0 ? IsisRecDirMap(space, shelf, 1, count, words.data()) : 0;
        directory.clear();
        for (std::int32_t i = 0; i < std::max(got, 0); ++i)
            directory.push_back({words[3 * i], words[3 * i + 1], words[3 * i + 2]});
        data.clear();
        std::string field(kFieldBufferSize, '\0');
        for (std::int32_t i = 1; i <= static_cast<std::int32_t>(directory.size()); ++i) {
            if (IsisRecFieldN(space, shelf, i, field.data(), kFieldBufferSize) < 0) continue;
            data.append(field.c_str(), std::min(std::strlen(field.c_str()), kFieldDataLimit - data.size()));
        }
        // Entries are cut to the bytes gathered by RecordView::entryText.
        view = RecordView{leader[0], directory.data(), directory.size(),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()};
    }
};

// Where the library of external functions is looked for first: beside this library.
std::string ownDirectory() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&IsisFmtNA), &info) || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The entry of directory whose name equals name without regard to case, or "".
std::string findInDirectory(const std::string& directory, const std::string& name) {
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return {};
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = directory + entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Loads the caller's library of external functions: the name itself or lib<name>.so,
// found without regard to case in this library's directory, else as the system finds it.
void* loadExternalLibrary(const std::string& name) {
    if (name.empty()) return nullptr;  // dlopen("") would be the program itself
    if (name.find('/') == std::string::npos) {
        const std::string directory = ownDirectory();
        for (const std::string& candidate : {name, "lib" + name + ".so", name + ".so"}) {
            std::string path = findInDirectory(directory, candidate);
            if (!path.empty())
                if (void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
        }
        if (void* library = dlopen(("lib" + name + ".so").c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
    }
    return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// The export `name` of the library itself. dlsym also searches the libraries it depends
// on; a format reaches only what the library it names exports.
void* ownExport(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    link_map* map = nullptr;
    Dl_info info{};
    if (!symbol || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map || !dladdr(symbol, &info) ||
        !info.dli_fname || std::strcmp(info.dli_fname, map->l_name) != 0)
        return nullptr;
    return symbol;
}

using ExternalFunction = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                          char*, char*);

class ShelfRecordSource final : public RecordSource {
public:
    ShelfRecordSource(std::int32_t space, std::int32_t shelf, std::int32_t firstReferenceShelf, std::int32_t termSlot,
                      const char* libraryName)
        : space_(space), shelf_(shelf), firstReferenceShelf_(firstReferenceShelf), termSlot_(termSlot),
          libraryName_(libraryName ? libraryName : "") , hasLibrary_(libraryName != nullptr) {
        std::int32_t control[ISIS_CONTROL_SIZE / 4] = {};
        IsisRecControlMap(space, control);
        maxMfn_ = control[1] - 1;
        current_.load(space, shelf);
    }

    const RecordView& currentRecord() const override { return current_.view; }
    std::int64_t maxMfn() const override { return maxMfn_; }

    // The outermost REF reads onto the first reference shelf, a REF inside it onto the
    // next, and so on.
    const RecordView* openReference(std::int64_t mfn) override {
        std::int32_t shelf = firstReferenceShelf_ + static_cast<std::int32_t>(references_.size());
        if (mfn < 1 || mfn > INT32_MAX || IsisRecRead(space_, shelf, static_cast<std::int32_t>(mfn)) != 0)
            return nullptr;
        references_.push_back(std::make_unique<ShelfRecord>());
        references_.back()->load(space_, shelf);
        return &references_.back()->view;
    }
    void closeReference() override {
        if (!references_.empty()) references_.pop_back();
    }

    std::int64_t firstPostingMfn(std::string_view key) override {
        char term[ISIS_TERM_SIZE] = {};
        std::memcpy(term, key.data(), std::min<std::size_t>(key.size(), ISIS_TERM_SIZE - 1));
        if (IsisTrmReadMap(space_, termSlot_, term) <= 0) return 0;
        std::int32_t mfn = 0;
        return IsisTrmMfnMap(space_, termSlot_, 1, 1, &mfn) == 1 ? mfn : 0;
    }

    std::string fieldText(std::int32_t tag, std::int32_t occurrence, char code) override {
        std::string buffer(kFieldBufferSize, '\0');
        const char codeText[2] = {code, '\0'};
        std::int32_t got = code ? IsisRecSubField(space_, shelf_, tag, occurrence, codeText, buffer.data(),
                                                  kFieldBufferSize)
                                : IsisRecField(space_, shelf_, tag, occurrence, buffer.data(), kFieldBufferSize);
        return got > 0 ? std::string(buffer.c_str()) : std::string();
    }

    // The master file's path up to and including its last separator ("\" or "/"), or
    // the whole path when it has none.
    std::string masterFileDirectory() const override {
        char header[ISIS_HEADER_SIZE] = {};
        if (IsisSpaHeaderMap(space_, header) != 0) return {};
        std::string path(header + ISIS_HEADER_PATH_OFFSET, strnlen(header + ISIS_HEADER_PATH_OFFSET, ISIS_HEADER_PATH_ROOM));
        std::size_t slash = path.find_last_of("\\/");
        return slash == std::string::npos ? path : path.substr(0, slash + 1);
    }

    bool callExternalFunction(std::string_view name, std::string_view input, char* output, std::size_t outputSize,
                              int lineWidth, int selector) override {
        if (!hasLibrary_) return false;
        void* library = loadExternalLibrary(libraryName_);
        if (!library) return false;
        std::unique_ptr<void, int (*)(void*)> closer(library, &dlclose);  // also when memory runs out
        std::string exportName(name.substr(0, 9));
        for (char& c : exportName) c = static_cast<char>(upper1251(static_cast<unsigned char>(c)));
        auto function = reinterpret_cast<ExternalFunction>(ownExport(library, exportName.c_str()));
        if (function) {
            char argument[kExternalInputLimit + 1] = {};
            std::memcpy(argument, input.data(), std::min(input.size(), kExternalInputLimit));
            std::vector<char> result(kUniforResultSize, '\0');
            function(space_, shelf_, termSlot_, lineWidth, selector, argument, result.data());
            result.back() = '\0';  // whatever the function did, the text ends inside the buffer
            std::size_t n = std::min(std::strlen(result.data()), outputSize - 1);
            std::memcpy(output, result.data(), n);
            output[n] = '\0';
        }
        return function != nullptr;
    }

private:
    std::int32_t space_, shelf_, firstReferenceShelf_, termSlot_;
    std::string libraryName_;
    bool hasLibrary_;
    std::int64_t maxMfn_ = 0;
    ShelfRecord current_;
    std::vector<std::unique_ptr<ShelfRecord>> references_;
};

// UNIFOR's access to the record of the call, for the exported UNIFOR.
class ShelfUniforHost final : public UniforHost {
public:
    explicit ShelfUniforHost(ShelfRecordSource& source) : source_(source) {}
    std::string fieldText(int tag, int occurrence, char code) override { return source_.fieldText(tag, occurrence, code); }
    std::string masterFileDirectory() override { return source_.masterFileDirectory(); }

private:
    ShelfRecordSource& source_;
};

}  // namespace
}  // namespace vesko::format

using namespace vesko::format;

extern "C" {

int32_t IsisFmtGet(char* buffer, const char* formatOrFile) {
    return vesko::guarded(-1, [&] {
        switch (loadFormat(formatOrFile, buffer)) {
        case FormatSource::File: return 0;
        case FormatSource::FileNotOpened: return -1;
        case FormatSource::Literal: return -2;
        }
        return -1;
    });
}

int32_t IsisFmtNA(int32_t space, int32_t shelf, const char* format, char* output, int32_t firstReferenceShelf,
                  int32_t termSlot, int32_t lineWidth, const char* libraryName) {
    const int32_t error = vesko::guarded(kErrorNoMemory, [&] {
        ShelfRecordSource source(space, shelf, firstReferenceShelf, termSlot, libraryName);
        return formatRecord(outsideLibraryDialect(), format, source, output, SCRIBA32_OUTPUT_SIZE, lineWidth).error;
    });
    if (error == kErrorNoMemory) output[0] = '\0';
    return error;
}

int32_t UNIFOR(int32_t space, int32_t shelf, int32_t termSlot, int32_t lineWidth, int32_t occurrence, char* argument,
               char* result) {
    (void)termSlot, (void)lineWidth;  // no selector uses them
    const int32_t done = vesko::guarded(-1, [&] {
        ShelfRecordSource source(space, shelf, 1, termSlot, nullptr);
        ShelfUniforHost host(source);
        unifor(UniforCopy::FormatLibrary, host, occurrence, argument, result);
        return 0;
    });
    if (done != 0) result[0] = '\0';
    return done;
}

// Only the 64 letters А to я move between the two code pages here; Ё, ё and everything
// else stay as they are.
char* DosWin(char* text) {
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        if (*p >= 128 && *p <= 175) *p = static_cast<unsigned char>(*p + 64);
        else if (*p >= 224 && *p <= 239) *p = static_cast<unsigned char>(*p + 16);
    }
    return text;
}

char* WinDos(char* text) {
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        if (*p >= 192 && *p <= 239) *p = static_cast<unsigned char>(*p - 64);
        else if (*p >= 240) *p = static_cast<unsigned char>(*p - 16);
    }
    return text;
}

}  // extern "C"
