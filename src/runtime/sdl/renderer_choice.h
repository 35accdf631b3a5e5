#pragma once
// Which renderer draws the window. Left to the game, it takes the graphics
// card's (OpenGL), unless that turns out to be a rasteriser that runs on the
// processor (Mesa's llvmpipe and the like): SDL's software renderer is then
// faster, lighter and smoother.

namespace rt {

enum class RendererChoice { Automatic, Gl, Software };

// True for the GL_RENDERER string of an OpenGL that draws on the processor.
bool isSoftwareRasteriser(const char* glRenderer);

} // namespace rt
