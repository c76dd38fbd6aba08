#!/usr/bin/env python3
"""The content checker passes on the built resources and fails, naming the
fault, on copies broken in one way each.

Usage: test_check_content.py --res DIR
"""
import argparse
import json
import re
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "..", "..", "tools", "check-content")
CONTENT = os.path.join(HERE, "..", "..", "content")
RES = None

TEXT_FILES = {"Game/multilanguage-text.xml", "Game/multilanguage-strings.json", "Game/sounds.json"}


def mirror(src, dst, real=()):
    """A copy of src whose files are symlinks, except the relative paths in real."""
    for base, dirs, files in os.walk(src):
        rel = os.path.relpath(base, src)
        os.makedirs(os.path.join(dst, rel), exist_ok=True)
        for f in files:
            r = os.path.normpath(os.path.join(rel, f))
            s, d = os.path.join(base, f), os.path.join(dst, r)
            if r in real:
                shutil.copyfile(s, d)
            else:
                os.symlink(os.path.abspath(s), d)


def edit_json(path, fn):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    fn(data)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False)


def edit_text(path, old, new):
    with open(path, encoding="utf-8") as f:
        s = f.read()
    assert old in s, "%r not in %s" % (old, path)
    with open(path, "w", encoding="utf-8") as f:
        f.write(s.replace(old, new, 1))


def edit_re(path, pattern, new):
    with open(path, encoding="utf-8") as f:
        s = f.read()
    s2 = re.sub(pattern, new, s, count=1, flags=re.S)
    assert s2 != s, "%r not in %s" % (pattern, path)
    with open(path, "w", encoding="utf-8") as f:
        f.write(s2)


def group(data, lang, name):
    for g in data["laguages"][lang]["stringsGroups"]:
        if g["nameID"] == name:
            return g
    raise KeyError(name)


# Each case: (name, function(res_dir, content_dir), text expected in the report).
def set_word(lang, k, word):
    return lambda r, c: edit_json(os.path.join(r, "Game/multilanguage-strings.json"),
                                  lambda d: group(d, lang, "wordsABC")["strings"].__setitem__(k, word))


def remove(rel):
    return lambda r, c: os.unlink(os.path.join(r, rel))


def cat_edit(fn):
    return lambda r, c: edit_json(os.path.join(r, "Game/sounds.json"), fn)


def voice_edit(fn):
    return lambda r, c: edit_json(os.path.join(c, "voices.json"), fn)


CASES = [
    ("strings file is not JSON",
     lambda r, c: edit_text(os.path.join(r, "Game/multilanguage-strings.json"), "{", "{,"),
     "multilanguage-strings.json: cannot read"),
    ("text file is not XML",
     lambda r, c: edit_text(os.path.join(r, "Game/multilanguage-text.xml"), "</languages>", ""),
     "multilanguage-text.xml: cannot read"),
    ("a language missing from the texts",
     lambda r, c: edit_re(os.path.join(r, "Game/multilanguage-text.xml"),
                          r'<language name="Portuguese">.*?</language>', ""),
     "2 <language> elements"),
    ("score caption missing in Spanish",
     lambda r, c: edit_text(os.path.join(r, "Game/multilanguage-text.xml"),
                            "<instruction_score>Puntos</instruction_score>", ""),
     "SPA: missing id 'instruction_score'"),
    ("a group missing in Portuguese",
     lambda r, c: edit_json(os.path.join(r, "Game/multilanguage-strings.json"),
                            lambda d: group(d, 2, "numbers").__setitem__("nameID", "Numbers")),
     "POR: missing group 'numbers'"),
    ("nine sentences only",
     lambda r, c: edit_json(os.path.join(r, "Game/multilanguage-strings.json"),
                            lambda d: group(d, 0, "sentences")["strings"].pop()),
     "group 'sentences' has 9 strings"),
    ("word that starts with another letter", set_word(0, 1, "apple"), "does not start with the letter B"),
    ("word with a character that has no key", set_word(1, 13, "niño"), "characters with no key"),
    ("word with a space", set_word(0, 7, "hot dog"), "characters with no key"),
    ("Spanish word of the wrong gender", set_word(1, 2, "coche"), "no gender"),
    ("Spanish gender table disagrees",
     lambda r, c: edit_json(os.path.join(c, "spanish-genders.json"),
                            lambda d: d["genders"].__setitem__("casa", "m")),
     "'casa': gender m, but letter C needs f"),
    ("sentence without brackets",
     lambda r, c: edit_json(os.path.join(r, "Game/multilanguage-strings.json"),
                            lambda d: group(d, 0, "sentences")["strings"].__setitem__(0, "The cat drinks milk")),
     "needs exactly one [bracketed] part"),
    ("sentence options holding the answer",
     lambda r, c: edit_json(os.path.join(r, "Game/multilanguage-strings.json"),
                            lambda d: group(d, 0, "optionsGameCompleteSentences")["strings"].__setitem__(0, "cat,dog")),
     "holds the right answer 'cat'"),
    ("catalogue without a category", cat_edit(lambda d: d.pop("planets")), "missing category 'planets'"),
    ("29 instructions", cat_edit(lambda d: d["instructions"].pop()), "'instructions' has 29 entries"),
    ("entry with two parts only", cat_edit(lambda d: d["numbers"].__setitem__(3, "number_3|number_3")),
     "fewer than three '|' parts"),
    ("clip file missing", remove("Game/MultilangSounds/POR/word_m.ogg"), "POR/word_m.ogg is missing"),
    ("clip file not Ogg",
     lambda r, c: (os.unlink(os.path.join(r, "Game/MultilangSounds/ENG/inst_plus.ogg")),
                   open(os.path.join(r, "Game/MultilangSounds/ENG/inst_plus.ogg"), "w").write("x")),
     "ENG/inst_plus.ogg is not a valid Ogg"),
    ("word picture missing", remove("Pictures/Words/SPA/Q.png"), "Pictures/Words/SPA/Q.png is missing"),
    ("catalogue entry without voice line", voice_edit(lambda d: d["lines"].pop("inst_plus")),
     "ENG/inst_plus (sounds instructions[11]) has no voice line"),
    ("voice line used by nothing", voice_edit(lambda d: d["lines"].__setitem__("inst_extra", {"ENG": "Hi"})),
     "line ENG/inst_extra is used by no catalogue entry"),
    ("voice saying another word",
     voice_edit(lambda d: d["lines"]["word_c"].__setitem__("ENG", "kitten")),
     "ENG/word_c says 'kitten' but wordsABC[2] writes 'cat'"),
    ("gate number word disagreeing with the voice",
     lambda r, c: edit_json(os.path.join(r, "Game/multilanguage-strings.json"),
                            lambda d: group(d, 0, "numbers")["strings"].__setitem__(0, "uno")),
     "number 1 says 'one' but the gate writes 'uno'"),
    ("plural naming another thing",
     voice_edit(lambda d: d["lines"]["plural_0"].__setitem__("ENG", "pears")),
     "plural 0 'pears' does not name 'apple'"),
]


