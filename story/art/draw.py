#!/usr/bin/env python3
"""Draws the story's pictures: one SVG per sprite of story/sprites.json, into this folder.

The SVG files are the sources the build rasterises (cmake/Packs.cmake) and the ones to edit by hand;
this script wrote their first versions so that every picture shares one flat style: dark rounded
outlines, two-stop gradients lit from above, a small palette, and a soft ground shadow under
whatever stands. Running it again overwrites every SVG it draws:

    python3 story/art/draw.py            (each picture at the size sprites.json declares)

A sprite with a `scale` (the people) is drawn at its listed size here all the same, its lines that
many times thinner; the build rasterises the drawing at the scaled size, so it stays sharp however
large the scenes show it and its outlines come out as wide as everyone else's.
"""
import json
import os
import random
import re

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#2b2233"  # every outline


class Sheet:
    """A set of drawn pictures as the build takes them: one SVG per picture in FOLDER/art/, and
    FOLDER/sprites.json declaring each one's size and tint, in the order they were put."""

    def __init__(self, folder):
        self.folder = folder
        self.art = os.path.join(folder, "art")
        os.makedirs(self.art, exist_ok=True)
        self.sprites = {}

    def put(self, name, picture, colour):
        with open(os.path.join(self.art, name + ".svg"), "w") as f:
            f.write(picture.text())
        self.sprites[name] = {"width": picture.width, "height": picture.height, "color": colour}

    def save(self):
        with open(os.path.join(self.folder, "sprites.json"), "w") as f:
            f.write("{\n" + ",\n".join(f'  "{n}": {json.dumps(s)}' for n, s in self.sprites.items()) + "\n}\n")

# ---------------------------------------------------------------------------------------------
# SVG pieces


class Picture:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.defs, self.body = [], []
        self.ids = 0

    def gradient(self, top, bottom, x2=0, y2=1):
        self.ids += 1
        gid = f"g{self.ids}"
        self.defs.append(f'<linearGradient id="{gid}" x1="0" y1="0" x2="{x2}" y2="{y2}">'
                         f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')
        return f"url(#{gid})"

    def glow(self, inner, outer, opacity=1.0):
        self.ids += 1
        gid = f"g{self.ids}"
        self.defs.append(f'<radialGradient id="{gid}"><stop offset="0" stop-color="{inner}" stop-opacity="{opacity}"/>'
                         f'<stop offset="1" stop-color="{outer}" stop-opacity="0"/></radialGradient>')
        return f"url(#{gid})"

    def add(self, element):
        self.body.append(element)

    def text(self):
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.width}" height="{self.height}" '
                f'viewBox="0 0 {self.width} {self.height}">\n<defs>{"".join(self.defs)}</defs>\n'
                + "\n".join(self.body) + "\n</svg>\n")


def style(fill, stroke=INK, width=4, extra=""):
    s = f'fill="{fill}"'
    if stroke:
        s += f' stroke="{stroke}" stroke-width="{width}" stroke-linejoin="round" stroke-linecap="round"'
    return s + (" " + extra if extra else "")


def rect(x, y, w, h, fill, r=0, stroke=INK, width=4, extra=""):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" {style(fill, stroke, width, extra)}/>'


def circle(cx, cy, r, fill, stroke=INK, width=4, extra=""):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" {style(fill, stroke, width, extra)}/>'


def ellipse(cx, cy, rx, ry, fill, stroke=INK, width=4, extra=""):
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" {style(fill, stroke, width, extra)}/>'


def path(d, fill, stroke=INK, width=4, extra=""):
    return f'<path d="{d}" {style(fill, stroke, width, extra)}/>'


def line(x1, y1, x2, y2, stroke=INK, width=4, extra=""):
    return (f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{stroke}" stroke-width="{width}" '
            f'stroke-linecap="round" {extra}/>')


def shadow(cx, cy, rx, ry):
    return ellipse(cx, cy, rx, ry, "#000000", None, 0, 'opacity="0.18"')


# ---------------------------------------------------------------------------------------------
# People: drawn standing, feet on the bottom edge, facing the viewer.

SKIN = ("#f1c49b", "#dca178")


def face(p, cx, cy, r, mood="calm", beard=False):
    p.add(circle(cx - r, cy + 4, 7, SKIN[1]))
    p.add(circle(cx + r, cy + 4, 7, SKIN[1]))
    p.add(circle(cx, cy, r, p.gradient(*SKIN)))
    if beard:
        p.add(path(f"M{cx - r + 6} {cy + 6} Q{cx} {cy + r + 10} {cx + r - 6} {cy + 6} Q{cx} {cy + r - 4} {cx - r + 6} {cy + 6}Z",
                   "#8a5a3c", None, 0, 'opacity="0.35"'))
    p.add(ellipse(cx - 10, cy, 3.5, 4.5, INK, None))
    p.add(ellipse(cx + 10, cy, 3.5, 4.5, INK, None))
    p.add(line(cx - 15, cy - 10, cx - 5, cy - 11, INK, 3))
    p.add(line(cx + 5, cy - 11, cx + 15, cy - 10, INK, 3))
    p.add(circle(cx - 15, cy + 10, 4, "#e58a7a", None, 0, 'opacity="0.6"'))
    p.add(circle(cx + 15, cy + 10, 4, "#e58a7a", None, 0, 'opacity="0.6"'))
    mouth = f"M{cx - 8} {cy + 14} Q{cx} {cy + 20} {cx + 8} {cy + 14}" if mood == "calm" else f"M{cx - 7} {cy + 16} L{cx + 7} {cy + 16}"
    p.add(path(mouth, "none", INK, 3))


def tobin(w, h):
    """Tobin: a young man who lives on the street. Mustard beanie, patched olive parka, scarf,
    patched jeans, worn trainers, a backpack strap across his chest."""
    p = Picture(w, h)
    p.add(shadow(70, 312, 52, 7))
    # trainers
    for x in (30, 74):
        p.add(path(f"M{x} 300 Q{x} 290 {x + 10} 290 L{x + 30} 290 Q{x + 38} 292 {x + 38} 302 L{x + 38} 308 L{x} 308Z", "#b8b3a8"))
        p.add(rect(x, 302, 38, 6, "#f3efe6", 2, INK, 3))
    # legs
    jeans = p.gradient("#4f6f9c", "#35507a")
    p.add(path("M38 196 L68 196 L68 292 L40 292Z", jeans))
    p.add(path("M72 196 L102 196 L100 292 L72 292Z", jeans))
    p.add(rect(78, 238, 16, 14, "#7c98c0", 2, INK, 2))
    p.add(path("M80 241 L92 241 M80 249 L92 249", "none", "#f3efe6", 1.5, 'stroke-dasharray="2 2"'))
    # parka
    parka = p.gradient("#7d8c44", "#5b6730")
    p.add(path("M30 112 Q30 96 50 94 L90 94 Q110 96 110 112 L114 206 Q70 214 26 206Z", parka))
    p.add(line(70, 102, 70, 206, "#3f4720", 3))
    p.add(rect(34, 160, 22, 18, "#6c7a3a", 3, INK, 3))
    p.add(rect(86, 170, 16, 14, "#c9a24a", 2, INK, 2))  # a patch
    # backpack strap
    p.add(path("M40 98 L100 190", "none", "#6a4a32", 9))
    p.add(path("M40 98 L100 190", "none", "#8a6446", 5))
    # arms
    for x, hand in ((14, 24), (106, 116)):
        p.add(path(f"M{x + 10} 104 Q{x} 108 {x} 124 L{x + 2} 184 L{x + 18} 184 L{x + 20} 116Z", parka))
        p.add(circle(hand + 1, 190, 9, SKIN[0]))
    # scarf
    p.add(path("M44 90 Q70 102 96 90 L98 102 Q70 114 42 102Z", "#c4553a"))
    p.add(path("M84 100 L92 128 L80 130 L76 104Z", "#b0462e"))
    # head, hair, beanie
    p.add(path("M42 56 Q38 74 46 80 L50 60Z M98 56 Q102 74 94 80 L90 60Z", "#5a3a26"))
    face(p, 70, 62, 27, beard=True)
    p.add(path("M42 52 Q44 20 70 18 Q96 20 98 52Z", p.gradient("#e0a93a", "#c18722")))
    p.add(rect(40, 44, 60, 14, "#b07a1c", 6))
    p.add(path("M50 46 L50 56 M60 46 L60 56 M70 46 L70 56 M80 46 L80 56 M90 46 L90 56", "none", "#8d6014", 2))
    p.add(circle(70, 16, 8, "#f0c65a"))
    return p


def mira(w, h):
    """Mira: a friend from the shelter. Long dark hair, teal coat, yellow scarf, brown boots."""
    p = Picture(w, h)
    p.add(shadow(70, 292, 46, 7))
    p.add(path("M40 52 Q34 120 44 150 L96 150 Q106 120 100 52Z", "#3a2630"))  # hair behind
    for x in (44, 74):
        p.add(path(f"M{x} 236 L{x + 22} 236 L{x + 22} 282 Q{x + 30} 284 {x + 30} 292 L{x} 292Z", p.gradient("#8a5a36", "#6a4026")))
    p.add(rect(48, 200, 18, 40, "#4a4060", 0, INK, 3))
    p.add(rect(74, 200, 18, 40, "#4a4060", 0, INK, 3))
    coat = p.gradient("#3fa3a0", "#2b7c7a")
    p.add(path("M36 104 Q36 90 54 88 L86 88 Q104 90 104 104 L112 214 Q70 222 28 214Z", coat))
    p.add(path("M70 96 L70 216", "none", "#1f5c5a", 3))
    for y in (122, 150, 178):
        p.add(circle(78, y, 3.5, "#f3d36a", INK, 2))
    p.add(path("M36 188 L104 188", "none", "#1f5c5a", 3))
    for x, hand in ((20, 28), (104, 112)):
        p.add(path(f"M{x + 14} 98 Q{x + 2} 102 {x + 2} 118 L{x + 2} 176 L{x + 16} 176 L{x + 20} 110Z", coat))
        p.add(circle(hand + 1, 182, 8, SKIN[0]))
    p.add(path("M46 84 Q70 98 94 84 L96 96 Q70 110 44 96Z", "#f0c040"))
    p.add(path("M52 96 L46 130 L58 130 L62 100Z", "#e2ae2c"))
    face(p, 70, 58, 26)
    p.add(path("M42 58 Q40 24 70 22 Q100 24 98 58 Q88 40 70 38 Q54 38 42 58Z", "#3a2630"))
    p.add(circle(92, 36, 7, "#e0566e"))  # hair clip
    return p


