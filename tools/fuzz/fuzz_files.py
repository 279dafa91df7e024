#!/usr/bin/env python3
"""Runs mutated save files, scene files and input scripts through the game binary (see
tools/fuzz_files.sh) and reports how each run ended. A sanitizer report, a death by signal or a
run past its time limit is a crash: the file is copied to the crash folder with the command line
and the end of the run's standard error beside it."""

import argparse
import collections
import concurrent.futures
import copy
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ASSETS = os.path.join(ROOT, "assets")
SEEDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")

# Numbers at and past the edges of what the game's fields hold, written as JSON or script text.
EXTREMES = [
    "0", "-0", "-1", "7", "-7", "0.0", "1e-45", "1e-400", "1e400", "-1e400", "1e39", "-1e39",
    "3.4028235e38", "1.7976931348623157e308", "2147483647", "2147483648", "-2147483649",
    "4294967296", "9223372036854775807", "9223372036854775808", "18446744073709551615",
    "184467440737095516150", "99999999999999999999999999999", "-9223372036854775809",
]
# Large and small but inside a float's and an int's range: such files load, and the game runs them.
LOADABLE = ["0", "-0", "-1", "1e-45", "1e-30", "1e30", "3.4e38", "-3.4e38", "2147483647",
            "-2147483648", "7", "100000", "0.5"]
# Not JSON, but a script or a hand-edited file may hold them.
WORDS = ["nan", "NaN", "inf", "-inf", "Infinity", "0x10", "1e", "--1", "+1", "1.5.5", "\"", "#"]
SCRIPT_COMMANDS = [
    "frames", "seconds", "key down", "key up", "key tap", "pointer down", "pointer move",
    "pointer up", "click", "expect active", "expect inactive", "expect text", "expect scene",
    "expect interactable", "expect disabled", "expect timescale", "quit", "wait-until scene",
    "wait-until active", "autoplay on", "autoplay off",
]
SCENE_NAMES = {"main_menu.json": "MainMenu", "level_select.json": "LevelSelect",
               "gameplay.json": "GamePlay", "rozed_ozarav.json": "RozedOzarav"}
# Scripts that reach a scene from the main menu, so that a bad file is also met as a later load.
REACH = {
    "LevelSelect": "frames 2\nclick Canvas/Menu/Levels\nframes 30\n",
    "GamePlay": "frames 2\nclick Canvas/Menu/Play\nframes 1\nclick Canvas/Difficulty/Normal\n"
                "frames 1\nclick Canvas/SelectTeam/Flags/Flag03\nframes 1\n"
                "click Canvas/SelectOpponent/Flags/Flag05\nframes 200\n",
}
CRASH_MARKS = ["ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
               "UndefinedBehaviorSanitizer", "terminate called", "Assertion `", "stack-overflow"]

NUMBER = re.compile(rb"-?\d+(\.\d+)?([eE][-+]?\d+)?")


def deep(rng):
    n = rng.choice([300, 3000, 100000])
    if rng.random() < 0.5:
        return "[" * n + "]" * n
    return '{"name": "A", "children": [' * n + "]}" * n


# ---------------------------------------------------------------- byte-level mutations

def flip(data, rng, _pool):
    b = bytearray(data)
    for _ in range(rng.randint(1, 8)):
        if b:
            b[rng.randrange(len(b))] ^= 1 << rng.randrange(8)
    return bytes(b)


def truncate(data, rng, _pool):
    return data[:rng.randrange(len(data) + 1)]


def splice(data, rng, pool):
    other = rng.choice(pool)
    a = rng.randrange(len(other) + 1)
    piece = other[a:a + rng.randint(1, 400)]
    at = rng.randrange(len(data) + 1)
    cut = at + (rng.randint(0, 200) if rng.random() < 0.5 else 0)
    return data[:at] + piece + data[cut:]


def extremes(data, rng, _pool):
    spans = [m.span() for m in NUMBER.finditer(data)]
    if not spans:
        return data + rng.choice(EXTREMES).encode()
    for _ in range(rng.randint(1, 3)):
        a, b = rng.choice(spans)
        data = data[:a] + rng.choice(EXTREMES + WORDS).encode() + data[b:]
        spans = [m.span() for m in NUMBER.finditer(data)]
        if not spans:
            break
    return data


CHILDREN = re.compile(rb'"children":\s*\[')


def nest(data, rng, _pool):
    lists = [m.end() for m in CHILDREN.finditer(data)]
    if lists and rng.random() < 0.5:  # a chain of children where a scene has children
        at = rng.choice(lists)
        n = rng.choice([99, 100, 101, 300, 3000, 100000])
        chain = b'{"name": "A", "children": [' * n + b"]}" * n
        return data[:at] + chain + (b"" if data[at:].lstrip().startswith(b"]") else b",") + \
            data[at:]
    spans = [m.span() for m in NUMBER.finditer(data)]
    a, b = rng.choice(spans) if spans else (len(data), len(data))
    return data[:a] + deep(rng).encode() + data[b:]


