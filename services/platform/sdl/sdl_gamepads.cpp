/*
 * Turns SDL's game controller events into key presses, for up to four pads. read() makes SDL look
 * at the pads and queue what changed; handle() takes those events, fills and empties the slots in
 * pads_, and passes buttons and stick positions to the slot's keys. due() gives the keys of held
 * buttons as time passes, while nextRead() and nextKeyDue() tell a waiting caller when to wake. A
 * slot is free exactly when its controller is null.
 */
#include "platform/sdl/sdl_gamepads.h"

#include <algorithm>

#include "platform/sdl/platform_log.h"

namespace pinwheel::sdl {

namespace {

// How often the pads are read during a long wait while one is open (a USB pad reports about as
// often), and how often SDL looks for a new one while none is.
constexpr Nanoseconds openPadReadInterval = 8 * nanosecondsPerMillisecond;
constexpr Nanoseconds padSearchInterval = 250 * nanosecondsPerMillisecond;
// SDL's axes run from -32768 to 32767, so full right gives 1.0 and full left a hair beyond -1.0.
constexpr double stickRange = 32'767.0;

// Other buttons give nothing, and handle() then drops them before the pause state hears of them.
std::optional<PadButton> padButtonOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::Right;
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::East;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        default:
            return std::nullopt;
    }
}

}  // namespace

void SdlGamepads::start() {
    // Read when this platform asks, and not while another program's window has the focus.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    // On failure started_ stays false, so read() and stop() do nothing and nextRead() never falls
    // due.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        platformLog("no gamepads: %s", SDL_GetError());
        return;
    }
    started_ = true;
}

void SdlGamepads::stop() {
    if (!started_) {
        return;
    }
    // Closed before the subsystem quits, while the handles still mean something. Each slot is
    // reset, so a later start() finds them all free.
    for (Pad& pad : pads_) {
        if (pad.controller != nullptr) {
            SDL_GameControllerClose(pad.controller);
            pad = Pad{};
        }
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

void SdlGamepads::read(Nanoseconds now) {
    if (started_) {
        SDL_GameControllerUpdate();
        lastRead_ = now;
    }
}

bool SdlGamepads::anyOpen() const {
    return std::any_of(pads_.begin(), pads_.end(),
                       [](const Pad& pad) { return pad.controller != nullptr; });
}

// After a read at 1000 ms the next is due at 1008 ms with a pad open, and at 1250 ms with none.
Nanoseconds SdlGamepads::nextRead() const {
    if (!started_) {
        return std::numeric_limits<Nanoseconds>::max();
    }
    return lastRead_ + (anyOpen() ? openPadReadInterval : padSearchInterval);
}

std::optional<Nanoseconds> SdlGamepads::nextKeyDue() const {
    std::optional<Nanoseconds> next;
    for (const Pad& pad : pads_) {
        const std::optional<Nanoseconds> due = pad.keys.nextDue();
        if (pad.controller != nullptr && due && (!next || *due < *next)) {
            next = due;
        }
    }
    return next;
}

// The controller is checked as well as the id: a free slot has id -1, which is also what SDL
// answers for an invalid device.
SdlGamepads::Pad* SdlGamepads::padOf(SDL_JoystickID id) {
    for (Pad& pad : pads_) {
        if (pad.controller != nullptr && pad.id == id) {
            return &pad;
        }
    }
    return nullptr;
}

// The index is only a place in SDL's current device list and can shift as pads come and go. The
// slot is therefore known by the instance id, which stays the same while the pad is plugged in.
void SdlGamepads::open(int deviceIndex) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A pad announced again keeps its one slot, where a second would shadow the first in padOf().
    if (padOf(id) != nullptr) {
        return;
    }
    const auto free = std::find_if(pads_.begin(), pads_.end(),
                                   [](const Pad& pad) { return pad.controller == nullptr; });
    if (free == pads_.end()) {
        return;  // more pads than players
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        platformLog("gamepad %d not opened: %s", deviceIndex, SDL_GetError());
        return;
    }
    *free = Pad{};
    free->controller = controller;
    free->id = id;
    platformLog("gamepad: %s", SDL_GameControllerName(controller));
}

void SdlGamepads::close(SDL_JoystickID id) {
    if (Pad* pad = padOf(id)) {
        SDL_GameControllerClose(pad->controller);
        *pad = Pad{};
        platformLog("gamepad unplugged");
    }
}

std::optional<KeyPress> SdlGamepads::handle(const SDL_Event& event, Nanoseconds now,
                                            PauseState& pause) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index; in the other events handled below it is an instance
            // id.
            open(event.cdevice.which);
            return std::nullopt;
        case SDL_CONTROLLERDEVICEREMOVED:
            close(event.cdevice.which);
            return std::nullopt;
        case SDL_CONTROLLERBUTTONDOWN: {
            Pad* pad = padOf(event.cbutton.which);
            const std::optional<PadButton> button = padButtonOf(event.cbutton.button);
            // The pause state is asked last, so only a known button on an open pad can reach it
            // and end a pause.
            if (pad == nullptr || !button || !pause.keyDown()) {
                return std::nullopt;
            }
            return pad->keys.press(*button, now);
        }
        case SDL_CONTROLLERBUTTONUP: {
            Pad* pad = padOf(event.cbutton.which);
            const std::optional<PadButton> button = padButtonOf(event.cbutton.button);
            // Released whether paused or not, so that a button let go during a pause is not taken
            // as still held.
            if (pad != nullptr && button) {
                pad->keys.release(*button);
            }
            return std::nullopt;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad* pad = padOf(event.caxis.which);
            if (pad == nullptr || pause.paused()) {
                return std::nullopt;
            }
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                pad->stickX = event.caxis.value / stickRange;
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                pad->stickY = event.caxis.value / stickRange;
            } else {
                return std::nullopt;
            }
            // SDL reports one axis an event, but the stick's position needs both, so the other is
            // the value stored last.
            return pad->keys.moveStick(pad->stickX, pad->stickY, now);
        }
        default:
            return std::nullopt;
    }
}

// One key a call, from the first slot that has one due. The caller asks again until nothing comes
// back to get the rest.
std::optional<KeyPress> SdlGamepads::due(Nanoseconds now) {
    std::optional<KeyPress> key;
    for (Pad& pad : pads_) {
        if (pad.controller != nullptr && (key = pad.keys.due(now))) {
            return key;
        }
    }
    return std::nullopt;
}

}  // namespace pinwheel::sdl
