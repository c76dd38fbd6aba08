"""Constellations: five surprised bunny voices, wordless "ooh!"s and "oh!"s."""


def ooh(length, sweep, wobble, level):
    return ("sox", "mix", [["synth", length, "triangle", sweep, "lowpass", "1800", "tremolo", wobble, "25",
                            "fade", "q", "0.04", length, "0.2"],
                           ["synth", length, "sine", sweep, "vol", "0.5", "fade", "q", "0.04", length, "0.2"]],
            ["norm", level])


RECIPES = {
    "Sounds/Bunny/surprise-0": ooh("0.45", "520-780", "6", "-10"),
    "Sounds/Bunny/surprise-1": ooh("0.35", "600-900", "8", "-10"),
    "Sounds/Bunny/surprise-2": ooh("0.5", "480-720", "5", "-10"),
    "Sounds/Bunny/surprise-3": ("sox", "seq", [["synth", "0.12", "triangle", "700-900", "lowpass", "1800", "fade", "q", "0.02", "0.12", "0.05"],
                                               ["synth", "0.3", "triangle", "650-950", "lowpass", "1800", "tremolo", "7", "25",
                                                "fade", "q", "0.02", "0.3", "0.15"]], ["norm", "-10"]),
    "Sounds/Bunny/surprise-4": ooh("0.4", "820-560", "9", "-11"),
}
