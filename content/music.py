"""Music tracks: short seamless loops written as note lists and played by
fluidsynth with the General MIDI soundfont.

A track: bpm, beats per loop, parts [(channel, program, notes)] with notes as
(note, beat, beats, velocity) inside one loop. The loop is rendered twice and
the second pass is kept, so the tails of the last notes sound at its start,
just as they do when the loop plays again.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import synth  # noqa: E402

VERSION = "2"


def chords(progression, beats_each, pattern, vel, octave_notes):
    """Broken chords: for each chord name, its notes played on the pattern's beats."""
    out = []
    for i, ch in enumerate(progression):
        base = i * beats_each
        tones = octave_notes[ch]
        for beat, idx, length in pattern:
            out.append((tones[idx % len(tones)], base + beat, length, vel))
    return out


def bass(progression, beats_each, roots, vel, hits):
    return [(roots[ch], i * beats_each + b, l, vel) for i, ch in enumerate(progression) for b, l in hits]


def melody(line, vel, start=0.0):
    """line: list of (note or None for a rest, beats)."""
    out, t = [], start
    for n, d in line:
        if n is not None:
            out.append((n, t, d * 0.9, vel))
        t += d
    return out


TRIADS = {"C": ["C4", "E4", "G4"], "F": ["F4", "A4", "C5"], "G": ["G4", "B4", "D5"], "Am": ["A4", "C5", "E5"],
          "Dm": ["D4", "F4", "A4"], "Em": ["E4", "G4", "B4"]}
ROOTS = {"C": "C3", "F": "F2", "G": "G2", "Am": "A2", "Dm": "D3", "Em": "E3"}

PROG_MENU = ["C", "Am", "F", "G", "C", "Am", "Dm", "G"]
MENU_TUNE = [("E5", 1), ("G5", 1), ("C6", 1), ("G5", 1), ("A5", 1), ("G5", 1), ("E5", 2),
             ("F5", 1), ("A5", 1), ("G5", 1), ("F5", 1), ("E5", 1), ("D5", 1), ("D5", 2),
             ("E5", 1), ("G5", 1), ("C6", 1), ("G5", 1), ("A5", 1), ("C6", 1), ("A5", 2),
             ("F5", 1), ("E5", 1), ("D5", 1), ("B4", 1), ("C5", 3), (None, 1)]

PROG_CALM = ["F", "C", "Dm", "C", "F", "C", "G", "C"]
CALM_TUNE = [("A5", 2), ("G5", 1), ("F5", 1), ("G5", 2), ("E5", 2), ("F5", 2), ("D5", 2), ("E5", 3), (None, 1),
             ("A5", 2), ("C6", 1), ("A5", 1), ("G5", 2), ("E5", 2), ("D5", 2), ("F5", 1), ("E5", 1), ("C5", 3), (None, 1)]

PROG_LIVELY = ["C", "F", "G", "C", "Am", "F", "G", "C"]
LIVELY_TUNE = [("C5", 0.5), ("E5", 0.5), ("G5", 0.5), ("E5", 0.5), ("A5", 1), ("G5", 1),
               ("F5", 0.5), ("A5", 0.5), ("C6", 0.5), ("A5", 0.5), ("G5", 2),
               ("G5", 0.5), ("F5", 0.5), ("E5", 0.5), ("D5", 0.5), ("E5", 1), ("C5", 1),
               ("E5", 0.5), ("G5", 0.5), ("E5", 0.5), ("C5", 0.5), ("D5", 2),
               ("C5", 0.5), ("E5", 0.5), ("G5", 0.5), ("E5", 0.5), ("A5", 1), ("C6", 1),
               ("A5", 0.5), ("G5", 0.5), ("F5", 0.5), ("A5", 0.5), ("G5", 2),
               ("B5", 0.5), ("A5", 0.5), ("G5", 0.5), ("F5", 0.5), ("E5", 1), ("D5", 1),
               ("C5", 2), (None, 2)]

DRUMS_LIVELY = [(36, b, 0.25, 80) for b in range(0, 32, 2)] + [(38, b, 0.25, 60) for b in range(1, 32, 2)] + \
               [(42, b + 0.5, 0.2, 45) for b in range(32)]

TRACKS = {
    "Music/menu": {"bpm": 112, "beats": 32, "parts": [
        (0, 12, melody(MENU_TUNE, 80)),                                   # marimba tune
        (1, 0, chords(PROG_MENU, 4, [(0, 0, 1), (1, 1, 1), (2, 2, 1), (3, 1, 1)], 45, TRIADS)),  # soft piano
        (2, 32, bass(PROG_MENU, 4, ROOTS, 70, [(0, 1.5), (2, 1.5)])),     # acoustic bass
    ]},
    "Music/calm": {"bpm": 76, "beats": 32, "parts": [
        (0, 10, melody(CALM_TUNE, 75)),                                   # music box
        (1, 88, chords(PROG_CALM, 4, [(0, 0, 4), (0, 1, 4), (0, 2, 4)], 35, TRIADS)),  # warm pad
    ]},
    "Music/lively": {"bpm": 132, "beats": 32, "parts": [
        (0, 13, melody(LIVELY_TUNE, 85)),                                 # xylophone
        (1, 45, chords(PROG_LIVELY, 4, [(0, 0, 0.5), (1, 1, 0.5), (2, 2, 0.5), (3, 1, 0.5)], 60, TRIADS)),  # pizzicato
        (2, 33, bass(PROG_LIVELY, 4, ROOTS, 75, [(0, 0.9), (1, 0.9), (2, 0.9), (3, 0.9)])),
        (9, 0, DRUMS_LIVELY),
    ]},
    "Music/game": {"bpm": 100, "beats": 32, "parts": [
        (0, 108, melody(CALM_TUNE, 80)),                                  # kalimba
        (1, 24, chords(PROG_CALM, 4, [(0, 0, 1), (1, 2, 1), (2, 1, 1), (3, 2, 1)], 50, TRIADS)),  # nylon guitar
        (2, 32, bass(PROG_CALM, 4, ROOTS, 60, [(0, 3)])),
    ]},
}


def render(track, tmp, run, soundfont):
    beats = track["beats"]
    parts = []
    for ch, prog, notes in track["parts"]:
        twice = list(notes) + [(n, b + beats, l, v) for n, b, l, v in notes]
        parts.append((ch, prog, twice))
    wav = synth.render_notes(tmp, run, soundfont, track["bpm"], parts, gain="0.45")
    seconds = beats * 60.0 / track["bpm"]
    out = os.path.join(tmp, "loop.wav")
    run(["sox", wav, "-c", "1", out, "trim", "%.6f" % seconds, "%.6f" % seconds, "norm", "-4"])
    return out
