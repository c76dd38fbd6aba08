#include "app/demo/demo_parts.h"

namespace demo {

void addSoundDemo(eng::Engine&) {}

}  // namespace demo
