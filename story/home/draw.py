#!/usr/bin/env python3
"""Draws the home's pictures: every look of every home object, the objects' button icons and the map
button's two faces, into story/home/art/, and declares their sizes in story/home/sprites.json.

The pieces and the flat style are the story's own (story/art/draw.py): dark rounded outlines,
two-stop gradients lit from above, a soft ground shadow. Each object's looks get visibly better in
upgrade order: worn and broken, mended, painted, then dressed up (a lamp, flowers, lights). An
object's icon is its second look on a pale card, its finished icon the last look on a gold card
with a star. The SVG files are the sources the build rasterises (cmake/Packs.cmake); running this
again overwrites them and the sprites file:

    python3 story/home/draw.py
"""
import random
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written next to the story's drawings
sys.path.insert(0, os.path.join(HERE, "..", "art"))
from draw import INK, Picture, Sheet, circle, ellipse, line, path, rect, shadow  # noqa: E402

WOOD = ("#c98d55", "#a36d3c")
OLD_WOOD = ("#9c8a78", "#7a6a5a")
METAL = ("#8b93a3", "#646b7a")
GOLD = ("#f6d365", "#e0a93a")


def tone(p, level, fresh, worn=OLD_WOOD):
    return p.gradient(*(worn if level == 0 else fresh))


def sparkle(p, x, y, r=8):
    p.add(path(f"M{x} {y - r} L{x + r * 0.3} {y - r * 0.3} L{x + r} {y} L{x + r * 0.3} {y + r * 0.3} L{x} {y + r} "
               f"L{x - r * 0.3} {y + r * 0.3} L{x - r} {y} L{x - r * 0.3} {y - r * 0.3}Z", "#fff4b0", INK, 2))


def crack(p, x, y, h):
    p.add(path(f"M{x} {y} L{x + 5} {y + h * 0.4} L{x - 3} {y + h * 0.7} L{x + 4} {y + h}", "none", INK, 2.5))


def flowers(p, x, y, count, colours=("#e0566e", "#f0c040", "#9b6ed0")):
    for i in range(count):
        cx = x + i * 16
        p.add(line(cx, y, cx, y + 16, "#3f7a3a", 3))
        p.add(circle(cx, y, 6, colours[i % len(colours)], INK, 2))


# ---------------------------------------------------------------------------------------------
# Map 1: the street corner


def bench(level, w=200, h=150):
    p = Picture(w, h)
    p.add(shadow(100, 142, 92, 7))
    wood = tone(p, level, ("#4f8fc0", "#35699a") if level >= 2 else WOOD)
    p.add(rect(30, 96, 14, 46, "#3b3a48"))
    p.add(rect(156, 96, 14, 46 if level else 30, "#3b3a48"))  # a short leg until it is mended
    p.add(rect(16, 84, 168, 18, wood, 5))
    slats = (34, 58) if level else (58,)
    for y in slats:
        p.add(rect(20, y, 160, 18, wood, 5))
    if level == 0:
        p.add(path("M20 34 L70 30 L66 48 L20 52Z", wood))  # a broken slat hanging
        crack(p, 110, 86, 14)
    p.add(rect(30, 50, 10, 40, "#3b3a48", 3, INK, 3))
    p.add(rect(160, 50, 10, 40, "#3b3a48", 3, INK, 3))
    if level >= 3:
        p.add(rect(92, 4, 16, 30, "#f7f0c8", 4))
        flowers(p, 130, 10, 3)
    if level >= 2:
        p.add(rect(84, 62, 32, 10, "#f3efe6", 2, INK, 2))  # a name plate
    return p


def street_lamp(level, w=120, h=260):
    p = Picture(w, h)
    p.add(shadow(60, 252, 40, 6))
    pole = p.gradient(*(("#3e5f4a", "#2b4535") if level >= 2 else METAL))
    p.add(rect(44, 236, 32, 16, pole, 4))
    p.add(rect(54, 70, 12, 170, pole, 4))
    if level == 0:
        p.add(path("M60 70 L92 46 L98 54 L66 78Z", pole))  # bent arm, no glass
        p.add(path("M84 52 L100 70", "none", INK, 3))
        return p
    if level >= 2:
        p.add(circle(60, 150, 10, GOLD[0]))
        p.add(ellipse(60, 50, 56, 56, p.glow("#fff3a0", "#fff3a0", 0.7), None))
    p.add(path("M38 70 L82 70 L74 30 L46 30Z", "#fff3a0" if level >= 2 else "#dfe6ee"))
    p.add(path("M36 30 L84 30 L60 12Z", pole))
    if level >= 3:
        p.add(path("M20 110 Q60 140 100 110", "none", "#3f7a3a", 5))
        flowers(p, 28, 118, 5)
    return p


