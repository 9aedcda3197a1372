// The page program's own imports (page_main.cpp): the end of a game, and the wait for the
// player's Play again. The page (page.js) hears of the end through the window event
//   pinwheel-ended  {status}
// and answers with the event pinwheel-play-again.

mergeInto(LibraryManager.library, {
  pinwheel_page_ended__deps: ['$Pinwheel'],
  pinwheel_page_ended: function(status) {
    Pinwheel.saveFiles();
    Pinwheel.record.ended = true;
    Pinwheel.record.exitStatus = status;
    window.dispatchEvent(new CustomEvent('pinwheel-ended', {detail: {status: status}}));
  },

  pinwheel_page_wait_to_play_again: function() {
    // Asyncify calls a sleeping import again as it resumes: the work is in the callback only.
    return Asyncify.handleSleep(function(wakeUp) {
      window.addEventListener('pinwheel-play-again', function() { wakeUp(0); }, {once: true});
    });
  },
});
