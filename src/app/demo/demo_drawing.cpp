#include "app/demo/demo_parts.h"

namespace demo {

void addDrawingDemo(eng::Engine&) {}

}  // namespace demo
