#!/usr/bin/env python3
"""Writes the main-menu and level-select scenes (assets/scenes/main_menu.json, level_select.json).

Run from anywhere: python3 tools/scenes/menu_scenes.py. The output is checked in; edit this file,
not the JSON. docs/scenes.md describes the panels and what each control calls.
"""

import json
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the checked-in scripts
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_ui import (button, call, canvas, full_rect, image, label, obj, panel, phone,  # noqa: E402
                      rect, show, text, write_scene, finish_check, click_sound,
                      click_source)
from settings_ui import gear_button, settings_canvas  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCENES = os.path.join(ROOT, "assets", "scenes")

# Palette: dark navy screens, saturated rounded buttons.
BG = "#0B1426"
BG_GLOW_A = "#13213D"
BG_GLOW_B = "#101C34"
CARD = "#18263F"
CARD_DARK = "#111A2C"
MUTED = "#8FA3C4"
WHITE = "#FFFFFF"
GREEN = "#27AE60"
BLUE = "#2F80ED"
ORANGE = "#F2994A"
RED = "#EB5757"
GOLD = "#F2C94C"
GOLD_DARK = "#D99A16"
TEAL = "#16A085"
GREY = "#4A5878"
BACK = "#26385A"
DIM = "#000000B4"

# The one place of the store's numbers: the labels show them and the menu's scene fields carry
# them to the code that charges and grants (TablePrices, RacketPrices, VideoReward).
# Entry 0 is owned from the start.
TABLE_PRICES = [None, 200, 800, 2000, 4000, 5000]
RACKET_PRICES = [None, 200, 500, 800, 1000, 2000, 5000, 10000]
VIDEO_REWARD = 1000  # coins for a rewarded video watched to the end
TABLE_NAMES = ["经典蓝", "森林绿", "暗夜黑", "烈焰红", "梦幻紫", "原木"]
RACKET_NAMES = ["经典红", "酷黑", "海洋蓝", "翠绿", "樱花粉", "活力橙", "黄金", "烈焰"]
FLAGS = 16
# The flags are invented (docs/assets.md), so each names a team after what it shows; the English
# names are in the catalogue.
FLAG_NAMES = ["太阳队", "金带队", "三色队", "绿十字队", "橙叉队", "晴空队", "三角队", "星环队",
              "蓝星队", "棋盘队", "靶心队", "条纹队", "四格队", "锯齿队", "朝阳队", "三点队"]
LEVELS = 10

MENU = "MainMenu"  # the object carrying the MainMenu component


def at(x, y, w, h):
    """A box centred at (x, y) from its parent's centre."""
    return rect((x, y), (w, h))


def circle(name, x, y, d, color, raycast=False, children=None):
    return obj(name, at(x, y, d, d), image(color, radius=d / 2, raycast=raycast), children=children)


def box(name, x, y, w, h, color, radius=0, raycast=False, children=None, active=True):
    return obj(name, at(x, y, w, h), image(color, radius=radius, raycast=raycast),
               children=children, active=active)


def menu_call(operation, **arg):
    return call(MENU, operation, component="MainMenu", **arg)


def backdrop():
    """Two soft circles behind a screen's content; decorative, so they take no clicks."""
    return [circle("GlowA", -600, 330, 640, BG_GLOW_A), circle("GlowB", 620, -340, 520, BG_GLOW_B)]


def screen(name, title, children, active=False, subtitle=None):
    """A full-screen opaque panel with a title; its background blocks clicks beneath."""
    kids = backdrop() + [label("Title", title, at(0, 290, 900, 80), 56)]
    if subtitle:
        kids.append(label("Subtitle", subtitle, at(0, 238, 900, 36), 26, MUTED))
    return panel(name, kids + children, color=BG, active=active)


def back_button(on_click, name="Back"):
    r = rect((24, -24), (160, 64), anchor=(0, 1), pivot=(0, 1))
    return button(name, r, "返回", on_click, color=BACK, radius=32, caption_size=30)