def officer(w, h):
    """The officer: navy uniform, high-visibility vest, peaked cap with a badge, radio on the chest."""
    p = Picture(w, h)
    p.add(shadow(75, 322, 54, 7))
    for x in (36, 78):
        p.add(path(f"M{x} 312 Q{x} 302 {x + 10} 302 L{x + 28} 302 Q{x + 38} 304 {x + 38} 314 L{x + 38} 318 L{x} 318Z", "#1e1e26"))
    navy = p.gradient("#2c3a6e", "#1d284f")
    p.add(path("M42 210 L74 210 L72 304 L44 304Z", navy))
    p.add(path("M78 210 L110 210 L108 304 L80 304Z", navy))
    p.add(path("M32 116 Q32 100 52 98 L98 98 Q118 100 118 116 L120 216 Q75 224 30 216Z", navy))
    vest = p.gradient("#d9ef4a", "#b7cf2a")
    p.add(path("M40 110 L110 110 L112 200 L38 200Z", vest))
    p.add(rect(38, 150, 74, 10, "#e9eef0", 0, INK, 2))
    p.add(rect(38, 178, 74, 10, "#e9eef0", 0, INK, 2))
    p.add(rect(86, 118, 16, 24, "#2a2a30", 3, INK, 3))  # radio
    p.add(line(94, 118, 94, 108, INK, 3))
    p.add(rect(30, 204, 90, 12, "#15151c", 2, INK, 3))  # belt
    p.add(rect(68, 204, 14, 12, "#c9c9cf", 2, INK, 2))
    for x, hand in ((16, 24), (118, 126)):
        p.add(path(f"M{x + 14} 108 Q{x + 2} 112 {x + 2} 128 L{x + 2} 196 L{x + 18} 196 L{x + 20} 120Z", navy))
        p.add(circle(hand + 1, 202, 9, SKIN[0]))
    p.add(rect(60, 88, 30, 14, SKIN[1], 3))
    face(p, 75, 66, 27)
    p.add(path("M44 52 Q46 26 75 24 Q104 26 106 52Z", "#1d284f"))
    p.add(rect(38, 48, 74, 10, "#0f1430", 4))
    p.add(path("M48 58 Q75 70 102 58 L102 56 L48 56Z", "#0f1430"))
    p.add(path("M75 30 L82 36 L80 45 L70 45 L68 36Z", "#e8c54a", INK, 2))
    return p


def person(w, h, coat, legs, shoes, hair, hat=None, apron=None, beard=False, skirt=False, grey=False, stick=False):
    """Someone Tobin meets, in the same build as the three above: feet on the bottom edge."""
    p = Picture(w, h)
    cx = w / 2
    top = h - 300  # everyone is drawn to the same scale; taller sprites just stand higher
    p.add(shadow(cx, h - 8, 48, 7))
    if hair and not hat:
        p.add(path(f"M{cx - 28} {top + 56} Q{cx - 32} {top + 90} {cx - 24} {top + 100} L{cx + 24} {top + 100} Q{cx + 32} {top + 90} {cx + 28} {top + 56}Z",
                   hair))
    for x in (cx - 30, cx + 2):
        p.add(path(f"M{x} {h - 20} Q{x} {h - 30} {x + 10} {h - 30} L{x + 24} {h - 30} Q{x + 32} {h - 28} {x + 32} {h - 16} L{x + 32} {h - 12} L{x} {h - 12}Z", shoes))
    if skirt:
        p.add(rect(cx - 24, top + 200, 18, 72, legs, 0, INK, 3))
        p.add(rect(cx + 6, top + 200, 18, 72, legs, 0, INK, 3))
    else:
        trousers = p.gradient(*legs) if isinstance(legs, tuple) else legs
        p.add(path(f"M{cx - 30} {top + 196} L{cx - 2} {top + 196} L{cx - 2} {h - 28} L{cx - 28} {h - 28}Z", trousers))
        p.add(path(f"M{cx + 2} {top + 196} L{cx + 30} {top + 196} L{cx + 28} {h - 28} L{cx + 2} {h - 28}Z", trousers))
    body = p.gradient(*coat)
    bottom = top + (232 if skirt else 206)
    p.add(path(f"M{cx - 38} {top + 112} Q{cx - 38} {top + 96} {cx - 20} {top + 94} L{cx + 20} {top + 94} Q{cx + 38} {top + 96} {cx + 38} {top + 112} "
               f"L{cx + 44} {bottom} Q{cx} {bottom + 8} {cx - 44} {bottom}Z", body))
    if apron:
        p.add(path(f"M{cx - 26} {top + 118} L{cx + 26} {top + 118} L{cx + 30} {bottom - 4} L{cx - 30} {bottom - 4}Z", apron, INK, 3))
        p.add(rect(cx - 14, top + 150, 28, 18, "none", 3, INK, 2))
    else:
        p.add(line(cx, top + 102, cx, bottom - 2, INK, 3))
    for x, hand in ((cx - 56, cx - 46), (cx + 36, cx + 46)):
        p.add(path(f"M{x + 20} {top + 102} Q{x + 6} {top + 106} {x + 4} {top + 122} L{x + 4} {top + 182} L{x + 18} {top + 182} L{x + 22} {top + 114}Z", body))
        p.add(circle(hand + 1, top + 188, 8.5, SKIN[0]))
    if stick:
        p.add(line(cx + 50, top + 190, cx + 56, h - 12, "#6a4026", 6))
    face(p, cx, top + 62, 26, beard=beard)
    if beard:
        p.add(path(f"M{cx - 22} {top + 70} Q{cx} {top + 112} {cx + 22} {top + 70} Q{cx} {top + 86} {cx - 22} {top + 70}Z", hair))
    if hat == "beanie":
        p.add(path(f"M{cx - 28} {top + 54} Q{cx - 26} {top + 20} {cx} {top + 18} Q{cx + 26} {top + 20} {cx + 28} {top + 54}Z", "#5b6b8c"))
        p.add(rect(cx - 30, top + 44, 60, 14, "#48577a", 6))
    elif hat == "baker":
        p.add(path(f"M{cx - 24} {top + 46} L{cx - 26} {top + 22} Q{cx - 30} {top + 4} {cx - 12} {top + 8} Q{cx} {top - 6} {cx + 12} {top + 8} "
                   f"Q{cx + 30} {top + 4} {cx + 26} {top + 22} L{cx + 24} {top + 46}Z", "#ffffff"))
    elif hair:
        crown = "#c9c6c2" if grey else hair
        p.add(path(f"M{cx - 28} {top + 60} Q{cx - 30} {top + 26} {cx} {top + 24} Q{cx + 30} {top + 26} {cx + 28} {top + 60} Q{cx + 18} {top + 40} {cx} {top + 40} Q{cx - 18} {top + 40} {cx - 28} {top + 60}Z", crown))
        if grey:
            p.add(circle(cx, top + 24, 12, crown))
    return p


def kasper(w, h):
    """Kasper: Tobin's friend from the hard winter. Older, bearded, a blue beanie and a brown coat."""
    return person(w, h, ("#9a6a44", "#7a4f30"), ("#5d5a52", "#46433d"), "#3b3a48", "#8a8580", hat="beanie", beard=True)


def owner(w, h):
    """The shop owner: a woman in a cardigan with a green shop apron."""
    return person(w, h, ("#b05a7a", "#8e4460"), ("#3b3f5c", "#2c2f48"), "#2a2a33", "#6a3a26", apron="#4fa562")


def baker(w, h):
    """The baker: white hat, flour-white apron over a red shirt."""
    return person(w, h, ("#d9534f", "#b23a3a"), ("#4a4a56", "#34343e"), "#2a2a33", "#3a2630", hat="baker", apron="#f6f1e7")


def edit(w, h):
    """Edit: the old neighbour with the cat. Grey bun, lilac cardigan, a walking stick."""
    return person(w, h, ("#9a86c4", "#7a66a4"), "#5a4a6a", "#4a3a2a", "#c9c6c2", grey=True, skirt=True, stick=True)


def stranger(w, h):
    """A passer-by: somebody in a grey coat, hurrying through the scene."""
    return person(w, h, ("#8c96a4", "#6d7684"), ("#3b3a48", "#2a2a33"), "#1e1e26", "#2a2022")


# ---------------------------------------------------------------------------------------------
# Backgrounds: 1080 x 1920, the floor or pavement from y 1380, where people and props stand.

GROUND = 1380


def sky(p, top, bottom):
    p.add(rect(0, 0, 1080, GROUND, p.gradient(top, bottom), 0, None))


def clouds(p, colour, opacity, seed):
    rnd = random.Random(seed)
    for _ in range(5):
        x, y = rnd.randint(60, 1000), rnd.randint(140, 620)
        for dx, dy, r in ((0, 0, 60), (60, 10, 48), (-56, 14, 44), (26, -30, 42)):
            p.add(circle(x + dx, y + dy, r, colour, None, 0, f'opacity="{opacity}"'))


