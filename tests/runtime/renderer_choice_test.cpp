// Which OpenGL draws on the processor: the game then takes the software
// renderer. Names as the drivers report them in GL_RENDERER.

#include "runtime/sdl/renderer_choice.h"

#include <gtest/gtest.h>

namespace {

TEST(RendererChoice, OnlyRasterisersThatRunOnTheProcessorAreSoftware) {
    struct Case {
        const char* glRenderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Google SwiftShader", true},
        {"SwiftShader Device (Subzero) (0x0000C0DE)", true},
        {"Apple Software Renderer", true},
        {"GDI Generic", true},
        // Graphics cards, one of them built with LLVM, and a virtual GPU drawing on the host's.
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6800 (navi21, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
        {"Apple M1", false},
        {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::isSoftwareRasteriser(c.glRenderer), c.software) << c.glRenderer;
    EXPECT_FALSE(rt::isSoftwareRasteriser(nullptr)) << "no OpenGL context to ask";
}

} // namespace
