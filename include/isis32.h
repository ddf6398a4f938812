/*
 * isis32: the database library that the workstation and the format library use.
 *
 * An application opens spaces, each one database: its master file (records) and its
 * inverted file (terms and postings). A space has three record shelves, each holding
 * one record read by MFN, and term slot 0, a position in the dictionary. Searches in a
 * query language of our own (docs/query-language.md) leave their result with the
 * application.
 *
 * Conventions:
 *   - Handles, shelves, slots, numbers and results are 32-bit integers. Every handle,
 *     shelf, slot and number is checked: a bad one gives ISIS_BAD_HANDLE or
 *     ISIS_BAD_ARGUMENT, never a crash.
 *   - Texts are zero-terminated and cross in the database code page, 866, both ways.
 *     Keys given to the term and search functions are upper-cased by the 1251 rules.
 *   - Buffers with a size argument are never written past that size (the zero byte
 *     included); buffers without one have the size stated at the function.
 *   - Opening a space's files reports nothing: a database that does not open simply has
 *     no records or terms.
 *   - Threads: the library is called from one thread at a time.
 *   - No exception leaves a function: when memory runs out during a call that needs
 *     it, the call gives ISIS_NO_MEMORY (its work undone, its output not to be used).
 *     Nothing on disk decides how much memory is taken: a count read from a file that
 *     is more than the file can hold is a damaged file, ISIS_READ_ERROR.
 */
#ifndef ISIS32_H
#define ISIS32_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ISIS_API __attribute__((visibility("default")))
#else
#define ISIS_API
#endif

#define ISIS_BAD_HANDLE (-100)   /* no such application, space, shelf or term slot */
#define ISIS_NOT_OPEN (-101)     /* the space's master (inverted) file is not open */
#define ISIS_BAD_ARGUMENT (-102) /* a null buffer, a size below 1, a number out of range */
#define ISIS_NO_RECORD (-103)    /* the shelf holds no record */
#define ISIS_BAD_QUERY (-104)    /* the query is malformed */
#define ISIS_READ_ERROR (-105)   /* the inverted file could not be read, or it is damaged */
#define ISIS_NO_MEMORY (-106)    /* memory ran out (or the library failed inside) */

#define ISIS_SHELVES 3
#define ISIS_TERM_SIZE 31           /* a term record: a key of at most 30 bytes and its zero */
#define ISIS_HEADER_SIZE 512        /* IsisSpaHeaderMap: the path stands at byte 132 */
#define ISIS_HEADER_PATH_OFFSET 132
#define ISIS_HEADER_PATH_ROOM 255   /* characters of the path, without its zero */
#define ISIS_CONTROL_SIZE 32        /* IsisRecControlMap: 8 words */
#define ISIS_LEADER_WORDS 7         /* IsisRecLeaderMap */
#define ISIS_SEARCH_HEADER_SIZE 32  /* IsisSrcSearch: 8 words */
#define ISIS_POSTING_WORDS 5        /* IsisTrmPostingMap: 20 bytes a posting */

/* An application handle (above 0), or ISIS_NO_MEMORY. */
ISIS_API int32_t IsisAppNew(void);
/* Releases the application with its spaces and its search result. 0 or ISIS_BAD_HANDLE. */
ISIS_API int32_t IsisAppDelete(int32_t app);
/* Accepted for callers that set them; they change nothing. 0 or ISIS_BAD_HANDLE. */
ISIS_API int32_t IsisAppDebug(int32_t app, int32_t flags);
ISIS_API int32_t IsisAppUcTab(int32_t app, const char* path);
ISIS_API int32_t IsisAppAcTab(int32_t app, const char* path);

/* A new space of the application (above 0), ISIS_BAD_HANDLE or ISIS_NO_MEMORY. */
ISIS_API int32_t IsisSpaNew(int32_t app);
/* Releases the space and closes its files. 0 or ISIS_BAD_HANDLE. */
ISIS_API int32_t IsisSpaDelete(int32_t space);
/* Makes shelves 0 .. count - 1 usable (count 1 to 3; all three are usable from the
 * start). Returns count, or ISIS_BAD_ARGUMENT. */
ISIS_API int32_t IsisSpaRecShelves(int32_t space, int32_t count);
/* Opens the master file of path (directory + database name, without extension) for
 * reading. 0 when it opened; ISIS_NOT_OPEN when not (the space then has no records). */
ISIS_API int32_t IsisSpaMf(int32_t space, const char* path);
/* Opens the inverted file of path. 0 when it opened; ISIS_NOT_OPEN when not. */
ISIS_API int32_t IsisSpaIf(int32_t space, const char* path);
/* Fills header (ISIS_HEADER_SIZE bytes, zeros elsewhere) with the master file's path
 * (path + ".mst", at most 255 characters) at byte 132. 0 or a negative code. */
ISIS_API int32_t IsisSpaHeaderMap(int32_t space, char* header);