def houses(p, palette, windows, lit, seed, outline=INK):
    rnd = random.Random(seed)
    x = -40
    while x < 1080:
        w = rnd.randint(230, 330)
        top = rnd.randint(380, 720)
        body = palette[rnd.randrange(len(palette))]
        p.add(rect(x, top, w, GROUND - top + 10, body, 0, outline, 6))
        p.add(rect(x - 8, top - 24, w + 16, 30, "#5b4a5e", 4, outline, 6))  # roof edge
        for wy in range(top + 60, GROUND - 200, 150):
            for wx in range(x + 36, x + w - 80, 100):
                glow = lit and rnd.random() < 0.6
                p.add(rect(wx, wy, 60, 84, windows[1] if glow else windows[0], 6, outline, 5))
                p.add(line(wx + 30, wy + 4, wx + 30, wy + 80, outline, 3))
        x += w + rnd.randint(0, 20)


def pavement(p, slabs, road):
    p.add(rect(0, GROUND, 1080, 200, p.gradient(slabs[0], slabs[1]), 0, INK, 6))
    for x in range(0, 1080, 180):
        p.add(line(x, GROUND, x - 40, GROUND + 200, "#00000022", 4))
    p.add(rect(0, GROUND + 200, 1080, 26, "#cfcac0", 0, INK, 6))  # kerb
    p.add(rect(0, GROUND + 226, 1080, 1920 - GROUND - 226, road, 0, None))
    for x in range(40, 1080, 260):
        p.add(rect(x, 1760, 140, 18, "#e9e3d2", 4, None))


def lamp(p, x, lit):
    if lit:
        p.add(circle(x + 60, 760, 260, p.glow("#ffe9a8", "#ffe9a8", 0.55), None))
    p.add(rect(x - 10, 780, 20, GROUND - 780 + 20, "#3b3a48", 4, INK, 5))
    p.add(path(f"M{x - 4} 790 Q{x} 740 {x + 60} 740", "none", INK, 14))
    p.add(path(f"M{x - 4} 790 Q{x} 740 {x + 60} 740", "none", "#3b3a48", 8))
    p.add(path(f"M{x + 30} 744 L{x + 90} 744 L{x + 80} 770 L{x + 40} 770Z", "#fff3c4" if lit else "#d8d2c0"))


def night_sky(p, bottom, seed, stars, depth, moon_x, moon_y):
    """A night sky down to the ground line: scattered stars in its upper part and a crescent moon."""
    sky(p, "#0d1430", bottom)
    rnd = random.Random(seed)
    for _ in range(stars):
        p.add(circle(rnd.randint(0, 1080), rnd.randint(0, depth), rnd.choice((2, 3, 4)), "#fff6d0", None))
    p.add(circle(moon_x, moon_y, 80, "#f4efd2", INK, 6))
    p.add(circle(moon_x + 30, moon_y - 20, 70, "#0f1634", None))


def street(w, h, mood):
    p = Picture(w, h)
    if mood == "day":
        sky(p, "#8fc7ea", "#d8eef7")
        p.add(circle(860, 260, 90, "#fff1a8", INK, 6))
        clouds(p, "#ffffff", 0.9, 3)
        houses(p, ["#e7a77f", "#d98b6b", "#f0c98a", "#b7c6a3", "#c9a7c4"], ("#bfe3f2", "#bfe3f2"), False, 7)
        pavement(p, ("#c9c3b6", "#b3ad9f"), "#5b5a63")
        lamp(p, 140, False)
    elif mood == "night":
        night_sky(p, "#2b2f5c", 5, 60, 700, 820, 240)
        houses(p, ["#3b3556", "#463e63", "#2f3a57", "#4a3b52"], ("#1d2240", "#ffd36e"), True, 7)
        pavement(p, ("#4a4860", "#3a3850"), "#1e1e2c")
        lamp(p, 140, True)
        lamp(p, 860, True)
    else:  # rain
        sky(p, "#6f7d8f", "#a9b4c0")
        clouds(p, "#5d6878", 0.8, 11)
        houses(p, ["#8d8f9e", "#7c8696", "#9a8f98", "#7f8a84"], ("#c5d2dc", "#f0d890"), True, 9)
        pavement(p, ("#7d8290", "#6a6f7c"), "#3f434e")
        for x, wdt in ((200, 180), (700, 240)):
            p.add(ellipse(x, GROUND + 120, wdt / 2, 18, "#aac3d6", INK, 4, 'opacity="0.8"'))
        lamp(p, 140, True)
        rnd = random.Random(13)
        for _ in range(160):
            x, y = rnd.randint(0, 1120), rnd.randint(0, 1900)
            p.add(line(x, y, x - 16, y + 54, "#dbe6ef", 3, 'opacity="0.7"'))
    return p


def room_base(p, wall, floor, boards=True):
    p.add(rect(0, 0, 1080, GROUND, p.gradient(*wall), 0, None))
    p.add(rect(0, GROUND, 1080, 1920 - GROUND, p.gradient(*floor), 0, INK, 6))
    if boards:
        for y in range(GROUND + 90, 1920, 110):
            p.add(line(0, y, 1080, y, "#00000026", 4))
    p.add(rect(0, GROUND - 30, 1080, 36, "#f1ece2", 0, INK, 6))  # skirting


def window(p, x, y, w, h, outside=("#9fd3f0", "#e3f4fb"), curtains=None):
    p.add(rect(x - 16, y - 16, w + 32, h + 32, "#f3eee4", 10, INK, 6))
    p.add(rect(x, y, w, h, p.gradient(*outside), 4, INK, 6))
    p.add(line(x + w / 2, y, x + w / 2, y + h, INK, 6))
    p.add(line(x, y + h / 2, x + w, y + h / 2, INK, 6))
    if curtains:
        p.add(path(f"M{x - 40} {y - 30} L{x + 50} {y - 30} Q{x + 20} {y + h / 2} {x + 40} {y + h + 30} L{x - 40} {y + h + 30}Z", curtains))
        p.add(path(f"M{x + w + 40} {y - 30} L{x + w - 50} {y - 30} Q{x + w - 20} {y + h / 2} {x + w - 40} {y + h + 30} L{x + w + 40} {y + h + 30}Z", curtains))


def shelves(p, x, y, w, rows, seed, colours=("#c0504d", "#4f81bd", "#9bbb59", "#f79646", "#8064a2", "#4bacc6")):
    rnd = random.Random(seed)
    p.add(rect(x, y, w, rows * 170 + 30, "#8a5a3a", 6, INK, 6))
    for r in range(rows):
        top = y + 20 + r * 170
        p.add(rect(x + 16, top, w - 32, 150, "#5e3b26", 2, INK, 4))
        bx = x + 24
        while bx < x + w - 60:
            bw = rnd.randint(22, 40)
            bh = rnd.randint(90, 140)
            p.add(rect(bx, top + 150 - bh, bw, bh, colours[rnd.randrange(len(colours))], 3, INK, 3))
            bx += bw + 4


def station(w, h):
    p = Picture(w, h)
    room_base(p, ("#cfd8dc", "#b0bec5"), ("#9e9b94", "#85827b"), boards=False)
    for x in range(0, 1080, 120):
        for y in range(60, GROUND - 30, 120):
            p.add(rect(x + 4, y + 4, 112, 112, "#dfe7ea", 6, "#9fb0b8", 3))
    p.add(rect(0, 900, 1080, 420, "#6b7f8c", 0, INK, 6))  # train
    for x in range(40, 1080, 220):
        p.add(rect(x, 960, 160, 140, "#bfe3f2", 10, INK, 6))
    p.add(rect(0, 1180, 1080, 24, "#f2c14e", 0, INK, 4))
    p.add(circle(540, 300, 110, "#fdfbf5", INK, 10))
    p.add(line(540, 300, 540, 220, INK, 10))
    p.add(line(540, 300, 600, 330, INK, 8))
    p.add(rect(120, 520, 300, 110, "#1f3b73", 10, INK, 6))
    p.add(rect(150, 555, 240, 40, "#f2c14e", 6, None))
    p.add(rect(0, GROUND + 40, 1080, 24, "#f2c14e", 0, INK, 4))  # platform edge
    return p


def park(w, h):
    p = Picture(w, h)
    sky(p, "#9ed4f0", "#e4f5fa")
    clouds(p, "#ffffff", 0.9, 21)
    p.add(path("M0 1000 Q300 860 600 980 Q860 1080 1080 940 L1080 1400 L0 1400Z", "#8fc27a", INK, 6))
    for x, y, s in ((150, 980, 1.2), (860, 920, 1.4), (520, 1060, 0.9)):
        p.add(rect(x - 22 * s, y, 44 * s, 330 * s, "#7a5235", 10, INK, 6))
        p.add(circle(x, y - 40 * s, 150 * s, p.gradient("#6fbf5a", "#3f8f3a"), INK, 6))
        p.add(circle(x - 90 * s, y + 40 * s, 90 * s, "#5aa94a", INK, 6))
        p.add(circle(x + 90 * s, y + 30 * s, 100 * s, "#4f9d42", INK, 6))
    p.add(rect(0, GROUND, 1080, 1920 - GROUND, p.gradient("#7cbf5e", "#5e9f45"), 0, INK, 6))
    p.add(path("M380 1920 Q460 1600 540 1380 L640 1380 Q620 1600 760 1920Z", "#e3d3a8", INK, 6))
    rnd = random.Random(4)
    for _ in range(40):
        x, y = rnd.randint(0, 1080), rnd.randint(GROUND + 30, 1900)
        p.add(path(f"M{x} {y} l6 -22 l6 22", "none", "#3f7f32", 4))
    return p


