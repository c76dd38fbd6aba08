#pragma once
// Pieces every minigame scene starts from: the main camera and the interface layer in front with
// the home button.
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "shell/home_button.h"

// "Main Camera", orthographic, tagged as the main camera; fitted to the screen by the interface layer.
eng::Camera* makeMainCamera(eng::Engine& engine, float orthographicSize = 5, eng::Color background = eng::Color::rgba8(150, 210, 245));
// A screen canvas scaled from a 4K reference (matching height), the home button as its first child,
// and the minigame interface preparation.
eng::Object* makeMinigameInterface(eng::Engine& engine, HomeButtonCorner corner = HomeButtonCorner::Left);