def run_checker(res, content):
    r = subprocess.run([sys.executable, CHECKER, "--res", res, "--content", content],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return r.returncode, r.stdout


class CheckContent(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="check-content-")
        self.res = os.path.join(self.tmp, "res")
        self.content = os.path.join(self.tmp, "content")
        mirror(RES, self.res, real=TEXT_FILES)
        os.makedirs(self.content)
        for f in ("voices.json", "spanish-genders.json", "pictures.txt", "fragments.py"):
            shutil.copyfile(os.path.join(CONTENT, f), os.path.join(self.content, f))
        if os.path.isdir(os.path.join(CONTENT, "games")):
            shutil.copytree(os.path.join(CONTENT, "games"), os.path.join(self.content, "games"))

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def test_built_resources_pass(self):
        code, out = run_checker(self.res, self.content)
        self.assertEqual(code, 0, out)

    def test_each_broken_copy_fails(self):
        for name, breaker, expect in CASES:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                breaker(self.res, self.content)
                code, out = run_checker(self.res, self.content)
                self.assertEqual(code, 1, "%s: checker passed:\n%s" % (name, out))
                self.assertIn(expect, out, name)


class BuildContentRefuses(unittest.TestCase):
    """build-content stops, naming the item, when voice script and catalogue disagree."""

    def run_build(self, edit):
        with tempfile.TemporaryDirectory(prefix="build-content-") as tmp:
            root = os.path.join(HERE, "..", "..")
            for d in ("content", "resources"):
                shutil.copytree(os.path.join(root, d), os.path.join(tmp, d),
                                ignore=shutil.ignore_patterns("node_modules", "__pycache__"))
            os.makedirs(os.path.join(tmp, "tools"))
            shutil.copyfile(os.path.join(root, "tools", "build-content"), os.path.join(tmp, "tools", "build-content"))
            shutil.copyfile(os.path.join(root, "NOTICE"), os.path.join(tmp, "NOTICE"))
            edit_json(os.path.join(tmp, "content", "voices.json"), edit)
            r = subprocess.run([sys.executable, os.path.join(tmp, "tools", "build-content"),
                                "--out", os.path.join(tmp, "out"), "--cache", os.path.join(tmp, "cache")],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            return r.returncode, r.stdout

    def test_entry_without_line(self):
        code, out = self.run_build(lambda d: d["lines"].pop("number_7"))
        self.assertNotEqual(code, 0, out)
        self.assertIn("number_7 (numbers[7]) has no voice line in ENG", out)

    def test_line_without_entry(self):
        code, out = self.run_build(lambda d: d["lines"].__setitem__("inst_unused", {"SPA": "hola"}))
        self.assertNotEqual(code, 0, out)
        self.assertIn("voice line SPA/inst_unused is used by no catalogue entry", out)


def load_build_content():
    import importlib.machinery
    import importlib.util
    path = os.path.join(HERE, "..", "..", "tools", "build-content")
    loader = importlib.machinery.SourceFileLoader("build_content", path)
    spec = importlib.util.spec_from_loader("build_content", loader)
    mod = importlib.util.module_from_spec(spec)
    loader.exec_module(mod)
    return mod


class VoiceReadings(unittest.TestCase):
    """The content build refuses a line the voice reads with a word more than its text has, and a
    one-letter line longer than a second."""

    def test_readings(self):
        bc = load_build_content()
        cases = [  # (text, voice, refused)
            ("é", "pt-br+f3", True),    # read as "é agudo"
            ("É", "es-419+f3", True),   # read as "e acentuada"
            ("E", "pt-br+f3", False),
            ("doble ve", "es-419+f3", False),
            ("Hello! Welcome to your computer!", "en-us+f3", False),
            ("21", "en-us+f3", False),  # numbers may take two words
        ]
        for text, voice, refused in cases:
            with self.subTest(text=text, voice=voice):
                if refused:
                    with self.assertRaises(bc.BuildError):
                        bc.check_reading(text, voice)
                else:
                    bc.check_reading(text, voice)

    def test_one_letter_lines_last_a_second_at_most(self):
        bc = load_build_content()
        bc.check_length("A", 0.5)
        bc.check_length("doble ve", 1.4)
        for text in ("A", "é", "b."):
            with self.subTest(text=text), self.assertRaises(bc.BuildError):
                bc.check_length(text, 1.2)


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--res", required=True)
    args, rest = ap.parse_known_args()
    RES = os.path.abspath(args.res)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
