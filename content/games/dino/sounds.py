"""Dino and meteorites: the meteorite's boom, the puff of a new dino, footsteps and wordless hurt voices."""
RECIPES = {
    "Sounds/Dino/boom": ("sox", "mix", [["synth", "0.7", "brownnoise", "lowpass", "900", "fade", "p", "0.003", "0.7", "0.6"],
                                        ["synth", "0.45", "sine", "120-38", "fade", "q", "0.003", "0.45", "0.4"]], ["norm", "-5"]),
    "Sounds/Dino/puff": ("sox", "seq", [["synth", "0.35", "pinknoise", "bandpass", "700", "500", "fade", "h", "0.03", "0.35", "0.28"]], ["norm", "-9"]),
    "Sounds/Dino/step": ("sox", "mix", [["synth", "0.09", "sine", "150-70", "fade", "q", "0.002", "0.09", "0.08"],
                                        ["synth", "0.06", "brownnoise", "lowpass", "500", "fade", "p", "0.002", "0.06", "0.05", "vol", "0.5"]], ["norm", "-12"]),
    # Little "oh!" sounds: a voice-like buzz bending down, no words.
    "Sounds/Dino/hurt-0": ("sox", "seq", [["synth", "0.32", "sawtooth", "620-340", "lowpass", "1400", "bandpass", "800", "700",
                                           "tremolo", "9", "25", "fade", "q", "0.02", "0.32", "0.16"]], ["norm", "-9"]),
    "Sounds/Dino/hurt-1": ("sox", "seq", [["synth", "0.16", "sawtooth", "520-600", "lowpass", "1300", "bandpass", "900", "700", "fade", "q", "0.01", "0.16", "0.05"],
                                          ["synth", "0.26", "sawtooth", "560-300", "lowpass", "1300", "bandpass", "800", "700", "fade", "q", "0.01", "0.26", "0.16"]], ["norm", "-9"]),
    "Sounds/Dino/hurt-2": ("sox", "seq", [["synth", "0.4", "square", "760-420", "lowpass", "1600", "bandpass", "1000", "800",
                                           "tremolo", "14", "35", "fade", "q", "0.02", "0.4", "0.2"]], ["norm", "-11"]),
}
