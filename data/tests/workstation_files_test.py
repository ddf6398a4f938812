#!/usr/bin/env python3
"""The workstation's configuration and help file, as built, lead where the workstation
looks.

    workstation_files_test.py DATA_DIRECTORY

- veskor0.ini (code page 1251), section Main, read with the rules of the workstation's
  INI reader (names without regard to case, the first section and key of a name win,
  ";" starts a comment only at the start of a line): the message file, the catalogue and
  the help file it names stand in the data directory, which is the working directory;
  "Datapath" is too short to be a directory of its own, so it becomes the working
  directory as well.
- wrvesko.hlp (UTF-8 HTML): one anchor for every help topic the windows open, each
  followed by text before the next heading, and every link of the contents leads to one.
"""
import os
import re
import sys

# The search window's controls and pop-up menu, and the navigator with its windows.
TOPICS = [2000, 2200, *range(2300, 2306), *range(2400, 2408), *range(2500, 2504), *range(4100, 4105),
          1000, 1100, 1200, 1300, 1400, 1500, 1600]


def main_section(path):
    values, current, seen = {}, None, set()
    with open(path, encoding="cp1251") as f:
        for line in f.read().splitlines():
            line = line.strip()
            if not line or line.startswith(";"):
                continue
            if line.startswith("["):
                name = line.strip("[]").lower()
                current = None if name in seen else name
                seen.add(name)
            elif current == "main" and "=" in line:
                key, value = line.split("=", 1)
                values.setdefault(key.strip().lower(), value.strip())
    return values


def main(argv):
    data = argv[1]
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)

    settings = main_section(os.path.join(data, "veskor0.ini"))
    for key in ("veskomsg", "dbnnamecat", "hlpfile"):
        check(os.path.isfile(os.path.join(data, settings.get(key, ""))),
              f"veskor0.ini: {key}={settings.get(key)} is not a file of the data directory")
    check(len(settings.get("datapath", "")) < 3,
          f"veskor0.ini: Datapath={settings.get('datapath')} is not the working directory")
    for key, value in (("basecodedos", "1"), ("fontname", "Arial")):
        check(settings.get(key) == value, f"veskor0.ini: {key} is {settings.get(key)!r}, not {value!r}")
    check(settings.get("maxcont", "").isdigit() and int(settings["maxcont"]) > 0, "veskor0.ini: MaxCont is not a count")

    with open(os.path.join(data, "wrvesko.hlp"), encoding="utf-8") as f:
        html = f.read()
    check('<meta charset="utf-8">' in html, "wrvesko.hlp does not say it is UTF-8")
    anchors = re.findall(r'<a name="([^"]*)">', html)
    for topic in TOPICS:
        check(anchors.count(str(topic)) == 1, f"wrvesko.hlp: topic {topic} has {anchors.count(str(topic))} anchors")
        section = re.search(rf'<a name="{topic}"></a>(.*?)</h2>(.*?)(<h[12]>|</body>)', html, re.S)
        check(section is not None and section.group(1).strip() and re.sub(r"<[^>]*>", "", section.group(2)).strip(),
              f"wrvesko.hlp: topic {topic} has no heading or no text")
    for link in re.findall(r'href="#([^"]*)"', html):
        check(link in anchors, f"wrvesko.hlp: a link leads to #{link}, which is no topic")

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
