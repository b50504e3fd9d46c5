#!/usr/bin/env python3
"""Checks that every export of libwinsys starts by saying which threads may
call it: WS_OWNER_ONLY(failure) (the owner thread only), WS_ANY_THREAD(reason)
or take_ownership() (a reset).  Prints each export that does not, or that the
public headers declare and no source defines, and exits 1 if there is any.

    tools/check_entries.py winsys/include/winsys winsys/src
"""
import pathlib
import re
import sys

ENTRY = re.compile(r"^\s*(WS_OWNER_ONLY\(|WS_ANY_THREAD\(|take_ownership\(\);)")
# libwinsys_png's exports keep to images and files, none of the window system's state.
OTHER_LIBRARIES = {"png.h"}


def declared(include_dir):
    names = set()
    for header in sorted(pathlib.Path(include_dir).glob("*.h")):
        if header.name in OTHER_LIBRARIES:
            continue
        text = re.sub(r"/\*.*?\*/", " ", header.read_text(), flags=re.S)
        text = re.sub(r"#define.*", " ", text)
        names |= set(re.findall(r"\bWINSYS_API\b[^;(]*?\b(\w+)\s*\(", text))
    return names


def main(include_dir, source_dir):
    names = declared(include_dir)
    found = set()
    problems = []
    for source in sorted(pathlib.Path(source_dir).glob("*.cpp")):
        lines = source.read_text().split("\n")
        for i, line in enumerate(lines):
            m = re.match(r"^[A-Za-z][\w\s*]*?\b(\w+)\(", line)
            if not m or m.group(1) not in names or line.rstrip().endswith(";"):
                continue
            j = i
            while j < len(lines) and not lines[j].rstrip().endswith("{"):
                j += 1
            if j + 1 >= len(lines):
                continue
            found.add(m.group(1))
            if not ENTRY.match(lines[j + 1]):
                problems.append(f"{source}:{i + 1}: {m.group(1)} does not start with "
                                "WS_OWNER_ONLY, WS_ANY_THREAD or take_ownership")
    for name in sorted(names - found):
        problems.append(f"{name}: declared in {include_dir} but defined in no file of {source_dir}")
    for p in problems:
        print(p)
    print(f"{len(found)} exports checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
