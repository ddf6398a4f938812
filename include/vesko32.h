/*
 * vesko32: the database engine library.
 *
 * Opens a database's master file (.mst) with its cross-reference file (.xrf), reads
 * records by MFN into a handle, reads and edits their fields in memory, and offers the
 * small text utilities the engine itself uses.
 *
 * Conventions of every export:
 *   - Plain C functions with the platform's default calling convention.
 *   - Integers are 32-bit signed; truth values are one byte, 1 or 0.
 *   - Record text handed to callers is code page 1251; the files hold code page 866.
 *   - Plain text: a zero-terminated byte string. A returned plain text points into the
 *     handle's own work areas and stays valid until the next call that writes them.
 *   - Shared text: see "Shared text" below. A function that returns shared text hands
 *     the caller a new reference that the caller releases; shared-text arguments are
 *     only read. The null pointer is the empty text.
 *   - Handles: a null handle means that opening failed. The close functions accept a
 *     null handle; every other export expects a valid one.
 *   - Threads: a handle serves one thread at a time; handles share nothing, so
 *     different threads may use different handles. Several processes may open the
 *     same database: files are always opened for shared access.
 *   - Messages: a file that does not open is reported to the message handler
 *     (vesko_set_message_handler) besides the result.
 */
#ifndef VESKO32_H
#define VESKO32_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VESKO_API __attribute__((visibility("default")))
#else
#define VESKO_API
#endif

/* ---------------------------------------------------------------------------
 * Result codes shared by the record functions.
 * ------------------------------------------------------------------------- */
#define VESKO_OK 0
#define VESKO_LOGICALLY_DELETED 1  /* record read; it is marked deleted */
#define VESKO_PHYSICALLY_DELETED 2 /* nothing read: the record is gone or was never stored */
#define VESKO_OUT_OF_RANGE (-1)    /* MFN below 1 or not below next_mfn */
/* The record's pointer, leader or directory contradicts itself or does not fit the
 * handle's areas: more than 247 directory entries, more than 6500 bytes of field data,
 * base other than 18 + 6 x field_count, record_length below base, a directory entry
 * outside the field data, a record in the reference area larger than 8000 bytes, or a
 * pointer into block 0 other than 0 itself. Nothing is read into the area. */
#define VESKO_DAMAGED (-3)
/* A read of the master or cross-reference file failed or ended before the bytes that
 * the file's own structures promise (a truncated file). */
#define VESKO_IO_ERROR (-4)

/* ---------------------------------------------------------------------------
 * Sizes of the handle's fixed work areas.
 * ------------------------------------------------------------------------- */
#define VESKO_RECORD_AREA_SIZE 16002
#define VESKO_DIRECTORY_ROOM 1500   /* leader and directory of the current record */
#define VESKO_FIELD_DATA_ROOM 6500  /* field data of the current record */
#define VESKO_MAX_FIELDS 247        /* (1500 - 18) / 6 */
#define VESKO_FIELD_OUTPUT_SIZE 8001
#define VESKO_REFERENCE_AREA_SIZE 8001
#define VESKO_FORMAT_AREA_SIZE 16000
#define VESKO_NAME_ROOM 10

/* ---------------------------------------------------------------------------
 * The handle of an open master file. Its members stand in this order with natural
 * alignment, so that a caller in any language finds them; callers only read them.
 * ------------------------------------------------------------------------- */
typedef struct MstHandle {
    int32_t mst_file;               /* 1: descriptor of the master file */
    int32_t xrf_file;               /* 2: descriptor of the cross-reference file */
    unsigned char* current_leader;  /* 3: leader the current operation works on (internal) */
    unsigned char* current_entry;   /* 4: current directory entry (internal) */
    unsigned char control[32];      /* 5: copy of the control record */
    unsigned char* record_area;     /* 6: 16002 bytes: leader and directory (0..1499), field
                                       data (1500..8000), field output area (8001..16001) */
    char* field_data;               /* 7: record_area + 1500, code page 1251, zero-terminated */
    unsigned char* reference_area;  /* 8: 8001 bytes: a whole second record */
    char* field_output;             /* 9: record_area + 8001 */
    char* format_area1;             /* 10: 16000 bytes, output of the formatting exports */
    char* format_area2;             /* 11: 16000 bytes, formatting work area */
    unsigned char database_name[11];/* 12: length byte and up to 10 characters */
    unsigned char format_name[11];  /* 13: length byte and up to 10 characters */
    uint32_t format_counter;        /* 14: counter of the formatting functions */
    /* Members past this point are private to the library. */
    int32_t access_mode;            /* mode given to isisinitmst */
    int32_t quiet;                  /* 1: report nothing to the message handler */
    int32_t field_data_length;      /* bytes of field data in the record area */
} MstHandle;

