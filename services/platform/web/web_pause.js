// The page's pause: the platform's clock, which stands while the machine is paused and goes on
// from where it stood, so that the programs never see a pause (the clock text, waits, tones and
// turn lengths run on it). The machine stands while the page is hidden (a browser runs a hidden
// page's timers once a second at most), while it has lost the focus (unless the address says
// ?no-pause), from the Pause key, and while the page asks a question (Quit's, the window event
// pinwheel-asks {asking}); the focus coming back goes on, and so does any key, which the program
// does not get, but for the question's pause, which only its answer ends (every key is the
// question's meanwhile). While it stands the program sleeps, the speaker rests and the page shows
// "Paused" or its question (the window event pinwheel-paused {paused, cause}); the page's own
// controls end it with the window event pinwheel-go-on.

mergeInto(LibraryManager.library, {
  $PinwheelPause__deps: ['$Pinwheel'],
  $PinwheelPause: {
    // The platform's clock: the page's clock (performance.now()) since the platform started,
    // less the time it stood; while it stands, the moment it began to.
    originMs: 0,
    stoodMs: 0,
    standingSince: null,
    // Why the machine stands: 'key' (the Pause key), 'away' (the page hidden or without the
    // focus), 'asking' (the page's question is open), or null while it runs.
    cause: null,
    // Whether a program runs, whose clock can stand.
    running: false,
    visible: true,
    hasFocus: true,
    focusPause: true,
    listening: false,
    // How long each pause lasted (ms) that has ended and that the machine has not yet taken.
    ended: [],

    nowMs: function() {
      var pause = PinwheelPause;
      var at = pause.standingSince === null ? performance.now() : pause.standingSince;
      return at - pause.originMs - pause.stoodMs;
    },

    // The page's clock at a moment of the platform's, for a moment since the clock last went on.
    pageMsOf: function(platformMs) {
      return PinwheelPause.originMs + PinwheelPause.stoodMs + platformMs;
    },

    listen: function() {
      var pause = PinwheelPause;
      if (pause.listening) return;
      pause.listening = true;
      pause.focusPause = !new URLSearchParams(window.location.search).has('no-pause');
      document.addEventListener('visibilitychange', pause.visibilityChanged);
      // The window's own focus; an element's focus moving within the page is not the window's.
      window.addEventListener('blur', function(event) {
        if (event.target === window) pause.focusLost();
      });
      window.addEventListener('focus', function(event) {
        if (event.target === window) pause.focusGained();
      });
      window.addEventListener('pinwheel-go-on', function() { pause.goOnByKey(); });
      window.addEventListener('pinwheel-asks', function(event) {
        if (event.detail.asking) {
          pause.ask();
        } else if (pause.cause === 'asking') {
          pause.goOn();
        }
      });
    },

    // A program starts on a clock of its own; a page that is hidden now stands at once.
    start: function() {
      var pause = PinwheelPause;
      pause.listen();
      pause.running = true;
      pause.originMs = performance.now();
      pause.stoodMs = 0;
      pause.standingSince = null;
      pause.cause = null;
      pause.ended = [];
      pause.visible = !document.hidden;
      pause.hasFocus = document.hasFocus();
      if (!pause.visible) pause.stand('away');
    },

    stop: function() {
      PinwheelPause.goOn();
      PinwheelPause.running = false;
    },

    paused: function() {
      return PinwheelPause.cause !== null;
    },

    stand: function(cause) {
      var pause = PinwheelPause;
      if (!pause.running || pause.paused()) return;
      pause.cause = cause;
      pause.standingSince = performance.now();
      Pinwheel.standSpeaker();
      Pinwheel.record.pauses.push({atMs: pause.nowMs(), cause: cause, pageMs: pause.standingSince,
                                   endPageMs: null});
      window.dispatchEvent(new CustomEvent('pinwheel-paused', {detail: {paused: true, cause: cause}}));
    },

    // Answers whether the machine stood.
    goOn: function() {
      var pause = PinwheelPause;
      if (!pause.paused()) return false;
      var now = performance.now();
      pause.ended.push(now - pause.standingSince);
      pause.stoodMs += now - pause.standingSince;
      pause.standingSince = null;
      pause.cause = null;
      var pauses = Pinwheel.record.pauses;
      pauses[pauses.length - 1].endPageMs = now;
      Pinwheel.speakerGoesOn();
      Pinwheel.wakeHeldSleeper();
      window.dispatchEvent(new CustomEvent('pinwheel-paused', {detail: {paused: false, cause: null}}));
      return true;
    },

    // A key, a page's control or a gamepad's button: the pause ends, but the question's; answers
    // whether the machine stood (the key is then not the program's).
    goOnByKey: function() {
      return PinwheelPause.cause === 'asking' || PinwheelPause.goOn();
    },

    // The page asks its question: the machine stands until the answer, whatever stood it
    // before (a pause of the Pause key or of the page's going away ends with the answer).
    ask: function() {
      var pause = PinwheelPause;
      if (!pause.running) return;
      if (!pause.paused()) {
        pause.stand('asking');
        return;
      }
      pause.cause = 'asking';
      var pauses = Pinwheel.record.pauses;
      pauses[pauses.length - 1].cause = 'asking';
      window.dispatchEvent(new CustomEvent('pinwheel-paused', {detail: {paused: true, cause: 'asking'}}));
    },

    pauseKey: function() {
      if (PinwheelPause.cause === 'asking') return;
      if (PinwheelPause.paused()) {
        PinwheelPause.goOn();
      } else {
        PinwheelPause.stand('key');
      }
    },

    // Only a page that had the focus loses it: a page that never had it stops nothing.
    focusLost: function() {
      var pause = PinwheelPause;
      if (pause.hasFocus && pause.focusPause) pause.stand('away');
      pause.hasFocus = false;
    },

    focusGained: function() {
      PinwheelPause.hasFocus = true;
      PinwheelPause.goOnIfBack();
    },

    visibilityChanged: function() {
      var pause = PinwheelPause;
      pause.visible = !document.hidden;
      if (!pause.visible) {
        pause.stand('away');
      } else {
        pause.goOnIfBack();
      }
    },

    // A pause of the page's going away ends when it is shown again with the focus (or without,
    // where the focus pause is off); a pause of the Pause key waits for a key.
    goOnIfBack: function() {
      var pause = PinwheelPause;
      if (pause.cause === 'away' && pause.visible && (pause.hasFocus || !pause.focusPause)) {
        pause.goOn();
      }
    },
  },

  pinwheel_web_now_ms__deps: ['$PinwheelPause'],
  pinwheel_web_now_ms: function() {
    return PinwheelPause.nowMs();
  },

  pinwheel_web_paused__deps: ['$PinwheelPause'],
  pinwheel_web_paused: function() {
    return PinwheelPause.paused() ? 1 : 0;
  },

  pinwheel_web_pause_key__deps: ['$PinwheelPause'],
  pinwheel_web_pause_key: function() {
    PinwheelPause.pauseKey();
  },

  pinwheel_web_take_pause_end__deps: ['$PinwheelPause'],
  pinwheel_web_take_pause_end: function() {
    var ended = PinwheelPause.ended;
    return ended.length > 0 ? ended.shift() : -1;
  },

  pinwheel_web_go_on__deps: ['$PinwheelPause'],
  pinwheel_web_go_on: function() {
    return PinwheelPause.goOnByKey() ? 1 : 0;
  },

  pinwheel_web_end_pause__deps: ['$PinwheelPause'],
  pinwheel_web_end_pause: function() {
    PinwheelPause.goOn();
  },
});
