#!/usr/bin/env python3
"""Rewrites the interface and level part of the match scene (assets/scenes/gameplay.json).

The objects this script owns are removed by name and built again; the level manager's scene
fields that point at them are set again. Everything else in the file (table, ball, paddles,
camera, sounds, the advertisement objects) is left as it is, so the script can be rerun after
any edit here:

    python3 tools/scenes/gameplay_ui.py [--check] [path/to/gameplay.json]
"""

import json
import os
import sys

sys.dont_write_bytecode = True  # leave no cache beside the scripts
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_ui import (button, call, canvas, full_rect, image, label, obj, panel, phone, rect,  # noqa: E402
                      show, text, write_scene, finish_check, click_sound, click_source)
from settings_ui import CANVAS as SETTINGS, gear_button, settings_canvas  # noqa: E402
from replay_ui import (AID, CANVAS as REPLAY, LOOK, ball_look, course_aid_marker,  # noqa: E402
                       outcome_button, replay_canvas)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENE = os.path.join(ROOT, "assets", "scenes", "gameplay.json")

# Root objects built here. "Canvas" keeps its place in the list; the others go to the end, with
# "LevelStart" last so that its start runs after the level manager's.
OWNED = ["Canvas", "Levels", "CountDown", "MatchPanels", "ExitCanvas", "LoadingCanvas",
         "ClickSound", "LevelStart", SETTINGS, REPLAY, AID, LOOK]

LM = "GameController"  # the level manager's object
PANELS = "MatchPanels"
EXIT = "ExitCanvas"

# Palette.
NAVY = "#111B30F7"
NAVY_EDGE = "#2E4470"
DIM = "#050A14B8"
GREEN = "#27AE60"
BLUE = "#2F80ED"
GREY = "#4A5368"
RED = "#E5484D"
GOLD = "#F2C94C"
SOFT = "#9FB3D9"

# The one place of the levels' numbers: each goal's text is written from them.
# level: (objective, timed seconds or None, rally returns or None)
LEVEL_GOALS = [(2, None, None), (1, None, None), (1, 300, None), (2, 360, 15), (1, 270, None),
               (2, 360, 20), (1, 240, None), (2, 330, 25), (1, 200, None), (2, 300, 30)]
WIN_COINS = 50  # what a won level pays


def duration(seconds):
    """300 -> "5分钟", 270 -> "4分30秒"."""
    minutes, rest = divmod(seconds, 60)
    return f"{minutes}分{rest}秒" if rest else f"{minutes}分钟"


def instruction(n, seconds, returns):
    if n == 1:
        return "第1关：新手教学\n跟着提示练习拖动、发球和斜线回球，然后赢下比赛"
    text = f"第{n}关：在{duration(seconds)}内赢下比赛" if seconds else f"第{n}关：赢下一场11分的比赛"
    return text + (f"\n并且累计回球{returns}次" if returns else "")


LEVELS = [(objective, seconds, returns, instruction(n, seconds, returns))
          for n, (objective, seconds, returns) in enumerate(LEVEL_GOALS, start=1)]

TUTORIAL = [
    "按住鼠标（或手指）拖动：球拍跟着你移动",
    "发球：把球拍推向静止的球，球就发出去了",
    "回球时左右横扫球拍，可以打出斜线球",
]
TUTORIAL_ACTIONS = ["drag", "serve", "return"]

RACKETS, TABLES = 8, 6


def lm(operation, **arg):
    """A direct call on the level manager: reaches it whatever is shown."""
    return call(LM, operation, component="LevelManager", **arg)


def deco(color="#FFFFFF", texture=None, radius=0, **extra):
    """An image that never takes the pointer (the match is played by dragging over the screen)."""
    return image(color, texture=texture, radius=radius, raycast=False, **extra)


def card(name, size, children, pos=(0, 0), accent=BLUE):
    """A dark rounded card with a light edge and a coloured strip along its top."""
    w, h = size
    edge = obj("Edge", rect(size=(w + 4, h + 4)), image(NAVY_EDGE, radius=30))
    body = obj("Body", full_rect(), image(NAVY, radius=28))
    strip = obj("Accent", rect((0, -14), (w - 120, 6), anchor=(0.5, 1)), deco(accent, radius=3))
    return obj(name, rect(pos, size), children=[edge, body, strip] + children)


