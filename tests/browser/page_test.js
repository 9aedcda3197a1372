// The web page in headless Chromium against the headless runner: the page is loaded from a local
// server with a fixed clock, keys are typed, and screenshots of the canvas are compared pixel by
// pixel with the runner's frames for the same keys at the same moments (the logo, the title
// picture, the first deal, the cursor moved). Then a game is played to its end with a new entry
// in the high-score table, the page is reloaded, and the entry is still there. What the page
// sends to its speakers on the way (the logo's tones, a group's turns) is recorded sample for
// sample (audio_tap.js) and measured by TONE_CHECK as the desktop's sound is.
//
//   node page_test.js PAGE_DIR HEADLESS_RUNNER DATA_DIR OUT_DIR TONE_CHECK
//
// Exit status 0: passed; 1: failed (what failed is printed; the screenshots are in OUT_DIR).

// The web page in headless Chromium (driven by puppeteer-core) against the headless runner.
// On a desktop: the page is loaded from a local server with a fixed clock, keys are typed, and
// screenshots of the canvas are compared pixel by pixel with the runner's frames for the same
// keys at the same moments (the logo, the title picture, the first deal, the cursor moved); a
// table of page keys and their key texts; a game played to its end with a new entry in the
// high-score table, and a reload that still has it. What the page sends to its speakers on the
// way (the logo's tones, a group's turns) is recorded sample for sample (audio_tap.js) and
// measured by TONE_CHECK as the desktop's sound is. Then on touch screens (touch_runs.js): a
// phone and a tablet played with the on-screen controls alone; and offline (offline_runs.js).
//
//   node page_test.js PAGE_DIR HEADLESS_RUNNER DATA_DIR OUT_DIR TONE_CHECK
//
// Exit status 0: passed; 1: failed (what failed is printed; the screenshots are in OUT_DIR).

'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {launch, devices, newPage, serve, press, keys, waitFor, sleep} = require('./browser.js');
const frames = require('./runner_frames.js');
const {phoneGame, tabletGame, otherLayouts} = require('./touch_runs.js');
const {offline} = require('./offline_runs.js');
const {sharedKeyboard, focusPauses, pauses, gamepadGame} = require('./console_runs.js');
const {recordings} = require('./recording_runs.js');

const [pageDir, runner, dataDir, outDir, toneCheck] =
    process.argv.slice(2).map((arg) => path.resolve(arg));
const audioTap = fs.readFileSync(path.join(__dirname, 'audio_tap.js'), 'utf8');
const clock = '12:00:00.00';
// A picture has settled when nothing was presented for this long.
const settledMs = 1500;

function letterKey(letter) {
  return {key: letter, code: 'Key' + letter.toUpperCase(), keyCode: letter.toUpperCase().charCodeAt(0),
          text: letter, modifiers: letter === letter.toUpperCase() ? 8 : 0};
}

const failures = [];
function check(condition, what) {
  console.log((condition ? 'ok     ' : 'FAILED ') + what);
  if (!condition) failures.push(what);
}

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

async function waitForNewPresents(page, count, howMany, timeoutMs, what) {
  await waitFor(page, 'pinwheelRecord.presents >= ' + (count + howMany), timeoutMs, what);
}

async function startPage(page, url) {
  await page.goto(url);
  await waitFor(page, 'window.pinwheelRecord && pinwheelRecord.presents > 0', 30000, 'the first frame');
}

// From the page's start to the first deal: the logo, a key, the title picture, Space.
async function throughPrelude(page, shots, atTitle) {
  // The logo ends with two tones, then waits for a key.
  await waitFor(page, 'pinwheelRecord.tonesScheduled >= 2', 60000, 'the logo\'s tones');
  let count = await waitForSettled(page, 5, 30000, 'the logo');
  if (shots) shots.push(await frames.shoot(page, 'logo', outDir));
  await press(page, keys.Space);
  count = await waitForSettled(page, count, 30000, 'the title picture');
  if (shots) shots.push(await frames.shoot(page, 'title', outDir));
  if (atTitle) await atTitle();
  await press(page, keys.Space);
  await waitForNewPresents(page, count, 5, 30000, 'the game');
  await sleep(1500);
}

