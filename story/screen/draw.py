#!/usr/bin/env python3
"""Draws the screen's own pictures: the banknotes of the success panel's money rain, the hearts of
the rating prompt, the icons of the menu and the in-level HUD (the settings gear, the level select
opener, the open and the done stage mark, the coin and the energy bolt beside every amount, the
advert play mark, the lock, the rating prompt's stars), into story/screen/art/, and declares their sizes in
story/screen/sprites.json; and the game's logo, which the consent screen shows, as
story/screen/logo/tobin-logo.svg (a picture of the built-in files, not a sprite of the bundle).

The style is the story's (story/art/draw.py): dark rounded outlines, two-stop gradients lit from
above, a light stroke for the shine. A note is green and teal paper with a pale medallion, shown
flat, turned away and folded in half, so a rain of them does not look stamped out; the hearts are
the reward heart's shape in three shades and sizes. The SVG files are the sources the build
rasterises (cmake/Packs.cmake); running this again overwrites them and the sprites file:

    python3 story/screen/draw.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written next to the story's drawings
sys.path.insert(0, os.path.join(HERE, "..", "art"))
from draw import INK, Picture, Sheet, circle, line, path, rect  # noqa: E402

PAPER = ("#6fd39a", "#2f9a6a")
PAPER_BACK = ("#4fb382", "#23795a")
PRINT = "#1f6e4a"  # the note's printed lines
SHINE = "#d4f7e2"
MEDALLION = ("#f1fbe9", "#bfe3b8")


def note_face(p, x, y, w, h, paper=PAPER):
    """A flat note with its top left corner at (x, y): paper, printed border, waves either side of a
    medallion holding a coin mark, and a corner pip at each end."""
    cx, cy = x + w / 2, y + h / 2
    p.add(rect(x, y, w, h, p.gradient(*paper), 8))
    p.add(rect(x + 10, y + 10, w - 20, h - 20, "none", 5, PRINT, 3))
    for side in (-1, 1):
        start = cx + side * 30
        for row in (0, 1):
            yy = cy - 8 + row * 16
            d = f"M{start} {yy}"
            for k in range(3):
                step = side * 10
                d += f" q{step / 2} {-6 if k % 2 == 0 else 6} {step} 0"
            p.add(path(d, "none", "#a6e8c0", 2.5))
    p.add(circle(cx, cy, h * 0.24, p.gradient(*MEDALLION), PRINT, 3))
    r = h * 0.24
    p.add(path(f"M{cx + r * 0.35} {cy - r * 0.45} Q{cx - r * 0.45} {cy - r * 0.6} {cx - r * 0.4} {cy - r * 0.1} "
               f"Q{cx - r * 0.3} {cy + r * 0.1} {cx} {cy + r * 0.05} Q{cx + r * 0.45} {cy + r * 0.15} {cx + r * 0.35} {cy + r * 0.45} "
               f"Q{cx} {cy + r * 0.7} {cx - r * 0.4} {cy + r * 0.45} M{cx} {cy - r * 0.75} L{cx} {cy + r * 0.75}",
               "none", PRINT, 3))
    for px, py in ((x + 21, y + 21), (x + w - 21, y + h - 21)):
        p.add(circle(px, py, 5, "#e9f7df", PRINT, 2.5))
    p.add(path(f"M{x + 5} {y + 24} Q{x + 5} {y + 5} {x + 24} {y + 5}", "none", SHINE, 3))


def banknote_front(w=180, h=90):
    p = Picture(w, h)
    note_face(p, 4, 4, w - 8, h - 8)
    return p


def banknote_tilted(w=180, h=120):
    """The same note turned a little and seen at a slant, its paper edge showing below."""
    p = Picture(w, h)
    p.add('<g transform="translate(90 60) rotate(-12) skewX(-10) scale(0.86) translate(-86 -41)">')
    p.add(rect(2, 8, 172, 82, p.gradient(*PAPER_BACK), 8))  # the edge, seen under the face
    note_face(p, 0, 0, 172, 82)
    p.add("</g>")
    return p


def banknote_folded(w=130, h=100):
    """A note folded once: the front half flat with the medallion, the back half bent away and
    darker, a crease between them."""
    p = Picture(w, h)
    fold = 66
    p.add(path(f"M{fold} 8 L{w - 6} 22 L{w - 6} {h - 20} L{fold} {h - 6}Z", p.gradient(*PAPER_BACK)))
    p.add(path(f"M{fold + 9} 22 L{w - 15} 32 L{w - 15} {h - 30} L{fold + 9} {h - 20}Z", "none", PRINT, 2.5))
    p.add(circle(fold + 30, h / 2, 7, "#cfeede", PRINT, 2.5))
    p.add(path(f"M6 8 L{fold} 8 L{fold} {h - 6} L6 {h - 6}Z", p.gradient(*PAPER)))
    p.add(path(f"M14 18 L{fold - 8} 18 L{fold - 8} {h - 16} L14 {h - 16}Z", "none", PRINT, 3))
    cx, cy = (6 + fold) / 2, h / 2 + 1
    p.add(circle(cx, cy, 16, p.gradient(*MEDALLION), PRINT, 3))
    p.add(path(f"M{cx + 6} {cy - 7} Q{cx - 8} {cy - 10} {cx - 7} {cy - 2} Q{cx - 5} {cy + 2} {cx} {cy + 1} "
               f"Q{cx + 8} {cy + 3} {cx + 6} {cy + 8} Q{cx} {cy + 11} {cx - 7} {cy + 7} M{cx} {cy - 12} L{cx} {cy + 12}",
               "none", PRINT, 2.5))
    p.add(line(fold, 8, fold, h - 6, PRINT, 3))  # the crease
    p.add(path("M11 30 Q11 13 28 13", "none", SHINE, 3))
    return p


# The reward heart's outline, in a box 68 wide and 64 high with its top left corner at the origin.
HEART = "M34 64 Q0 40 0 18 Q0 0 17 0 Q29 0 34 12 Q39 0 51 0 Q68 0 68 18 Q68 40 34 64Z"


def heart(w, h, shades, sparkle=False):
    p = Picture(w, h)
    scale = min((w - 8) / 68, (h - 8) / 64)
    x, y = (w - 68 * scale) / 2, (h - 64 * scale) / 2
    outline = 4 / scale if w >= 60 else 3 / scale  # the same ink width whatever the size
    p.add(f'<g transform="translate({x:.2f} {y:.2f}) scale({scale:.4f})">')
    p.add(path(HEART, p.gradient(*shades), INK, round(outline, 2)))
    p.add(path("M12 16 Q14 8 22 8", "none", "#ffe0e6", round(5 / scale, 2)))
    p.add("</g>")
    if sparkle:
        sx, sy, r = w * 0.72, h * 0.3, 6
        p.add(path(f"M{sx} {sy - r} L{sx + r * 0.3} {sy - r * 0.3} L{sx + r} {sy} L{sx + r * 0.3} {sy + r * 0.3} L{sx} {sy + r} "
                   f"L{sx - r * 0.3} {sy + r * 0.3} L{sx - r} {sy} L{sx - r * 0.3} {sy - r * 0.3}Z", "#fff6f8", INK, 1.5))
    return p


# The icon buttons are the HUD's quiet grey, drawn as a whole button so the picture is the button.
BUTTON = ("#8a8f9c", "#5d6270")
TILE = ("#fdfbf4", "#dcd6c6")
DONE = ("#5ed17f", "#2c9a4f")
GOLD = ("#ffd866", "#e8a92c")


def button_face(p, w, h):
    p.add(rect(4, 4, w - 8, h - 8, p.gradient(*BUTTON), 28))
    p.add(path(f"M16 {h * 0.4} Q16 16 {w * 0.4} 16", "none", "#c9ccd6", 5))


def settings_gear(w=140, h=140):
    """A white gear of eight teeth with a hole, on the grey button."""
    import math
    p = Picture(w, h)
    button_face(p, w, h)
    cx, cy, outer, inner, teeth = w / 2, h / 2, 44, 33, 8
    points = []
    for k in range(teeth):
        a = 2 * math.pi * k / teeth
        for da, r in ((-0.2, inner), (-0.13, outer), (0.13, outer), (0.2, inner)):
            points.append((cx + r * math.cos(a + da), cy + r * math.sin(a + da)))
    d = "M" + " L".join(f"{x:.2f} {y:.2f}" for x, y in points) + "Z"
    d += f" M{cx + 14} {cy} A14 14 0 1 0 {cx - 14} {cy} A14 14 0 1 0 {cx + 14} {cy}Z"
    p.add(path(d, p.gradient("#ffffff", "#e2e4ea"), INK, 4, 'fill-rule="evenodd"'))
    return p


# Digits as strokes in a box 12 wide and 20 high, so they do not hang on a font being installed.
DIGITS = {
    "1": "M2 5 L7 1 L7 20",
    "2": "M1 5 Q2 0 6 0 Q11 0 11 5 Q11 9 1 20 L12 20",
    "3": "M1 3 Q3 0 6 0 Q11 0 11 5 Q11 9 5 9 Q12 9 12 14.5 Q12 20 6 20 Q2 20 0 17",
}


def digit(p, ch, x, y, scale, colour=INK):
    p.add(f'<g transform="translate({x:.2f} {y:.2f}) scale({scale})">')
    p.add(path(DIGITS[ch], "none", colour, round(3.2 / scale * 1.6, 2)))
    p.add("</g>")


def level_select(w=140, h=140):
    """Four tiles of the level grid on the grey button: 1, 2 and 3 open, the fourth a gold star
    still to win."""
    p = Picture(w, h)
    button_face(p, w, h)
    size, gap = 40, 10
    x0, y0 = (w - 2 * size - gap) / 2, (h - 2 * size - gap) / 2
    for i, ch in enumerate(("1", "2", "3", None)):
        x, y = x0 + (i % 2) * (size + gap), y0 + (i // 2) * (size + gap)
        p.add(rect(x, y, size, size, p.gradient(*TILE), 8, INK, 3.5))
        if ch:
            digit(p, ch, x + size / 2 - 6 * 1.3, y + size / 2 - 10 * 1.3, 1.3)
        else:
            star(p, x + size / 2, y + size / 2 + 1, 14)
    return p


def star(p, cx, cy, r, fill=None):
    import math
    pts = []
    for k in range(10):
        a = -math.pi / 2 + math.pi * k / 5
        rr = r if k % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    p.add(path("M" + " L".join(f"{x:.2f} {y:.2f}" for x, y in pts) + "Z", fill or p.gradient(*GOLD), INK, 2.5))


def stage_open(w=64, h=64):
    """An empty ring: the stage still to play."""
    p = Picture(w, h)
    p.add(circle(w / 2, h / 2, 26, "#3a3f4d", INK, 4))
    p.add(circle(w / 2, h / 2, 17, "#262a35", "#aab0bf", 5))
    return p


def stage_done(w=64, h=64):
    """A filled green ring with a white tick: the stage passed."""
    p = Picture(w, h)
    p.add(circle(w / 2, h / 2, 26, p.gradient(*DONE), INK, 4))
    p.add(path("M19 33 L28 42 L45 23", "none", "#ffffff", 7))
    p.add(path("M14 26 Q17 15 28 12", "none", "#b9f3c9", 3))
    return p


def coin(w=64, h=64):
    """A gold coin with a raised rim and a T struck in it: every amount of money shows it."""
    p = Picture(w, h)
    p.add(circle(w / 2, h / 2, 27, p.gradient(*GOLD), INK, 4))
    p.add(circle(w / 2, h / 2, 18, "none", "#b8860b", 3))
    p.add(path(f"M{w / 2 - 9} {h / 2 - 8} L{w / 2 + 9} {h / 2 - 8} M{w / 2} {h / 2 - 8} L{w / 2} {h / 2 + 11}", "none", "#8a5a00", 5))
    p.add(path("M14 24 Q18 14 28 11", "none", "#fff4c2", 3))
    return p


def energy(w=64, h=64):
    """A lightning bolt: the energy a level takes."""
    p = Picture(w, h)
    p.add(path("M37 4 L12 36 L29 36 L24 60 L52 24 L34 24 L41 4Z", p.gradient("#7ee8ff", "#1e9bd7"), INK, 4))
    p.add(path("M33 10 L20 30", "none", "#e4fbff", 3))
    return p


def advert_mark(w=64, h=64):
    """A white play triangle on a dark disc: a button that plays an advert."""
    p = Picture(w, h)
    p.add(circle(w / 2, h / 2, 27, "#2b2233", "#ffffff", 3))
    p.add(path("M25 18 L47 32 L25 46Z", "#ffffff", "#ffffff", 2))
    return p


def lock(w=64, h=64):
    """A padlock: a level or a skin not open yet."""
    p = Picture(w, h)
    p.add(path("M20 30 L20 22 Q20 8 32 8 Q44 8 44 22 L44 30", "none", INK, 9))
    p.add(path("M20 30 L20 22 Q20 8 32 8 Q44 8 44 22 L44 30", "none", "#c7ccd6", 4))
    p.add(rect(12, 28, 40, 30, p.gradient("#ffd36b", "#d99a1c"), 6, INK, 4))
    p.add(circle(32, 41, 4, INK, "none"))
    p.add(path("M32 43 L32 50", "none", INK, 4))
    return p


def badge_dot(w=48, h=48):
    """A red dot with a white rim: something new behind the button it sits on."""
    p = Picture(w, h)
    p.add(circle(w / 2, h / 2, 19, p.gradient("#ff6b6b", "#d63031"), "#ffffff", 4))
    return p


def rating_star(w=150, h=150, lit=True):
    """A five-pointed star for the rating prompt: gold once chosen, a dim outline before."""
    p = Picture(w, h)
    star(p, w / 2, h / 2 + 6, 66, None if lit else "#4a5060")
    if lit:
        p.add(path(f"M{w / 2 - 18} {h / 2 - 30} L{w / 2 - 4} {h / 2 - 52}", "none", "#fff4c2", 5))
    return p


LOGO = ("#ffb347", "#f0703c")  # the emblem's warm orange


def logo_letter(p, ch, x, y, colour):
    """The logo's letters as thick strokes in a box 40 wide and 64 high (top left at x, y)."""
    shapes = {
        "T": f"M{x} {y + 4} L{x + 44} {y + 4} M{x + 22} {y + 4} L{x + 22} {y + 64}",
        "o": f"M{x + 20} {y + 26} A18 19 0 1 0 {x + 20.01} {y + 26}",
        "b": f"M{x + 2} {y} L{x + 2} {y + 64} M{x + 2} {y + 45} A18 19 0 1 0 {x + 2.01} {y + 44}",
        "i": f"M{x + 6} {y + 28} L{x + 6} {y + 64}",
        "n": f"M{x + 2} {y + 64} L{x + 2} {y + 28} M{x + 2} {y + 44} Q{x + 2} {y + 27} {x + 19} {y + 27} Q{x + 36} {y + 27} {x + 36} {y + 44} L{x + 36} {y + 64}",
    }
    p.add(path(shapes[ch], "none", INK, 17))
    p.add(path(shapes[ch], "none", colour, 9))
    if ch == "i":
        p.add(circle(x + 6, y + 12, 6.5, colour, INK, 4))


