#!/usr/bin/env python3
"""Where two screenshots of the same frame differ: prints how many pixels differ (by more than a
few levels in any channel) and writes a picture of it: the first image dimmed to grey, the
differing pixels in red, brighter the more they differ. Plain Python (zlib only), for the
renderer's before / after comparisons in docs/.

Usage: tools/perf/image_diff.py A.png B.png OUT.png [--threshold N] [--crop X,Y,W,H --scale K]
       (--crop also writes OUT's crops of A and B beside it: OUT-a.png, OUT-b.png)
"""
import argparse
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, width = 8, [], 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                sys.exit(f"{path}: only 8-bit RGB or RGBA, not interlaced")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat.append(body)
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        c = channels
        if kind == 1:
            for i in range(c, stride):
                line[i] = (line[i] + line[i - c]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - c] if i >= c else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - c] if i >= c else 0
                b = prev[i]
                cc = prev[i - c] if i >= c else 0
                p = a + b - cc
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - cc)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else cc)
                line[i] = (line[i] + pred) & 255
        rgb = line if channels == 3 else bytearray(
            v for i, v in enumerate(line) if i % 4 != 3)
        rows.append(rgb)
        prev = line
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def crop(rows, x, y, w, h, k):
    out = []
    for row in rows[y:y + h]:
        line = bytearray()
        for i in range(x, x + w):
            line += bytes(row[i * 3:i * 3 + 3]) * k
        out.extend([line] * k)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("a")
    ap.add_argument("b")
    ap.add_argument("out")
    ap.add_argument("--threshold", type=int, default=6)
    ap.add_argument("--crop")
    ap.add_argument("--scale", type=int, default=1)
    args = ap.parse_args()
    wa, ha, a = read_png(args.a)
    wb, hb, b = read_png(args.b)
    if (wa, ha) != (wb, hb):
        sys.exit("the two images differ in size")
    diff, count = [], 0
    for ra, rb in zip(a, b):
        line = bytearray(len(ra))
        for i in range(0, len(ra), 3):
            d = max(abs(ra[i] - rb[i]), abs(ra[i + 1] - rb[i + 1]), abs(ra[i + 2] - rb[i + 2]))
            if d > args.threshold:
                count += 1
                line[i] = min(255, 120 + d * 3)
                line[i + 1] = line[i + 2] = 20
            else:
                g = (ra[i] * 3 + ra[i + 1] * 6 + ra[i + 2]) // 25
                line[i] = line[i + 1] = line[i + 2] = g
        diff.append(line)
    print(f"{count} of {wa * ha} pixels differ by more than {args.threshold} levels "
          f"({100.0 * count / (wa * ha):.2f} %)")
    if args.crop:
        x, y, w, h = (int(v) for v in args.crop.split(","))
        k = args.scale
        stem = args.out[:-4] if args.out.endswith(".png") else args.out
        write_png(stem + "-a.png", w * k, h * k, crop(a, x, y, w, h, k))
        write_png(stem + "-b.png", w * k, h * k, crop(b, x, y, w, h, k))
        write_png(args.out, w * k, h * k, crop(diff, x, y, w, h, k))
    else:
        write_png(args.out, wa, ha, diff)


if __name__ == "__main__":
    main()
