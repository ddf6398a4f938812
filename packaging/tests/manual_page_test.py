#!/usr/bin/env python3
"""Checks the manual page of veskodb against the program's own help texts.

    manual_page_test.py VESKODB PAGE.1

- the page has a subsection for each command that 'veskodb --help' lists, in its order;
- every word of 'veskodb --help' (but for its list of commands, which the subsections
  replace) and of each 'veskodb COMMAND --help' stands in the page, in the same order;
- when man is installed, it formats the page without a warning.
"""
import os
import re
import shutil
import subprocess
import sys


def help_text(program, *words):
    return subprocess.run([program, *words, "--help"], capture_output=True, text=True, check=True).stdout


def unescape(line):
    line = line.replace("\\(dq", '"').replace("\\-", "-").replace("\\&", "").replace("\\e", "\\")
    return re.sub(r"\\f[BIRP]", "", line)


def page_words(page):
    """The words that a reader sees: text lines, and the titles of the subsections."""
    words = []
    for line in page.splitlines():
        if line.startswith(".SS "):
            words += unescape(line[4:]).split()
        elif line.startswith(".B "):
            words += unescape(line[3:]).split()
        elif not line.startswith("."):
            words += unescape(line).split()
    return words


def sections(text):
    """[(heading, words)] of a help text."""
    result = []
    for line in text.splitlines():
        if line.strip() and not line[0].isspace():
            result.append((line.strip().rstrip(":").upper(), []))
        elif result:
            result[-1][1].extend(line.split())
    return result


def command_list(text):
    """The first word of each line of the COMMANDS section at the section's indentation."""
    lines, heading = [], None
    for line in text.splitlines():
        if line.strip() and not line[0].isspace():
            heading = line.strip().rstrip(":").upper()
        elif heading == "COMMANDS" and line.strip():
            lines.append(line)
    indent = min((len(l) - len(l.lstrip()) for l in lines), default=0)
    return [l.split()[0] for l in lines if len(l) - len(l.lstrip()) == indent]


def in_order(needles, haystack, start):
    """The position after needles found one after another in haystack from start, or -1
    with the first word missing."""
    at = start
    for word in needles:
        try:
            at = haystack.index(word, at) + 1
        except ValueError:
            return -1, word
    return at, None


def main():
    program, page_path = sys.argv[1], sys.argv[2]
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    failures = []
    words = page_words(page)

    overview = sections(help_text(program))
    names = [h for h, _ in overview]
    if "COMMANDS" not in names:
        failures.append("'veskodb --help' has no COMMANDS section")
        commands, before, after = [], overview, []
    else:
        split = names.index("COMMANDS")
        before, after = overview[:split], overview[split + 1:]
        commands = command_list(help_text(program))
    if not commands:
        failures.append("'veskodb --help' lists no command")

    titles = [unescape(l[4:]).split()[1] for l in page.splitlines()
              if l.startswith(".SS ") and len(l.split()) > 2]
    if titles != commands:
        failures.append(f"the page's commands {titles} are not the program's {commands}")

    # The overview's sections before its list of commands, each command's text, then the
    # overview's sections after the list: all in the page in that order.
    parts = [("veskodb --help", [w for _, ws in before for w in ws])]
    parts += [(f"veskodb {c} --help", [w for _, ws in sections(help_text(program, c)) for w in ws]) for c in commands]
    parts += [("veskodb --help", [w for _, ws in after for w in ws])]
    at = 0
    for source, needed in parts:
        at, missing = in_order(needed, words, at)
        if missing:
            failures.append(f"the page lacks the word {missing!r} of '{source}' where it belongs")
            break

    if shutil.which("man"):
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
        result = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page_path],
                                capture_output=True, text=True, env=env)
        if result.returncode != 0 or result.stderr.strip():
            failures.append(f"man reports on the page: {result.stderr.strip()}")
    else:
        print("man is not installed: the page's formatting is not checked")

    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print(f"the page holds the help of veskodb and its {len(commands)} commands")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
