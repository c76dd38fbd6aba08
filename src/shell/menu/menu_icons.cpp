#include "shell/menu/menu_icons.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace shell {

namespace {

bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Games whose picture is named otherwise than the game.
const std::map<std::string, std::string, std::less<>> kPictures = {
    {"ABC", "alphabet"},          {"Alien", "saucer"},           {"AlienAbduction", "saucer"},
    {"BuildSentence", "build-sentence"}, {"Clean", "cleaning"},  {"CleanScreen", "cleaning"},
    {"CompleteSentence", "sentences"},   {"Constellations", "stars"}, {"DinoMeteorite", "dino"},
    {"DuckShooter", "ducks"},     {"FrogJumps", "frog-jumps"},   {"JumpingFrog", "frog-jumps"},
    {"KnockKnock", "door"},       {"LetterTracing", "tracing"},  {"Listening", "sounds"},
    {"LittleBlocks", "blocks"},   {"Numbers", "counting"},       {"Paint", "painting"},
    {"RunnerHamster", "hamster"}, {"SpaceSearch", "search"},     {"Sums", "additions"},
    {"SurpriseBox", "surprise"},
};

}  // namespace

std::string iconPicture(std::string_view game) {
    if (auto it = kPictures.find(game); it != kPictures.end()) return "Pictures/Icons/" + it->second;
    std::string name;
    for (size_t i = 0; i < game.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(game[i]);
        if (std::isupper(c) && i > 0 && !std::isupper(static_cast<unsigned char>(game[i - 1]))) name += '-';
        name += char(std::tolower(c));
    }
    return "Pictures/Icons/" + name;
}

std::optional<MenuIcon> menuIconFor(std::string_view scene) {
    for (std::string_view suffix : {std::string_view("Landscape"), std::string_view("Portrait")}) {
        if (!endsWith(scene, suffix) || scene.size() == suffix.size()) continue;
        std::string_view game = scene.substr(0, scene.size() - suffix.size());
        // A "-" in the game name would split the icon's name wrongly.
        if (game.find('-') != std::string_view::npos) return std::nullopt;
        MenuIcon icon;
        icon.game = std::string(game);
        icon.suffix = std::string(suffix);
        icon.scene = std::string(scene);
        icon.name = "icon-" + icon.game + "-" + icon.suffix;
        icon.picture = iconPicture(game);
        return icon;
    }
    return std::nullopt;
}

std::vector<MenuIcon> menuIcons(const std::vector<eng::SceneInfo>& buildList) {
    std::vector<MenuIcon> out;
    for (const auto& s : buildList) {
        if (std::find(DEVELOPER_SCENES.begin(), DEVELOPER_SCENES.end(), s.name) != DEVELOPER_SCENES.end()) continue;
        if (auto icon = menuIconFor(s.name)) out.push_back(std::move(*icon));
    }
    return out;
}

}  // namespace shell
