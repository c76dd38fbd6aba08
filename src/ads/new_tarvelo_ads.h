#pragma once
// The more-apps button of the main menu: its picture cycles through the icons of the maker's other
// apps every 8 seconds and a press opens the shown app's store page. The list comes from the
// remote-config value "ads_mb_apps"; icons are built in or downloaded once from the maker's web
// server and cached in the data folder. The loaded list lives for the whole run.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/render/sprite.h"
#include "engine/services/image_check.h"
#include "engine/ui/graphic.h"

class NewTarveloAds : public eng::Component {
public:
    enum PANEL_POSITION { BOTTOM_RIGHT = 0, TOP_RIGHT = 1, BOTTOM_LEFT = 2, TOP_LEFT = 3 };
    using FinishLoading = std::function<void()>;

    static constexpr float TIME_PER_BANNER = 8.0f;
    static constexpr const char* REMOTE_KEY = "ads_mb_apps";
    static constexpr const char* DEFAULT_PANEL_VALUE = "m.mossbrook2|n.11|n.14|n.9|n.1|n.2|n.4|n.5|n.6|n.7|n.8";
    static const std::array<const char*, 45> DEFAULT_PACKAGE_APPS;
    // Pictures accepted from the web server.
    static constexpr eng::ImageLimits ICON_LIMITS{1u << 20, 1024, 1024};
    static constexpr size_t MAX_PACKAGE_ID_LENGTH = 128;
    // The panel shows a handful of apps: a longer remote list is read only this far, and no start
    // downloads more icons than this (those cached by earlier starts do not count).
    static constexpr int MAX_PANEL_ENTRIES = 24;
    static constexpr int MAX_DOWNLOADS_PER_START = 8;

    // What lasts for the whole run (one per engine): the loaded list and the loading-finished event.
    struct Shared : eng::Subsystem {
        explicit Shared(eng::Engine&) {}
        eng::Event<> OnFinisLoading;
        bool isReady = false;
        std::vector<eng::Sprite> spritesIcons;
        std::vector<std::string> stringAppPackages;
        bool isforceToDontDestroyOnLoad = false;
    };
    static Shared& shared(eng::Engine& engine) { return engine.system<Shared>(); }
    // Raised when loading has ended, with or without icons.
    static eng::Event<>& OnFinisLoading(eng::Engine& engine) { return shared(engine).OnFinisLoading; }

    static inline eng::Ref<NewTarveloAds> instance;

    float marginX = 0.8f, marginY = 0.72f;
    eng::Ref<eng::Object> buttonMoreApps;
    eng::Ref<eng::Image> imageApp_UI;
    std::vector<eng::Sprite> spritesAppIcons;
    eng::Ref<eng::Image> imgFade;
    bool isActiveNoAds = false;
    int appIndex = 0;

    // Everything that leaves the app passes this gate (a grown-up check): it gets the step that opens
    // the store page and runs it or not. Unset: the page opens at once.
    std::function<void(std::function<void()> leave)> beforeLeaving;
    // Empty: from the ads settings.
    std::string serverAddress;
    std::string storeAddress;

    void openMoreApps();
    void hide();
    void show();
    void forceToDontDestroyOnLoad();
    void adjustMoreAppsButton(int position);
    // The package id of entry `index` of a panel value; none past the end, for a kind other than
    // "m" and "n", and for a malformed entry.
    static std::optional<std::string> getRemotePanelString(int index, std::string_view panelsString);
    // Letters, digits and "_" in two or more non-empty parts joined by ".", at most 128 characters.
    static bool isPlainPackageId(std::string_view id);
    // The store page of a package, with the more-apps referrer.
    std::string storeUrl(const std::string& package) const;
    // The built-in icons listed in a resource ({"icons": [{"name", "picture"}]}).
    static std::vector<eng::Sprite> loadBuiltInIcons(eng::Engine& engine, const std::string& path);

    void awake() override;
    void start() override;

private:
    void alignBuiltInIcons();
    void InitializeRemoteConfig();
    void FetchDataAsync();
    static void ActiveDataASync(eng::Engine& engine);
    eng::Routine loadMoreAppsRemote();
    eng::Routine switchAdsTimer();
    void startSwitching();
    void showIcon(int index);
    void fadeCoverOut();
    std::string server() const;
    std::string store() const;
};

// Builds the more-apps button in a corner of an interface layer: the button with its picture, the
// loading cover and the built-in icons of the settings. The menu calls this.
NewTarveloAds* makeMoreAppsButton(eng::Engine& engine, eng::Object* canvas);
