#pragma once
// Which icons the menu shows: one per minigame scene of the build list, in build order, so that a
// new scene joins the menu by being in the list.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace shell {

struct MenuIcon {
    std::string game;     // "Words"
    std::string suffix;   // "Landscape"
    std::string scene;    // game + suffix, the scene it opens
    std::string name;     // "icon-Words-Landscape", the icon object's name
    std::string picture;  // "Pictures/Icons/words"
};

// Scenes of the build list that are tools for developers, never offered to a child.
inline const std::vector<std::string> DEVELOPER_SCENES = {"Demo", "TouchLabLandscape", "PropsLabLandscape"};

// The icon of a scene name that ends in "Landscape" or "Portrait" (and has a game name before it);
// none for any other scene.
std::optional<MenuIcon> menuIconFor(std::string_view sceneName);
// The icons of a build list: its minigame scenes, developer scenes left out.
std::vector<MenuIcon> menuIcons(const std::vector<eng::SceneInfo>& buildList);
// The icon picture of a game: "Pictures/Icons/" and the game's name in lower case with a "-"
// between words ("CarRace" -> "car-race"), or the picture the content gives that game where its
// name differs.
std::string iconPicture(std::string_view game);

}  // namespace shell
