"""Surprise box: the lid closing, the grumpy hamster's grumble and short dance tunes for the elf."""
from sounds import arp

MARIMBA, XYLOPHONE, PIZZICATO, FLUTE = 12, 13, 45, 73

RECIPES = {
    "Sounds/SurpriseBox/lid": ("sox", "mix", [["synth", "0.18", "brownnoise", "lowpass", "700", "fade", "p", "0.002", "0.18", "0.15"],
                                              ["synth", "0.12", "sine", "220-120", "fade", "q", "0.002", "0.12", "0.1"]], ["norm", "-8"]),
    "Sounds/SurpriseBox/grumble": ("sox", "seq", [["synth", "0.7", "sawtooth", "150-110", "lowpass", "700", "tremolo", "11", "60",
                                                   "fade", "q", "0.05", "0.7", "0.3"]], ["norm", "-9"]),
    "Sounds/SurpriseBox/dance-0": ("midi", 150, [(0, MARIMBA, arp(["C5", "E5", "G5", "E5", "C5", "E5", "G5", "C6"], 0.5, 0.45, 95)),
                                                 (9, 0, [(36, b, 0.4, 90) for b in (0, 1, 2, 3)])], ["norm", "-9"]),
    "Sounds/SurpriseBox/dance-1": ("midi", 160, [(0, PIZZICATO, arp(["G4", "B4", "D5", "G5", "D5", "B4", "G4", "D5"], 0.5, 0.4, 100)),
                                                 (9, 0, [(42, b * 0.5, 0.2, 70) for b in range(8)])], ["norm", "-9"]),
    "Sounds/SurpriseBox/dance-2": ("midi", 140, [(0, XYLOPHONE, arp(["A5", "C6", "E6", "C6", "A5", "G5", "A5", "E6"], 0.5, 0.4, 90)),
                                                 (1, FLUTE, [("A4", 0, 2, 60), ("E5", 2, 2, 60)])], ["norm", "-9"]),
}
