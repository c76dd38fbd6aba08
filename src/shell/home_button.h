#pragma once
// Where a minigame's home button goes, by the scene's orientation and the chosen top corner, and a
// ready-made home button for minigame interface layers.
#include <optional>
#include <string_view>

#include "engine/core/engine.h"

enum class HomeButtonCorner { Left = 0, Right = 1, Custom = 2 };

struct HomeButtonLayout {
    eng::Vec2 anchor;  // anchor minimum and maximum
    float scale = 1;   // in x and y
    eng::Vec2 anchoredPosition;
};

// The layout for a scene name containing "Portrait" or "Landscape"; nothing for Custom or a name
// with neither (the button stays as placed).
std::optional<HomeButtonLayout> homeButtonLayout(std::string_view sceneName, HomeButtonCorner corner);

// Size of the home button's rectangle in canvas units before the layout's scale.
constexpr float HOME_BUTTON_SIZE = 120;

// A home button: an image of "Pictures/UI/home" with a button, named "scene-home-btn", made as the
// first child of `layer` (the minigame's interface layer).
eng::Object* makeHomeButton(eng::Engine& engine, eng::Object* layer);
