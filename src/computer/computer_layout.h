#pragma once
// Fits the pretend computer to the camera's view: on wide screens (16:10 and wider) it stands as
// built; on taller ones (4:3 tablets) the long keyboards fold into more rows and the whole computer
// grows to fill the height, so that keys stay at least a tenth of the screen high.
#include <vector>

#include "engine/core/engine.h"

class ComputerLayout : public eng::Component {
public:
    // Screens whose visible width over height is below this use the tall arrangement.
    static constexpr float TALL_BELOW = 1.6f;
    // Share of the visible height and width the computer may take (the rest is the 5 % margins).
    static constexpr float FILL = 0.9f;

    struct Arrangement {
        int perRow = 1;
        eng::Vec2 pitch;    // between key centres
        float keyHeight = 1;
        float centreY = 0;  // of the keyboard
    };
    struct Board {
        eng::Ref<eng::Object> body;       // the keyboard's body picture (sliced)
        std::vector<eng::Ref<eng::Object>> keys;
        float keyUnits = 3;               // face height in the key's local units
        float keyAspect = 1;              // face width over height
        eng::Vec2 bodyPadding{0.8f, 0.7f};
        Arrangement wide, tall;
    };
    std::vector<Board> boards;
    float deviceTop = 4.85f;
    float deviceWidth = 9.6f;

    bool isTall() const { return tall_; }
    float fitScale() const { return scale_; }
    // Lays out for a visible world area of this size.
    void fit(eng::Vec2 visible);

    void lateUpdate() override;

private:
    void arrange(Board& b, const Arrangement& a);
    // Lowest point and widest extent of the boards in an arrangement.
    float bottom(const Board& b, const Arrangement& a) const;
    float width(const Board& b, const Arrangement& a) const;
    bool tall_ = false;
    bool fitted_ = false;
    float scale_ = 1;
    eng::Vec2 lastVisible_{};
};
