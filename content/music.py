VERSION = "1"
TRACKS = {}
def render(track, tmp, run, soundfont):
    raise NotImplementedError