def coin_icon(name, x, y, d):
    """A gold coin: a yellow disc with a darker inner disc."""
    return circle(name, x, y, d, GOLD,
                  children=[circle("Inner", 0, 0, round(d * 0.62), GOLD_DARK),
                            circle("Shine", 0, 0, round(d * 0.38), GOLD)])


def text_width(value, size):
    """About how wide a line is: CJK glyphs are square, digits and Latin about half as wide."""
    return sum(size if ord(c) > 0x2E80 else size * 0.56 for c in value)


# ---------------------------------------------------------------- the router and the channel switch

def ad_router():
    """The advertisement router and its dialogs; the router finds them by these paths, and every
    scene that holds a router holds this same object, field for field."""
    def ui_rect(**fields):
        return {"type": "UiRect", "fields": fields}

    stretch = {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}

    def caption(value):
        return {"name": "Label", "components": [
            ui_rect(**stretch), {"type": "Text", "fields": {"text": value, "fontSize": 32}}]}

    def dialog_button(name, x, value, color):
        return {"name": name, "components": [
            ui_rect(anchoredPosition=[x, -110], size=[240, 84]),
            {"type": "Button", "fields": {"color": color, "cornerRadius": 18}}],
            "children": [caption(value)]}

    def dialog(name, text_name, value):
        return {"name": name, "active": False, "components": [
            ui_rect(**stretch), {"type": "Image", "fields": {"color": "#000000A8"}}], "children": [
            {"name": "Box", "components": [
                ui_rect(anchoredPosition=[0, 0], size=[680, 380]),
                {"type": "Image", "fields": {"color": "#1E2A44", "cornerRadius": 28}}]},
            {"name": text_name, "components": [
                ui_rect(anchoredPosition=[0, 60], size=[600, 160]),
                {"type": "Text", "fields": {"text": value, "fontSize": 40, "wrap": True}}]},
            dialog_button("Button_No", -150, "不用了", "#5B6478"),
            dialog_button("Button_Yes", 150, "观看", "#27AE60")]}

    custom = {"name": "CustomCanvas", "tag": "CustomCanvas",
              "components": [{"type": "Canvas", "fields": {"sortOrder": 50}}],
              "children": [{"name": "Panel", "components": [ui_rect(**stretch)], "children": [
                  dialog("LoopDialog", "Text_Loop", "观看一段广告视频？"),
                  dialog("RewardDialog", "Text_Dialog", "")]}]}
    return {"name": "AdEmpty", "components": [{"type": "AdEmpty"}], "children": [custom]}


def drex_canvas():
    """The "more games" control, shown on the DREX channel only (its `plat` hides it elsewhere);
    below the coin display, which owns the top-right corner."""
    r = rect((-24, -104), (200, 64), anchor=(1, 1), pivot=(1, 1))
    more = obj("MoreGames", r,
               {"type": "Button", "fields": {"color": "#8E44AD", "cornerRadius": 16,
                                             "onClick": [call("AdEmpty", "ADShowMoreExciting")]}},
               {"type": "plat"},
               children=[obj("Label", full_rect(), text("更多精彩", 28))])
    return obj("DrexCanvas", {"type": "Canvas", "fields": {"sortOrder": 5}}, children=[more])


def camera():
    return {"name": "Main Camera", "tag": "MainCamera",
            "transform": {"position": [0, 3, -4], "rotation": [25, 0, 0]}}


# ---------------------------------------------------------------- main menu panels

def row(widths, gap):
    """Centres of boxes of these widths laid side by side, the row centred on 0."""
    total = sum(widths) + gap * (len(widths) - 1)
    x, out = -total / 2, []
    for w in widths:
        out.append(x + w / 2)
        x += w + gap
    return out


