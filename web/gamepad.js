// Gamepads in the standard layout (the Gamepad API's standard mapping) as the keys they stand
// for, as on the desktop: the d-pad and the left stick are the arrow keys, repeating while held
// as a PC keyboard's keys do; the south face button is the space bar (and so what any key wait
// takes), the east face button and Start are Enter, and Back (Select) held for a second is Esc.
// A name is typed on a keyboard (or in the page's name field); Start, being Enter, ends it. A
// button that ends a pause gives nothing, then or while held; once the game has ended, the south
// button or Start plays again. The pads are read each frame while one is connected.

'use strict';
window.PinwheelPage = window.PinwheelPage || {};

PinwheelPage.gamepad = (() => {
  const space = 32, enter = 13, escape = 27;
  const up = 72, down = 80, left = 75, right = 77;
  // The standard layout's buttons.
  const south = 0, east = 1, back = 8, start = 9;
  const arrowOf = {12: up, 13: down, 14: left, 15: right};
  const buttonsRead = [south, east, back, start, 12, 13, 14, 15];
  // A held arrow repeats after this long, then this often: the PC keyboard's own rate.
  const repeatDelayMs = 500, repeatIntervalMs = 1000 / 10.9;
  // Back gives Esc once it has been held this long (a touch of it does nothing).
  const backHoldMs = 1000;
  // The stick points one way at a time: the axis furthest out, once it is past half way, and
  // until it comes back within a third.
  const stickPressed = 0.5, stickReleased = 1 / 3;

  let page = null;
  let paused = false;
  let polling = false;
  const pads = new Map();  // by the pad's index

  function freshPad() {
    return {
      pressed: new Set(),  // the buttons down now
      spent: new Set(),    // of those, the ones that ended a pause or played again: they do nothing
      stick: null,         // the arrow the stick points to
      stickSpent: false,   // the stick ended a pause: nothing until it comes back
      repeating: null,     // the arrow pressed last, while it is held
      nextRepeat: 0,
      backDueAt: null,
    };
  }

  function press(character, scanCode) {
    PinwheelPage.program.press(character, scanCode);
  }

  function goOn() {
    window.dispatchEvent(new Event('pinwheel-go-on'));
  }

  function held(pad, arrow) {
    if (pad.stick === arrow && !pad.stickSpent) return true;
    for (const button of pad.pressed) {
      if (arrowOf[button] === arrow && !pad.spent.has(button)) return true;
    }
    return false;
  }

  function startRepeat(pad, arrow, now) {
    pad.repeating = arrow;
    pad.nextRepeat = now + repeatDelayMs;
    press(0, arrow);
  }

  // As on a keyboard, only the arrow pressed last repeats; let go, nothing repeats until the next.
  function stopRepeatOf(pad, arrow) {
    if (pad.repeating === arrow && !held(pad, arrow)) pad.repeating = null;
  }

  // A button that the page takes instead of the program: answers whether it did.
  function takenByPage(button) {
    if (paused) {
      goOn();
      return true;
    }
    if (page.state().ended) {
      if (button === south || button === start) page.playAgain();
      return true;
    }
    return false;
  }

  function buttonDown(pad, button, now) {
    if (takenByPage(button)) {
      pad.spent.add(button);
      return;
    }
    if (button in arrowOf) {
      startRepeat(pad, arrowOf[button], now);
    } else if (button === south) {
      press(space, 0);
    } else if (button === east || button === start) {
      press(enter, 0);
      PinwheelPage.nameField.lineEnded();
    } else if (button === back) {
      pad.backDueAt = now + backHoldMs;
    }
  }

  function buttonUp(pad, button) {
    if (pad.spent.delete(button)) return;
    if (button in arrowOf) stopRepeatOf(pad, arrowOf[button]);
    if (button === back) pad.backDueAt = null;
  }

  function moveStick(pad, x, y, now) {
    const across = Math.abs(x) >= Math.abs(y);
    const furthest = across ? Math.abs(x) : Math.abs(y);
    const pointed = across ? (x < 0 ? left : right) : (y < 0 ? up : down);
    let pointing = pad.stick;
    if (furthest >= stickPressed) {
      pointing = pointed;
    } else if (furthest < stickReleased || pointed !== pad.stick) {
      pointing = null;
    }
    if (pointing === pad.stick) return;
    const before = pad.stick;
    pad.stick = pointing;
    if (pointing === null) {
      pad.stickSpent = false;
    } else if (!pad.stickSpent && takenByPage(null)) {
      pad.stickSpent = true;
    }
    if (before !== null) stopRepeatOf(pad, before);
    if (pointing !== null && !pad.stickSpent) startRepeat(pad, pointing, now);
  }

  // The keys that holding gives by `now`: the held arrow's repeats (those missed while the page
  // was busy are dropped, not sent in a burst) and Back's Esc, none while the machine stands.
  function giveHeldKeys(pad, now) {
    if (paused) return;
    if (pad.backDueAt !== null && pad.backDueAt <= now) {
      pad.backDueAt = null;  // once for each hold
      press(escape, 0);
    }
    if (pad.repeating !== null && pad.nextRepeat <= now) {
      pad.nextRepeat += repeatIntervalMs;
      if (pad.nextRepeat <= now) pad.nextRepeat = now + repeatIntervalMs;
      press(0, pad.repeating);
    }
  }

  function read(pad, gamepad, now) {
    for (const button of buttonsRead) {
      const isDown = Boolean(gamepad.buttons[button] && gamepad.buttons[button].pressed);
      if (isDown === pad.pressed.has(button)) continue;
      if (isDown) {
        pad.pressed.add(button);
        buttonDown(pad, button, now);
      } else {
        pad.pressed.delete(button);
        buttonUp(pad, button);
      }
    }
    moveStick(pad, gamepad.axes[0] || 0, gamepad.axes[1] || 0, now);
    giveHeldKeys(pad, now);
  }

  // The pads in the standard layout; a pad of another layout gives nothing, as its buttons'
  // places are not known.
  function standardPads() {
    const all = navigator.getGamepads ? Array.from(navigator.getGamepads()) : [];
    return all.filter((gamepad) => gamepad && gamepad.connected && gamepad.mapping === 'standard');
  }

  function poll() {
    const now = performance.now();
    const connected = standardPads();
    const seen = new Set();
    for (const gamepad of connected) {
      seen.add(gamepad.index);
      if (!pads.has(gamepad.index)) pads.set(gamepad.index, freshPad());
      read(pads.get(gamepad.index), gamepad, now);
    }
    for (const index of Array.from(pads.keys())) {
      if (!seen.has(index)) pads.delete(index);  // unplugged: everything let go
    }
    polling = connected.length > 0;
    if (polling) requestAnimationFrame(poll);
  }

  function startPolling() {
    if (polling) return;
    polling = true;
    requestAnimationFrame(poll);
  }

  function setUp(thePage) {
    page = thePage;
    window.addEventListener('gamepadconnected', startPolling);
    window.addEventListener('pinwheel-paused', (event) => {
      paused = event.detail.paused;
    });
    if (standardPads().length > 0) startPolling();
  }

  return {setUp};
})();
