#pragma once
// The addition game: two groups of the same thing on the screen; the voice asks how many things A
// plus B things are, and the child drags the card with the sum onto the answer slot. Each thing
// counts aloud when touched; a moving hand shows the right card when the child hesitates.
//
// Cards belong to the finger that picked them up: only it drags and drops them. Another finger that
// begins on a card takes it over and the card held before goes home; a finger elsewhere, or one
// that begins while the question is solved, holds nothing.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"
#include "engine/tween/tween.h"

namespace eng {
class AudioSource;
class ParticleSystem;
class TextLabel;
}  // namespace eng
class GameUI;
class TouchHandler;

class GameControllerAdditions : public eng::Component {
public:
    enum class Addition { PartA = 0, PartB = 1 };
    static constexpr int KINDS = 9;
    static constexpr int LAYOUTS = 5;
    static constexpr float SLOT_DISTANCE = 1.5f;
    static constexpr float REASK_WAIT = 8;
    static constexpr float HINT_AFTER_WRONG = 2;
    static constexpr float HINT_AFTER_AWAY = 3;
    static constexpr float HINT_TIME = 2.6f;
    static constexpr float HOME_TIME = 0.25f;
    static constexpr int NO_FINGER = -1000;

    // Set by the scene.
    std::array<eng::Ref<eng::Object>, 3> cards;      // tagged "CardNumbers", label as child 0
    std::array<eng::Ref<eng::Object>, 3> positions;  // home places of the cards
    std::array<eng::Ref<eng::TextLabel>, 3> texts;
    eng::Ref<TouchHandler> touchHandler;
    eng::Ref<GameUI> gameUI;
    eng::Ref<eng::ParticleSystem> particlesMoveCard;
    eng::Ref<eng::ParticleSystem> particlesCorrectAnswer;
    eng::Ref<eng::Object> screenAdditions;
    std::shared_ptr<eng::AudioClip> audioReturnCard;
    eng::Ref<eng::Object> tuto, tutoHand;
    eng::Ref<eng::Object> panelAnswer;
    // Singular forms, for a group of one: the noun of each kind and the number's form before a noun,
    // by language ([language][kind], [language][0 masculine, 1 feminine]); empty cells are silent.
    std::array<std::array<std::shared_ptr<eng::AudioClip>, KINDS>, 3> singulars;
    std::array<std::array<std::shared_ptr<eng::AudioClip>, 2>, 3> oneBefore;

    eng::Ref<eng::Object> tutoCard;
    eng::Ref<eng::Object> answerCard;
    bool cancelTuto = true;
    bool isComplete = false;
    int additionPartA = 0, additionPartB = 0, additionAnswer = 0;
    int indexImageABCGameAddition = 0, lastIndexImageABCGameAddition = 0;
    eng::Ref<eng::Object> movedCard;
    eng::Vec3 movedCardOrigin;
    int movedCardFinger = NO_FINGER;  // the finger that holds movedCard
    std::vector<std::string> options;
    eng::Ref<eng::AudioSource> audioSource;

    // Gender of each kind's noun in each language (true: feminine), for "una"/"uma".
    static bool feminine(int language, int kind);

    void Init();
    void onTouchBegan(int fingerId, eng::Vec2 touchPosition);
    void onTouchMoved(int fingerId, eng::Vec2 touchPosition);
    void onTouchEnded(int fingerId, eng::Vec2 touchPosition);
    void playTutorial();
    void stopTutorial();
    void showAdditionRepresentation(int number, int indexImage, Addition part);
    float playAudioClip(const std::shared_ptr<eng::AudioClip>& clip);
    // What is said for a group of n things of a kind: the number and the plural, or for one thing
    // the number's form before a noun and the singular.
    std::vector<std::shared_ptr<eng::AudioClip>> groupClips(int n, int kind) const;
    // The whole question, in order.
    std::vector<std::shared_ptr<eng::AudioClip>> questionClips() const;

    void awake() override;
    void start() override { Init(); }

private:
    void newQuestion();
    void sendHome(eng::Object* card);
    void placeCards();
    int language() const;
    eng::Routine questionSoundsGameAdditions();
    eng::Routine completeGameAdditions();
    std::array<eng::Tween, 3> homeTweens_;
    eng::Tween handTween_, copyTween_;
};
