// The web page in headless Chromium (driven by puppeteer-core) against the headless runner, its
// scenarios side by side, each in a browser context of its own (they mostly wait: for the logo,
// for a turn's time bar, for a recorded game's pace). On a desktop: the page is loaded from a
// local server with a fixed clock, keys are typed, and screenshots of the canvas are compared
// pixel by pixel with the runner's frames for the same keys at the same moments (the logo, the
// title picture, the first deal, the cursor moved); a table of page keys and their key texts; a
// game played to its end with a new entry in the high-score table, said in words for screen
// readers, and a reload that still has it. What the page sends to its speakers on the way (the
// logo's tones, a group's turns) is recorded sample for sample (audio_tap.js) and measured by
// TONE_CHECK as the desktop's sound is. Then the page as a console (console_runs.js), recordings
// (recording_runs.js), touch screens (touch_runs.js, touch_controls_runs.js), offline
// (offline_runs.js), and the page with the scoreboard, which serves it (scoreboard_runs.js).
//
//   node page_test.js PAGE_DIR HEADLESS_RUNNER DATA_DIR OUT_DIR TONE_CHECK
//
// PARTS=phone,offline (say) runs only those parts. Exit status 0: passed; 1: failed (what failed
// is printed, each scenario's lines together; the screenshots are in OUT_DIR).

'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {launch, devices, newPage, serve, press, characterKey, keys, waitFor, sleep, waitForStored} = require('./browser.js');
const frames = require('./runner_frames.js');
const {phoneGame, tabletGame, otherLayouts} = require('./touch_runs.js');
const {controlsGame} = require('./touch_controls_runs.js');
const {offline} = require('./offline_runs.js');
const consoleRuns = require('./console_runs.js');
const {recordings} = require('./recording_runs.js');
const {spoken, waitForSpoken} = require('./page_moments.js');
const scoreboardRuns = require('./scoreboard_runs.js');

const [pageDir, runner, dataDir, outDir, toneCheck] =
    process.argv.slice(2).map((arg) => path.resolve(arg));
const audioTap = fs.readFileSync(path.join(__dirname, 'audio_tap.js'), 'utf8');
const clock = '12:00:00.00';
// A picture has settled when nothing was presented for this long.
const settledMs = 1500;


async function presents(page) {
  return page.evaluate('pinwheelRecord.presents');
}

// Waits until something new is presented after `count` presents, then until the picture settles.
async function waitForSettled(page, count, timeoutMs, what) {
  const until = Date.now() + timeoutMs;
  let last = await presents(page), since = Date.now();
  for (;;) {
    await sleep(50);
    const now = await presents(page);
    if (now !== last) {
      last = now;
      since = Date.now();
    } else if (now > count && Date.now() - since >= settledMs) {
      return now;
    }
    if (Date.now() > until) throw new Error('timed out waiting for ' + what);
  }
}

// The time bar's colour in the game's palette; a turn runs while the bar's bottom shows it.
const barColour = '73,255,210';
const turnShows = 'pinwheelPage.pixel(4, 99).join(",") === "' + barColour + '"';

async function startPage(page, url) {
  await page.goto(url);
  await waitFor(page, 'window.pinwheelRecord && pinwheelRecord.presents > 0', 30000, 'the first frame');
}

// From the page's start to the first deal: the logo, a key, the title picture, Space.
async function throughPrelude(page, outDir, shots, atTitle) {
  // The logo ends with two tones, then waits for a key.
  await waitFor(page, 'pinwheelRecord.tonesScheduled >= 2', 60000, 'the logo\'s tones');
  let count = await waitForSettled(page, 5, 30000, 'the logo');
  if (shots) shots.push(await frames.shoot(page, 'logo', outDir));
  await press(page, keys.Space);
  count = await waitForSettled(page, count, 30000, 'the title picture');
  if (shots) shots.push(await frames.shoot(page, 'title', outDir));
  if (atTitle) await atTitle();
  await press(page, keys.Space);
  await waitFor(page, 'pinwheelRecord.presents > ' + count + ' && ' + turnShows, 30000, 'the first deal');
}

