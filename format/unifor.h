// UNIFOR: the universal functions, chosen by the first character of the argument.
// One implementation serves both copies, the format library's (which works on records
// in code page 866 through the outside library) and the engine's (records in 1251);
// their differences are the UniforCopy parameter and what the host supplies.
//
//   selector  format library              engine
//   3         local date and time          -
//   9         text without double quotes   same
//   A         a field or subfield, cut     same (one request for the subfield)
//   B         key of initials (14 at most) same
//   C         ISBN/ISSN check digit: 0/1   same
//   E, F      text before / after blank n  same (n: the digit's value, 0 for a non-digit)
//   M, N      code / text line of a menu   -
//   S         -                            counter in the database handle
//   T         -                            Cyrillic transliterated to Latin
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vesko::format {

enum class UniforCopy { FormatLibrary, Engine };

// The result buffer of every call holds this many bytes; longer results are cut.
constexpr std::size_t kUniforResultSize = 8000;
// A menu file's path (directory and name) is at most this long; a longer one finds nothing.
constexpr std::size_t kMenuPathLimit = 100;

// What UNIFOR needs of the library that calls it.
class UniforHost {
public:
    virtual ~UniforHost() = default;
    // Occurrence occurrence of field tag of the record of the formatting call (not of a
    // record under REF); with code (not 0) the subfield of that code. Empty when absent.
    virtual std::string fieldText(int tag, int occurrence, char code) = 0;
    // The directory of the database's master file, ending with its separator (format
    // library, for menu files); empty when unknown.
    virtual std::string masterFileDirectory() { return {}; }
    // The counter of selector S (engine), kept between calls; null when there is none.
    virtual std::uint32_t* counter() { return nullptr; }
};

// Runs UNIFOR on argument (writable, zero-terminated: the selector is upper-cased and
// M and N upper-case it whole, in place). result (kUniforResultSize bytes) receives the
// result, the empty text for a selector that the copy lacks. occurrence is the calling
// statement's occurrence selector (A without "#").
void unifor(UniforCopy copy, UniforHost& host, int occurrence, char* argument, char* result);

}  // namespace vesko::format
