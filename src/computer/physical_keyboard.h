#pragma once
// Lets a real keyboard type on the pretend computer: a letter key presses the matching key of the
// alphabet keyboard that is shown (and a digit the matching number key), exactly as a finger on that
// key would: same look, same sound, same event. Releasing the real key releases the on-screen one.
#include <string>
#include <vector>

#include "engine/core/engine.h"

class ComputerKey;

class PhysicalKeyboard : public eng::Component {
public:
    // The keyboards it types on: the keyboard object (typed on only while shown), its kind
    // (GameUI::Keyboard number, for the key names) and its keys in key-number order.
    struct Target {
        eng::Ref<eng::Object> board;
        int keyboard = 0;
        std::vector<eng::Ref<ComputerKey>> keys;
    };
    std::vector<Target> targets;

    // Key number of a key name on a keyboard kind: letters (and the accented letters of the three
    // languages) 0-25 on the alphabet keyboards, digits 1-9 and 0 (for 10) on the number keys,
    // digits 1-3 on the game keys; -1 when the key types nothing there.
    static int keyNumber(int keyboard, const std::string& name);

    void update() override;
    void onDisable() override;

private:
    struct Held {
        std::string name;
        eng::Ref<ComputerKey> key;
    };
    std::vector<Held> held_;
};
