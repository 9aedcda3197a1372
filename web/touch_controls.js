// The on-screen controls of a touch screen: real buttons that send the program the keys a
// keyboard would (the arrows repeat while held, as a held key does), Quit asking first (the
// machine stands while it asks, as for the Pause key), and a tap on the picture for the one key
// the program waits for.

'use strict';
window.PinwheelPage = window.PinwheelPage || {};

PinwheelPage.controls = (() => {
  const escape = 27, enter = 13, space = 32;
  // A held arrow repeats as a keyboard's key does: after a pause, then steadily.
  const repeatDelayMs = 400, repeatIntervalMs = 100;

  // A key for the program, as the keyboard's would come; nothing before the program runs, and
  // nothing but going on while the machine is paused.
  function press(character, scanCode) {
    return PinwheelPage.program.press(character, scanCode);
  }

  // Quit's question: a watched recording is stopped, a game ended.
  const questions = {
    game: ['End the game now?', 'End the game', 'Keep playing'],
    watching: ['Stop watching the recording?', 'Stop watching', 'Keep watching'],
  };

  const asks = (asking) => window.dispatchEvent(new CustomEvent('pinwheel-asks', {detail: {asking}}));

  // Only while a program runs; the machine stands until the answer.
  function ask(state) {
    if (!state.running) return;
    const [question, yes, no] = questions[state.watching ? 'watching' : 'game'];
    document.getElementById('quit-ask-text').textContent = question;
    document.getElementById('quit-yes').textContent = yes;
    document.getElementById('quit-no').textContent = no;
    document.getElementById('quit-ask').hidden = false;
    asks(true);
    document.getElementById('quit-no').focus({preventScroll: true});
  }

  // The question goes (answered, or the run ended meanwhile) and the machine goes on.
  function closeQuestion() {
    const asked = document.getElementById('quit-ask');
    if (asked.hidden) return;
    asked.hidden = true;
    asks(false);
    document.getElementById('canvas').focus({preventScroll: true});
  }

  // Whatever runs ends: in a turn (or a recording watched) by Esc, the program's own key for it,
  // so that its recording says so; the logo, the title picture, the measuring before them and the
  // high-score table, which take Esc for something else, as by a closed window.
  function endWhatRuns(state) {
    const moment = PinwheelPage.hint.moment(state);
    if (moment === 'turn' || moment === 'watching') {
      press(escape, 0);
    } else {
      PinwheelPage.program.endRun();
    }
  }

  function keyOf(button) {
    return [+(button.dataset.character || 0), +(button.dataset.scanCode || 0)];
  }

  // Pressed by a finger or the mouse: at once, and again while held for the arrows. The
  // button takes no focus, so a focused name field keeps the phone's keyboard up.
  function holdable(button, action) {
    let timer = 0, pressedBy = null;
    const release = () => {
      clearTimeout(timer);
      pressedBy = null;
      button.classList.remove('held');
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      if (pressedBy !== null) return;
      pressedBy = event.pointerId;
      button.setPointerCapture(event.pointerId);
      button.classList.add('held');
      action();
      if (!('repeats' in button.dataset)) return;
      const repeat = () => {
        action();
        timer = setTimeout(repeat, repeatIntervalMs);
      };
      timer = setTimeout(repeat, repeatDelayMs);
    });
    for (const end of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      button.addEventListener(end, (event) => {
        if (event.pointerId === pressedBy) release();
      });
    }
    // A click that no pointer made (a screen reader, the keyboard on a focused button).
    button.addEventListener('click', (event) => {
      if (event.detail === 0) action();
    });
  }

  function setUp(page) {
    for (const button of document.querySelectorAll('.controls .key')) {
      const [character, scanCode] = keyOf(button);
      holdable(button, () => {
        press(character, scanCode);
        if (character === enter) PinwheelPage.nameField.lineEnded();
      });
    }
    holdable(document.getElementById('quit'), () => ask(page.state()));
    document.getElementById('quit-yes').addEventListener('click', () => {
      closeQuestion();
      endWhatRuns(page.state());
    });
    document.getElementById('quit-no').addEventListener('click', closeQuestion);
    // Esc answers "keep playing", as it closes a browser's own dialogs.
    window.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && !document.getElementById('quit-ask').hidden) closeQuestion();
    });
    const canvas = document.getElementById('canvas');
    canvas.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      tapPicture(page.state());
    });
    // No click follows the tap: what the tap brings up over the picture is not clicked by it.
    canvas.addEventListener('touchstart', (event) => event.preventDefault(), {passive: false});
  }

  // The key a tap on the picture gives: any key for the logo, the space bar for the title
  // picture; in the table Enter (it takes the picture, and any key ends a table not entered)
  // and then any key; none in a turn, where every key means something else.
  function tapKey(state) {
    if (state.ended) return null;
    switch (PinwheelPage.hint.moment(state)) {
      case 'prelude':
      case 'last':
        return space;
      case 'table':
        return enter;
      default:
        return null;
    }
  }

  function tapPicture(state) {
    if (!state.ended && state.wait === 'line' && state.program === 'game') {
      PinwheelPage.nameField.focus();
      return;
    }
    const key = tapKey(state);
    if (key !== null) press(key, 0);
  }

  return {setUp, press, tapKey, closeQuestion};
})();
