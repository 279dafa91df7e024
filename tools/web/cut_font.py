#!/usr/bin/python3
"""Cuts the UI font down to the characters the game's texts use, for the web build's download:
  cut_font.py OUT.ttf
The characters are catalogue.py's glyphs (ASCII, Latin-1 and every character of the catalogues
and shown texts); the first face of the font collection is kept, without hinting or layout tables,
which the UI's atlas does not read. Fails when the cut lacks a character a text uses."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "lang"))
import catalogue  # noqa: E402

try:
    from fontTools import subset
except ImportError:
    sys.exit("cut_font.py: fontTools is missing (Debian: apt install python3-fonttools)")


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: cut_font.py OUT.ttf")
    out = argv[1]
    root = catalogue.ROOT
    keep = catalogue.glyphs(root)
    options = subset.Options()
    options.font_number = 0
    options.hinting = False
    options.layout_features = []
    options.notdef_outline = True
    options.drop_tables += ["FFTM", "GSUB", "GPOS", "GDEF", "DSIG"]
    font = subset.load_font(os.environ.get("TT_UI_FONT", catalogue.FONT), options)
    cutter = subset.Subsetter(options)
    cutter.populate(unicodes=[ord(c) for c in keep])
    cutter.subset(font)
    tmp = out + ".part"
    subset.save_font(font, tmp, options)
    found = catalogue.glyph_problems(root, tmp)
    if found:
        os.remove(tmp)
        sys.exit("cut_font.py: " + "\n".join(found))
    os.replace(tmp, out)
    print(f"cut the UI font to {len(keep)} characters, {os.path.getsize(out) // 1024} KiB: {out}")


if __name__ == "__main__":
    main(sys.argv)
