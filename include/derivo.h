/*
 * Derivo: the Russian word ending normalizer, over code page 866 text.
 *
 * Tells how many characters at the end of a Russian word are its inflectional ending, so
 * that the inflected forms of a word reduce to one stem: 'КНИГАМИ' loses 3 characters
 * and 'КНИГА' 1, and both give the stem 'КНИГ'. It works by fixed lists of endings and by
 * two lists compiled into the library: whole words and word tails whose apparent ending
 * belongs to the stem.
 *
 * libvesko32 exports a function of the same name with the same rules over code page 1251
 * text (see vesko32.h); a program that needs both loads them at run time.
 *
 * Conventions: a plain C function with the platform's default calling convention. The
 * library keeps no state: any number of threads may call it at once. It takes no memory
 * and nothing in it throws.
 */
#ifndef DERIVO_H
#define DERIVO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define DERIVO_API __attribute__((visibility("default")))
#else
#define DERIVO_API
#endif

/*
 * DERIVO(word) -> the number of characters to cut from the end of the word, 0 to 6.
 *
 * word: counted text, read only: one byte holding the length (0 to 255), followed by
 *   that many characters of code page 866. No terminating zero is needed and nothing
 *   past the counted characters is read; the word is not changed. A null pointer gives 0.
 *
 * The word is taken as it is, without upper-casing. It gives 0 when it is shorter than
 * 3 characters or holds any character other than the capitals А to Я (bytes 128 to 159;
 * Ё, lower case, Latin letters and digits are outside) and the hyphen "-". Otherwise:
 * a final "СЯ" counts 2, and the ending before it (or at the end of the word) adds the
 * cut of its ending group, 0 to 4.
 *
 * The stem is the first (length - result) characters of the word.
 */
DERIVO_API int32_t DERIVO(const unsigned char* word);

#ifdef __cplusplus
}
#endif

#endif /* DERIVO_H */
