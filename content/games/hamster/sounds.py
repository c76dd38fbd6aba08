"""Hamster wheel runner: wheel and feet loops (pitched by the game), the electric hum,
the bulb, and the hamster's wordless squeaks and giggles."""


def squeak(length, sweep, wobble="18", level="-12"):
    return ["synth", length, "sine", sweep, "tremolo", wobble, "35", "fade", "q", "0.01", length, "0.05"]


GAP = ["trim", "0", "0.05"]

RECIPES = {
    # Loops: no fades inside, a few ms at the seams.
    "Sounds/Hamster/wheel-loop": ("sox", "mix", [["synth", "1.6", "brownnoise", "lowpass", "500", "tremolo", "10", "55"],
                                                 ["synth", "1.6", "sine", "95", "tremolo", "5", "40", "vol", "0.35"]],
                                  ["norm", "-14", "fade", "t", "0.01", "1.6", "0.01"]),
    "Sounds/Hamster/patter-loop": ("sox", "mix", [["synth", "1.2", "pinknoise", "bandpass", "2600", "900", "tremolo", "10", "95"],
                                                  ["synth", "1.2", "brownnoise", "lowpass", "700", "tremolo", "5", "90", "vol", "0.5"]],
                                   ["norm", "-17", "fade", "t", "0.01", "1.2", "0.01"]),
    "Sounds/Hamster/hum-loop": ("sox", "mix", [["synth", "2", "sine", "120", "tremolo", "3", "20"],
                                               ["synth", "2", "square", "240", "lowpass", "900", "vol", "0.25"],
                                               ["synth", "2", "pinknoise", "highpass", "3000", "tremolo", "17", "80", "vol", "0.08"]],
                                ["norm", "-12", "fade", "t", "0.01", "2", "0.01"]),
    # The bulb
    "Sounds/Hamster/bulb-on": ("sox", "mix", [["synth", "0.35", "sine", "600-1500", "fade", "q", "0.005", "0.35", "0.2"],
                                              ["synth", "0.05", "whitenoise", "highpass", "2500", "fade", "p", "0.001", "0.05", "0.04", "vol", "0.5"]],
                               ["norm", "-8"]),
    "Sounds/Hamster/bulb-off": ("sox", "seq", [["synth", "0.3", "sine", "900-250", "fade", "q", "0.005", "0.3", "0.22"]], ["norm", "-10"]),
    # Running voices: squeaks and giggles, no words. Index 0 is the resting one.
    "Sounds/Hamster/voice-0": ("sox", "seq", [squeak("0.14", "1500-2100")], ["norm", "-12"]),
    "Sounds/Hamster/voice-1": ("sox", "seq", [squeak("0.12", "1700-2500"), GAP, squeak("0.16", "1900-2900")], ["norm", "-10"]),
    "Sounds/Hamster/voice-2": ("sox", "seq", [squeak("0.08", "2000-2600", "30"), GAP, squeak("0.08", "2200-2800", "30"),
                                              GAP, squeak("0.08", "2400-3000", "30"), GAP, squeak("0.14", "2600-3400", "30")], ["norm", "-10"]),
    "Sounds/Hamster/voice-3": ("sox", "seq", [squeak("0.3", "1600-3200", "24")], ["norm", "-10"]),
    "Sounds/Hamster/voice-4": ("sox", "seq", [squeak("0.07", "2600-2200", "40"), GAP, squeak("0.07", "2700-2300", "40"),
                                              GAP, squeak("0.07", "2800-2400", "40")], ["norm", "-10"]),
    # Dizzy: a wobbling squeak that slides down.
    "Sounds/Hamster/dizzy-0": ("sox", "seq", [["synth", "0.9", "sine", "2400-900", "tremolo", "7", "60", "fade", "q", "0.02", "0.9", "0.3"]], ["norm", "-9"]),
    "Sounds/Hamster/dizzy-1": ("sox", "seq", [["synth", "0.5", "sine", "2000-1300", "tremolo", "9", "70", "fade", "q", "0.02", "0.5", "0.1"],
                                              ["synth", "0.6", "sine", "1700-800", "tremolo", "6", "70", "fade", "q", "0.02", "0.6", "0.3"]], ["norm", "-9"]),
    # A tap during a throw: one short dizzy squeak.
    "Sounds/Hamster/dizzy-tap": ("sox", "seq", [["synth", "0.22", "sine", "1900-1200", "tremolo", "12", "60", "fade", "q", "0.01", "0.22", "0.1"]], ["norm", "-12"]),
}
