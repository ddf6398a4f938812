#!/usr/bin/env python3
"""Writes the import text of the UDC classification database.

    gen_udc.py [--texts TEXTS] OUTLINE DESCRIPTION OUTPUT

OUTLINE is the classification as an indented outline (its header tells the syntax),
DESCRIPTION the eight description records. TEXTS, when given, holds the headings and
reference texts of another language keyed by notation (outline.en.txt tells the syntax):
they replace the outline's own, and every class or reference text that it lacks is an
error, so that a database in that language never shows a heading of the outline's. OUTPUT receives the records in the tagged
text that 'veskodb import' reads, UTF-8:

    MFN 1 to 8   the description: field 900 a title, field 901 one paragraph each
    MFN 9        the root, notation "."
    MFN 10 on    the indexes in outline order

Every index record holds field 3 (notation), 2, 4, 5 (heading parts, as written),
6 (the main class: the notation of its ancestor right below the root, or its own),
12 (one subordinate notation per occurrence, in outline order), 10 and 11 (see and
synonym references as ^a text ^b notation ^c text).

The outline is checked before anything is written; any fault stops the script with the
line number and a non-zero exit status.
"""
import re
import sys

DESCRIPTION_RECORDS = 8
MAX_NOTATION = 28          # a notation must fit a 30-byte term after "U=" or "D="
NOTATION_CHARS = re.compile(r"^[0-9.()\-=:+/'*\"A-Za-z]+$")
PART_SEPARATOR = " | "
INDENT = 2


class OutlineError(Exception):
    pass


class Index:
    def __init__(self, line_number, level, notation, parts):
        self.line_number = line_number
        self.level = level
        self.notation = notation
        self.heading = parts      # texts of fields 2, 4, 5; "" for a field left out
        self.children = []
        self.main_class = ""      # field 6; the root has none
        self.see = []             # (notation, a, c) of field 10
        self.synonyms = []        # (notation, a, c) of field 11


def clean_text(text):
    """The heading as the navigator shows it: marks become blanks, blanks collapse."""
    text = text.replace("<", " ").replace(">", " ")
    return " ".join(text.split(" ")).strip() if text.strip() else ""


def split_parts(text, line_number, most):
    parts = text.split(PART_SEPARATOR)
    if len(parts) > most:
        raise OutlineError(f"line {line_number}: more than {most} parts")
    return parts + [""] * (most - len(parts))


def check_notation(notation, line_number):
    if not NOTATION_CHARS.match(notation):
        raise OutlineError(f"line {line_number}: notation {notation!r} holds a character that is not "
                           "a digit, a point or a UDC sign")
    if len(notation) > MAX_NOTATION:
        raise OutlineError(f"line {line_number}: notation {notation!r} is longer than {MAX_NOTATION}")


def read_outline(path):
    root = None
    path_stack = []           # the open index of each level
    everything = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            body = line.lstrip(" ")
            blanks = len(line) - len(body)
            if blanks % INDENT:
                raise OutlineError(f"line {number}: indentation is not a multiple of {INDENT}")
            level = blanks // INDENT
            kind = body.split(" ", 1)[0]
            if kind in ("see", "syn"):
                owner = path_stack[level - 1] if 0 < level <= len(path_stack) else None
                if owner is None or owner.level != level - 1:
                    raise OutlineError(f"line {number}: a reference must stand one level below its index")
                target, a, c = split_parts(body[len(kind) + 1:], number, 3)
                check_notation(target, number)
                (owner.see if kind == "see" else owner.synonyms).append((target, a, c, number))
                continue
            notation, *rest = body.split(PART_SEPARATOR, 1)
            parts = split_parts(rest[0] if rest else "", number, 3)
            check_notation(notation, number)
            if not clean_text("".join(parts)):
                raise OutlineError(f"line {number}: index {notation} has no heading")
            if not parts[0]:
                raise OutlineError(f"line {number}: index {notation} has no field 2")
            index = Index(number, level, notation, parts)
            if level == 0:
                if root is not None or notation != ".":
                    raise OutlineError(f"line {number}: the outline must have one root, notation \".\"")
                root = index
            else:
                if level > len(path_stack):
                    raise OutlineError(f"line {number}: indented more than one level below its parent")
                path_stack[level - 1].children.append(index)
                index.main_class = notation if level == 1 else path_stack[1].notation
            del path_stack[level:]
            path_stack.append(index)
            everything.append(index)
    if root is None:
        raise OutlineError("the outline has no root")
    return root, everything


def check_outline(root, everything):
    seen = {}
    for index in everything:
        if index.notation in seen:
            raise OutlineError(f"line {index.line_number}: notation {index.notation} already "
                               f"stands on line {seen[index.notation]}")
        seen[index.notation] = index.line_number
    for index in everything:
        for target, _, _, number in index.see + index.synonyms:
            if target not in seen:
                raise OutlineError(f"line {number}: reference to {target}, which has no index")
    # The main classes 0 to 9 first, then the tables of auxiliaries, whose notations
    # begin with a sign.
    main_classes = [child.notation for child in root.children if child.notation[0].isdigit()]
    tables = [child.notation for child in root.children[len(main_classes):]]
    if main_classes != [str(d) for d in range(10)] or any(t[0].isdigit() for t in tables):
        raise OutlineError("the root's subordinates must be the main classes 0 to 9 and then the tables, not "
                           f"{[child.notation for child in root.children]}")