def shelter(w, h):
    p = Picture(w, h)
    room_base(p, ("#efe0c4", "#dcc7a2"), ("#b58d62", "#9a744d"))
    window(p, 380, 260, 320, 380, curtains="#c96f53")
    p.add(rect(80, 760, 260, 200, "#d7c29a", 8, INK, 6))  # notice board
    for x, y, c in ((100, 780, "#fff7d6"), (190, 800, "#cde8f5"), (250, 780, "#f7d0d0"), (120, 870, "#e2f0cb")):
        p.add(rect(x, y, 70, 64, c, 3, INK, 3))
    for x in (700, 880):  # bunks
        p.add(rect(x - 10, 900, 20, 480, "#6d6f7a", 4, INK, 5))
    p.add(rect(690, 1000, 210, 60, "#8fb3d9", 8, INK, 5))
    p.add(rect(690, 1250, 210, 60, "#d98f8f", 8, INK, 5))
    p.add(rect(730, 1150, 220, 20, "#6d6f7a", 4, INK, 5))
    p.add(rect(130, 1210, 260, 170, "#a86f44", 8, INK, 6))  # table with mugs
    p.add(rect(170, 1170, 40, 44, "#f3efe6", 6, INK, 4))
    p.add(rect(300, 1170, 40, 44, "#e7c35a", 6, INK, 4))
    return p


def market(w, h):
    p = Picture(w, h)
    sky(p, "#f7c98b", "#fde9c7")
    houses(p, ["#d9a27c", "#c98f6e", "#e8c08a"], ("#f6e6c8", "#f6e6c8"), False, 17)
    for i, (x, c1, c2) in enumerate(((40, "#d9534f", "#f6f1e7"), (390, "#3d8fc6", "#f6f1e7"), (740, "#4fa562", "#f6f1e7"))):
        p.add(rect(x + 10, 980, 16, 400, "#7a5235", 3, INK, 5))
        p.add(rect(x + 284, 980, 16, 400, "#7a5235", 3, INK, 5))
        for k in range(6):
            p.add(path(f"M{x + k * 52} 900 L{x + (k + 1) * 52} 900 L{x + (k + 1) * 52} 1000 Q{x + k * 52 + 26} 1030 {x + k * 52} 1000Z",
                       c1 if k % 2 == 0 else c2))
        p.add(rect(x, 1200, 310, 180, "#b98250", 6, INK, 6))
        for k in range(5):
            colour = ("#e8483e", "#f2b23c", "#7cbf4a", "#f08b3a", "#b55bb0")[(k + i) % 5]
            p.add(circle(x + 40 + k * 58, 1180, 26, colour, INK, 4))
    pavement(p, ("#d9cbb0", "#c6b797"), "#8c7b65")
    return p


def library(w, h):
    p = Picture(w, h)
    room_base(p, ("#8b5e3c", "#6f4a2f"), ("#b07b4f", "#93643d"))
    shelves(p, 40, 180, 440, 6, 1)
    shelves(p, 600, 180, 440, 6, 2)
    p.add(circle(540, 120, 60, p.glow("#fff2c0", "#fff2c0", 0.8), None))
    p.add(rect(330, 1180, 420, 40, "#6a4026", 6, INK, 6))  # reading table
    p.add(rect(350, 1220, 24, 160, "#6a4026", 3, INK, 5))
    p.add(rect(706, 1220, 24, 160, "#6a4026", 3, INK, 5))
    p.add(path("M420 1180 L440 1100 L480 1100 L470 1180Z", "#f3e6a1"))
    p.add(rect(436, 1060, 50, 44, "#2f6b4f", 6, INK, 4))
    return p


def shop(w, h):
    p = Picture(w, h)
    room_base(p, ("#f0ede4", "#dedad0"), ("#c9c4b8", "#b4afa2"), boards=False)
    for x in range(0, 1080, 135):
        p.add(line(x, GROUND, x, 1920, "#00000020", 4))
    shelves(p, 40, 260, 420, 5, 5, ("#e8483e", "#f2b23c", "#4f81bd", "#7cbf4a", "#f6f1e7"))
    window(p, 600, 260, 380, 420, outside=("#a7d8f2", "#e8f6fc"))
    p.add(path("M580 220 L1000 220 L980 300 L600 300Z", "#d9534f"))
    p.add(rect(560, 1040, 480, 340, "#4f81bd", 10, INK, 6))  # counter
    p.add(rect(560, 1020, 480, 40, "#e9e6dd", 6, INK, 6))
    p.add(rect(840, 930, 140, 100, "#3b3a48", 8, INK, 5))  # till
    p.add(rect(860, 950, 100, 40, "#9ee0b8", 4, INK, 3))
    return p


def cafe(w, h):
    p = Picture(w, h)
    room_base(p, ("#f6dfb0", "#e8c98c"), ("#9a6b45", "#7f5534"))
    p.add(rect(60, 200, 420, 300, "#2f3b33", 10, INK, 8))  # menu board
    for y in (260, 320, 380, 440):
        p.add(line(100, y, 300 + (y % 3) * 30, y, "#f6f1e7", 6))
        p.add(circle(420, y, 10, "#f6f1e7", None))
    window(p, 600, 200, 380, 420, outside=("#9fd3f0", "#e3f4fb"), curtains="#d0704f")
    p.add(rect(40, 1020, 520, 360, "#8c4f2f", 10, INK, 6))  # counter
    p.add(rect(40, 1000, 520, 40, "#e7d7b8", 6, INK, 6))
    p.add(rect(100, 880, 120, 124, "#c9c9cf", 10, INK, 5))  # coffee machine
    p.add(rect(130, 960, 60, 40, "#3b3a48", 4, INK, 3))
    for x in (700, 920):  # a table and stools
        p.add(rect(x - 80, 1160, 160, 24, "#6a4026", 6, INK, 5))
        p.add(rect(x - 10, 1184, 20, 196, "#6a4026", 3, INK, 5))
    for x in (240, 320, 400):
        p.add(circle(x, 700, 36, p.glow("#fff2c0", "#fff2c0", 0.9), None))
        p.add(path(f"M{x - 26} 700 L{x + 26} 700 L{x + 14} 660 L{x - 14} 660Z", "#e2a33a"))
        p.add(line(x, 600, x, 660, INK, 3))
    return p


def room(w, h):
    p = Picture(w, h)
    room_base(p, ("#d9c7e2", "#c4afd2"), ("#b78a5f", "#9b7049"))
    for x in range(60, 1080, 120):  # wallpaper
        for y in range(80, GROUND - 60, 140):
            p.add(circle(x, y, 8, "#ffffff", None, 0, 'opacity="0.35"'))
    window(p, 360, 240, 360, 420, outside=("#f7c98b", "#fde9c7"), curtains="#6f8fb5")
    p.add(rect(80, 820, 220, 280, "#f3eee4", 8, INK, 6))  # a framed picture
    p.add(path("M100 1080 L170 960 L220 1030 L250 990 L280 1080Z", "#7cbf5e", INK, 4))
    p.add(circle(240, 890, 24, "#f2c14e", INK, 4))
    p.add(rect(780, 1060, 240, 320, "#a86f44", 8, INK, 6))  # chest of drawers
    for y in (1100, 1200, 1300):
        p.add(rect(800, y, 200, 70, "#bf8456", 6, INK, 4))
        p.add(circle(900, y + 35, 8, "#f2c14e", INK, 3))
    p.add(ellipse(540, 1700, 320, 90, "#c96f53", INK, 6))  # rug
    return p


def clinic(w, h):
    p = Picture(w, h)
    room_base(p, ("#eef7fa", "#d8ecf2"), ("#cfe3e8", "#b6d0d6"), boards=False)
    p.add(rect(0, 760, 1080, 30, "#7cc3c9", 0, INK, 4))
    p.add(rect(420, 180, 240, 240, "#ffffff", 20, INK, 8))
    p.add(path("M510 220 L570 220 L570 270 L620 270 L620 330 L570 330 L570 380 L510 380 L510 330 L460 330 L460 270 L510 270Z", "#e05a5a"))
    p.add(rect(740, 460, 260, 920, "#a9cfd6", 8, INK, 6))  # door
    p.add(circle(960, 940, 14, "#f2c14e", INK, 4))
    for x in (90, 260, 430):  # chairs
        p.add(rect(x, 1140, 130, 40, "#4fa3a0", 8, INK, 5))
        p.add(rect(x, 1000, 130, 150, "#4fa3a0", 8, INK, 5))
        p.add(rect(x + 10, 1180, 14, 200, "#6d6f7a", 3, INK, 4))
        p.add(rect(x + 106, 1180, 14, 200, "#6d6f7a", 3, INK, 4))
    p.add(rect(80, 500, 300, 200, "#fff7d6", 8, INK, 5))
    for y in (540, 590, 640):
        p.add(line(110, y, 340, y, "#9fb0b8", 5))
    return p


# ---------------------------------------------------------------------------------------------
# Props: one object each, centred, resting on the bottom edge where it stands.


def prop(w, h):
    p = Picture(w, h)
    return p


def bench(w, h, wood=("#c98d55", "#a36d3c")):
    p = prop(w, h)
    p.add(shadow(90, 132, 84, 7))
    for x in (26, 140):
        p.add(rect(x, 84, 14, 48, "#3b3a48", 3))
    p.add(rect(10, 70, 160, 18, p.gradient(*wood), 5))
    for y in (20, 44):
        p.add(rect(14, y, 152, 18, p.gradient(*wood), 5))
    p.add(rect(24, 36, 10, 40, "#3b3a48", 3, INK, 3))
    p.add(rect(146, 36, 10, 40, "#3b3a48", 3, INK, 3))
    return p


def coffee_cup(w, h):
    p = prop(w, h)
    p.add(shadow(70, 132, 40, 6))
    for x in (56, 76):
        p.add(path(f"M{x} 34 Q{x - 8} 24 {x} 14 Q{x + 8} 4 {x} -4", "none", "#ffffff", 5, 'opacity="0.8"'))
    p.add(path("M96 70 Q122 70 120 90 Q118 108 94 106", "none", INK, 12))
    p.add(path("M96 70 Q122 70 120 90 Q118 108 94 106", "none", "#f3efe6", 6))
    p.add(path("M30 44 L110 44 L100 128 L40 128Z", p.gradient("#ffffff", "#e3ddd0")))
    p.add(rect(34, 74, 72, 26, "#7b4a2e", 2, INK, 3))
    p.add(ellipse(70, 44, 40, 8, "#5b3420"))
    return p


