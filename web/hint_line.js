// The hint line: what the program waits for now, in the words of the device in hand (keys on a
// keyboard, the page's controls on a touch screen).

'use strict';
window.PinwheelPage = window.PinwheelPage || {};

PinwheelPage.hint = (() => {
  const words = {
    keys: {
      start: 'Please wait: the game measures the speed of this machine, then the logo comes.',
      prelude: 'Press Space to go on. The sound starts with the first key.',
      turn: 'Arrow keys move the cursor, Space turns the four tiles under it, Enter ends the turn, ' +
            'Esc ends the game.',
      table: 'High scores. A new entry: the arrow keys choose its picture, Enter takes it. ' +
             'Otherwise any key ends the game.',
      name: 'Type your name and press Enter.',
      last: 'Press any key to end the game.',
      watching: 'Watching a recording. Esc stops it.',
      paused: 'Paused. Any key goes on.',
    },
    touch: {
      start: 'Please wait: the game measures the speed of this machine, then the logo comes.',
      prelude: 'Tap the picture to go on.',
      turn: 'The arrows move the cursor, Turn turns the four tiles under it, Done ends the turn, ' +
            'Quit ends the game.',
      table: 'High scores. A new entry: Up and Down choose its picture, Done takes it. ' +
             'Otherwise a tap on the picture ends the game.',
      name: 'Type your name, then Done.',
      last: 'Tap the picture to end the game.',
      watching: 'Watching a recording. Quit stops it.',
      paused: 'Paused. Tap the picture to go on.',
    },
  };

  // What the program waits for, from what the platform says and what the page has seen: the
  // machine stands; a recording is watched; the game measures its speed before the logo program
  // runs; the logo program runs; the game runs its turns (it waits for nothing); it shows the
  // table (waits for a key before any line, for a line, then for its last key).
  function moment(state) {
    if (state.paused) return 'paused';
    if (state.watching) return 'watching';
    if (!state.preludeSeen) return 'start';
    if (state.program === 'prelude') return 'prelude';
    if (state.wait === 'line') return 'name';
    if (state.wait === 'key') return state.linesRead > 0 ? 'last' : 'table';
    return 'turn';
  }

  function text(state) {
    if (state.ended && state.watching) {
      return state.disagreement ? 'The replay went another way than its recording (' + state.disagreement + ').'
                                : 'The recording has ended.';
    }
    if (state.ended) {
      return state.status === 0 ? 'The game has ended.'
                                : 'The game stopped with an error (status ' + state.status + ').';
    }
    return words[state.touch ? 'touch' : 'keys'][moment(state)];
  }

  // Every text the hint can show on the device (a long disagreement of a watched replay aside),
  // each with its moment: the page keeps room for the tallest.
  function allTexts(touch) {
    const ends = [['ended', 'The game has ended.'], ['ended', 'The recording has ended.'],
                  ['ended', 'The game stopped with an error (status 1).']];
    return Object.entries(words[touch ? 'touch' : 'keys']).concat(ends);
  }

  return {moment, text, allTexts};
})();
