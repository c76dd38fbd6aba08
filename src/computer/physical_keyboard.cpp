#include "computer/physical_keyboard.h"

#include <utility>

#include "computer/computer_key.h"
#include "computer/game_ui.h"
#include "engine/input/input.h"

namespace {

// Accented letters a real keyboard may have (Spanish and Portuguese layouts), by the key of their
// base letter, in both cases as SDL names them.
const std::pair<const char*, int> kAccented[] = {
    {"á", 0}, {"é", 4}, {"í", 8}, {"ó", 14}, {"ú", 20}, {"ã", 0}, {"ç", 2},
    {"Á", 0}, {"É", 4}, {"Í", 8}, {"Ó", 14}, {"Ú", 20}, {"Ã", 0}, {"Ç", 2},
};

}  // namespace

int PhysicalKeyboard::keyNumber(int keyboard, const std::string& name) {
    bool alphabet = keyboard == int(GameUI::Keyboard::ABC) || keyboard == int(GameUI::Keyboard::OldABC);
    if (alphabet) {
        if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return name[0] - 'a';
        for (auto& [text, key] : kAccented)
            if (name == text) return key;
        return -1;
    }
    if (keyboard == int(GameUI::Keyboard::Game)) {
        // The game keys are numbered 1, 2, 3 on their text faces.
        std::string digit = name.rfind("keypad ", 0) == 0 ? name.substr(7) : name;
        if (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') return digit[0] - '1';
        return -1;
    }
    if (keyboard == int(GameUI::Keyboard::Numbers)) {
        std::string digit = name.rfind("keypad ", 0) == 0 ? name.substr(7) : name;
        if (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') return digit[0] - '1';
        if (digit == "0") return 9;
    }
    return -1;
}

void PhysicalKeyboard::update() {
    eng::Input* input = engine().findSystem<eng::Input>();
    if (!input) return;

    // Releases first, so that a key tapped again in the next frame goes down afresh.
    for (auto it = held_.begin(); it != held_.end();) {
        if (!input->keyHeld(it->name) || !it->key) {
            if (ComputerKey* k = it->key.get()) k->pointerUp(k->screenPoint());
            it = held_.erase(it);
        } else {
            ++it;
        }
    }

    for (const std::string& name : input->keysPressedInOrder()) {
        for (const Target& target : targets) {
            eng::Object* board = target.board.get();
            if (!board || !board->activeInHierarchy()) continue;
            int n = keyNumber(target.keyboard, name);
            if (n < 0 || n >= int(target.keys.size())) continue;
            ComputerKey* key = target.keys[size_t(n)].get();
            if (!key || !key->object().activeInHierarchy()) continue;
            // As a finger would press it: at the key's own place on the screen, so that a dialog
            // over the key stops the real key too.
            key->pointerDown(key->screenPoint());
            held_.push_back({name, key});
        }
    }
}

void PhysicalKeyboard::onDisable() {
    for (auto& h : held_)
        if (ComputerKey* k = h.key.get()) k->release();
    held_.clear();
}
