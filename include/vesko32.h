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
 *   - Failures inside: no exception leaves a function. A function that needs memory
 *     and does not get it (or whose message handler throws) gives VESKO_NO_MEMORY, or
 *     null where it returns a handle or a shared text; the functions that take no
 *     memory (the record, field, writing and lock functions, the in-place text
 *     utilities) cannot fail this way. Nothing on disk decides how much memory is taken:
 *     every count and length read from a file is checked against what the file (or the
 *     handle's area) can hold, and one that is larger is a damaged file.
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
/* A read or write of the master or cross-reference file failed (a handle opened without
 * the access the operation needs, a full disk), or a read ended before the bytes that
 * the file's own structures promise (a truncated file). */
#define VESKO_IO_ERROR (-4)
/* isisrecreplace: the record in the record area no longer has the stored record's
 * layout (a field added, removed, retagged or of another length; another MFN), or it was
 * built by isisnewrec. Writing it would break the stored record; nothing is written. */
#define VESKO_LAYOUT_CHANGED (-5)
/* Memory ran out inside the library (or the message handler threw) before the call was
 * done: the dictionary and postings functions; see "Failures inside" above. */
#define VESKO_NO_MEMORY (-6)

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
    int32_t record_from_file;       /* 1 while the record area holds a record as read */
    int32_t keep_code_page;         /* 1: record text stays code page 866 (engine-internal) */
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
 * in 255 characters. Null also when memory runs out. */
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

/* ---------------------------------------------------------------------------
 * Writing. The handle must have been opened with mode 1 or 2; on a read-only handle
 * every write gives VESKO_IO_ERROR. Each read-change-write holds an OS lock on the bytes
 * it changes for that step only, so that processes acting at once never both win.
 * ------------------------------------------------------------------------- */
/* Writes the field data of the record in the record area back in place (converted to
 * code page 866); the stored leader and directory are not rewritten, so only edits that
 * keep every field's place and length can be written (isisfldrep with a text of the
 * same length). Returns 0 written (a logically deleted record too), 2 physically deleted
 * or never stored, -1 the record's MFN is below 1 or not below next_mfn (read afresh),
 * VESKO_LAYOUT_CHANGED, VESKO_DAMAGED or VESKO_IO_ERROR. */
VESKO_API int32_t isisrecreplace(MstHandle* h);
/* Marks record mfn logically deleted (negates its pointer; the record stays readable,
 * isisrecord giving 1). Returns 0, -1 mfn outside 1 .. next_mfn - 1 of the handle's last
 * copy of the control record (not re-read), -2 already deleted (logically or physically),
 * VESKO_IO_ERROR. A pointer of 0 stays 0 and gives 0. */
VESKO_API int32_t isisdelete(MstHandle* h, int32_t mfn);
/* Undoes isisdelete. Returns 0, -1 out of range as isisdelete, -2 the record is not
 * logically deleted (active, or physically deleted: that mark stays), VESKO_IO_ERROR. */
VESKO_API int32_t isisundelete(MstHandle* h, int32_t mfn);
/* Sets next_mfn of the control record (read afresh) to value, unchecked. Returns 0 or
 * VESKO_IO_ERROR. Waits while a database writer of another handle is appending. */
VESKO_API int32_t isissetmaxmfn(MstHandle* h, int32_t value);
/* Marks the records of mfns[0 .. count - 1] physically deleted, in order; MFNs outside
 * 1 .. next_mfn - 1 (control record read afresh) are passed over. Returns 0 or
 * VESKO_IO_ERROR (the marks before the failure stay). */
VESKO_API int32_t isisxrfdoctor(MstHandle* h, const int32_t* mfns, int32_t count);

/* ---------------------------------------------------------------------------
 * Locks kept in the files, seen by every process: the data-entry count (entry_locks) and
 * the write lock (write_lock) in the control record, and a record's lock as a negative
 * stored record_length. They are advisory: reading and writing do not consult them.
 * Every call reads the control record afresh.
 * ------------------------------------------------------------------------- */
/* mfn 0: takes a data-entry lock: 0, or -1 while the write lock is held.
 * mfn > 0: locks the record and reads it into the record area: 0 (active) or 1
 * (logically deleted); -2 while the write lock is held or the record is already locked
 * (the record area is then left as it was); 2 physically deleted or never stored.
 * -1 for mfn below 0 or not below next_mfn; VESKO_DAMAGED (the record is left unlocked)
 * or VESKO_IO_ERROR. */
VESKO_API int32_t isisrlock(MstHandle* h, int32_t mfn);
/* 0 and nothing done while the write lock is held. mfn 0: 0 a data-entry lock released,
 * 1 none was held. mfn > 0: 0 unlocked, 3 it was not locked, 2 physically deleted or
 * never stored (the record area is not touched). -1 out of range; VESKO_IO_ERROR. */
VESKO_API int32_t isisrunlock(MstHandle* h, int32_t mfn);
/* Stores write_lock and entry_locks of the control record (read afresh; the handle's
 * last copy when the read fails). */
VESKO_API void isislockinfo(MstHandle* h, int32_t* write_lock, int32_t* entry_locks);
/* Clears write_lock and entry_locks (record locks stay). Returns 0 or VESKO_IO_ERROR. */
VESKO_API int32_t isisunlock(MstHandle* h);

/* ---------------------------------------------------------------------------
 * Number ranges.
 * ------------------------------------------------------------------------- */
/* A new shared text: list (shared text) with blanks removed and its ranges expanded:
 * "1-3,5" gives "1,2,3,5", "T1-T3" gives "T1,T2,T3". An item is kept as written when its
 * sides' leading parts differ, a number part holds a non-digit or passes 32 bits, the
 * range runs backwards, or its expansion would bring the result past 1,000,000 numbers.
 * Empty items are dropped; an empty result is null, and so is the result when memory
 * runs out. */
VESKO_API char* DECUMMULATION(const char* list);

/* ---------------------------------------------------------------------------
 * Inverted file: the dictionary of terms and each term's postings.
 *
 * Files: path + ".cnt" (control), ".n01"/".l01" (nodes and leaves of the tree of terms
 * of up to 10 bytes), ".n02"/".l02" (the tree of terms of 11 to 30 bytes) and ".ifp"
 * (postings). Terms are code page 866, upper case, at most 30 bytes; keys are compared
 * as unsigned bytes with blanks padding them, so trailing blanks never matter.
 *
 * Dictionary order (the order of isisnxtterm): ascending bytes, except that the terms
 * longer than 10 bytes whose first 10 bytes equal a term of up to 10 bytes come just
 * before that term: 'ABC', 'ABCDEFGHIJK', 'ABCDEFGHIJ', 'ABCDEFGHIK'.
 *
 * A rebuild (veskodb index) writes new files beside the old ones and swaps them in while
 * holding an exclusive lock on the .cnt file; isisinitterm opens the six files under a
 * shared lock on it, so that a handle never holds a mix of old and new files. An open
 * handle keeps reading the files it opened.
 * ------------------------------------------------------------------------- */
#define VESKO_TERM_SIZE 31          /* key buffers of isisfind and isisnxtterm */
#define VESKO_POSTINGS_BLOCK_SIZE 512
/* Negative results of the dictionary and postings functions. Each is also reported to
 * the message handler: caption "Ошибка", text "Ошибка в файле словаря" (code page 1251). */
#define VESKO_NODE_SEEK_ERROR (-1)   /* a node number outside the node file */
#define VESKO_NODE_READ_ERROR (-2)   /* a node could not be read, or what was read is not a
                                        valid node (entries in use outside 1 .. 2 x order,
                                        fewer bytes than its entries, a tree too deep) */
#define VESKO_LEAF_SEEK_ERROR (-3)   /* a leaf or postings place outside its file (leaf
                                        number below 1, block below 1, position above 122) */
