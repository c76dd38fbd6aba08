"""Alien abduction: the saucer's two hums (loops) and the farm animals' voices.
zap (an abduction starts), pop (an animal arrives), whoosh (the boost) and squeak (the rabbit) serve too."""

RECIPES = {
    "Sounds/Saucer/cruise": ("sox", "mix", [["synth", "2", "sine", "180", "tremolo", "4", "30"],
                                            ["synth", "2", "sine", "270", "tremolo", "6", "40", "vol", "0.4"]],
                             ["norm", "-14", "fade", "t", "0.01", "2", "0.01"]),
    "Sounds/Saucer/abduct": ("sox", "mix", [["synth", "2", "sine", "330", "tremolo", "12", "60"],
                                            ["synth", "2", "triangle", "495", "tremolo", "8", "50", "vol", "0.35"]],
                             ["norm", "-12", "fade", "t", "0.01", "2", "0.01"]),
    "Sounds/Animals/moo": ("sox", "seq", [["synth", "0.9", "sawtooth", "140-110", "lowpass", "700", "tremolo", "5", "20",
                                           "fade", "q", "0.08", "0.9", "0.3"]], ["norm", "-9"]),
    "Sounds/Animals/baa": ("sox", "seq", [["synth", "0.7", "sawtooth", "330-300", "lowpass", "1400", "tremolo", "22", "70",
                                           "fade", "q", "0.05", "0.7", "0.25"]], ["norm", "-10"]),
    "Sounds/Animals/oink": ("sox", "seq", [["synth", "0.16", "square", "260-200", "lowpass", "900", "fade", "q", "0.01", "0.16", "0.06"],
                                           ["trim", "0", "0.06"],
                                           ["synth", "0.2", "square", "280-190", "lowpass", "900", "fade", "q", "0.01", "0.2", "0.08"]], ["norm", "-10"]),
    "Sounds/Animals/cluck": ("sox", "seq", [["synth", "0.07", "square", "900-700", "lowpass", "2500", "fade", "q", "0.005", "0.07", "0.03"],
                                            ["trim", "0", "0.05"],
                                            ["synth", "0.07", "square", "950-720", "lowpass", "2500", "fade", "q", "0.005", "0.07", "0.03"],
                                            ["trim", "0", "0.05"],
                                            ["synth", "0.18", "square", "1100-800", "lowpass", "2500", "fade", "q", "0.005", "0.18", "0.08"]], ["norm", "-11"]),
}
