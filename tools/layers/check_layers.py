#!/usr/bin/env python3
"""Fails when a folder of src/ reaches above its layer.

BENEATH below is the one table of the layers (docs/layers.md tells the picture): each folder of src/
and the folders directly beneath it. A folder may include its own headers and those of every
folder beneath it, directly or further down; nothing else. Checked:

- every `#include "folder/..."` (and `<folder/...>` naming one of ours) in src/, reported as
  file:line when it reaches a folder that is not beneath;
- every folder of src/ that holds sources is in the table;
- the libraries of src/*/CMakeLists.txt (tt_library DEPS and target_link_libraries) link only
  libraries of the folders beneath, so that no two libraries depend on each other both ways;
- the folder lists of the top CMakeLists.txt and of the browser build name every folder;
- no identifier or string literal of src/platform uses a word of the game (game_words.txt).

Usage: check_layers.py [--root DIR]   (default: this repository)
"""
import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The engine: knows nothing of the game. The browser backend (platform/web) is left out: only the
# browser entry point in app builds on it.
ENGINE = ["platform/core", "platform/storage", "platform/input", "platform/physics",
          "platform/anim", "platform/audio", "platform/render", "platform/ui", "platform/host"]

BENEATH = {
    "platform/core": [],
    "platform/storage": ["platform/core"],
    "platform/input": ["platform/core"],
    "platform/physics": ["platform/core"],
    "platform/anim": ["platform/core"],
    "platform/audio": ["platform/core"],
    "platform/render": ["platform/input", "platform/physics"],  # a camera makes rays
    "platform/ui": ["platform/render"],
    "platform/host": ["platform/ui"],
    "platform/web": ENGINE,
    # The game, bottom to top. The match knows the level it is played in only through its own
    # interface (match/level_events.h), which the career's level manager implements.
    "state": ENGINE,
    "ads": ["state"],
    "match": ["ads"],
    "career": ["match"],
    "menu": ["career"],
    # The older rally scene and the image tools: over the engine only, used by the app alone.
    "legacy": ENGINE,
    "util": ENGINE,
    "app": ["menu", "legacy", "util", "platform/web"],
}

SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def below(table):
    """Each folder's set of folders beneath it, through any number of steps; fails on a cycle."""
    done = {}

    def visit(folder, path):
        if folder in path:
            raise SystemExit("layers table: cycle " + " -> ".join(path + [folder]))
        if folder not in done:
            reach = set()
            for d in table[folder]:
                reach |= {d} | visit(d, path + [folder])
            done[folder] = reach
        return done[folder]

    for f in table:
        visit(f, [])
    return done


def folder_of(rel):
    """The table's folder of a path relative to src/ ("match/x.h" -> "match"), or None."""
    parts = rel.split("/")
    if len(parts) < 2:
        return None
    if parts[0] == "platform":
        return "platform/" + parts[1] if len(parts) > 2 else None
    return parts[0]


def rule(folder, target, reach):
    if folder in reach.get(target, set()):
        return f"{target} is above {folder}"
    return f"{target} is not beneath {folder}"


