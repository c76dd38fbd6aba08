#!/usr/bin/env python3
"""Makes the colouring game's ten line pictures and their paintable regions from one description.

Run by hand after changing a picture: writes content/art/paint-<name>.svg (dark outlines, open areas
transparent) and resources/Minigames/Paint/regions.json (for each picture, the outline of every
closed area as a polygon in picture pixels, y down), so that the colliders always match the lines.
"""
import json
import math
import os

W, H = 1000, 860
INK = "#2e3350"
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))


def circle(cx, cy, r, n=40):
    return ellipse(cx, cy, r, r, n)


def ellipse(cx, cy, rx, ry, n=40, rot=0):
    c, s = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    pts = []
    for k in range(n):
        a = 2 * math.pi * k / n
        x, y = rx * math.cos(a), ry * math.sin(a)
        pts.append((cx + x * c - y * s, cy + x * s + y * c))
    return pts


def rect(x, y, w, h):
    return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]


def petal_ring(cx, cy, r, pr, count):
    return [circle(cx + r * math.cos(2 * math.pi * k / count), cy + r * math.sin(2 * math.pi * k / count), pr, 28)
            for k in range(count)]


def star(cx, cy, ro, ri, n=5):
    pts = []
    for k in range(2 * n):
        r = ro if k % 2 == 0 else ri
        a = -math.pi / 2 + math.pi * k / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# Each picture: regions (closed outlines that can be painted, drawn as lines too) and details
# (lines or dots drawn only).
def pictures():
    P = {}
    P["house"] = dict(regions=[
        [(200, 380), (500, 130), (800, 380)],                  # roof
        rect(240, 380, 520, 400),                              # wall
        rect(440, 560, 120, 220),                              # door
        rect(290, 450, 110, 100), rect(600, 450, 110, 100),    # windows
        rect(640, 170, 70, 120),                               # chimney
    ], details=[("dot", 540, 670, 10)])
    P["fish"] = dict(regions=[
        ellipse(440, 430, 280, 190),                           # body
        [(700, 430), (900, 260), (900, 600)],                  # tail
        [(380, 250), (480, 150), (560, 260)],                  # top fin
        circle(300, 380, 44),                                  # eye
    ], details=[("dot", 300, 380, 16), ("line", [(230, 500), (280, 520), (330, 500)])])
    P["flower"] = dict(regions=petal_ring(500, 300, 130, 85, 6) + [
        circle(500, 300, 90),                                  # middle
        rect(485, 420, 30, 400),                               # stem
        ellipse(390, 620, 100, 42, 36, -25), ellipse(610, 680, 100, 42, 36, 25),  # leaves
    ], details=[])
    P["sun"] = dict(regions=[circle(500, 430, 210)] + [
        [(500 + 250 * math.cos(a - 0.16), 430 + 250 * math.sin(a - 0.16)),
         (500 + 380 * math.cos(a), 430 + 380 * math.sin(a)),
         (500 + 250 * math.cos(a + 0.16), 430 + 250 * math.sin(a + 0.16))]
        for a in [2 * math.pi * k / 10 for k in range(10)]
    ], details=[("dot", 430, 390, 18), ("dot", 570, 390, 18),
                ("line", [(420, 500), (500, 550), (580, 500)])])
    P["car"] = dict(regions=[
        [(110, 600), (110, 470), (260, 450), (350, 320), (650, 320), (760, 450), (890, 480), (890, 600)],  # body
        [(380, 350), (490, 350), (490, 450), (310, 450)],      # front window
        [(520, 350), (630, 350), (710, 450), (520, 450)],      # back window
        circle(280, 610, 90), circle(720, 610, 90),            # wheels
        circle(280, 610, 35), circle(720, 610, 35),            # hubs
    ], details=[])
    P["cat"] = dict(regions=[
        circle(500, 470, 260),                                 # head
        [(290, 330), (300, 120), (440, 230)],                  # ears
        [(710, 330), (700, 120), (560, 230)],
        ellipse(400, 430, 50, 62), ellipse(600, 430, 50, 62),  # eyes
        [(470, 530), (530, 530), (500, 570)],                  # nose
    ], details=[("dot", 400, 440, 20), ("dot", 600, 440, 20),
                ("line", [(500, 570), (460, 620), (420, 610)]), ("line", [(500, 570), (540, 620), (580, 610)]),
                ("line", [(300, 540), (180, 520)]), ("line", [(300, 580), (180, 600)]),
                ("line", [(700, 540), (820, 520)]), ("line", [(700, 580), (820, 600)])])
    P["tree"] = dict(regions=[
        rect(440, 520, 120, 300),                              # trunk
        circle(500, 330, 230),                                 # crown
        circle(400, 300, 40), circle(600, 260, 40), circle(560, 420, 40),  # apples
    ], details=[])
    P["butterfly"] = dict(regions=[
        ellipse(330, 300, 180, 140, 40, -20), ellipse(670, 300, 180, 140, 40, 20),  # upper wings
        ellipse(360, 560, 130, 110, 40, 20), ellipse(640, 560, 130, 110, 40, -20),  # lower wings
        ellipse(500, 440, 42, 230),                            # body
        circle(300, 290, 50), circle(700, 290, 50),            # spots
    ], details=[("line", [(480, 220), (420, 90)]), ("line", [(520, 220), (580, 90)]),
                ("dot", 420, 90, 16), ("dot", 580, 90, 16)])
    P["rocket"] = dict(regions=[
        [(500, 60), (620, 250), (620, 640), (380, 640), (380, 250)],   # body
        [(380, 480), (260, 680), (380, 640)],                  # fins
        [(620, 480), (740, 680), (620, 640)],
        circle(500, 330, 70),                                  # window
        [(420, 640), (580, 640), (500, 800)],                  # flame
        star(180, 200, 60, 26), star(820, 160, 50, 22),        # stars
    ], details=[])
    P["boat"] = dict(regions=[
        [(160, 560), (840, 560), (720, 720), (280, 720)],      # hull
        [(520, 120), (520, 520), (800, 520)],                  # big sail
        [(480, 180), (480, 520), (270, 520)],                  # small sail
        rect(480, 120, 40, 440),                               # mast
        circle(820, 180, 70),                                  # sun
    ], details=[("line", [(80, 780), (200, 750), (320, 780), (440, 750), (560, 780), (680, 750), (800, 780), (920, 750)])])
    return P


