#!/usr/bin/env python3
"""Draws each skin's picture for the skin shop's buttons: a head-and-shoulders portrait of the hero
in that skin (its cap, its body's colours, the hero's own face), read from the skins' sources in
story/hero/skins/ and the hero's in story/hero/hero.json, into story/hero/art/<picture>.svg, and
declares their sizes in story/hero/sprites.json. A skin names its picture in its "picture" field.

The shapes are the skins' own pieces (the ones the game's figure is made of), scaled up and cut
at the chest, in the story's flat style (story/art/draw.py): dark rounded outlines and two-stop
gradients lit from above, on a clear ground, so the shop's black tint of a locked skin leaves its
silhouette. The SVG files are the sources the build rasterises
(cmake/Packs.cmake); running this again overwrites them and the sprites file:

    python3 story/hero/draw.py
"""
import glob
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written next to the story's drawings
sys.path.insert(0, os.path.join(HERE, "..", "art"))
from draw import INK, Picture, Sheet, circle, ellipse, line, path, rect  # noqa: E402

WIDTH, HEIGHT = 240, 170  # the button's picture area
SCALE = 0.85              # figure units to pixels
TOP = 196                 # the figure's height shown at the picture's top edge (the cap's crown)
ORDER = ("body", "head", "cap")  # what covers what; trousers and shoes are below the cut


def hex_of(rgb, factor=1.0):
    return "#" + "".join(f"{max(0, min(255, round(c * factor * 255))):02x}" for c in rgb[:3])


def lighter(rgb, amount):
    return [c + (1 - c) * amount for c in rgb[:3]]


def place(x, y):
    return WIDTH / 2 + x * SCALE, (TOP - y) * SCALE


def polygon(points):
    xy = [place(x, y) for x, y in points]
    return "M" + " L".join(f"{x:.1f} {y:.1f}" for x, y in xy) + "Z"


def parts_of(skin, hero):
    """Each part's colour and pieces: a skin's own, the hero's where it says "hero", none where null."""
    parts = {}
    for name in ORDER:
        part = skin["parts"].get(name, "hero")
        if part == "hero":
            part = hero["parts"].get(name)
        if part:
            parts[name] = part
    return parts


def face(p, head):
    """The hero's face over his head piece: eyes, brows, cheeks and a smile about its middle."""
    xs = [x for x, _ in head["points"]]
    ys = [y for _, y in head["points"]]
    cx, cy = place((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2 - 4)
    p.add(ellipse(cx - 10, cy - 2, 3.2, 4.2, INK, None))
    p.add(ellipse(cx + 10, cy - 2, 3.2, 4.2, INK, None))
    p.add(line(cx - 15, cy - 11, cx - 6, cy - 12, INK, 2.5))
    p.add(line(cx + 6, cy - 12, cx + 15, cy - 11, INK, 2.5))
    p.add(circle(cx - 15, cy + 7, 3.5, "#e58a7a", None, 0, 'opacity="0.6"'))
    p.add(circle(cx + 15, cy + 7, 3.5, "#e58a7a", None, 0, 'opacity="0.6"'))
    p.add(path(f"M{cx - 7:.1f} {cy + 10:.1f} Q{cx:.1f} {cy + 16:.1f} {cx + 7:.1f} {cy + 10:.1f}", "none", INK, 2.5))


def portrait(skin, hero):
    p = Picture(WIDTH, HEIGHT)
    parts = parts_of(skin, hero)
    for name in ORDER:
        part = parts.get(name)
        if not part:
            continue
        fill = p.gradient(hex_of(lighter(part["color"], 0.18)), hex_of(part["color"], 0.82))
        for piece in part["pieces"]:
            p.add(path(polygon(piece["points"]), fill, INK, 3.5))
        if name == "head":
            face(p, max(part["pieces"], key=lambda piece: len(piece["points"])))
    return p


def main():
    with open(os.path.join(HERE, "hero.json")) as f:
        hero = json.load(f)
    sheet = Sheet(HERE)
    for source in sorted(glob.glob(os.path.join(HERE, "skins", "*.json"))):
        with open(source) as f:
            skin = json.load(f)
        body = parts_of(skin, hero).get("body")
        sheet.put(skin["picture"], portrait(skin, hero), [round(c, 2) for c in (body or {"color": [1, 1, 1]})["color"][:3]] + [1])
    sheet.save()


if __name__ == "__main__":
    main()