/* ---------------------------------------------------------------------------
 * Shared text: a pointer to the first character of a zero-terminated byte string; the
 * 8 bytes before it hold a 32-bit reference count and a 32-bit length. The null pointer
 * is the empty text. Create and release shared text only through these functions.
 * ------------------------------------------------------------------------- */
/* A new shared text holding a copy of length bytes (zero bytes included), with one
 * reference. Returns null for length <= 0 or when memory is exhausted. */
VESKO_API char* vesko_text_new(const char* bytes, int32_t length);
/* Adds a reference; returns text. Null does nothing. */
VESKO_API char* vesko_text_addref(char* text);
/* Drops a reference and frees the text with its last one. Null does nothing. */
VESKO_API void vesko_text_release(char* text);
/* The length in bytes; 0 for null. */
VESKO_API int32_t vesko_text_length(const char* text);

/* ---------------------------------------------------------------------------
 * Messages. The library shows a file that does not open by calling the handler with a
 * caption and a text, both code page 1251. Null restores the default, which writes one
 * UTF-8 line to standard error. The handler may be called on any thread that calls the
 * library; setting it is thread-safe.
 * ------------------------------------------------------------------------- */
typedef void (*vesko_message_handler)(const char* caption, const char* text);
VESKO_API void vesko_set_message_handler(vesko_message_handler handler);

/* ---------------------------------------------------------------------------
 * Text utilities. "Blank" is the character 32 alone.
 * ------------------------------------------------------------------------- */
/* Upper-cases code page 866 text in place by the 1251 rules (Latin, Cyrillic, e-umlaut
 * to its capital). Returns s. */
VESKO_API char* ucdos(char* s);
/* Removes trailing blanks in place. Returns s. */
VESKO_API char* otrez(char* s);
/* A new shared text: s without its trailing blanks. */
VESKO_API char* otrezp(const char* s);
/* In-place conversion 1251 -> 866 of a zero-terminated text. Returns s. */
VESKO_API char* windos(char* s);
/* In-place conversion 866 -> 1251 of a zero-terminated text. Returns s. */
VESKO_API char* doswin(char* s);
/* New shared texts converted over the whole length of s, zero bytes kept. */
VESKO_API char* windosp(const char* s);
VESKO_API char* doswinp(const char* s);
/* A new shared text: s with its subfield delimiters replaced by separator. While s holds
 * a "^": a "^" at the first position is removed with the character after it; any other
 * "^" is replaced, with its following character, by separator. A separator that holds
 * "^" would never end: then s is returned unchanged (as a new reference). */
VESKO_API char* repdelimp(const char* s, const char* separator);
/* Reads n bytes at p as a number: leading blanks, an optional sign, then decimal digits
 * or "$" and hexadecimal digits; a zero byte ends it. Anything else, an empty text,
 * trailing blanks or a value outside 32 bits give 0. */
VESKO_API int32_t memtoint(const void* p, int32_t n);
/* A new shared text: characters 4-5, "-", characters 1-2, then characters 6 on. */
VESKO_API char* convisisdate(const char* s);
/* "?" matches one character, "*" ends with true; exact in case; an empty mask is true. */
VESKO_API uint8_t maskcompare(const char* mask, const char* s);
/* Latin letters compared without case over the mask's length, "+" matching anything or
 * nothing. Returns 0 when every position matches and 1 at the first that does not. */
VESKO_API uint8_t mycomparestr(const char* mask, const char* s);
/* Removes the first subfield with code (upper case tried first) in place. Returns field. */
VESKO_API char* delsubfield(char* field, char code);
/* Copies the first subfield with code into dest (empty when absent). dest must hold
 * strlen(field) + 1 bytes, which is never exceeded. Returns dest. */
VESKO_API char* getsubfield(const char* field, char code, char* dest);
/* Removes every pair 13, 10 in place; a lone 13 or 10 stays. */
VESKO_API void deleol(char* s);
/*
 * The library also exports "memcpy" and "memcmp" with these meanings:
 *   memcpy(void* dst, const void* src, int32_t n): copies n bytes, correct when the
 *     areas overlap; n <= 0 copies nothing.
 *   memcmp(const void* a, const void* b, int32_t n) -> int32_t: compares n unsigned
 *     bytes, giving -1, 0 or 1; 0 for n <= 0.
 * They carry the non-default symbol version VESKO32_1.0, so that no program that links
 * this library ever binds its own memcpy or memcmp to them: reach them with
 *   dlvsym(library, "memcpy", "VESKO32_1.0").
 */

