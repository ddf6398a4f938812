/*
 * Turns the catalogue and each database's parameter file into open library spaces. openDatabases
 * reads the catalogue with readCatalogue and checks path lengths against PATH_MAX for the first
 * two names. Only after that does it create the library application and its two spaces. The first
 * name's parameter directories are opened in space 1 and kept in the Databases value; the second's
 * are opened in space 2. closeDatabases releases the handles that openDatabases created and zeroes
 * them.
 */
#include "base/databases.h"

#include <climits>

#include "codepage.h"
#include "isis32.h"
#include "shared_file.h"
#include "base/text_helpers.h"
#include "base/messages.h"
#include "base/settings.h"

namespace veskoudc {

CatalogueStatus readCatalogue(const std::string& path, std::vector<std::string>* names) {
    // The output is cleared first, so a missing file also leaves it empty.
    names->clear();
    std::string text;
    if (!vesko::readWholeFile(path, &text)) return CatalogueStatus::Missing;
    const std::vector<std::string> lines = splitLines(text);
    // Names sit on even-indexed lines and descriptions on the odd ones, which are never read. For
    // "udc\nClassification\n*****\nMORPH", index 0 gives UDC and index 2 stops the loop, so MORPH
    // is never reached.
    for (size_t i = 0; i < lines.size(); i += 2) {
        // A "*" is checked only on name lines; a description that starts with "*" is stepped over
        // like any other.
        if (!lines[i].empty() && lines[i][0] == '*') break;
        std::string name = lines[i];
        vesko::upper1251(name.data(), name.size());
        names->push_back(std::move(name));
    }
    // A file that exists but yields no name (empty, or "*" on its first line) is Empty, not
    // Missing.
    return names->empty() ? CatalogueStatus::Empty : CatalogueStatus::Read;
}

int parameterLineNumber(std::string_view textBeforeEquals) {
    const std::optional<int> n = decimalNumber(trimBlanks(textBeforeEquals), 4);
    // Anything outside 1..10 maps to 0, which readParameterFile takes as "skip the line": "11" and
    // "0" both give 0, and " 1 " gives 1 after trimming.
    return n && *n >= 1 && *n <= 10 ? *n : 0;
}

std::array<std::string, 10> readParameterFile(const std::string& dataDirectory, const std::string& name,
                                              const std::string& workingDirectory) {
    std::array<std::string, 10> entries;
    // Every slot starts as the data directory, so unset numbers, or a missing .PAR file, still
    // name a directory.
    entries.fill(dataDirectory);
    std::string text;
    if (!vesko::readWholeFile(dataDirectory + name + ".PAR", &text)) return entries;
    for (const std::string& line : splitLines(text)) {
        size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const int n = parameterLineNumber(std::string_view(line).substr(0, equals));
        // Only the first "=" splits, so a directory may itself contain "="; a repeated number
        // overwrites the earlier slot.
        if (n > 0) entries[static_cast<size_t>(n - 1)] = line.substr(equals + 1);
    }
    // Normalizing covers the defaults as well; an empty value such as "10=" becomes the working
    // directory.
    for (std::string& entry : entries) entry = normalizePath(entry, workingDirectory);
    return entries;
}

namespace {
bool tooLong(const std::string& path) { return path.size() >= PATH_MAX; }

// Opens a catalogue entry's files in space and returns its ten directories. Paths go to
// the library as the file system's bytes, unconverted.
std::array<std::string, 10> openEntry(const Settings& settings, int32_t space, const std::string& name) {
    auto directories = readParameterFile(settings.dataDirectory, name, settings.workingDirectory);
    // Slot 2 (index 1) holds the master directory and slot 3 (index 2) the inverted one; the name
    // is appended with no separator in between.
    IsisSpaMf(space, (directories[1] + name).c_str());
    IsisSpaIf(space, (directories[2] + name).c_str());
    return directories;
}
}  // namespace

OpeningResult openDatabases(const Settings& settings, Databases* databases) {
    const std::string cataloguePath = languageFile(
        settings.dataDirectory + settings.configuration.readString("Main", "DBNNAMECAT", "dbnam3.mnu"), settings.language);
    // Every early return in this function comes before IsisAppNew, so a failure leaves the handles
    // at 0 and opened() false.
    if (tooLong(cataloguePath)) return {OpeningStatus::PathTooLong, cataloguePath};
    std::vector<std::string> names;
    switch (readCatalogue(cataloguePath, &names)) {
        case CatalogueStatus::Missing:
            return {OpeningStatus::CatalogueMissing, cataloguePath};
        case CatalogueStatus::Empty:
            return {OpeningStatus::CatalogueEmpty, cataloguePath};
        case CatalogueStatus::Read:
            break;
    }
    // Every path that the library will be given must fit the system first.
    for (size_t i = 0; i < names.size() && i < 2; ++i) {
        auto directories = readParameterFile(settings.dataDirectory, names[i], settings.workingDirectory);
        for (const std::string& directory : directories) {
            if (tooLong(directory + names[i] + ".ini")) return {OpeningStatus::PathTooLong, directory + names[i]};
        }
    }
    // The catalogue is replaced only after all checks pass; descriptions are not kept.
    databases->catalogue.clear();
    for (std::string& name : names) databases->catalogue.push_back({std::move(name), {}, {}, {}});

    databases->application = IsisAppNew();
    IsisAppDebug(databases->application, 17);
    if (!settings.upperCaseTablePath.empty()) {
        IsisAppUcTab(databases->application, ("@" + settings.upperCaseTablePath).c_str());
    }
    if (!settings.alphabetTablePath.empty()) {
        IsisAppAcTab(databases->application, ("@" + settings.alphabetTablePath).c_str());
    }
    databases->space1 = IsisSpaNew(databases->application);
    databases->space2 = IsisSpaNew(databases->application);
    IsisSpaRecShelves(databases->space1, 3);
    IsisSpaRecShelves(databases->space2, 3);

    // catalogue[0] exists because an empty catalogue returned CatalogueEmpty above.
    CatalogueEntry& first = databases->catalogue[0];
    databases->currentName = first.name;
    auto directories = openEntry(settings, databases->space1, first.name);
    // Slot 10 (index 9) is the database directory, where the entry's own INI file is looked for
    // below.
    first.databaseDirectory = directories[9];
    first.masterDirectory = directories[1];
    first.invertedDirectory = directories[2];
    // The second entry's directories are not stored. With a single entry, space 2 is created but
    // nothing is opened in it.
    if (databases->catalogue.size() > 1) openEntry(settings, databases->space2, databases->catalogue[1].name);

    auto ownIni = vesko::IniFile::open(first.databaseDirectory + first.name + ".ini");
    // Without entry 1's own INI file, the search types come from a copy of the whole
    // configuration.
    databases->searchTypeSource = ownIni ? std::move(*ownIni) : settings.configuration;
    return {OpeningStatus::Opened, {}};
}

void closeDatabases(Databases* databases) {
    if (databases->space1) IsisSpaDelete(databases->space1);
    if (databases->application) IsisAppDelete(databases->application);
    // Zeroing all three handles makes opened() false and lets a second call skip both deletes.
    databases->space1 = databases->space2 = databases->application = 0;
}

}  // namespace veskoudc
