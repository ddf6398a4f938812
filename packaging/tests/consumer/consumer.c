/*
 * A program of a user of the installed libraries: it reads the installed sample
 * classification database through libvesko32, libisis32 and libScriba32 and checks that
 * they agree. (libDerivo has a program of its own, derivo_consumer.c: libvesko32 exports
 * a DERIVO of its own, so a program links one of the two.)
 *
 *   consumer DATA_DIRECTORY      (the directory of the installed UDC database)
 *
 * Prints one line per check and exits 0 when every check holds, 1 otherwise.
 */
#include <isis32.h>
#include <scriba32.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vesko32.h>

static int failures = 0;

static void check(int holds, const char* library, const char* what) {
    printf("%-8s %s: %s\n", library, what, holds ? "yes" : "NO");
    if (!holds) ++failures;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: consumer DATA_DIRECTORY\n");
        return 2;
    }
    char database[4096];
    snprintf(database, sizeof database, "%s/UDC", argv[1]);

    /* vesko32: the record's heading, code page 1251. */
    MstHandle* handle = isisinitmst(database, 0);
    check(handle != NULL, "vesko32", "opens the sample database");
    if (!handle) return 1;
    check(isismaxmfn(handle) > 2, "vesko32", "finds records in it");
    check(isisrecord(handle, 1) == VESKO_OK, "vesko32", "reads record 1");
    char heading1251[1024] = "";
    strncat(heading1251, isisfield(handle, isisfieldn(handle, 900, 1), NULL), sizeof heading1251 - 1);
    check(heading1251[0] != '\0', "vesko32", "reads its field 900");
    isisclosemst(handle);

    /* isis32: the same field, code page 866. */
    int32_t app = IsisAppNew();
    int32_t space = IsisSpaNew(app);
    check(IsisSpaMf(space, database) == 0, "isis32", "opens the sample database");
    check(IsisRecRead(space, 0, 1) == 0, "isis32", "reads record 1 onto shelf 0");
    char heading866[1024];
    check(IsisRecField(space, 0, 900, 1, heading866, sizeof heading866) > 0, "isis32", "reads its field 900");

    /* vesko32's code page conversion joins the two. */
    char* shared = vesko_text_new(heading866, (int32_t)strlen(heading866));
    char* converted = doswinp(shared);
    check(converted && strcmp(converted, heading1251) == 0, "vesko32", "converts it to what it read itself");
    vesko_text_release(converted);
    vesko_text_release(shared);

    /* Scriba32 formats the record on isis32's shelf. */
    static char output[SCRIBA32_OUTPUT_SIZE];
    int32_t error = IsisFmtNA(space, 0, "v900", output, 1, 0, 1000, NULL);
    check(error == 0 && strcmp(output, heading866) == 0, "scriba32", "formats field 900 as isis32 read it");
    IsisAppDelete(app);
    return failures == 0 ? 0 : 1;
}
