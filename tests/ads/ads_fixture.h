#pragma once
// A headless engine with the ads services set up and the scripted ad network in place.
#include <algorithm>
#include <string>
#include <vector>

#include "ads/ads_services.h"
#include "engine/services/ads.h"
#include "shell/game_data.h"
#include "support/headless.h"

namespace adstest {

struct AdsFixture {
    testkit::Headless h;
    eng::ScriptedAdNetwork* net = nullptr;

    explicit AdsFixture(testkit::HeadlessOptions o = {}) : h(o) {
        GameData::resetConfig();
        AdsServices::get(h.engine());
        useScriptedNetwork();
    }
    ~AdsFixture() { GameData::resetConfig(); }

    void useScriptedNetwork() {
        auto n = std::make_unique<eng::ScriptedAdNetwork>();
        net = n.get();
        h.engine().system<eng::MobileAds>().setNetwork(std::move(n));
    }
    eng::MobileAds& ads() { return h.engine().system<eng::MobileAds>(); }

    // Info lines of the log, in order.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (auto& e : const_cast<testkit::Headless&>(h).log().entries()) out.push_back(e.text);
        return out;
    }
    int countLine(const std::string& text) const {
        auto l = lines();
        return int(std::count(l.begin(), l.end(), text));
    }
    bool hasLine(const std::string& text) const { return countLine(text) > 0; }
    // Index of the first line equal to `text` at or after `from`; -1 when none.
    int lineIndex(const std::string& text, int from = 0) const {
        auto l = lines();
        for (int i = from; i < int(l.size()); ++i)
            if (l[size_t(i)] == text) return i;
        return -1;
    }
    // The trace records of ad calls with this op (and format, when given).
    std::vector<nlohmann::json> adCalls(const std::string& op, const std::string& format = {}) {
        std::vector<nlohmann::json> out;
        for (auto& r : h.trace().recordsOf("ad"))
            if (r.value("op", "") == op && (format.empty() || r.value("format", "") == format)) out.push_back(r);
        return out;
    }
};

}  // namespace adstest