// The sound recorded since the last call, written to OUT_DIR/NAME.raw and measured against
// `runs` (tone_check's HZ:SOUND_TICKS,... for each stretch of sound, in order).
async function checkSound(page, name, runs, what) {
  const {samples, lostQuanta} = await page.evaluate('pinwheelAudioTap.take()');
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
  console.log(measured.trimEnd().split('\n').map((line) => '       ' + line).join('\n'));
  check(sounds && lostQuanta === 0,
        what + ' (' + name + '.raw, ' + rate + ' Hz' +
        (lostQuanta ? ', ' + lostQuanta + ' blocks never recorded' : '') + ')');
}

async function comparedRun(browser, url, work) {
  const page = await newPage(browser, devices.desktop);
  await page.evaluateOnNewDocument(audioTap);
  await startPage(page, url);
  const shots = [];
  await throughPrelude(page, shots, async () => {
    const hint = await page.$eval('#hint', (element) => element.textContent);
    check(/^Press Space to go on/.test(hint), 'on a desktop the hint speaks of keys: ' + JSON.stringify(hint));
  });
  // The cursor starts with its top-left cell at column 9, row 6 of the playfield.
  shots.push(Object.assign(await frames.shoot(page, 'first-deal', outDir), {cursor: {x: 9, y: 6}}));
  await press(page, keys.Right);
  await press(page, keys.Down);
  await sleep(700);
  shots.push(Object.assign(await frames.shoot(page, 'cursor-moved', outDir), {cursor: {x: 10, y: 7}}));
  const keyLog = await page.evaluate('pinwheelRecord.keys');
  check(keyLog.length === 4, 'the page received the four keys typed (' + JSON.stringify(keyLog) + ')');
  frames.runnerFrames(runner, dataDir, clock, keyLog, shots, work);
  for (const shot of shots) frames.comparePicture(shot, outDir, check);
  // Where the browser woke the program late, the machine's clock jumped to real time, and the
  // page's timeline left the runner's: said, to explain a mismatch.
  const stalls = await page.evaluate('pinwheelRecord.stalls');
  if (stalls.length > 0) {
    console.log('note   the page stalled: ' +
                stalls.map((stall) => stall.ms.toFixed(0) + ' ms late at ' + stall.atMs.toFixed(0) + ' ms').join(', '));
  }
  return page;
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

async function checkKeyTable(page) {
  const before = (await page.evaluate('pinwheelRecord.keys')).length;
  for (const [key] of keyTable) await press(page, key);
  await sleep(300);
  const got = (await page.evaluate('pinwheelRecord.keys')).slice(before)
                  .map((key) => [key.character, key.scanCode]);
  const expected = keyTable.filter(([, press]) => press).map(([, press]) => press);
  check(JSON.stringify(got) === JSON.stringify(expected),
        'page keys become the program\'s key texts: ' + JSON.stringify(got));
  await press(page, fullScreenKey);
  await sleep(300);
  const full = await page.evaluate(fullScreenShown);
  await press(page, fullScreenKey);
  await sleep(300);
  const back = await page.evaluate(fullScreenShown);
  check(full === 'screen' && back === 'null', 'F11 shows the screen full and back (' + full + ', ' + back + ')');
  const button = await page.evaluate(
      '(() => { const r = document.getElementById("full-screen").getBoundingClientRect(); ' +
      'return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })()');
  await page.mouse.click(button.x, button.y);
  await sleep(300);
  const byButton = await page.evaluate(fullScreenShown);
  await press(page, fullScreenKey);
  await sleep(300);
  check(byButton === 'screen' && await page.evaluate(fullScreenShown) === 'null',
        'the page\'s button shows the screen full (' + byButton + ')');
}

// The time bar's colour in the game's palette.
const barColour = '73,255,210';

// A table whose last place any score reaches.
const seededTable = '1,"ZEPHYR",24000,9\r\n2,"MISTRAL",15500,7\r\n3,"BREEZE",8800,4\r\n' +
                    '4,"GUST",4200,2\r\n5,"PUFF",0,1\r\n';
const playerName = 'WebTest';

async function highScoreRun(page, url) {
  await page.evaluate('pinwheelPage.keep("hscore.sco", ' + JSON.stringify(seededTable) + ')');
  await startPage(page, url);
  // A key the program does not get (Shift alone) lets the page start its sound.
  await press(page, {key: 'Shift', code: 'ShiftLeft', keyCode: 16, modifiers: shift});
  check(await page.evaluate('pinwheelPage.read("hscore.sco")') === seededTable,
        'the table kept in the browser\'s storage replaces the packed one');
  // The title picture waits for Space and reads every other key meanwhile.
  await throughPrelude(page, null, () => checkKeyTable(page));
  await checkSound(page, 'logo-sound', ['5000:66,10000:330'],
                   'the logo\'s two tones sound as played, once a key has started the sound');
  // The cursor onto a group of the first block (5 × 5 in the bottom-left corner), turned four
  // times, which leaves the board as it was: four times a turn's two tones.
  for (let i = 0; i < 4; i++) await press(page, keys.Left);
  await press(page, keys.Down);
  for (let i = 0; i < 4; i++) {
    await sleep(300);
    await press(page, keys.Space);
  }
  await sleep(500);
  await checkSound(page, 'turn-sound', Array(4).fill('100:9,150:9'),
                   'each turn of a group sounds its two tones as played');
  // A second after the last tone the page's sound rests (the logo's tones came after a rest too).
  const rested = await waitFor(page, 'pinwheelPage.audioState() === "suspended"', 3000, 'the rest')
                     .then(() => true, () => false);
  check(rested, 'the sound rests once the speaker is silent (' +
                await page.evaluate('pinwheelPage.audioState()') + ')');
  // Each Enter ends a turn at once; the block grows until it cannot, and the table shows. Enter
  // is pressed once in each turn, while its time bar runs (its bottom still in the bar's
  // colour), so that none is left over for the table.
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
  await press(page, keys.Enter);  // the picture shown
  for (const letter of playerName) await press(page, letterKey(letter));
  await press(page, keys.Enter);
  await sleep(500);
  await frames.shoot(page, 'high-scores-entered', outDir);
  await press(page, keys.Space);  // any key ends the program
  await waitFor(page, 'pinwheelRecord.ended', 10000, 'the program\'s end');
  check(await page.evaluate('pinwheelRecord.exitStatus') === 0, 'the game ended with status 0');
  const written = await page.evaluate('pinwheelPage.read("hscore.sco")');
  // Lines of picture, name, score, level, best first: the new entry is the fifth.
  const fifth = written.split('\r\n')[4] || '';
  check(fifth.split(',')[1] === '"' + playerName + '"' && fifth.split(',')[2] === '0',
        'the game wrote the entry in fifth place: ' + JSON.stringify(written));
  await sleep(1000);  // the browser's storage is written in the background
  await startPage(page, url);
  const kept = await page.evaluate('pinwheelPage.read("hscore.sco")');
  check(kept === written && kept.includes('"' + playerName + '"'),
        'after a reload the table is the one written, with the entry: ' + JSON.stringify(kept));
}

async function main() {
  fs.mkdirSync(outDir, {recursive: true});
  const work = fs.mkdtempSync(path.join(outDir, 'run-'));
  const server = await serve(pageDir);
  const url = server.url + '?clock=' + clock;
  const browser = await launch();
  const context = {check, checkSound, audioTap, runner, dataDir, outDir, work, clock};
  // PARTS=phone,offline (say) runs only those parts, while working on them.
  const parts = (process.env.PARTS || 'desktop,keyboard,pause,gamepad,recordings,phone,tablet,layouts,offline').split(',');
  try {
    if (parts.includes('desktop')) {
      const page = await comparedRun(browser, url, work);
      await highScoreRun(page, url);
      const errors = page.consoleLines.filter((line) => line.startsWith('exception'));
      check(errors.length === 0, 'the page threw nothing' + (errors.length ? ': ' + errors.join('; ') : ''));
      await page.close();
    }
    if (parts.includes('keyboard')) await sharedKeyboard(browser, url, context);
    if (parts.includes('pause')) {
      await focusPauses(browser, url, context);
      await pauses(browser, url, context);
    }
    if (parts.includes('gamepad')) await gamepadGame(browser, url, context);
    if (parts.includes('recordings')) await recordings(browser, server.url, context);
    if (parts.includes('phone')) await phoneGame(browser, url, context);
    if (parts.includes('tablet')) await tabletGame(browser, url, context);
    if (parts.includes('layouts')) await otherLayouts(browser, url, context);
    if (parts.includes('offline')) await offline(browser, pageDir, context);
  } finally {
    await browser.close();
    await server.off();
    fs.rmSync(work, {recursive: true, force: true});
  }
  console.log(failures.length === 0 ? 'browser test passed' : failures.length + ' checks failed');
  process.exit(failures.length === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error('browser test: ' + (error.stack || error));
  process.exit(1);
});