def logo(w=432, h=468):
    """The word "Tobin" under a small emblem: a round orange badge with a speech bubble holding a
    question mark, the game being a story of answers."""
    p = Picture(w, h)
    cx, cy = w / 2, 150
    p.add(circle(cx, cy, 112, p.gradient(*LOGO), INK, 6))
    p.add(path(f"M{cx - 102} {cy - 20} Q{cx - 90} {cy - 95} {cx - 20} {cy - 104}", "none", "#ffd8a8", 8))
    p.add(path(f"M{cx - 62} {cy - 50} Q{cx - 62} {cy - 70} {cx - 42} {cy - 70} L{cx + 42} {cy - 70} Q{cx + 62} {cy - 70} {cx + 62} {cy - 50} "
               f"L{cx + 62} {cy + 20} Q{cx + 62} {cy + 40} {cx + 42} {cy + 40} L{cx - 10} {cy + 40} L{cx - 36} {cy + 66} L{cx - 32} {cy + 40} "
               f"L{cx - 42} {cy + 40} Q{cx - 62} {cy + 40} {cx - 62} {cy + 20}Z", "#fffaf0", INK, 5))
    p.add(path(f"M{cx - 18} {cy - 36} Q{cx - 18} {cy - 54} {cx} {cy - 54} Q{cx + 18} {cy - 54} {cx + 18} {cy - 38} "
               f"Q{cx + 18} {cy - 26} {cx} {cy - 18} L{cx} {cy - 2}", "none", "#f0703c", 9))
    p.add(circle(cx, cy + 16, 6, "#f0703c", "none"))
    letters = (("T", 44), ("o", 40), ("b", 40), ("i", 12), ("n", 38))
    gap = 14
    width = sum(lw for _, lw in letters) + gap * (len(letters) - 1)
    x, y = (w - width) / 2, 330
    for ch, lw in letters:
        logo_letter(p, ch, x, y, "#f58a3f")
        x += lw + gap
    return p


