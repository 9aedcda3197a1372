// The page's recordings: Save recording gives the player the last game's recording as a file
// (named by its start), and a recording dropped onto the page, or chosen with Watch a
// recording…, is watched there. The file is read at most `largestRecordingBytes`, put at the
// one place the program reads it from (never at a path of its own name) and checked there;
// one that cannot be watched is refused with one line, and nothing runs. A recording from the
// scoreboard is watched the same way (watchBytes).

'use strict';
window.PinwheelPage = window.PinwheelPage || {};

PinwheelPage.recordings = (() => {
  // Where the program reads a recording to watch (page_recordings.h's watchedRecordingPath).
  const watchedPath = '/watched.rec';
  // Far more than a long game's recording (an hour of play is about a megabyte).
  const largestRecordingBytes = 16 * 1024 * 1024;
  let page = null;
  let last = null;  // the live run's recording: {path, savedName}
  const element = (id) => document.getElementById(id);

  function notice(text) {
    const line = element('notice');
    line.textContent = text;
    line.hidden = !text;
    page.layOut();
  }

  function refuse(why) {
    notice('Not watched: ' + why);
  }

  // The last live run's recording, its bytes; null where there is none.
  function lastBytes() {
    if (!last || !window.Module || !Module.FS) return null;
    try {
      return Module.FS.readFile(last.path);
    } catch (error) {
      return null;
    }
  }

  // Puts `bytes` where the program reads a recording to watch and has it checked; answers why
  // it cannot be watched (naming it `shownName`), or '' once it is kept for the next run.
  function check(bytes, shownName) {
    Module.FS.writeFile(watchedPath, bytes);
    return PinwheelPage.program.checkRecording(shownName);
  }

  // A recording that came otherwise than as a file (the scoreboard's): checked, then watched.
  // Answers why it cannot be, or '' when it is watched.
  function watchBytes(bytes, shownName) {
    if (!PinwheelPage.program.canCheckRecordings()) return 'the page is still loading.';
    const problem = check(bytes, shownName);
    if (!problem) page.watch();
    return problem;
  }

  function save() {
    const bytes = lastBytes();
    if (!bytes) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.download = last.savedName;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // One file, checked by the program before it is watched.
  async function take(files) {
    if (!files || files.length === 0) return;
    if (files.length > 1) {
      refuse('drop one recording at a time.');
      return;
    }
    const file = files[0];
    if (!PinwheelPage.program.canCheckRecordings()) {
      refuse('the page is still loading; drop ' + file.name + ' again in a moment.');
      return;
    }
    if (file.size > largestRecordingBytes) {
      refuse(file.name + ' is too large to be a recording (' + (file.size / 1048576).toFixed(0) + ' MB).');
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      refuse(file.name + ' cannot be read.');
      return;
    }
    const problem = check(bytes, file.name);
    if (problem) {
      refuse(problem);
      return;
    }
    notice('');
    page.watch();
  }

  function carriesFiles(event) {
    return event.dataTransfer && Array.from(event.dataTransfer.types || []).includes('Files');
  }

  function setUp(thePage) {
    page = thePage;
    window.addEventListener('pinwheel-recording', (event) => {
      last = event.detail;
      element('save-recording').hidden = false;
    });
    element('save-recording').addEventListener('click', save);
    const chooser = element('recording-file');
    element('watch-recording').addEventListener('click', () => chooser.click());
    chooser.addEventListener('change', () => {
      take(chooser.files);
      chooser.value = '';
    });
    const screen = element('screen');
    document.addEventListener('dragover', (event) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
      screen.classList.add('dropping');
    });
    document.addEventListener('dragleave', (event) => {
      if (event.relatedTarget === null) screen.classList.remove('dropping');
    });
    document.addEventListener('drop', (event) => {
      screen.classList.remove('dropping');
      if (!carriesFiles(event)) return;
      event.preventDefault();
      take(event.dataTransfer.files);
    });
  }

  return {setUp, notice, lastBytes, watchBytes};
})();
