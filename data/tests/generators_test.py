#!/usr/bin/env python3
"""The generators of the sample databases refuse faulty sources instead of writing a
database that the workstation would misread.

    generators_test.py DATA_DIRECTORY
"""
import os
import subprocess
import sys
import tempfile

ROOT = "\n".join([". | Корень"] + [f"  {d} | Класс {d}" for d in range(10)]) + "\n"

# (what is wrong, outline text, a word the error message must hold)
OUTLINE_FAULTS = [
    ("notation too long for a term", ROOT + "    " + "1" * 29 + " | Длинный\n", "longer than 28"),
    ("a national letter in a notation", ROOT + "    5а | Буква\n", "not a digit"),
    ("the same notation twice", ROOT + "    51 | Первый\n    51 | Второй\n", "already stands"),
    ("a reference to no index", ROOT + "    51 | Математика\n      see 99 | <ср.> |\n", "has no index"),
    ("a heading that cleans to nothing", ROOT + "    51 | <  >\n", "no heading"),
    ("a skipped level", ROOT + "        51 | Глубоко\n", "more than one level"),
    ("main classes out of order", ROOT.replace("  3 | Класс 3\n", "") + "  3 | Класс 3\n", "main classes"),
]

# Texts of another language for ROOT (with a see reference of class 5 that has a text):
# (what is wrong, texts, words the error message must hold).
ROOT_WITH_REFERENCE = ROOT.replace("  5 | Класс 5\n", "  5 | Класс 5\n    see 6 | <ср.>\n")
TEXTS = "\n".join([". | Root"] + [f"{d} | Class {d}" for d in range(10)]).replace(
    "5 | Class 5", "5 | Class 5\n  see 6 | <cf.>") + "\n"
TEXTS_FAULTS = [
    ("two classes without a text", TEXTS.replace("3 | Class 3\n", "").replace("7 | Class 7\n", ""),
     ["class 3 ", "class 7 ", "2 texts missing"]),
    ("a reference without its text", TEXTS.replace("  see 6 | <cf.>\n", ""), ["see 6 of class 5"]),
    ("a text of no class", TEXTS + "99 | Nothing\n", ["99 is no class"]),
    ("a heading that cleans to nothing", TEXTS.replace("Class 4", "<  >"), ["class 4 has no heading"]),
]

MORPH_FAULTS = [
    ("an ending of the wrong length", "end fl.2 ами 00\n", "does not fit"),
    ("a class without a rule", "end fl.2 ов 8\n", "has no rule"),
    ("exceptions of a class no ending has", "end fl.2 ов 18\ndict d.22 клей\n", "no ending has class"),
    ("a word with ё", "end fl.2 ов 18\ndict d.18 ёж\n", "without ё"),
    ("a list that is not a second list", "end fl.2 ов 18\npart d.18 остров\n", "expected"),
]


def run(script, *args):
    return subprocess.run([sys.executable, script, *args], capture_output=True, text=True)


def main(argv):
    data = argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        description = os.path.join(tmp, "description.txt")
        with open(description, "w", encoding="utf-8") as f:
            f.write("".join(f"* Раздел {n}\nТекст.\n" for n in range(8)))
        source, out = os.path.join(tmp, "source.txt"), os.path.join(tmp, "out.txt")
        gen_udc, gen_morph = os.path.join(data, "udc", "gen_udc.py"), os.path.join(data, "morph", "gen_morph.py")
        with open(source, "w", encoding="utf-8") as f:
            f.write(ROOT)
        if run(gen_udc, source, description, out).returncode != 0:
            failures.append("a sound outline is refused")
        for what, text, message in OUTLINE_FAULTS:
            with open(source, "w", encoding="utf-8") as f:
                f.write(text)
            result = run(gen_udc, source, description, out)
            if result.returncode == 0 or message not in result.stderr:
                failures.append(f"outline with {what}: exit {result.returncode}, {result.stderr.strip()!r}")
        texts = os.path.join(tmp, "texts.txt")
        with open(source, "w", encoding="utf-8") as f:
            f.write(ROOT_WITH_REFERENCE)
        with open(texts, "w", encoding="utf-8") as f:
            f.write(TEXTS)
        result = run(gen_udc, "--texts", texts, source, description, out)
        with open(out, encoding="utf-8") as f:
            written = f.read()
        if result.returncode != 0 or "<2>Class 5</2>" not in written or "^a<cf.>^b6" not in written \
                or "Класс" in written:
            failures.append(f"sound texts: exit {result.returncode}, {result.stderr.strip()!r}")
        for what, text, messages in TEXTS_FAULTS:
            with open(texts, "w", encoding="utf-8") as f:
                f.write(text)
            result = run(gen_udc, "--texts", texts, source, description, out)
            if result.returncode == 0 or not all(m in result.stderr for m in messages):
                failures.append(f"texts with {what}: exit {result.returncode}, {result.stderr.strip()!r}")
        for what, text, message in MORPH_FAULTS:
            with open(source, "w", encoding="utf-8") as f:
                f.write(text)
            result = run(gen_morph, source, out)
            if result.returncode == 0 or message not in result.stderr:
                failures.append(f"morphology source with {what}: exit {result.returncode}, {result.stderr.strip()!r}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