// The sound recorded since the last call, written to OUT_DIR/NAME.raw and measured against
// `runs` (tone_check's HZ:SOUND_TICKS,... for each stretch of sound, in order).
function soundChecker(check, log) {
  return async (page, name, runs, what) => {
    const {samples, skipped} = await page.evaluate('pinwheelAudioTap.take()');
    const rate = await page.evaluate('pinwheelAudioTap.sampleRate');
    const file = path.join(outDir, name + '.raw');
    fs.writeFileSync(file, Buffer.from(samples, 'base64'));
    let measured = '';
    let sounds = false;
    try {
      measured = execFileSync(toneCheck, [file, String(rate), ...runs], {encoding: 'utf8'});
      sounds = true;
    } catch (error) {
      measured = String(error.stdout || error.message);
    }
    log(measured.trimEnd().split('\n').map((line) => '       ' + line).join('\n'));
    if (skipped.length > 0) {
      log('note   the audio context skipped ' + skipped.map((gap) => gap.frames + ' frames at ' +
          (gap.at / rate).toFixed(3) + ' s').join(', ') + ' (silence in the recording, as the speakers had)');
    }
    check(sounds, what + ' (' + name + '.raw, ' + rate + ' Hz)');
  };
}

async function comparedRun(browser, url, kit) {
  const {check, log, outDir, work} = kit;
  const page = await newPage(browser, devices.desktop);
  await page.evaluateOnNewDocument(audioTap);
  await startPage(page, url);
  const shots = [];
  await throughPrelude(page, outDir, shots, async () => {
    const hint = await page.$eval('#hint', (element) => element.textContent);
    check(/^Press Space to go on/.test(hint), 'on a desktop the hint speaks of keys: ' + JSON.stringify(hint));
  });
  // The cursor starts with its top-left cell at column 9, row 6 of the playfield.
  shots.push(Object.assign(await frames.shoot(page, 'first-deal', outDir), {cursor: {x: 9, y: 6}}));
  await press(page, keys.Right);
  await press(page, keys.Down);
  // Shown: a few frames after the second key came.
  await waitFor(page, 'pinwheelRecord.keys.length >= 4 && pinwheelRecord.lastPresentMs > ' +
                'pinwheelRecord.keys[3].atMs + 150', 10000, 'the cursor moved');
  shots.push(Object.assign(await frames.shoot(page, 'cursor-moved', outDir), {cursor: {x: 10, y: 7}}));
  const pageRun = await frames.pageRun(page);
  check(pageRun.keys.length === 4, 'the page received the four keys typed (' + JSON.stringify(pageRun.keys) + ')');
  frames.runnerFrames(runner, dataDir, clock, pageRun, shots, work);
  for (const shot of shots) frames.comparePicture(shot, outDir, check);
  // Where the browser woke the program late, the machine took the time up and its timeline went
  // on behind the page's clock; the runner stalled as long at the same places. Said, as the
  // runner's timeline is the page's only so far as the stalls are the whole of the difference.
  if (pageRun.stalls.length > 0) {
    log('note   the page stalled: ' +
        pageRun.stalls.map((stall) => stall.ms.toFixed(0) + ' ms late at ' + stall.atMs.toFixed(0) + ' ms').join(', '));
  }
  expectNothingThrown(page, check);
  await page.close();
}

// Page keys and what the program gets for them (character code, scan code), or nothing.
const alt = 1, ctrl = 2, shift = 8;
const keyTable = [
  [{key: 'ArrowUp', code: 'Numpad8', keyCode: 38}, [0, 72]],  // the keypad without NumLock
  [{key: '8', code: 'Numpad8', keyCode: 104, text: '8'}, [56, 0]],
  [{key: 'Home', code: 'Home', keyCode: 36, modifiers: ctrl}, [0, 119]],
  [{key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 37, modifiers: ctrl}, [0, 115]],
  [{key: 'End', code: 'End', keyCode: 35, modifiers: ctrl}, [0, 117]],
  [{key: 'Delete', code: 'Delete', keyCode: 46}, [0, 83]],
  [{key: 'F1', code: 'F1', keyCode: 112, modifiers: shift}, [0, 84]],
  [{key: 'a', code: 'KeyA', keyCode: 65, modifiers: ctrl}, [1, 0]],
  [{key: 'x', code: 'KeyX', keyCode: 88, modifiers: alt}, [0, 45]],
  [{key: 'Tab', code: 'Tab', keyCode: 9, modifiers: shift}, [0, 15]],
  [{key: 'Backspace', code: 'Backspace', keyCode: 8}, [8, 0]],
  [{key: '\u00e9', code: 'Digit2', keyCode: 50, text: '\u00e9'}, [130, 0]],
  [{key: '\u20ac', code: 'KeyE', keyCode: 69, text: '\u20ac'}, null],  // not in code page 437
  [{key: 'Shift', code: 'ShiftLeft', keyCode: 16, modifiers: shift}, null],
  [{key: 'F11', code: 'F11', keyCode: 122}, null],  // full screen, and back below
  [{key: 'F11', code: 'F11', keyCode: 122}, null],
];
const fullScreenKey = {key: 'F11', code: 'F11', keyCode: 122};
const fullScreenShown = 'String(document.fullscreenElement && document.fullscreenElement.id)';

