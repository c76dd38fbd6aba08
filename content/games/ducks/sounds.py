"""Duck shooter: the duck's quack when hit, a tomato rolling in and the king duck's fanfare."""
from sounds import arp

TRUMPET = 56

RECIPES = {
    "Sounds/Ducks/quack": ("sox", "seq", [["synth", "0.09", "sawtooth", "700-900", "bandpass", "1200", "900", "fade", "q", "0.005", "0.09", "0.03"],
                                          ["synth", "0.16", "sawtooth", "880-520", "bandpass", "1100", "900", "tremolo", "30", "40",
                                           "fade", "q", "0.005", "0.16", "0.1"]], ["norm", "-9"]),
    "Sounds/Ducks/roll": ("sox", "seq", [["synth", "0.5", "brownnoise", "lowpass", "600", "tremolo", "18", "70",
                                          "fade", "q", "0.05", "0.5", "0.2"]], ["norm", "-12"]),
    "Sounds/Ducks/fanfare": ("midi", 180, [(0, TRUMPET, arp(["C5", "C5", "C5"], 0.33, 0.28, 100) + [("G5", 1, 1.5, 110)])], ["norm", "-8"]),
}
