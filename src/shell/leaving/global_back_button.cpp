#include "shell/leaving/global_back_button.h"

#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "shell/gate/gate_panel.h"
#include "shell/leaving/home_button_script.h"
#include "shell/loading/game_loading_screen.h"

void GlobalBackButton::awake() {
    if (eng::Object* home = engine().find(SCENE_HOME_BUTTON)) {
        if (!home->get<HomeButtonScript>()) home->add<HomeButtonScript>();
        if (auto* img = object().get<eng::Image>()) img->setEnabled(false);
    }
    eng::Ref<GlobalBackButton> self(this);
    if (auto* b = object().get<eng::Button>())
        b->onClick().add([self] {
            if (self) self->BackToMainMenu();
        });
}

void GlobalBackButton::start() {
    if (eng::Object* p = object().parent())
        if (auto* layer = p->getInParent<eng::Canvas>()) layer->setSortingLayerName("FrontUI");
}

void GlobalBackButton::update() {
    auto* input = engine().findSystem<eng::Input>();
    if (!input || !input->backPressed()) return;
    // The back key first closes an open gate; during a change of scene it does nothing.
    if (Model::ParentalControl* gate = shell::parentalGate(engine()); gate && gate->modalIsOpen) {
        gate->closeUnlockPanel();
        gate->object().setActive(false);
        return;
    }
    if (GameLoadingScreen* loading = GameLoadingScreen::myGameLoadingScreen.get(); loading && loading->onTransition) return;
    BackToMainMenu();
}

void GlobalBackButton::BackToMainMenu() { HomeButtonScript::OnChangeScene(engine()); }
