#pragma once
// The pretend computer as a scene piece: one call makes the GameUI with its three device frames and
// every keyboard (in GameUI::Device and GameUI::Keyboard order, all hidden until a game selects
// them), the shared pictures and clips, and the physical-keyboard bridge. Every keyboard game's scene
// starts from it.
//
// World layout (16:9 design, 19.2 x 10.8 units, centred on the origin): the device stands in the
// upper part (things drawn on its lit screen are children of `Device::screen`); a keyboard lies
// across the lower part. Keys are at least 1.2 units (a ninth of the design height) and nothing
// important comes within 5 % of an edge. A `ComputerLayout` on the root refits the computer to the
// camera's view (tall screens fold the long keyboards into more rows and scale the whole up).
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "computer/computer_key.h"
#include "computer/game_ui.h"
#include "engine/core/engine.h"

namespace eng {
class TextLabel;
class SpriteRenderer;
}  // namespace eng

namespace computer {

// Sorting orders of the computer's parts (layer "Default"; the room is on "Background").
namespace order {
constexpr int Device = 0;
constexpr int ScreenBack = 1;   // things drawn on the lit screen
constexpr int ScreenFront = 3;  // pictures and words on the screen
constexpr int KeyboardBody = 10;
constexpr int KeyHighlight = 11;
constexpr int KeyFace = 12;
constexpr int KeyLabel = 13;
}  // namespace order

struct ComputerOptions {
    eng::Object* parent = nullptr;
    // The room behind the computer (`computerBackground`).
    std::string backgroundPicture = "Pictures/Backgrounds/room";
    // Load the pictures and clips of GameUI's content fields (letter pictures of every language,
    // sound things, sentence pictures, shared clips).
    bool loadContent = true;
};

struct Device {
    eng::Object* object = nullptr;  // the frame; shown and hidden by GameUI
    eng::Object* screen = nullptr;  // empty object at the centre of the lit screen, a child of the frame
    eng::Vec2 screenSize;           // of the lit screen, in the screen object's units
};

struct Keyboard {
    eng::Object* object = nullptr;  // shown and hidden by GameUI
    std::vector<ComputerKey*> keys;  // in key-number order
};

struct Computer {
    GameUI* gameUI = nullptr;
    eng::Object* root = nullptr;  // carries GameUI, its audio source, the layout and the physical keyboard
    eng::Object* background = nullptr;
    std::array<Device, GameUI::DEVICE_COUNT> devices;
    std::array<Keyboard, GameUI::KEYBOARD_COUNT> keyboards;

    const Device& device(GameUI::Device d) const { return devices[size_t(d)]; }
    const Keyboard& keyboard(GameUI::Keyboard k) const { return keyboards[size_t(k)]; }
};

// Key counts of the keyboards.
constexpr int IMAGE_KEYS = 4;     // GameData::IMAGE_KEYS_LENGTH
constexpr int GAME_KEYS = 3;
constexpr int NUMBER_KEYS = 10;   // key k shows k + 1
constexpr int OPTION_KEYS = 3;

Computer buildComputer(eng::Engine& engine, const ComputerOptions& options = {});

// Binds each key's `onTouched` to handler(key number); the binding goes quiet once `owner` is gone.
void bindKeys(const Keyboard& keyboard, eng::Component* owner, std::function<void(int)> handler);

// A text label on the lit screen of a device (a child of its screen object).
eng::TextLabel* addScreenLabel(eng::Engine& engine, const Device& device, const std::string& name, eng::Vec2 position,
                               eng::Vec2 box, float fontSize);
// A picture on the lit screen: a holder scaled so that a `pixels`-pixel picture is `height` units
// high, and the picture itself at scale 1 (animations reset its scale), returned.
eng::SpriteRenderer* addScreenPicture(eng::Engine& engine, const Device& device, const std::string& name,
                                      eng::Vec2 position, float height, float pixels = 360);

}  // namespace computer