# ---------------------------------------------------------------- JSON-level mutations

def json_value(data, rng, pool):
    """Replaces, removes or copies one value of a JSON document, keeping the rest valid."""
    try:
        return edit_json(json.loads(data), rng)
    except (ValueError, RecursionError):  # not JSON (any more), or too deep for Python's parser
        return flip(data, rng, pool)


def edit_json(doc, rng):
    slots = []
    stack = [doc] if isinstance(doc, (dict, list)) else []
    while stack:
        node = stack.pop()
        items = node.items() if isinstance(node, dict) else enumerate(node)
        for key, value in items:
            slots.append((node, key))
            if isinstance(value, (dict, list)):
                stack.append(value)
    raw = {}
    if slots:
        for _ in range(rng.randint(1, 3)):
            node, key = rng.choice(slots)
            roll = rng.random()
            if roll < 0.1 and isinstance(node, dict):
                del node[key]
                slots = [s for s in slots if s[0] is not node or s[1] != key]
                if not slots:
                    break
                continue
            if roll < 0.45:
                marker = "@@raw%d@@" % len(raw)
                raw[marker] = rng.choice(EXTREMES) if rng.random() < 0.8 else deep(rng)
                node[key] = marker
            elif roll < 0.6:
                other = rng.choice(slots)
                node[key] = copy.deepcopy(other[0][other[1]])
            else:
                node[key] = rng.choice([None, True, False, "", "x" * 100000, [], {}, [0] * 7,
                                        {"path": "Nowhere"}, "Canvas/../..", "你好", -1, 0, 1])
    text = json.dumps(doc, ensure_ascii=False)
    for marker, value in raw.items():
        text = text.replace('"%s"' % marker, value)
    return text.encode()


# ---------------------------------------------------------------- script mutations

def script_line(data, rng, _pool):
    """Inserts, drops or rewrites one line with a known command and odd arguments."""
    lines = data.split(b"\n")
    at = rng.randrange(len(lines) + 1)
    arg = rng.choice([w.encode() for w in EXTREMES + WORDS] +
                     [b"Canvas/Menu/Play", b'"unterminated', b"Escape", b"\xff\xfe\xc3",
                      b"a" * 5000, b"0 0", b"1e400 -1e400", "\"恭喜\"".encode()])
    line = rng.choice(SCRIPT_COMMANDS).encode() + b" " + arg
    roll = rng.random()
    if roll < 0.5:
        lines.insert(at, line)
    elif roll < 0.7 and lines:
        del lines[min(at, len(lines) - 1)]
    elif lines:
        lines[min(at, len(lines) - 1)] = line
    return b"\n".join(lines)


def loadable(data, rng, _pool):
    """Sets a few numbers to values that pass the loader's checks, to exercise what runs them."""
    spans = [m.span() for m in NUMBER.finditer(data)]
    for _ in range(rng.randint(1, 4) if spans else 0):
        a, b = rng.choice(spans)
        data = data[:a] + rng.choice(LOADABLE).encode() + data[b:]
        spans = [m.span() for m in NUMBER.finditer(data)]
    return data


JSON_MUTATIONS = [flip, truncate, splice, extremes, nest, json_value, json_value, loadable,
                  loadable]
SCRIPT_MUTATIONS = [flip, truncate, splice, extremes, script_line, script_line]


def mutate(data, rng, pool, mutations):
    for _ in range(rng.choice([1, 1, 1, 2, 3])):
        data = rng.choice(mutations)(data, rng, pool)
    return data


# ---------------------------------------------------------------- runs

def read(path):
    with open(path, "rb") as f:
        return f.read()


def seed_files(kind):
    folder = os.path.join(SEEDS, kind)
    return [read(os.path.join(folder, n)) for n in sorted(os.listdir(folder))]


