// The page program's own imports (page_main.cpp): the end of a run, the wait for the player's
// next one, whether the page holds back the first, and where the live run is recorded. The page
// (page.js, recordings.js) hears of them through the window events
//   pinwheel-ended      {status, watched, disagreement}
//   pinwheel-recording  {path, savedName}
// and asks for the next run with the event pinwheel-next-run {run: 'play' | 'watch' | 'daily'},
// which may come before the run has ended (a recording dropped during a game, which the page
// then ends). It holds the first run back by setting PinwheelPage.holdsFirstRun before the
// program starts.

mergeInto(LibraryManager.library, {
  // The run the page asked for (a NextRun of page_main.cpp), until the program waits for it.
  $PinwheelRuns: {
    kinds: {play: 0, watch: 1, daily: 2},
    asked: null,
    wakeUp: null,
    hand: function() {
      if (PinwheelRuns.asked === null || !PinwheelRuns.wakeUp) return;
      var wakeUp = PinwheelRuns.wakeUp, next = PinwheelRuns.asked;
      PinwheelRuns.wakeUp = null;
      PinwheelRuns.asked = null;
      wakeUp(next);
    },
  },
  $PinwheelRuns__postset:
      'window.addEventListener("pinwheel-next-run", function(event) {' +
      '  PinwheelRuns.asked = PinwheelRuns.kinds[event.detail.run] || 0;' +
      '  PinwheelRuns.hand();' +
      '});',

  pinwheel_page_ended__deps: ['$Pinwheel', '$PinwheelRuns'],
  pinwheel_page_ended: function(status, watched, disagreement) {
    Pinwheel.saveFiles();
    Pinwheel.record.ended = true;
    Pinwheel.record.exitStatus = status;
    window.dispatchEvent(new CustomEvent('pinwheel-ended', {detail: {
      status: status, watched: watched !== 0, disagreement: UTF8ToString(disagreement)}}));
  },

  pinwheel_page_wait_for_next_run__deps: ['$PinwheelRuns'],
  pinwheel_page_wait_for_next_run: function() {
    // Asyncify calls a sleeping import again as it resumes: the work is in the callback only.
    return Asyncify.handleSleep(function(wakeUp) {
      PinwheelRuns.wakeUp = wakeUp;
      PinwheelRuns.hand();
    });
  },

  pinwheel_page_holds_first_run: function() {
    return window.PinwheelPage && PinwheelPage.holdsFirstRun ? 1 : 0;
  },

  pinwheel_page_recording: function(path, savedName) {
    window.dispatchEvent(new CustomEvent('pinwheel-recording', {detail: {
      path: UTF8ToString(path), savedName: UTF8ToString(savedName)}}));
  },
});
