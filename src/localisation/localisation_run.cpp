#include "localisation/localisation_run.h"

#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "localisation/sounds_lang_manager.h"


namespace localisation {

LocalisationRun::LocalisationRun(eng::Engine& e) : engine(e) {}

LocalisationRun::~LocalisationRun() {
    // The manager's object is already gone with the engine's objects; the next engine starts anew.
    Model::MultilanguageManager::initFlag = false;
}

}  // namespace localisation
