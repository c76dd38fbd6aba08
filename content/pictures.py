"""Picture list reading and SVG composition for tools/build-content.

A line of pictures.txt reads:  PATH  SIZE  SOURCE  [key=value ...]
  PATH    resource path without extension (".png" is added)
  SIZE    width in pixels, or WIDTHxHEIGHT
  SOURCE  noto:NAME   an emoji of the pinned Noto set
          art:FILE    an SVG of content/art/; {{key}} in it is replaced by the
                      line's key=value pairs (a value noto:NAME puts that emoji's
                      drawing there, for a nested <svg viewBox="0 0 128 128">;
                      a value art:FILE puts the inside of that SVG there)
"""
import json
import os
import re


class PictureError(Exception):
    pass


class Entry:
    def __init__(self, line, lineno):
        self.line = line
        parts = line.split()
        if len(parts) < 3:
            raise PictureError("pictures.txt:%d: need PATH SIZE SOURCE" % lineno)
        self.path, size, self.source = parts[0], parts[1], parts[2]
        m = re.fullmatch(r"(\d+)(?:x(\d+))?", size)
        if not m:
            raise PictureError("pictures.txt:%d: bad size %r" % (lineno, size))
        self.width = int(m.group(1))
        self.height = int(m.group(2)) if m.group(2) else None
        self.params = {}
        for p in parts[3:]:
            k, eq, v = p.partition("=")
            if not eq:
                raise PictureError("pictures.txt:%d: bad parameter %r" % (lineno, p))
            self.params[k] = v
        self.art_files = []
        if self.source.startswith("art:"):
            self.art_files.append(self.source[4:])
        elif not self.source.startswith("noto:"):
            raise PictureError("pictures.txt:%d: unknown source %r" % (lineno, self.source))
        self.art_files += [v[4:] for v in self.params.values() if v.startswith("art:")]


def read_list(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = re.sub(r"(^|\s)#(\s.*)?$", "", raw.rstrip("\n")).strip()
            if line:
                entries.append(Entry(" ".join(line.split()), n))
    return entries


def load_icons(path):
    with open(path, encoding="utf-8") as f:
        d = json.load(f)
    icons = dict(d["icons"])
    for name, al in d.get("aliases", {}).items():
        if al.get("parent") in icons:
            icons[name] = icons[al["parent"]]
    return icons


def emoji_body(icons, name, who):
    if name not in icons:
        raise PictureError("%s: the emoji set has no %r" % (who, name))
    return icons[name]["body"]


def compose(e, icons, artdir):
    """(svg text, width, height) for an entry."""
    if e.source.startswith("noto:"):
        body = emoji_body(icons, e.source[5:], e.path)
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" '
               'viewBox="0 0 128 128">%s</svg>' % body)
        return svg, e.width, e.height
    with open(os.path.join(artdir, e.source[4:]), encoding="utf-8") as f:
        svg = f.read()

    def sub(m):
        key = m.group(1)
        if key not in e.params:
            raise PictureError("%s: %s needs the parameter %s=" % (e.path, e.source, key))
        v = e.params[key]
        if v.startswith("noto:"):
            return emoji_body(icons, v[5:], e.path)
        if v.startswith("art:"):
            with open(os.path.join(artdir, v[4:]), encoding="utf-8") as f:
                inner = f.read()
            return re.sub(r"^\s*<svg[^>]*>|</svg>\s*$", "", inner)
        return v
    for _ in range(3):  # inserted art may hold placeholders of its own
        svg = re.sub(r"\{\{(\w+)\}\}", sub, svg)
    return svg, e.width, e.height
