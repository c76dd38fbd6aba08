#pragma once
// The gate panel of the whole run: a persistent interface layer over everything (ads included)
// with the three words, a keypad of nine number keys and a close button. Whatever leaves the app or
// changes the grown-ups' settings asks through it.
#include <functional>

#include "engine/core/engine.h"
#include "shell/gate/parental_control.h"

namespace shell {

inline constexpr const char* GATE_OBJECT = "[ParentalGate]";
// Above the ads layer (32000), so that an ad's button can ask too.
inline constexpr int GATE_SORTING_ORDER = 32500;

// Makes the gate layer unless the run has one; returns the gate.
Model::ParentalControl* makeParentalGate(eng::Engine& engine);
// The run's gate, or null.
Model::ParentalControl* parentalGate(eng::Engine& engine);

// Opens the gate with a new question: `pass` runs when the three words were typed, `closed` when it
// closed without success. While it is open another ask only takes over the callbacks. Without a
// gate nothing runs (and a warning is logged): nothing passes unasked.
void askGrownUp(eng::Engine& engine, std::function<void()> pass, std::function<void()> closed = {});

// Routes the ads SDK's way out of the app (an ad's call to action) through the gate.
void gateAdsLeaving(eng::Engine& engine);

}  // namespace shell
