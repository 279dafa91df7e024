#!/usr/bin/python3
"""The game's assets as the web build packs them: pack_assets.py SRC DEST
A copy of SRC in DEST, less the home-screen icons (the page's, not the game's), with each PNG
stored again with the smallest of zlib's filter choices (Pillow's optimize): the same pixels in
about two thirds of the bytes, which is what a phone downloads. Files already in DEST with the
same source are left alone; files no longer in SRC are removed. DEST.stamp marks it done."""
import io
import os
import shutil
import sys

try:
    from PIL import Image
except ImportError:
    sys.exit("pack_assets.py: Pillow is missing (Debian: apt install python3-pil)")

SKIP = {"icons"}


def repack(data):
    with Image.open(io.BytesIO(data)) as im:
        im.load()
        out = io.BytesIO()
        im.save(out, "PNG", optimize=True)
        packed = out.getvalue()
        with Image.open(io.BytesIO(packed)) as again:
            if again.mode != im.mode or again.size != im.size or again.tobytes() != im.tobytes():
                raise ValueError("the repacked picture differs")
    return packed if len(packed) < len(data) else data


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: pack_assets.py SRC DEST")
    src, dest = argv[1], argv[2]
    wanted = set()
    for folder, dirs, files in os.walk(src):
        dirs[:] = sorted(d for d in dirs if not (folder == src and d in SKIP))
        for name in sorted(files):
            source = os.path.join(folder, name)
            rel = os.path.relpath(source, src)
            target = os.path.join(dest, rel)
            wanted.add(target)
            if os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(source):
                continue
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if name.endswith(".png"):
                with open(source, "rb") as f:
                    data = repack(f.read())
                with open(target + ".part", "wb") as f:
                    f.write(data)
                os.replace(target + ".part", target)
            else:
                shutil.copyfile(source, target)
    for folder, dirs, files in os.walk(dest, topdown=False):
        for name in files:
            if os.path.join(folder, name) not in wanted:
                os.remove(os.path.join(folder, name))
        if folder != dest and not os.listdir(folder):
            os.rmdir(folder)
    with open(dest.rstrip("/") + ".stamp", "w"):  # for the build: done
        pass


if __name__ == "__main__":
    main(sys.argv)
