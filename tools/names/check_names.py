#!/usr/bin/env python3
"""Fails when a name in the project's files is one of the banned words (banned.sha256).

Every text file under the source tree is split into words: runs of letters and digits, each also
split at camel-case and underscore boundaries, with up to three neighbouring parts joined again,
so that "ShowFooAds" yields "showfooads", "show", "foo", "ads", "showfoo" and "fooads". A word whose SHA-256 is in the list is reported with its file and line.
"""
import hashlib
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HERE = os.path.dirname(os.path.abspath(__file__))
SKIP_DIRS = {".git", "build", "node_modules"}
TEXT = {".cpp", ".h", ".hpp", ".py", ".sh", ".md", ".txt", ".json", ".cmake", ".js", ".html",
        ".css", ".yml", ".yaml", ""}

RUN = re.compile(r"[A-Za-z0-9]+")
PART = re.compile(r"[A-Z]+(?![a-z])|[A-Z]?[a-z]+|[0-9]+")


def banned():
    with open(os.path.join(HERE, "banned.sha256"), encoding="ascii") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def words(line):
    for run in RUN.findall(line):
        yield run.lower()
        parts = [p.lower() for p in PART.findall(run)]
        if len(parts) > 1:
            # Single parts and joined neighbours: "AdNet" is "ad" + "net".
            for n in (1, 2, 3):
                for i in range(len(parts) - n + 1):
                    yield "".join(parts[i:i + n])


def files(root):
    for d, dirs, names in os.walk(root):
        dirs[:] = [x for x in dirs if x not in SKIP_DIRS]
        for n in names:
            if os.path.splitext(n)[1] in TEXT or n == "CMakeLists.txt":
                yield os.path.join(d, n)


def main():
    bad = banned()
    seen = {}
    found = []
    for path in files(sys.argv[1] if len(sys.argv) > 1 else ROOT):
        try:
            with open(path, encoding="utf-8") as f:
                lines = f.readlines()
        except (UnicodeDecodeError, OSError):
            continue
        for i, line in enumerate(lines, 1):
            for w in sorted(set(words(line))):
                h = seen.get(w)
                if h is None:
                    h = seen[w] = hashlib.sha256(w.encode()).hexdigest() in bad
                if h:
                    found.append(f"{os.path.relpath(path, ROOT)}:{i}: '{w}' names an existing "
                                 "engine, advertising network or SDK; name it by what it does")
    for f in found:
        print(f)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
