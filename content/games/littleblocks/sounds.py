# Little blocks: the clink of a block landing on a tower.
RECIPES = {
    "Sounds/Blocks/clink": ("sox", "mix", [["synth", "0.5", "sine", "1760", "fade", "p", "0.002", "0.5", "0.45"],
                                           ["synth", "0.5", "sine", "2637", "vol", "0.5", "fade", "p", "0.002", "0.35", "0.3"],
                                           ["synth", "0.5", "sine", "3520", "vol", "0.25", "fade", "p", "0.002", "0.2", "0.18"]],
                            ["norm", "-10"]),
}
