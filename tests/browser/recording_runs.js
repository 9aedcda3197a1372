// Recordings on the page: a game played on the page from a start time whose first deal holds a
// uniform row, through a clear to a name in the high-score table, is saved with Save recording
// (read through Chromium's downloads); the headless runner replays it to the same last screen,
// the same score and the same table, byte for byte; dropped onto the page during the next game,
// it ends that game and replays there, the logo too, to the same last screen, keys but Esc doing
// nothing and the player's own table untouched; then the page offers Play again. Files that are
// no recording to watch are refused with one line, and nothing runs.

'use strict';
const fs = require('fs');
const path = require('path');
const {devices, newPage, press, characterKey, keys, waitFor, sleep} = require('./browser.js');
const frames = require('./runner_frames.js');
const moments = require('./page_moments.js');

// 00:00:30 seeds a first deal whose row 9 holds five tiles of one kind: Enter in the first turn
// clears it.
const clock = '00:00:30.00';
// A table every result enters, at rank 1.
const lowTable = '1,"ALPHA",0,0\r\n2,"BRAVO",0,0\r\n3,"CHARLIE",0,0\r\n4,"DELTA",0,0\r\n5,"ECHO",0,0\r\n';
// The player's table by the time the recording is watched: what a watched run writes is not.
const playersTable = '1,"OWNER",9000,3\r\n2,"BRAVO",0,0\r\n3,"CHARLIE",0,0\r\n4,"DELTA",0,0\r\n5,"ECHO",0,0\r\n';
const recorder = 'Rec';
const savedName = /^pinwheel-\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.rec$/;


async function shown(page, id) {
  return page.evaluate((id) => !document.getElementById(id).hidden, id);
}

async function click(page, id) {
  const box = await (await page.$('#' + id)).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

// The one file that appears in `folder`, whole (Chromium writes it as .crdownload first).
async function downloaded(folder, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const names = fs.existsSync(folder) ? fs.readdirSync(folder) : [];
    const done = names.filter((name) => !name.endsWith('.crdownload'));
    if (done.length > 0 && done.length === names.length) return done;
    if (Date.now() > until) throw new Error('timed out waiting for the download');
    await sleep(100);
  }
}

// The recorded game: a clear in the first turn, a move and a turn of the tiles, Enter in each
// turn to the table, the picture taken, the name typed, the last key.
async function playRecordedGame(page, check) {
  await moments.throughPrelude(page, moments.byKey(page));
  const spoken = () => page.$eval('#spoken', (element) => element.textContent);
  await waitFor(page, 'document.getElementById("spoken").textContent !== ""', 5000, 'the first words').catch(() => null);
  const first = await spoken();
  await press(page, keys.Enter);
  await moments.waitForNextTurn(page, 60000);
  // What the turn's end cleared is said: the row's bonus and its five tiles' awards, once they
  // are all on the status line.
  await waitFor(page, 'document.getElementById("spoken").textContent.startsWith("Score 275")', 10000,
                'the clear said').catch(() => null);
  const said = await spoken();
  check(first === 'Score 0, level 0.' && said === 'Score 275 (+275), level 0.',
        'the score from the start and what a turn\'s end cleared are said: ' + JSON.stringify([first, said]));
  await press(page, keys.Left);
  await press(page, keys.Space);
  await moments.waitForFrameAfter(page, 300);
  await moments.untilGameOver(page, () => press(page, keys.Enter), 240000);
  await moments.nameTypedInTable(page, [...recorder].map(characterKey));
  await waitFor(page, 'pinwheelRecord.ended', 10000, 'the game\'s end');
}

// Put into the page before its scripts: the moments the words for screen readers change.
const spokenTimes = `window.pinwheelSpoken = [];
  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver(() => pinwheelSpoken.push(performance.now()))
        .observe(document.getElementById('spoken'), {childList: true, characterData: true, subtree: true});
  });`;

