#!/usr/bin/env python3
"""Checks the built morphology database against the word list of data/morph/README.md.

    morph_expansion.py VESKODB DATABASE README

For every row of the README's word table (word | form | terms) it expands the word into
stem and ending exactly as the workstation's word-form expansion does, reading the
database's records through 'veskodb dump', and checks that
  - the form is the one the README gives, and
  - the searches that found something are exactly the terms the README lists for the
    word ("fl.2=ов" an ending, "d.18=основ" an exception word, "d.19:остров" the part of
    a second list that matched).
Since the keys of field 1 are what the index makes terms of, a word whose terms are all
here finds them in the inverted file too (the term test checks that every key is a term).
Exit status 0 when every row passes; the failures are listed otherwise.
"""
import re
import subprocess
import sys


def read_records(veskodb, database):
    dump = subprocess.run([veskodb, "dump", database], check=True, capture_output=True,
                          text=True, encoding="utf-8").stdout
    records, current = [], None
    for line in dump.splitlines():
        m = re.match(r"^<(\d+)>(.*)</\1>$", line)
        if not m:
            continue
        tag, text = int(m.group(1)), m.group(2)
        if tag == 1000:
            current = {}
            records.append(current)
        else:
            current.setdefault(tag, []).append(text)
    by_key = {}
    for record in records:
        for key in record.get(1, []):
            by_key.setdefault(key, []).append(record)
    return by_key


def first(record, tag):
    return record.get(tag, [""])[0]


class Expansion:
    """The analysis of one word, step by step as the workstation performs it."""

    def __init__(self, by_key):
        self.by_key = by_key

    def take(self, n):
        self.tail, self.head = self.W[-n:], self.W[:-n]

    def search(self, key):
        found = self.by_key.get(key)
        if found:
            self.hits.append(key)
        return found

    def look_up(self, query, value):
        found = self.search(query + "=" + value)
        if found:
            self.ending = value
            self.cls = first(found[0], 607)
            self.mark = first(found[0], 608)
            if self.cls == "00":
                self.W = self.head
        return bool(found)

    def second_list(self, name):
        for record in self.by_key.get(name, []):
            part = first(record, 602)
            if len(part) <= len(self.W) and part in self.W:
                self.hits.append(f"{name}:{part}")
                return True
        return False

    def compose(self):
        self.form = self.prefix + self.W + "$" + self.ending

    def run(self, word):
        self.hits, self.form = [], ""
        self.W, self.prefix, self.ending, self.cls, self.mark = word, "", "", "", ""
        self.tail = self.head = ""
        if not ("а" <= word[-1:] <= "я") or len(word) <= 2:
            return word + "$"
        if len(word) > 3 and "-" in word[1:]:
            cut = word.rfind("-")
            self.prefix, self.W = word[:cut], word[cut:]
        if len(word) > 3 and self.W.endswith("ся"):
            return self.reflexive()
        if len(self.W) == 3:
            self.take(2)
            if not self.look_up("fl.2", self.tail):
                self.take(1)
                if not self.look_up("fl.1", self.tail):
                    self.ending, self.cls, self.mark = "", "00", "V"
                self.compose()
        else:
            self.take(4)
            if not self.look_up("fl.4", self.tail):
                self.take(3)
                if not self.look_up("fl.31", self.tail) and not self.look_up("fl.32", self.tail):
                    self.take(2)
                    if not self.look_up("fl.2", self.tail):
                        self.take(1)
                        if not self.look_up("fl.1", self.tail):
                            self.ending, self.cls, self.mark = "", "00", "V"
        if self.cls > "00":
            self.class_rule()
        elif self.cls == "00" and self.mark == "V":
            self.compose()
        return self.form

    def reflexive(self):
        self.take(2)
        self.W = self.head
        fallback = True
        if len(self.W) > 3:
            self.take(3)
            if self.search("sj.3=" + self.tail):
                self.W, self.ending, fallback = self.head, self.tail, False
            else:
                self.take(2)
                if self.search("sj.2=" + self.tail):
                    self.W, self.ending, fallback = self.head, self.tail, False
        if fallback:
            self.W, self.ending = self.W + "С", "Я"
        self.compose()
        return self.form if fallback else self.form + "$ся"

    def class_rule(self):
        if not self.cls.isdigit():
            return
        c = int(self.cls)
        d = "d." + self.cls
        head_before = self.head
        if c in (1, 2, 3, 4, 5, 6, 9, 15, 16, 17, 20, 21, 24, 25, 26, 27, 28):
            if self.look_up(d, self.W):
                self.take(1)
                self.ending, self.W = self.tail, self.head
            else:
                self.W = self.head
        elif c in (10, 11):
            if self.look_up(d, self.W):
                self.W = self.head
            else:
                self.take(1)
                self.ending, self.W = self.tail, self.head
        elif c in (12, 13, 14, 31, 34, 35, 36, 37, 38, 39, 41, 42, 43, 44, 47):
            if self.look_up(d, self.W):
                self.ending = ""
            else:
                self.W = head_before
        elif c in (40, 45, 46):
            if self.look_up(d, self.W):
                self.W = head_before
            else:
                self.ending = ""
        elif c in (7, 18, 22, 29):
            if self.look_up(d, self.W):
                self.take(1)
            else:
                second = {7: "d.8", 18: "d.19", 22: "d.23", 29: "d.30"}[c]
                self.take(1 if self.second_list(second) else 3 if c == 7 else 2)
            self.ending, self.W = self.tail, self.head
        elif c == 32:
            if self.look_up(d, self.W):
                self.ending = ""
            elif self.second_list("d.33"):
                self.ending = ""
            else:
                self.W = self.head
        else:
            return
        self.compose()


def read_table(readme):
    rows = []
    with open(readme, encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) == 4 and cells[0].startswith("'"):
                word, form, terms = cells[0].strip("'"), cells[1].strip("'"), cells[2]
                rows.append((word, form, [t.strip() for t in terms.split(",") if t.strip()]))
    return rows


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    expansion = Expansion(read_records(argv[1], argv[2]))
    rows = read_table(argv[3])
    failures = []
    for word, form, terms in rows:
        got = expansion.run(word)
        if got != form or expansion.hits != terms:
            failures.append(f"'{word}': the README says '{form}' from {terms}, "
                            f"the database gives '{got}' from {expansion.hits}")
    for failure in failures:
        print(failure)
    print(f"{len(rows) - len(failures)} of {len(rows)} words expand as the README says")
    return 0 if rows and not failures else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