ORDER = ["house", "fish", "flower", "sun", "car", "cat", "tree", "butterfly", "rocket", "boat"]


def fmt(v):
    return ("%.1f" % v).rstrip("0").rstrip(".")


def svg_of(pic):
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (W, H, W, H),
           '  <g fill="none" stroke="%s" stroke-width="14" stroke-linejoin="round" stroke-linecap="round">' % INK]
    for poly in pic["regions"]:
        out.append('    <path d="M%s Z"/>' % " L".join("%s %s" % (fmt(x), fmt(y)) for x, y in poly))
    for d in pic["details"]:
        if d[0] == "line":
            out.append('    <path d="M%s"/>' % " L".join("%s %s" % (fmt(x), fmt(y)) for x, y in d[1]))
    out.append('  </g>')
    for d in pic["details"]:
        if d[0] == "dot":
            out.append('  <circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(d[1]), fmt(d[2]), fmt(d[3]), INK))
    out.append('</svg>')
    return "\n".join(out) + "\n"


def main():
    pics = pictures()
    regions = {"size": [W, H], "pictures": []}
    for name in ORDER:
        with open(os.path.join(ROOT, "content", "art", "paint-%s.svg" % name), "w") as f:
            f.write(svg_of(pics[name]))
        regions["pictures"].append({"name": name, "regions": [[[round(x, 1), round(y, 1)] for x, y in poly]
                                                              for poly in pics[name]["regions"]]})
    with open(os.path.join(ROOT, "resources", "Minigames", "Paint", "regions.json"), "w") as f:
        json.dump(regions, f, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    main()