def bread(w, h):
    p = prop(w, h)
    p.add(shadow(70, 126, 60, 7))
    p.add(path("M12 100 Q10 50 70 48 Q130 50 128 100 Q128 124 70 124 Q12 124 12 100Z", p.gradient("#e7a85a", "#b8742e")))
    for x in (42, 70, 98):
        p.add(path(f"M{x - 10} 70 Q{x} 60 {x + 10} 70", "none", "#f6d79c", 5))
    return p


def broom(w, h):
    p = prop(w, h)
    p.add(shadow(70, 134, 44, 6))
    p.add(line(96, 6, 62, 94, INK, 12))
    p.add(line(96, 6, 62, 94, "#a8743e", 7))
    p.add(path("M44 88 L84 100 L100 132 L24 132Z", p.gradient("#f0cf6a", "#c9a03a")))
    p.add(path("M40 104 L34 130 M56 106 L54 130 M72 106 L76 130 M86 108 L94 130", "none", "#8d6a1e", 3))
    p.add(rect(42, 84, 44, 16, "#c4553a", 4, INK, 3, 'transform="rotate(16 64 92)"'))
    return p


def wallet(w, h):
    p = prop(w, h)
    p.add(shadow(70, 124, 54, 6))
    p.add(rect(16, 40, 108, 80, p.gradient("#8a5a36", "#6a4026"), 12))
    p.add(path("M16 58 L124 58", "none", "#4e2e1a", 3))
    p.add(rect(72, 66, 52, 36, "#7a4c2c", 10))
    p.add(circle(86, 84, 6, "#f2c14e", INK, 3))
    p.add(path("M26 108 L60 108", "none", "#c99a6a", 3, 'stroke-dasharray="4 4"'))
    return p


def gloves(w, h):
    """A pair of knitted work gloves, one lying over the other."""
    p = prop(w, h)
    p.add(shadow(70, 130, 56, 6))
    for dx, turn, top, bottom in ((-14, -14, "#e0703c", "#b8522a"), (16, 12, "#f08a4c", "#c9602e")):
        cx = 70 + dx
        g = f'transform="rotate({turn} {cx} 84)"'
        p.add(path(f"M{cx - 24} 124 L{cx - 26} 70 Q{cx - 26} 46 {cx - 12} 44 L{cx - 12} 30 Q{cx - 6} 22 {cx} 30 "
                   f"L{cx + 2} 42 L{cx + 8} 26 Q{cx + 14} 20 {cx + 18} 28 L{cx + 16} 52 Q{cx + 30} 50 {cx + 30} 64 "
                   f"L{cx + 24} 124Z", p.gradient(top, bottom), INK, 4, g))
        p.add(rect(cx - 26, 108, 52, 16, "#f4e3c4", 4, INK, 3, g))
        p.add(path(f"M{cx - 18} 116 L{cx + 18} 116", "none", "#c9b08a", 3, g))
    return p


def flower(w, h):
    p = prop(w, h)
    p.add(shadow(70, 132, 36, 6))
    p.add(path("M46 96 L94 96 L88 132 L52 132Z", p.gradient("#d9774f", "#b35a36")))
    p.add(rect(42, 90, 56, 12, "#e08a60", 3))
    p.add(path("M70 90 Q66 60 70 44", "none", "#3f8f3a", 6))
    p.add(path("M68 70 Q50 60 46 72 Q58 80 68 74Z", "#5aa94a", INK, 3))
    for a in range(0, 360, 60):
        p.add(ellipse(70, 24, 11, 18, "#e85a7a", INK, 3, f'transform="rotate({a} 70 40)"'))
    p.add(circle(70, 40, 11, "#f2c14e", INK, 3))
    return p


def blanket(w, h):
    p = prop(w, h)
    p.add(shadow(70, 130, 62, 7))
    p.add(path("M12 62 Q70 40 128 62 L128 118 Q70 134 12 118Z", p.gradient("#6f9a5e", "#4f7a42")))
    for x in (34, 58, 82, 106):
        p.add(path(f"M{x} 56 L{x} 122", "none", "#c9dfb2", 4, 'opacity="0.8"'))
    p.add(path("M12 86 Q70 70 128 86", "none", "#c9dfb2", 4, 'opacity="0.8"'))
    p.add(path("M12 62 Q70 84 128 62", "none", INK, 3))
    return p


def umbrella(w, h):
    p = prop(w, h)
    p.add(shadow(70, 134, 30, 5))
    p.add(path("M70 60 L70 118 Q70 132 84 132 Q96 132 96 120", "none", INK, 7))
    p.add(path("M70 60 L70 118 Q70 132 84 132 Q96 132 96 120", "none", "#3b3a48", 3))
    p.add(path("M8 66 Q10 14 70 12 Q130 14 132 66 Q116 56 101 66 Q86 56 70 66 Q54 56 39 66 Q24 56 8 66Z",
               p.gradient("#e05a6a", "#b23a4a")))
    p.add(path("M70 12 Q56 40 39 66 M70 12 Q84 40 101 66", "none", INK, 3))
    p.add(circle(70, 10, 5, INK, None))
    return p


def sign(w, h):
    p = prop(w, h)
    p.add(shadow(70, 134, 40, 6))
    p.add(rect(64, 76, 12, 58, "#7a5235", 3))
    p.add(rect(14, 16, 112, 70, p.gradient("#fff7e0", "#efe2bd"), 8))
    for y, wdt in ((36, 72), (52, 56), (68, 64)):
        p.add(line(70 - wdt / 2, y, 70 + wdt / 2, y, "#c4553a", 6))
    return p


def dog(w, h):
    p = prop(w, h)
    p.add(shadow(70, 132, 56, 6))
    fur = p.gradient("#c98d55", "#a36d3c")
    p.add(path("M112 64 Q132 50 128 34", "none", INK, 9))
    p.add(path("M112 64 Q132 50 128 34", "none", "#c98d55", 5))
    for x in (34, 52, 88, 106):
        p.add(rect(x - 6, 92, 14, 38, "#a36d3c", 5))
    p.add(ellipse(74, 82, 44, 26, fur))
    p.add(circle(38, 56, 26, fur))
    p.add(path("M18 40 Q8 60 20 70 L28 48Z", "#7a4c2c"))
    p.add(path("M54 36 Q66 52 56 66 L48 44Z", "#7a4c2c"))
    p.add(ellipse(20, 64, 10, 8, "#e6c49a"))
    p.add(circle(14, 62, 4, INK, None))
    p.add(circle(34, 50, 4, INK, None))
    p.add(path("M56 80 Q74 90 92 80", "none", "#d9534f", 6))
    return p


def coin(w, h):
    p = prop(w, h)
    p.add(shadow(70, 130, 40, 6))
    p.add(circle(70, 70, 52, p.gradient("#ffd95a", "#e0a820"), INK, 5))
    p.add(circle(70, 70, 38, "none", "#b07a1c", 4))
    p.add(path("M78 50 Q60 46 58 60 Q58 70 70 72 Q84 74 82 86 Q78 96 60 92 M70 42 L70 100", "none", "#b07a1c", 6))
    p.add(path("M38 48 Q46 34 62 30", "none", "#fff3c0", 5))
    return p


def crate(w, h):
    p = prop(w, h)
    p.add(shadow(70, 132, 62, 6))
    p.add(rect(10, 26, 120, 104, p.gradient("#d9a86a", "#b07b44"), 6))
    for y in (52, 78, 104):
        p.add(line(12, y, 128, y, "#8a5a30", 3))
    p.add(path("M14 30 L126 126 M126 30 L14 126", "none", "#8a5a30", 6))
    p.add(rect(10, 26, 120, 104, "none", 6))
    return p


def apple(w, h):
    p = prop(w, h)
    p.add(shadow(70, 132, 40, 6))
    p.add(path("M70 40 Q40 24 24 52 Q12 90 40 120 Q56 134 70 124 Q84 134 100 120 Q128 90 116 52 Q100 24 70 40Z",
               p.gradient("#f0584a", "#c23a30")))
    p.add(path("M70 40 Q72 24 80 14", "none", "#6a4026", 6))
    p.add(path("M76 30 Q96 12 110 24 Q94 38 76 30Z", "#5aa94a", INK, 3))
    p.add(path("M40 56 Q44 46 54 44", "none", "#ffd0c8", 6))
    return p


def book(w, h):
    p = prop(w, h)
    p.add(shadow(70, 132, 56, 6))
    p.add(path("M18 40 L70 30 L70 124 L18 130Z", p.gradient("#4f81bd", "#365f93")))
    p.add(path("M122 40 L70 30 L70 124 L122 130Z", p.gradient("#5b8fcc", "#3d6aa2")))
    p.add(path("M26 50 L64 42 L64 116 L26 122Z", "#f6f1e7", INK, 2))
    p.add(path("M114 50 L76 42 L76 116 L114 122Z", "#f6f1e7", INK, 2))
    for y in (60, 74, 88, 102):
        p.add(line(32, y, 58, y - 5, "#9fb0b8", 3))
        p.add(line(82, y - 5, 108, y, "#9fb0b8", 3))
    return p


def phone(w, h):
    p = prop(w, h)
    p.add(shadow(70, 134, 34, 5))
    p.add(rect(38, 8, 64, 122, p.gradient("#4a4a56", "#2a2a33"), 12))
    p.add(rect(46, 22, 48, 86, p.gradient("#8fd3f0", "#4fa3d9"), 4, INK, 3))
    p.add(circle(70, 118, 5, "#9fb0b8", INK, 2))
    p.add(path("M54 60 L64 70 L86 46", "none", "#ffffff", 5))
    return p


