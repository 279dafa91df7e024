#!/usr/bin/env python3
"""The text catalogues (assets/lang/<code>.json): adds entries and checks that they cover the game.

  catalogue.py add KEY ZH EN   adds or updates KEY in both catalogues (order and layout kept)
  catalogue.py check [--font F] fails, naming each fault, when a text the game shows is missing
                               from a catalogue, when the catalogues' keys differ, when an English
                               text holds Chinese, when a template's {n} marks differ, or when a
                               text holds a character that the UI font F lacks (default: the
                               font that the web build cuts down to the texts' characters)
  catalogue.py glyphs          prints the characters the UI font must hold, one line

Keys are the game's Chinese texts (the Chinese catalogue maps each to itself); a text that has no
Chinese form (an English text of the desktop host, say) is its own key. KEY, ZH and EN may hold
"\\n" for a line break.

The texts the game shows are gathered from: the `text` of every Text in assets/scenes/*.json and
any other scene field holding Chinese (level instructions, loading texts), the texts of
assets/ads/ads.json, the literals passed to engine::tr / trFormat / trKey in src/, and any other
Chinese literal in src/ that is not a log line. Texts without letters (numbers, marks) need none.
"""
import fcntl
import glob
import json
import os
import re
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LANGS = ("zh", "en")

# Languages named in their own tongue (the settings panel's choice), the same in every catalogue.
OWN_NAMES = {"中文"}
CJK = re.compile(r"[\u2e80-\u9fff\uf900-\ufaff\uff00-\uffef\u3000-\u303f]")
MARK = re.compile(r"\{\d+\}")


def needs_text(s):
    return any(ch.isalpha() for ch in s)


# ---- the catalogue files

def lang_dir(root):
    return os.path.join(root, "assets", "lang")


def load(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    if not isinstance(data, dict):
        raise ValueError(f"{path} is not a JSON object")
    return data


def save(path, data):
    # Written beside and moved over, so that a reader never sees half a file.
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".catalogue.")
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=2)
        f.write("\n")
    os.chmod(tmp, 0o644)
    os.replace(tmp, path)


def add(root, key, zh, en):
    folder = lang_dir(root)
    os.makedirs(folder, exist_ok=True)
    # One writer at a time: people adding texts one after another never lose each other's.
    lock = os.open(folder, os.O_RDONLY)
    try:
        fcntl.flock(lock, fcntl.LOCK_EX)
        for code, text in (("zh", zh), ("en", en)):
            path = os.path.join(folder, code + ".json")
            data = load(path) if os.path.exists(path) else {}
            data[key] = text  # an existing key keeps its place
            save(path, data)
    finally:
        os.close(lock)


# ---- what the game shows

def scene_texts(root):
    found = {}

    def walk(node, where, key=None, in_text=False):
        if isinstance(node, dict):
            is_text = node.get("type") == "Text"
            for k, v in node.items():
                if k in ("name", "type"):
                    continue
                walk(v, where, k, in_text or is_text)
        elif isinstance(node, list):
            for v in node:
                walk(v, where, key, in_text)
        elif isinstance(node, str):
            if (in_text and key == "text") or CJK.search(node):
                found.setdefault(node, where)

    for path in sorted(glob.glob(os.path.join(root, "assets", "scenes", "*.json"))):
        with open(path, encoding="utf-8") as f:
            walk(json.load(f), os.path.relpath(path, root))
    return found


def ad_texts(root):
    found = {}
    path = os.path.join(root, "assets", "ads", "ads.json")
    if not os.path.exists(path):
        return found
    with open(path, encoding="utf-8") as f:
        placements = json.load(f).get("placements", {})
    for place in placements.values():
        for field, value in place.items():
            if isinstance(value, str) and field not in ("icon", "cover", "adChoices"):
                found.setdefault(value, "assets/ads/ads.json")
    return found


LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
CALL = re.compile(r"([A-Za-z_][\w:]*)\s*$")
TRANSLATING = {"tr", "trFormat", "trKey"}