def main_panel():
    p = "Canvas/Menu"
    x2 = row([300, 300], 24)
    x3 = row([300, 180, 180], 24)
    return panel("Menu", backdrop() + [
        circle("Ball", -236, 282, 44, ORANGE),
        label("Title", "旋光乒乓", at(20, 205, 700, 100), 80),
        label("Subtitle", "TABLE TENNIS", at(0, 138, 600, 40), 28, MUTED),
        button("Play", at(0, 22, 400, 104), "开始比赛", [menu_call("PlayBtn")], color=GREEN,
               radius=30, caption_size=48),
        button("Levels", at(x2[0], -106, 300, 84), "关卡模式",
               [call("SceneSwitch", "LoadScene", component="SceneSwitch", int=1)], color=BLUE,
               radius=24, caption_size=38),
        button("Store", at(x2[1], -106, 300, 84), "商店",
               [show("Canvas/Store"), show(p, False), show("Canvas/TableFrame", False),
                show("Canvas/RacketFrame", False), menu_call("Store")],
               color=ORANGE, radius=24, caption_size=38),
        button("WatchVideo", at(x3[0], -216, 300, 76), f"免费金币 +{VIDEO_REWARD}",
               [menu_call("WatchVideo")],
               color=GOLD, radius=24, caption_size=32, caption_color="#3B2A00"),
        button("RateUs", at(x3[1], -216, 180, 76), "评分",
               [show("Canvas/RateUs"), menu_call("RateUsBtn")], color=TEAL, radius=24,
               caption_size=32),
        button("Exit", at(x3[2], -216, 180, 76), "退出", [show("ExitCanvas/ExitDialog")], color=GREY,
               radius=24, caption_size=32),
        gear_button("Settings", rect((24, -24), (72, 72), anchor=(0, 1), pivot=(0, 1)), BACK),
    ], color=BG)


def difficulty_panel():
    p = "Canvas/Difficulty"
    levels = [("Easy", "简单", "轻松上手", GREEN), ("Normal", "普通", "势均力敌", BLUE),
              ("Hard", "困难", "高手过招", RED)]
    cards = []
    for i, (name, caption, hint, color) in enumerate(levels):
        pips = [circle(f"Pip{k}", x, 78, 18, WHITE) for k, x in enumerate(row([18] * (i + 1), 12))]
        cards.append(phone(button(name, at((i - 1) * 340, -20, 300, 260), None,
                                  [menu_call("SelectDifficulty", int=i)], color=color, radius=32,
                                  children=pips + [label("Label", caption, at(0, 0, 260, 70), 56),
                                                   label("Hint", hint, at(0, -70, 260, 36), 26)]),
                           pos=((i - 1) * 310, -20), size=(280, 260)))
    # The way of play, our own: two choices under the cards, each saying what it is; the menu
    # rings the chosen one (and saves the choice) when one is pressed.
    modes = [("Classic", "经典", "经典：挡住来球就能回球，原汁原味", 0),
             ("Pro", "专业", "专业：电脑预判、调动落点，挥拍才能进攻", 1)]
    mode_cards = []
    for i, (name, caption, hint, value) in enumerate(modes):
        mode_cards.append(phone(button(name, at((i * 2 - 1) * 255, -232, 490, 108), None,
                                       [menu_call("ChooseMode", int=value)], color=CARD, radius=28,
                                       children=[
                                           box("Chosen", 0, 0, 490, 108, GOLD + "55", radius=28,
                                               active=False),
                                           label("Label", caption, at(0, 22, 440, 50), 38),
                                           label("Hint", hint, at(0, -26, 470, 32), 22, MUTED)]),
                                pos=((i * 2 - 1) * 235, -232), size=(450, 108)))
    return screen("Difficulty", "选择难度", cards + [
        *mode_cards, back_button([show("Canvas/Menu"), show(p, False)])])