def food_stall(level, w=220, h=200):
    p = Picture(w, h)
    p.add(shadow(110, 192, 100, 7))
    body = tone(p, level, WOOD)
    p.add(rect(20, 100, 180, 88, body, 6))
    p.add(rect(28, 88, 164, 14, "#e9e2d0" if level else "#b9b2a0", 3))
    if level == 0:
        p.add(path("M20 40 L200 40 L186 60 L34 56Z", "#a8a39a"))  # a torn sheet for a roof
        p.add(line(24, 40, 24, 100, INK, 4))
        p.add(line(196, 40, 196, 100, INK, 4))
        crack(p, 70, 120, 40)
        return p
    stripes = ("#d94f43", "#f3efe6") if level == 1 else ("#e0a93a", "#f3efe6")
    for i in range(8):
        p.add(path(f"M{14 + i * 24} 20 L{38 + i * 24} 20 L{38 + i * 24} 62 Q{26 + i * 24} 74 {14 + i * 24} 62Z", stripes[i % 2]))
    p.add(line(24, 62, 24, 100, INK, 4))
    p.add(line(196, 62, 196, 100, INK, 4))
    for x, c in ((56, "#e0566e"), (92, "#f0c040"), (128, "#7fbf5a")):
        p.add(circle(x, 82, 10, c, INK, 3))
    if level >= 2:
        p.add(rect(70, 120, 80, 30, "#f3efe6", 4, INK, 3))
        p.add(line(82, 135, 138, 135, "#d94f43", 4))
        for x in (20, 60, 100, 140, 180):
            p.add(circle(x + 10, 16, 5, "#fff3a0", INK, 2))
    return p


def wall_mural(level, w=240, h=180):
    p = Picture(w, h)
    p.add(rect(6, 6, 228, 168, p.gradient("#c9b8a6", "#a99886"), 4))
    for y in (48, 92, 136):
        p.add(line(8, y, 232, y, "#8c7b6a", 2))
    if level == 0:
        p.add(path("M30 60 Q40 30 70 50 L60 80Z", "#6c6c7a", None))  # scribbles
        p.add(path("M150 110 L200 90 M160 130 L210 120", "none", "#4a4a58", 5))
        crack(p, 120, 20, 60)
        return p
    p.add(rect(24, 22, 192, 136, p.gradient("#9fd3f0", "#e3f4fb"), 6))
    p.add(circle(178, 54, 18, GOLD[0]))
    p.add(path("M24 128 Q80 70 130 118 Q170 84 216 120 L216 158 L24 158Z", p.gradient("#7fbf5a", "#4f8f3a")))
    if level >= 2:
        p.add(path("M60 104 L60 76 L80 62 L100 76 L100 104Z", "#e0566e"))
        p.add(rect(74, 86, 12, 18, "#f3efe6", 1, INK, 2))
        for x in (112, 128, 144):
            p.add(path(f"M{x} 50 q6 -6 12 0", "none", INK, 2.5))  # birds
    return p


# ---------------------------------------------------------------------------------------------
# Map 2: the workshop


def workbench(level, w=220, h=150):
    p = Picture(w, h)
    p.add(shadow(110, 142, 100, 7))
    top = tone(p, level, WOOD)
    p.add(rect(14, 56, 192, 20, top, 4))
    for x in (24, 180):
        p.add(rect(x, 74, 16, 66, "#6a4a32"))
    if level == 0:
        crack(p, 90, 58, 16)
        p.add(path("M150 40 L176 56 L146 56Z", "#8b93a3"))  # a lone rusty offcut
        return p
    p.add(rect(40, 104, 140, 12, top, 3))
    p.add(rect(40, 30, 26, 26, "#d94f43", 3))  # a toolbox
    p.add(line(86, 54, 124, 26, "#6a4a32", 6))
    p.add(rect(118, 20, 18, 12, METAL[0], 2, INK, 3))  # hammer
    if level >= 2:
        p.add(rect(150, 4, 50, 50, "#f3efe6", 3))  # a pegboard of tools
        p.add(line(160, 14, 160, 44, METAL[1], 4))
        p.add(line(176, 14, 176, 44, "#d94f43", 4))
        p.add(line(190, 14, 190, 44, "#4f8fc0", 4))
        p.add(rect(60, 112, 100, 26, "#9c6b3e", 3))
    return p


