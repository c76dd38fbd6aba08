#include "ads/new_tarvelo_ads.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "ads/admob.h"
#include "ads/ads_services.h"
#include "engine/core/resources.h"
#include "engine/render/camera.h"
#include "engine/services/device.h"
#include "engine/services/http.h"
#include "engine/services/remote_config.h"
#include "engine/tween/render_tweens.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "shell/game_data.h"
#include "shell/helpers/tools.h"

const std::array<const char*, 45> NewTarveloAds::DEFAULT_PACKAGE_APPS = {
    "com.kestrowin.bubblepop", "com.kestrowin.starsky",   "com.kestrowin.rocketkids", "com.kestrowin.sheepcount",
    "com.tarvelo.piano",       "com.tarvelo.farm",        "com.tarvelo.octopus",      "com.tarvelo.drums",
    "com.tarvelo.teddy",       "com.tarvelo.fishpond",    "com.tarvelo.ghosts",       "com.tarvelo.sunnyday",
    "com.tarvelo.chicks",      "com.tarvelo.flowers",     "com.tarvelo.moonlight",    "com.tarvelo.bells",
    "com.tarvelo.helicopter",  "com.tarvelo.trumpet",     "com.tarvelo.violin",       "com.tarvelo.guitar",
    "com.tarvelo.bunnies",     "com.tarvelo.kittens",     "com.tarvelo.puppies",      "com.tarvelo.piggy",
    "com.tarvelo.crowns",      "com.tarvelo.trophies",    "com.tarvelo.gifts",        "com.tarvelo.hearts",
    "com.tarvelo.forest",      "com.tarvelo.clouds",      "com.tarvelo.soapsuds",     "com.tarvelo.sparkles",
    "com.tarvelo.confetti",    "com.tarvelo.dinoland",    "com.tarvelo.saucers",      "com.tarvelo.birdsong",
    "com.tarvelo.phonecall",   "com.tarvelo.bones",       "com.tarvelo.campfire",     "com.tarvelo.puddles",
    "com.tarvelo.blowfish",    "com.tarvelo.bluefish",    "com.tarvelo.handprints",   "com.tarvelo.brushes",
    "com.tarvelo.xylophone",
};

