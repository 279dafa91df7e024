#!/usr/bin/env python3
"""Kills the game at random moments of play, many times over, and checks every save left behind.

Two kinds of run, headless, each in a fresh data folder:
  shop    a shopping spree from 100000 coins: every table and racket bought in turn; a whole save
          has coins + the prices of what is owned == 100000
  levels  the autoplay player wins level 1 again and again; a whole save has its coins in steps of
          50 and the next level unlocked exactly when it has any
Each run is stopped with SIGKILL after a random part of an unkilled run's length (some are not
killed at all). Counted: runs, kills, crashes (a signal other than the kill, a sanitizer report,
an unexpected status), hangs (a run past its time limit) and saves that lost anything (unreadable,
or breaking the rule of their kind). Not a test: the runs are random (seeded) and take minutes.

Usage: tools/kill_campaign.py [--binary PATH] [--runs N] [--seed S] [--kinds shop,levels]
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLES = [200, 800, 2000, 4000, 5000]  # Table1..Table5 -> isBuyTable2..6
RACKETS = [200, 500, 800, 1000, 2000, 5000, 10000]  # Racket1..Racket7 -> isBuyRacket2..8
START = 100000

SHOP = ["frames 1", "click Canvas/Menu/Store", "frames 1", "click Canvas/Store/Tables", "frames 1"]
for i in range(1, 6):
    SHOP += [f"click Canvas/SelectTable/Table{i}/Buy", "frames 2"]
SHOP += ["key tap Escape", "frames 2", "click Canvas/Store/Rackets", "frames 1"]
for i in range(1, 8):
    SHOP += [f"click Canvas/SelectRacket/Racket{i}/Buy", "frames 2"]
SHOP += ["quit"]


def shop_problem(save):
    owned = sum(p for i, p in enumerate(TABLES) if save.get(f"isBuyTable{i + 2}", 0) == 1)
    owned += sum(p for i, p in enumerate(RACKETS) if save.get(f"isBuyRacket{i + 2}", 0) == 1)
    coins = save.get("coins", 0)
    if coins + owned != START:
        return f"coins {coins} + owned {owned} != {START}"
    return None


def levels_problem(save):
    coins, level = save.get("coins", 0), save.get("level", 1)
    if coins % 50 or (coins > 0) != (level == 2) or level not in (1, 2):
        return f"coins {coins}, level {level}"
    return None


def run_once(binary, kind, seed, kill_after, limit, work):
    data = os.path.join(work, "data")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    args = [binary, "--headless", "--data-dir", data, "--lang", "zh"]
    if kind == "shop":
        with open(os.path.join(data, "prefs.json"), "w") as f:
            f.write(json.dumps({"coins": START}))
        script = os.path.join(work, "shop.txt")
        with open(script, "w") as f:
            f.write("\n".join(SHOP) + "\n")
        args += ["--script", script]
    else:
        args += ["--autoplay", "--level", "1", "--matches", "3", "--seed", str(seed)]
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0:abort_on_error=0")
    err_path = os.path.join(work, "stderr.txt")
    with open(err_path, "w") as err:
        p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=err, env=env)
        killed = hang = False
        try:
            p.wait(timeout=kill_after if kill_after is not None else limit)
        except subprocess.TimeoutExpired:
            if kill_after is not None:
                p.send_signal(signal.SIGKILL)
                killed = True
            else:
                p.kill()
                hang = True
            p.wait()
    with open(err_path, errors="replace") as f:
        text = f.read()
    status = p.returncode
    crash = "Sanitizer" in text or (status not in (0, -signal.SIGKILL) and not hang) or (
        status == -signal.SIGKILL and not killed)
    lost = None
    save_file = os.path.join(data, "prefs.json")
    try:
        if kind == "levels" and not os.path.exists(save_file):
            return killed, crash, hang, None, text  # killed before the first save: nothing lost
        with open(save_file) as f:
            save = json.load(f)
        lost = (shop_problem if kind == "shop" else levels_problem)(save)
    except (OSError, ValueError) as e:
        lost = f"unreadable save: {e}"
    return killed, crash, hang, lost, text


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build/test/src/app/tabletennis"))
    ap.add_argument("--runs", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--kinds", default="shop,levels")
    a = ap.parse_args()
    rng = random.Random(a.seed)
    kinds = a.kinds.split(",")
    work = tempfile.mkdtemp(prefix="tt_kill_")
    lengths = {}
    for kind in kinds:  # an unkilled run of each kind sets the range of kill times
        start = time.monotonic()
        killed, crash, hang, lost, text = run_once(a.binary, kind, 1, None, 600, work)
        lengths[kind] = time.monotonic() - start
        if crash or hang or lost:
            print(f"the unkilled {kind} run failed: {lost or ''}\n{text[-2000:]}")
            return 1
    counts = dict(runs=0, kills=0, crashes=0, hangs=0, lost=0)
    for n in range(a.runs):
        kind = kinds[n % len(kinds)]
        kill_after = rng.uniform(0.0, lengths[kind] * 1.1)
        killed, crash, hang, lost, text = run_once(a.binary, kind, n + 1, kill_after,
                                                   lengths[kind] * 5 + 30, work)
        counts["runs"] += 1
        counts["kills"] += killed
        counts["crashes"] += crash
        counts["hangs"] += hang
        if lost:
            counts["lost"] += 1
            print(f"run {n} ({kind}, killed after {kill_after:.2f} s): {lost}")
        if crash:
            print(f"run {n} ({kind}) crashed:\n{text[-2000:]}")
    shutil.rmtree(work, ignore_errors=True)
    print(" ".join(f"{k} {v}" for k, v in counts.items()))
    return 1 if counts["crashes"] or counts["hangs"] or counts["lost"] else 0


if __name__ == "__main__":
    sys.exit(main())
