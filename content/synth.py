"""Small helpers shared by the sound and music recipes: a MIDI file writer and
the renderers that turn note lists (fluidsynth + General MIDI soundfont) and
sox effect chains into WAV files."""
import os
import struct

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """'C4' -> 60, 'F#5' -> 78, 'Bb3' -> 58; ints pass through."""
    if isinstance(name, int):
        return name
    n = NOTE_NAMES[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        n += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + n


def _vlq(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


def write_midi(path, bpm, parts):
    """parts: list of (channel, program, [(note, start beat, length in beats, velocity)]).
    Channel 9 is the percussion channel (program ignored)."""
    tpb = 480
    events = []  # (tick, order, bytes)
    for ch, prog, notes in parts:
        if ch != 9:
            events.append((0, 0, bytes([0xC0 | ch, prog])))
        events.append((0, 0, bytes([0xB0 | ch, 7, 100])))
        for n, start, length, vel in notes:
            k = note(n)
            on = int(round(start * tpb))
            off = int(round((start + length) * tpb))
            events.append((on, 2, bytes([0x90 | ch, k, vel])))
            events.append((max(on + 1, off), 1, bytes([0x80 | ch, k, 0])))
    events.sort(key=lambda e: (e[0], e[1]))
    tempo = int(60_000_000 / bpm)
    track = b"\x00\xFF\x51\x03" + struct.pack(">I", tempo)[1:]
    last = 0
    for tick, _, data in events:
        track += _vlq(tick - last) + data
        last = tick
    track += b"\x00\xFF\x2F\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, tpb))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)


def render_notes(tmp, run, soundfont, bpm, parts, name="notes", gain="0.5"):
    mid = os.path.join(tmp, name + ".mid")
    wav = os.path.join(tmp, name + ".wav")
    write_midi(mid, bpm, parts)
    run(["fluidsynth", "-ni", "-q", "-g", gain, "-r", "44100", "-F", wav, soundfont, mid])
    return wav


def render_sox(tmp, run, segments, name="sox"):
    """segments: list of ('seq'|'mix', [sox effect lists]); each effect list is the
    arguments after 'sox -n -r 44100 -c 1 OUT'. Returns the joined or mixed WAV."""
    kind, pieces = segments
    files = []
    for i, args in enumerate(pieces):
        f = os.path.join(tmp, "%s-%d.wav" % (name, i))
        run(["sox", "-n", "-r", "44100", "-c", "1", "-b", "16", f] + [str(a) for a in args])
        files.append(f)
    out = os.path.join(tmp, name + ".wav")
    if len(files) == 1:
        return files[0]
    run(["sox"] + (["-m"] if kind == "mix" else []) + files + [out])
    return out