def strip_comments(code):
    """The code with comments blanked out (line breaks kept), strings and characters left alone."""
    out, i, n = [], 0, len(code)
    while i < n:
        c = code[i]
        if code.startswith("//", i):
            j = code.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif code.startswith("/*", i):
            j = code.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * code.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and code[j] != c and code[j] != "\n":
                j += 2 if code[j] == "\\" else 1
            out.append(code[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def unescape(s):
    return (s.replace("\\n", "\n").replace('\\"', '"').replace("\\t", "\t")
            .replace("\\\\", "\\"))


def enclosing_call(code, at):
    """The name of the call whose parentheses hold position `at`, or ''."""
    depth = 0
    i = at - 1
    while i >= 0:
        c = code[i]
        if c == ")":
            depth += 1
        elif c == "(":
            if depth == 0:
                m = CALL.search(code, 0, i)
                return m.group(1) if m else ""
            depth -= 1
        elif c in ";{}" and depth == 0:
            return ""
        i -= 1
    return ""


def source_texts(root):
    found = {}
    for path in sorted(glob.glob(os.path.join(root, "src", "**", "*.*"), recursive=True)):
        if not path.endswith((".cpp", ".h")):
            continue
        with open(path, encoding="utf-8") as f:
            code = strip_comments(f.read())
        rel = os.path.relpath(path, root)
        for m in LITERAL.finditer(code):
            text = unescape(m.group(1))
            # Literals side by side ("a" "b") are rare in shown texts; each counts alone.
            call = enclosing_call(code, m.start())
            name = call.split("::")[-1]
            line = code.count("\n", 0, m.start()) + 1
            if name in TRANSLATING:
                found.setdefault(text, f"{rel}:{line}")
            elif CJK.search(text) and "log::" not in call and name != "log":
                found.setdefault(text, f"{rel}:{line}")
    return found


def shown_texts(root):
    texts = {}
    for source in (scene_texts, ad_texts, source_texts):
        for text, where in source(root).items():
            texts.setdefault(text, where)
    return {t: w for t, w in texts.items() if needs_text(t)}


# ---- the characters the UI font must hold

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


def glyphs(root):
    """Every character a text can show: ASCII, Latin-1, the replacement mark, and each character of
    the catalogues (keys and texts) and of the texts the game shows. The web build keeps exactly
    these in its cut of the UI font."""
    chars = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in range(0xA0, 0x100)} | {"\ufffd"}
    folder = lang_dir(root)
    for code in LANGS:
        path = os.path.join(folder, code + ".json")
        if os.path.exists(path):
            for k, v in load(path).items():
                chars |= set(k) | set(v if isinstance(v, str) else "")
    for text in shown_texts(root):
        chars |= set(text)
    return {c for c in chars if c >= " "}  # line breaks are layout, not glyphs


def font_characters(path):
    """The characters a font file maps (the first face of a collection); None when fontTools is
    missing (Debian's python3-fonttools)."""
    try:
        from fontTools.ttLib import TTFont
    except ImportError:
        return None
    with TTFont(path, fontNumber=0, lazy=True) as font:
        return {chr(c) for c in font.getBestCmap()}


def glyph_problems(root, font):
    have = font_characters(font)
    if have is None:
        return [f"cannot read {font}: fontTools is missing (apt install python3-fonttools)"]
    lacking = {}
    for text in sorted(glyphs(root)):
        for c in text:
            if c not in have and c not in lacking:
                lacking[c] = text
    return [f"the UI font {os.path.basename(font)} lacks {c!r} (U+{ord(c):04X})"
            for c in sorted(lacking)]


# ---- the check

def problems(root):
    folder = lang_dir(root)
    cats, out = {}, []
    for code in LANGS:
        path = os.path.join(folder, code + ".json")
        try:
            cats[code] = load(path)
        except (OSError, ValueError) as e:
            out.append(f"{os.path.relpath(path, root)}: cannot be read: {e}")
            continue
        for k, v in cats[code].items():
            if not isinstance(v, str):
                out.append(f"{code}.json: the text of {k!r} is not a string")
    if len(cats) < len(LANGS):
        return out
    zh, en = cats["zh"], cats["en"]
    for text, where in shown_texts(root).items():
        for code in LANGS:
            if text not in cats[code]:
                out.append(f"missing in {code}.json: {text!r} (shown by {where})")
    for k in zh:
        if k not in en:
            out.append(f"missing in en.json: {k!r} (a key of zh.json)")
    for k in en:
        if k not in zh:
            out.append(f"missing in zh.json: {k!r} (a key of en.json)")
    for k, v in en.items():
        if isinstance(v, str) and CJK.search(v) and k not in OWN_NAMES:
            out.append(f"en.json: the English text of {k!r} holds Chinese: {v!r}")
    for k, v in zh.items():
        if CJK.search(k) and v != k:
            out.append(f"zh.json: the Chinese text {k!r} must be its own key, not {v!r}")
    for k in zh.keys() & en.keys():
        marks = {code: sorted(MARK.findall(str(cats[code][k]))) for code in LANGS}
        if marks["zh"] != marks["en"]:
            out.append(f"the marks of {k!r} differ: zh has {marks['zh']}, en has {marks['en']}")
    # A Text shows its text translated, so a shown translation that is itself a key must stay.
    for code in LANGS:
        cat = cats[code]
        for k, v in cat.items():
            if isinstance(v, str) and v in cat and cat[v] != v:
                out.append(f"{code}.json: {k!r} shows {v!r}, which is a key shown as {cat[v]!r}")
    return out


def main(argv):
    root = os.environ.get("TT_LANG_ROOT", ROOT)
    if len(argv) >= 2 and argv[1] == "add" and len(argv) == 5:
        key, zh, en = (unescape(a) for a in argv[2:5])
        add(root, key, zh, en)
        return 0
    if len(argv) == 2 and argv[1] == "glyphs":
        print("".join(sorted(glyphs(root))))
        return 0
    if argv[1:2] == ["check"] and (len(argv) == 2 or (len(argv) == 4 and argv[2] == "--font")):
        font = argv[3] if len(argv) == 4 else os.environ.get("TT_UI_FONT", FONT)
        found = problems(root) + glyph_problems(root, font)
        for p in found:
            print(p)
        if found:
            print(f"{len(found)} catalogue problem(s); add texts with: "
                  "python3 tools/lang/catalogue.py add KEY ZH EN")
            return 1
        print(f"catalogues cover all {len(shown_texts(root))} texts")
        return 0
    print(__doc__.strip().split("\n\n")[0], file=sys.stderr)
    print("usage: catalogue.py add KEY ZH EN | catalogue.py check [--font F] | catalogue.py glyphs",
              file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