def read_texts(path):
    """The texts of another language: {notation: (line, heading parts, {(kind, target): (a, c)})}."""
    texts = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            body = raw.rstrip("\n").lstrip(" ")
            if not body.strip() or body.startswith("#"):
                continue
            kind = body.split(" ", 1)[0]
            if kind in ("see", "syn"):
                if current is None:
                    raise OutlineError(f"{path}:{number}: a reference before any class")
                target, a, c = split_parts(body[len(kind) + 1:], number, 3)
                current[2][(kind, target)] = (a, c)
                continue
            notation, *rest = body.split(PART_SEPARATOR, 1)
            if notation in texts:
                raise OutlineError(f"{path}:{number}: notation {notation} already stands on line "
                                   f"{texts[notation][0]}")
            current = (number, split_parts(rest[0] if rest else "", number, 3), {})
            texts[notation] = current
    return texts


def apply_texts(everything, texts, path):
    """Gives every index the heading and reference texts of texts; all that is missing is
    named in one error, so that a whole list of classes can be added at once."""
    problems = []
    known = {index.notation for index in everything}
    for notation, (number, _, _) in texts.items():
        if notation not in known:
            problems.append(f"{path}:{number}: {notation} is no class of the outline")
    for index in everything:
        if index.notation not in texts:
            problems.append(f"class {index.notation} (outline line {index.line_number}) has no text")
            continue
        number, parts, references = texts[index.notation]
        if not parts[0] or not clean_text("".join(parts)):
            problems.append(f"{path}:{number}: class {index.notation} has no heading")
        index.heading = parts
        for kind, listing in (("see", index.see), ("syn", index.synonyms)):
            for i, (target, a, c, line) in enumerate(listing):
                if not a and not c:
                    continue
                if (kind, target) not in references:
                    problems.append(f"{kind} {target} of class {index.notation} (outline line {line}) has no text")
                    continue
                listing[i] = (target, *references[(kind, target)], line)
    if problems:
        raise OutlineError(f"{len(problems)} texts missing or wrong in {path}:\n  " + "\n  ".join(problems))


def read_description(path):
    records = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("* "):
                records.append((line[2:].strip(), []))
            elif not records:
                raise OutlineError(f"{path}:{number}: text before the first \"* \" title")
            else:
                records[-1][1].append(line.strip())
    if len(records) != DESCRIPTION_RECORDS:
        raise OutlineError(f"{path}: {len(records)} records, expected {DESCRIPTION_RECORDS}")
    return records


def depth(index):
    return 1 + max((depth(child) for child in index.children), default=0) if index.children else 0


def field(tag, text):
    if "\n" in text or "\r" in text:
        raise OutlineError(f"a field {tag} would hold a line break")
    return f"<{tag}>{text}</{tag}>\n"


def reference(target, a, c):
    return (f"^a{a}" if a else "") + f"^b{target}" + (f"^c{c}" if c else "")


def write_import(root, everything, description, out):
    figures = {
        "records": DESCRIPTION_RECORDS + len(everything),
        "indexes": len(everything) - 1,
        "levels": depth(root),
        "see": sum(len(i.see) for i in everything),
        "synonyms": sum(len(i.synonyms) for i in everything),
    }
    for title, paragraphs in description:
        out.write(field(1000, "0"))
        out.write(field(900, title.format(**figures)))
        for paragraph in paragraphs:
            out.write(field(901, paragraph.format(**figures)))
    for index in everything:
        out.write(field(1000, "0"))
        out.write(field(3, index.notation))
        for tag, text in zip((2, 4, 5), index.heading):
            if text:
                out.write(field(tag, text))
        if index.main_class:
            out.write(field(6, index.main_class))
        for child in index.children:
            out.write(field(12, child.notation))
        for target, a, c, _ in index.see:
            out.write(field(10, reference(target, a, c)))
        for target, a, c, _ in index.synonyms:
            out.write(field(11, reference(target, a, c)))
    return figures


def main(argv):
    texts_path = None
    if len(argv) > 2 and argv[1] == "--texts":
        texts_path = argv[2]
        argv = argv[:1] + argv[3:]
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    try:
        root, everything = read_outline(argv[1])
        check_outline(root, everything)
        if texts_path:
            apply_texts(everything, read_texts(texts_path), texts_path)
        description = read_description(argv[2])
        with open(argv[3], "w", encoding="utf-8", newline="\n") as out:
            figures = write_import(root, everything, description, out)
    except (OutlineError, OSError) as e:
        sys.stderr.write(f"gen_udc.py: {e}\n")
        return 1
    print(f"gen_udc.py: {figures['indexes']} indexes below the root, {figures['levels']} levels, "
          f"{figures['see']} see and {figures['synonyms']} synonym references")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
