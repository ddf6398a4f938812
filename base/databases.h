// The databases of the run: the catalogue, the parameter files and the two spaces of the
// database library. The first catalogue entry is the searched database (space 1), the
// second the morphology database of the word-form expansion (space 2); further entries
// are read and not opened. A catalogue of one entry opens it alone: space 2 then stays
// empty and word forms are not expanded.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ini_file.h"

namespace veskoudc {

struct Settings;

struct CatalogueEntry {
    std::string name;  // upper-cased; also the stem of the database's file names
    // Filled for entry 1 only, from its parameter file.
    std::string databaseDirectory, masterDirectory, invertedDirectory;
};

struct Databases {
    std::vector<CatalogueEntry> catalogue;
    int32_t application = 0;  // 0 until the library is set up
    int32_t space1 = 0;
    int32_t space2 = 0;
    std::string currentName;  // catalogue entry 1's name
    // Where the search types come from: the [Search] section of entry 1's own INI file
    // (database directory + NAME + ".ini") when it exists, else of the configuration file.
    vesko::IniFile searchTypeSource;

    // Whether openDatabases has opened them (and closeDatabases not yet closed them).
    bool opened() const { return application != 0; }
};

enum class CatalogueStatus { Read, Missing, Empty };

// Reads the catalogue: pairs of lines, a database name and a description that is not
// used, up to the end of the file or a line starting with "*" where a name stands. A last
// name without its description is kept. Names are upper-cased (code page 1251 rules).
CatalogueStatus readCatalogue(const std::string& path, std::vector<std::string>* names);

// The ten directories of a database's parameter file dataDirectory + name + ".PAR":
// lines "N=directory" with N from 1 to 10 (index N - 1; a later line for the same N
// wins). Lines without "=", and lines whose N is not a decimal number from 1 to 10, are
// skipped. Entries that no line sets hold the data directory; every entry is then
// completed by normalizePath. Without the file, all ten are the data directory.
std::array<std::string, 10> readParameterFile(const std::string& dataDirectory, const std::string& name,
                                              const std::string& workingDirectory);

// N of a parameter-file line "N=directory", given the text before its "=": a decimal number
// from 1 to 10 with blanks around it allowed; 0 for any other text (the line is skipped).
int parameterLineNumber(std::string_view textBeforeEquals);

enum class OpeningStatus { Opened, CatalogueMissing, CatalogueEmpty, PathTooLong };
struct OpeningResult {
    OpeningStatus status;
    std::string path;  // the catalogue, or the path that is too long
};

// Reads the catalogue (the data directory followed by "DBNNAMECAT", the file of the
// settings' language as languageFile finds it) and opens its first two databases through the database library
// (an application, spaces 1 and 2 with three record shelves each) and picks the search
// type source. A missing or empty catalogue, or a path longer than the system takes,
// stops before anything is opened. Databases whose files do not open report nothing: they
// simply have no records and no terms.
OpeningResult openDatabases(const Settings& settings, Databases* databases);

// Releases space 1 and the application (with space 2). Safe when nothing was opened.
void closeDatabases(Databases* databases);

}  // namespace veskoudc
