// The page's pictures against the headless runner's: a screenshot sampled at the middle of each
// frame pixel, or the frame the page last drew, compared pixel by pixel with the runner's frames
// for the same keys at nearby moments (the page keeps real time, the runner a virtual clock, so
// the best of the runner's frames around the moment is taken).

'use strict';
const {execFileSync, spawnSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {PNG} = require('pngjs');

const frameWidth = 320, frameHeight = 200;
// The runner's frames are looked at this far either side of a picture, every few ms (a frame
// stays on the screen for a refresh at least).
const searchMarginMs = +(process.env.MARGIN || 120), searchStepMs = 4;

// The platform's clock in the page, in milliseconds.
const platformNow = 'pinwheelPage.clockMs()';

function rgbOfRgba(rgba, width, height) {
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; i++) rgba.copy(rgb, i * 3, i * 4, i * 4 + 3);
  return rgb;
}

function pngOfRgb(rgb) {
  const png = new PNG({width: frameWidth, height: frameHeight});
  for (let i = 0; i < frameWidth * frameHeight; i++) {
    rgb.copy(png.data, i * 4, i * 3, i * 3 + 3);
    png.data[i * 4 + 3] = 255;
  }
  return PNG.sync.write(png);
}

// The canvas in a screenshot, one sample at the middle of each frame pixel.
async function shoot(page, name, outDir) {
  const before = await page.evaluate(platformNow);
  const png = await page.screenshot();
  const after = await page.evaluate(platformNow);
  fs.writeFileSync(path.join(outDir, name + '.png'), png);
  const rect = await page.evaluate(
      '(() => { const r = document.getElementById("canvas").getBoundingClientRect(); ' +
      'return {x: r.x, y: r.y, width: r.width, height: r.height, ratio: devicePixelRatio}; })()');
  const shot = PNG.sync.read(Buffer.from(png));
  const rgb = Buffer.alloc(frameWidth * frameHeight * 3);
  for (let y = 0; y < frameHeight; y++) {
    const sy = Math.floor((rect.y + (y + 0.5) * rect.height / frameHeight) * rect.ratio);
    for (let x = 0; x < frameWidth; x++) {
      const sx = Math.floor((rect.x + (x + 0.5) * rect.width / frameWidth) * rect.ratio);
      shot.data.copy(rgb, (y * frameWidth + x) * 3, (sy * shot.width + sx) * 4, (sy * shot.width + sx) * 4 + 3);
    }
  }
  return {name, before, after, rgb};
}

// The frame the page drew last, as the program drew it, and when it was shown.
async function lastFrame(page, name) {
  const {rgba, atMs} = await page.evaluate('pinwheelPage.frame()');
  const rgb = rgbOfRgba(Buffer.from(rgba, 'base64'), frameWidth, frameHeight);
  return {name, before: atMs, after: atMs, rgb};
}

function keyName(key) {
  const names = {72: 'Up', 80: 'Down', 75: 'Left', 77: 'Right'};
  if (key.character === 0) return names[key.scanCode];
  if (key.character === 32) return 'Space';
  if (key.character === 13) return 'Enter';
  if (key.character === 27) return 'Esc';
  if (key.character === 8) return 'Backspace';
  return '"' + String.fromCharCode(key.character) + '"';
}

// A fresh copy of the data files in WORK/data, for a run of the runner.
function freshDataFolder(dataDir, work) {
  const folder = path.join(work, 'data');
  fs.rmSync(folder, {recursive: true, force: true});
  fs.mkdirSync(folder, {recursive: true});
  for (const name of fs.readdirSync(dataDir)) fs.copyFileSync(path.join(dataDir, name), path.join(folder, name));
  return folder;
}

// The page's record of the keys it received and of where it stalled, for runnerFrames.
async function pageRun(page) {
  return page.evaluate('({keys: pinwheelRecord.keys, stalls: pinwheelRecord.stalls})');
}

