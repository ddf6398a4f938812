#!/usr/bin/env python3
"""The files that describe the built databases fit them, read as the workstation reads
them.

    configuration_test.py VESKODB DATA_DIRECTORY

For the Russian catalogue dbnam3.mnu and the English one dbnam3.en.mnu:
- the catalogue (code page 1251): pairs of name and description, then a line beginning
  with "*"; the Russian one names the classification database and the morphology
  database, the English one the English classification database alone;
- NAME.PAR (1251) of each: every line with "=" sets an entry 1 to 10 to the data
  directory, where the database's files are;
- the first database's NAME.ini (1251), section Search: each search type's prefix has
  terms in the dictionary (dictionary kinds 0 and 1), its menu file (866) explains every
  term of the prefix, its full-display format file exists; the scope qualifiers name
  fields that hold keywords; word forms are on with a morphology database only;
- the display format NAME.pft exists beside the catalogue.
"""
import os
import re
import subprocess
import sys


def lines(path, encoding):
    with open(path, encoding=encoding, newline="") as f:
        return f.read().splitlines()


def ini_section(path, section):
    values, current = {}, None
    for line in lines(path, "cp1251"):
        line = line.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("["):
            current = line.strip("[]").lower()
        elif current == section.lower() and "=" in line:
            key, value = line.split("=", 1)
            values.setdefault(key.strip().lower(), value.strip())
    return values


def terms(veskodb, database, prefix):
    out = subprocess.run([veskodb, "terms", database, "--from", prefix], check=True, capture_output=True,
                         text=True, encoding="utf-8").stdout
    return [line.split("\t")[0][len(prefix):] for line in out.splitlines() if line.startswith(prefix)]


# (catalogue, the databases it names, whether keywords are expanded into word forms): the
# Russian sample with its morphology database, and the English one without.
CATALOGUES = [
    ("dbnam3.mnu", ["UDC", "MORPH"], True),
    ("dbnam3.en.mnu", ["UDCEN"], False),
]


def check_catalogue(veskodb, data, catalogue_name, expected, word_forms, check):
    catalogue = lines(os.path.join(data, catalogue_name), "cp1251")
    names = []
    for i in range(0, len(catalogue), 2):
        if catalogue[i].startswith("*"):
            break
        names.append(catalogue[i].upper())
        check(i + 1 < len(catalogue) and catalogue[i + 1] and not catalogue[i + 1].startswith("*"),
              f"{catalogue_name}: entry {catalogue[i]} has no description")
    check(names == expected, f"{catalogue_name} names {names}, not {expected}")
    if not names:
        return

    for name in names:
        entries = {}
        for line in lines(os.path.join(data, name + ".PAR"), "cp1251"):
            if "=" in line:
                number, value = line.split("=", 1)
                check(number.isdigit() and 1 <= int(number) <= 10, f"{name}.PAR: line {line!r}")
                entries[int(number)] = value
        for entry in (2, 3, 10):
            directory = entries.get(entry, data + "/")
            check(os.path.samefile(directory, data), f"{name}.PAR: entry {entry} is {directory}, not {data}")
        for extension in ("mst", "xrf", "cnt", "n01", "l01", "n02", "l02", "ifp"):
            check(os.path.exists(os.path.join(data, f"{name}.{extension}")), f"{name}.{extension} is missing")
    first = names[0]
    check(os.path.exists(os.path.join(data, first + ".pft")), f"the display format {first}.pft is missing")

    search = ini_section(os.path.join(data, first + ".ini"), "Search")
    database = os.path.join(data, first)
    count = int(search.get("itemnumb", "1"))
    check(count >= 2, f"{first}.ini: fewer than two search types")
    for i in range(count):
        name, prefix = search.get(f"itemname{i}", ""), search.get(f"itempref{i}", "")
        kind = int(search.get(f"itemdictiontype{i}", "0"))
        check(name and prefix, f"{first}.ini: search type {i} lacks a name or prefix")
        found = terms(veskodb, database, prefix) if prefix else []
        check(found, f"{first}.ini: search type {i} ({prefix}) has no terms")
        menu = search.get(f"itemmenu{i}", "")
        if kind == 1:
            pairs = lines(os.path.join(data, menu), "cp866")
            explained = {pairs[j].upper(): pairs[j + 1] for j in range(0, len(pairs) - 1, 2)}
            for term in found:
                check(explained.get(term.upper()), f"{menu} does not explain {prefix}{term}")
        else:
            check(not menu, f"{first}.ini: search type {i} of kind {kind} names a menu file")
        display = search.get(f"itemf8for{i}", "")
        if display:
            check(os.path.exists(os.path.join(data, display + ".pft")), f"format {display}.pft is missing")
    check(search.get("itempref0") == "K=", f"{first}.ini: the first search type is not the keywords (K=)")
    check(search.get("deflexkw") == ("1" if word_forms else "0"),
          f"{first}.ini: DeflexKW is not {'on' if word_forms else 'off'}")
    for i in range(int(search.get("cvalifnumb", "0"))):
        value = search.get(f"cvalifvalue{i}", "")
        check(value == "" or re.fullmatch(r"/\((2|4|5)(,(2|4|5))*\)", value),
              f"{first}.ini: scope qualifier {i} ({value!r}) names a field without keywords")


def main(argv):
    veskodb, data = argv[1], argv[2]
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)

    for catalogue_name, expected, word_forms in CATALOGUES:
        check_catalogue(veskodb, data, catalogue_name, expected, word_forms, check)

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