def flag_panel(name, title, operation, back_bindings):
    cards = []
    for n in range(FLAGS):
        col, line = n % 8, n // 8
        flag = phone(obj("Flag", at(0, 14, 114, 76), image(WHITE, texture=f"flags/flag_{n:02d}.png",
                                                            radius=6, raycast=False)),
                     size=(96, 64))
        team = phone(label("Name", FLAG_NAMES[n], at(0, -44, 128, 30), 22), size=(106, 30))
        # Compact: eight across within the compact width (docs/ui.md).
        cards.append(phone(button(f"Flag{n:02d}", at((col - 3.5) * 148, 40 - line * 156, 132, 130),
                                  None, [menu_call(operation, int=n)], color=CARD, radius=16,
                                  children=[flag, team]),
                           pos=((col - 3.5) * 118, 40 - line * 156), size=(112, 130)))
    return screen(name, title, [obj("Flags", full_rect(), children=cards),
                                back_button(back_bindings)], subtitle="点击旗帜选择")


def store_panel():
    p = "Canvas/Store"
    items = [("Tables", "球台", "textures/table_badge_0.png", f"{len(TABLE_PRICES)} 款球台", BLUE,
              "Canvas/TableFrame", "Canvas/SelectTable"),
             ("Rackets", "球拍", "textures/racket_badge_0.png", f"{len(RACKET_PRICES)} 款球拍", RED,
              "Canvas/RacketFrame", "Canvas/SelectRacket")]
    cards = []
    for i, (name, caption, icon, hint, color, frame, lst) in enumerate(items):
        other_frame = "Canvas/RacketFrame" if i == 0 else "Canvas/TableFrame"
        cards.append(button(name, at((i * 2 - 1) * 230, -30, 400, 330), None,
                            [show(frame), show(lst), show(other_frame, False), show(p, False)],
                            color=color, radius=32, children=[
                                box("Plate", 0, 55, 170, 170, "#FFFFFF30", radius=28),
                                obj("Icon", at(0, 55, 150, 150),
                                    image(WHITE, texture=icon, raycast=False)),
                                label("Label", caption, at(0, -75, 300, 64), 52),
                                label("Hint", hint, at(0, -125, 300, 32), 26)]))
    return screen("Store", "商店", cards + [
        back_button([show("Canvas/Menu"), show(p, False), show("Canvas/TableFrame", False),
                     show("Canvas/RacketFrame", False)])], subtitle="用金币解锁新的球台和球拍")


def lock_badge(d):
    """A padlock on a dark disc of diameter `d`: the shackle is a ring (a disc with a hole)
    behind the body."""
    k = d / 70
    return circle("Badge", 0, 0, d, CARD_DARK, children=[
        circle("Shackle", 0, 9 * k, 34 * k, "#E6EBF2"),
        circle("Hole", 0, 9 * k, 20 * k, CARD_DARK),
        box("Body", 0, -8 * k, 42 * k, 30 * k, "#E6EBF2", radius=7 * k),
        circle("Keyhole", 0, -7 * k, 9 * k, CARD_DARK),
    ])