def guitar(w, h):
    p = prop(w, h)
    p.add(shadow(70, 134, 40, 6))
    p.add(rect(64, 4, 12, 64, "#6a4026", 3))
    p.add(rect(60, 0, 20, 14, "#3b3a48", 3, INK, 3))
    p.add(path("M70 56 Q40 52 40 78 Q40 90 48 96 Q30 104 32 118 Q36 134 70 134 Q104 134 108 118 Q110 104 92 96 Q100 90 100 78 Q100 52 70 56Z",
               p.gradient("#e7a85a", "#c07a34")))
    p.add(circle(70, 96, 11, INK, None))
    p.add(rect(56, 118, 28, 8, "#6a4026", 2, INK, 2))
    p.add(line(70, 10, 70, 122, "#f3efe6", 1.5))
    return p


def cake(w, h):
    p = prop(w, h)
    p.add(shadow(70, 132, 58, 6))
    p.add(ellipse(70, 124, 60, 8, "#e9e6dd"))
    p.add(path("M20 70 L120 70 L120 118 Q70 128 20 118Z", p.gradient("#f7c9d6", "#e89ab0")))
    p.add(path("M20 70 Q30 86 40 72 Q50 88 60 72 Q70 88 80 72 Q90 88 100 72 Q110 88 120 70 Q70 56 20 70Z", "#fff7f0"))
    for x in (50, 70, 90):
        p.add(rect(x - 4, 36, 8, 30, "#7fb7e6", 2, INK, 3))
        p.add(path(f"M{x} 22 Q{x + 7} 30 {x} 36 Q{x - 7} 30 {x} 22Z", "#f2b23c", INK, 2))
    p.add(circle(40, 96, 5, "#d9534f", None))
    p.add(circle(100, 100, 5, "#d9534f", None))
    return p


def jacket(w, h):
    p = prop(w, h)
    p.add(shadow(70, 134, 50, 5))
    cloth = p.gradient("#4f6f9c", "#35507a")
    p.add(path("M40 18 L56 12 Q70 24 84 12 L100 18 L130 50 L118 70 L104 58 L104 130 L36 130 L36 58 L22 70 L10 50Z", cloth))
    p.add(path("M56 12 L70 44 L84 12", "none", INK, 3))
    p.add(line(70, 44, 70, 130, INK, 3))
    for y in (62, 84, 106):
        p.add(circle(78, y, 4, "#f2c14e", INK, 2))
    p.add(rect(42, 96, 20, 14, "#3d5a84", 2, INK, 2))
    return p


def clock(w, h):
    p = prop(w, h)
    p.add(shadow(70, 134, 44, 5))
    p.add(path("M34 118 L24 132 M106 118 L116 132", "none", INK, 7))
    p.add(circle(36, 22, 16, "#e2a33a"))
    p.add(circle(104, 22, 16, "#e2a33a"))
    p.add(circle(70, 72, 54, p.gradient("#e05a5a", "#b23a3a")))
    p.add(circle(70, 72, 42, "#fdfbf5", INK, 3))
    p.add(line(70, 72, 70, 44, INK, 5))
    p.add(line(70, 72, 90, 80, INK, 5))
    p.add(circle(70, 72, 5, INK, None))
    return p


def shoes(w, h):
    p = prop(w, h)
    p.add(shadow(70, 130, 62, 6))
    for x, y in ((8, 74), (62, 86)):
        p.add(path(f"M{x} {y + 36} L{x} {y + 6} Q{x + 4} {y - 6} {x + 20} {y} L{x + 36} {y + 12} Q{x + 66} {y + 16} {x + 68} {y + 36}Z",
                   p.gradient("#d9534f", "#b23a3a")))
        p.add(rect(x - 2, y + 34, 72, 10, "#f3efe6", 4, INK, 3))
        p.add(path(f"M{x + 22} {y + 8} L{x + 30} {y + 18} M{x + 30} {y + 6} L{x + 38} {y + 16}", "none", "#f3efe6", 3))
    return p


def bag(w, h):
    p = prop(w, h)
    p.add(shadow(70, 134, 52, 6))
    p.add(path("M44 44 Q44 12 70 12 Q96 12 96 44", "none", INK, 10))
    p.add(path("M44 44 Q44 12 70 12 Q96 12 96 44", "none", "#6a4026", 5))
    p.add(path("M22 44 L118 44 L126 130 L14 130Z", p.gradient("#d9a86a", "#b07b44")))
    p.add(rect(44, 64, 52, 30, "#c4553a", 6, INK, 3))
    p.add(line(70, 64, 70, 94, INK, 3))
    return p


def key(w, h):
    p = prop(w, h)
    p.add(shadow(70, 130, 46, 5))
    gold = p.gradient("#ffd95a", "#e0a820")
    p.add(path("M58 70 L124 70 L124 82 L112 82 L112 98 L100 98 L100 82 L92 82 L92 94 L80 94 L80 82 L58 82Z", gold))
    p.add(circle(38, 76, 28, gold))
    p.add(circle(38, 76, 11, "#ffffff", INK, 4))
    return p


def bed(w, h):
    p = prop(w, h)
    p.add(shadow(90, 134, 86, 6))
    p.add(rect(8, 36, 18, 96, "#8a5a3a", 4))
    p.add(rect(154, 64, 18, 68, "#8a5a3a", 4))
    p.add(rect(20, 84, 140, 34, "#a86f44", 4))
    p.add(rect(26, 58, 48, 28, "#f6f1e7", 10))
    p.add(path("M64 80 Q110 54 158 78 L158 100 L64 100Z", p.gradient("#6f8fb5", "#4f6f9c")))
    return p


def letter(w, h):
    p = prop(w, h)
    p.add(shadow(70, 128, 58, 6))
    p.add(rect(12, 34, 116, 84, p.gradient("#fdfbf5", "#ece6d6"), 6))
    p.add(path("M14 36 L70 82 L126 36", "none", INK, 4))
    p.add(path("M14 116 L56 72 M126 116 L84 72", "none", "#c9c1ad", 3))
    p.add(circle(70, 82, 10, "#d9534f", INK, 3))
    p.add(rect(96, 42, 22, 24, "#4f81bd", 2, INK, 2))
    return p


def door(w, h):
    p = prop(w, h)
    p.add(shadow(w / 2, h - 6, w / 2 - 6, 6))
    p.add(rect(8, 8, w - 16, h - 14, "#6a4026", 6))
    p.add(rect(22, 22, w - 44, h - 36, p.gradient("#5b8fcc", "#3d6aa2"), 4))
    p.add(rect(36, 40, w - 72, (h - 80) / 2 - 10, "#6b9bd4", 4, INK, 3))
    p.add(rect(36, 40 + (h - 80) / 2 + 6, w - 72, (h - 80) / 2 - 10, "#6b9bd4", 4, INK, 3))
    p.add(circle(w - 38, h / 2 + 6, 7, "#f2c14e", INK, 3))
    p.add(rect(w / 2 - 18, 28, 36, 12, "#f2c14e", 2, INK, 2))
    return p


def cat(w, h):
    p = prop(w, h)
    p.add(shadow(70, 132, 50, 6))
    fur = p.gradient("#8b8e9a", "#6d707c")
    p.add(path("M100 120 Q134 112 126 80", "none", INK, 10))
    p.add(path("M100 120 Q134 112 126 80", "none", "#7b7e8a", 6))
    p.add(ellipse(78, 100, 36, 30, fur))
    p.add(path("M30 46 L34 18 L52 36 Q62 32 72 36 L90 18 L94 46 Q98 74 62 78 Q26 74 30 46Z", fur))
    p.add(ellipse(50, 52, 5, 7, "#9ee0b8", INK, 2))
    p.add(ellipse(74, 52, 5, 7, "#9ee0b8", INK, 2))
    p.add(path("M58 62 L66 62 L62 67Z", "#e58a7a", INK, 2))
    p.add(path("M40 64 L20 60 M40 68 L20 72 M84 64 L104 60 M84 68 L104 72", "none", INK, 2))
    for x in (60, 88):
        p.add(ellipse(x, 126, 12, 7, "#9a9daa"))
    return p


def ticket(w, h):
    p = prop(w, h)
    p.add(shadow(70, 118, 58, 6))
    p.add(path("M10 40 L130 40 L130 60 Q118 70 130 80 L130 100 L10 100 L10 80 Q22 70 10 60Z", p.gradient("#f2c14e", "#e0a820"),
               extra='transform="rotate(-8 70 70)"'))
    p.add(path("M96 42 L96 98", "none", INK, 3, 'stroke-dasharray="5 5" transform="rotate(-8 70 70)"'))
    p.add(path("M28 62 L80 62 M28 78 L68 78", "none", "#b07a1c", 5, 'transform="rotate(-8 70 70)"'))
    return p


def bike(w, h):
    p = prop(w, h)
    p.add(shadow(90, 134, 86, 6))
    for x in (40, 140):
        p.add(circle(x, 96, 34, "none", INK, 8))
        p.add(circle(x, 96, 34, "none", "#3b3a48", 4))
        p.add(circle(x, 96, 5, INK, None))
    frame = "#d9534f"
    p.add(path("M40 96 L78 96 L112 54 L64 54 Z M78 96 L60 40 M112 54 L140 96 M112 54 L106 32", "none", INK, 9))
    p.add(path("M40 96 L78 96 L112 54 L64 54 Z M78 96 L60 40 M112 54 L140 96 M112 54 L106 32", "none", frame, 5))
    p.add(rect(46, 32, 30, 10, INK, 4, None))
    p.add(path("M96 30 L116 30", "none", INK, 6))
    return p


def star(w, h):
    p = prop(w, h)
    p.add(shadow(70, 132, 40, 5))
    p.add(path("M70 10 L86 48 L128 50 L96 76 L106 118 L70 96 L34 118 L44 76 L12 50 L54 48Z", p.gradient("#ffe27a", "#f2b23c")))
    p.add(path("M52 58 L60 54", "none", "#fff6cf", 5))
    return p


def reward_heart(w, h):
    p = prop(w, h)
    p.add(circle(48, 48, 44, p.glow("#ffd0d8", "#ffd0d8", 0.9), None))
    p.add(path("M48 82 Q14 58 14 36 Q14 18 31 18 Q43 18 48 30 Q53 18 65 18 Q82 18 82 36 Q82 58 48 82Z",
               p.gradient("#f25a6e", "#c9304a"), INK, 4))
    p.add(path("M26 34 Q28 26 36 26", "none", "#ffd0d8", 5))
    return p


