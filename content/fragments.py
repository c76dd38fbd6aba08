"""Per-game content fragments.

Each game may keep its own content in content/games/<game>/:
  voices.json  {"extra": [names], "lines": {name: {"ENG": ..., "SPA": ..., "POR": ...}}}
  pictures.txt lines as in content/pictures.txt
  sounds.py    RECIPES = {resource path: recipe} (may import synth and sounds' helpers)
Art files stay in content/art/. The fragments add to the shared lists; a name given
twice is an error, so that two games cannot silently fight over one resource.
"""
import importlib.util
import json
import os
import sys


class FragmentError(Exception):
    pass


def game_dirs(content):
    base = os.path.join(content, "games")
    if not os.path.isdir(base):
        return []
    return [os.path.join(base, d) for d in sorted(os.listdir(base))
            if os.path.isdir(os.path.join(base, d))]


def voice_script(content):
    """The whole voice script: content/voices.json with every game's lines and extras."""
    with open(os.path.join(content, "voices.json"), encoding="utf-8") as f:
        script = json.load(f)
    lines = script.setdefault("lines", {})
    extra = script.setdefault("extra", [])
    for d in game_dirs(content):
        path = os.path.join(d, "voices.json")
        if not os.path.exists(path):
            continue
        who = os.path.relpath(path, content)
        with open(path, encoding="utf-8") as f:
            frag = json.load(f)
        for name, per in frag.get("lines", {}).items():
            if name in lines:
                raise FragmentError("%s: voice line %s is already defined" % (who, name))
            lines[name] = per
        for name in frag.get("extra", []):
            if name not in extra:
                extra.append(name)
    return script


def picture_lists(content):
    """Every picture list: content/pictures.txt first, then each game's."""
    out = [os.path.join(content, "pictures.txt")]
    for d in game_dirs(content):
        p = os.path.join(d, "pictures.txt")
        if os.path.exists(p):
            out.append(p)
    return out


def _load(path, name):
    if content_dir := os.path.dirname(os.path.dirname(os.path.dirname(path))):
        if content_dir not in sys.path:
            sys.path.insert(0, content_dir)
    spec = importlib.util.spec_from_file_location(name, path)
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    return mod


def sound_recipes(content, base):
    """base's RECIPES with every game's sounds.py RECIPES added."""
    recipes = dict(base)
    for d in game_dirs(content):
        p = os.path.join(d, "sounds.py")
        if not os.path.exists(p):
            continue
        mod = _load(p, "content_games_%s_sounds" % os.path.basename(d).replace("-", "_"))
        for name, recipe in getattr(mod, "RECIPES", {}).items():
            if name in recipes:
                raise FragmentError("%s: sound %s is already defined" % (os.path.relpath(p, content), name))
            recipes[name] = recipe
    return recipes
