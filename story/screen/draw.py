#!/usr/bin/env python3
"""Draws the screen's own pictures: the banknotes of the success panel's money rain and the hearts
of the rating prompt, into story/screen/art/, and declares their sizes in story/screen/sprites.json.

The style is the story's (story/art/draw.py): dark rounded outlines, two-stop gradients lit from
above, a light stroke for the shine. A note is green and teal paper with a pale medallion, shown
flat, turned away and folded in half, so a rain of them does not look stamped out; the hearts are
the reward heart's shape in three shades and sizes. The SVG files are the sources the build
rasterises (cmake/Packs.cmake); running this again overwrites them and the sprites file:

    python3 story/screen/draw.py
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written next to the story's drawings
sys.path.insert(0, os.path.join(HERE, "..", "art"))
from draw import INK, Picture, circle, line, path, rect  # noqa: E402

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


def main():
    art = os.path.join(HERE, "art")
    os.makedirs(art, exist_ok=True)
    sprites = {}

    def put(name, picture, colour):
        with open(os.path.join(art, name + ".svg"), "w") as f:
            f.write(picture.text())
        sprites[name] = {"width": picture.width, "height": picture.height, "color": colour}

    put("banknote-front", banknote_front(), [0.35, 0.72, 0.38, 1])
    put("banknote-tilted", banknote_tilted(), [0.3, 0.66, 0.42, 1])
    put("banknote-folded", banknote_folded(), [0.25, 0.6, 0.3, 1])
    put("heart-red", heart(72, 66, ("#f25a6e", "#c9304a")), [0.92, 0.25, 0.35, 1])
    put("heart-pink", heart(56, 52, ("#ffa3b5", "#e8607e"), sparkle=True), [1, 0.45, 0.55, 1])
    put("heart-rose", heart(44, 40, ("#ff6f91", "#d63a62")), [0.95, 0.35, 0.5, 1])
    with open(os.path.join(HERE, "sprites.json"), "w") as f:
        f.write("{\n" + ",\n".join(f'  "{n}": {json.dumps(s)}' for n, s in sprites.items()) + "\n}\n")


if __name__ == "__main__":
    main()