def main():
    sheet = Sheet(HERE)
    put = sheet.put
    put("banknote-front", banknote_front(), [0.35, 0.72, 0.38, 1])
    put("banknote-tilted", banknote_tilted(), [0.3, 0.66, 0.42, 1])
    put("banknote-folded", banknote_folded(), [0.25, 0.6, 0.3, 1])
    put("heart-red", heart(72, 66, ("#f25a6e", "#c9304a")), [0.92, 0.25, 0.35, 1])
    put("heart-pink", heart(56, 52, ("#ffa3b5", "#e8607e"), sparkle=True), [1, 0.45, 0.55, 1])
    put("heart-rose", heart(44, 40, ("#ff6f91", "#d63a62")), [0.95, 0.35, 0.5, 1])
    put("settings-gear", settings_gear(), [0.45, 0.47, 0.52, 1])
    put("level-select", level_select(), [0.45, 0.47, 0.52, 1])
    put("stage-open", stage_open(), [0.45, 0.47, 0.52, 1])
    put("stage-done", stage_done(), [0.2, 0.75, 0.35, 1])
    put("coin", coin(), [1, 0.8, 0.25, 1])
    put("energy", energy(), [0.3, 0.75, 0.95, 1])
    put("advert-mark", advert_mark(), [0.17, 0.13, 0.2, 1])
    put("lock", lock(), [0.85, 0.65, 0.2, 1])
    put("badge-dot", badge_dot(), [0.9, 0.25, 0.25, 1])
    put("star-lit", rating_star(), [1, 0.8, 0.25, 1])
    put("star-dim", rating_star(lit=False), [0.29, 0.31, 0.38, 1])
    sheet.save()
    os.makedirs(os.path.join(HERE, "logo"), exist_ok=True)
    with open(os.path.join(HERE, "logo", "tobin-logo.svg"), "w") as f:
        f.write(logo().text())


if __name__ == "__main__":
    main()
