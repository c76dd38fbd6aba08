# Car race: a short circus fanfare for the banana count at the end of a race (audioCircus).
from sounds import arp, TRUMPET, XYLOPHONE, SOFT

RECIPES = {
    "Sounds/CarRace/circus": ("midi", 180, [
        (0, TRUMPET, arp(["C5", "E5", "G5", "C6"], 0.25, 0.22, 100) + [("G5", 1.0, 0.22, 95), ("C6", 1.25, 1.2, 110)]),
        (1, XYLOPHONE, arp(["C6", "G6", "E6", "G6", "C7"], 0.25, 0.2, 80)),
        (9, 0, [(36, 0, 0.3, 100), (38, 0.5, 0.3, 90), (36, 1.0, 0.3, 100), (49, 1.25, 1.5, 90)]),
    ], SOFT),
}