def check_includes(src, reach, errors):
    tops = {f.split("/")[0] for f in reach}
    present = set()
    for d, dirs, names in os.walk(src):
        dirs.sort()
        for name in sorted(names):
            if not name.endswith(SOURCE_EXT):
                continue
            path = os.path.join(d, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            shown = os.path.relpath(path, os.path.dirname(src)).replace(os.sep, "/")
            folder = folder_of(rel)
            if folder is None:
                errors.append(f"{shown}: a source outside the folders of the layers")
                continue
            present.add(folder)
            if folder not in reach:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for n, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    inc = m.group(1) or m.group(2)
                    if m.group(2) and inc.split("/")[0] not in tops:
                        continue  # a library's header
                    target = folder_of(inc)
                    if target == folder:
                        continue
                    if target not in reach:
                        errors.append(f"{shown}:{n}: {folder} includes \"{inc}\", "
                                      "which is in no folder of the layers")
                    elif target not in reach[folder]:
                        errors.append(f"{shown}:{n}: {folder} includes \"{inc}\": "
                                      + rule(folder, target, reach))
    for folder in sorted(present - set(reach)):
        errors.append(f"src/{folder}: a folder that is not in the layers table "
                      "(tools/layers/check_layers.py)")


def cmake_calls(text, command):
    """(line, [arguments]) of each call of `command`, comments dropped."""
    text = re.sub(r"#[^\n]*", "", text)
    for m in re.finditer(r"\b" + command + r"\s*\(([^)]*)\)", text):
        yield text.count("\n", 0, m.start()) + 1, m.group(1).split()


def check_cmake(src, reach, errors):
    # Every target defined in src/, by name: the folder of its CMakeLists.txt and the file.
    files = {}
    for d, dirs, names in os.walk(src):
        if "CMakeLists.txt" in names:
            rel = os.path.relpath(d, src).replace(os.sep, "/")
            with open(os.path.join(d, "CMakeLists.txt"), encoding="utf-8") as f:
                files[rel] = f.read()
    defined = {}
    for rel, text in files.items():
        for command in ("tt_library", "add_library", "add_executable"):
            for _, args in cmake_calls(text, command):
                if args:
                    defined.setdefault(args[0], []).append(rel)

    def owner(name, rel):
        places = defined.get(name)
        if not places:
            return None
        return rel if rel in places else places[0]

    for rel, text in sorted(files.items()):
        links = []
        for n, args in cmake_calls(text, "tt_library"):
            if "DEPS" in args:
                deps = args[args.index("DEPS") + 1:]
                deps = deps[:deps.index("SOURCES")] if "SOURCES" in deps else deps
                links += [(n, args[0], d) for d in deps]
        for n, args in cmake_calls(text, "target_link_libraries"):
            links += [(n, args[0], d) for d in args[1:]]
        for n, name, dep in links:
            here, there = owner(name, rel), owner(dep, rel)
            if there is None or here is None or here == there:
                continue
            if here not in reach or there not in reach:
                continue  # reported by the include check
            if there not in reach[here]:
                errors.append(f"src/{rel}/CMakeLists.txt:{n}: {name} links {dep}: "
                              + rule(here, there, reach))


def check_folder_lists(root, reach, errors):
    # platform/web is the browser build itself; every other folder is built by both.
    wanted = set(reach) - {"platform/web"}
    lists = [("CMakeLists.txt", r"foreach\s*\(\s*dir\s+([^)]*)\)"),
             ("src/platform/web/CMakeLists.txt", r"set\s*\(\s*folders\s+([^)]*)\)")]
    for rel, pattern in lists:
        path = os.path.join(root, rel)
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        found = list(re.finditer(pattern, text))
        if not found:
            errors.append(f"{rel}: no folder list found")
        for m in found:
            n = text.count("\n", 0, m.start()) + 1
            missing = sorted(wanted - set(m.group(1).split()))
            if missing:
                errors.append(f"{rel}:{n}: the folder list leaves out " + ", ".join(missing))


WORDS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "game_words.txt")
TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|[A-Za-z_]\w*',
                   re.S)


def game_words(path=WORDS_FILE):
    """The word list and the allowed (file, word) pairs."""
    words, allowed = set(), set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if len(line) == 3 and line[0] == "allow":
                allowed.add((line[1], line[2].lower()))
            elif len(line) == 1:
                words.add(line[0].lower())
    return words, allowed


def word_parts(token):
    """"tabletennis-input" -> tabletennis, input; "MeshKind::HandledDisc" -> mesh, kind, paddle."""
    return [p.lower() for p in re.findall(r"[A-Z]+(?![a-z])|[A-Z]?[a-z]+|[0-9]+", token)]


def check_game_words(src, errors, words_file=WORDS_FILE):
    words, allowed = game_words(words_file)
    for d, dirs, names in os.walk(os.path.join(src, "platform")):
        dirs.sort()
        for name in sorted(names):
            if not name.endswith(SOURCE_EXT):
                continue
            path = os.path.join(d, name)
            shown = os.path.relpath(path, os.path.dirname(src)).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for m in TOKEN.finditer(text):
                token = m.group(0)
                if token.startswith(("//", "/*")):
                    continue
                hit = next((w for w in word_parts(token) if w in words and (shown, w) not in allowed),
                           None)
                if hit:
                    n = text.count("\n", 0, m.start()) + 1
                    errors.append(f"{shown}:{n}: the engine names the game's \"{hit}\" in {token[:60]}")


def check(root, words_file=WORDS_FILE):
    reach = below(BENEATH)
    errors = []
    src = os.path.join(root, "src")
    check_includes(src, reach, errors)
    check_cmake(src, reach, errors)
    check_folder_lists(root, reach, errors)
    check_game_words(src, errors, words_file)
    return errors


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default=ROOT)
    errors = check(ap.parse_args().root)
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} layer fault(s); the table and its reasons: docs/layers.md")
        return 1
    print("layers: every include and link reaches only beneath")
    return 0


if __name__ == "__main__":
    sys.exit(main())
