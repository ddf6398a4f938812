#!/usr/bin/env python3
"""Every text of the windows has a finished translation in every .ts file.

    check_translations.py LUPDATE SOURCE_LIST TS_FILE... -- LUPDATE_OPTIONS...

Each .ts file is copied and brought up to date with the sources by lupdate (SOURCE_LIST
names the files that hold translatable texts, one a line), as the target
veskoudc_update_translations would do. The check fails for a text of the sources that the
.ts file lacks (lupdate adds it unfinished), a translation marked unfinished, or an empty
one, and names each with its context. Texts that the sources no longer hold (vanished or
obsolete) are reported but do not fail: they do no harm until the next update drops them.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

GONE = ("vanished", "obsolete")


def problems_of(ts_path):
    problems, gone = [], []
    for context in ElementTree.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source")
            translation = message.find("translation")
            kind = translation.get("type") if translation is not None else None
            if kind in GONE:
                gone.append(f"{name}: {source!r}")
            elif translation is None or kind == "unfinished":
                problems.append(f"{name}: {source!r} is not translated")
            elif not "".join(translation.itertext()).strip():
                problems.append(f"{name}: {source!r} has an empty translation")
    return problems, gone


def main(argv):
    if "--" not in argv or argv.index("--") < 4:
        sys.stderr.write(__doc__)
        return 2
    split = argv.index("--")
    lupdate, source_list, ts_files, options = argv[1], argv[2], argv[3:split], argv[split + 1:]
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        for ts_file in ts_files:
            current = os.path.join(tmp, os.path.basename(ts_file))
            shutil.copyfile(ts_file, current)
            result = subprocess.run([lupdate, *options, "@" + source_list, "-ts", current],
                                    capture_output=True, text=True)
            if result.returncode != 0:
                print(f"{ts_file}: lupdate failed:\n{result.stdout}{result.stderr}")
                failed = True
                continue
            problems, gone = problems_of(current)
            for problem in problems:
                print(f"{ts_file}: {problem}")
            for text in gone:
                print(f"{ts_file}: no longer in the sources (not a failure): {text}")
            failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