def sofa(level, w=220, h=150):
    p = Picture(w, h)
    p.add(shadow(110, 142, 100, 7))
    cloth = p.gradient(*(("#8a7f88", "#6a606a") if level == 0 else ("#8a5aa8", "#6a3f88") if level == 1 else ("#3fa3a0", "#2b7c7a")))
    p.add(rect(30, 24, 160, 70, cloth, 16))
    p.add(rect(14, 60, 38, 70, cloth, 12))
    p.add(rect(168, 60, 38, 70, cloth, 12))
    p.add(rect(46, 82, 128, 44, cloth, 8))
    if level == 0:
        p.add(path("M70 40 L90 70 L80 72 L64 46Z", "#e9e2d0", INK, 2))  # torn
        p.add(ellipse(140, 100, 14, 6, "#e9e2d0", INK, 2))
    else:
        p.add(line(110, 86, 110, 124, INK, 3))
    for x in (28, 184):
        p.add(rect(x, 128, 10, 14, "#3b3a48", 2, INK, 3))
    if level >= 2:
        p.add(rect(60, 44, 36, 30, "#f0c040", 8, INK, 3))  # cushions
        p.add(rect(124, 44, 36, 30, "#e0566e", 8, INK, 3))
    return p


def radio(level, w=140, h=120):
    p = Picture(w, h)
    p.add(shadow(70, 114, 60, 5))
    case = tone(p, level, ("#d94f43", "#b0362e") if level >= 2 else WOOD)
    p.add(rect(12, 30, 116, 80, case, 12))
    p.add(circle(46, 70, 24, "#3b3a48" if level == 0 else "#e9e2d0"))
    for r in (16, 8):
        p.add(circle(46, 70, r, "none", INK, 2))
    p.add(rect(80, 48, 36, 14, "#f3efe6" if level else "#9c9c9c", 2, INK, 3))
    p.add(circle(88, 84, 7, "#3b3a48"))
    p.add(circle(108, 84, 7, "#3b3a48"))
    p.add(line(104, 30, 124 if level else 112, 4 if level else 14, INK, 4))  # aerial, snapped when worn
    if level == 0:
        crack(p, 30, 36, 24)
    if level >= 2:
        for i, (x, y) in enumerate(((12, 16), (26, 6), (40, 14))):
            p.add(path(f"M{x} {y} q4 -8 8 0", "none", "#4f8fc0", 3))  # music
    return p


def shelf(level, w=160, h=200):
    p = Picture(w, h)
    p.add(shadow(80, 194, 70, 6))
    wood = tone(p, level, WOOD)
    p.add(rect(14, 10, 12, 182, wood, 3))
    p.add(rect(134, 10, 12, 182, wood, 3))
    boards = (60, 120, 180) if level else (120, 180)
    for y in boards:
        p.add(rect(10, y, 140, 12, wood, 3))
    if level == 0:
        p.add(path("M26 60 L134 76 L134 86 L26 70Z", wood))  # a fallen board
        return p
    colours = ("#d94f43", "#4f8fc0", "#7fbf5a", "#f0c040", "#8a5aa8")
    for i in range(5 if level == 1 else 7):
        p.add(rect(30 + i * 14, 84 if i < 5 else 24, 12, 36, colours[i % 5], 2, INK, 2))
    if level >= 2:
        p.add(circle(110, 160, 16, "#e9e2d0"))  # a jar and a pot plant
        p.add(rect(36, 150, 28, 30, "#c4553a", 4))
        flowers(p, 42, 138, 2)
    return p