async function fullScreenAfter(page, action, wanted) {
  await action();
  await waitFor(page, fullScreenShown + ' === "' + wanted + '"', 5000, 'full screen ' + wanted).catch(() => null);
  return page.evaluate(fullScreenShown);
}

async function checkKeyTable(page, check) {
  const before = (await page.evaluate('pinwheelRecord.keys')).length;
  for (const [key] of keyTable) await press(page, key);
  const expected = keyTable.filter(([, press]) => press).map(([, press]) => press);
  // The keys that give nothing come between those that do, so the last that does has come
  // after them all: wait for it, a moment more for any that should not have come.
  await waitFor(page, 'pinwheelRecord.keys.length >= ' + (before + expected.length), 5000, 'the keys typed')
      .catch(() => null);
  const full = await fullScreenAfter(page, () => press(page, fullScreenKey), 'screen');
  const back = await fullScreenAfter(page, () => press(page, fullScreenKey), 'null');
  const got = (await page.evaluate('pinwheelRecord.keys')).slice(before)
                  .map((key) => [key.character, key.scanCode]);
  check(JSON.stringify(got) === JSON.stringify(expected),
        'page keys become the program\'s key texts: ' + JSON.stringify(got));
  check(full === 'screen' && back === 'null', 'F11 shows the screen full and back (' + full + ', ' + back + ')');
  const button = await page.evaluate(
      '(() => { const r = document.getElementById("full-screen").getBoundingClientRect(); ' +
      'return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })()');
  const byButton = await fullScreenAfter(page, () => page.mouse.click(button.x, button.y), 'screen');
  const byKey = await fullScreenAfter(page, () => press(page, fullScreenKey), 'null');
  check(byButton === 'screen' && byKey === 'null', 'the page\'s button shows the screen full (' + byButton + ')');
}

// A table whose last place any score reaches.
const seededTable = '1,"ZEPHYR",24000,9\r\n2,"MISTRAL",15500,7\r\n3,"BREEZE",8800,4\r\n' +
                    '4,"GUST",4200,2\r\n5,"PUFF",0,1\r\n';
const playerName = 'WebTest';

function expectNothingThrown(page, check) {
  const errors = page.consoleLines.filter((line) => line.startsWith('exception'));
  check(errors.length === 0, 'the page threw nothing' + (errors.length ? ': ' + errors.join('; ') : ''));
}