// Runs the runner on the keys the page received (`run.keys`), dumping its frames around each
// picture's moment. Where the browser woke the page's program late (`run.stalls`: woken `ms` late
// at `atMs`), the machine took the time up as time that never passed for it, and its timeline
// went on that much behind the page's clock: the runner stalls there as long, so that it keeps
// the page's timeline (the page's keys, on the page's clock, come to the runner's program at the
// places they came to the page's; a key typed ahead of the logo would otherwise reach the
// runner's logo and cut its waits short).
function runnerFrames(runner, dataDir, clock, run, pictures, work) {
  const script = run.keys.map((key) => Math.ceil(key.atMs) + ' ' + keyName(key)).join('\n') + '\n';
  fs.writeFileSync(path.join(work, 'keys.txt'), script);
  const args = ['game', '--clock', clock, '--keys', path.join(work, 'keys.txt')];
  for (const stall of run.stalls) args.push('--stall', Math.round(stall.atMs - stall.ms) + ':' + Math.round(stall.ms));
  let last = 0;
  for (const picture of pictures) {
    picture.candidates = [];
    for (let at = Math.max(0, Math.floor(picture.before - searchMarginMs));
         at <= picture.after + searchMarginMs; at += searchStepMs) {
      const file = path.join(work, picture.name + '-' + at + '.dump');
      args.push('--dump', at + ':' + file);
      picture.candidates.push({at, file});
      last = Math.max(last, at);
    }
  }
  args.push('--until', String(Math.ceil(last) + 1000));
  execFileSync(runner, args, {cwd: freshDataFolder(dataDir, work), stdio: 'inherit'});
}

// The runner's replay of a recording, in a fresh copy of the data files: its exit status and
// what it said, its report, its last frame (RGB) and the high-score table it left.
function replayed(runner, dataDir, recordingFile, work) {
  const folder = freshDataFolder(dataDir, work);
  const report = path.join(work, 'replay-report.json'), end = path.join(work, 'replay-end.dump');
  const run = spawnSync(runner, ['game', '--replay', recordingFile, '--report', report, '--dump', 'end:' + end],
                        {cwd: folder, encoding: 'utf8'});
  const done = run.status === 0 && fs.existsSync(report) && fs.existsSync(end);
  return {
    status: run.status,
    said: (run.stderr || '').trim(),
    report: done ? JSON.parse(fs.readFileSync(report, 'utf8')) : null,
    rgb: done ? frameRgb(end) : null,
    table: fs.existsSync(path.join(folder, 'hscore.sco')) ? fs.readFileSync(path.join(folder, 'hscore.sco'), 'latin1') : null,
  };
}

function eightBit(component) {
  return Math.floor(((component & 63) * 255 + 31) / 63);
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

// The runner's frame closest to the picture; `check` is told whether they are the same.
function comparePicture(picture, outDir, check) {
  let best = null;
  for (const candidate of picture.candidates) {
    if (!fs.existsSync(candidate.file) || fs.statSync(candidate.file).size !== 64000 + 768) continue;
    const rgb = frameRgb(candidate.file);
    const differing = differingPixels(picture.rgb, rgb, picture.cursor);
    if (!best || differing < best.differing) best = {at: candidate.at, differing, rgb};
    if (differing === 0) break;
  }
  fs.writeFileSync(path.join(outDir, picture.name + '-sampled.png'), pngOfRgb(picture.rgb));
  if (best) fs.writeFileSync(path.join(outDir, picture.name + '-runner.png'), pngOfRgb(best.rgb));
  check(best && best.differing === 0,
        picture.name + ': the page\'s picture equals the runner\'s frame' +
        (best ? ' at ' + best.at + ' ms (page: ' + picture.before.toFixed(0) + '..' +
                picture.after.toFixed(0) + ' ms; ' + best.differing + ' pixels differ)' : ''));
  return best;
}

// The pixels of one cell, outline left out, as a text to compare.
function cellInside(rgb, x, y) {
  let text = '';
  for (let py = cellPixels * y + 1; py < cellPixels * (y + 1) - 1; py++) {
    const from = (py * frameWidth + cellPixels * x + 1) * 3;
    text += rgb.subarray(from, from + (cellPixels - 2) * 3).toString('hex');
  }
  return text;
}

module.exports = {shoot, lastFrame, pageRun, runnerFrames, replayed, comparePicture, cellInside, platformNow, pngOfRgb};
