#!/usr/bin/env python3
"""The catalogue checker on a small made-up game: each fault is found, and named."""
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402


def write(root, rel, data):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        if isinstance(data, str):
            f.write(data)
        else:
            json.dump(data, f, ensure_ascii=False)


def game(root, zh, en):
    scene = {"objects": [{"name": "开始", "components": [
        {"type": "Text", "fields": {"text": "开始"}},
        {"type": "Text", "fields": {"text": "0 : 0"}},
        {"type": "Text", "fields": {"text": "YOU"}},
        {"type": "LevelManager", "fields": {"Levels": [{"Instruction": "第1关"}]}}]}]}
    write(root, "assets/scenes/s.json", scene)
    write(root, "assets/ads/ads.json", {"placements": {"P": {"title": "安装", "icon": "a.png"}}})
    write(root, "src/a.cpp", '// "注释"\nvoid f() { engine::log::info("日志");\n'
                             '  t->text = engine::trFormat("第{0}关", {n}); show("失败"); }\n')
    write(root, "assets/lang/zh.json", zh)
    write(root, "assets/lang/en.json", en)


GOOD_ZH = {k: k for k in ("开始", "第1关", "安装", "第{0}关", "失败")} | {"YOU": "YOU"}
GOOD_EN = {"开始": "Start", "第1关": "Level 1", "安装": "Install", "第{0}关": "Level {0}",
           "失败": "Defeat", "YOU": "YOU"}

CASES = [
    # (what is wrong, zh, en, a line the check must print)
    ("nothing", GOOD_ZH, GOOD_EN, None),
    ("a scene text missing in en", GOOD_ZH, {k: v for k, v in GOOD_EN.items() if k != "开始"},
     "missing in en.json: '开始'"),
    ("an instruction missing in both", {k: v for k, v in GOOD_ZH.items() if k != "第1关"},
     {k: v for k, v in GOOD_EN.items() if k != "第1关"}, "missing in zh.json: '第1关'"),
    ("an extra key in en", GOOD_ZH, GOOD_EN | {"多余": "Extra"},
     "missing in zh.json: '多余' (a key of en.json)"),
    ("Chinese in English", GOOD_ZH, GOOD_EN | {"失败": "失败"}, "holds Chinese"),
    ("marks differ", GOOD_ZH, GOOD_EN | {"第{0}关": "Level"}, "the marks of '第{0}关' differ"),
    ("a changed Chinese text", GOOD_ZH | {"开始": "开场"}, GOOD_EN, "must be its own key"),
    ("not JSON", GOOD_ZH, "{oops", "en.json: cannot be read"),
    ("a number as text", GOOD_ZH, GOOD_EN | {"开始": 3}, "is not a string"),
]


def font_cases():
    """A cut of the UI font that lacks one character of a text fails the check, naming it; a cut of
    exactly the glyphs passes."""
    try:
        from fontTools import subset
    except ImportError:
        print("FAIL font: fontTools is missing (apt install python3-fonttools)")
        return 1
    failed = 0
    with tempfile.TemporaryDirectory() as root:
        game(root, GOOD_ZH, GOOD_EN)
        keep = catalogue.glyphs(root)
        for what, chars, expected in (("every glyph", keep, None),
                                      ("one short", keep - {"败"}, "lacks '败' (U+8D25)")):
            cut = os.path.join(root, "cut.ttf")
            options = subset.Options()
            options.font_number = 0
            font = subset.load_font(catalogue.FONT, options)
            sub = subset.Subsetter(options)
            sub.populate(unicodes=[ord(c) for c in chars])
            sub.subset(font)
            subset.save_font(font, cut, options)
            found = catalogue.glyph_problems(root, cut)
            ok = (not found) if expected is None else any(expected in p for p in found)
            if not ok:
                failed += 1
                print(f"FAIL font, {what}: expected {expected!r}, got {found}")
    return failed


def main():
    failed = 0
    for what, zh, en, expected in CASES:
        with tempfile.TemporaryDirectory() as root:
            game(root, zh, en)
            found = catalogue.problems(root)
            ok = (not found) if expected is None else any(expected in p for p in found)
            if not ok:
                failed += 1
                print(f"FAIL {what}: expected {expected!r}, got {found}")
    # add: updates in place, appends new keys at the end, keeps the layout
    with tempfile.TemporaryDirectory() as root:
        write(root, "assets/lang/zh.json", {"a": "a", "b": "b"})
        write(root, "assets/lang/en.json", {"a": "A", "b": "B"})
        catalogue.add(root, "a", "a", "AA")
        catalogue.add(root, "新", "新", "New")
        with open(os.path.join(root, "assets/lang/en.json"), encoding="utf-8") as f:
            text = f.read()
        want = '{\n  "a": "AA",\n  "b": "B",\n  "新": "New"\n}\n'
        if text != want:
            failed += 1
            print(f"FAIL add: got {text!r}")
    failed += font_cases()
    print("ok" if not failed else f"{failed} failure(s)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
