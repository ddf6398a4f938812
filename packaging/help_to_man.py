#!/usr/bin/env python3
"""Writes the manual page of a command-line program from its own help texts.

    help_to_man.py PROGRAM --title TITLE --source SOURCE --output PAGE.1 [--gzip PAGE.1.gz]

The help texts are the one source of the page. 'PROGRAM --help' is read as a manual page
already is: headings at the start of a line (NAME, SYNOPSIS, DESCRIPTION, ...), each followed
by its indented text. Its COMMANDS section lists one command a line, the name first; for each,
'PROGRAM COMMAND --help' gives that command's text in the same form, and the page's COMMANDS
section holds them all, one subsection a command, in the order of the list.

In a section's text, lines at the section's indentation are running text (filled by the
formatter; a blank line starts a new paragraph), and runs of lines indented further are kept
as they stand (tables, examples, continued synopsis lines). SYNOPSIS sections are kept as
they stand whole.

With --gzip the page is also written compressed as 'gzip -9n' does: the same bytes for the
same page, whenever and wherever it is made.
"""
import argparse
import gzip
import re
import subprocess
import sys


class HelpError(Exception):
    pass


def run_help(program, *words):
    command = [program, *words, "--help"]
    result = subprocess.run(command, capture_output=True, text=True, encoding="utf-8")
    if result.returncode != 0 or not result.stdout.strip():
        raise HelpError(f"'{' '.join(command)}' gave exit status {result.returncode} and "
                        f"{len(result.stdout)} characters of help:\n{result.stderr}")
    return result.stdout


def sections_of(text):
    """[(heading, lines)]: each heading with its lines, the common indentation removed."""
    sections = []
    for line in text.expandtabs().splitlines():
        if line.strip() and not line[0].isspace():
            sections.append((line.strip().rstrip(":"), []))
        elif sections:
            sections[-1][1].append(line.rstrip())
        elif line.strip():
            raise HelpError(f"text before the first heading: {line.strip()!r}")
    result = []
    for heading, lines in sections:
        while lines and not lines[-1]:
            lines.pop()
        while lines and not lines[0]:
            lines.pop(0)
        indent = min((len(l) - len(l.lstrip()) for l in lines if l), default=0)
        result.append((heading, [l[indent:] for l in lines]))
    return result


def escape(text):
    """Text as roff reads it literally: backslashes, option dashes, control characters."""
    text = text.replace("\\", "\\e")
    # A dash that starts a word (an option, a minus, a dash between words) is a minus sign
    # in the page, so that it can be searched for and copied; dashes inside words stay
    # hyphens.
    text = re.sub(r"(?<![A-Za-z0-9])-", r"\\-", text)
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def escape_argument(text):
    return escape(text).replace('"', "\\(dq")


def as_is(lines):
    """Lines kept as they stand, their indentation relative to the least indented."""
    indent = min(len(l) - len(l.lstrip()) for l in lines if l)
    return [".nf"] + [escape(l[indent:]) for l in lines] + [".fi"]


def running_text(lines):
    """Paragraphs of filled text, with the more indented runs kept as they stand."""
    out = []

    def end_run(run, kept):
        if not run:
            return
        if kept:
            out.extend([".RS"] + as_is(run) + [".RE"])
        else:
            out.extend(escape(l.strip()) for l in run)

    for block in re.split(r"\n\s*\n", "\n".join(lines)):
        block_lines = block.split("\n")
        if not any(l.strip() for l in block_lines):
            continue
        if out:
            out.append(".PP")
        run, kept = [], False
        for line in block_lines:
            indented = line.startswith(" ")
            if run and indented != kept:
                end_run(run, kept)
                run = []
            run.append(line)
            kept = indented
        end_run(run, kept)
    return out


def command_names(lines):
    """The first word of each line of a COMMANDS section that stands at its indentation."""
    return [l.split()[0] for l in lines if l and not l.startswith(" ")]


def command_subsection(program, name, text):
    sections = sections_of(text)
    out = []
    title = f"{program} {name}"
    for heading, lines in sections:
        if heading.upper() == "NAME" and lines:
            title = " ".join(l.strip() for l in lines)
    out.append(f".SS {escape_argument(title)}")
    for heading, lines in sections:
        key = heading.upper()
        if key == "NAME" or not lines:
            continue
        if key == "SYNOPSIS":
            out.extend(as_is(lines))
        elif key == "DESCRIPTION":
            out.append(".PP")
            out.extend(running_text(lines))
        else:
            out.extend([".PP", f".B {escape_argument(heading[:1].upper() + heading[1:].lower())}", ".RS"])
            out.extend(running_text(lines))
            out.append(".RE")
    return out


def manual_page(program_path, title, source):
    program = program_path.rsplit("/", 1)[-1]
    overview = sections_of(run_help(program_path))
    if not overview or overview[0][0].upper() != "NAME":
        raise HelpError(f"'{program} --help' does not begin with a NAME section")
    page = [f'.TH {escape_argument(title.upper())} 1 "" "{escape_argument(source)}" "User Commands"']
    for heading, lines in overview:
        page.append(f".SH {escape_argument(heading.upper())}")
        key = heading.upper()
        if key == "SYNOPSIS":
            page.extend(as_is(lines))
        elif key == "COMMANDS":
            names = command_names(lines)
            if not names:
                raise HelpError(f"the COMMANDS section of '{program} --help' names no command")
            for name in names:
                page.extend(command_subsection(program, name, run_help(program_path, name)))
        else:
            page.extend(running_text(lines))
    return "\n".join(page) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--title", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--gzip")
    args = parser.parse_args()
    try:
        page = manual_page(args.program, args.title, args.source)
    except HelpError as e:
        sys.stderr.write(f"help_to_man.py: {e}\n")
        return 1
    data = page.encode("utf-8")
    with open(args.output, "wb") as f:
        f.write(data)
    if args.gzip:
        with open(args.gzip, "wb") as f:
            f.write(gzip.compress(data, compresslevel=9, mtime=0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
