// The page around the program: it lays out the picture, the hint line and (on a touch screen)
// the controls, words the hint after what the program waits for, has the game's state said for
// screen readers (spoken_text.js), shows the name field while a line is read, shows "Paused" instead
// of the picture while the machine stands, says when the game (or a watched recording) has ended and
// offers to play again or the day's daily game, starts watching a recording, hands the
// scoreboard the game that ended (scoreboard_send.js), switches full screen, and registers the
// service worker that keeps the page for offline play.

'use strict';
window.PinwheelPage = window.PinwheelPage || {};

(() => {
  // A wait that ends is taken as ended only after this long: the table's picture choice, for
  // one, does a little work on each arrow and waits again at once.
  const settleMs = 300;
  // Play again takes no tap that came sooner than this after the end was shown: a second tap
  // meant for the game's last key does not start the next.
  const endShownMs = 500;
  let endShownAt = 0;
  const fresh = {program: 'game', wait: 'nothing', linesRead: 0, preludeSeen: false, ended: false, status: 0,
                 watching: false, disagreement: '', reachedTable: false};
  // `running`: a program runs (from its first word to the page until its end), which Quit ends.
  // `watchNext`: a recording was given while a run went on, which the page ends to watch it.
  // `held`: the program waits for the page to ask for its first run (the address names an
  // entry of the scoreboard to watch, which is fetched first).
  // `reachedTable`: the game has shown its high-score table (it waits for a key or a line after
  // its turns).
  const state = Object.assign({touch: false, paused: false, watchNext: false, running: false, held: false}, fresh);
  let settling = 0;
  const element = (id) => document.getElementById(id);

  // Touch controls where the main pointer is a finger, and from the first touch anywhere.
  function touchScreen() {
    return window.matchMedia('(pointer: coarse)').matches;
  }

  function place(part, box) {
    const style = part.style;
    style.left = box.x + 'px';
    style.top = box.y + 'px';
    style.width = box.width + 'px';
    style.height = box.height + 'px';
  }

  function heightOf(part, width) {
    part.style.width = width + 'px';
    part.style.height = 'auto';
    return Math.ceil(part.getBoundingClientRect().height);
  }

  // A copy of the hint's box out of sight, in which the hint's words are measured.
  let hintProbe = null;
  function probe() {
    if (!hintProbe) {
      hintProbe = element('hint-box').cloneNode(true);
      for (const part of [hintProbe, ...hintProbe.querySelectorAll('[id]')]) part.removeAttribute('id');
      hintProbe.setAttribute('aria-hidden', 'true');
      hintProbe.style.visibility = 'hidden';
      hintProbe.style.left = hintProbe.style.top = '0';
      element('screen').append(hintProbe);
    }
    return hintProbe;
  }

  // The hint's room at a width: as tall as the tallest of its words (with the name field under
  // them on a touch screen while a name is typed), so that nothing moves as the hint changes.
  const hintRooms = new Map();
  function hintRoom(width) {
    const key = state.touch + ':' + width;
    if (!hintRooms.has(key)) {
      const box = probe();
      let tallest = 0;
      for (const [moment, text] of PinwheelPage.hint.allTexts(state.touch)) {
        box.querySelector('.hint').textContent = text;
        box.querySelector('.notice').hidden = true;
        box.querySelector('.name-form').hidden = !(state.touch && moment === 'name');
        tallest = Math.max(tallest, heightOf(box, width));
      }
      hintRooms.set(key, tallest);
    }
    return hintRooms.get(key);
  }

  function measure(part, width) {
    if (part === 'hint') return hintRoom(width);
    if (part === 'buttons') return heightOf(element('page-buttons'), width);
    // One line across: the page's buttons at the right, the hint beside them.
    const buttons = element('page-buttons');
    buttons.style.width = 'auto';
    const buttonsWidth = Math.ceil(buttons.getBoundingClientRect().width);
    return Math.max(hintRoom(width - buttonsWidth - 16), buttons.getBoundingClientRect().height);
  }

  function layOut() {
    const screen = element('screen');
    document.body.classList.toggle('touch', state.touch);
    const layout = PinwheelPage.layout.compute(screen.clientWidth, screen.clientHeight, state.touch, measure);
    place(element('stage'), layout.picture);
    if (!layout.touch) {
      const buttons = element('page-buttons');
      buttons.style.width = 'auto';
      const buttonsWidth = Math.ceil(buttons.getBoundingClientRect().width);
      const bar = layout.bar;
      place(element('hint-box'), {x: bar.x + 8, y: bar.y, width: bar.width - buttonsWidth - 24, height: bar.height});
      place(buttons, {x: bar.x + bar.width - buttonsWidth - 8, y: bar.y, width: buttonsWidth, height: bar.height});
    } else {
      place(element('hint-box'), layout.hint);
      place(element('page-buttons'), layout.buttons);
      place(element('pad'), layout.pad);
      place(element('actions'), layout.actions);
      screen.style.setProperty('--control', layout.control + 'px');
    }
    screen.dataset.arrangement = layout.touch ? layout.arrangement : 'keys';
  }

  function showHint() {
    element('hint').textContent = PinwheelPage.hint.text(state);
    // Quit keeps its place while there is nothing to quit, so that nothing beside it moves.
    element('quit').classList.toggle('idle', !state.running);
    const naming = !state.ended && state.wait === 'line' && state.program === 'game';
    if (naming && state.touch) {
      PinwheelPage.nameField.show();
    } else {
      PinwheelPage.nameField.hide();
    }
    layOut();
  }

  function waitsChanged(detail) {
    if (!state.ended) state.running = true;
    if (state.wait === 'line' && detail.wait !== 'line') state.linesRead++;
    if (detail.program !== state.program) state.linesRead = 0;
    if (detail.program === 'prelude') state.preludeSeen = true;
    if (detail.program === 'game' && state.preludeSeen && detail.wait !== 'nothing') state.reachedTable = true;
    state.wait = detail.wait;
    state.program = detail.program;
    clearTimeout(settling);
    if (detail.wait === 'nothing') {
      settling = setTimeout(showHint, settleMs);
    } else {
      showHint();
    }
  }

  function ended(detail) {
    clearTimeout(settling);
    state.running = false;
    PinwheelPage.controls.closeQuestion();
    // What the scoreboard needs of a live game: whether it can prove a score (it reached its
    // table), and whether the name came from the game (a line was read in its table).
    if (!detail.watched) {
      PinwheelPage.scoreboardSend.gameEnded({
        sendable: detail.status === 0 && state.reachedTable,
        named: state.program === 'game' && state.linesRead > 0,
      });
    }
    if (state.watchNext) {
      state.watchNext = false;
      nextRun('watch');
      return;
    }
    Object.assign(state, fresh, {ended: true, status: detail.status, preludeSeen: true,
                                 watching: detail.watched, disagreement: detail.disagreement});
    element('ended-text').textContent = PinwheelPage.hint.text(state);
    element('ended').hidden = false;
    endShownAt = performance.now();
    showHint();
    element('play-again').focus({preventScroll: true});
  }

  // The program is asked for the next run (`run`): a game ('play'), the day's daily game
  // ('daily', its day chosen already), or the recording the page has checked ('watch').
  function nextRun(run) {
    element('ended').hidden = true;
    PinwheelPage.controls.closeQuestion();
    Object.assign(state, fresh, {watching: run === 'watch', held: false});
    showHint();
    element('canvas').focus({preventScroll: true});
    window.dispatchEvent(new CustomEvent('pinwheel-next-run', {detail: {run}}));
  }

  // Play again and Daily game take no tap that came too soon after the end was shown.
  function endTakesTaps() {
    return state.ended && performance.now() - endShownAt >= endShownMs;
  }

  function playAgain() {
    if (!endTakesTaps()) return;
    PinwheelPage.recordings.notice('');
    nextRun('play');
  }

  // The day's daily game: the player's calendar day, by the clock the game then starts at.
  function playDaily() {
    if (!endTakesTaps()) return;
    const day = PinwheelPage.scoreboardApi.today();
    const why = PinwheelPage.program.chooseDaily(day);
    if (why) {
      PinwheelPage.recordings.notice('No daily game: ' + day + ' is ' + why + '.');
      return;
    }
    PinwheelPage.recordings.notice('');
    nextRun('daily');
  }

  // The first run held back for a recording to watch is a game after all (it could not be had).
  function releaseFirstRun() {
    if (state.held) nextRun('play');
  }

  // A checked recording is watched at once: a run that goes on is ended first, as a closed
  // window ends it (a game's recording is kept up to there).
  function watch() {
    if (state.ended || state.held) {
      nextRun('watch');
      return;
    }
    state.watchNext = true;
    PinwheelPage.controls.closeQuestion();
    PinwheelPage.program.endRun();
  }

  // While the page's question stands the machine, the question is shown instead of "Paused".
  function pausedChanged(detail) {
    state.paused = detail.paused && detail.cause !== 'asking';
    element('paused').hidden = !state.paused;
    showHint();
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      const screen = element('screen');
      if (screen.requestFullscreen) screen.requestFullscreen().catch(() => {});
    }
  }

  function useTouch() {
    if (state.touch) return;
    state.touch = true;
    showHint();
  }

  function setUp() {
    state.touch = touchScreen();
    const page = {state: () => state, playAgain, watch, releaseFirstRun, layOut};
    PinwheelPage.controls.setUp(page);
    PinwheelPage.nameField.setUp();
    PinwheelPage.gamepad.setUp(page);
    PinwheelPage.recordings.setUp(page);
    PinwheelPage.spoken.setUp(page);
    PinwheelPage.scoreboardSend.setUp();
    PinwheelPage.scoreboardView.setUp(page);
    state.held = PinwheelPage.holdsFirstRun = PinwheelPage.scoreboardView.watchesLinkFirst();
    window.addEventListener('pinwheel-waits', (event) => waitsChanged(event.detail));
    window.addEventListener('pinwheel-ended', (event) => ended(event.detail));
    window.addEventListener('pinwheel-paused', (event) => pausedChanged(event.detail));
    window.addEventListener('pinwheel-full-screen', toggleFullScreen);
    element('play-again').addEventListener('click', playAgain);
    element('play-daily').addEventListener('click', playDaily);
    // A tap or a click on "Paused" goes on, as a key does.
    element('paused').addEventListener('pointerdown', (event) => {
      event.preventDefault();
      window.dispatchEvent(new Event('pinwheel-go-on'));
    });
    element('full-screen').addEventListener('click', () => {
      toggleFullScreen();
      // Focus back on the screen, so that Space and Enter go to the game, not to the button.
      element('canvas').focus({preventScroll: true});
    });
    window.addEventListener('pointerdown', (event) => {
      if (event.pointerType === 'touch') useTouch();
    }, true);
    window.addEventListener('resize', layOut);
    document.addEventListener('fullscreenchange', layOut);
    showHint();
    window.addEventListener('load', () => element('canvas').focus({preventScroll: true}));
    if ('serviceWorker' in navigator) {
      navigator.serviceWorker.register('service_worker.js').catch((error) => {
        console.warn('pinwheel: the page cannot be kept for offline play', error);
      });
    }
  }

  setUp();
})();
