#!/usr/bin/env python3
"""Turns one list of the normalizer (one entry a line, in code page 866 or 1251) into the
rows of a C++ array of fixed-size, zero-padded entries; the build runs it.

    python3 lists_to_cpp.py PAGE MAX_LENGTH LIST OUTPUT

Stops with a message when the list breaks the form the normalizer's binary search relies
on: entries strictly ascending by bytes, 3 to MAX_LENGTH upper-case letters А to Я of the
code page (bytes 128 to 159 in 866, 192 to 223 in 1251).
"""

import os
import sys

FIRST_LETTER = {"866": 0x80, "1251": 0xC0}


def main():
    page, max_length, source, output = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    first = FIRST_LETTER[page]
    with open(source, "rb") as f:
        entries = f.read().split(b"\n")
    if entries and entries[-1] == b"":
        entries.pop()
    for number, entry in enumerate(entries, 1):
        where = "%s:%d: " % (source, number)
        if not 3 <= len(entry) <= max_length:
            sys.exit(where + "an entry has 3 to %d letters" % max_length)
        if any(not first <= byte <= first + 31 for byte in entry):
            sys.exit(where + "only the letters А to Я of code page %s are allowed" % page)
        if number > 1 and entries[number - 2] >= entry:
            sys.exit(where + "entries must ascend by bytes without repeats")
    rows = ['    "%s",\n' % "".join("\\x%02X" % byte for byte in entry) for entry in entries]
    with open(output, "w", encoding="ascii") as f:
        f.write("// Generated from %s by lists_to_cpp.py; edit the list, not this file.\n" % os.path.basename(source))
        f.writelines(rows)


if __name__ == "__main__":
    main()