/* ---------------------------------------------------------------------------
 * Master file and cross-reference file.
 * ------------------------------------------------------------------------- */
/* Opens path + ".mst" and path + ".xrf" (path without extension; "\" or "/" separate its
 * parts; a name not found exactly is matched without regard to case) with mode 0 read
 * only, 1 write only, 2 read and write, always shared. Allocates the handle's areas once.
 * Returns null after reporting the file that did not open (path + extension, and a
 * caption naming the kind) and freeing everything; the path with its extension must fit
 * in 255 characters. */
VESKO_API MstHandle* isisinitmst(const char* path, int32_t mode);
/* Closes both files and frees the handle. Returns 0; null does nothing. */
VESKO_API int32_t isisclosemst(MstHandle* h);
/* Reads record mfn into the record area, its field data converted to code page 1251.
 * Returns 0 (active), 1 (logically deleted, read in full), 2 (physically deleted or never
 * stored: a pointer of 0), -1 (mfn outside 1 .. next_mfn - 1), VESKO_DAMAGED or
 * VESKO_IO_ERROR. On any result but 0 and 1 the handle keeps the record it held. A record
 * stored with a negative record_length (locked) is read with the positive length. */
VESKO_API int32_t isisrecord(MstHandle* h, int32_t mfn);
/* The mfn of the record in the record area. */
VESKO_API int32_t isismfn(MstHandle* h);
/* next_mfn, read afresh: one more than the highest MFN. VESKO_IO_ERROR when the control
 * record cannot be read. */
VESKO_API int32_t isismaxmfn(MstHandle* h);

/* ---------------------------------------------------------------------------
 * Fields of the record in the record area (and of the reference record).
 * Directory indexes count from 1.
 * ------------------------------------------------------------------------- */
/* Directory index of occurrence occ of tag, or 0. */
VESKO_API int32_t isisfieldn(MstHandle* h, int32_t tag, int32_t occ);
/* The field output area holding the text of directory entry index, or the chosen
 * subfields: an empty or null subfields gives the whole text, "*" the text before the
 * first "^", otherwise the values of the named subfields in the order named. An index
 * outside 1 .. field_count gives the empty text. */
VESKO_API char* isisfield(MstHandle* h, int32_t index, const char* subfields);
VESKO_API int32_t isisnfields(MstHandle* h);
VESKO_API int32_t isisnocc(MstHandle* h, int32_t tag);
/* Tag of directory entry index, or 0 outside 1 .. field_count. */
VESKO_API int32_t isisfldtag(MstHandle* h, int32_t index);
/* Adds a field (text: code page 1251) before entry index, or at the end for an index
 * outside 1 .. field_count. 0 added, 1 no room (247 entries, 6500 bytes of data). */
VESKO_API int32_t isisfldadd(MstHandle* h, int32_t tag, int32_t index, const char* text);
/* Replaces the text of entry index. 0 replaced, 1 no room, 2 no such entry. */
VESKO_API int32_t isisfldrep(MstHandle* h, int32_t index, const char* text);
/* Makes the record area an empty record with this mfn. */
VESKO_API void isisnewrec(MstHandle* h, int32_t mfn);
/* Sets the mfn of the record in the record area. */
VESKO_API void changemfn(MstHandle* h, int32_t mfn);
/* Reads record mfn whole into the reference area (field data in 1251). Results as
 * isisrecord, judged against the control record of the last refresh; a record larger than
 * 8000 bytes gives VESKO_DAMAGED. The record area is not touched. */
VESKO_API int32_t refrecord(MstHandle* h, int32_t mfn);
/* The field output area holding occurrence occ of tag of the reference record (or its
 * chosen subfields, "*" acting like the empty string); empty when there is none. */
VESKO_API char* reffield(MstHandle* h, int32_t tag, int32_t occ, const char* subfields);
/* Writes the record as tagged text into out: "<1000>MFN</1000>" and then
 * "<TAG>text</TAG>" for each field of non-zero length, every line ended by 13, 10.
 * out must hold VESKO_DUMP_SIZE bytes, enough for the largest record that fits the areas. */
#define VESKO_DUMP_SIZE 11500
VESKO_API void isisrecdump(MstHandle* h, char* out);

#ifdef __cplusplus
}
#endif

#endif /* VESKO32_H */
