"""Fishing: the reel's clicks while it turns (a short loop)."""
RECIPES = {
    "Sounds/Fishing/reel": ("sox", "seq", [["synth", "0.05", "square", "1800", "lowpass", "3000", "fade", "q", "0.001", "0.05", "0.04"],
                                           ["trim", "0", "0.07"],
                                           ["synth", "0.05", "square", "1600", "lowpass", "3000", "fade", "q", "0.001", "0.05", "0.04"],
                                           ["trim", "0", "0.07"]], ["norm", "-14"]),
}
