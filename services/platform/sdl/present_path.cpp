/*
 * Supplies what the choice of present path needs: what the user asked for, and whether a renderer
 * already made really runs on a GPU. The request is read from the environment, and an unknown
 * value is logged and treated as no request. The check starts from SDL's accelerated flag and, for
 * SDL's OpenGL renderers, also matches the GL_RENDERER string against known CPU rasterisers,
 * because one of those can sit behind a renderer flagged as accelerated.
 */
#include "platform/sdl/present_path.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/platform_log.h"

namespace pinwheel::sdl {

namespace {

// The names Mesa's, Google's and others' CPU rasterisers give as GL_RENDERER.
constexpr std::array<std::string_view, 4> softwareRasterisers = {"llvmpipe", "softpipe",
                                                                 "SwiftShader", "Software"};

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    const auto same = [](char a, char b) {
        // tolower is undefined for negative values other than EOF, and a plain char may be
        // negative, hence the casts.
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    return std::search(text.begin(), text.end(), part.begin(), part.end(), same) != text.end();
}

// The current GL context's GL_RENDERER; empty where it cannot be had.
std::string glRendererString() {
    // glGetString means nothing without a current context, so this comes before the lookup.
    if (SDL_GL_GetCurrentContext() == nullptr) {
        return {};
    }
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) {
        return {};
    }
    const GLubyte* name = getString(GL_RENDERER);
    return name == nullptr ? std::string{} : std::string(reinterpret_cast<const char*>(name));
}

}  // namespace

PresentRequest presentRequestFrom(const char* value) {
    // A variable set to nothing counts as unset and is not logged as a bad value.
    if (value == nullptr || *value == '\0') {
        return PresentRequest::Automatic;
    }
    // The match is exact, case included: "Software" is logged and falls back to Automatic.
    if (std::strcmp(value, "software") == 0) {
        return PresentRequest::Software;
    }
    if (std::strcmp(value, "accelerated") == 0) {
        return PresentRequest::Accelerated;
    }
    platformLog("PINWHEEL_PRESENT=%s ignored: it takes software or accelerated", value);
    return PresentRequest::Automatic;
}

PresentRequest presentRequestFromEnvironment() {
    return presentRequestFrom(std::getenv("PINWHEEL_PRESENT"));
}

bool isSoftwareRasteriser(std::string_view glRenderer) {
    return std::any_of(
        softwareRasterisers.begin(), softwareRasterisers.end(),
        [&](std::string_view name) { return containsIgnoringCase(glRenderer, name); });
}

RendererCheck checkRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) {
        return {false, SDL_GetError()};
    }
    RendererCheck check{(info.flags & SDL_RENDERER_ACCELERATED) != 0, info.name};
    // opengl, opengles2, opengles: the renderer's context is current once it is made.
    if (std::strncmp(info.name, "opengl", 6) == 0) {
        const std::string glRenderer = glRendererString();
        if (!glRenderer.empty()) {
            check.description += " on " + glRenderer;
            // The GL name can only take the GPU verdict away: a renderer SDL does not flag as
            // accelerated stays off the GPU whatever its GL_RENDERER says.
            check.onGpu = check.onGpu && !isSoftwareRasteriser(glRenderer);
        }
    }
    return check;
}

}  // namespace pinwheel::sdl
