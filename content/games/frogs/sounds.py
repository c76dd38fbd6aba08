"""Frogs and flies: the dizzy wobble; shoot, collect, munch, splat, splash and croak serve the rest."""

RECIPES = {
    "Sounds/Frogs/wobble": ("sox", "seq", [["synth", "1.1", "sine", "420-260", "tremolo", "6", "85", "tremolo", "3", "30",
                                            "fade", "q", "0.03", "1.1", "0.3"]], ["norm", "-10"]),
}
