// The page around the program: it lays out the picture, the hint line and (on a touch screen)
// the controls, words the hint after what the program waits for, shows the name field while a
// line is read, says when the game has ended and offers to play again, switches full screen, and
// registers the service worker that keeps the page for offline play.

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
  const fresh = {program: 'game', wait: 'nothing', linesRead: 0, preludeSeen: false, ended: false, status: 0};
  const state = Object.assign({touch: false}, fresh);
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

  function heightOf(id, width) {
    const part = element(id);
    part.style.width = width + 'px';
    part.style.height = 'auto';
    return Math.ceil(part.getBoundingClientRect().height);
  }

  function measure(part, width) {
    if (part === 'hint') return heightOf('hint-box', width);
    if (part === 'buttons') return heightOf('page-buttons', width);
    // One line across: the page's buttons at the right, the hint beside them.
    const buttons = element('page-buttons');
    buttons.style.width = 'auto';
    const buttonsWidth = Math.ceil(buttons.getBoundingClientRect().width);
    return Math.max(heightOf('hint-box', width - buttonsWidth - 16), buttons.getBoundingClientRect().height);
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
    const naming = !state.ended && state.wait === 'line' && state.program === 'game';
    if (naming && state.touch) {
      PinwheelPage.nameField.show();
    } else {
      PinwheelPage.nameField.hide();
    }
    layOut();
  }

  function waitsChanged(detail) {
    if (state.wait === 'line' && detail.wait !== 'line') state.linesRead++;
    if (detail.program !== state.program) state.linesRead = 0;
    if (detail.program === 'prelude') state.preludeSeen = true;
    state.wait = detail.wait;
    state.program = detail.program;
    clearTimeout(settling);
    if (detail.wait === 'nothing') {
      settling = setTimeout(showHint, settleMs);
    } else {
      showHint();
    }
  }

  function ended(status) {
    clearTimeout(settling);
    Object.assign(state, fresh, {ended: true, status, preludeSeen: true});
    element('quit-ask').hidden = true;
    element('ended-text').textContent = PinwheelPage.hint.text(state);
    element('ended').hidden = false;
    endShownAt = performance.now();
    showHint();
    element('play-again').focus({preventScroll: true});
  }

  function playAgain() {
    if (performance.now() - endShownAt < endShownMs) return;
    element('ended').hidden = true;
    Object.assign(state, fresh);
    showHint();
    element('canvas').focus({preventScroll: true});
    window.dispatchEvent(new Event('pinwheel-play-again'));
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
    PinwheelPage.controls.setUp({state: () => state});
    PinwheelPage.nameField.setUp();
    window.addEventListener('pinwheel-waits', (event) => waitsChanged(event.detail));
    window.addEventListener('pinwheel-ended', (event) => ended(event.detail.status));
    window.addEventListener('pinwheel-full-screen', toggleFullScreen);
    element('play-again').addEventListener('click', playAgain);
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