class Fuzzer:
    def __init__(self, args):
        self.args = args
        self.binary = os.path.abspath(args.binary)
        self.counts = collections.defaultdict(collections.Counter)
        self.crashes = collections.Counter()
        self.lock = threading.Lock()
        self.scenes = {n: read(os.path.join(ASSETS, "scenes", n)) for n in
                       sorted(os.listdir(os.path.join(ASSETS, "scenes")))}
        self.prefs = seed_files("prefs")
        self.scripts = seed_files("scripts")
        os.makedirs(args.crashes, exist_ok=True)

    def assets_copy(self, work, name, text):
        """An assets folder whose scenes are copies, one of them replaced; the rest are links."""
        root = os.path.join(work, "assets")
        os.makedirs(os.path.join(root, "scenes"))
        for entry in os.listdir(ASSETS):
            if entry != "scenes":
                os.symlink(os.path.join(ASSETS, entry), os.path.join(root, entry))
        for n, data in self.scenes.items():
            with open(os.path.join(root, "scenes", n), "wb") as f:
                f.write(text if n == name else data)
        return root

    def case(self, kind, index):
        rng = random.Random("%d-%s-%d" % (self.args.seed, kind, index))
        work = tempfile.mkdtemp(prefix="tt_fuzz_")
        try:
            env = dict(os.environ, HOME=work, XDG_DATA_HOME=work, SDL_AUDIODRIVER="dummy",
                       TT_ASSETS=ASSETS,
                       ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=86",
                       UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=87")
            data_dir = os.path.join(work, "data")
            os.makedirs(data_dir)
            cmd = [self.binary, "--headless", "--data-dir", data_dir, "--seed", str(index)]
            if kind == "prefs":
                text = mutate(rng.choice(self.prefs), rng, self.prefs, JSON_MUTATIONS)
                path = os.path.join(data_dir, "prefs.json")
                cmd += ["--frames", str(self.args.frames)]
            elif kind == "scene":
                pool = list(self.scenes.values())
                name = rng.choice(sorted(self.scenes))
                text = mutate(self.scenes[name], rng, pool, JSON_MUTATIONS)
                env["TT_ASSETS"] = self.assets_copy(work, name, text)
                path = os.path.join(env["TT_ASSETS"], "scenes", name)
                scene = SCENE_NAMES.get(name)
                if scene in REACH and rng.random() < 0.3:
                    reach = os.path.join(work, "reach.txt")
                    with open(reach, "w") as f:
                        f.write(REACH[scene])
                    cmd += ["--script", reach, "--frames", "400"]
                else:
                    cmd += ["--frames", str(self.args.frames)]
                    if scene:
                        cmd += ["--scene", scene]
            else:
                text = mutate(rng.choice(self.scripts), rng, self.scripts, SCRIPT_MUTATIONS)
                path = os.path.join(work, "script.txt")
                cmd += ["--script", path, "--frames", "300"]
            with open(path, "wb") as f:
                f.write(text)
            try:
                run = subprocess.run(cmd, env=env, cwd=work, capture_output=True,
                                     timeout=self.args.timeout)
                status, err = run.returncode, run.stderr.decode("utf-8", "replace")
            except subprocess.TimeoutExpired as e:
                status, err = "timeout", (e.stderr or b"").decode("utf-8", "replace")
            crashed = status == "timeout" or (isinstance(status, int) and status < 0) or any(
                m in err for m in CRASH_MARKS)
            with self.lock:
                self.counts[kind][status] += 1
                if crashed:
                    self.crashes[kind] += 1
                    self.keep(kind, index, path, text, cmd, status, err)
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def keep(self, kind, index, path, text, cmd, status, err):
        base = os.path.join(self.args.crashes, "%s-%05d-%s" % (kind, index, os.path.basename(path)))
        with open(base, "wb") as f:
            f.write(text)
        with open(base + ".log", "w") as f:
            f.write("status: %s\ncommand: %s\n\n%s" % (status, " ".join(cmd), err[-20000:]))
        first = next((l for l in err.splitlines() if any(m in l for m in CRASH_MARKS)), "")
        print("crash: %s (status %s) %s" % (base, status, first.strip()[:200]), flush=True)

    def run(self):
        kinds = self.args.kinds.split(",")
        jobs = [(k, i) for i in range(self.args.runs // len(kinds) + 1) for k in kinds]
        jobs = jobs[:self.args.runs]
        with concurrent.futures.ThreadPoolExecutor(self.args.jobs) as pool:
            for n, f in enumerate(concurrent.futures.as_completed(
                    [pool.submit(self.case, k, i) for k, i in jobs]), 1):
                f.result()
                if n % 250 == 0:
                    print("%d of %d runs" % (n, len(jobs)), flush=True)
        print("\n%-7s %6s %8s  exit statuses" % ("kind", "runs", "crashes"))
        for k in kinds:
            statuses = " ".join("%s:%d" % (s, c) for s, c in
                                sorted(self.counts[k].items(), key=lambda x: str(x[0])))
            print("%-7s %6d %8d  %s" % (k, sum(self.counts[k].values()), self.crashes[k], statuses))
        total = sum(self.crashes.values())
        print("\n%d crash(es)%s" % (total, ", kept in " + self.args.crashes if total else ""))
        return 1 if total else 0


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--binary", required=True)
    p.add_argument("--runs", type=int, default=3000)
    p.add_argument("--crashes", default=os.path.join(ROOT, "build", "fuzz-crashes"))
    p.add_argument("--kinds", default="prefs,scene,script")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    p.add_argument("--frames", type=int, default=20)
    p.add_argument("--timeout", type=float, default=60.0)
    sys.exit(Fuzzer(p.parse_args()).run())


if __name__ == "__main__":
    main()