def bicycle(level, w=220, h=140):
    p = Picture(w, h)
    p.add(shadow(110, 134, 100, 6))
    frame = "#8b93a3" if level == 0 else "#2f9a5a"
    for x in (50, 170):
        p.add(circle(x, 96, 36, "none", INK, 6))
        p.add(circle(x, 96, 36, "none", "#3b3a48" if level else "#9c9c9c", 3))
        if level:
            p.add(circle(x, 96, 4, INK))
    if level == 0:
        p.add(path("M134 96 Q170 70 206 96", "none", INK, 5))  # a buckled rim
    p.add(path("M50 96 L92 50 L150 50 L170 96 M92 50 L112 96 L150 50", "none", frame, 7))
    p.add(path("M84 40 L104 40", "none", INK, 6))  # saddle
    p.add(path("M150 50 L146 30 L164 26", "none", INK, 5))
    if level >= 1 and h:
        p.add(rect(160, 8, 34, 22, "#c4553a", 4, INK, 3))  # a basket
    return p


# ---------------------------------------------------------------------------------------------
# Map 3: the flat


def bed(level, w=240, h=150):
    p = Picture(w, h)
    p.add(shadow(120, 142, 110, 7))
    p.add(rect(14, 20, 24, 120, tone(p, level, WOOD), 4))
    if level == 0:
        p.add(rect(30, 92, 200, 30, "#9c968c", 6))  # a mattress on the floor
        p.add(ellipse(70, 88, 26, 10, "#c9c3b8"))
        return p
    p.add(rect(30, 76, 196, 40, "#e9e2d0", 6))
    cover = ("#4f8fc0", "#35699a") if level == 1 else ("#e0566e", "#b0405a") if level == 2 else ("#8a5aa8", "#6a3f88")
    p.add(rect(80, 66, 150, 52, p.gradient(*cover), 8))
    p.add(rect(40, 60, 40, 24, "#f3efe6", 8, INK, 3))
    p.add(rect(26, 110, 200, 14, tone(p, level, WOOD), 3))
    for x in (30, 214):
        p.add(rect(x, 122, 12, 20, "#6a4a32", 2, INK, 3))
    if level >= 2:
        for x in range(96, 224, 24):
            p.add(circle(x, 92, 5, "#f3efe6", None))
    if level >= 3:
        p.add(rect(198, 16, 34, 38, "#6a4a32", 3))  # a bedside lamp
        p.add(path("M200 16 L230 16 L224 0 L206 0Z", "#fff3a0"))
    return p


def kitchen(level, w=240, h=180):
    p = Picture(w, h)
    p.add(shadow(120, 172, 110, 6))
    unit = tone(p, level, ("#f3efe6", "#d9d2c0") if level >= 2 else ("#9fb7c9", "#7f97a9"))
    p.add(rect(10, 96, 220, 76, unit, 4))
    p.add(rect(6, 86, 228, 14, "#8c7b6a" if level < 2 else "#3b3a48", 3))
    p.add(rect(30, 66, 40, 22, METAL[0], 3))  # a cooker top
    for x in (40, 60):
        p.add(circle(x, 76, 6, "#3b3a48", INK, 2))
    if level == 0:
        p.add(path("M120 100 L160 170", "none", INK, 3))
        p.add(rect(130, 112, 30, 40, "#7a6a5a", 2))  # a missing door
        return p
    for x in (24, 96, 168):
        p.add(rect(x, 108, 56, 56, "none", 3, INK, 3))
        p.add(circle(x + 46, 136, 4, INK))
    p.add(path("M150 86 L150 62 Q150 52 160 52 L170 52", "none", METAL[1], 5))  # a tap
    if level >= 2:
        p.add(rect(20, 6, 200, 40, p.gradient("#f3efe6", "#e0d8c4"), 4))  # wall cupboards
        p.add(line(120, 6, 120, 46, INK, 3))
        p.add(path("M190 86 L190 70 Q204 60 218 70 L218 86Z", "#d94f43"))  # a kettle
    return p


