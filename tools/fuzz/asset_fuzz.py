#!/usr/bin/env python3
"""Edits the game's PNG, WAV, font and catalogue files by their structure and feeds each edit to
asset_probe (built beside the game, under the sanitizers when the build has them), which loads it
as the game does and uses it whole. A sanitizer report, a death by signal or a run past its time
limit is a finding: the file is kept in the crash folder. Not a test: the edits are random
(seeded) and the runs take minutes.

Usage: tools/fuzz/asset_fuzz.py [--probe PATH] [--runs N] [--seed S] [--kinds png,wav,font,catalogue]
       [--crashes DIR] [--jobs J]
"""
import argparse
import concurrent.futures
import glob
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
CRASH_MARKS = ["ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
               "UndefinedBehaviorSanitizer", "terminate called", "Assertion `"]
U32_EDGES = [0, 1, 2, 3, 7, 8, 13, 255, 256, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 8192, 8193, 65535,
             0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF]


def edge(rng, bits=32):
    v = rng.choice(U32_EDGES) if rng.random() < 0.7 else rng.getrandbits(bits)
    return v & ((1 << bits) - 1)


# ---- PNG: chunks of length, type, data, CRC

def png_chunks(data):
    chunks, at = [], 8
    while at + 8 <= len(data):
        n = struct.unpack(">I", data[at:at + 4])[0]
        chunks.append([data[at + 4:at + 8], bytearray(data[at + 8:at + 8 + n])])
        at += 12 + n
    return chunks


def png_bytes(chunks, fix_crc=True, lengths=None):
    out = bytearray(b"\x89PNG\r\n\x1a\n")
    for i, (kind, body) in enumerate(chunks):
        n = lengths.get(i, len(body)) if lengths else len(body)
        crc = zlib.crc32(kind + bytes(body)) if fix_crc else 0xDEADBEEF
        out += struct.pack(">I", n) + kind + body + struct.pack(">I", crc & 0xFFFFFFFF)
    return bytes(out)


def mutate_png(data, rng):
    chunks = png_chunks(data)
    if not chunks:
        return data
    lengths, fix = {}, rng.random() < 0.8
    what = rng.randrange(7)
    ihdr = chunks[0][1] if chunks[0][0] == b"IHDR" else None
    if what == 0 and ihdr:  # the size
        struct.pack_into(">I", ihdr, rng.choice([0, 4]), edge(rng))
    elif what == 1 and ihdr:  # depth, colour type, compression, filter, interlace
        ihdr[8 + rng.randrange(5)] = rng.choice([0, 1, 2, 3, 4, 6, 7, 8, 16, 255])
    elif what == 2:  # a chunk's length field
        lengths[rng.randrange(len(chunks))] = edge(rng)
    elif what == 3:  # the pixel data
        idat = [c for c in chunks if c[0] == b"IDAT"]
        if idat:
            body = rng.choice(idat)[1]
            for _ in range(rng.randint(1, 20)):
                if body:
                    body[rng.randrange(len(body))] = rng.randrange(256)
            if rng.random() < 0.3:
                del body[rng.randrange(len(body) + 1):]
    elif what == 4:  # a chunk dropped or repeated
        i = rng.randrange(len(chunks))
        if rng.random() < 0.5:
            del chunks[i]
        else:
            chunks.insert(i, [chunks[i][0], bytearray(chunks[i][1])])
    elif what == 5:  # a palette or transparency of odd size
        chunks.insert(1, [rng.choice([b"PLTE", b"tRNS", b"gAMA", b"iCCP"]),
                          bytearray(rng.getrandbits(8) for _ in range(rng.choice([0, 1, 5, 769])))])
    out = png_bytes(chunks, fix, lengths)
    if what == 6:
        out = out[:rng.randrange(8, len(out) + 1)]
    return out


# ---- WAV: RIFF chunks

def mutate_wav(data, rng):
    data = bytearray(data)
    fmt = data.find(b"fmt ")
    dat = data.find(b"data")
    what = rng.randrange(6)
    if what == 0:
        struct.pack_into("<I", data, 4, edge(rng))  # the RIFF size
    elif what == 1 and fmt >= 0:  # format, channels, rate, byte rate, block align, bits
        field = rng.choice([(8, "<H"), (10, "<H"), (12, "<I"), (16, "<I"), (20, "<H"), (22, "<H")])
        struct.pack_into(field[1], data, fmt + field[0], edge(rng, 16 if field[1] == "<H" else 32))
    elif what == 2 and fmt >= 0:
        struct.pack_into("<I", data, fmt + 4, edge(rng))  # the fmt chunk's size
    elif what == 3 and dat >= 0:
        struct.pack_into("<I", data, dat + 4, edge(rng))  # the data chunk's size
    elif what == 4:
        del data[rng.randrange(12, len(data) + 1):]
    else:  # an unknown chunk of odd size before the data
        at = dat if dat >= 0 else len(data)
        data[at:at] = b"LIST" + struct.pack("<I", edge(rng)) + b"abc"
    return bytes(data)


# ---- fonts: the table directory and the tables the rasteriser reads

