// Which OpenGL renderers are drawn in software (the window then uses our own rasterizer).
#include <gtest/gtest.h>

#include "engine/core/display.h"

namespace {

struct GlCase {
    const char* renderer;
    bool software;
};

class SoftwareGl : public ::testing::TestWithParam<GlCase> {};

TEST_P(SoftwareGl, IsRecognised) {
    EXPECT_EQ(eng::Display::isSoftwareGl(GetParam().renderer), GetParam().software) << GetParam().renderer;
}

INSTANTIATE_TEST_SUITE_P(Renderers, SoftwareGl,
                         ::testing::Values(GlCase{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                                           GlCase{"softpipe", true},
                                           GlCase{"Mesa DRI swrast", true},
                                           GlCase{"Software Rasterizer", true},
                                           GlCase{"LLVMPIPE", true},
                                           GlCase{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                                           GlCase{"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
                                           GlCase{"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
                                           GlCase{"Mali-G52", false},
                                           GlCase{"", false}));

}  // namespace