/* Term slot 0 of a space. term: ISIS_TERM_SIZE bytes. */
/* Positions the slot at the first term not below the key in term (upper-cased, cut to
 * 30 bytes) and puts that term into term (empty when none). Returns its number of
 * postings, 0 when there is no such term, or a negative code. */
ISIS_API int32_t IsisTrmReadMap(int32_t space, int32_t slot, char* term);
/* Moves to the next term and puts it into term; results as IsisTrmReadMap. */
ISIS_API int32_t IsisTrmReadNext(int32_t space, int32_t slot, char* term);
/* Copies postings first .. first + count - 1 (from 1) of the current term into postings,
 * ISIS_POSTING_WORDS words each: 0 the posting's number, 1 MFN, 2 tag, 3 occurrence,
 * 4 word number. Returns the number copied (fewer at the end), or a negative code:
 * ISIS_READ_ERROR when the term's postings cannot all be read (a damaged postings
 * file), and then nothing is copied. */
ISIS_API int32_t IsisTrmPostingMap(int32_t space, int32_t slot, int32_t first, int32_t count, int32_t* postings);
/* Copies the MFNs of postings first .. first + count - 1 of the current term into mfns.
 * Returns the number copied, or a negative code as IsisTrmPostingMap. */
ISIS_API int32_t IsisTrmMfnMap(int32_t space, int32_t slot, int32_t first, int32_t count, int32_t* mfns);

/* Reads record mfn onto the shelf. 0 active; 1 logically deleted (on the shelf all the
 * same); 2 physically deleted, -1 no such MFN, -3 damaged, -4 read error (the shelf then
 * holds no record); or ISIS_BAD_HANDLE, ISIS_NOT_OPEN. */
ISIS_API int32_t IsisRecRead(int32_t space, int32_t shelf, int32_t mfn);
/* The number of occurrences of tag in the shelf's record, or a negative code. */
ISIS_API int32_t IsisRecFieldOcc(int32_t space, int32_t shelf, int32_t tag);
/* Copies occurrence occ of tag, cut to size - 1 characters, and its zero into buffer.
 * Returns the length copied; -1 (buffer emptied) when there is no such field. */
ISIS_API int32_t IsisRecField(int32_t space, int32_t shelf, int32_t tag, int32_t occ, char* buffer, int32_t size);
/* As IsisRecField for the subfield named by code (its first character; upper case
 * tried first). Returns the length copied: below 1 when the subfield is absent or empty. */
ISIS_API int32_t IsisRecSubField(int32_t space, int32_t shelf, int32_t tag, int32_t occ, const char* code,
                                 char* buffer, int32_t size);
/* Reads the control record afresh into control (ISIS_CONTROL_SIZE bytes): word 1 is the
 * next MFN, one more than the highest. 0 or a negative code. */
ISIS_API int32_t IsisRecControlMap(int32_t space, int32_t* control);
/* Fills leader (ISIS_LEADER_WORDS words): 0 MFN, 1 record length, 2 0, 3 base,
 * 4 0, 5 number of fields, 6 status. 0 or a negative code. */
ISIS_API int32_t IsisRecLeaderMap(int32_t space, int32_t shelf, int32_t* leader);
/* Copies directory entries first .. first + count - 1 (from 1), three words each (tag,
 * position, length), into directory. Returns the number copied, or a negative code. */
ISIS_API int32_t IsisRecDirMap(int32_t space, int32_t shelf, int32_t first, int32_t count, int32_t* directory);
/* Copies the text of the n-th field in directory order as IsisRecField does. */
ISIS_API int32_t IsisRecFieldN(int32_t space, int32_t shelf, int32_t n, char* buffer, int32_t size);

/* Runs query on the space's inverted file (slot 0). The result replaces the
 * application's last one. header (ISIS_SEARCH_HEADER_SIZE bytes): word 1 and word 2 the
 * number of records found. Returns that number (0 when none), ISIS_BAD_QUERY for a
 * malformed query (the result is then empty), or another negative code. */
ISIS_API int32_t IsisSrcSearch(int32_t space, int32_t slot, const char* query, int32_t* header);
/* Copies the MFNs at positions first .. last (from 1) of the application's last search
 * result, ascending, into mfns. Returns the number copied, or a negative code. */
ISIS_API int32_t IsisSrcMfnMap(int32_t app, int32_t reserved1, int32_t reserved2, int32_t first, int32_t last,
                               int32_t* mfns);

/* The library reports nothing itself; this handler exists for symmetry with vesko32 and
 * receives any message that a future operation shows (caption and text in code page
 * 1251). Null restores the default, one UTF-8 line on standard error. */
typedef void (*isis32_message_handler)(const char* caption, const char* text);
ISIS_API void isis32_set_message_handler(isis32_message_handler handler);

#ifdef __cplusplus
}
#endif

#endif /* ISIS32_H */
