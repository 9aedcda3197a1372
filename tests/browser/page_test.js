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

'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const {launch} = require('./cdp.js');
const {decodePng, encodePng} = require('./png.js');

const [pageDir, runner, dataDir, outDir, toneCheck] =
    process.argv.slice(2).map((arg) => path.resolve(arg));
const audioTap = fs.readFileSync(path.join(__dirname, 'audio_tap.js'), 'utf8');
const viewport = {width: 960, height: 752};
const clock = '12:00:00.00';
const frameWidth = 320, frameHeight = 200;
// The runner's frames are looked at this far either side of a screenshot, every few ms (a frame
// stays on the screen for a refresh at least).
const searchMarginMs = +(process.env.MARGIN || 120), searchStepMs = 4;
// A picture has settled when nothing was presented for this long.
const settledMs = 1500;

const keys = {
  Space: {key: ' ', code: 'Space', keyCode: 32, text: ' '},
  Enter: {key: 'Enter', code: 'Enter', keyCode: 13, text: '\r'},
  Right: {key: 'ArrowRight', code: 'ArrowRight', keyCode: 39},
  Left: {key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 37},
  Down: {key: 'ArrowDown', code: 'ArrowDown', keyCode: 40},
};
function letterKey(letter) {
  return {key: letter, code: 'Key' + letter.toUpperCase(), keyCode: letter.toUpperCase().charCodeAt(0),
          text: letter, modifiers: letter === letter.toUpperCase() ? 8 : 0};
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const failures = [];
function check(condition, what) {
  console.log((condition ? 'ok     ' : 'FAILED ') + what);
  if (!condition) failures.push(what);
}

function serve(folder) {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                 '.data': 'application/octet-stream'};
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://here').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : name);
    if (!file.startsWith(folder) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                             'Cache-Control': 'no-store'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The platform's clock in the page, in milliseconds.
const platformNow = 'performance.now() - pinwheelRecord.originMs';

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
  await page.waitFor('pinwheelRecord.presents >= ' + (count + howMany), timeoutMs, what);
}

// The canvas in a screenshot, one sample at the middle of each frame pixel.
async function shoot(page, name) {
  const before = await page.evaluate(platformNow);
  const png = await page.screenshot();
  const after = await page.evaluate(platformNow);
  fs.writeFileSync(path.join(outDir, name + '.png'), png);
  const rect = await page.evaluate(
      '(() => { const r = document.getElementById("canvas").getBoundingClientRect(); ' +
      'return {x: r.x, y: r.y, width: r.width, height: r.height}; })()');
  const shot = decodePng(png);
  const rgb = Buffer.alloc(frameWidth * frameHeight * 3);
  for (let y = 0; y < frameHeight; y++) {
    const sy = Math.floor(rect.y + (y + 0.5) * rect.height / frameHeight);
    for (let x = 0; x < frameWidth; x++) {
      const sx = Math.floor(rect.x + (x + 0.5) * rect.width / frameWidth);
      shot.rgb.copy(rgb, (y * frameWidth + x) * 3, (sy * shot.width + sx) * 3,
                    (sy * shot.width + sx) * 3 + 3);
    }
  }
  return {name, before, after, rgb};
}

function keyName(key) {
  const names = {72: 'Up', 80: 'Down', 75: 'Left', 77: 'Right'};
  if (key.character === 0) return names[key.scanCode];
  if (key.character === 32) return 'Space';
  if (key.character === 13) return 'Enter';
  if (key.character === 27) return 'Esc';
  return '"' + String.fromCharCode(key.character) + '"';
}

function eightBit(component) {
  return Math.floor(((component & 63) * 255 + 31) / 63);
}

// The runner's frames for the keys the page received, at the moments of the screenshots.
function runnerFrames(keyLog, shots, work) {
  const script = keyLog.map((key) => Math.ceil(key.atMs) + ' ' + keyName(key)).join('\n') + '\n';
  fs.writeFileSync(path.join(work, 'keys.txt'), script);
  const dumps = [];
  const args = ['game', '--clock', clock, '--keys', path.join(work, 'keys.txt')];
  let last = 0;
  for (const shot of shots) {
    shot.candidates = [];
    for (let at = Math.max(0, Math.floor(shot.before - searchMarginMs));
         at <= shot.after + searchMarginMs; at += searchStepMs) {
      const file = path.join(work, shot.name + '-' + at + '.dump');
      args.push('--dump', at + ':' + file);
      shot.candidates.push({at, file});
      last = Math.max(last, at);
    }
  }
  args.push('--until', String(Math.ceil(last) + 1000));
  const folder = path.join(work, 'data');
  fs.mkdirSync(folder, {recursive: true});
  for (const name of fs.readdirSync(dataDir)) fs.copyFileSync(path.join(dataDir, name), path.join(folder, name));
  execFileSync(runner, args, {cwd: folder, stdio: 'inherit'});
  return dumps;
}

function frameRgb(dumpFile) {
  const dump = fs.readFileSync(dumpFile);
  const pixels = dump.subarray(0, frameWidth * frameHeight);
  const palette = dump.subarray(frameWidth * frameHeight);
  const rgb = Buffer.alloc(frameWidth * frameHeight * 3);
  for (let i = 0; i < pixels.length; i++) {
    for (let c = 0; c < 3; c++) rgb[i * 3 + c] = eightBit(palette[pixels[i] * 3 + c]);
  }
  return rgb;
}

// The flashing cursor: four outlines of one cell each, in colours drawn at random in every pass
// of the player loop. Which pass a present shows depends on where the refresh falls, so the
// outlines are compared by place only: each must be drawn in one colour all round.
const cellPixels = 16;
const cursorCells = [[0, 0], [1, 0], [0, 1], [1, 1]];

function cursorOutlines(cursor) {
  return cursorCells.map(([dx, dy]) => {
    const left = cellPixels * (cursor.x + dx), top = cellPixels * (cursor.y + dy);
    const pixels = [];
    for (let y = top; y < top + cellPixels; y++) {
      for (let x = left; x < left + cellPixels; x++) {
        const edge = x === left || y === top || x === left + cellPixels - 1 || y === top + cellPixels - 1;
        if (edge) pixels.push(y * frameWidth + x);
      }
    }
    return pixels;
  });
}

function samePixel(a, b, i) {
  return a[i * 3] === b[i * 3] && a[i * 3 + 1] === b[i * 3 + 1] && a[i * 3 + 2] === b[i * 3 + 2];
}

function differingPixels(shot, frame, cursor) {
  const outlines = cursor ? cursorOutlines(cursor) : [];
  const onOutline = new Set(outlines.flat());
  let count = 0;
  for (let i = 0; i < frameWidth * frameHeight; i++) {
    if (!onOutline.has(i) && !samePixel(shot, frame, i)) count++;
  }
  for (const outline of outlines) {
    const [r, g, b] = shot.subarray(outline[0] * 3, outline[0] * 3 + 3);
    count += outline.filter((i) => shot[i * 3] !== r || shot[i * 3 + 1] !== g || shot[i * 3 + 2] !== b)
                 .length;
  }
  return count;
}

function compareShot(shot) {
  let best = null;
  for (const candidate of shot.candidates) {
    if (!fs.existsSync(candidate.file) || fs.statSync(candidate.file).size !== 64000 + 768) continue;
    const rgb = frameRgb(candidate.file);
    const differing = differingPixels(shot.rgb, rgb, shot.cursor);
    if (!best || differing < best.differing) best = {at: candidate.at, differing, rgb};
    if (differing === 0) break;
  }
  const sampled = path.join(outDir, shot.name + '-sampled.png');
  fs.writeFileSync(sampled, encodePng({width: frameWidth, height: frameHeight, rgb: shot.rgb}));
  if (best) {
    fs.writeFileSync(path.join(outDir, shot.name + '-runner.png'),
                     encodePng({width: frameWidth, height: frameHeight, rgb: best.rgb}));
  }
  check(best && best.differing === 0,
        shot.name + ': the screenshot equals the runner\'s frame' +
        (best ? ' at ' + best.at + ' ms (page: ' + shot.before.toFixed(0) + '..' +
                shot.after.toFixed(0) + ' ms; ' + best.differing + ' pixels differ)' : ''));
}

async function startPage(page, url) {
  await page.navigate(url);
  await page.waitFor('window.pinwheelRecord && pinwheelRecord.presents > 0', 30000, 'the first frame');
}

// From the page's start to the first deal: the logo, a key, the title picture, Space.
async function throughPrelude(page, shots, atTitle) {
  // The logo ends with two tones, then waits for a key.
  await page.waitFor('pinwheelRecord.tonesScheduled >= 2', 60000, 'the logo\'s tones');
  let count = await waitForSettled(page, 5, 30000, 'the logo');
  if (shots) shots.push(await shoot(page, 'logo'));
  await page.press(keys.Space);
  count = await waitForSettled(page, count, 30000, 'the title picture');
  if (shots) shots.push(await shoot(page, 'title'));
  if (atTitle) await atTitle();
  await page.press(keys.Space);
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
  const page = await browser.newPage(viewport.width, viewport.height);
  await page.addScriptOnNewDocument(audioTap);
  await startPage(page, url);
  const shots = [];
  await throughPrelude(page, shots);
  // The cursor starts with its top-left cell at column 9, row 6 of the playfield.
  shots.push(Object.assign(await shoot(page, 'first-deal'), {cursor: {x: 9, y: 6}}));
  await page.press(keys.Right);
  await page.press(keys.Down);
  await sleep(700);
  shots.push(Object.assign(await shoot(page, 'cursor-moved'), {cursor: {x: 10, y: 7}}));
  const keyLog = await page.evaluate('pinwheelRecord.keys');
  check(keyLog.length === 4, 'the page received the four keys typed (' + JSON.stringify(keyLog) + ')');
  runnerFrames(keyLog, shots, work);
  for (const shot of shots) compareShot(shot);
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
  for (const [key] of keyTable) await page.press(key);
  await sleep(300);
  const got = (await page.evaluate('pinwheelRecord.keys')).slice(before)
                  .map((key) => [key.character, key.scanCode]);
  const expected = keyTable.filter(([, press]) => press).map(([, press]) => press);
  check(JSON.stringify(got) === JSON.stringify(expected),
        'page keys become the program\'s key texts: ' + JSON.stringify(got));
  await page.press(fullScreenKey);
  await sleep(300);
  const full = await page.evaluate(fullScreenShown);
  await page.press(fullScreenKey);
  await sleep(300);
  const back = await page.evaluate(fullScreenShown);
  check(full === 'screen' && back === 'null', 'F11 shows the screen full and back (' + full + ', ' + back + ')');
  const button = await page.evaluate(
      '(() => { const r = document.getElementById("full-screen").getBoundingClientRect(); ' +
      'return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })()');
  await page.click(button.x, button.y);
  await sleep(300);
  const byButton = await page.evaluate(fullScreenShown);
  await page.press(fullScreenKey);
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
  await page.press({key: 'Shift', code: 'ShiftLeft', keyCode: 16, modifiers: shift});
  check(await page.evaluate('pinwheelPage.read("hscore.sco")') === seededTable,
        'the table kept in the browser\'s storage replaces the packed one');
  // The title picture waits for Space and reads every other key meanwhile.
  await throughPrelude(page, null, () => checkKeyTable(page));
  await checkSound(page, 'logo-sound', ['5000:66,10000:330'],
                   'the logo\'s two tones sound as played, once a key has started the sound');
  // The cursor onto a group of the first block (5 × 5 in the bottom-left corner), turned four
  // times, which leaves the board as it was: four times a turn's two tones.
  for (let i = 0; i < 4; i++) await page.press(keys.Left);
  await page.press(keys.Down);
  for (let i = 0; i < 4; i++) {
    await sleep(300);
    await page.press(keys.Space);
  }
  await sleep(500);
  await checkSound(page, 'turn-sound', Array(4).fill('100:9,150:9'),
                   'each turn of a group sounds its two tones as played');
  // A second after the last tone the page's sound rests (the logo's tones came after a rest too).
  const rested = await page.waitFor('pinwheelPage.audioState() === "suspended"', 3000, 'the rest')
                     .catch(() => false);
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
      await page.press(keys.Enter);
      pressedInTurn = true;
    } else if (bottom !== barColour) {
      pressedInTurn = false;
    }
    await sleep(50);
  }
  await waitForSettled(page, 0, 30000, 'the high-score table');
  await shoot(page, 'high-scores');
  await page.press(keys.Enter);  // the picture shown
  for (const letter of playerName) await page.press(letterKey(letter));
  await page.press(keys.Enter);
  await sleep(500);
  await shoot(page, 'high-scores-entered');
  await page.press(keys.Space);  // any key ends the program
  await page.waitFor('pinwheelRecord.ended', 10000, 'the program\'s end');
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
  const server = await serve(path.resolve(pageDir));
  const url = 'http://127.0.0.1:' + server.address().port + '/?clock=' + clock;
  const browser = launch(viewport.width, viewport.height);
  try {
    const page = await comparedRun(browser, url, work);
    await highScoreRun(page, url);
    const errors = page.consoleLines.filter((line) => line.startsWith('exception'));
    check(errors.length === 0, 'the page threw nothing' + (errors.length ? ': ' + errors.join('; ') : ''));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, {recursive: true, force: true});
  }
  console.log(failures.length === 0 ? 'browser test passed' : failures.length + ' checks failed');
  process.exit(failures.length === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error('browser test: ' + (error.stack || error));
  process.exit(1);
});
