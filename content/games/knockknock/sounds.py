"""Knock-knock door: the door closing with a soft bang."""
RECIPES = {
    "Sounds/Knock/door-close": ("sox", "mix", [["synth", "0.35", "brownnoise", "lowpass", "450", "fade", "p", "0.002", "0.35", "0.3"],
                                               ["synth", "0.25", "sine", "140-60", "fade", "q", "0.002", "0.25", "0.2"]], ["norm", "-6"]),
}