def table(level, w=200, h=150):
    p = Picture(w, h)
    p.add(shadow(100, 142, 90, 6))
    top = tone(p, level, WOOD)
    p.add(rect(10, 60, 180, 16, top, 4))
    p.add(rect(26, 74, 12, 68, "#6a4a32"))
    p.add(rect(162, 74, 12, 68 if level else 50, "#6a4a32"))
    if level == 0:
        p.add(rect(150, 124, 34, 18, "#a8a39a", 2))  # propped on a crate
        return p
    p.add(rect(20, 46, 160, 16, "#f3efe6" if level == 1 else "#d94f43", 3, INK, 3))  # a cloth
    p.add(rect(60, 26, 22, 22, "#e9e2d0", 4, INK, 3))
    if level >= 2:
        p.add(rect(112, 14, 18, 34, "#4f8fc0", 4))  # a vase of flowers
        flowers(p, 106, 4, 3)
        p.add(ellipse(150, 44, 18, 6, "#f3efe6", INK, 2))
    return p


def wardrobe(level, w=150, h=240):
    p = Picture(w, h)
    p.add(shadow(75, 234, 66, 6))
    wood = tone(p, level, ("#6aa0c0", "#4a7fa0") if level >= 2 else WOOD)
    p.add(rect(14, 20, 122, 208, wood, 6))
    if level == 0:
        p.add(path("M75 24 L134 40 L134 226 L75 226Z", "#5a4a3a"))  # a door off its hinge
        p.add(line(20, 60, 70, 60, INK, 3))
        return p
    p.add(line(75, 22, 75, 226, INK, 4))
    for x in (64, 86):
        p.add(circle(x, 124, 5, GOLD[1], INK, 2))
    if level >= 2:
        p.add(rect(26, 40, 38, 60, "#f3efe6", 4, INK, 3))
        p.add(rect(86, 40, 38, 60, "#f3efe6", 4, INK, 3))
        p.add(rect(6, 10, 138, 14, "#3b3a48", 3))
        p.add(rect(40, 0, 30, 12, "#d94f43", 3, INK, 2))  # a hat box
    return p


def plant(level, w=120, h=170):
    p = Picture(w, h)
    p.add(shadow(60, 164, 40, 5))
    pot = "#a8a39a" if level == 0 else "#c4553a" if level == 1 else "#4f8fc0"
    p.add(path("M30 118 L90 118 L82 162 L38 162Z", pot))
    if level == 0:
        p.add(path("M60 118 Q56 96 70 86 M60 112 Q48 100 40 104", "none", "#8a7a4a", 4))  # wilted
        crack(p, 46, 122, 30)
        return p
    leaves = 3 if level == 1 else 6
    green = p.gradient("#7fbf5a", "#3f7a3a")
    for i in range(leaves):
        turn = (i - (leaves - 1) / 2) * (60 / max(1, leaves - 1)) * 1.4
        p.add(ellipse(60, 84, 12, 34, green, INK, 3, f'transform="rotate({turn:.0f} 60 118)"'))
    if level >= 2:
        flowers(p, 36, 24, 4)
    return p


def window(level, w=180, h=200):
    p = Picture(w, h)
    p.add(rect(10, 10, 160, 170, "#e9e2d0" if level else "#a8a39a", 6))
    sky = p.gradient("#9fd3f0", "#e3f4fb") if level else p.gradient("#8a9aa8", "#b0bcc6")
    p.add(rect(24, 24, 132, 142, sky, 3))
    p.add(line(90, 24, 90, 166, INK, 5))
    p.add(line(24, 95, 156, 95, INK, 5))
    if level == 0:
        p.add(path("M100 30 L120 60 L104 70 L132 90", "none", INK, 3))  # a cracked pane
        p.add(rect(28, 100, 58, 60, "#c9a24a", 2, INK, 3))  # boarded
        return p
    p.add(circle(130, 56, 14, GOLD[0], None))
    if level >= 2:
        for x, d in ((8, 1), (172, -1)):  # curtains
            p.add(path(f"M{x} 6 L{x + d * 30} 6 Q{x + d * 14} 90 {x + d * 30} 180 L{x} 180Z", "#d94f43"))
        p.add(rect(0, 2, 180, 10, "#6a4a32", 3))
    if level >= 3:
        p.add(rect(14, 176, 152, 22, "#c4553a", 4))  # a window box
        flowers(p, 30, 166, 8)
    return p


# ---------------------------------------------------------------------------------------------
# Buttons


