#!/usr/bin/env python3
"""Runs one fixed set of command lines through a game binary and keeps what each gave (status,
standard output and error, the files it wrote), so that two builds can be compared after a change
that should change no behaviour:

    tools/compare/runs.py record BINARY OUT_DIR [ASSETS]   # the runs, 4 at a time
    tools/compare/runs.py compare DIR_A DIR_B        # lists each run that differs; exit 1 if any

Each run gets a fresh data folder; paths of the scratch folder are written as <tmp> in what is kept.
"""
import concurrent.futures as futures
import difflib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

STORE = """click Canvas/Menu/Store
frames 2
click Canvas/Store/Tables
frames 2
click Canvas/SelectTable/Table1/Buy
frames 2
"""
BACK = "key tap Escape\nframes 5\nkey tap Escape\nframes 5\n"
LEVELS = "click Canvas/Menu/LevelMode\nframes 30\n"
VIDEO = "click Canvas/Menu/WatchVideo\nframes 2\nclick AdEmpty/CustomCanvas/Panel/RewardDialog/Button_Yes\nframes 10\n"
SCRIPTS = {"store.txt": STORE, "back.txt": BACK, "levels.txt": LEVELS, "video.txt": VIDEO,
           "bad.txt": "click\n", "expect.txt": "expect scene GamePlay\n"}


def runs():
    rows = [["--help"], ["--nope"], ["--frames"], ["--frames", "x"], ["--difficulty", "5"],
            ["--scene", "Nope", "--frames", "1"], ["--level", "99", "--frames", "1"],
            ["--size", "0x0"], ["--lang", "fr"], ["--ads-auto", "maybe"], ["--headless", "--seconds", "5"]]
    for scene in ("MainMenu", "LevelSelect", "GamePlay", "RozedOzarav"):
        rows.append(["--headless", "--scene", scene, "--frames", "120"])
        rows.append(["--headless", "--scene", scene, "--frames", "60", "--verbose"])
    for d in (0, 1, 2):
        for seed in (1, 2, 3):
            rows.append(["--headless", "--autoplay", "--matches", "2", "--difficulty", str(d),
                         "--seed", str(seed), "--report", "<tmp>/report.json"])
        rows.append(["--headless", "--autoplay", "--pro", "--matches", "2", "--difficulty",
                     str(d), "--report", "<tmp>/report.json"])
    rows.append(["--headless", "--autoplay", "still", "--matches", "2", "--report",
                 "<tmp>/report.json"])
    for level in (2, 3, 4, 5, 6, 7, 8, 9, 10):
        rows.append(["--headless", "--autoplay", "--seconds", "20", "--level", str(level)])
    rows.append(["--headless", "--autoplay", "--seconds", "30", "--level", "1", "--lang", "en"])
    for name in SCRIPTS:
        for extra in ([], ["--lang", "en"]):
            rows.append(["--headless", "--script", "<tmp>/" + name, "--host-log",
                         "<tmp>/host.log"] + extra)
    for channel in ("TUKA", "ZU", "DREX"):
        rows.append(["--headless", "--frames", "200", "--channel", channel, "--host-log",
                     "<tmp>/host.log"])
    rows.append(["--headless", "--script", "<tmp>/video.txt", "--ads-auto", "fail"])
    rows.append(["--headless", "--frames", "30", "--report", "<tmp>/r.json"])
    rows.append(["--headless", "--frames", "30", "--stats", "/nonexistent/dir/stats.json"])
    return rows


def record_one(binary, assets, index, row):
    work = tempfile.mkdtemp(prefix="tt_runs_")
    try:
        for name, text in SCRIPTS.items():
            with open(os.path.join(work, name), "w", encoding="utf-8") as f:
                f.write(text)
        args = [a.replace("<tmp>", work) for a in row]
        env = dict(os.environ)
        for v in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(v, None)
        if assets:  # both names: a build from before TT_ASSETS reads only the older one
            env["TT_ASSETS"] = env["TABLETENNIS_ASSETS"] = assets
        p = subprocess.run([binary, "--data-dir", os.path.join(work, "data")] + args,
                           capture_output=True, text=True, env=env, timeout=300)
        kept = {"args": row, "status": p.returncode, "stdout": p.stdout.replace(work, "<tmp>"),
                "stderr": p.stderr.replace(work, "<tmp>"), "files": {}}
        for d, _, names in os.walk(work):
            for n in sorted(names):
                path = os.path.join(d, n)
                rel = os.path.relpath(path, work)
                if n in SCRIPTS or n.endswith(".lock"):
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    kept["files"][rel] = f.read().replace(work, "<tmp>")
        return index, kept
    finally:
        shutil.rmtree(work, ignore_errors=True)


def record(binary, out, assets=None):
    os.makedirs(out, exist_ok=True)
    rows = runs()
    with futures.ThreadPoolExecutor(4) as pool:
        for index, kept in pool.map(lambda a: record_one(binary, assets, *a), enumerate(rows)):
            with open(os.path.join(out, f"run{index:02}.json"), "w", encoding="utf-8") as f:
                json.dump(kept, f, ensure_ascii=False, indent=1)
    print(f"{len(rows)} runs kept in {out}")


WALL = re.compile(r"(of play in )[0-9.]+( s)|(\"wall_seconds\": *)[0-9.e+-]+")


def timeless(run):
    """The run without its wall-clock figures, which no two runs share."""
    clean = lambda t: WALL.sub(lambda m: (m.group(1) or m.group(3)) + "T" + (m.group(2) or ""), t)
    return {**run, "stdout": clean(run["stdout"]), "stderr": clean(run["stderr"]),
            "files": {k: clean(v) for k, v in run["files"].items()}}


def compare(a, b):
    differ = 0
    for name in sorted(os.listdir(a)):
        with open(os.path.join(a, name), encoding="utf-8") as f:
            x = timeless(json.load(f))
        try:
            with open(os.path.join(b, name), encoding="utf-8") as f:
                y = timeless(json.load(f))
        except OSError:
            print(f"{name}: missing in {b}")
            differ += 1
            continue
        if x == y:
            continue
        differ += 1
        print(f"== {name}: {' '.join(x['args'])}")
        for key in ("status", "stdout", "stderr"):
            if x[key] != y[key]:
                diff = difflib.unified_diff(str(x[key]).splitlines(), str(y[key]).splitlines(),
                                            key, key, lineterm="", n=0)
                print("\n".join(list(diff)[:20]))
        for f in sorted(set(x["files"]) | set(y["files"])):
            if x["files"].get(f) != y["files"].get(f):
                print(f"   file {f} differs")
    print(f"{differ} of {len(os.listdir(a))} runs differ")
    return 1 if differ else 0


if __name__ == "__main__":
    if len(sys.argv) in (4, 5) and sys.argv[1] == "record":
        record(sys.argv[2], sys.argv[3], os.path.abspath(sys.argv[4]) if len(sys.argv) == 5 else None)
    elif len(sys.argv) == 4 and sys.argv[1] == "compare":
        sys.exit(compare(sys.argv[2], sys.argv[3]))
    else:
        sys.exit(__doc__)