def mutate_font(data, rng):
    data = bytearray(data)
    face = struct.unpack(">I", data[12:16])[0] if data[:4] == b"ttcf" else 0
    count = struct.unpack(">H", data[face + 4:face + 6])[0]
    tables = {}
    for i in range(count):
        r = face + 12 + 16 * i
        tables[bytes(data[r:r + 4])] = (r, *struct.unpack(">II", data[r + 8:r + 16]))
    what = rng.randrange(5)
    if what == 0:  # a table record's offset or length
        r = rng.choice(list(tables.values()))[0]
        struct.pack_into(">I", data, r + rng.choice([8, 12]), edge(rng))
    elif what == 1:  # a field of a table the rasteriser reads
        name = rng.choice([b"head", b"maxp", b"hhea", b"hmtx", b"cmap", b"loca"])
        if name in tables:
            _, at, n = tables[name]
            for _ in range(rng.randint(1, 4)):
                off = at + rng.randrange(max(1, min(n, 4096)) - 1)
                struct.pack_into(">H", data, off, edge(rng, 16))
    elif what == 2 and b"glyf" in tables:  # glyph outlines
        _, at, n = tables[b"glyf"]
        for _ in range(rng.randint(1, 30)):
            off = at + rng.randrange(max(1, n - 2))
            struct.pack_into(">H", data, off, edge(rng, 16))
    elif what == 3:
        struct.pack_into(">H", data, face + 4, edge(rng, 16))  # the number of tables
    else:
        del data[rng.randrange(0, len(data) + 1):]
    return bytes(data)


# ---- catalogues: JSON objects of texts

def mutate_catalogue(data, rng):
    what = rng.randrange(6)
    if what == 5:
        return data[:rng.randrange(len(data) + 1)]
    doc = json.loads(data)
    keys = list(doc)
    for _ in range(rng.randint(1, 5)):
        k = rng.choice(keys)
        if what == 0:
            doc[k] = rng.choice([None, 5, -1.5, True, [], {}, ["x"], {"a": "b"}, 1e308])
        elif what == 1:
            doc[k] = doc[k] * rng.choice([1000, 100000])
        elif what == 2:
            doc[k] = rng.choice(["{0}{1}{2}{99}", "{", "}", "{-1}", "{0", "{999999999999}"]) + doc[k]
        elif what == 3:
            doc[rng.choice(["", " ", "\u0000", "\ud7ff", "x" * 10000])] = doc[k]
        else:
            doc[k] = "__NEST__"
    depth = rng.choice([50, 5000])
    text = json.dumps(doc, ensure_ascii=False).replace(
        '"__NEST__"', '{"x":' * depth + "{}" + "}" * depth).encode()
    if rng.random() < 0.2:  # a byte that is not UTF-8
        i = rng.randrange(len(text))
        text = text[:i] + bytes([rng.choice([0x80, 0xC0, 0xFF, 0xED])]) + text[i:]
    return text


KINDS = {
    "png": (lambda: sorted(glob.glob(os.path.join(ROOT, "assets/textures/*.png")) +
                           glob.glob(os.path.join(ROOT, "assets/flags/*.png"))[:4]), mutate_png),
    "wav": (lambda: sorted(glob.glob(os.path.join(ROOT, "assets/sounds/*.wav"))), mutate_wav),
    "font": (lambda: [FONT] if os.path.exists(FONT) else [], mutate_font),
    "catalogue": (lambda: sorted(glob.glob(os.path.join(ROOT, "assets/lang/*.json"))),
                  mutate_catalogue),
}
SUFFIX = {"png": ".png", "wav": ".wav", "font": ".ttc", "catalogue": ".json"}


def one(probe, kind, seed, crashes, timeout):
    rng = random.Random(seed)
    source = rng.choice(KINDS[kind][0]())
    with open(source, "rb") as f:
        data = f.read()
    try:
        mutated = KINDS[kind][1](data, rng)
    except (ValueError, struct.error, IndexError, KeyError):
        mutated = data[:rng.randrange(len(data) + 1)]
    work = tempfile.mkdtemp(prefix="tt_asset_fuzz_")
    name = ("xx" if kind == "catalogue" else "probe") + SUFFIX[kind]
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(mutated)
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=0",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
    try:
        r = subprocess.run([probe, kind, path], capture_output=True, timeout=timeout, env=env)
        err = r.stderr.decode(errors="replace")
        bad = r.returncode < 0 or r.returncode not in (0,) or any(m in err for m in CRASH_MARKS)
        verdict = "crash" if bad else "ok"
    except subprocess.TimeoutExpired:
        verdict, err = "hang", ""
    if verdict != "ok":
        os.makedirs(crashes, exist_ok=True)
        keep = os.path.join(crashes, f"{kind}-{seed}{SUFFIX[kind]}")
        shutil.copy(path, keep)
        with open(keep + ".txt", "w") as f:
            f.write(f"{probe} {kind} {keep}\n{err[-4000:]}")
    shutil.rmtree(work, ignore_errors=True)
    return kind, verdict


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--probe", default=os.path.join(ROOT, "build/test/tools/fuzz/asset_probe"))
    ap.add_argument("--runs", type=int, default=2000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--kinds", default="png,wav,font,catalogue")
    ap.add_argument("--crashes", default=os.path.join(ROOT, "build/asset-fuzz-crashes"))
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--timeout", type=float, default=30.0)
    a = ap.parse_args()
    kinds = [k for k in a.kinds.split(",") if KINDS[k][0]()]
    counts = {k: {"runs": 0, "crash": 0, "hang": 0} for k in kinds}
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        futures = [pool.submit(one, a.probe, kinds[i % len(kinds)], a.seed * 1000003 + i,
                               a.crashes, a.timeout) for i in range(a.runs)]
        for fut in concurrent.futures.as_completed(futures):
            kind, verdict = fut.result()
            counts[kind]["runs"] += 1
            if verdict != "ok":
                counts[kind][verdict] += 1
    total = {"runs": 0, "crash": 0, "hang": 0}
    for k, c in counts.items():
        print(f"{k}: runs {c['runs']} crashes {c['crash']} hangs {c['hang']}")
        for f in total:
            total[f] += c[f]
    print(f"all: runs {total['runs']} crashes {total['crash']} hangs {total['hang']}")
    return 1 if total["crash"] or total["hang"] else 0


if __name__ == "__main__":
    sys.exit(main())