def store_entry(kind, n, price, pic, pic_radius, button_at, price_at, lock_radius, badge=70,
                compact_width=None, compact_dx=0):
    """One entry of a store list: the picture on the entry object and exactly five elements
    (0 chosen mark, 1 select, 2 buy, 3 price, 4 lock), addressed by position by the menu.
    `button_at` and `price_at` are offsets from the picture's centre; in the compact layout the
    controls are `compact_width` wide and they and the price `compact_dx` further along x."""
    bx, by, bw, bh = button_at
    select_op, buy_op = ("SelectedTable", "BuyTable") if kind == "Table" else ("SelectedRacket",
                                                                                "BuyRacket")
    chosen = box("Chosen", bx, by, bw, bh, GREEN, radius=bh / 2, raycast=True,
                 children=[label("Label", "使用中", full_rect(), 30)])
    # On a phone the buttons grow to a fingertip (docs/ui.md); the mark in their place with them.
    cw = compact_width or bw
    phone(chosen, pos=(bx + compact_dx, by), size=(cw, max(bh, 86)))
    select = button("Select", at(bx, by, bw, bh), "选择", [menu_call(select_op, int=n)],
                    color=BLUE, radius=bh / 2, caption_size=30)
    buy = button("Buy", at(bx, by, bw, bh), "购买", [menu_call(buy_op, int=n)], color=ORANGE,
                 radius=bh / 2, caption_size=30)
    if compact_width or compact_dx:
        phone(select, pos=(bx + compact_dx, by), size=(cw, bh))
        phone(buy, pos=(bx + compact_dx, by), size=(cw, bh))
    value = str(price) if price else ""  # entry 0 is never sold; its purchase elements stay hidden
    px, py = price_at
    icon, gap, size = 28, 8, 30
    width = icon + gap + text_width(value, size)
    price_label = obj("Price", at(px + icon / 2 + gap / 2, py, text_width(value, size) + 4, 40),
                      text(value, size, GOLD, align=0),
                      children=[coin_icon("Coin", -(width + gap) / 2, 0, icon)])
    if compact_dx:
        phone(price_label, pos=(px + icon / 2 + gap / 2 + compact_dx, py))
    lock = obj("Lock", full_rect(), image("#0A102080", radius=lock_radius, raycast=False),
               children=[lock_badge(badge)])
    owned = price is None  # entry 0: owned from the start, shown with its select control
    for element, on in zip((chosen, select, buy, price_label, lock),
                           (False, owned, not owned, not owned, not owned)):
        element["active"] = on
        if on:
            del element["active"]
    return obj(f"{kind}{n}", pic, image(WHITE, texture=f"textures/{kind.lower()}_{n}.png",
                                        radius=pic_radius, raycast=False),
               children=[chosen, select, buy, price_label, lock])


# Table list: six tall cards in a row (the pictures are 1:2 table tops seen from above).
T_CARD = (190, 440)
T_Y = -55
T_PIC = (0, 95, 100, 200)  # picture centre and size inside the card


def table_x(n, compact=False):
    """A card's centre; the compact layout's row fits the compact width (docs/ui.md)."""
    return (n - 2.5) * (158 if compact else 202)


T_CARD_COMPACT = (148, 440)


def table_frame():
    cards = []
    for n, name in enumerate(TABLE_NAMES):
        x = table_x(n)
        cards.append(phone(box(f"Card{n}", x, T_Y, *T_CARD, CARD, radius=24, children=[
            phone(label("Name", name, at(0, -40, 170, 36), 28), size=(140, 36))]),
            pos=(table_x(n, True), T_Y), size=T_CARD_COMPACT))
    return screen("TableFrame", "选择球台", cards + [
        back_button([show("Canvas/SelectTable", False), show("Canvas/TableFrame", False),
                     show("Canvas/Store")])], subtitle="购买后点击“选择”即可在比赛中使用")


def table_list():
    px, py, pw, ph = T_PIC
    entries = []
    for n, price in enumerate(TABLE_PRICES):
        pic = at(table_x(n) + px, T_Y + py, pw, ph)
        # Offsets from the picture's centre: the button near the card's bottom, the price above.
        entry = store_entry("Table", n, price, pic, 6, (0, -165 - py, 160, 60), (0, -92 - py), 6,
                            compact_width=136)
        entries.append(phone(entry, pos=(table_x(n, True) + px, T_Y + py)))
    return obj("SelectTable", full_rect(), children=entries, active=False)


# Racket list: a 4x2 grid of cards; the picture is the round rubber face with a handle below.
R_CARD = (290, 236)
R_PIC = (-75, 32, 110)  # picture centre and diameter inside the card


def racket_xy(n, compact=False):
    """A card's centre; the compact layout's rows fit the compact width (docs/ui.md)."""
    return (n % 4 - 1.5) * (236 if compact else 306), -70 + (125 if n < 4 else -125)


# The compact card: narrower, the picture and the column beside it closer together.
R_CARD_COMPACT = (226, 236)
R_PIC_X_COMPACT, R_COLUMN_X_COMPACT, R_COLUMN_W_COMPACT = -55, 58, 104