async function highScoreRun(browser, url, kit) {
  const {check, checkSound, outDir} = kit;
  const page = await newPage(browser, devices.desktop);
  await page.evaluateOnNewDocument(audioTap);
  await page.goto(url);
  await waitFor(page, 'window.pinwheelPage', 30000, 'the page');
  await page.evaluate('pinwheelPage.keep("hscore.sco", ' + JSON.stringify(seededTable) + ')');
  await startPage(page, url);
  // A key the program does not get (Shift alone) lets the page start its sound.
  await press(page, {key: 'Shift', code: 'ShiftLeft', keyCode: 16, modifiers: shift});
  check(await page.evaluate('pinwheelPage.read("hscore.sco")') === seededTable,
        'the table kept in the browser\'s storage replaces the packed one');
  // The title picture waits for Space and reads every other key meanwhile.
  await throughPrelude(page, outDir, null, () => checkKeyTable(page, check));
  await checkSound(page, 'logo-sound', ['5000:66,10000:330'],
                   'the logo\'s two tones sound as played, once a key has started the sound');
  const said = await waitForSpoken(page, /^Score 0, level 0\.$/, 5000);
  check(said === 'Score 0, level 0.', 'from the start of the game its score and level are said: ' +
                                       JSON.stringify(said));
  // The cursor onto a group of the first block (5 × 5 in the bottom-left corner), turned four
  // times, which leaves the board as it was: four times a turn's two tones, each turn once the
  // one before has sounded.
  for (let i = 0; i < 4; i++) await press(page, keys.Left);
  await press(page, keys.Down);
  const tonesBefore = await page.evaluate('pinwheelRecord.tonesScheduled');
  for (let i = 1; i <= 4; i++) {
    await press(page, keys.Space);
    await waitFor(page, 'pinwheelRecord.tonesScheduled >= ' + (tonesBefore + 2 * i), 5000, 'a turn\'s tones');
    await sleep(250);
  }
  // A second after the last tone the page's sound rests (the logo's tones came after a rest
  // too), and all of it has been recorded.
  const rested = await waitFor(page, 'pinwheelPage.audioState() === "suspended"', 5000, 'the rest')
                     .then(() => true, () => false);
  await checkSound(page, 'turn-sound', Array(4).fill('100:9,150:9'),
                   'each turn of a group sounds its two tones as played');
  check(rested, 'the sound rests once the speaker is silent (' + await page.evaluate('pinwheelPage.audioState()') + ')');
  // Each Enter ends a turn at once; the block grows until it cannot, and the table shows. Enter
  // is pressed once in each turn, while its time bar runs, so that none is left over for the
  // table.
  const until = Date.now() + 240000;
  let pressedInTurn = false;
  for (;;) {
    if (Date.now() > until) throw new Error('timed out waiting for the game to end');
    const [bottom, ...blank] = await page.evaluate(
        '[[4, 99], [4, 3], [300, 190], [160, 5]].map(([x, y]) => pinwheelPage.pixel(x, y).join(","))');
    if (blank.every((pixel) => pixel === '0,0,0')) break;  // the table's black screen
    if (bottom === barColour && !pressedInTurn) {
      await press(page, keys.Enter);
      pressedInTurn = true;
    } else if (bottom !== barColour) {
      pressedInTurn = false;
    }
    await sleep(50);
  }
  await waitForSettled(page, 0, 30000, 'the high-score table');
  await frames.shoot(page, 'high-scores', outDir);
  const table = await waitForSpoken(page, /High scores: 1, ZEPHYR/, 5000);
  check(/^Game over with a score of 0 at level 0\. High scores: 1, ZEPHYR, 24000, level 9; .*5, no name, 0, level 0\.$/
            .test(table), 'the game\'s end and the table are said: ' + JSON.stringify(table));
  await press(page, keys.Enter);  // the picture shown
  for (const letter of playerName) await press(page, characterKey(letter));
  await press(page, keys.Enter);
  const entered = await waitForSpoken(page, new RegExp('5, ' + playerName + ', 0, level 0'), 5000);
  check(entered === 'High scores: 1, ZEPHYR, 24000, level 9; 2, MISTRAL, 15500, level 7; 3, BREEZE, 8800, level 4; ' +
                    '4, GUST, 4200, level 2; 5, ' + playerName + ', 0, level 0.',
        'the table is said again with the new entry\'s name: ' + JSON.stringify(entered));
  await frames.shoot(page, 'high-scores-entered', outDir);
  await press(page, keys.Space);  // any key ends the program
  await waitFor(page, 'pinwheelRecord.ended', 10000, 'the program\'s end');
  check(await page.evaluate('pinwheelRecord.exitStatus') === 0, 'the game ended with status 0');
  check(await spoken(page) === entered, 'the words stay after the end');
  const written = await page.evaluate('pinwheelPage.read("hscore.sco")');
  // Lines of picture, name, score, level, best first: the new entry is the fifth.
  const fifth = written.split('\r\n')[4] || '';
  check(fifth.split(',')[1] === '"' + playerName + '"' && fifth.split(',')[2] === '0',
        'the game wrote the entry in fifth place: ' + JSON.stringify(written));
  await waitForStored(page, 'hscore.sco', written, 10000);
  await startPage(page, url);
  const kept = await page.evaluate('pinwheelPage.read("hscore.sco")');
  check(kept === written && kept.includes('"' + playerName + '"'),
        'after a reload the table is the one written, with the entry: ' + JSON.stringify(kept));
  expectNothingThrown(page, check);
  await page.close();
}