def reward_star(w, h):
    p = prop(w, h)
    p.add(circle(48, 48, 44, p.glow("#fff3b0", "#fff3b0", 0.9), None))
    p.add(path("M48 8 L59 34 L88 36 L66 54 L73 84 L48 68 L23 84 L30 54 L8 36 L37 34Z", p.gradient("#ffe27a", "#f2b23c"), INK, 4))
    p.add(path("M36 42 L42 39", "none", "#fff6cf", 4))
    return p


def night(w, h):
    """Night laid over a place: a deep blue dusk, darker at the top, faded in over any background."""
    p = Picture(w, h)
    p.add(rect(0, 0, w, h, p.gradient("#0b1030", "#1d2450"), 0, None))
    return p


def snow(w, h):
    """Snow falling, laid over a place: soft flakes with a faint outline, the rest clear."""
    p = Picture(w, h)
    rnd = random.Random(17)
    for _ in range(170):
        x, y, r = rnd.randint(0, w), rnd.randint(0, h), rnd.choice((5, 6, 8, 10, 12))
        p.add(circle(x, y, r, "#ffffff", "#9fb0c8", 2, 'opacity="0.9"'))
    return p


def rooftop(w, h):
    """A flat roof above Mill Street at night: stars and the moon, the city's lit windows below the
    low wall round the roof, its gravel floor where people sit and stand, a chimney stack at one side."""
    p = Picture(w, h)
    night_sky(p, "#2f3466", 23, 80, 900, 240, 260)
    rnd = random.Random(29)
    x = -20
    while x < 1080:  # the city below, far off: low blocks with many lit windows
        bw, top = rnd.randint(120, 220), rnd.randint(640, 960)
        p.add(rect(x, top, bw, GROUND - top, rnd.choice(("#2a2f52", "#323a60", "#272b48")), 0, INK, 4))
        for wy in range(top + 30, GROUND - 150, 60):
            for wx in range(x + 16, x + bw - 30, 44):
                if rnd.random() < 0.55:
                    p.add(rect(wx, wy, 20, 28, "#ffd36e", 3, None))
        x += bw + rnd.randint(4, 30)
    p.add(rect(0, GROUND - 170, 1080, 180, p.gradient("#6b6378", "#54506a"), 0, INK, 6))  # the low wall round the roof
    p.add(rect(-10, GROUND - 190, 1100, 28, "#8a8096", 4, INK, 6))  # its coping
    for bx in range(0, 1080, 120):
        p.add(line(bx, GROUND - 160, bx, GROUND, "#00000030", 4))
    p.add(rect(0, GROUND, 1080, 1920 - GROUND, p.gradient("#5a5668", "#3c3a4a"), 0, INK, 6))  # gravel
    for _ in range(220):
        p.add(circle(rnd.randint(0, 1080), rnd.randint(GROUND + 20, 1910), rnd.choice((3, 4, 5)), "#00000022", None))
    p.add(rect(880, GROUND - 420, 130, 430, p.gradient("#9a5a48", "#7a4236"), 4, INK, 6))  # chimney stack
    p.add(rect(866, GROUND - 440, 158, 34, "#6b3a30", 4, INK, 6))
    for by in range(GROUND - 380, GROUND, 60):
        p.add(line(880, by, 1010, by, "#00000030", 3))
    return p


def van(w, h):
    """A small white van with the outreach team's heart on its side, its headlamps lit."""
    p = prop(w, h)
    p.add(shadow(w / 2, h - 6, w / 2 - 10, 8))
    p.add(path(f"M14 {h - 40} L14 40 Q14 26 28 26 L230 26 Q246 26 252 40 L292 96 Q306 100 306 116 L306 {h - 40}Z",
               p.gradient("#f7f7f2", "#cfd3d6")))
    p.add(path("M236 40 L276 98 L236 98Z", p.gradient("#bfe3f2", "#8fc1dc")))
    p.add(rect(30, 44, 190, 48, p.gradient("#bfe3f2", "#8fc1dc"), 6))
    p.add(path("M161 142 Q139 126 139 113 Q139 102 150 102 Q157 102 161 109 Q165 102 172 102 Q183 102 183 113 Q183 126 161 142Z",
               p.gradient("#f25a6e", "#c9304a"), INK, 4))
    p.add(rect(290, 120, 18, 20, "#fff3c4", 4))
    for cx in (76, 246):
        p.add(circle(cx, h - 40, 28, "#3b3a48"))
        p.add(circle(cx, h - 40, 11, "#cfcac0", INK, 3))
    return p



def hat(w, h):
    """A knitted beanie like Kasper's: a blue dome with a turned-up cuff and a bobble."""
    p = prop(w, h)
    p.add(shadow(70, 132, 46, 5))
    p.add(path("M22 104 Q22 40 70 36 Q118 40 118 104Z", p.gradient("#5b7fb8", "#3f5f94")))
    for x in (46, 70, 94):
        p.add(path(f"M{x} 44 Q{x - 4} 74 {x} 102", "none", "#2f4a78", 3))
    p.add(rect(16, 96, 108, 30, p.gradient("#4a6ca6", "#34548a"), 10))
    p.add(circle(70, 28, 16, p.gradient("#e9eef6", "#c3cddc")))
    return p



def plaster(w, h):
    """Old grey plaster over a room's walls, cracked here and there: laid over a place down to its
    floor and faded out as the walls are painted."""
    p = Picture(w, h)
    p.add(rect(0, 0, w, GROUND, p.gradient("#8e8b86", "#a3a09a"), 0, None))
    rnd = random.Random(31)
    for _ in range(9):
        x, y = rnd.randint(40, w - 40), rnd.randint(80, GROUND - 200)
        d = f"M{x} {y}"
        for _ in range(4):
            x, y = x + rnd.randint(-40, 40), y + rnd.randint(30, 70)
            d += f" L{x} {y}"
        p.add(path(d, "none", "#5e5a55", 5))
    for _ in range(14):
        p.add(ellipse(rnd.randint(0, w), rnd.randint(0, GROUND - 60), rnd.randint(30, 80), rnd.randint(16, 40), "#7a7772", None, 0, 'opacity="0.5"'))
    return p


def limewash(w, h):
    """A fresh coat of calm green over a room's walls, laid over a place down to its floor."""
    p = Picture(w, h)
    p.add(rect(0, 0, w, GROUND, p.gradient("#7fb08a", "#a8cfa0"), 0, None))
    return p



def heater(w, h):
    """A small electric heater standing on its feet, its bars glowing orange behind a grille."""
    p = prop(w, h)
    p.add(circle(70, 74, 66, p.glow("#ffb457", "#ffb457", 0.7), None))
    p.add(shadow(70, 132, 46, 5))
    p.add(rect(24, 30, 92, 92, p.gradient("#d9d4cc", "#a9a39a"), 12))
    p.add(rect(36, 42, 68, 60, p.gradient("#ff9a3c", "#e0521f"), 6))
    for y in (54, 68, 82, 96):
        p.add(line(38, y, 102, y, "#ffe2a0", 4))
    for x in (48, 60, 72, 84, 96):
        p.add(line(x, 42, x, 102, INK, 2))
    p.add(rect(34, 120, 20, 10, INK, 3, None))
    p.add(rect(86, 120, 20, 10, INK, 3, None))
    p.add(circle(104, 112, 5, "#3b3a48", None))
    return p


def pigeon(w, h):
    p = prop(w, h)
    p.add(shadow(70, 132, 44, 6))
    feathers = p.gradient("#a4aab8", "#7d8494")
    p.add(path("M30 92 L6 84 L12 104 Z", p.gradient("#6d7382", "#565b68")))
    p.add(ellipse(64, 96, 40, 26, feathers))
    p.add(path("M40 88 Q66 72 90 92 Q70 104 44 100 Z", p.gradient("#8e95a4", "#6f7585"), INK, 3))
    p.add(path("M84 58 Q100 70 96 92 L78 92 Q74 70 84 58Z", p.gradient("#6fa58f", "#7b6fa0"), INK, 3))
    p.add(circle(92, 52, 16, feathers))
    p.add(path("M106 50 L120 55 L106 58 Z", "#e8b04a", INK, 2))
    p.add(circle(96, 48, 4, "#f0803c", INK, 2))
    for x in (56, 72):
        p.add(path(f"M{x} 120 L{x} 130 M{x - 6} 130 L{x + 6} 130", "none", "#d9736b", 4))
    return p


def computer(w, h):
    p = prop(w, h)
    p.add(shadow(90, 132, 70, 6))
    p.add(rect(78, 96, 24, 22, p.gradient("#6d707c", "#4b4e58"), 2))
    p.add(rect(20, 12, 140, 90, p.gradient("#4b4e58", "#33353d"), 10))
    p.add(rect(30, 22, 120, 70, p.gradient("#9fd3f0", "#5aa6d6"), 4, INK, 3))
    p.add(path("M40 36 L100 36 M40 50 L120 50 M40 64 L90 64", "none", "#e3f4fb", 4))
    p.add(rect(30, 116, 120, 16, p.gradient("#d8d8d8", "#a8a8a8"), 4, INK, 3))
    return p


def radio(w, h):
    p = prop(w, h)
    p.add(shadow(70, 132, 56, 6))
    p.add(path("M40 44 L100 14", "none", INK, 4))
    p.add(rect(14, 44, 112, 84, p.gradient("#c0504d", "#8e3432"), 14))
    p.add(circle(48, 86, 22, p.gradient("#4b4e58", "#33353d"), INK, 3))
    for r in (8, 15):
        p.add(circle(48, 86, r, "none", "#6d707c", 2))
    p.add(rect(80, 62, 36, 18, p.gradient("#f2e6a0", "#d8c66a"), 3, INK, 2))
    p.add(circle(90, 102, 6, "#e8e8e8", INK, 2))
    p.add(circle(108, 102, 6, "#e8e8e8", INK, 2))
    return p