def racket_frame():
    cards = []
    px, py, d = R_PIC
    for n, name in enumerate(RACKET_NAMES):
        x, y = racket_xy(n)
        cx = R_PIC_X_COMPACT
        cards.append(phone(box(f"Card{n}", x, y, *R_CARD, CARD, radius=24, children=[
            phone(box("Handle", px, py - d / 2 - 22, 26, 58, "#C68642", radius=8),
                  pos=(cx, py - d / 2 - 22)),
            phone(box("Throat", px, py - d / 2 + 2, 16, 16, "#A86B32", radius=4),
                  pos=(cx, py - d / 2 + 2)),
            phone(label("Name", name, at(60, 62, 140, 36), 28),
                  pos=(R_COLUMN_X_COMPACT, 62), size=(R_COLUMN_W_COMPACT, 36))]),
            pos=racket_xy(n, True), size=R_CARD_COMPACT))
    return screen("RacketFrame", "选择球拍", cards + [
        back_button([show("Canvas/SelectRacket", False), show("Canvas/RacketFrame", False),
                     show("Canvas/Store")])], subtitle="购买后点击“选择”即可在比赛中使用")


def racket_list():
    px, py, d = R_PIC
    entries = []
    for n, price in enumerate(RACKET_PRICES):
        x, y = racket_xy(n)
        pic = at(x + px, y + py, d, d)
        entry = store_entry("Racket", n, price, pic, d / 2, (60 - px, -46 - py, 140, 56),
                            (60 - px, 14 - py), d / 2, badge=56, compact_width=R_COLUMN_W_COMPACT,
                            compact_dx=(R_COLUMN_X_COMPACT - R_PIC_X_COMPACT) - (60 - px))
        xc, _ = racket_xy(n, True)
        entries.append(phone(entry, pos=(xc + R_PIC_X_COMPACT, y + py)))
    return obj("SelectRacket", full_rect(), children=entries, active=False)


def coin_bar():
    r = rect((-24, -24), (210, 64), anchor=(1, 1), pivot=(1, 1))
    return obj("CoinBar", r, image("#16223AF0", radius=32), children=[
        coin_icon("Icon", -73, 0, 46),
        obj("Coins", rect((62, 0), (136, 50), anchor=(0, 0.5), pivot=(0, 0.5)),
            text("0", 32, WHITE, align=0)),
        # "+N" beside the bar when the saved coins go up (the video reward).
        obj("Gain", rect((-12, -14), (180, 44), anchor=(0, 0.5), pivot=(1, 0.5)),
            text("", 36, GOLD, align=2), {"type": "CoinGainEffect"}),
    ])


def dialog(name, title_value, title_size, w, h, buttons, extra=()):
    """A modal dialog: a dim full-screen backdrop that blocks clicks, and a rounded box."""
    return panel(name, [
        box("Box", 0, 0, w, h, "#1E2A44", radius=28, raycast=True),
        label("Title", title_value, at(0, h / 2 - 110, w - 80, 110), title_size, wrap=True),
        *extra, *buttons], color=DIM, active=False)


def dialog_buttons(no, yes, y):
    """Two buttons side by side: (name, caption, bindings, colour) each."""
    return [button(b[0], at(x, y, 240, 80), b[1], b[2], color=b[3], radius=24, caption_size=34)
            for b, x in ((no, -140), (yes, 140))]


def enough_coins():
    p = "Canvas/EnoughCoins"
    return dialog("EnoughCoins", "金币不足", 48, 620, 360, dialog_buttons(
        ("OK", "确定", [show(p, False)], GREY),
        ("WatchVideo", "免费金币", [show(p, False), menu_call("WatchVideo")], GOLD_DARK), -100),
        extra=[label("Message", f"观看一段视频即可获得 {VIDEO_REWARD} 金币", at(0, 10, 540, 40), 28, MUTED)])


