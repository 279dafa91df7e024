"""Small builders for the UI part of scene files (see docs/ui.md for the components).

Each function returns a scene object as a plain dict, ready for json.dump. Positions and sizes
are reference pixels of the 1280x720 canvas, y up. A script run with --check writes nothing and
fails when a scene file differs from what it would write (a test runs it so).
"""

import json
import os
import sys

FULL = {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=None, stretch=None):
    """A UiRect: pinned at `anchor` (or stretched between the two points of `stretch`)."""
    fields = {}
    if stretch:
        fields["anchorMin"], fields["anchorMax"] = list(stretch[0]), list(stretch[1])
    else:
        fields["anchorMin"] = fields["anchorMax"] = list(anchor)
    if pivot is not None:
        fields["pivot"] = list(pivot)
    fields["anchoredPosition"] = list(pos)
    fields["size"] = list(size)
    return {"type": "UiRect", "fields": fields}


def phone(o, pos=None, size=None, anchor=None, pivot=None, font=None):
    """Gives the object `o` its place in the compact layout (phones and small windows: a
    CompactRect, docs/ui.md); what is not given is taken from its UiRect. Returns `o`."""
    base = next(c["fields"] for c in o["components"] if c["type"] == "UiRect")
    fields = {k: list(v) for k, v in base.items()}
    fields.setdefault("pivot", [0.5, 0.5])
    if anchor is not None:
        fields["anchorMin"] = fields["anchorMax"] = list(anchor)
    if pivot is not None:
        fields["pivot"] = list(pivot)
    if pos is not None:
        fields["anchoredPosition"] = list(pos)
    if size is not None:
        fields["size"] = list(size)
    if font is not None:
        fields["fontSize"] = font
    at = next(i for i, c in enumerate(o["components"]) if c["type"] == "UiRect")
    o["components"].insert(at + 1, {"type": "CompactRect", "fields": fields})
    return o


def full_rect():
    return {"type": "UiRect", "fields": dict(FULL)}


def obj(name, *components, children=None, active=True, tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    o["components"] = [c for c in components if c]
    if children:
        o["children"] = children
    return o


def image(color="#FFFFFF", texture=None, radius=0, raycast=True, **extra):
    fields = {"color": color}
    if texture:
        fields["texture"] = texture
    if radius:
        fields["cornerRadius"] = radius
    if not raycast:
        fields["raycastTarget"] = False
    fields.update(extra)
    return {"type": "Image", "fields": fields}


def text(value, size=32, color="#FFFFFF", align=1, wrap=False):
    fields = {"text": value, "fontSize": size, "color": color}
    if align != 1:
        fields["alignment"] = align
    if wrap:
        fields["wrap"] = True
    return {"type": "Text", "fields": fields}


def label(name, value, r, size=32, color="#FFFFFF", align=1, wrap=False, active=True):
    """A text object placed by the UiRect `r`."""
    return obj(name, r, text(value, size, color, align, wrap), active=active)


def call(target, operation, component=None, **arg):
    """A binding that runs `operation` on `target`; arg: one of int=, float=, text=, bool=."""
    b = {"target": target, "operation": operation}
    if component:
        b["component"] = component
    b.update(arg)
    return b


def show(target, on=True):
    """A binding that shows (True), hides (False) or flips ("toggle") `target`."""
    return {"target": target, "active": on}


def button(name, r, caption=None, on_click=(), color="#2F80ED", radius=18, caption_size=34,
           children=(), active=True, caption_color="#FFFFFF"):
    """A rounded button with a centred caption and the bindings `on_click`."""
    kids = []
    if caption is not None:
        kids.append(label("Label", caption, full_rect(), caption_size, caption_color))
    kids.extend(children)
    return obj(name, r, image(color, radius=radius),
               {"type": "Button", "fields": {"onClick": list(on_click)}},
               children=kids, active=active)


def panel(name, children, color="#0B1220E6", active=True, raycast=True):
    """A full-screen panel; its background blocks clicks to what lies beneath."""
    return obj(name, full_rect(), image(color, raycast=raycast), children=children, active=active)


def canvas(name, children, sort_order=0, tag=None):
    fields = {"sortOrder": sort_order} if sort_order else {}
    return obj(name, {"type": "Canvas", "fields": fields} if fields else {"type": "Canvas"},
               children=children, tag=tag)


def click_sound(objects, source="ClickSound"):
    """Makes every button among `objects` (and their children) play the source first on a click."""
    play = {"target": source, "component": "AudioSource", "operation": "Play"}

    def walk(o):
        for c in o.get("components", []):
            if c["type"] == "Button":
                clicks = c.setdefault("fields", {}).setdefault("onClick", [])
                if play not in clicks:
                    clicks.insert(0, dict(play))
        for child in o.get("children", []):
            walk(child)

    for o in objects:
        walk(o)


def click_source(name="ClickSound", clip="sounds/click.wav", volume=0.5):
    """The object whose source click_sound's bindings play."""
    return obj(name, {"type": "AudioSource", "fields": {"clip": clip, "volume": volume}})


# With --check on a script's command line, write_scene compares instead of writing.
CHECK = "--check" in sys.argv[1:]
stale = []


def write_scene(path, name, objects):
    out = json.dumps({"name": name, "objects": objects}, ensure_ascii=False, indent=1) + "\n"
    if CHECK:
        try:
            with open(path, encoding="utf-8") as f:
                same = f.read() == out
        except OSError:
            same = False
        if not same:
            stale.append(path)
        return
    with open(path, "w", encoding="utf-8") as f:
        f.write(out)


def finish_check():
    """In --check mode: exit 1 naming the files that differ from what the script writes."""
    if CHECK and stale:
        for path in stale:
            print(f"{path} differs from what {os.path.basename(sys.argv[0])} writes; run it",
                  file=sys.stderr)
        sys.exit(1)
