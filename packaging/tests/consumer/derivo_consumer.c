/*
 * A program of a user of the installed libDerivo: the stems of a word's forms.
 *
 * Prints one line per word and exits 0 when every cut is the expected one, 1 otherwise.
 */
#include <derivo.h>
#include <stdio.h>

int main(void) {
    /* Code page 866, each with its length in front: "КНИГАМИ", "КНИГА", "КНИГ". */
    static const unsigned char forms[][9] = {
        {7, 0x8A, 0x8D, 0x88, 0x83, 0x80, 0x8C, 0x88},
        {5, 0x8A, 0x8D, 0x88, 0x83, 0x80},
        {4, 0x8A, 0x8D, 0x88, 0x83},
    };
    static const int expected[] = {3, 1, 0};
    int failures = 0;
    for (int i = 0; i < 3; ++i) {
        int cut = DERIVO(forms[i]);
        printf("derivo   a form of %d letters loses %d: %s\n", forms[i][0], cut, cut == expected[i] ? "yes" : "NO");
        if (cut != expected[i]) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