def coin(name, pos, size=32, anchor=(0.5, 0.5)):
    inner = round(size * 0.62)
    return obj(name, rect(pos, (size, size), anchor=anchor), deco(GOLD, radius=size // 2),
               children=[obj("Inner", rect(size=(inner, inner)), deco("#D9A521", radius=inner // 2)),
                         label("Mark", "金", rect(size=(size, size)), round(size * 0.5), "#7A5200")])


# The score bar's inset and height, and where its wallet sits along it.
BAR_INSET, BAR_H, WALLET_X = 12, 84, 290


def coin_gain():
    """The "+N" that rises to the wallet's coin when the saved coins go up (a won level's
    reward). The coins are credited as the outcome panel comes up, whose card covers most of the
    wallet, so it lives over the panels, just below the wallet's coin and clear of the card."""
    x = BAR_INSET + WALLET_X + 24  # the coin's centre
    return obj("CoinGain", rect((x, -(BAR_INSET + BAR_H / 2) - 48), (120, 36), anchor=(0, 1)),
               text("", 32, GOLD), {"type": "CoinGainEffect", "fields": {"rise": 22}})


def round_button(name, r, on_click, color="#22314FE0", children=()):
    return obj(name, r, image(color, radius=26), {"type": "Button", "fields": {"onClick": on_click}},
               children=list(children))


def badges():
    """The racket and table badges: one object per look, all hidden; the level manager shows the
    chosen ones."""
    rackets = [obj("Racket%d" % i, rect(size=(88, 88)),
                   deco(texture="textures/racket_badge_%d.png" % i, preserveAspect=True), active=False)
               for i in range(RACKETS)]
    tables = [obj("Table%d" % i, rect(size=(88, 88)),
                  deco(texture="textures/table_badge_%d.png" % i, preserveAspect=True), active=False)
              for i in range(TABLES)]
    plate = "#1E2C4A"
    return obj("Gear", rect((0, -196), (400, 150)), children=[
        obj("RacketSlot", rect((-100, 10), (110, 110)), deco(plate, radius=20), children=rackets),
        obj("TableSlot", rect((100, 10), (110, 110)), deco(plate, radius=20), children=tables),
        label("RacketCaption", "球拍", rect((-100, -58), (110, 28)), 22, SOFT),
        label("TableCaption", "球台", rect((100, -58), (110, 28)), 22, SOFT),
    ])


def hud():
    """The match's own canvas: score bar with flags, coins, timer and the pause and help buttons."""
    top_left = dict(anchor=(0, 1), pivot=(0, 1))
    top_right = dict(anchor=(1, 1), pivot=(1, 1))
    bar = obj("ScoreBar",
              rect((0, -BAR_INSET), (-2 * BAR_INSET, BAR_H), pivot=(0.5, 1),
                   stretch=((0, 1), (1, 1))),
              deco("#0B1A2EB8", radius=18),
              children=[
                  obj("MyFlag", rect((16, 0), (54, 36), anchor=(0, 0.5), pivot=(0, 0.5)),
                      deco(radius=4, texture="flags/flag_00.png")),
                  label("YouLabel", "YOU", rect((76, 0), (60, 40), anchor=(0, 0.5), pivot=(0, 0.5)),
                        26, "#9FC3FF", align=0),
                  label("CpuLabel", "CPU", rect((-76, 0), (60, 40), anchor=(1, 0.5), pivot=(1, 0.5)),
                        26, "#FFB09F", align=2),
                  obj("OppFlag", rect((-16, 0), (54, 36), anchor=(1, 0.5), pivot=(1, 0.5)),
                      deco(radius=4, texture="flags/flag_00.png")),
                  obj("Wallet", rect((WALLET_X, 0), (150, 48), anchor=(0, 0.5), pivot=(0, 0.5)),
                      deco("#00000055", radius=24),
                      children=[coin("CoinIcon", (24, 0), 32, anchor=(0, 0.5)),
                                label("Coins", "0", rect((48, 0), (96, 40), anchor=(0, 0.5),
                                                         pivot=(0, 0.5)), 30, GOLD, align=0)]),
                  # The level being played and, under it, the way of play; clear of the timer,
                  # which takes the middle. Compact: under the bar's left end on a pill of its
                  # own (this box has no size in the regular layout), where a narrow (tall)
                  # window's timer and buttons leave it no room along the bar.
                  phone(obj("LevelPill", rect((452, 0), (0, 0), anchor=(0, 0.5), pivot=(0, 0.5)),
                            deco("#0B1A2EB8", radius=16)),
                        anchor=(0, 0), pivot=(0, 1), pos=(6, -4), size=(250, 44)),
                  phone(label("Level", "", rect((452, 13), (100, 32), anchor=(0, 0.5),
                                                pivot=(0, 0.5)), 24, "#C9D6EA", align=0),
                        anchor=(0, 0), pivot=(0, 1), pos=(16, -6), size=(130, 40)),
                  phone(label("Mode", "", rect((452, -17), (100, 28), anchor=(0, 0.5),
                                               pivot=(0, 0.5)), 20, GOLD, align=0),
                        anchor=(0, 0), pivot=(0, 1), pos=(150, -8), size=(100, 36)),
              ])
    player_score = label("PlayerScore", "0", rect((150, -22), (90, 64), **top_left), 56, align=0)
    ai_score = label("AiScore", "0", rect((-150, -22), (90, 64), **top_right), 56, align=2)
    timer = obj("Timer", rect((0, -20), (170, 68), anchor=(0.5, 1), pivot=(0.5, 1)),
                deco("#050B16D0", radius=20), active=False,
                children=[label("Timer_txt", "00:00", full_rect(), 48)])
    help_button = round_button(
        "HelpButton", rect((-330, -28), (52, 52), **top_right), [lm("ShowInstruction")],
        children=[label("Label", "?", full_rect(), 34)])
    pause_button = round_button(
        "PauseButton", rect((-262, -28), (52, 52), **top_right),
        [lm("PauseGame"), show(PANELS + "/PausePanel")],
        children=[obj("BarL", rect((-7, 0), (7, 22)), deco(radius=2)),
                  obj("BarR", rect((7, 0), (7, 22)), deco(radius=2))])
    # On a phone both grow to a fingertip (docs/ui.md): apart, so that they do not overlap.
    phone(help_button, pos=(-342, -11), size=(86, 86))
    phone(pause_button, pos=(-248, -11), size=(86, 86))
    # Why the last point ended, over the far half of the table; it fades by itself.
    point_call = obj("Call", rect((0, 80), (900, 130)), text("", 56, GOLD),
               {"type": "AudioSource", "fields": {"clip": "sounds/call.wav", "volume": 0.6}},
               {"type": "PointCall", "fields": {"label": "Canvas/Call", "sound": "Canvas/Call"}})
    return canvas("Canvas", [bar, player_score, ai_score, timer, help_button, pause_button,
                             point_call])


def panel_button(name, caption, pos, on_click, color, size=(300, 80), compact_y=None):
    """`compact_y`: its height in the compact layout, where buttons grow to a fingertip (up to
    100 reference pixels in a tall window) and a column of them needs more room."""
    b = button(name, rect(pos, size), caption, on_click, color=color, radius=20, caption_size=34)
    return phone(b, pos=(pos[0], compact_y)) if compact_y is not None else b


def title(name, value, pos, size=64, color="#FFFFFF"):
    return label(name, value, rect(pos, (600, size + 16)), size, color)


# The figures of the match on each outcome panel, filled by the level manager from its templates
# ("比分 {0}:{1}", "最长回合 {0} 拍", "回球 {0} 次").
OUTCOMES = ["LevelComplete", "FinalComplete", "LevelFailed"]
STATS_H = 128


def match_stats(pos):
    lines = [label(name, "", rect((0, y), (420, 36)), 28, "#DCE6F5")
             for name, y in (("Score", 38), ("LongestRally", 0), ("Returns", -38))]
    return obj("Stats", rect(pos, (460, STATS_H)), deco("#0A1426", radius=18), children=lines)


def panels():
    """The panels over the match, in their own canvas above the score bar."""
    hide_pause = show(PANELS + "/PausePanel", False)
    pause = panel("PausePanel", [
        # Left of the middle: while paused the native advertisement card takes the right side.
        card("Card", (480, 600), pos=(-200, 0), accent=BLUE, children=[
            title("Title", "暂停", (0, 228), 56),
            panel_button("ResumeButton", "继续", (0, 140), [lm("ResumeGame"), hide_pause], GREEN),
            panel_button("RetryButton", "重新开始", (0, 44), [lm("RetryLevel")], BLUE),
            panel_button("MenuButton", "主菜单", (0, -52), [lm("MainMenu")], GREY),
            badges(),
            gear_button("SettingsButton", rect((-24, -24), (64, 64), anchor=(1, 1), pivot=(1, 1))),
        ])], color=DIM, active=False)

    exit_dialog = panel("GameExit", [
        card("Card", (620, 320), accent=RED, children=[
            label("Question", "确定要退出比赛吗？", rect((0, 52), (560, 70)), 44),
            # "否" on the left and "是" on the right, as in every dialog of the menu.
            panel_button("YesButton", "是", (140, -80), [lm("MainMenu")], RED, (220, 80)),
            # Back to the match as it was left: no pause or instruction panel, nor R's question,
            # stays up over it.
            panel_button("NoButton", "否", (-140, -80),
                         [show(EXIT + "/GameExit", False), hide_pause, lm("HideInstruction"),
                          show(EXIT + "/RallyQuestion", False), lm("ResumeGame")], GREY,
                         (220, 80)),
        ])], color=DIM, active=False)

    # R over the match: the older rally scene is a whole other scene, so it asks first.
    rally_question = panel("RallyQuestion", [
        card("Card", (620, 320), accent=BLUE, children=[
            label("Question", "离开比赛，去对打练习吗？", rect((0, 52), (560, 70)), 40),
            panel_button("YesButton", "是", (140, -80), [camera("LeaveForRally")], BLUE,
                         (220, 80)),
            panel_button("NoButton", "否", (-140, -80), [camera("StayInMatch")], GREY, (220, 80)),
        ])], color=DIM, active=False)

    instruction = panel("Instruction_Panel", [
        card("Card", (800, 380), accent=GOLD, children=[
            label("Heading", "关卡目标", rect((0, 130), (600, 40)), 30, GOLD),
            label("InstructionText", "", rect((0, 30), (720, 140)), 40, wrap=True),
            panel_button("StartButton", "开始", (0, -118), [lm("HideInstruction")], GREEN,
                         (280, 84)),
        ])], color=DIM, active=False)

    def reward(pos):
        return obj("Reward", rect(pos, (260, 60)), children=[
            coin("CoinIcon", (-80, 0), 44),
            label("Amount", f"+{WIN_COINS} 金币", rect((35, 0), (160, 56)), 38, GOLD, align=0)])

    complete = panel("LevelComplete", [
        card("Card", (560, 680), accent=GREEN, children=[
            title("Title", "胜利！", (0, 262), 72, GOLD),
            reward((0, 182)),
            match_stats((0, 84)),
            panel_button("NextButton", "下一关", (0, -46), [lm("NextLevel")], GREEN,
                         compact_y=-40),
            panel_button("RetryButton", "重新开始", (0, -146), [lm("RetryLevel")], BLUE,
                         compact_y=-144),
            panel_button("MenuButton", "主菜单", (0, -246), [lm("MainMenu")], GREY,
                         compact_y=-248),
            outcome_button((560, 680)),
        ])], color=DIM, active=False)

    final = panel("FinalComplete", [
        card("Card", (600, 640), accent=GOLD, children=[
            title("Title", "全部通关！", (0, 240), 72, GOLD),
            label("Subtitle", "你赢下了所有关卡", rect((0, 170), (520, 44)), 32, SOFT),
            reward((0, 112)),
            match_stats((0, 10)),
            panel_button("RetryButton", "重新开始", (0, -120), [lm("RetryLevel")], BLUE,
                         compact_y=-116),
            panel_button("MenuButton", "主菜单", (0, -220), [lm("MainMenu")], GREY,
                         compact_y=-220),
            outcome_button((600, 640)),
        ])], color=DIM, active=False)

    failed = panel("LevelFailed", [
        card("Card", (560, 600), accent=RED, children=[
            title("Title", "失败", (0, 210), 72, RED),
            label("Subtitle", "别灰心，再来一次！", rect((0, 136), (520, 44)), 32, SOFT),
            match_stats((0, 40)),
            panel_button("RetryButton", "重新开始", (0, -94), [lm("RetryLevel")], BLUE,
                         compact_y=-90),
            panel_button("MenuButton", "主菜单", (0, -194), [lm("MainMenu")], GREY,
                         compact_y=-194),
            outcome_button((560, 600)),
        ])], color=DIM, active=False)
    failed["components"].append({"type": "GameOver"})  # asks for an interstitial when shown

    # The back key may bring the exit dialog up over any panel, the advertisement dialogs and the
    # native card included, so it has a canvas of its own above them (the loading screen stays
    # over it: the back key is ignored while loading).
    return [canvas(PANELS, [pause, instruction, complete, final, failed, coin_gain()],
                   sort_order=10),
            canvas(EXIT, [exit_dialog, rally_question], sort_order=55)]


def loading():
    screen = panel("LoadingScreen", [
        obj("Ball", rect((0, 60), (64, 64)), deco("#F4F1E8", radius=32)),
        # Left-aligned from where the centred word starts, so the growing dots do not shift it.
        obj("Text", rect((48, -30), (240, 70)), text("加载中", 48, align=0),
            {"type": "loadingAnimation", "fields": {"Loading_text": "加载中"}}),
    ], color="#0B1220", active=False)
    # Over everything, the advertisement dialogs included.
    return canvas("LoadingCanvas", [screen], sort_order=60)


def tutorial_content():
    """Level 1's messages: a card at the left edge's middle, beside the table's near half and
    clear of the band along the bottom where the paddle rests and is dragged."""
    messages = []
    for k, message in enumerate(TUTORIAL, start=1):
        messages.append(obj("Msg%d" % k, full_rect(), active=False, children=[
            label("Step", "%d/%d" % (k, len(TUTORIAL)), rect((20, -16), (60, 40), anchor=(0, 1),
                                                              pivot=(0, 1)), 26, GOLD, align=0),
            label("Text", message, rect((20, -60), (340, 110), anchor=(0, 1), pivot=(0, 1)),
                  30, align=0, wrap=True),
            button("OkButton", rect((-16, 16), (150, 64), anchor=(1, 0), pivot=(1, 0)), "知道了",
                   [call("Levels/Level1", "ShowInstruction", component="GameTutorial", int=k)],
                   color=GREEN, radius=16, caption_size=28),
        ]))
    msg_panel = obj("MsgPanel", rect((16, 20), (380, 270), anchor=(0, 0.5), pivot=(0, 0.5)),
                    image(NAVY, radius=22), children=messages, active=False)
    return canvas("TutorialCanvas", [msg_panel], sort_order=5)


def rally_content(level, returns):
    """A RallyGoal level's counter, a pill under the score bar."""
    path = "Levels/Level%d/RallyCanvas/RallyBadge/Progress" % level
    badge = obj("RallyBadge", rect((0, -104), (190, 46), anchor=(0.5, 1), pivot=(0.5, 1)),
                deco("#0B1A2EB8", radius=23), children=[
                    label("Caption", "回球", rect((20, 0), (70, 36), anchor=(0, 0.5), pivot=(0, 0.5)),
                          26, SOFT, align=0),
                    label("Progress", "0/%d" % returns, rect((-20, 0), (110, 36), anchor=(1, 0.5),
                                                             pivot=(1, 0.5)), 30, align=2)])
    goal = {"type": "RallyGoal", "fields": {"returns": returns, "Progress": path}}
    return goal, canvas("RallyCanvas", [badge], sort_order=1)


def levels(spawn):
    content = []
    for n, (_, _, returns, _) in enumerate(LEVELS, start=1):
        spawn_point = obj("SpawnPoint")
        spawn_point["transform"] = dict(spawn)
        components, children = [], [spawn_point]
        if n == 1:
            components.append({"type": "GameTutorial", "fields": {
                "Instruction": ["Levels/Level1/TutorialCanvas/MsgPanel/Msg%d" % (k + 1)
                                for k in range(len(TUTORIAL))],
                "MsgPanel": "Levels/Level1/TutorialCanvas/MsgPanel",
                # What each message asks the player to do: doing it moves on, as 知道了 does.
                "Actions": TUTORIAL_ACTIONS}})
            children.append(tutorial_content())
        if returns:
            goal, hud_part = rally_content(n, returns)
            components.append(goal)
            children.append(hud_part)
        o = obj("Level%d" % n, *components, children=children, active=False)
        content.append(o)
    return obj("Levels", children=content)


def level_records():
    records = []
    for n, (objective, seconds, _, instruction) in enumerate(LEVELS, start=1):
        records.append({
            "LevelObject": "Levels/Level%d" % n,
            "SpawnPoint": "Levels/Level%d/SpawnPoint" % n,
            "Objective": objective,
            "isTimeBased": seconds is not None,
            "LevelTime": float(seconds or 0),
            "Instruction": instruction,
        })
    return records


def countdown_sound():
    return obj("CountDown", {"type": "AudioSource", "fields": {
        "clip": "sounds/countdown.wav", "loop": True, "playOnEnable": True, "volume": 0.7}},
        active=False)


def level_start():
    # Runs after the level manager's own start (this object comes later in the scene) and before
    # the countdown's first tick, so the level's time is on the clock from the first second.
    return obj("LevelStart", {"type": "StartEvents", "fields": {"onStart": [
        lm("ActivateLevel"), lm("SpawnPlayer"), lm("ShowInstruction")]}})


def camera(operation):
    return call("Main Camera", operation, component="Camera_Follow")


def wire_level_manager(fields):
    fields["PlayerMain"] = "PlayerPaddle"
    fields["PausePanel"] = PANELS + "/PausePanel"
    fields["LevelLabel"] = "Canvas/ScoreBar/Level"
    fields["ModeLabel"] = "Canvas/ScoreBar/Mode"
    fields["OutcomeStats"] = [
        {line: "%s/%s/Card/Stats/%s" % (PANELS, outcome, line)
         for line in ("Score", "LongestRally", "Returns")} for outcome in OUTCOMES]
    fields["Levels"] = level_records()
    fields["Game_Elements"] = {
        "LevelComplete": PANELS + "/LevelComplete",
        "FinalComplete": PANELS + "/FinalComplete",
        "LevelFailed": PANELS + "/LevelFailed",
        "GameExit": EXIT + "/GameExit",
        "Instruction_Panel": PANELS + "/Instruction_Panel",
        "LoadingScreen": "LoadingCanvas/LoadingScreen",
        "Timer": "Canvas/Timer",
        "Timer_txt": "Canvas/Timer/Timer_txt",
        "InstructionText": PANELS + "/Instruction_Panel/Card/InstructionText",
    }
    fields.setdefault("SFX_Elements", {})["CoundDownSFX"] = "CountDown"
    fields["Coins"] = "Canvas/ScoreBar/Wallet/Coins"
    fields["WinCoins"] = WIN_COINS
    fields["MyFlag"] = "Canvas/ScoreBar/MyFlag"
    fields["OppFlag"] = "Canvas/ScoreBar/OppFlag"
    gear = PANELS + "/PausePanel/Card/Gear"
    fields["RacketLogo"] = ["%s/RacketSlot/Racket%d" % (gear, i) for i in range(RACKETS)]
    fields["TableLogo"] = ["%s/TableSlot/Table%d" % (gear, i) for i in range(TABLES)]


def main(path):
    with open(path, encoding="utf-8") as f:
        scene = json.load(f)
    objects = scene["objects"]
    by_name = {o["name"]: o for o in objects}

    paddle = by_name["PlayerPaddle"]["transform"]
    spawn = {"position": paddle.get("position", [0, 0, 0]),
             "rotation": paddle.get("rotation", [0, 0, 0])}
    for c in by_name[LM]["components"]:
        if c["type"] == "LevelManager":
            wire_level_manager(c.setdefault("fields", {}))
    for c in by_name["Main Camera"]["components"]:
        if c["type"] == "Camera_Follow":
            c.setdefault("fields", {})["rallyDialog"] = EXIT + "/RallyQuestion"
            c["fields"]["rallyScene"] = "RozedOzarav"  # the build list's older rally scene

    canvas_at = next((i for i, o in enumerate(objects) if o["name"] == "Canvas"), None)
    kept = [o for o in objects if o["name"] not in OWNED]
    if canvas_at is None:
        canvas_at = len(kept)
    else:
        canvas_at -= sum(1 for o in objects[:canvas_at] if o["name"] in OWNED)
    canvas_obj = hud()
    owned = [levels(spawn), countdown_sound(), *panels(), loading(), settings_canvas(),
             replay_canvas(), course_aid_marker(), ball_look(), click_source()]
    click_sound([canvas_obj] + owned)
    kept.insert(canvas_at, canvas_obj)
    kept += owned + [level_start()]
    write_scene(path, scene.get("name", "GamePlay"), kept)


if __name__ == "__main__":
    args = [a for a in sys.argv[1:] if a != "--check"]
    main(args[0] if args else SCENE)
    finish_check()