namespace {

std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t end = s.find(sep, start);
        if (end == std::string_view::npos) {
            out.emplace_back(s.substr(start));
            return out;
        }
        out.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string shortest(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

int indexOfDefault(const std::string& id) {
    for (size_t i = 0; i < NewTarveloAds::DEFAULT_PACKAGE_APPS.size(); ++i)
        if (id == NewTarveloAds::DEFAULT_PACKAGE_APPS[i]) return int(i);
    return -1;
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace

// ---- panel value ----

std::optional<std::string> NewTarveloAds::getRemotePanelString(int index, std::string_view panelsString) {
    auto entries = split(panelsString, '|');
    if (index < 0 || size_t(index) >= entries.size()) return std::nullopt;
    const std::string& entry = entries[size_t(index)];
    if (entry.find('.') == std::string::npos) return std::nullopt;  // malformed: ends the list
    auto parts = split(entry, '.');
    const std::string& kind = parts.front();
    const std::string& argument = parts.back();
    if (argument.empty()) return std::nullopt;
    if (kind == "m") return std::string("com.tarvelo.") + argument;
    if (kind == "n") {
        int n = -1;
        auto r = std::from_chars(argument.data(), argument.data() + argument.size(), n);
        if (r.ec != std::errc() || r.ptr != argument.data() + argument.size()) return std::nullopt;
        if (n < 0 || size_t(n) >= DEFAULT_PACKAGE_APPS.size()) return std::nullopt;
        return std::string(DEFAULT_PACKAGE_APPS[size_t(n)]);
    }
    return std::nullopt;
}

bool NewTarveloAds::isPlainPackageId(std::string_view id) {
    if (id.empty() || id.size() > MAX_PACKAGE_ID_LENGTH) return false;
    int parts = 1;
    size_t partLength = 0;
    for (char c : id) {
        if (c == '.') {
            if (partLength == 0) return false;
            ++parts;
            partLength = 0;
            continue;
        }
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
        ++partLength;
    }
    return partLength > 0 && parts >= 2;
}

std::string NewTarveloAds::storeUrl(const std::string& package) const {
    std::string referrer = std::string("utm_source=") + GameData::TARVELOADS_SOURCE + "&utm_campaign=moreapps";
    return store() + "store/apps/details?id=" + eng::percentEncode(package) + "&referrer=" + eng::percentEncode(referrer);
}

std::string NewTarveloAds::server() const {
    return serverAddress.empty() ? AdsServices::get(engine()).settings().moreAppsServer : serverAddress;
}

std::string NewTarveloAds::store() const {
    return storeAddress.empty() ? AdsServices::get(engine()).settings().store : storeAddress;
}

std::vector<eng::Sprite> NewTarveloAds::loadBuiltInIcons(eng::Engine& engine, const std::string& path) {
    std::vector<eng::Sprite> out;
    auto text = engine.resources().loadText(path);
    if (!text) return out;
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("icons") || !j["icons"].is_array()) {
        engine.log().warning("More apps: " + path + " is not an object with an \"icons\" list");
        return out;
    }
    for (auto& e : j["icons"]) {
        if (!e.is_object() || !e.value("name", nlohmann::json()).is_string() ||
            !e.value("picture", nlohmann::json()).is_string()) {
            engine.log().warning("More apps: an icon entry of " + path + " has no name or picture");
            continue;
        }
        eng::Sprite s = eng::Sprite::load(engine, e["picture"].get<std::string>());
        if (!s.valid()) continue;
        s.name = e["name"].get<std::string>();
        out.push_back(std::move(s));
    }
    return out;
}

// ---- life cycle ----

void NewTarveloAds::awake() { AdsServices::get(engine()); }

void NewTarveloAds::start() {
    Shared& sh = shared(engine());
    auto& log = engine().log();
    if (!instance) instance = this;
    else if (instance.get() != this) engine().destroy(&object());

    if (sh.isReady) {
        sh.OnFinisLoading();
        log.info("TarveloAds already");
        if (sh.spritesIcons.empty()) {
            if (buttonMoreApps) buttonMoreApps->setActive(false);
            return;
        }
        appIndex = 0;
        showIcon(0);
        startSwitching();
        return;
    }
    if (imgFade) imgFade->object().setActive(true);
    alignBuiltInIcons();
    isActiveNoAds = engine().prefs().getInt(Admob::NOADS_KEY, 0) == 1;
    log.info(isActiveNoAds ? "True" : "False");
    if (buttonMoreApps) buttonMoreApps->setActive(!isActiveNoAds);

    eng::Ref<NewTarveloAds> self(this);
    engine().system<eng::RemoteConfig>().checkAndFixDependencies([self](eng::DependencyStatus s) {
        if (!self) return;
        if (s == eng::DependencyStatus::Available) {
            self->InitializeRemoteConfig();
            return;
        }
        self->engine().log().error(std::string("Could not resolve all remote configuration dependencies: ") +
                                   eng::dependencyStatusName(s));
        if (self->imgFade) self->imgFade->object().setActive(false);
        shared(self->engine()).OnFinisLoading();
    });
}

void NewTarveloAds::alignBuiltInIcons() {
    std::vector<std::string> working(DEFAULT_PACKAGE_APPS.begin(), DEFAULT_PACKAGE_APPS.end());
    std::vector<eng::Sprite> aligned;
    aligned.reserve(DEFAULT_PACKAGE_APPS.size());
    for (const char* id : DEFAULT_PACKAGE_APPS) {
        auto parts = split(id, '.');
        std::string shortName = parts.size() >= 3 ? lower(parts[2]) : std::string();
        const eng::Sprite* found = nullptr;
        for (auto& icon : spritesAppIcons) {
            std::string name = lower(icon.name);
            if (auto us = name.find('_'); us != std::string::npos) name.resize(us);
            if (name == shortName) {
                found = &icon;
                break;
            }
        }
        bool listed = std::find(working.begin(), working.end(), shortName) != working.end();
        if (!found || listed) {
            aligned.emplace_back();
        } else {
            aligned.push_back(*found);
            working.push_back(found->name);
        }
    }
    spritesAppIcons = std::move(aligned);
}

// ---- remote configuration ----

void NewTarveloAds::InitializeRemoteConfig() {
    engine().log().info("RemoteConfig ready");
    eng::Ref<NewTarveloAds> self(this);
    engine().system<eng::RemoteConfig>().setDefaults({{REMOTE_KEY, DEFAULT_PANEL_VALUE}}, [self](eng::TaskOutcome) {
        if (!self) return;
        self->engine().log().info("RemoteConfig configured and ready!");
        self->startRoutine(self->loadMoreAppsRemote(), "loadMoreAppsRemote");
        self->FetchDataAsync();
    });
}

void NewTarveloAds::FetchDataAsync() {
    eng::Engine* e = &engine();
    e->log().info("Fetching data...");
    e->system<eng::RemoteConfig>().fetch([e](eng::TaskOutcome outcome) {
        auto& log = e->log();
        auto& rc = e->system<eng::RemoteConfig>();
        if (outcome == eng::TaskOutcome::Canceled) log.info("Fetch canceled.");
        else if (outcome == eng::TaskOutcome::Faulted) log.info("Fetch encountered an error.");
        else log.info("Fetch completed successfully!");
        const eng::ConfigInfo& info = rc.info();
        switch (info.lastFetchStatus) {
            case eng::LastFetchStatus::Pending: log.info("Latest Fetch call still pending."); break;
            case eng::LastFetchStatus::Failure:
                if (info.lastFetchFailureReason == eng::FetchFailureReason::Throttled)
                    log.info("Fetch throttled until " + eng::formatWallTime(info.throttledEndTime));
                else
                    log.info("Fetch failed for unknown reason");
                break;
            case eng::LastFetchStatus::Success:
                ActiveDataASync(*e);
                log.info("Remote data loaded and ready (last fetch time " + eng::formatWallTime(info.fetchTime) + ").");
                break;
        }
    });
}

void NewTarveloAds::ActiveDataASync(eng::Engine& engine) {
    eng::Engine* e = &engine;
    e->log().info("Activing data...");
    e->system<eng::RemoteConfig>().activate([e](eng::TaskOutcome t) {
        if (t == eng::TaskOutcome::Canceled) e->log().info("Active canceled.");
        else if (t == eng::TaskOutcome::Faulted) e->log().info("Active encountered an error.");
        else e->log().info("Active completed successfully!");
    });
}

// ---- loading ----

eng::Routine NewTarveloAds::loadMoreAppsRemote() {
    Shared& sh = shared(engine());
    auto& log = engine().log();
    sh.spritesIcons.clear();
    std::string value = engine().system<eng::RemoteConfig>().getValue(REMOTE_KEY).stringValue;
    log.info(value);
    size_t entries = split(value, '|').size();
    if (entries > size_t(MAX_PANEL_ENTRIES))
        log.warning("More apps: the remote list has " + std::to_string(entries) + " entries; only the first " +
                    std::to_string(MAX_PANEL_ENTRIES) + " are read");
    sh.stringAppPackages.assign(std::min(entries, size_t(MAX_PANEL_ENTRIES)), std::string());
    int counter = 0, loaded = 0, downloads = 0;
    std::optional<std::string> package = getRemotePanelString(counter, value);
    co_await eng::nextFrame();

    const std::string dataDir = engine().config().dataDir;
    while (package && !package->empty() && counter < MAX_PANEL_ENTRIES) {
        const std::string id = *package;
        bool skip = id == GameData::PACKAGE_ID || Helpers::Tools::checkPackageAppIsPresent(engine(), id);
        eng::Sprite icon;
        if (!skip) {
            if (int i = indexOfDefault(id); i >= 0) {
                if (size_t(i) < spritesAppIcons.size()) icon = spritesAppIcons[size_t(i)];
                if (!icon.valid()) {
                    log.warning("More apps: " + id + " has no built-in icon; it is not offered");
                    skip = true;
                }
            } else if (!isPlainPackageId(id)) {
                log.warning("More apps: \"" + id + "\" is not a plain package id; it is not offered");
                skip = true;
            } else {
                std::string file = dataDir.empty() ? std::string() : dataDir + "/" + id + ".png";
                eng::TexturePtr texture;
                std::error_code ec;
                if (!file.empty() && std::filesystem::exists(file, ec)) {
                    log.info("EXIST FILE");
                    auto bytes = eng::Resources::readFile(file);
                    eng::ImageCheck check = bytes ? eng::checkPng(*bytes, ICON_LIMITS) : eng::ImageCheck{};
                    if (bytes && check.ok) texture = eng::Texture::fromImageBytes(*bytes, id);
                    if (!texture) {
                        log.warning("More apps: the cached icon " + file + " is broken (" +
                                    (bytes ? check.reason : std::string("unreadable")) + "); it is downloaded again");
                        std::filesystem::remove(file, ec);
                    }
                }
                if (!texture && downloads >= MAX_DOWNLOADS_PER_START) {
                    if (downloads++ == MAX_DOWNLOADS_PER_START)
                        log.info("More apps: " + std::to_string(MAX_DOWNLOADS_PER_START) +
                                 " icons downloaded at this start; the others wait for a later one");
                    skip = true;
                } else if (!texture) {
                    ++downloads;
                    std::string url = server() + "assets/api/" + id + ".png";
                    double timeout = AdsServices::get(engine()).settings().iconTimeout;
                    auto request = engine().system<eng::Http>().get(url, {timeout, ICON_LIMITS.maxBytes});
                    while (!request->isDone()) {
                        log.info("Dowload img..." + shortest(request->progress()));
                        co_await eng::nextFrame();
                    }
                    eng::ImageCheck check;
                    if (request->ok()) check = eng::checkPng(request->body(), ICON_LIMITS);
                    if (request->ok() && check.ok) texture = eng::Texture::fromImageBytes(request->body(), id);
                    if (!texture) {
                        log.info("ERROR DOWLOAD IMG TARVELO AD");
                        log.warning("More apps: the icon of " + id + " from " + url + " was refused: " +
                                    (request->ok() ? check.reason : request->error()));
                        skip = true;
                    } else if (!file.empty() && !writeFileAtomically(file, request->body())) {
                        log.warning("More apps: cannot write " + file);
                    }
                }
                if (texture) icon = eng::Sprite::fromTexture(texture, {0.5f, 0.5f});
            }
        }
        if (!skip && icon.valid()) {
            icon.pivot = {0.5f, 0.5f};
            sh.spritesIcons.push_back(icon);
            sh.stringAppPackages[size_t(loaded)] = id;
            ++loaded;
        }
        ++counter;
        package = getRemotePanelString(counter, value);
        co_await eng::nextFrame();
    }

    if (!sh.spritesIcons.empty()) {
        sh.OnFinisLoading();
        fadeCoverOut();
        sh.isReady = true;
        appIndex = 0;
        showIcon(0);
        startSwitching();
    } else {
        if (buttonMoreApps) buttonMoreApps->setActive(false);
        sh.OnFinisLoading();
        if (imgFade) imgFade->object().setActive(false);
    }
}

void NewTarveloAds::fadeCoverOut() {
    if (!imgFade) return;
    eng::Ref<eng::Image> cover = imgFade;
    eng::tween::fadeTo(imgFade.get(), 0.0f, 0.5f).onComplete([cover] {
        if (cover) cover->object().setActive(false);
    });
}

// ---- switching and the store ----

void NewTarveloAds::showIcon(int index) {
    Shared& sh = shared(engine());
    if (!imageApp_UI || index < 0 || size_t(index) >= sh.spritesIcons.size()) return;
    imageApp_UI->setSprite(sh.spritesIcons[size_t(index)]);
    imageApp_UI->setPreserveAspect(true);
}

void NewTarveloAds::startSwitching() {
    stopRoutines("switchAdsTimer");
    startRoutine(switchAdsTimer(), "switchAdsTimer");
}

eng::Routine NewTarveloAds::switchAdsTimer() {
    while (enabled()) {
        co_await eng::seconds(TIME_PER_BANNER);
        int count = int(shared(engine()).spritesIcons.size());
        if (count == 0) co_return;
        appIndex = appIndex + 1 >= count ? 0 : appIndex + 1;
        showIcon(appIndex);
    }
}

void NewTarveloAds::openMoreApps() {
    stopRoutines("switchAdsTimer");
    Shared& sh = shared(engine());
    if (sh.stringAppPackages.empty() || appIndex < 0 || size_t(appIndex) >= sh.stringAppPackages.size() ||
        sh.stringAppPackages[size_t(appIndex)].empty())
        return;
    std::string url = storeUrl(sh.stringAppPackages[size_t(appIndex)]);
    eng::Engine* e = &engine();
    auto leave = [e, url] { e->system<eng::Device>().openURL(url); };
    if (beforeLeaving) beforeLeaving(leave);
    else leave();
    startSwitching();
}

void NewTarveloAds::hide() {
    if (buttonMoreApps) buttonMoreApps->setActive(false);
}

void NewTarveloAds::show() {}

void NewTarveloAds::forceToDontDestroyOnLoad() {
    if (!instance) return;
    instance->object().setParent(nullptr);
    shared(engine()).isforceToDontDestroyOnLoad = true;
    instance->object().keepAcrossScenes();
}

void NewTarveloAds::adjustMoreAppsButton(int position) {
    if (!buttonMoreApps) return;
    eng::Camera* cam = eng::Camera::main(engine());
    if (!cam) {
        engine().log().warning("More apps: no main camera to place the button by");
        return;
    }
    eng::Vec3 R = cam->screenToWorld(eng::Vec2{float(engine().screenWidth()), float(engine().screenHeight())});
    eng::Vec3 L = cam->screenToWorld(eng::Vec2{0, 0});
    eng::Vec3 p = buttonMoreApps->position();
    switch (position) {
        case BOTTOM_RIGHT: p = {R.x - marginX, L.y + marginY, 0}; break;
        case TOP_RIGHT: p = {R.x - marginX, R.y - marginY, 0}; break;
        case BOTTOM_LEFT: p = {L.x + marginX, L.y + marginY, 0}; break;
        case TOP_LEFT: p = {L.x + marginX, R.y - marginY, 0}; break;
        default: p.z = 0; break;
    }
    buttonMoreApps->setPosition(p);
}

// ---- the button ----

NewTarveloAds* makeMoreAppsButton(eng::Engine& engine, eng::Object* canvas) {
    engine.beginBuild();
    const AdsSettings& settings = AdsServices::get(engine).settings();
    eng::Object* holder = engine.create("MoreApps", canvas);
    auto* hrt = holder->add<eng::RectTransform>();
    hrt->fillParent();
    eng::Object* button = engine.create("MoreAppsButton", holder);
    auto* rt = button->add<eng::RectTransform>();
    // The corner of the shared constants: bottom right.
    rt->setAnchor({1, 0});
    rt->setPivot({1, 0});
    rt->setSize({200, 200});
    rt->setAnchoredPosition({-96, 56});  // clear of the edges
    // A white rounded tile behind the app's icon, so that any icon reads as a button.
    auto* tile = button->add<eng::Image>();
    tile->setSprite(eng::Sprite::load(engine, "Pictures/UI/panel"));
    tile->setPreserveAspect(true);
    auto* click = button->add<eng::Button>();
    click->setPressedScale(0.92f);
    eng::Object* face = engine.create("Icon", button);
    auto* frt = face->add<eng::RectTransform>();
    frt->setAnchors({0.14f, 0.14f}, {0.86f, 0.86f});
    frt->setSizeDelta({0, 0});
    auto* image = face->add<eng::Image>();
    image->setSprite(eng::Sprite::load(engine, "Pictures/UI/more-apps"));
    image->setPreserveAspect(true);
    image->setRaycastTarget(false);
    eng::Object* cover = engine.create("Cover", button);
    auto* crt = cover->add<eng::RectTransform>();
    crt->fillParent();
    auto* fade = cover->add<eng::Image>();
    fade->setSprite(eng::Sprite::load(engine, "Pictures/UI/panel"));
    fade->setPreserveAspect(true);
    fade->setColor(eng::Color{0.82f, 0.84f, 0.9f, 0.92f});
    cover->setActive(false);

    auto* panel = holder->add<NewTarveloAds>();
    panel->buttonMoreApps = eng::Ref<eng::Object>(button);
    panel->imageApp_UI = eng::Ref<eng::Image>(image);
    panel->imgFade = eng::Ref<eng::Image>(fade);
    panel->spritesAppIcons = NewTarveloAds::loadBuiltInIcons(engine, settings.builtInIcons);
    eng::Ref<NewTarveloAds> self(panel);
    click->onClick().add([self] {
        if (self) self->openMoreApps();
    });
    engine.endBuild();
    return panel;
}