def card(look, size, fill, finished):
    """An object's look centred on a rounded card `size` square; a star in the corner when finished."""
    p = Picture(size, size)
    p.add(rect(4, 4, size - 8, size - 8, p.gradient(*fill), 22))
    inner = look.text().split("\n", 1)[1].rsplit("</svg>", 1)[0].replace('id="g', 'id="in').replace("url(#g", "url(#in")
    margin = 14
    p.add(f'<svg x="{margin}" y="{margin}" width="{size - 2 * margin}" height="{size - 2 * margin}" '
          f'viewBox="0 0 {look.width} {look.height}" preserveAspectRatio="xMidYMid meet">{inner}</svg>')
    if finished:
        p.add(path("M118 8 L125 24 L142 25 L129 36 L133 52 L118 43 L103 52 L107 36 L94 25 L111 24Z", GOLD[0], INK, 3))
    return p


def map_button(advert, w=420, h=180):
    p = Picture(w, h)
    fill = ("#f5b642", "#e0902a") if advert else ("#4fc06a", "#2f9a4a")
    p.add(rect(6, 6, w - 12, h - 12, p.gradient(*fill), 36))
    if advert:
        p.add(rect(150, 40, 120, 84, "#3b3a48", 10))
        p.add(path("M194 62 L194 102 L228 82Z", "#f3efe6", INK, 3))
    else:
        # The coin, the price a tap takes (BtnUpgradeMap's fixed 200), and the arrow to the next map.
        p.add(circle(86, 90, 36, p.gradient(*GOLD)))
        p.add(circle(86, 90, 25, "none", "#b07a1c", 4))
        for k, ch in enumerate("200"):
            x = 136 + k * 50
            for colour, width in ((INK, 12), ("#f3efe6", 5)):
                p.add(f'<g transform="translate({x} 58) scale(3.2)">')
                p.add(path(PRICE_DIGITS[ch], "none", colour, round(width / 3.2, 2)))
                p.add("</g>")
        p.add(path("M300 90 L350 90 M332 68 L356 90 L332 112", "none", "#f3efe6", 14))
        p.add(path("M300 90 L350 90 M332 68 L356 90 L332 112", "none", INK, 4))
    return p


# The map button's price in strokes, in a box 12 wide and 20 high.
PRICE_DIGITS = {
    "2": "M1 5 Q2 0 6 0 Q11 0 11 5 Q11 9 1 20 L12 20",
    "0": "M6 0 Q12 0 12 10 Q12 20 6 20 Q0 20 0 10 Q0 0 6 0Z",
}


# name -> (drawing, number of looks); the looks are NAME-1 ... NAME-N, the icons NAME-icon, NAME-max.
OBJECTS = {
    "bench": (bench, 3), "street-lamp": (street_lamp, 3), "food-stall": (food_stall, 3), "wall-mural": (wall_mural, 3),
    "workbench": (workbench, 3), "sofa": (sofa, 3), "radio": (radio, 3), "shelf": (shelf, 3), "bicycle": (bicycle, 2),
    "bed": (bed, 4), "kitchen": (kitchen, 3), "table": (table, 3), "wardrobe": (wardrobe, 3), "plant": (plant, 3),
    "window": (window, 4),
}
ICON = 140
PALE = ("#f3efe6", "#e0d8c4")

GROUND_W, GROUND_H = 600, 1120
WALL = 300  # the wall across the top of each map's ground; the floor runs below it


