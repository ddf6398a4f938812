#!/usr/bin/env python3
"""Writes a UTF-8 text file in the code page and line ends that its reader expects.

    encode_text.py --encoding cp866|cp1251|utf-8 [--crlf] [--set NAME=VALUE]... IN OUT

Every "@NAME@" of a --set is replaced by VALUE first. With --crlf every line ends with
carriage return and line feed (format files need it: a line feed alone does not end a
line there). A character that the code page lacks stops the script with its line.
With utf-8 the text is copied as it stands (the help file, HTML that its reader takes
as UTF-8).
"""
import argparse
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--encoding", required=True, choices=["cp866", "cp1251", "utf-8"])
    parser.add_argument("--crlf", action="store_true")
    parser.add_argument("--set", action="append", default=[])
    parser.add_argument("input")
    parser.add_argument("output")
    args = parser.parse_args()
    with open(args.input, encoding="utf-8") as f:
        lines = f.read().splitlines()
    out = bytearray()
    for number, line in enumerate(lines, 1):
        for assignment in args.set:
            name, _, value = assignment.partition("=")
            line = line.replace(f"@{name}@", value)
        try:
            out += line.encode(args.encoding)
        except UnicodeEncodeError as e:
            sys.stderr.write(f"encode_text.py: {args.input}:{number}: {line[e.start]!r} is not in {args.encoding}\n")
            return 1
        out += b"\r\n" if args.crlf else b"\n"
    with open(args.output, "wb") as f:
        f.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
