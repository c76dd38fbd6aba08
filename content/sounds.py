"""Sound effect recipes: resource path -> recipe. Every sound is generated at build
time, by sox or by fluidsynth with the General MIDI soundfont.

A recipe is one of
  ("sox", "seq"|"mix", [effect lists], post)   sox pieces joined in turn or mixed
  ("midi", bpm, [(channel, program, notes)], post)  notes: (note, beat, beats, velocity)
post: sox effects applied at the end (the level of each sound is set there;
effects stay soft: short envelopes, peaks well below full scale).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import synth  # noqa: E402

VERSION = "2"

# General MIDI programs (0-based).
PIANO, CELESTA, GLOCKENSPIEL, MUSIC_BOX, VIBRAPHONE, MARIMBA, XYLOPHONE, TUBULAR_BELLS = 0, 8, 9, 10, 11, 12, 13, 14
NYLON_GUITAR, VIOLIN, PIZZICATO, TRUMPET, FLUTE, KALIMBA = 24, 40, 45, 56, 73, 108
BIRD_TWEET, TELEPHONE_RING, HELICOPTER = 123, 124, 125


def arp(notes, step, length, vel=90, start=0.0):
    return [(n, start + i * step, length, vel) for i, n in enumerate(notes)]


SOFT = ["norm", "-8"]

RECIPES = {
    # Touches and keys
    "Sounds/tap": ("sox", "seq", [["synth", "0.06", "sine", "1400-900", "fade", "q", "0.002", "0.06", "0.05"]], SOFT),
    "Sounds/tap-soft": ("sox", "seq", [["synth", "0.05", "sine", "900-700", "fade", "q", "0.002", "0.05", "0.045"]], ["norm", "-12"]),
    "Sounds/button": ("sox", "mix", [["synth", "0.09", "sine", "660", "fade", "q", "0.003", "0.09", "0.08"],
                                     ["synth", "0.09", "sine", "990", "fade", "q", "0.003", "0.09", "0.085", "vol", "0.4"]], SOFT),
    "Sounds/button-main": ("midi", 120, [(0, MARIMBA, arp(["G5", "C6"], 0.15, 0.3, 100))], SOFT),
    "Sounds/button-config": ("sox", "seq", [["synth", "0.07", "triangle", "520", "fade", "q", "0.003", "0.07", "0.06"]], SOFT),
    "Sounds/key-click": ("sox", "mix", [["synth", "0.035", "pinknoise", "highpass", "1800", "fade", "q", "0.001", "0.035", "0.03"],
                                        ["synth", "0.03", "sine", "2200", "fade", "q", "0.001", "0.03", "0.028", "vol", "0.3"]], ["norm", "-10"]),
    "Sounds/key-old": ("sox", "mix", [["synth", "0.05", "brownnoise", "lowpass", "1500", "fade", "q", "0.001", "0.05", "0.045"],
                                      ["synth", "0.04", "square", "900", "lowpass", "2000", "fade", "q", "0.001", "0.04", "0.035", "vol", "0.2"]], ["norm", "-10"]),
    "Sounds/pop": ("sox", "seq", [["synth", "0.1", "sine", "280-1100", "fade", "q", "0.002", "0.1", "0.07"]], ["norm", "-6"]),
    "Sounds/balloon-pop": ("sox", "mix", [["synth", "0.12", "whitenoise", "lowpass", "3000", "fade", "p", "0.001", "0.12", "0.11"],
                                          ["synth", "0.08", "sine", "500-150", "fade", "q", "0.001", "0.08", "0.07"]], ["norm", "-5"]),
    "Sounds/show-word": ("sox", "seq", [["synth", "0.12", "sine", "500-1000", "fade", "q", "0.005", "0.12", "0.09"]], ["norm", "-9"]),
    # Motion
    "Sounds/whoosh": ("sox", "seq", [["synth", "0.55", "pinknoise", "sinc", "400-2500", "fade", "h", "0.25", "0.55", "0.3"]], ["norm", "-8"]),
    "Sounds/swish": ("sox", "seq", [["synth", "0.25", "pinknoise", "sinc", "800-4000", "fade", "h", "0.1", "0.25", "0.14"]], ["norm", "-10"]),
    "Sounds/boing": ("sox", "seq", [["synth", "0.55", "sine", "180-520", "tremolo", "14", "60", "fade", "q", "0.005", "0.55", "0.35"]], ["norm", "-7"]),
    "Sounds/jump": ("sox", "seq", [["synth", "0.22", "triangle", "300-800", "fade", "q", "0.005", "0.22", "0.12"]], ["norm", "-8"]),
    "Sounds/land": ("sox", "seq", [["synth", "0.15", "brownnoise", "lowpass", "400", "fade", "p", "0.002", "0.15", "0.12"]], ["norm", "-6"]),
    "Sounds/shoot": ("sox", "seq", [["synth", "0.2", "sine", "1500-300", "fade", "q", "0.002", "0.2", "0.15"]], ["norm", "-9"]),
    "Sounds/zap": ("sox", "seq", [["synth", "0.5", "sine", "400-1600", "tremolo", "30", "50", "fade", "q", "0.01", "0.5", "0.2"]], ["norm", "-9"]),
    # Water and mess
    "Sounds/splash": ("sox", "mix", [["synth", "0.7", "whitenoise", "lowpass", "2200", "fade", "p", "0.005", "0.7", "0.62"],
                                     ["synth", "0.3", "sine", "700-300", "fade", "q", "0.01", "0.3", "0.25", "vol", "0.4"]], ["norm", "-6"]),
    "Sounds/splat": ("sox", "mix", [["synth", "0.22", "brownnoise", "lowpass", "700", "fade", "p", "0.002", "0.22", "0.2"],
                                    ["synth", "0.15", "sine", "160-60", "fade", "q", "0.002", "0.15", "0.13"]], ["norm", "-5"]),
    "Sounds/bubble": ("sox", "seq", [["synth", "0.08", "sine", "400-1200", "fade", "q", "0.005", "0.08", "0.05"]], ["norm", "-10"]),
    "Sounds/scrub": ("sox", "seq", [["synth", "0.6", "pinknoise", "bandpass", "1500", "800", "tremolo", "9", "80", "fade", "q", "0.05", "0.6", "0.1"]], ["norm", "-12"]),
    "Sounds/thud": ("sox", "mix", [["synth", "0.3", "sine", "110-45", "fade", "q", "0.002", "0.3", "0.25"],
                                   ["synth", "0.2", "brownnoise", "lowpass", "300", "fade", "p", "0.002", "0.2", "0.18"]], ["norm", "-4"]),
    # Door and objects
    "Sounds/knock": ("sox", "seq", [["synth", "0.09", "brownnoise", "lowpass", "350", "fade", "p", "0.001", "0.09", "0.08"],
                                    ["trim", "0", "0.12"],
                                    ["synth", "0.09", "brownnoise", "lowpass", "350", "fade", "p", "0.001", "0.09", "0.08"],
                                    ["trim", "0", "0.12"],
                                    ["synth", "0.09", "brownnoise", "lowpass", "350", "fade", "p", "0.001", "0.09", "0.08"]], ["norm", "-4"]),
    "Sounds/doorbell": ("midi", 90, [(0, VIBRAPHONE, [("E5", 0, 1, 100), ("C5", 1, 2, 100)])], SOFT),
    "Sounds/door-open": ("sox", "seq", [["synth", "0.6", "sawtooth", "180-240", "lowpass", "600", "tremolo", "25", "40", "fade", "q", "0.05", "0.6", "0.2"]], ["norm", "-12"]),
    "Sounds/engine": ("sox", "mix", [["synth", "2", "sawtooth", "62", "lowpass", "380", "tremolo", "18", "40"],
                                     ["synth", "2", "brownnoise", "lowpass", "250", "vol", "0.4"]], ["norm", "-12", "fade", "t", "0.02", "2", "0.02"]),
    "Sounds/engine-rev": ("sox", "seq", [["synth", "1.2", "sawtooth", "60-140", "lowpass", "600", "tremolo", "22", "40", "fade", "q", "0.05", "1.2", "0.3"]], ["norm", "-11"]),
    "Sounds/horn": ("sox", "mix", [["synth", "0.4", "square", "440", "lowpass", "1200", "fade", "q", "0.02", "0.4", "0.1"],
                                   ["synth", "0.4", "square", "554", "lowpass", "1200", "fade", "q", "0.02", "0.4", "0.1"]], ["norm", "-12"]),
    "Sounds/croak": ("sox", "seq", [["synth", "0.3", "square", "130-100", "lowpass", "700", "tremolo", "35", "90", "fade", "q", "0.01", "0.3", "0.1"]], ["norm", "-9"]),
    "Sounds/buzz-fly": ("sox", "seq", [["synth", "1.5", "sawtooth", "210", "lowpass", "1400", "tremolo", "40", "30"]], ["norm", "-16", "fade", "t", "0.02", "1.5", "0.02"]),
    "Sounds/munch": ("sox", "seq", [["synth", "0.07", "brownnoise", "lowpass", "900", "fade", "p", "0.001", "0.07", "0.06"], ["trim", "0", "0.06"],
                                    ["synth", "0.07", "brownnoise", "lowpass", "900", "fade", "p", "0.001", "0.07", "0.06"]], ["norm", "-7"]),
    "Sounds/squeak": ("sox", "seq", [["synth", "0.15", "sine", "1800-2600", "fade", "q", "0.01", "0.15", "0.06"]], ["norm", "-13"]),
    "Sounds/tick": ("sox", "seq", [["synth", "0.02", "sine", "3000", "fade", "q", "0.001", "0.02", "0.018"]], ["norm", "-14"]),
    "Sounds/alarm": ("midi", 240, [(0, GLOCKENSPIEL, [(n, i * 0.5, 0.4, 110) for i, n in enumerate(["C7", "G6"] * 6)])], ["norm", "-7"]),
    # Rewards and feedback
    "Sounds/correct": ("midi", 160, [(0, GLOCKENSPIEL, arp(["E6", "A6"], 0.5, 1.5, 100))], SOFT),
    "Sounds/success": ("midi", 150, [(0, GLOCKENSPIEL, arp(["C6", "E6", "G6"], 0.5, 1, 100) + [("C7", 1.5, 3, 110)]),
                                     (1, MARIMBA, arp(["C5", "E5", "G5"], 0.5, 1, 70) + [("C6", 1.5, 3, 80)])], SOFT),
    "Sounds/chime": ("midi", 100, [(0, CELESTA, [("G6", 0, 3, 100), ("D7", 0.02, 3, 80)])], SOFT),
    "Sounds/sparkle": ("midi", 200, [(0, CELESTA, arp(["C7", "G6", "E7", "C7", "G7", "E7"], 0.25, 1.5, 80))], ["norm", "-10"]),
    "Sounds/magic": ("midi", 220, [(0, CELESTA, arp(["C6", "E6", "G6", "C7", "E7", "G7", "C8"], 0.25, 1.5, 80))], ["norm", "-10"]),
    "Sounds/rising": ("midi", 180, [(0, MARIMBA, arp(["C5", "D5", "E5", "G5", "A5", "C6"], 0.5, 0.8, 90))], SOFT),
    "Sounds/falling": ("midi", 180, [(0, MARIMBA, arp(["C6", "A5", "G5", "E5", "D5", "C5"], 0.5, 0.8, 90))], SOFT),
    "Sounds/try-again": ("sox", "seq", [["synth", "0.16", "triangle", "330", "lowpass", "1200", "fade", "q", "0.01", "0.16", "0.05"],
                                        ["synth", "0.28", "triangle", "262", "lowpass", "1200", "fade", "q", "0.01", "0.28", "0.15"]], ["norm", "-10"]),
    "Sounds/wrong-stroke": ("sox", "seq", [["synth", "0.25", "sine", "300-180", "fade", "q", "0.01", "0.25", "0.12"]], ["norm", "-10"]),
    "Sounds/yay": ("midi", 150, [(0, TRUMPET, arp(["G4", "C5", "E5"], 0.33, 0.3, 90) + [("G5", 1, 2, 100)]),
                                 (9, 0, [(49, 1, 2, 90), (36, 1, 0.5, 100)])], SOFT),
    "Sounds/firework": ("sox", "mix", [["synth", "0.9", "whitenoise", "lowpass", "1800", "fade", "p", "0.002", "0.9", "0.85"],
                                       ["synth", "0.4", "sine", "90-40", "fade", "q", "0.002", "0.4", "0.35"]], ["norm", "-7"]),
    "Sounds/collect": ("midi", 240, [(0, XYLOPHONE, arp(["E6", "B6"], 0.5, 1, 100))], SOFT),
    "Sounds/count": ("midi", 120, [(0, MARIMBA, [("G5", 0, 1, 90)])], SOFT),
    # Paint trails: short seamless loops, silent until the finger moves
    "Sounds/Paint/loop-0": ("sox", "seq", [["synth", "2", "pinknoise", "bandpass", "3000", "1500", "tremolo", "6", "30"]], ["norm", "-20"]),
    "Sounds/Paint/loop-1": ("sox", "mix", [["synth", "2", "sine", "1320", "tremolo", "8", "70"],
                                           ["synth", "2", "sine", "1980", "tremolo", "5", "70", "vol", "0.5"]], ["norm", "-20"]),
    "Sounds/Paint/loop-2": ("sox", "seq", [["synth", "2", "brownnoise", "lowpass", "900", "tremolo", "4", "40"]], ["norm", "-20"]),
    # Things of the listening game (same names as Pictures/Things)
    "Sounds/Things/piano": ("midi", 120, [(0, PIANO, arp(["C5", "E5", "G5", "E5"], 0.5, 0.5, 90) + [("C5", 2, 2, 90), ("E5", 2, 2, 70), ("G5", 2, 2, 70)])], SOFT),
    "Sounds/Things/guitar": ("midi", 100, [(0, NYLON_GUITAR, arp(["C4", "G4", "C5", "E5", "G5"], 0.08, 3, 90)
                                            + arp(["G3", "D4", "G4", "B4", "D5"], 0.08, 2, 90, start=1.5))], SOFT),
    "Sounds/Things/trumpet": ("midi", 130, [(0, TRUMPET, arp(["C5", "C5", "E5", "G5"], 0.33, 0.3, 100) + [("C6", 1.33, 1.5, 110)])], SOFT),
    "Sounds/Things/violin": ("midi", 90, [(0, VIOLIN, [("G4", 0, 1, 90), ("B4", 1, 1, 90), ("D5", 2, 2, 100)])], SOFT),
    "Sounds/Things/drum": ("midi", 120, [(9, 0, [(36, 0, 0.4, 110), (38, 0.5, 0.4, 100), (36, 1, 0.4, 110), (36, 1.5, 0.4, 100),
                                                 (38, 2, 0.4, 110), (49, 3, 1, 90), (36, 3, 0.5, 110)])], SOFT),
    "Sounds/Things/bell": ("midi", 80, [(0, TUBULAR_BELLS, [("E5", 0, 2, 110), ("C5", 1.2, 2.5, 110)])], SOFT),
    "Sounds/Things/telephone": ("midi", 120, [(0, TELEPHONE_RING, [("C5", 0, 2, 100), ("C5", 3, 2, 100)])], ["norm", "-9"]),
    "Sounds/Things/bird": ("midi", 120, [(0, BIRD_TWEET, [("C6", 0, 1, 100), ("E6", 1.2, 0.8, 100), ("C6", 2.2, 1, 100)])], SOFT),
    "Sounds/Things/xylophone": ("midi", 180, [(0, XYLOPHONE, arp(["C6", "D6", "E6", "F6", "G6", "A6", "B6", "C7"], 0.5, 0.6, 100))], SOFT),
    "Sounds/Things/helicopter": ("midi", 120, [(0, HELICOPTER, [("C4", 0, 5, 110)])], ["norm", "-9"]),
}


def render(recipe, tmp, run, soundfont):
    kind = recipe[0]
    if kind == "sox":
        wav = synth.render_sox(tmp, run, (recipe[1], recipe[2]))
    elif kind == "midi":
        wav = synth.render_notes(tmp, run, soundfont, recipe[1], recipe[2])
    else:
        raise ValueError("unknown recipe kind %r" % kind)
    out = os.path.join(tmp, "final.wav")
    post = list(recipe[3])
    if kind == "midi":
        # fluidsynth leaves silence after the last release: cut it, then fade the tail
        cut = os.path.join(tmp, "cut.wav")
        run(["sox", wav, "-c", "1", cut, "reverse", "silence", "1", "0.01", "0.05%", "reverse"])
        wav = cut
        post = ["fade", "t", "0", "-0", "0.05"] + post
    run(["sox", wav, "-c", "1", out] + post)
    return out
