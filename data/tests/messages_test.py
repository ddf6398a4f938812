#!/usr/bin/env python3
"""The built message file holds a text for every message number the workstation shows,
at the right line, in code page 1251.

    messages_test.py VESKOMSG.TXT

Message N is the line with zero-based index N. The numbers below are the ones that the
workstation's windows and message boxes use; every other line stays empty, so a line
added or lost anywhere shifts texts onto empty numbers and is caught.
"""
import sys

LINES = 737

# What each number is: the splash (1-4); the dictionary (7-18), a character refused in its key
# (19); the query, its operator words
# (37-39), truncation (42, 43), result and history (30-55); pop-up help (58); the search page,
# window hint (60, 62); the progress window's stop (136); message boxes: caption of warnings,
# missing catalogue, caption of errors, empty catalogue, path too long, help file unreadable, full history, an empty
# classification tree, full query, empty query (138-148); grid headers (176-183, 208, 709); pop-up copy, font, full display (196, 638, 639),
# a format error in the full display (640);
# complex and sequential search (306, 307); the scope word of a query description (637); the
# search window's caption and close button (714, 715); the navigator and its windows (716-735),
# a notation too long to be located (732), a damaged chain of a wide class's continuation
# records (736); the last line of record contents that were cut (713).
USED = {*range(1, 5), *range(7, 20), *range(30, 56), 58, 60, 62, 136, *range(138, 146),
        147, 148, 176, 177, *range(180, 184), 196, 208, 306, 307, *range(637, 641), 709,
        *range(713, 737)}

# Texts in places of fixed width: buttons, labels, radio items, menu items, narrow grid headers.
CAPTIONS = {7, 9, 10, 13, 15, 17, 30, 32, 34, 36, 37, 38, 39, 41, 42, 43, 45, 47, 49, 52, 54, 58,
            60, 136, 176, 181, 182, 196, 208, 638, 639, 709, 715, *range(716, 722), *range(726, 730),
            731, 733, 735}
CAPTION_LIMIT = 16
TEXT_LIMIT = 100  # a hint still fits the status line, a warning a small box


def main(argv):
    with open(argv[1], "rb") as f:
        data = f.read()
    failures = []
    try:
        text = data.decode("cp1251")
    except UnicodeDecodeError as e:
        print(f"not code page 1251 at byte {e.start}")
        return 1
    lines = text.split("\n")
    if lines[-1] == "":
        lines.pop()
    if len(lines) != LINES:
        failures.append(f"{len(lines)} lines, not {LINES}")
    if "\r" in text:
        failures.append("carriage returns: the lines would carry them into the windows")
    for n, line in enumerate(lines):
        if n in USED and not line.strip():
            failures.append(f"message {n} is used but empty")
        if n not in USED and line:
            failures.append(f"message {n} is not used but holds {line!r}")
        limit = CAPTION_LIMIT if n in CAPTIONS else TEXT_LIMIT
        if len(line) > limit:
            failures.append(f"message {n} has {len(line)} characters, more than {limit}: {line!r}")
        if n in USED and line != line.strip() and n not in (139, 142, 143, 145):
            failures.append(f"message {n} begins or ends with blanks: {line!r}")
    if len(lines) > 721 and not lines[721].endswith("(0)"):
        failures.append(f"message 721 {lines[721]!r} does not end in the three characters the counter replaces")
    if len(lines) > 139 and not lines[139].rstrip().endswith(":"):
        failures.append(f"message 139 {lines[139]!r} does not lead on to the file name")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