def ground(kind):
    """The floor each map's objects stand on, with a wall across its top: drawn behind them."""
    p = Picture(GROUND_W, GROUND_H)
    rnd = random.Random(kind)
    if kind == "yard":
        p.add(rect(0, 0, GROUND_W, WALL, p.gradient("#c7664f", "#a9503d"), 0, None))
        for row, y in enumerate(range(0, WALL, 30)):
            for x in range(-60 if row % 2 else -30, GROUND_W, 60):
                p.add(rect(x + 2, y + 2, 56, 26, "none", 2, "#7a3a2c", 2))
        p.add(rect(380, 90, 140, 210, "#5a4a6a", 6, INK, 5))  # a back door
        p.add(circle(500, 200, 7, "#f0c040", INK, 2))
        p.add(rect(0, WALL, GROUND_W, GROUND_H - WALL, p.gradient("#b9b3a6", "#9c968a"), 0, None))
        for y in range(WALL + 10, GROUND_H, 46):
            for x in range(-20 + (y // 46 % 2) * 24, GROUND_W, 48):
                p.add(ellipse(x + rnd.randint(-3, 3), y, 21, 17, "#aaa498", "#8a8478", 2))
        for x, y in ((60, 700), (520, 880), (110, 1040), (470, 520)):
            for dx in (-14, 0, 14):
                p.add(path(f"M{x + dx} {y} Q{x + dx + 4} {y - 26} {x + dx + 10} {y - 34}", "none", "#5c9a45", 4))
    elif kind == "garage":
        p.add(rect(0, 0, GROUND_W, WALL, p.gradient("#8d98a6", "#6f7986"), 0, None))
        for x in range(0, GROUND_W, 24):
            p.add(line(x, 0, x, WALL, "#5c6572", 3))
        p.add(rect(60, 60, 260, 170, "#c89b63", 6, INK, 5))  # pegboard
        for x in range(80, 310, 26):
            for y in range(80, 220, 26):
                p.add(circle(x, y, 3, "#7a5a32", None))
        p.add(path("M120 100 L140 180 M200 95 L200 185 M260 110 L240 175", "none", INK, 8))
        p.add(rect(0, WALL, GROUND_W, GROUND_H - WALL, p.gradient("#a7a9ab", "#8b8d90"), 0, None))
        for x, y, r in ((150, 640, 60), (460, 900, 44), (330, 1020, 30)):
            p.add(ellipse(x, y, r, r * 0.45, "#6d6f72", None, 0, 'opacity="0.5"'))
        for y in (WALL + 60, GROUND_H - 60):
            p.add(rect(20, y, GROUND_W - 40, 12, "#e8c547", 2, None))
        for y in range(WALL + 160, GROUND_H - 80, 200):
            p.add(line(0, y, GROUND_W, y, "#00000022", 3))
    else:  # flat
        p.add(rect(0, 0, GROUND_W, WALL, p.gradient("#f1dfb8", "#e2c995"), 0, None))
        for x in range(20, GROUND_W, 60):
            p.add(line(x, 0, x, WALL, "#d4b97f", 6))
        p.add(rect(120, 60, 150, 110, "#fdfbf5", 4, INK, 5))  # a framed picture
        p.add(path("M135 155 L180 110 L215 140 L240 120 L255 155Z", "#7fb069", INK, 3))
        p.add(rect(0, WALL - 24, GROUND_W, 24, "#f8f4ea", 0, INK, 4))  # skirting
        p.add(rect(0, WALL, GROUND_W, GROUND_H - WALL, p.gradient("#c58c58", "#a9713f"), 0, None))
        for y in range(WALL + 50, GROUND_H, 50):
            p.add(line(0, y, GROUND_W, y, "#00000030", 3))
            off = rnd.randint(0, 200)
            for x in range(off, GROUND_W, 240):
                p.add(line(x, y - 50, x, y, "#00000024", 3))
        p.add(rect(150, 560, 300, 360, "#b04a5a", 30, INK, 5))  # rug
        p.add(rect(175, 585, 250, 310, "none", 22, "#f0c040", 5))
    p.add(rect(0, 0, GROUND_W, GROUND_H, "none", 0, INK, 6))
    return p


def main():
    sheet = Sheet(HERE)
    put = sheet.put
    for name, (draw, count) in OBJECTS.items():
        looks = [draw(level) for level in range(count)]
        for level, look in enumerate(looks):
            put(f"{name}-{level + 1}", look, [round(0.6 + 0.1 * level, 2), round(0.5 + 0.1 * level, 2), 0.4, 1])
        put(f"{name}-icon", card(looks[min(1, count - 1)], ICON, PALE, False), [0.95, 0.93, 0.9, 1])
        put(f"{name}-max", card(looks[-1], ICON, GOLD, True), [0.96, 0.83, 0.4, 1])
    for kind, colour in (("yard", [0.7, 0.68, 0.63, 1]), ("garage", [0.6, 0.61, 0.62, 1]), ("flat", [0.75, 0.55, 0.35, 1])):
        put(f"ground-{kind}", ground(kind), colour)
    put("map-upgrade-money", map_button(False), [0.2, 0.75, 0.35, 1])
    put("map-upgrade-advert", map_button(True), [0.95, 0.65, 0.15, 1])
    sheet.save()


if __name__ == "__main__":
    main()
