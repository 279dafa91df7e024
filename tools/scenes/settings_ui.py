"""The settings panel and its gear button, the same in every scene that offers them (the main menu
and the match's pause panel). The panel's SettingsPanel component lives on the canvas object, so
that its operations reach it while the panel is hidden; the controls call them by name and the
component shows the current settings on the switches, sliders and options (src/menu/settings_panel.h).
"""

from scene_ui import button, call, full_rect, image, label, obj, panel, phone, rect

CANVAS = "SettingsCanvas"
# Over the advertisement router's dialogs (50), under the exit dialogs (55) and the loading
# screens (60): the back key closes this panel before it could bring an exit dialog up.
SORT_ORDER = 52
PANEL = CANVAS + "/Panel"
CARD = PANEL + "/Card"

CARD_COLOR = "#1E2A44"
EDGE = "#2E4470"
DIM = "#000000B4"
MUTED = "#8FA3C4"
OFF = "#4A5878"
OPTION = "#26385A"
CHOSEN = "#2F80ED"
ON = "#27AE60"
BACK = "#4A5878"

W, H = 800, 700
LABEL_X = -W / 2 + 40  # the left edge of the row captions
ROWS = [206, 124, 42, -40, -122, -204]  # music, sound, language, quality, two switches, the aid
# The compact layout (docs/ui.md): its controls grow to a fingertip, up to 100 reference pixels in
# a tall window, so its rows are over 100 apart on a taller card, and the back control goes to the
# card's top left corner to leave the sixth row room.
H_COMPACT = 716
ROWS_COMPACT = dict(zip(ROWS, [234, 128, 22, -84, -190, -296]))
TITLE_COMPACT = 300
BACK_COMPACT = (-285, 300)


def row_y(o, y):
    """Puts `o` on its row's place in the compact layout too."""
    base = next(c["fields"] for c in o["components"] if c["type"] == "UiRect")
    return phone(o, pos=(base["anchoredPosition"][0], ROWS_COMPACT[y]))


def op(operation, **arg):
    """A direct call on the panel's component (reaches it whatever is shown)."""
    return call(CANVAS, operation, component="SettingsPanel", **arg)


def caption(name, value, x, y, w=170, right=False):
    """A row's caption from its left edge at x (or up to its right edge at x)."""
    return row_y(label(name, value, rect((x, y), (w, 50), pivot=(1 if right else 0, 0.5)), 32,
                       align=2 if right else 0), y)


def switch(name, x, y, operation):
    """A switch: the component colours it and writes "开" or "关" on it."""
    return row_y(button(name, rect((x, y), (120, 60)), "开", [op(operation)], color=ON, radius=30,
                        caption_size=30), y)


def slider(name, x, y, operation):
    s = obj(name, rect((x, y), (300, 30)),
            {"type": "Slider", "fields": {"value": 0.8, "trackColor": "#0F1830",
                                          "fillColor": CHOSEN,
                                          "onValueChanged": [op(operation)]}})
    return row_y(s, y)


def option(name, value, x, y, w, binding):
    return row_y(button(name, rect((x, y), (w, 60)), value, [binding], color=OPTION, radius=20,
                        caption_size=30), y)


def sound_row(name, title, y, toggle, volume):
    return obj(name, full_rect(), children=[
        caption("Caption", title, LABEL_X, y),
        switch("Switch", -70, y, toggle),
        slider("Volume", 185, y, volume),
    ])


