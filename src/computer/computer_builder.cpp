#include "computer/computer_builder.h"

#include <functional>

#include "computer/computer_layout.h"
#include "computer/physical_keyboard.h"
#include "engine/audio/audio.h"
#include "engine/audio/source.h"
#include "engine/input/pointer2d.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/render/texture.h"
#include "shell/helpers/tools.h"

namespace computer {

namespace {

using eng::Vec2;
using eng::Vec3;

// Key pictures are drawn at 50 pixels per local unit, so that the label's sink of 0.2 local units
// matches the 10 pixels by which the pressed face sits lower.
constexpr float KEY_PPU = 50;

// The design's visible world (16:9 at an orthographic size of 5.4) and the top of every device.
constexpr float DESIGN_WIDTH = 19.2f, DESIGN_HEIGHT = 10.8f;
constexpr float DEVICE_TOP = 4.85f;

// Letter colours of the keys, in turn: bright and readable on a white face.
const char* const kLabelColors[] = {"E53935", "FB8C00", "43A047", "1E88E5", "8E24AA", "00897B"};
const char* const kNumberColor = "3949AB";
const char* const kOldLabelColor = "5D4037";

eng::Color hex(const char* h) { return Helpers::Tools::hexToColor(h); }

eng::SpriteRenderer* addSprite(eng::Object* o, const eng::Sprite& s, int order) {
    auto* r = o->add<eng::SpriteRenderer>();
    r->setSprite(s);
    r->setSortingOrder(order);
    return r;
}

// A keyboard body, stretched by the layout with its rounded corners kept.
eng::Object* addBody(eng::Engine& e, eng::Object* board, const std::string& picture) {
    eng::Object* body = e.create("Body", board);
    eng::TexturePtr t = eng::Texture::load(e, picture);
    eng::Sprite s;
    if (t) {
        float corner = 70;
        s = eng::Sprite::create(t, {0, 0, float(t->width()), float(t->height())}, {0.5f, 0.5f}, 100,
                                {corner, corner, corner, corner});
    }
    addSprite(body, s, order::KeyboardBody)->setDrawMode(eng::SpriteDrawMode::Sliced);
    return body;
}

struct KeyLook {
    std::string face;       // Pictures/Keys/<face> and <face>-pressed
    std::string highlight = "Pictures/Keys/highlight";
    float highlightPixels = 200;  // the glow picture's size for the face's size below
    float facePixels = 150;       // the face's height
    std::shared_ptr<eng::AudioClip> click;
};

// A key: its face and collider on the key object; child 0 the label (or picture), child 1 a second
// face (a picture; hidden unless used), child 2 the highlight (hidden).
// Placed and sized by the layout.
ComputerKey* makeKey(eng::Engine& e, eng::Object* board, const std::string& name, const KeyLook& look) {
    eng::Object* key = e.create(name, board);
    eng::Sprite normal = eng::Sprite::load(e, "Pictures/Keys/" + look.face, {0.5f, 0.5f}, KEY_PPU);
    addSprite(key, normal, order::KeyFace);
    auto* collider = key->add<eng::BoxCollider2D>();
    collider->setSize(normal.valid() ? normal.size() : Vec2{look.facePixels / KEY_PPU, look.facePixels / KEY_PPU});

    auto* ck = key->add<ComputerKey>();
    ck->spritePressed = eng::Sprite::load(e, "Pictures/Keys/" + look.face + "-pressed", {0.5f, 0.5f}, KEY_PPU);
    ck->clickSound = look.click;

    float faceH = normal.valid() ? normal.size().y : look.facePixels / KEY_PPU;
    // The top of the face sits above the picture's centre (the lower part is the key's side).
    float lift = faceH * 0.07f;

    eng::Object* label = e.create("Label", key);
    label->setLocalPosition({0, lift, 0});
    eng::Object* second = e.create("Picture", key);
    second->setLocalPosition({0, lift, 0});
    second->setActive(false);
    eng::Object* glow = e.create("Highlight", key);
    float glowScale = (look.highlightPixels / look.facePixels);
    eng::Sprite glowSprite = eng::Sprite::load(e, look.highlight, {0.5f, 0.5f}, KEY_PPU);
    if (glowSprite.valid() && normal.valid()) {
        // Stretched around wide faces.
        Vec2 gs = glowSprite.size(), fs = normal.size();
        glow->setLocalScale(Vec3{fs.x * glowScale / gs.x, fs.y * glowScale / gs.y, 1});
    }
    addSprite(glow, glowSprite, order::KeyHighlight);
    glow->setActive(false);
    return ck;
}

eng::TextLabel* addKeyText(eng::Object* label, const std::string& text, float fontSize, eng::Color color) {
    auto* t = label->add<eng::TextLabel>();
    t->setText(text);
    t->setFontSize(fontSize);
    t->setColor(color);
    t->setAlignment(eng::TextAnchor::MiddleCenter);
    t->setSortingOrder(order::KeyLabel);
    return t;
}

using Arrangement = ComputerLayout::Arrangement;

struct BoardSpec {
    const char* name;
    const char* body;
    KeyLook look;
    int count;
    float keyAspect = 1;  // face width over height
    Vec2 bodyPadding{0.8f, 0.8f};
    Arrangement wide, tall;
};

// A keyboard: its object with a click source, its body and `count` keys (placed by the layout).
Keyboard makeBoard(eng::Engine& e, eng::Object* root, const BoardSpec& spec, ComputerLayout& layout,
                   const std::function<std::string(int)>& keyName) {
    Keyboard kb;
    kb.object = e.create(spec.name, root);
    kb.object->add<eng::AudioSource>()->playOnAwake = false;
    ComputerLayout::Board board;
    board.body = addBody(e, kb.object, spec.body);
    board.keyUnits = spec.look.facePixels / KEY_PPU;
    board.keyAspect = spec.keyAspect;
    board.bodyPadding = spec.bodyPadding;
    board.wide = spec.wide;
    board.tall = spec.tall;
    for (int i = 0; i < spec.count; ++i) {
        ComputerKey* k = makeKey(e, kb.object, keyName(i), spec.look);
        kb.keys.push_back(k);
        board.keys.push_back(&k->object());
    }
    layout.boards.push_back(std::move(board));
    return kb;
}

KeyLook lookOf(eng::Engine& e, const char* face, const char* click = "Sounds/key-click") {
    KeyLook look;
    look.face = face;
    look.click = e.system<eng::Audio>().load(click);
    return look;
}

// Keyboards lie across the lower part of the design; on tall screens the long ones fold.
constexpr float KEYBOARD_Y = -3.3f;

Keyboard makeAlphabet(eng::Engine& e, eng::Object* root, ComputerLayout& layout, const char* name, bool old,
                      GameUI* ui) {
    BoardSpec spec{name, old ? "Pictures/Keyboards/body-old" : "Pictures/Keyboards/body",
                   lookOf(e, old ? "letter-old" : "letter", old ? "Sounds/key-old" : "Sounds/key-click"), 26};
    spec.wide = {13, {1.3f, 1.3f}, 1.2f, KEYBOARD_Y};
    spec.tall = {9, {1.4f, 1.4f}, 1.3f, -4.15f};
    Keyboard kb = makeBoard(e, root, spec, layout, [](int i) { return std::string("Key") + char('A' + i); });
    for (int i = 0; i < 26; ++i) {
        ComputerKey* k = kb.keys[size_t(i)];
        eng::Color c = old ? hex(kOldLabelColor) : hex(kLabelColors[i % 6]);
        addKeyText(k->object().child(0), std::string(1, char('A' + i)), 170, c);
        if (!old && ui) ui->ABCKeys.push_back(&k->object());
    }
    return kb;
}

Keyboard makeImageKeys(eng::Engine& e, eng::Object* root, ComputerLayout& layout) {
    BoardSpec spec{"KeyboardImage", "Pictures/Keyboards/pad", lookOf(e, "picture"), IMAGE_KEYS};
    spec.look.facePixels = 240;
    spec.look.highlight = "Pictures/Keys/picture-highlight";
    spec.look.highlightPixels = 320;
    spec.bodyPadding = {1.0f, 1.0f};
    spec.wide = spec.tall = {IMAGE_KEYS, {2.7f, 2.7f}, 2.3f, KEYBOARD_Y};
    Keyboard kb = makeBoard(e, root, spec, layout, [](int i) { return "KeyImage" + std::to_string(i); });
    for (ComputerKey* k : kb.keys) {
        // Child 0 holds the key's picture, set by the game (a 240-pixel picture fills 80 % of the face).
        eng::Object* pic = k->object().child(0);
        pic->setLocalScale(0.8f * 100 / KEY_PPU);
        addSprite(pic, {}, order::KeyLabel);
    }
    return kb;
}

Keyboard makeGameKeys(eng::Engine& e, eng::Object* root, ComputerLayout& layout, GameUI* ui) {
    BoardSpec spec{"KeyboardGame", "Pictures/Keyboards/pad", lookOf(e, "game"), GAME_KEYS};
    spec.bodyPadding = {1.0f, 1.0f};
    spec.wide = spec.tall = {GAME_KEYS, {2.0f, 2.0f}, 1.6f, KEYBOARD_Y};
    Keyboard kb = makeBoard(e, root, spec, layout, [](int i) { return "KeyGame" + std::to_string(i); });
    for (int i = 0; i < GAME_KEYS; ++i) {
        ComputerKey* k = kb.keys[size_t(i)];
        addKeyText(k->object().child(0), std::to_string(i + 1), 150, eng::Color::white());
        eng::Object* pic = k->object().child(1);
        pic->setLocalScale(0.9f * 100 / KEY_PPU);
        addSprite(pic, {}, order::KeyLabel);
        if (ui) ui->gameKeyboardKeys.push_back(&k->object());
    }
    return kb;
}

Keyboard makeNumberKeys(eng::Engine& e, eng::Object* root, ComputerLayout& layout) {
    BoardSpec spec{"KeyboardNumbers", "Pictures/Keyboards/pad", lookOf(e, "number"), NUMBER_KEYS};
    spec.wide = {NUMBER_KEYS, {1.55f, 1.55f}, 1.4f, KEYBOARD_Y};
    spec.tall = {5, {1.65f, 1.6f}, 1.5f, -3.7f};
    Keyboard kb = makeBoard(e, root, spec, layout, [](int i) { return "KeyNumber" + std::to_string(i + 1); });
    for (int i = 0; i < NUMBER_KEYS; ++i)
        addKeyText(kb.keys[size_t(i)]->object().child(0), std::to_string(i + 1), i + 1 >= 10 ? 140 : 170,
                   hex(kLabelColors[i % 6]));
    return kb;
}

Keyboard makeOptionKeys(eng::Engine& e, eng::Object* root, ComputerLayout& layout, GameUI* ui) {
    BoardSpec spec{"KeyboardOptions", "Pictures/Keyboards/pad", lookOf(e, "answer"), OPTION_KEYS};
    spec.look.facePixels = 160;
    spec.look.highlightPixels = 210;
    spec.keyAspect = 440.0f / 160.0f;
    spec.wide = spec.tall = {OPTION_KEYS, {4.5f, 4.5f}, 1.45f, KEYBOARD_Y};
    Keyboard kb = makeBoard(e, root, spec, layout, [](int i) { return "KeyOption" + std::to_string(i); });
    for (ComputerKey* k : kb.keys) {
        eng::TextLabel* t = addKeyText(k->object().child(0), "", 120, hex(kNumberColor));
        // Long words shrink to the face.
        t->setBoxSize({7.6f, 2.2f});
        t->style().bestFit = true;
        t->style().maxSize = 120;
        t->style().minSize = 40;
        t->style().wrap = false;
        if (ui) ui->optionsTextKeyBoard.push_back(t);
    }
    return kb;
}

struct DeviceLook {
    const char* name;
    const char* picture;
    float scale;
    Vec2 pixels;      // picture size
    eng::Rect lit;    // lit screen in picture pixels, x from the left, y from the top
};

const DeviceLook kDevices[GameUI::DEVICE_COUNT] = {
    {"DeviceScreen", "Pictures/Devices/screen", 0.8f, {1200, 860}, {66, 62, 1068, 560}},
    {"DeviceTablet", "Pictures/Devices/tablet", 0.8f, {1200, 820}, {90, 76, 1020, 636}},
    {"DeviceOldScreen", "Pictures/Devices/oldscreen", 0.75f, {1100, 900}, {110, 90, 880, 520}},
};


Device makeDevice(eng::Engine& e, eng::Object* root, const DeviceLook& look) {
    Device d;
    d.object = e.create(look.name, root);
    float h = look.pixels.y / 100 * look.scale;
    d.object->setLocalPosition({0, DEVICE_TOP - h * 0.5f, 0});
    d.object->setLocalScale(look.scale);
    addSprite(d.object, eng::Sprite::load(e, look.picture), order::Device);
    d.screen = e.create("Screen", d.object);
    float cx = (look.lit.x + look.lit.w * 0.5f - look.pixels.x * 0.5f) / 100;
    float cy = (look.pixels.y * 0.5f - (look.lit.y + look.lit.h * 0.5f)) / 100;
    d.screen->setLocalPosition({cx, cy, 0});
    d.screenSize = {look.lit.w / 100, look.lit.h / 100};
    return d;
}

std::vector<PictureSlot> slots(const std::string& folder, int count, bool letters) {
    std::vector<PictureSlot> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(folder + (letters ? std::string(1, char('A' + i)) : std::to_string(i)));
    return out;
}

// The listening game's things, in "wordsGameSounds" order.
const char* const kSoundThings[] = {"piano", "guitar", "trumpet", "violin", "drum",
                                    "bell",  "telephone", "bird", "xylophone", "helicopter"};

void loadContent(eng::Engine& e, GameUI& ui) {
    eng::Audio& audio = e.system<eng::Audio>();
    ui.ImageObjectABC = slots("Pictures/Words/ENG/", 26, true);
    ui.ImageObjectABC_ESP = slots("Pictures/Words/SPA/", 26, true);
    ui.ImageObjectABC_POR = slots("Pictures/Words/POR/", 26, true);
    for (const char* thing : kSoundThings) {
        ui.ImageSound.emplace_back(std::string("Pictures/Things/") + thing);
        ui.audiosSoundsImagesEffects.push_back(audio.load(std::string("Sounds/Things/") + thing));
    }
    ui.imagesSentences = slots("Pictures/Sentences/", 10, false);
    ui.espArticleAudio = {audio.load("Game/MultilangSounds/SPA/article_0"),
                          audio.load("Game/MultilangSounds/SPA/article_1")};
    ui.successSound = audio.load("Sounds/success");
    ui.correctSound = audio.load("Sounds/correct");
    ui.touchButtonSound = audio.load("Sounds/button");
    ui.touchButtonSoundmain = audio.load("Sounds/button-main");
    ui.touchButtonSoundconfig = audio.load("Sounds/button-config");
}

}  // namespace

Computer buildComputer(eng::Engine& e, const ComputerOptions& options) {
    Computer c;
    // Keys hear presses on their colliders.
    e.system<eng::PointerEvents2D>();
    e.beginBuild();
    c.root = e.create("GameUI", options.parent);
    c.root->add<eng::AudioSource>()->playOnAwake = false;
    c.gameUI = c.root->add<GameUI>();
    GameUI& ui = *c.gameUI;

    if (!options.backgroundPicture.empty()) {
        c.background = e.create("ComputerBackground", c.root);
        auto* bg = addSprite(c.background, eng::Sprite::load(e, options.backgroundPicture), 0);
        bg->setSortingLayerName("Background");
        // Covers the screens of every shape the camera fitting allows (up to 4:3 and 2:1).
        c.background->setLocalScale(1.4f);
        ui.computerBackground = c.background;
    }

    for (int i = 0; i < GameUI::DEVICE_COUNT; ++i) {
        c.devices[size_t(i)] = makeDevice(e, c.root, kDevices[i]);
        ui.devices.push_back(c.devices[size_t(i)].object);
    }

    auto* layout = c.root->add<ComputerLayout>();
    layout->deviceTop = DEVICE_TOP;
    c.keyboards[size_t(GameUI::Keyboard::ABC)] = makeAlphabet(e, c.root, *layout, "KeyboardABC", false, &ui);
    c.keyboards[size_t(GameUI::Keyboard::Image)] = makeImageKeys(e, c.root, *layout);
    c.keyboards[size_t(GameUI::Keyboard::Game)] = makeGameKeys(e, c.root, *layout, &ui);
    c.keyboards[size_t(GameUI::Keyboard::Numbers)] = makeNumberKeys(e, c.root, *layout);
    c.keyboards[size_t(GameUI::Keyboard::Options)] = makeOptionKeys(e, c.root, *layout, &ui);
    c.keyboards[size_t(GameUI::Keyboard::OldABC)] = makeAlphabet(e, c.root, *layout, "KeyboardOldABC", true, nullptr);
    for (auto& kb : c.keyboards) ui.keyboards.push_back(kb.object);
    // As designed (16:9) until the camera says otherwise.
    layout->fit({DESIGN_WIDTH, DESIGN_HEIGHT});

    if (options.loadContent) loadContent(e, ui);

    auto* physical = c.root->add<PhysicalKeyboard>();
    for (int k : {int(GameUI::Keyboard::ABC), int(GameUI::Keyboard::OldABC), int(GameUI::Keyboard::Numbers),
                  int(GameUI::Keyboard::Game)}) {
        PhysicalKeyboard::Target t;
        t.board = c.keyboards[size_t(k)].object;
        t.keyboard = k;
        for (ComputerKey* key : c.keyboards[size_t(k)].keys) t.keys.push_back(key);
        physical->targets.push_back(std::move(t));
    }

    // Nothing shows until a game selects its device and keyboard.
    for (auto& d : c.devices) d.object->setActive(false);
    for (auto& kb : c.keyboards) kb.object->setActive(false);
    e.endBuild();
    return c;
}

void bindKeys(const Keyboard& keyboard, eng::Component* owner, std::function<void(int)> handler) {
    for (size_t i = 0; i < keyboard.keys.size(); ++i) {
        eng::Ref<eng::Component> alive(owner);
        keyboard.keys[i]->onTouched.add([alive, handler, n = int(i)] {
            if (alive) handler(n);
        });
    }
}

eng::TextLabel* addScreenLabel(eng::Engine& e, const Device& device, const std::string& name, Vec2 position, Vec2 box,
                               float fontSize) {
    eng::Object* o = e.create(name, device.screen);
    o->setLocalPosition({position.x, position.y, 0});
    auto* t = o->add<eng::TextLabel>();
    t->setFontSize(fontSize);
    t->setBoxSize(box);
    t->setAlignment(eng::TextAnchor::MiddleCenter);
    t->style().bestFit = true;
    t->style().maxSize = int(fontSize);
    t->style().minSize = int(fontSize / 3);
    t->style().wrap = false;
    t->setSortingOrder(order::ScreenFront);
    return t;
}

eng::SpriteRenderer* addScreenPicture(eng::Engine& e, const Device& device, const std::string& name, Vec2 position,
                                      float height, float pixels) {
    eng::Object* holder = e.create(name + "Holder", device.screen);
    holder->setLocalPosition({position.x, position.y, 0});
    holder->setLocalScale(height / (pixels / 100));
    eng::Object* o = e.create(name, holder);
    auto* r = o->add<eng::SpriteRenderer>();
    r->setSortingOrder(order::ScreenFront);
    return r;
}

}  // namespace computer
