VERSION = "1"
RECIPES = {}
def render(recipe, tmp, run, soundfont):
    raise NotImplementedError
