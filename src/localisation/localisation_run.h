#pragma once
// The run-wide plain objects of the localisation (string table, voice catalogue) belong to one
// engine: they are kept here, so that a new engine (a relaunch in tests) starts afresh and the
// class-wide instances read empty once their engine is gone.
#include <memory>

#include "engine/core/engine.h"

namespace Model {
class MultilanguageStrings;
}
class SoundsLangManager;

namespace localisation {

class LocalisationRun : public eng::Subsystem {
public:
    explicit LocalisationRun(eng::Engine& e);
    ~LocalisationRun() override;

    eng::Engine& engine;
    std::unique_ptr<Model::MultilanguageStrings> strings;
    std::unique_ptr<SoundsLangManager> sounds;
};

}  // namespace localisation
