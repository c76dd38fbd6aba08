/*
 * Checks the tweens that drive components: colours and alpha of renderers, labels and images,
 * volume and pitch of audio, and position and rotation of physics bodies. The tests tween linearly
 * and look halfway, where each value should be the mean of its start and end. They also check that
 * such tweens belong to the component and stop when it is killed or destroyed.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/tween/audio_tweens.h"
#include "engine/tween/body_tweens.h"
#include "engine/tween/render_tweens.h"
#include "support/headless.h"

using namespace eng;

TEST(ComponentTweens, ColoursAndFadesOfWhatDraws) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* o = e.create("o");
    auto* sprite = o->add<SpriteRenderer>();
    auto* line = o->add<LineRenderer>();
    line->setStartColor({1, 0, 0, 1});
    line->setEndColor({0, 0, 1, 1});
    auto* label = o->add<TextLabel>();
    Object* ui = e.create("ui");
    auto* image = ui->add<Image>();
    image->setColor({0, 0, 0, 1});

    tween::colorTo(sprite, {1, 0, 0, 0.5f}, 1).setEase(Ease::Linear);
    // A line has two colours and the fade drives the alpha of both, as the checks on its start and
    // end show.
    tween::fadeTo(line, 0, 1).setEase(Ease::Linear);
    tween::fadeTo(label, 0.2f, 1).setEase(Ease::Linear);
    tween::colorTo(image, {1, 1, 1, 1}, 1).setEase(Ease::Linear);
    h.seconds(0.5);
    EXPECT_NEAR(sprite->color().g, 0.5f, 1e-4f);
    // Alpha runs from 1 to 0.5, so halfway it is 0.75.
    EXPECT_NEAR(sprite->color().a, 0.75f, 1e-4f);
    EXPECT_NEAR(line->startColor().a, 0.5f, 1e-4f);
    EXPECT_EQ(line->startColor().r, 1);  // a fade keeps the colours
    EXPECT_EQ(line->endColor().b, 1);
    EXPECT_NEAR(image->color().r, 0.5f, 1e-4f);
    h.seconds(0.5);
    EXPECT_EQ(sprite->color(), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(line->endColor().a, 0);
    EXPECT_FLOAT_EQ(label->color().a, 0.2f);
    EXPECT_EQ(image->color(), Color::white());

    // The renderer is the target.
    tween::fadeTo(sprite, 1, 1);
    EXPECT_TRUE(tween::isTweening(sprite));
    // Asking by the owning object does not find tweens held by its components.
    EXPECT_FALSE(tween::isTweening(o));
    EXPECT_EQ(tween::kill(sprite), 1);
}

TEST(ComponentTweens, VolumeAndPitch) {
    testkit::Headless h({.fps = 50});
    Object* o = h.engine().create("o");
    auto* src = o->add<AudioSource>();
    tween::volumeTo(src, 0, 1).setEase(Ease::Linear);
    tween::pitchTo(src, 2, 1).setEase(Ease::Linear);
    h.seconds(0.5);
    EXPECT_NEAR(src->volume, 0.5f, 1e-4f);
    // Pitch starts at 1 and ends at 2, which gives 1.5 halfway.
    EXPECT_NEAR(src->pitch, 1.5f, 1e-4f);
    // A source removed mid-tween ends its tweens quietly.
    h.engine().destroy(src);
    h.seconds(1);
    EXPECT_EQ(h.log().count(LogLevel::Error), 0) << h.errors();
}

TEST(ComponentTweens, BodyMovesAndTurnsThroughThePhysics) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    auto& p = e.system<Physics2D>();
    Object* o = e.create("block");
    auto* rb = o->add<Rigidbody2D>();
    // A kinematic body ignores gravity and forces, so only the tweens move it.
    rb->setBodyType(BodyType2D::Kinematic);
    o->add<BoxCollider2D>();
    tween::bodyRotateTo(rb, 720, 1).setEase(Ease::Linear);
    tween::bodyMoveTo(rb, {4, 0}, 1).setEase(Ease::Linear);
    h.seconds(0.5);
    // Half of 720 is 360, and the body reports it without wrapping to 0.
    EXPECT_NEAR(rb->rotation(), 360, 1e-2f);
    EXPECT_NEAR(o->position().x, 2, 1e-4f);
    // The query finds the block at its new place, so the collider has moved with the body.
    EXPECT_EQ(p.overlapPoint({2, 0})->object().name, "block");
    EXPECT_EQ(tween::kill(rb), 2);
    h.seconds(0.5);
    EXPECT_NEAR(o->position().x, 2, 1e-4f);
}
