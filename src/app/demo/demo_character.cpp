#include "app/demo/demo_parts.h"

namespace demo {

void addCharacterDemo(eng::Engine&) {}

}  // namespace demo