def exit_dialog():
    p = "ExitCanvas/ExitDialog"
    return dialog("ExitDialog", "确定要退出游戏吗？", 44, 640, 340, dialog_buttons(
        ("No", "否", [show(p, False), menu_call("NoExit")], GREY),
        ("Yes", "是", [menu_call("Exit")], RED), -90))


def rate_us():
    p = "Canvas/RateUs"
    return dialog("RateUs", "喜欢这款游戏吗？给我们评分吧", 36, 700, 380, dialog_buttons(
        ("Later", "稍后", [menu_call("RateLater"), show(p, False)], GREY),
        ("Rate", "去评分", [menu_call("RateUsBtn"), show(p, False)], GREEN), -115),
        extra=[label("Stars", "★★★★★", at(0, 25, 400, 60), 52, GOLD)])


def loading_screen(name, hint, extra=(), active=False):
    """An opaque screen with the animated "加载中" text; the text keeps its left edge while the
    dots come and go."""
    words = obj("Text", rect((-75, 20), (300, 64), pivot=(0, 0.5)), text("加载中", 48, align=0),
                {"type": "loadingAnimation", "fields": {"Loading_text": "加载中"}})
    return panel(name, backdrop() + [
        circle("Ball", 0, 130, 56, ORANGE),
        box("Shadow", 0, 86, 70, 10, "#00000060", radius=5),
        words,
        label("Hint", hint, at(0, -50, 700, 36), 28, MUTED),
        *extra], color=BG, active=active)


def main_menu():
    menu = obj(MENU, {"type": "MainMenu", "fields": {
        "RateUs": "Canvas/RateUs",
        "ExitDialog": "ExitCanvas/ExitDialog",
        "MenuObj": "Canvas/Menu",
        "DifficultyObj": "Canvas/Difficulty",
        "SlectTeamObj": "Canvas/SelectTeam",
        "SelectOppObj": "Canvas/SelectOpponent",
        "LoadingObj": "LoadingCanvas/Loading",
        "StoreObj": "Canvas/Store",
        "SelectTableObj": "Canvas/SelectTable",
        "SelectRacketObj": "Canvas/SelectRacket",
        "EnoughCoinsObj": "Canvas/EnoughCoins",
        "Coins": "Canvas/CoinBar/Coins",
        "ClassicChosen": "Canvas/Difficulty/Classic/Chosen",
        "ProChosen": "Canvas/Difficulty/Pro/Chosen",
        "TablePrices": [p or 0 for p in TABLE_PRICES],
        "RacketPrices": [p or 0 for p in RACKET_PRICES],
        "VideoReward": VIDEO_REWARD,
    }})
    # Draw order is sibling order. The store lists' frames (background, title, back control)
    # come first so that every other screen covers a frame the back key left on (see
    # docs/scenes.md); the coin display sits over all screens; dialogs come last.
    ui = canvas("Canvas", [
        table_frame(), table_list(), racket_frame(), racket_list(),
        main_panel(), difficulty_panel(),
        flag_panel("SelectTeam", "选择你的队伍", "SelectMyFlag",
                   [show("Canvas/Difficulty"), show("Canvas/SelectTeam", False)]),
        flag_panel("SelectOpponent", "选择对手", "SelectOpponent",
                   [show("Canvas/SelectTeam"), show("Canvas/SelectOpponent", False)]),
        store_panel(),
        coin_bar(),
        enough_coins(), rate_us(),
    ])
    # The back key may bring the exit dialog up over any screen or dialog, the router's included.
    exit_ui = canvas("ExitCanvas", [exit_dialog()], sort_order=55)
    # Its own canvas, so that it covers the channel's "more games" control too; the router's
    # dialogs stay over it.
    loading = canvas("LoadingCanvas", [loading_screen("Loading", "比赛即将开始")], sort_order=40)
    switch = obj("SceneSwitch", {"type": "SceneSwitch"})
    return [camera(), menu, switch, ui, exit_ui, loading, ad_router(), drex_canvas(),
            settings_canvas()]


