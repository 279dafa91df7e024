"""Aids of the match scene: the instant replay's canvas (the offer after a long point, the bar
shown while a point is watched, and the InstantReplay component that runs them) and the course
aid's marker, and pro mode's look of the ball's spin (src/match/)."""

from scene_ui import button, call, canvas, full_rect, image, label, obj, rect

CANVAS = "ReplayCanvas"
WATCH = call(CANVAS, "Watch", component="InstantReplay")


def replay_canvas():
    offer = button("ReplayOffer", rect((-24, 150), (190, 64), anchor=(1, 0), pivot=(1, 0)),
                   "回放", [WATCH], color="#22314FE0", radius=32, caption_size=30, active=False)
    # A clear blocker: while a point is watched, only the skip button takes a click.
    bar = obj("ReplayBar", full_rect(), image("#00000000"), children=[
        obj("TitleBack", rect((0, -140), (460, 60), anchor=(0.5, 1)),
            {"type": "Image", "fields": {"color": "#0B1220C0", "cornerRadius": 30,
                                         "raycastTarget": False}},
            children=[label("Title", "回放 · 慢动作", full_rect(), 34)]),
        button("SkipButton", rect((-24, 40), (190, 70), anchor=(1, 0), pivot=(1, 0)), "跳过",
               [call(CANVAS, "Skip", component="InstantReplay")], color="#2F80ED", radius=35,
               caption_size=32),
    ], active=False)
    replay = {"type": "InstantReplay", "fields": {
        "ball": "Ball", "playerPaddle": "PlayerPaddle", "aiPaddle": "AiPaddle",
        "camera": "Main Camera", "offer": CANVAS + "/ReplayOffer", "bar": CANVAS + "/ReplayBar",
        "panels": "MatchPanels"}}
    c = canvas(CANVAS, [offer, bar], sort_order=12)
    c["components"].append(replay)
    return c


def outcome_button(card_size):
    """The outcome card's replay button, in its top right corner."""
    w, h = card_size
    return button("ReplayButton", rect((w / 2 - 82, h / 2 - 46), (128, 52)), "回放", [WATCH],
                  color="#22314F", radius=26, caption_size=26)


AID = "CourseAid"


def course_aid_marker():
    """The course aid's marker: a faint flat disc the CourseAid component puts where the incoming
    ball will bounce on the player's half (shown only with the settings' switch on)."""
    return obj(AID, {"type": "MeshRenderer", "fields": {
        "mesh": "cylinder", "size": [0.26, 0.004, 0.26],
        "material": {"name": "CourseAidMaterial", "color": "#FFE870A0", "unlit": True,
                     "blend": "alpha"},
        "castShadow": False, "receiveShadow": False}},
        {"type": "CourseAid", "fields": {"ball": "Ball"}})


LOOK = "BallLook"


def ball_look(trail=10):
    """Pro mode's look of the ball's spin: dots that turn with it and a faint tinted trail; the
    BallLook component keeps the object on the ball (src/match/ball_look.h)."""
    def sphere(name, pos, size, color, blend=None):
        material = {"name": name + "Material", "color": color, "unlit": True}
        if blend:
            material["blend"] = blend
        o = obj(name, {"type": "MeshRenderer", "fields": {
            "mesh": "sphere", "size": [size] * 3, "material": material,
            "castShadow": False, "receiveShadow": False}})
        o["transform"] = {"position": list(pos)}
        return o
    dots = [sphere("Dot%d" % (i + 1), pos, 0.034, "#C0392B")
            for i, pos in enumerate([(0.036, 0, 0), (0, 0.036, 0), (0, 0, 0.036), (-0.036, 0, 0)])]
    mark = obj("Mark", children=dots)
    trails = [sphere("Trail%d" % i, (0, 0, 0), 0.08 - 0.004 * i, "#FFFFFFFF", "alpha")
              for i in range(trail)]
    return obj(LOOK, {"type": "BallLook", "fields": {"ball": "Ball"}}, children=[mark] + trails)
