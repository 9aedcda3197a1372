#pragma once

// Which way frames reach the window. Where the GPU is real, through an SDL renderer (textures, a
// whole-number prescale, a smooth copy to the window). Where rendering is done on the CPU anyway
// (no accelerated renderer, or an OpenGL one that is a software rasteriser such as Mesa's
// llvmpipe), a renderer costs far more than scaling the frame in software into the window's
// surface, so that is done instead.
//
// The environment variable PINWHEEL_PRESENT forces the choice: "software" for the window surface,
// "accelerated" for the renderer whatever it runs on. Unset (or any other value), it is decided
// when the window opens. PINWHEEL_PLATFORM_LOG shows the choice and why.

#include <SDL.h>

#include <string>
#include <string_view>

namespace pinwheel::sdl {

enum class PresentPath { Renderer, WindowSurface };

enum class PresentRequest { Automatic, Software, Accelerated };

// PINWHEEL_PRESENT's value (nullptr when unset) as a request.
PresentRequest presentRequestFrom(const char* value);
PresentRequest presentRequestFromEnvironment();

// Whether an OpenGL renderer string names a rasteriser that runs on the CPU.
bool isSoftwareRasteriser(std::string_view glRenderer);

// What an accelerated SDL renderer really runs on.
struct RendererCheck {
    bool onGpu = false;
    std::string description;  // the SDL renderer's name, and the GL renderer where there is one
};
RendererCheck checkRenderer(SDL_Renderer* renderer);

}  // namespace pinwheel::sdl
