#include "shell/loading/ads_language.h"

#include "engine/services/ads.h"
#include "localisation/multilanguage_manager.h"

const char* AdsLanguage::codeOf(int lang) {
    switch (lang) {
        case Model::MultilanguageManager::SPA: return "es";
        case Model::MultilanguageManager::POR: return "pt";
        default: return "en";
    }
}

void AdsLanguage::update() {
    auto* m = Model::MultilanguageManager::instance.get();
    if (!m || m->LANG == lang_) return;
    lang_ = m->LANG;
    auto& ads = engine().system<eng::MobileAds>();
    ads.setLanguage(codeOf(lang_));
    try {
        ads.setAdLabel(m->getText("ad_label"));
    } catch (const std::exception& e) {
        engine().log().error(std::string("AdsLanguage: ") + e.what());
    }
}