#define VESKO_LEAF_READ_ERROR (-4)   /* a leaf or postings block could not be read, or what
                                        was read is damaged: keys not ascending, a leaf
                                        chain or segment chain that loops or ends before
                                        the term's total, negative counts, a term's total
                                        or a segment's count of postings above what the
                                        postings file holds, a posting past the data read */

/* The handle of an open inverted file. Its members stand in this order with natural
 * alignment; callers only read them. */
typedef struct TermHandle {
    int32_t cnt_file;            /* 1: descriptors of .cnt, .n01, .l01, .n02, .l02, .ifp;
                                    -1 for a file read through a mapping the process
                                    had made already */
    int32_t n01_file;
    int32_t l01_file;
    int32_t n02_file;
    int32_t l02_file;
    int32_t ifp_file;
    int16_t control_size;        /* 2: sizes: control record (26), */
    int16_t short_node_size;     /*    node and leaf of the short-term tree, */
    int16_t short_leaf_size;
    int16_t long_node_size;      /*    node and leaf of the long-term tree, */
    int16_t long_leaf_size;
    int16_t block_size;          /*    postings block (512) */
    unsigned char control[2][26];/* 3: the two control records */
    unsigned char* short_leaf;   /* 4: leaf buffers of the two trees, inside buffer */
    unsigned char* long_leaf;
    unsigned char segment[20];   /* 5: header of the postings segment being read, as read */
    int16_t short_cursor;        /* 6: entry (from 1) of the current leaf of each tree; */
    int16_t long_cursor;         /*    0 when that tree is used up */
    int32_t posting_count;       /* 7: postings of the current term, -1 while not read */
    int32_t posting_number;      /*    current posting, from 1; 0 before the first */
    unsigned char* posting;      /*    the current posting's 8 bytes, null when none */
    unsigned char* posting_end;  /*    end of the postings bytes at hand (the handle maps the
                                    .ifp, or reads it in runs of up to 128 blocks) */
    unsigned char* buffer;       /* 8: 512 bytes (nodes), then the leaves of the two trees */
    uint8_t current_tree;        /* 9: 0 none, 1 short terms, 2 long terms */
    uint8_t skip_mark;           /* 10: 1 when the short-term cursor stands on the short
                                    term that begins the found long term and must be
                                    passed over by the next isisnxtterm */
    unsigned char database_name[11]; /* 11: length byte and up to 10 characters */
    /* Members past this point are private to the library. */
    void* reader;
} TermHandle;