// A DataTransfer drop of files ({name, bytes}) onto the picture, as files dragged from the
// desktop come.
async function drop(page, files) {
  await page.evaluate((files) => {
    const transfer = new DataTransfer();
    for (const {name, base64} of files) {
      transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
    }
    const target = document.getElementById('canvas');
    for (const type of ['dragenter', 'dragover', 'drop']) {
      target.dispatchEvent(new DragEvent(type, {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }
  }, files.map(({name, bytes}) => ({name, base64: Buffer.from(bytes).toString('base64')})));
}

// Files that cannot be watched, chosen with Watch a recording…: each is refused with one line
// naming it, and nothing runs.
function refusedFiles(recording) {
  const lines = recording.split('\n');
  const keyLine = lines.findIndex((line) => line.startsWith('key '));
  const spoilt = lines.slice();
  spoilt[keyLine] = 'key twelve';
  const lastEnd = recording.lastIndexOf('\nend game');
  return [
    {name: 'spoilt.rec', text: spoilt.join('\n'), says: 'spoilt.rec: line ' + (keyLine + 1) + ': '},
    {name: 'cut-short.rec', text: recording.slice(0, lastEnd + 1), says: 'cut-short.rec is cut short'},
    {name: 'picture.png', bytes: fs.readFileSync(path.join(__dirname, '..', '..', 'web', 'icons', 'pinwheel-32.png')),
     says: 'picture.png: not a recording of this game'},
    {name: 'huge.rec', bytes: Buffer.alloc(17 * 1024 * 1024, 'x'), says: 'huge.rec is too large to be a recording'},
  ];
}

// Those files, and two recordings dropped at once.
async function refusals(page, recording, context) {
  const {check, work} = context;
  const cases = refusedFiles(recording).map((file) => Object.assign(file, {give: async () => {
    const where = path.join(work, file.name);
    fs.writeFileSync(where, file.bytes || file.text);
    await (await page.$('#recording-file')).uploadFile(where);
  }}));
  cases.push({name: 'two files dropped', says: 'drop one recording at a time', give: () => drop(page, [
    {name: 'one.rec', bytes: Buffer.from(recording, 'latin1')}, {name: 'two.rec', bytes: Buffer.from(recording, 'latin1')}])});
  for (const file of cases) {
    const runs = await page.evaluate('pinwheelRecord.runs');
    await page.evaluate('PinwheelPage.recordings.notice("")');
    await file.give();
    await waitFor(page, '!document.getElementById("notice").hidden', 5000, 'the refusal').catch(() => null);
    await sleep(500);
    const said = await page.$eval('#notice', (element) => element.textContent);
    const still = await page.evaluate('[pinwheelRecord.runs, !document.getElementById("ended").hidden]');
    check(said.startsWith('Not watched: ' + file.says) && !said.includes('\n') && still[0] === runs && still[1],
          file.name + ' is refused with one line, and nothing runs: ' + JSON.stringify(said));
  }
}

async function recordings(browser, serverUrl, context) {
  const {check, runner, dataDir, work} = context;
  const url = serverUrl + '?clock=' + clock;
  const page = await newPage(browser, devices.desktop);
  const downloads = path.join(work, 'downloads');
  fs.rmSync(downloads, {recursive: true, force: true});
  await page.cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads,
                                                      browserContextId: browser.id});
  await page.goto(url);
  await waitFor(page, 'window.pinwheelPage', 30000, 'the page');
  await page.evaluate('pinwheelPage.keep("hscore.sco", ' + JSON.stringify(lowTable) + ')');
  await page.evaluateOnNewDocument(spokenTimes);
  await page.goto(url);
  await waitFor(page, 'window.pinwheelRecord && pinwheelRecord.presents > 0', 30000, 'the first frame');
  await playRecordedGame(page, check);
  // The words for screen readers came a line at a time, at most one a second, the last the
  // table with the name typed.
  await waitFor(page, 'document.getElementById("spoken").textContent.includes("1, ' + recorder + ', 275, level 0")',
                5000, 'the table said').catch(() => null);
  const times = await page.evaluate('pinwheelSpoken');
  const gaps = times.slice(1).map((at, i) => at - times[i]);
  // (Each moment is taken as the change is seen, a few microseconds to a millisecond after it.)
  check(times.length >= 3 && gaps.every((gap) => gap >= 1000 - 5),
        'the words were said ' + times.length + ' times, at most once a second (' +
            gaps.map((gap) => gap.toFixed(0)).join(', ') + ' ms apart)');
  const liveEnd = await frames.lastFrame(page, 'recorded-end');
  const liveTable = await page.evaluate('pinwheelPage.read("hscore.sco")');

  check(await shown(page, 'save-recording'), 'once the game has ended, the page offers Save recording');
  await click(page, 'save-recording');
  const [name] = await downloaded(downloads, 10000);
  const file = path.join(downloads, name);
  const recording = fs.readFileSync(file, 'latin1');
  const lines = recording.split('\n');
  const score = +((recording.match(/^check score (\d+)$/m) || [])[1]);
  check(savedName.test(name) && lines[0] === 'pinwheel recording 1' &&
            /^run \d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/.test(lines[1]) && lines[2].startsWith('begin game ') &&
            recording.includes('\nbegin prelude ') && recording.includes('\nend game 0 ') && score > 0,
        'Save recording gives the whole run, named by its start: ' + name + ', ' + lines.length +
            ' lines, score ' + score);

  const replay = frames.replayed(runner, dataDir, file, work);
  const gameReport = replay.report && replay.report.programs.find((program) => program.program === 'game');
  check(replay.status === 0 && gameReport && gameReport.score === score,
        'the runner replays it with the score the page had (' + (gameReport && gameReport.score) + ', ' +
            score + ')' + (replay.said ? ': ' + replay.said : ''));
  check(replay.rgb && replay.rgb.equals(liveEnd.rgb), 'the runner\'s replay ends on the page\'s last screen');
  check(replay.table === liveTable && liveTable.includes('"' + recorder + '"'),
        'the runner\'s replay writes the page\'s table, byte for byte: ' + JSON.stringify(replay.table));

  await refusals(page, recording, context);

  // The player's table has changed since; the next game runs until the recording is dropped.
  await page.evaluate((table) => {
    Module.FS.writeFile('/data/hscore.sco', table);
    return pinwheelPage.keep('hscore.sco', table);
  }, playersTable);
  const runs = await page.evaluate('pinwheelRecord.runs');
  await sleep(600);
  await click(page, 'play-again');
  await waitFor(page, 'pinwheelRecord.runs === ' + (runs + 1), 10000, 'the next game');
  await moments.waitForStill(page);  // "Please wait..." shown
  await drop(page, [{name, bytes: fs.readFileSync(file)}]);
  await waitFor(page, 'pinwheelRecord.runs === ' + (runs + 2), 10000, 'the replay').catch(() => null);
  const watching = await page.evaluate('[pinwheelRecord.runs, document.getElementById("hint").textContent]');
  check(watching[0] === runs + 2 && watching[1] === 'Watching a recording. Esc stops it.',
        'dropped during a game, the recording ends it and is watched: ' + JSON.stringify(watching));
  // Keys but Esc do nothing: the replay ends where the recorded game did.
  await sleep(8000);
  for (const key of [keys.Right, keys.Space, keys.Enter]) await press(page, key);
  await waitFor(page, 'pinwheelRecord.ended', 120000, 'the replay\'s end');
  const watchedEnd = await frames.lastFrame(page, 'watched-end');
  const ended = await page.evaluate('[document.getElementById("ended-text").textContent, ' +
                                    '!document.getElementById("ended").hidden, pinwheelPage.read("hscore.sco")]');
  check(watchedEnd.rgb.equals(liveEnd.rgb), 'the watched replay ends on the recorded game\'s last screen');
  check(ended[0] === 'The recording has ended.' && ended[1],
        'then the page says so and offers Play again: ' + JSON.stringify(ended[0]));
  check(ended[2] === playersTable, 'the watched game\'s table is not the player\'s: ' + JSON.stringify(ended[2]));
  fs.writeFileSync(path.join(context.outDir, 'watched-end.png'), frames.pngOfRgb(watchedEnd.rgb));
  await page.close();
}

module.exports = {recordings};
