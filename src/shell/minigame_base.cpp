#include "shell/minigame_base.h"

#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "presentation/camera_components.h"

void MinigameBaseController::start() {
    audioSource = object().get<eng::AudioSource>();
    Init();
}

float MinigameBaseController::playAudioClip(std::shared_ptr<eng::AudioClip> audioClip) {
    eng::AudioSource* s = audioSource.get();
    if (!s) {
        engine().log().warning(describe() + ": no audio source to play a clip on");
        return 0;
    }
    s->stop();
    s->clip = std::move(audioClip);
    if (!s->clip) return 0;
    s->setTime(0);
    s->play();
    return float(s->clip->length());
}

void CanvasBaseMinigames::awake() {
    setEnabled(true);
    eng::Engine& e = engine();
    myScene = e.activeSceneName();
    myCam = e.find("Main Camera");
    myCanvas = object().get<eng::Canvas>();

    if (eng::Canvas* canvas = myCanvas.get()) {
        canvas->setRenderMode(eng::RenderMode::ScreenSpaceCamera);
        canvas->setWorldCamera(myCam ? myCam->get<eng::Camera>() : nullptr);
        homeButton = object().childCount() > 0 ? object().child(0) : nullptr;
        canvas->setSortingOrder(999);
        canvas->setSortingLayerName("FrontUI");
        eng::RectTransform* rt = homeButton ? homeButton->get<eng::RectTransform>() : nullptr;
        if (auto layout = homeButtonLayout(myScene, position); layout && rt) {
            rt->setAnchor(layout->anchor);
            eng::Vec3 s = homeButton->localScale();
            homeButton->setLocalScale({layout->scale, layout->scale, s.z});
            rt->setAnchoredPosition(layout->anchoredPosition);
        }
    } else {
        e.log().error("Debe tener el componente");
    }

    eng::Object* cam = myCam.get();
    if (!cam) return;
    if (myScene.find("Portrait") != std::string::npos) {
        if (!cam->get<AdaptativeCameraPortrait>()) {
            e.log().info("Portrait");
            cam->add<AdaptativeCameraPortrait>();
        }
        if (auto* l = cam->get<AdaptativeCameraLandscape>()) e.destroy(l);
    } else if (myScene.find("Landscape") != std::string::npos) {
        if (!cam->get<AdaptativeCameraLandscape>()) {
            e.log().info("Landscape");
            cam->add<AdaptativeCameraLandscape>();
        }
        if (auto* p = cam->get<AdaptativeCameraPortrait>()) e.destroy(p);
    }
}