/* Opens the inverted file of path (without extension; "\" or "/" separate its parts; a
 * name not found exactly is matched without regard to case). Returns null, after
 * reporting it, when a file does not open (caption "Ошибка при открытии файла .CNT",
 * ".N01", ".L01", ".N02", ".L02" or ".IFP", text the path; files already opened are
 * closed), or when the control file is shorter than its two records or gives an order
 * outside 1 .. 18 (short terms) or 1 .. 7 (long terms), whose nodes would not fit 512
 * bytes ("Ошибка в файле словаря"). Null also when memory runs out. The handle has no
 * current term. */
VESKO_API TermHandle* isisinitterm(const char* path);
/* Closes the six files and frees the handle. Returns 0; null does nothing. */
VESKO_API int32_t isiscloseterm(TermHandle* h);
/* Finds a term. key: a buffer of at least VESKO_TERM_SIZE bytes holding the term sought
 * (code page 866); it is upper-cased in place and only its first 30 bytes count.
 * Returns 0 when that is a term, 1 when it is not: key then holds the smallest term above
 * it, or the empty text when there is none. The term in key (without trailing blanks)
 * becomes the current term. A negative code (VESKO_NODE_* or VESKO_LEAF_*) on a damaged or
 * unreadable file: key is emptied and there is no current term; VESKO_NO_MEMORY. */
VESKO_API int32_t isisfind(TermHandle* h, char* key);
/* Moves to the next term in dictionary order and puts it into key (at least
 * VESKO_TERM_SIZE bytes, without trailing blanks). After isisfind the terms that follow
 * are exactly those above the found term, in dictionary order. Returns 0, with the empty
 * text at the end of the dictionary (and with no current term, for ever after), or a
 * negative code as isisfind. */