// The parts, and the scenarios of each, run side by side; longest first, so that where only a
// few run at once the last to start are short.
const partScenarios = {
  recordings: [['recordings', (browser, url, kit) => recordings(browser, kit.serverUrl, kit)]],
  scoreboard: [['scoreboard: a game sent and watched', scoreboardRuns.sentAndWatched],
               ['scoreboard: the daily game on a phone', scoreboardRuns.dailyOnAPhone],
               ['scoreboard: none answers', scoreboardRuns.withoutScoreboard]],
  controls: [['controls: small phone', (browser, url, kit) => controlsGame(browser, url, kit, devices.smallPhone)],
             ['controls: phone on its side', (browser, url, kit) => controlsGame(browser, url, kit, devices.phoneLandscape)]],
  phone: [['phone', phoneGame]],
  desktop: [['desktop high scores', highScoreRun], ['desktop pictures', comparedRun]],
  gamepad: [['gamepad', consoleRuns.gamepadGame]],
  pause: [['pause: in a turn', consoleRuns.pauses], ['pause: the focus', consoleRuns.focusPauses]],
  layouts: [['layouts', otherLayouts]],
  tablet: [['tablet', tabletGame]],
  offline: [['offline', (browser, url, kit) => offline(browser, pageDir, kit)]],
  keyboard: [['keyboard: Esc while waiting', consoleRuns.escWhileWaiting],
             ['keyboard: Space and Esc at the title', consoleRuns.spaceAndEscAtTitle],
             ['keyboard: sixteen keys while waiting', consoleRuns.fifteenKeysWhileWaiting],
             ['keyboard: the logo\'s last tone cut at its end', consoleRuns.logoToneCutAtItsEnd]],
};
// Browser contexts other than the first are private windows, which Chromium does not install
// apps from: the offline scenario has the browser's own.
const inBrowsersOwnContext = new Set(['offline']);

const failures = [];

// One scenario in a browser context and a work folder of its own; its lines are printed
// together when it ends.
async function runScenario(browser, name, scenario, url, serverUrl) {
  const lines = [];
  const log = (line) => lines.push(line);
  const check = (condition, what) => {
    log((condition ? 'ok     ' : 'FAILED ') + what);
    if (!condition) failures.push(name + ': ' + what);
  };
  const started = Date.now();
  const own = !inBrowsersOwnContext.has(name);
  const context = own ? await browser.createBrowserContext() : browser.defaultBrowserContext();
  const work = fs.mkdtempSync(path.join(outDir, 'run-'));
  const kit = {check, log, checkSound: soundChecker(check, log), audioTap, runner, dataDir, pageDir, outDir, work,
               clock, serverUrl};
  try {
    await scenario(context, url, kit);
  } catch (error) {
    check(false, 'the scenario ran to its end: ' + (error.stack || error));
  } finally {
    if (own) await context.close().catch(() => null);
    fs.rmSync(work, {recursive: true, force: true});
    console.log('== ' + name + ' (' + ((Date.now() - started) / 1000).toFixed(0) + ' s)\n' + lines.join('\n'));
  }
}

// Each scenario plays its game at the real pace, which a page starved of the processor cannot
// keep: on 2 processors all eighteen at once held the logo program's end 450 ms past its key and
// put the page's clock 300 ms off real time. So no more run at once than two a processor.
const scenariosAtOnce = Math.max(2, 2 * os.availableParallelism());

async function sideBySide(runs) {
  let next = 0;
  const inTurn = async () => {
    while (next < runs.length) await runs[next++]();
  };
  await Promise.all(Array.from({length: Math.min(scenariosAtOnce, runs.length)}, inTurn));
}

async function main() {
  fs.mkdirSync(outDir, {recursive: true});
  const server = await serve(pageDir);
  const url = server.url + '?clock=' + clock;
  const browser = await launch();
  const parts = (process.env.PARTS || Object.keys(partScenarios).join(',')).split(',');
  const unknown = parts.filter((part) => !(part in partScenarios));
  if (unknown.length > 0) {
    console.error('browser test: no part ' + unknown.join(', ') + ' (parts: ' + Object.keys(partScenarios).join(', ') + ')');
    process.exit(1);
  }
  const started = Date.now();
  try {
    await sideBySide(parts.flatMap((part) => partScenarios[part].map(([name, scenario]) =>
        () => runScenario(browser, name, scenario, url, server.url))));
  } finally {
    await browser.close();
    await server.off();
  }
  console.log((failures.length === 0 ? 'browser test passed' : failures.length + ' checks failed:\n  ' +
               failures.join('\n  ')) + ' (' + ((Date.now() - started) / 1000).toFixed(0) + ' s)');
  process.exit(failures.length === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error('browser test: ' + (error.stack || error));
  process.exit(1);
});
