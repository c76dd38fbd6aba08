#include "engine/tween/render_tweens.h"

namespace eng::tween {

namespace {

template <class T, class C>
Tween on(C* c, std::function<T()> get, std::function<void(T)> set, T end, float duration) {
    if (!c) return {};
    return to<T>(c->engine(), static_cast<Component*>(c), std::move(get), std::move(set), end, duration);
}

// Start and end colours of a line, moved together.
class LineColorTrack : public Track {
public:
    LineColorTrack(LineRenderer* l, Color end, bool alphaOnly) : l_(l), end_(end), alphaOnly_(alphaOnly) {}
    void start() override {
        s0_ = l_->startColor();
        s1_ = l_->endColor();
        e0_ = alphaOnly_ ? s0_.withAlpha(end_.a) : end_;
        e1_ = alphaOnly_ ? s1_.withAlpha(end_.a) : end_;
        if (from_) {
            std::swap(s0_, e0_);
            std::swap(s1_, e1_);
        }
    }
    void apply(float u) override {
        l_->setStartColor(Color::lerp(s0_, e0_, u));
        l_->setEndColor(Color::lerp(s1_, e1_, u));
    }
    void setFrom(bool f) override { from_ = f; }

private:
    LineRenderer* l_;
    Color end_, s0_, s1_, e0_, e1_;
    bool alphaOnly_;
    bool from_ = false;
};

Tween line(LineRenderer* l, Color c, bool alphaOnly, float duration) {
    if (!l) return {};
    return l->engine().system<Tweens>().create(std::make_unique<LineColorTrack>(l, c, alphaOnly), duration,
                                               static_cast<Component*>(l), l->lifetime());
}

}  // namespace

Tween colorTo(SpriteRenderer* r, Color c, float d) {
    return on<Color>(r, [r] { return r->color(); }, [r](Color x) { r->setColor(x); }, c, d);
}
Tween fadeTo(SpriteRenderer* r, float a, float d) {
    return on<float>(r, [r] { return r->alpha(); }, [r](float x) { r->setAlpha(x); }, a, d);
}
Tween colorTo(LineRenderer* l, Color c, float d) { return line(l, c, false, d); }
Tween fadeTo(LineRenderer* l, float a, float d) { return line(l, Color(1, 1, 1, a), true, d); }
Tween colorTo(TextLabel* t, Color c, float d) {
    return on<Color>(t, [t] { return t->color(); }, [t](Color x) { t->setColor(x); }, c, d);
}
Tween fadeTo(TextLabel* t, float a, float d) {
    return on<float>(t, [t] { return t->color().a; }, [t](float x) { t->setColor(t->color().withAlpha(x)); }, a, d);
}
Tween colorTo(Graphic* g, Color c, float d) {
    return on<Color>(g, [g] { return g->color(); }, [g](Color x) { g->setColor(x); }, c, d);
}
Tween fadeTo(Graphic* g, float a, float d) {
    return on<float>(g, [g] { return g->alpha(); }, [g](float x) { g->setAlpha(x); }, a, d);
}
Tween fadeTo(CanvasGroup* g, float a, float d) {
    return on<float>(g, [g] { return g->alpha(); }, [g](float x) { g->setAlpha(x); }, a, d);
}
Tween orthographicSizeTo(Camera* c, float s, float d) {
    return on<float>(c, [c] { return c->orthographicSize(); }, [c](float x) { c->setOrthographicSize(x); }, s, d);
}
Tween colorTo(Camera* c, Color bg, float d) {
    return on<Color>(c, [c] { return c->backgroundColor(); }, [c](Color x) { c->setBackgroundColor(x); }, bg, d);
}
Tween anchorPosTo(RectTransform* r, Vec2 p, float d) {
    return on<Vec2>(r, [r] { return r->anchoredPosition(); }, [r](Vec2 x) { r->setAnchoredPosition(x); }, p, d);
}
Tween sizeDeltaTo(RectTransform* r, Vec2 s, float d) {
    return on<Vec2>(r, [r] { return r->sizeDelta(); }, [r](Vec2 x) { r->setSizeDelta(x); }, s, d);
}

}  // namespace eng::tween