VESKO_API int32_t isisnxtterm(TermHandle* h, char* key);
/* The number of postings of the current term: -1 when there is no current term or its
 * postings cannot be read (reported as above): a total above what the postings file
 * holds is damage. VESKO_NO_MEMORY when memory runs out. */
VESKO_API int32_t isisnposts(TermHandle* h);
/* Moves to the next posting of the current term. Returns 0; -1 when there is no current
 * term, no posting is left, or the start of the postings cannot be read;
 * VESKO_LEAF_SEEK_ERROR or VESKO_LEAF_READ_ERROR when a later segment or block cannot be
 * read or is damaged; VESKO_NO_MEMORY. Segments that hold no postings are passed over. */
VESKO_API int32_t isisnxtpost(TermHandle* h);
/* A number of the current posting: what 1 MFN (1 .. 16777215), 2 tag (0 .. 65535),
 * 3 occurrence (0 .. 255), 4 word number (0 .. 65535). 0 for any other what, and when
 * there is no current posting (before the first successful isisnxtpost). */
VESKO_API int32_t isisposting(TermHandle* h, int32_t what);

/* ---------------------------------------------------------------------------
 * Word ending normalizer. The same rules and lists as DERIVO of libDerivo (derivo.h),
 * over code page 1251 text. It keeps no state: any thread may call it at any time.
 * ------------------------------------------------------------------------- */
/* The number of characters to cut from the end of a Russian word so that its inflected
 * forms reduce to one stem, 0 to 6: 'КНИГАМИ' 3, 'КНИГА' 1, both giving 'КНИГ'.
 * word: counted text, read only: a length byte (0 to 255), then that many characters of
 * code page 1251; nothing past them is read and the word is not changed. A null pointer
 * gives 0. The word's copy is upper-cased by the 1251 rules first. The result is 0 when
 * the word is shorter than 4 characters or holds anything but the capitals А to Я
 * (bytes 192 to 223; Ё, Latin letters and digits are outside) and the hyphen "-".
 * Otherwise a final "СЯ" counts 2 and the ending before it adds 0 to 4. The stem is the
 * first (length - result) characters of the word. */
VESKO_API int32_t DERIVO(const unsigned char* word);

/* ---------------------------------------------------------------------------
 * Formatting the handle's current record with a format program.
 * ------------------------------------------------------------------------- */
/* Loads a format into the handle's second formatting work area (member 11). A format
 * argument that begins with "@" names a format file: the rest plus ".pft" (found
 * without regard to case; "\" and "/" separate the parts), code page 866, read line by
 * line (lines end at a carriage return, a line feed after it belongs to the line end,
 * a lone line feed is an ordinary character, character 26 ends the text, lines join
 * with nothing between them) and converted to 1251; the format name (member 13) becomes
 * the file's name part, Latin letters upper-cased, at most 10 characters. Any other
 * argument is the format itself, taken as it is, and the format name becomes "*".
 * Either text is cut at 15999 characters. Returns 0, or -1 when the file does not open
 * (the work area and the format name then stay as they were) or memory runs out. */
VESKO_API int32_t IsisGetFmt(MstHandle* h, const char* formatOrFile);
/* Formats the record in the record area with the loaded format into the first
 * formatting work area (member 10, VESKO_FORMAT_AREA_SIZE bytes, zero-terminated; the
 * carriage returns at its end dropped), in lines of lineWidth characters. t serves L
 * (the first posting of a term); with t null, L gives 0. REF reads other records into
 * buffers of its own and gives only active ones. Returns the format's error code, 0
 * when none; the area holds what was written up to an error. 105 when memory runs out:
 * the area is then empty. */
VESKO_API int32_t IsisFormat(MstHandle* h, TermHandle* t, int32_t lineWidth);

#ifdef __cplusplus
}
#endif

#endif /* VESKO32_H */