def settings_canvas():
    """The canvas with the hidden panel; add it to a scene's root objects."""
    card_paths = CARD
    language = obj("Language", full_rect(), children=[
        caption("Caption", "语言", LABEL_X, ROWS[2]),
        # The languages' own names, the same in either language.
        option("Chinese", "中文", -50, ROWS[2], 160, op("SetLanguage", text="zh")),
        option("English", "English", 130, ROWS[2], 160, op("SetLanguage", text="en")),
    ])
    quality = obj("Quality", full_rect(), children=[
        caption("Caption", "画质", LABEL_X, ROWS[3]),
        option("Automatic", "自动", -50, ROWS[3], 160, op("SetQuality", int=0)),
        option("Low", "低", 115, ROWS[3], 130, op("SetQuality", int=1)),
        option("High", "高", 265, ROWS[3], 130, op("SetQuality", int=2)),
    ])
    full_screen = obj("FullScreen", full_rect(), children=[
        caption("Caption", "全屏", LABEL_X, ROWS[4]),
        switch("Switch", -70, ROWS[4], "ToggleFullScreen"),
    ])
    fps = obj("Fps", full_rect(), children=[
        # Beside its own switch, clear of the full-screen switch in either language.
        caption("Caption", "显示帧率", 220, ROWS[4], 230, right=True),
        switch("Switch", 300, ROWS[4], "ToggleFps"),
    ])
    # The course aid: a marker where the incoming ball will bounce (off at first).
    course_aid = obj("CourseAid", full_rect(), children=[
        caption("Caption", "落点提示", LABEL_X, ROWS[5], 230),
        switch("Switch", -70, ROWS[5], "ToggleCourseAid"),
    ])
    card = phone(obj("Card", rect(size=(W, H)), image(CARD_COLOR, radius=28), children=[
        # Compact: the strip starts right of the back control, which sits in the top left corner.
        phone(obj("Accent", rect((0, -14), (W - 160, 6), anchor=(0.5, 1)),
                  image(CHOSEN, radius=3, raycast=False)), pos=(80, -14), size=(480, 6)),
        phone(label("Title", "设置", rect((0, 290), (400, 70)), 52), pos=(0, TITLE_COMPACT)),
        sound_row("Music", "音乐", ROWS[0], "ToggleMusic", "SetMusicVolume"),
        sound_row("Sound", "音效", ROWS[1], "ToggleSound", "SetSoundVolume"),
        language, quality, full_screen, fps, course_aid,
        phone(button("Back", rect((0, -284), (240, 68)), "返回", [op("Close")], color=BACK,
                     radius=24, caption_size=32), pos=BACK_COMPACT, size=(180, 68)),
    ]), size=(W, H_COMPACT))
    the_panel = panel("Panel", [card], color=DIM, active=False)
    # The match's level manager, below the menus, finds an open panel by this tag.
    the_panel["tag"] = "SettingsPanel"
    component = {"type": "SettingsPanel", "fields": {
        "Panel": PANEL,
        "MusicSwitch": card_paths + "/Music/Switch",
        "SoundSwitch": card_paths + "/Sound/Switch",
        "FullScreenSwitch": card_paths + "/FullScreen/Switch",
        "FpsSwitch": card_paths + "/Fps/Switch",
        "CourseAidSwitch": card_paths + "/CourseAid/Switch",
        "MusicSlider": card_paths + "/Music/Volume",
        "SoundSlider": card_paths + "/Sound/Volume",
        "LanguageOptions": [card_paths + "/Language/Chinese", card_paths + "/Language/English"],
        "QualityOptions": [card_paths + "/Quality/" + q for q in ("Automatic", "Low", "High")],
        "FullScreenRow": card_paths + "/FullScreen",
        "OnColor": ON, "OffColor": OFF, "ChosenColor": CHOSEN, "OptionColor": OPTION,
    }}
    return obj(CANVAS, {"type": "Canvas", "fields": {"sortOrder": SORT_ORDER}}, component,
               children=[the_panel])


def gear_icon(d, color="#FFFFFF", hole="#22314F"):
    """A cog drawn from plain rounded boxes: eight teeth round a disc with a hole."""
    tooth = round(d * 0.24)
    ring = d / 2 - tooth / 2
    teeth = []
    for k, (dx, dy) in enumerate([(1, 0), (0.7071, 0.7071), (0, 1), (-0.7071, 0.7071), (-1, 0),
                                  (-0.7071, -0.7071), (0, -1), (0.7071, -0.7071)]):
        teeth.append(obj("Tooth%d" % k, rect((round(dx * ring, 1), round(dy * ring, 1)),
                                             (tooth, tooth)),
                         image(color, radius=round(tooth * 0.25), raycast=False)))
    body = round(d * 0.74)
    inner = round(d * 0.32)
    return obj("Icon", rect(size=(d, d)), children=teeth + [
        obj("Body", rect(size=(body, body)), image(color, radius=body / 2, raycast=False)),
        obj("Hole", rect(size=(inner, inner)), image(hole, radius=inner / 2, raycast=False)),
    ])


def gear_button(name, r, color="#22314F", size=None):
    """A round button with a cog that opens the settings panel."""
    d = size or r["fields"]["size"][0]
    return obj(name, r, image(color, radius=d / 2),
               {"type": "Button", "fields": {"onClick": [op("Open")]}},
               children=[gear_icon(round(d * 0.6), hole=color)])