def night_shade(w, h):
    """A night laid over a room or a hall: a dark blue veil, deeper at the top, with a few stars."""
    p = prop(w, h)
    p.add(rect(0, 0, w, h, p.gradient("#0b1230", "#1a2250"), 0, None, 0, 'opacity="0.75"'))
    for x, y, r in ((120, 160, 5), (340, 90, 4), (560, 210, 6), (780, 120, 4), (960, 260, 5), (240, 380, 3), (700, 420, 3)):
        p.add(circle(x, y, r, "#fff6cf", None, 0))
    return p


def bridge(w, h):
    """The underside of a stone bridge seen from below it: its deck across the top on two piers."""
    p = prop(w, h)
    stone = p.gradient("#8a8378", "#6b655c")
    p.add(path(f"M0 0 L{w} 0 L{w} {h} L{w - 150} {h} L{w - 150} 330 Q{w / 2} 150 150 330 L150 {h} L0 {h} Z", stone))
    for y in range(60, 300, 60):
        p.add(line(0, y, w, y, "#5a554d", 3))
    for x in (40, 110):
        p.add(line(x, 330, x, h - 10, "#5a554d", 3))
        p.add(line(w - x, 330, w - x, h - 10, "#5a554d", 3))
    for x, d in ((260, 0.0), (540, 0.6), (820, 1.2)):
        p.add(ellipse(x, 270 - 40 * (1 - abs(x - w / 2) / (w / 2)), 6, 10, "#9fd3f0", INK, 2))
    return p


def fountain(w, h):
    p = prop(w, h)
    p.add(shadow(w / 2, h - 8, 160, 10))
    p.add(circle(w / 2, 110, 100, p.glow("#fff3b0", "#fff3b0", 0.55), None))
    p.add(path(f"M{w / 2} 120 Q{w / 2 - 90} 60 {w / 2 - 130} 190 M{w / 2} 120 Q{w / 2 + 90} 60 {w / 2 + 130} 190", "none", "#bfe6fa", 10))
    p.add(path(f"M{w / 2} 120 Q{w / 2 - 90} 60 {w / 2 - 130} 190 M{w / 2} 120 Q{w / 2 + 90} 60 {w / 2 + 130} 190", "none", "#6fbfe8", 4))
    p.add(rect(w / 2 - 18, 110, 36, 110, p.gradient("#b8b2a6", "#8a8378"), 6))
    p.add(ellipse(w / 2, 225, 165, 34, p.gradient("#6fbfe8", "#3d8fc4")))
    p.add(path(f"M15 225 L35 {h - 14} L{w - 35} {h - 14} L{w - 15} 225 Z", p.gradient("#b8b2a6", "#8a8378")))
    return p


DRAWINGS = {
    "hero": tobin, "mira": mira, "officer": officer,
    "kasper": kasper, "owner": owner, "baker": baker, "edit": edit, "stranger": stranger,
    "street-day": lambda w, h: street(w, h, "day"), "street-night": lambda w, h: street(w, h, "night"),
    "street-rain": lambda w, h: street(w, h, "rain"),
    "station": station, "park": park, "shelter": shelter, "market": market, "library": library, "shop": shop,
    "cafe": cafe, "room": room, "clinic": clinic,
    "bench": bench, "coffee-cup": coffee_cup, "bread": bread, "broom": broom, "wallet": wallet, "flower": flower,
    "blanket": blanket, "umbrella": umbrella, "sign": sign, "dog": dog, "coin": coin, "crate": crate, "apple": apple,
    "book": book, "phone": phone, "guitar": guitar, "cake": cake, "jacket": jacket, "clock": clock, "shoes": shoes,
    "bag": bag, "key": key, "bed": bed, "letter": letter, "door": door, "cat": cat, "ticket": ticket, "bike": bike,
    "star": star, "reward-heart": reward_heart, "reward-star": reward_star, "gloves": gloves,
}
DRAWINGS.update({"night": night, "snow": snow, "rooftop": rooftop, "van": van, "hat": hat, "plaster": plaster, "limewash": limewash, "heater": heater})


def picture_frame(w, h):
    """A framed photo for a wall: a smiling young woman with dark hair, on a sky-blue ground."""
    p = Picture(w, h)
    p.add(rect(6, 6, w - 12, h - 12, p.gradient("#a8743e", "#7a4f2a"), 6))
    p.add(rect(22, 22, w - 44, h - 44, p.gradient("#cfe8f6", "#a8d2ec"), 2, INK, 3))
    cx, cy = w / 2, h / 2 - 8
    p.add(path(f"M{cx - 34} {cy - 6} Q{cx - 40} {cy + 50} {cx - 30} {cy + 62} L{cx + 30} {cy + 62} Q{cx + 40} {cy + 50} {cx + 34} {cy - 6}Z", "#3a2630"))
    p.add(path(f"M{cx - 44} {h - 24} Q{cx - 42} {cy + 40} {cx} {cy + 38} Q{cx + 42} {cy + 40} {cx + 44} {h - 24}Z", p.gradient("#e8a13a", "#c9802a")))
    face(p, cx, cy, 26)
    p.add(path(f"M{cx - 28} {cy - 4} Q{cx - 30} {cy - 34} {cx} {cy - 36} Q{cx + 30} {cy - 34} {cx + 28} {cy - 4} Q{cx + 14} {cy - 22} {cx} {cy - 22} Q{cx - 14} {cy - 22} {cx - 28} {cy - 4}Z", "#3a2630"))
    return p


def nurse(w, h):
    """A nurse of the clinic: light blue scrubs, her dark hair tied back."""
    return person(w, h, ("#8fd0e0", "#62aec4"), ("#7cc2d6", "#5aa6bf"), "#f4f4f4", "#4a3222")


DRAWINGS["picture-frame"] = picture_frame
DRAWINGS["nurse"] = nurse


def rake(w, h):
    """A garden rake, leaning: a long wooden handle and a row of iron teeth."""
    p = prop(w, h)
    p.add(shadow(70, 134, 44, 6))
    p.add(line(104, 6, 58, 104, INK, 12))
    p.add(line(104, 6, 58, 104, "#a8743e", 7))
    p.add(rect(18, 100, 92, 14, p.gradient("#9aa3ad", "#6d7684"), 4, INK, 3))
    p.add(path(" ".join(f"M{x} 112 L{x - 2} 132" for x in range(26, 108, 12)), "none", INK, 5))
    return p


def painted_bench(w, h):
    """The old bench again, mended and freshly painted green."""
    p = bench(w, h, ("#7cc46a", "#4f9a44"))
    p.add(path("M30 26 L60 26 M100 50 L140 50", "none", "#c8f0b8", 4))
    return p


def gate(w, h):
    """A park gate: two stone posts and an open pair of iron railings."""
    p = prop(w, h)
    p.add(shadow(w / 2, h - 6, w / 2 - 8, 7))
    for x in (6, w - 40):
        p.add(rect(x, 30, 34, h - 36, p.gradient("#c9c1ad", "#9a927e"), 4))
        p.add(rect(x - 4, 20, 42, 16, "#8a826e", 3))
    bars = " ".join(f"M{x} 60 L{x} {h - 12}" for x in range(52, w - 44, 16))
    p.add(path(bars, "none", INK, 5))
    p.add(path(f"M44 70 L{w - 44} 70 M44 {h - 40} L{w - 44} {h - 40}", "none", INK, 6))
    p.add(path(" ".join(f"M{x - 6} 66 L{x} 52 L{x + 6} 66" for x in range(52, w - 44, 16)), "none", INK, 3))
    return p


DRAWINGS["rake"] = rake
DRAWINGS["painted-bench"] = painted_bench
DRAWINGS["gate"] = gate


def mama(w, h):
    """Tobin's mother: greying hair, a warm rust cardigan over a long skirt."""
    return person(w, h, ("#c0673e", "#9a4c2c"), "#5a4a6a", "#3a2a22", "#a59d96", grey=True, skirt=True)


def papa(w, h):
    """Tobin's father: grey beard, a moss-green jumper, brown trousers."""
    return person(w, h, ("#6f8f4a", "#56733a"), ("#7a5a3c", "#5e4430"), "#2a2a33", "#b8b2aa", beard=True, grey=True)


DRAWINGS["mama"] = mama
DRAWINGS["papa"] = papa


def dusk_veil(w, h):
    """Evening falling over any place: a deep blue veil, darker towards the floor, faded in over a scene."""
    p = Picture(w, h)
    p.add(rect(0, 0, w, h, p.gradient("#1c2447", "#0c1024"), 0, None, 0))
    return p


DRAWINGS["dusk-veil"] = dusk_veil


def thinned(text, scale):
    """A drawing the build grows by `scale` (the people) with every line that much thinner, so its
    outlines are drawn as wide as the hero's, the streets' and the other pictures' (4 pixels)."""
    return re.sub(r'stroke-width="([0-9.]+)"', lambda m: f'stroke-width="{float(m.group(1)) / scale:.3g}"', text)
DRAWINGS["pigeon"] = pigeon
DRAWINGS["computer"] = computer
DRAWINGS["radio"] = radio
DRAWINGS["night-shade"] = night_shade
DRAWINGS["bridge"] = bridge
DRAWINGS["fountain"] = fountain


def main():
    with open(os.path.join(HERE, "..", "sprites.json")) as f:
        sprites = json.load(f)
    missing = [name for name in sprites if name not in DRAWINGS]
    if missing:
        raise SystemExit("no drawing for: " + ", ".join(missing))
    for name, sprite in sprites.items():
        picture = DRAWINGS[name](sprite["width"], sprite["height"])
        text = picture.text()
        if "scale" in sprite:
            text = thinned(text, sprite["scale"])
        with open(os.path.join(HERE, name + ".svg"), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
