#!/usr/bin/env python3
"""Writes the import text of the morphology database.

    gen_morph.py SOURCE OUTPUT

SOURCE is morph.txt (its header tells the syntax). OUTPUT receives one record per
ending, exception word and word part, in the tagged text that 'veskodb import' reads:

    field 1    the search key, as the word-form expansion writes its queries:
               "fl.2=ов", "sj.3=ить", "d.18=основ"; for a part of a second list only
               the list's name, "d.19", so that one search finds the whole list
    field 600  the ending or word itself (not for second lists)
    field 602  the word part (second lists only)
    field 607  the class: "00" for a plain ending, else the class number
    field 608  "V" beside class "00": the ending is cut off as it stands

The source is checked first; a fault stops the script with its line number.
"""
import re
import sys

ENDING_LISTS = {"fl.4": 4, "fl.31": 3, "fl.32": 3, "fl.2": 2, "fl.1": 1}
REFLEXIVE_LISTS = {"sj.3": 3, "sj.2": 2}
# The second list of each class that has one.
SECOND_LISTS = {"d.8": 7, "d.19": 18, "d.23": 22, "d.30": 29, "d.33": 32}
# Classes for which the word-form expansion has a rule.
RULE_CLASSES = set(range(1, 7)) | {9} | set(range(15, 18)) | {20, 21} | set(range(24, 29)) \
    | {10, 11} | set(range(12, 15)) | {31} | set(range(34, 40)) | set(range(41, 45)) | {47} \
    | {40, 45, 46} | {7, 18, 22, 29} | {32}
LETTERS = re.compile("^[а-я]+$")   # lower-case Cyrillic without ё, as the expansion reads words
MAX_KEY = 30


class SourceError(Exception):
    pass


def field(tag, text):
    return f"<{tag}>{text}</{tag}>\n"


def key_field(key, number):
    if len(key.encode("cp866")) > MAX_KEY:
        raise SourceError(f"line {number}: the key {key!r} is longer than {MAX_KEY} bytes")
    return field(1, key)


def word(text, number):
    if not LETTERS.match(text):
        raise SourceError(f"line {number}: {text!r} is not a lower-case Russian word without ё")
    return text


def read(path):
    records = []
    ending_classes = set()
    dictionary_classes = {}
    seen = {}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].split()
            if not line:
                continue
            kind, args = line[0], line[1:]
            if kind == "end":
                if len(args) != 3:
                    raise SourceError(f"line {number}: 'end LIST ENDING CLASS' expected")
                name, ending, cls = args
                if name not in ENDING_LISTS or len(word(ending, number)) != ENDING_LISTS[name]:
                    raise SourceError(f"line {number}: {ending!r} does not fit the list {name!r}")
                if cls != "00":
                    if not cls.isdigit() or cls.startswith("0") or int(cls) not in RULE_CLASSES:
                        raise SourceError(f"line {number}: class {cls!r} has no rule")
                    ending_classes.add(cls)
                records.append((number, f"{name}={ending}", [(600, ending), (607, cls)] +
                                ([(608, "V")] if cls == "00" else [])))
            elif kind == "sj":
                if len(args) != 2 or args[0] not in REFLEXIVE_LISTS or \
                        len(word(args[1], number)) != REFLEXIVE_LISTS[args[0]]:
                    raise SourceError(f"line {number}: 'sj sj.3|sj.2 ENDING' expected")
                records.append((number, f"{args[0]}={args[1]}", [(600, args[1])]))
            elif kind == "dict":
                if len(args) < 2 or not re.match(r"^d\.[1-9][0-9]*$", args[0]):
                    raise SourceError(f"line {number}: 'dict d.CLASS WORD...' expected")
                cls = args[0][2:]
                dictionary_classes.setdefault(cls, number)
                for w in args[1:]:
                    records.append((number, f"{args[0]}={word(w, number)}", [(600, w), (607, cls)]))
            elif kind == "part":
                if len(args) < 2 or args[0] not in SECOND_LISTS:
                    raise SourceError(f"line {number}: 'part d.8|d.19|d.23|d.30|d.33 PART...' expected")
                for p in args[1:]:
                    records.append((number, args[0], [(602, word(p, number))]))
            else:
                raise SourceError(f"line {number}: unknown kind {kind!r}")
    for number, key, fields in records:
        if not key.startswith("d.") or "=" in key:
            if key in seen:
                raise SourceError(f"line {number}: {key} already stands on line {seen[key]}")
            seen[key] = number
    for cls, number in dictionary_classes.items():
        if cls not in ending_classes:
            raise SourceError(f"line {number}: no ending has class {cls}")
    return records


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    try:
        records = read(argv[1])
        with open(argv[2], "w", encoding="utf-8", newline="\n") as out:
            for number, key, fields in records:
                out.write(field(1000, "0"))
                out.write(key_field(key, number))
                for tag, text in fields:
                    out.write(field(tag, text))
    except (SourceError, OSError, UnicodeEncodeError) as e:
        sys.stderr.write(f"gen_morph.py: {e}\n")
        return 1
    print(f"gen_morph.py: {len(records)} records")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
