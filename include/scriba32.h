/*
 * Scriba32: the format library. It turns the record that a caller has put on a record
 * shelf of the outside database library (isis32.h) into display text by a format
 * program, and offers the universal functions (UNIFOR) to formats and to programs.
 *
 * Texts are in the database code page, 866: no conversion happens here, except in
 * DosWin and WinDos. The library keeps nothing between calls; the caller owns every
 * buffer. Calls run on the caller's thread. No exception leaves a function, also not
 * one thrown by an external function: a call that fails inside gives its error result.
 */
#ifndef SCRIBA32_H
#define SCRIBA32_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define SCRIBA32_API __attribute__((visibility("default")))
#else
#define SCRIBA32_API
#endif

/* The buffer of IsisFmtGet: a format text of at most 15999 characters and its zero. */
#define SCRIBA32_FORMAT_SIZE 16000
/* The output buffer of IsisFmtNA: 8000 characters, a line feed for each line break,
 * and the zero byte. Nothing is written past it. */
#define SCRIBA32_OUTPUT_SIZE 16001
/* The result buffer of UNIFOR and of every external function. */
#define SCRIBA32_RESULT_SIZE 8000

/* Loads a format into buffer (SCRIBA32_FORMAT_SIZE bytes). A format argument that begins
 * with "@" names a format file: the rest plus ".pft" (found without regard to case),
 * read line by line: lines end at a carriage return (a line feed after it belongs to
 * the line end), a lone line feed is an ordinary character, character 26 ends the text,
 * lines join with nothing between them, and the text stops at 15999 characters.
 * Returns 0 read from the file; -1 the file does not open (buffer untouched); -2 the
 * argument itself was copied as the format (cut at 15999 characters). */
SCRIBA32_API int32_t IsisFmtGet(char* buffer, const char* formatOrFile);

/* Formats the record on the shelf of space with format into output
 * (SCRIBA32_OUTPUT_SIZE bytes), in lines of lineWidth characters. REF reads onto the
 * shelves from firstReferenceShelf on, one more for each nesting level; L reads term
 * slot termSlot. libraryName names the library of external functions ("&name" calls
 * that library's own export NAME, upper-cased, at most 9 characters, with the first 255
 * characters of its argument): the name itself or lib<name>.so, found without regard
 * to case first beside this library, loaded for each call; null or empty: external
 * calls write nothing. Returns the format's error code, 0 when none; output holds what
 * was written up to the error. 105 when memory runs out: output is then empty. */
SCRIBA32_API int32_t IsisFmtNA(int32_t space, int32_t shelf, const char* format, char* output,
                               int32_t firstReferenceShelf, int32_t termSlot, int32_t lineWidth,
                               const char* libraryName);

/* The universal functions, chosen by the first character of argument (writable: it is
 * upper-cased in place, wholly for M and N):
 *   3 the local date and time as YYMMDDhhmmss      9 text without double quotes
 *   A V tag [^code] [*offset] [.length] [#occ]      a field or subfield of the shelf's record
 *   B text   initials, at most 14                   C text   "0" correct ISBN/ISSN check, else "1"
 *   E n text text before the n-th blank             F n text text after the n-th blank
 *   M name.MNU key / N name.MNU key: the code / text line of the last pair of the menu
 *     file (in the master file's directory; a name leading outside it finds nothing)
 *     whose code line begins with key
 * result: SCRIBA32_RESULT_SIZE bytes, emptied first; results are cut to fit. occurrence:
 * the occurrence for A without "#". Returns 0; -1 when memory runs out (result empty).
 * This is also the form of every external function that formats call. */
SCRIBA32_API int32_t UNIFOR(int32_t space, int32_t shelf, int32_t termSlot, int32_t lineWidth, int32_t occurrence,
                            char* argument, char* result);

/* In place, up to the zero byte: the letters А to я from code page 866 to 1251
 * (bytes 128-175 up by 64, 224-239 up by 16) and back; every other byte, Ё and ё
 * included, stays. Return text. */
SCRIBA32_API char* DosWin(char* text);
SCRIBA32_API char* WinDos(char* text);

#ifdef __cplusplus
}
#endif

#endif /* SCRIBA32_H */