# ---------------------------------------------------------------- level select

LEVEL_COLORS = ["#27AE60", "#2BA36F", "#2596A8", "#2F80ED", "#4C6FE8", "#6D5CE0", "#9B51E0",
                "#C2479E", "#E0566A", "#EB5757"]


def level_select():
    buttons = []
    for i in range(LEVELS):
        col, line = i % 5, i // 5
        path = f"Canvas/Levels/Grid/Level{i + 1}"
        # A padlock over a level that is not unlocked yet (shown while the button is greyed).
        lock = obj("Lock", full_rect(), image("#0A1020A0", radius=30, raycast=False),
                   children=[obj("Over", at(0, 14, 96, 96), children=[lock_badge(96)])],
                   active=False)
        level = button(f"Level{i + 1}", at((col - 2) * 208, 70 - line * 200, 180, 170),
                       None, [call("LevelSelect", "PlayLevel", component="LevelSelect",
                                   int=i + 1)], color=LEVEL_COLORS[i], radius=30,
                       children=[label("Label", str(i + 1), at(0, 14, 160, 90), 72),
                                 label("Sub", f"第{i + 1}关", at(0, -50, 160, 32), 26), lock])
        level["components"].append({"type": "DisabledMark", "fields": {"mark": path + "/Lock"}})
        phone(level, pos=((col - 2) * 186, 70 - line * 200), size=(170, 170))
        buttons.append(level)
    levels = screen("Levels", "选择关卡", [
        obj("Grid", full_rect(), children=buttons),
        label("Hint", "过关后解锁下一关", at(0, -300, 800, 36), 26, MUTED),
        back_button([call("LevelSelect", "BackBtn", component="LevelSelect")]),
    ], active=True)
    fill = obj("Fill", {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 1],
                                                     "size": [0, 0]}},
               image(BLUE, radius=14, raycast=False))
    # The track is the slider's parent: a slider that takes no input is drawn greyed out, and the
    # bar should not look disabled. The slider's own track is transparent.
    slider = obj("FillBar", full_rect(),
                 {"type": "Slider", "fields": {"interactable": False, "trackColor": "#00000000",
                                               "fill": "Canvas/Loading/Bar/FillBar/Fill"}},
                 children=[fill])
    bar = obj("Bar", at(0, -120, 640, 28), image("#24365C", radius=14), children=[slider])
    loading = loading_screen("Loading", "正在进入比赛", extra=[bar])
    select = obj("LevelSelect", {"type": "LevelSelect", "fields": {
        "Load_Screen": "Canvas/Loading",
        "Locked": True,
        "LevelButtons": [f"Canvas/Levels/Grid/Level{i + 1}" for i in range(LEVELS)],
        "FillBar": "Canvas/Loading/Bar/FillBar",
    }})
    return [camera(), select, canvas("Canvas", [levels, loading])]


def check_router_matches_match_scene(router):
    """Every scene's router must be the same object; warn when the match scene's differs."""
    path = os.path.join(SCENES, "gameplay.json")
    try:
        with open(path, encoding="utf-8") as f:
            theirs = [o for o in json.load(f)["objects"] if o.get("name") == "AdEmpty"]
    except (OSError, ValueError, KeyError):
        return
    if theirs and theirs[0] != router:
        print("warning: AdEmpty differs from the one in gameplay.json", file=sys.stderr)


def main():
    objects = main_menu() + [click_source()]
    # The router and the channel button are shared with other scenes and tests, as they are.
    click_sound([o for o in objects if o["name"] not in ("AdEmpty", "DrexCanvas")])
    check_router_matches_match_scene(next(o for o in objects if o["name"] == "AdEmpty"))
    write_scene(os.path.join(SCENES, "main_menu.json"), "MainMenu", objects)
    levels = level_select() + [click_source()]
    click_sound(levels)
    write_scene(os.path.join(SCENES, "level_select.json"), "LevelSelect", levels)


if __name__ == "__main__":
    main()
    finish_check()
