// The page's calls into the program: key presses and typed text (as the keyboard's), the run
// ended as by a closed window, the check of a recording to watch, the day of a daily game, and
// the scoreboard's rule on a name given for an entry. They call the program's
// exported functions directly: the program is asleep whenever the page runs (Asyncify has
// unwound it), and Module.ccall would answer a promise then instead of the function's value.

'use strict';
window.PinwheelPage = window.PinwheelPage || {};

PinwheelPage.program = (() => {
  function ready(name) {
    return Boolean(window.Module && Module['_' + name]);
  }

  // Calls `name` with `text` as a UTF-8 string in the program's memory; answers its value.
  function withText(name, text) {
    const size = Module.lengthBytesUTF8(text) + 1;
    const at = Module._malloc(size);
    try {
      Module.stringToUTF8(text, at, size);
      return Module['_' + name](at);
    } finally {
      Module._free(at);
    }
  }

  // A key for the program; answers whether it reached it (not before the program runs, nor
  // while the machine is paused, which the key ends instead).
  function press(character, scanCode) {
    return ready('pinwheel_web_press_key') && Module._pinwheel_web_press_key(character, scanCode) === 1;
  }

  // Text typed as its characters; answers how many reached the program.
  function typeText(text) {
    return ready('pinwheel_web_type_text') ? withText('pinwheel_web_type_text', text) : 0;
  }

  function endRun() {
    if (ready('pinwheel_web_end_run')) Module._pinwheel_web_end_run();
  }

  function canCheckRecordings() {
    return ready('pinwheel_page_check_recording') && Boolean(Module.FS);
  }

  // Why the recording put at the program's place for it cannot be watched, or '' when it can;
  // `shownName` is the player's name for it.
  function checkRecording(shownName) {
    return Module.UTF8ToString(withText('pinwheel_page_check_recording', shownName));
  }

  // Keeps `day` (YYYY-MM-DD) for the next run, the day's daily game; answers why it cannot be
  // one, or ''.
  function chooseDaily(day) {
    return Module.UTF8ToString(withText('pinwheel_page_choose_daily', day));
  }

  function canCheckNames() {
    return ready('pinwheel_page_name_refusal');
  }

  // Why the scoreboard would refuse `name` for an entry (the game's own rules for names), in
  // one line; '' where it takes it.
  function nameRefusal(name) {
    return Module.UTF8ToString(withText('pinwheel_page_name_refusal', name));
  }

  return {press, typeText, endRun, canCheckRecordings, checkRecording, chooseDaily, canCheckNames, nameRefusal};
})();
