#!/usr/bin/env python3
"""An installed playdesk works: `cmake --install` into a temporary prefix gives a program that
finds its resources by itself and reaches the menu, a desktop entry and an AppStream file that
the validators accept, and `cpack -G DEB` a package holding the same files.

Usage: test_install.py --build BUILD_DIR
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

APP_ID = "com.tarvelo.playdesk"
BUILD = None


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="playdesk-install-")
        cls.prefix = os.path.join(cls.tmp, "prefix")
        r = run(["cmake", "--install", BUILD, "--prefix", cls.prefix])
        if r.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + r.stdout)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_the_installed_program_finds_its_resources_and_reaches_the_menu(self):
        trace = os.path.join(self.tmp, "trace.jsonl")
        data = os.path.join(self.tmp, "data")
        # Run from elsewhere, with no --resources: the program looks beside itself.
        r = run([self.path("bin", "playdesk"), "--headless", "--seed", "1", "--seconds", "12",
                 "--data-dir", data, "--trace", trace], cwd=self.tmp)
        self.assertEqual(r.returncode, 0, r.stdout)
        scenes = []
        with open(trace, encoding="utf-8") as f:
            for line in f:
                e = json.loads(line)
                if e.get("kind") == "scene":
                    scenes.append(e["name"])
                if e.get("kind") == "log" and e.get("level") == "error":
                    self.fail("error logged: " + e.get("text", ""))
        self.assertIn("Menu", scenes)

    def test_the_program_is_stripped_of_debug_information(self):
        r = run(["readelf", "-S", self.path("bin", "playdesk")])
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertNotIn(".debug_info", r.stdout)

    def test_desktop_entry_and_metainfo_validate(self):
        desktop = self.path("share", "applications", APP_ID + ".desktop")
        r = run(["desktop-file-validate", desktop])
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertNotIn("error", r.stdout.lower())
        meta = self.path("share", "metainfo", APP_ID + ".metainfo.xml")
        r = run(["appstreamcli", "validate", "--no-net", meta])
        self.assertEqual(r.returncode, 0, r.stdout)

    def test_icons_notice_and_licences_are_installed(self):
        icons = self.path("share", "icons", "hicolor")
        self.assertTrue(os.path.exists(os.path.join(icons, "scalable", "apps", APP_ID + ".svg")))
        for size in (48, 128, 256):
            png = os.path.join(icons, "%dx%d" % (size, size), "apps", APP_ID + ".png")
            with open(png, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n", png)
        doc = self.path("share", "doc", "playdesk")
        self.assertTrue(os.path.exists(os.path.join(doc, "NOTICE")))
        self.assertTrue(os.path.exists(os.path.join(doc, "licenses", "Andika-OFL.txt")))
        self.assertFalse(os.path.exists(self.path("share", "playdesk", ".content-stamps.json")))


class Package(unittest.TestCase):
    def test_the_debian_package_holds_the_game(self):
        with tempfile.TemporaryDirectory(prefix="playdesk-deb-") as out:
            r = run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", out])
            self.assertEqual(r.returncode, 0, r.stdout)
            debs = [f for f in os.listdir(out) if f.endswith(".deb")]
            self.assertEqual(len(debs), 1, os.listdir(out))
            deb = os.path.join(out, debs[0])
            files = run(["dpkg-deb", "-c", deb]).stdout
            for want in ["./usr/bin/playdesk", "./usr/share/playdesk/Game/sounds.json",
                         "./usr/share/applications/%s.desktop" % APP_ID,
                         "./usr/share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
                         "./usr/share/metainfo/%s.metainfo.xml" % APP_ID]:
                self.assertIn(want, files)
            depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout
            # Computed from the linked libraries, not typed: SDL and Box2D are among them.
            self.assertIn("libsdl2", depends)
            self.assertIn("libbox2d", depends)


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    args, rest = ap.parse_known_args()
    BUILD = os.path.abspath(args.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
