#include "app/demo/demo_parts.h"

namespace demo {

void addMotionDemo(eng::Engine&) {}

}  // namespace demo
