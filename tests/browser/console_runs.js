// The page as a player's console: one keyboard for the game and the logo program it starts (keys
// typed during "Please wait..." go to the logo, those it leaves come back to the game in order),
// the pause (the page hidden behind another tab, the Pause key: the clock, the time bar and the
// speaker stand, and "Paused" shows instead of the picture), and a scripted gamepad playing a game.

'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {devices, newPage, hideBehindTab, press, keys, waitFor, sleep} = require('./browser.js');
const frames = require('./runner_frames.js');
const moments = require('./page_moments.js');

const moreKeys = {
  Esc: {key: 'Escape', code: 'Escape', keyCode: 27},
  Up: {key: 'ArrowUp', code: 'ArrowUp', keyCode: 38},
  Pause: {key: 'Pause', code: 'Pause', keyCode: 19},
  x: {key: 'x', code: 'KeyX', keyCode: 88, text: 'x'},
  Shift: {key: 'Shift', code: 'ShiftLeft', keyCode: 16, modifiers: 8},
};

// A desktop page, loaded, its first frame ("Please wait...") shown.
async function startedPage(browser, url, setUp) {
  const page = await newPage(browser, devices.desktop);
  if (setUp) await setUp(page);
  await page.goto(url);
  await waitFor(page, 'window.pinwheelRecord && pinwheelRecord.presents > 0', 30000, 'the first frame');
  return page;
}

// Keys for the page's keyboard handler in one task, so that none is read before the last has come.
function keysAtOnce(page, list) {
  return page.evaluate((list) => {
    for (const key of list) window.dispatchEvent(new KeyboardEvent('keydown', {key: key.key, code: key.code}));
  }, list);
}

// Arms the page to take `list` in one task as soon as its program has scheduled its `count`th
// tone, wherever the host has the test meanwhile: typed once the test saw the tone, the keys came
// as late into it as a loaded host delayed the test's look and its message to the page.
function keysAtTone(page, count, list) {
  return page.evaluate((count, list) => {
    let scheduled = pinwheelRecord.tonesScheduled;
    if (scheduled >= count) throw new Error('tone ' + count + ' was scheduled before the keys were armed');
    Object.defineProperty(pinwheelRecord, 'tonesScheduled', {
      configurable: true,
      get: () => scheduled,
      set: (value) => {
        scheduled = value;
        if (value < count) return;
        delete pinwheelRecord.tonesScheduled;
        pinwheelRecord.tonesScheduled = value;
        queueMicrotask(() => {
          for (const key of list) window.dispatchEvent(new KeyboardEvent('keydown', {key: key.key, code: key.code}));
        });
      },
    });
  }, count, list);
}

async function keyLog(page) {
  return page.evaluate('pinwheelRecord.keys');
}

// Whether every key the page took came before the logo program started (page's clock, ms).
async function allBeforeLogo(page) {
  return page.evaluate('(() => { const start = pinwheelRecord.waits.find((w) => w.program === "prelude"); ' +
                       'return Boolean(start) && pinwheelRecord.keys.every((key) => ' +
                       'pinwheelRecord.originMs + key.atMs < start.atMs); })()');
}

async function escWhileWaiting(browser, url, context) {
  const {check, runner, dataDir, outDir, work, clock} = context;
  const page = await startedPage(browser, url);
  await press(page, moreKeys.Esc);
  // The logo's key wait takes the Esc; the title picture then waits for the space bar.
  await moments.waitForPreludeKeyWaits(page, 1, 60000, 'the title picture');
  const title = await frames.lastFrame(page, 'keyboard-esc-title');
  frames.runnerFrames(runner, dataDir, clock, await frames.pageRun(page), [title], work);
  frames.comparePicture(title, outDir, check);
  await press(page, keys.Space);
  await moments.waitForGame(page);
  // The turn runs on: its time bar moves by a few rows.
  await barReaching(page, (await moments.bar(page)).used + 3);
  check(!(await page.evaluate('pinwheelRecord.ended')) && await moments.inTurn(page),
        'an Esc during "Please wait..." is the logo\'s: the game plays on after the title picture');
  await press(page, moreKeys.Esc);
  await waitFor(page, 'pinwheelRecord.ended', 10000, 'the game\'s end');
  await page.close();
}

async function spaceAndEscAtTitle(browser, url, context) {
  const {check, runner, dataDir, outDir, work, clock} = context;
  const page = await startedPage(browser, url);
  await press(page, keys.Space);
  await moments.waitForPreludeKeyWaits(page, 1, 60000, 'the title picture');
  const before = await page.evaluate('pinwheelPage.clockMs()');
  await keysAtOnce(page, [{key: ' ', code: 'Space'}, {key: 'Escape', code: 'Escape'}]);
  await waitFor(page, 'pinwheelRecord.ended', 10000, 'the game\'s end').catch(() => null);
  const ended = await page.evaluate('[pinwheelRecord.ended, pinwheelRecord.exitStatus, pinwheelPage.clockMs()]');
  check(ended[0] && ended[1] === 0 && ended[2] - before < 3000,
        'Space and Esc together at the title picture: the title takes the space bar, the game ends by ' +
            'itself in its first pass (status ' + ended[1] + ', ' + (ended[2] - before).toFixed(0) + ' ms after)');
  // Before its first deal: the game's last picture is the runner's for the same keys.
  const last = await frames.lastFrame(page, 'keyboard-space-esc-end');
  frames.runnerFrames(runner, dataDir, clock, await frames.pageRun(page), [last], work);
  frames.comparePicture(last, outDir, check);
  await page.close();
}

// The logo's last tone is cut off where the logo program ends. While its 10 kHz tone sounds, the
// space bar for its key wait, the space bar for the title picture and the keys of the game's
// first turns come in one task: the title ends at once, and with it the tone, cut short; the
// game's turns of a group, read from the keys left in the buffer, then sound their tones whole.
const typedAhead = [keys.Space, keys.Space, keys.Left, keys.Left, keys.Left, keys.Left, keys.Down,
                    keys.Space, keys.Space];

async function logoToneCutAtItsEnd(browser, url, context) {
  const {check, checkSound, audioTap} = context;
  const page = await startedPage(browser, url, (page) => page.evaluateOnNewDocument(audioTap));
  // A key the program does not get (Shift alone) lets the page start its sound.
  await press(page, moreKeys.Shift);
  // The keys come as the 10 kHz tone, the logo's second, is scheduled.
  await keysAtTone(page, 2, typedAhead);
  await waitFor(page, 'pinwheelRecord.tonesScheduled >= 2', 60000, 'the logo\'s tones');
  const tonesBefore = 2;
  await moments.waitForGame(page);
  await waitFor(page, 'pinwheelRecord.tonesScheduled >= ' + (tonesBefore + 4), 10000, 'the turns\' tones');
  await waitFor(page, 'pinwheelPage.audioState() === "suspended"', 5000, 'the rest').catch(() => null);
  // 330 sound ticks when it sounds whole; the title picture takes a tenth of that.
  await checkSound(page, 'logo-tone-cut', ['5000:66,10000:1-200', '100:9,150:9,100:9,150:9'],
                   'the logo\'s last tone is cut off at its end, and the game\'s turns typed ahead sound whole');
  await press(page, moreKeys.Esc);
  await waitFor(page, 'pinwheelRecord.ended', 10000, 'the game\'s end');
  await page.close();
}

// The logo's key wait takes the first key, the title picture the space bar; the thirteen arrows
// that come back move the cursor from 9,6 to 2,5 (backwards they would leave it at 4,5), and a
// sixteenth key finds the buffer full.
const fifteenKeys = [moreKeys.x, keys.Space, keys.Right, keys.Right, keys.Left, keys.Left, keys.Left,
                     moreKeys.Up, moreKeys.Up, keys.Down, keys.Left, keys.Left, keys.Left, keys.Left, keys.Left,
                     keys.Right];

async function fifteenKeysWhileWaiting(browser, url, context) {
  const {check, runner, dataDir, outDir, work, clock} = context;
  const page = await startedPage(browser, url);
  // In one task: sent one by one, each through the browser, the sixteen keys outlasted the
  // "Please wait..." of a loaded host, and the last came during the logo.
  await keysAtOnce(page, fifteenKeys);
  await moments.waitForGame(page);
  // The arrows left in the buffer are read in the turn's first passes.
  await moments.waitForFrameAfter(page, 300);
  const log = await keyLog(page);
  check(log.length === fifteenKeys.length && await allBeforeLogo(page),
        'the sixteen keys reached the page during "Please wait...", before the logo (' + log.length + ')');
  // The outlines of the cursor must lie around 2,5, and everything else be the runner's.
  const turn = Object.assign(await frames.lastFrame(page, 'keyboard-fifteen-cursor-at-2-5'), {cursor: {x: 2, y: 5}});
  frames.runnerFrames(runner, dataDir, clock, await frames.pageRun(page), [turn], work);
  frames.comparePicture(turn, outDir, check);
  await press(page, moreKeys.Esc);
  await waitFor(page, 'pinwheelRecord.ended', 10000, 'the game\'s end');
  await page.close();
}

// The rows of the time bar a turn uses in a millisecond of the platform's clock, between two
// looks at the bar.
function barRate(from, to) {
  return (to.used - from.used) / (to.atMs - from.atMs);
}

// The first frame whose time bar has used at least `rows`: looked at more often than frames come,
// so that its moment is where the bar got there, to within a frame.
async function barReaching(page, rows) {
  for (;;) {
    const now = await moments.bar(page);
    if (now.used >= rows) return now;
    await sleep(8);
  }
}

// Until the page has shown a frame after `count` presents; then the bar in it.
async function barAfter(page, count) {
  await waitFor(page, 'pinwheelRecord.presents > ' + count, 5000, 'a frame after going on');
  return moments.bar(page);
}

const stoodAtMost = 100;

// The machine stands for `ms` between `stand` and `goOn`: the platform's clock stands (its
// reading moves by at most `stoodAtMost`), the program's picture stays as it was, and the first
// frame after shows the time bar where it was. Answers the bar then and how long it stood.
async function standFor(page, ms, stand, goOn, what, check) {
  const pausesBefore = await page.evaluate('pinwheelRecord.pauses.length');
  const stoodFrom = Date.now();
  await stand();
  await waitFor(page, 'pinwheelRecord.pauses.length > ' + pausesBefore, 5000, 'the pause');
  const atPause = await moments.bar(page);
  const clockBefore = await page.evaluate('pinwheelPage.clockMs()');
  const frameBefore = await page.evaluate('pinwheelPage.frame()');
  await sleep(ms);
  const clockAfter = await page.evaluate('pinwheelPage.clockMs()');
  const frameAfter = await page.evaluate('pinwheelPage.frame()');
  const presents = await page.evaluate('pinwheelRecord.presents');
  await goOn();
  await waitFor(page, 'pinwheelRecord.pauses.at(-1).endPageMs !== null', 5000, 'going on');
  const stoodMs = Date.now() - stoodFrom;
  const after = await barAfter(page, presents);
  check(clockAfter - clockBefore <= stoodAtMost && frameAfter.rgba === frameBefore.rgba &&
            frameAfter.atMs === frameBefore.atMs,
        what + ': the platform\'s clock stood (' + (clockAfter - clockBefore).toFixed(1) + ' ms in ' + ms +
            ' ms) and so did the picture');
  return {atPause, after, stoodMs};
}

// The page losing the focus while it is shown stops the machine unless the address says
// ?no-pause; hidden, it stands whatever the address says. Looked at during "Please wait...", a
// program running.
async function focusPauses(browser, url, context) {
  const {check} = context;
  for (const [address, blurPauses] of [[url, true], [url + '&no-pause', false]]) {
    const page = await startedPage(browser, address);
    const pauses = () => page.evaluate('pinwheelRecord.pauses.map((p) => p.cause + (p.endPageMs === null ? "" : " ended"))');
    const wanted = blurPauses ? [['away'], ['away ended'], ['away ended', 'away'], ['away ended', 'away ended']]
                              : [[], [], ['away'], ['away ended']];
    // Each step, then the pauses once they are as wanted (or a while later, when they are not).
    const after = async (step, want) => {
      await step();
      await waitFor(page, 'JSON.stringify(pinwheelRecord.pauses.map((p) => p.cause + (p.endPageMs === null ? "" : ' +
                    '" ended"))) === ' + JSON.stringify(JSON.stringify(want)), 3000).catch(() => null);
      return pauses();
    };
    const blurred = await after(() => page.evaluate(() => window.dispatchEvent(new FocusEvent('blur'))), wanted[0]);
    const focused = await after(() => page.evaluate(() => window.dispatchEvent(new FocusEvent('focus'))), wanted[1]);
    // Another tab hides the page.
    let other = null;
    const hidden = await after(async () => {
      other = await hideBehindTab(page);
    }, wanted[2]);
    const shown = await after(() => other.shown(), wanted[3]);
    check(JSON.stringify([blurred, focused, hidden, shown]) === JSON.stringify(wanted),
          (blurPauses ? 'the focus lost stops the machine' : 'with ?no-pause the focus lost stops nothing') +
              ', and a hidden page stands until it is shown: ' + JSON.stringify([blurred, focused, hidden, shown]));
    await page.close();
  }
}

// The pause in a level-0 turn: the page hidden behind another tab for 10 s, then the Pause key
// for 10 s, ended by a key that the program does not get; the tones of a turn held back by a
// pause that comes as they are scheduled; and the turn runs its remaining time.
async function pauses(browser, url, context) {
  const {check, outDir} = context;
  const page = await startedPage(browser, url, (page) => page.evaluateOnNewDocument(context.audioTap));
  await moments.throughPrelude(page, moments.byKey(page));
  const start = await barReaching(page, (await moments.bar(page)).used + 1);
  const wallStart = Date.now(), clockStart = await page.evaluate('pinwheelPage.clockMs()');
  let stoodInAll = 0;
  await sleep(6500);
  const beforeHiding = await barReaching(page, (await moments.bar(page)).used + 1);
  const before = barRate(start, beforeHiding);

  const hidden = await standFor(page, 10000, async () => {
    page.other = await hideBehindTab(page);
  }, () => page.other.shown(), 'the page hidden for 10 s', check);
  stoodInAll += hidden.stoodMs;
  check(hidden.after.atMs - hidden.atPause.atMs < 500 &&
            hidden.after.used - hidden.atPause.used <= 1 + before * (hidden.after.atMs - hidden.atPause.atMs),
        'hidden: the time bar is where it was (' + hidden.atPause.used + ' rows used at the pause, ' +
            hidden.after.used + ' in the first frame after, ' +
            (hidden.after.atMs - hidden.atPause.atMs).toFixed(0) + ' ms on)');
  check((await page.evaluate('pinwheelRecord.pauses.at(-1).cause')) === 'away', 'hidden, the page stood as away');

  await sleep(3000);
  const keysBefore = (await keyLog(page)).length;
  const paused = await standFor(page, 10000, () => press(page, moreKeys.Pause), async () => {
    const shown = await page.evaluate(() => ({
      overlay: !document.getElementById('paused').hidden,
      text: document.getElementById('paused').textContent,
      hint: document.getElementById('hint').textContent,
    }));
    check(shown.overlay && shown.text === 'Paused' && shown.hint === 'Paused. Any key goes on.',
          'the Pause key shows "Paused", and the hint says how to go on (' + JSON.stringify(shown) + ')');
    // The picture is hidden, not dimmed: "Paused" alone on black where the canvas shows.
    const seen = await frames.shoot(page, 'paused', outDir);
    let lit = 0, coloured = 0;
    for (let i = 0; i < seen.rgb.length; i += 3) {
      const [r, g, b] = [seen.rgb[i], seen.rgb[i + 1], seen.rgb[i + 2]];
      if (Math.max(r, g, b) > 40) lit++;
      if (Math.max(r, g, b) - Math.min(r, g, b) > 24) coloured++;
    }
    check(coloured === 0 && lit > 0 && lit < seen.rgb.length / 3 / 20,
          'while paused the picture is hidden, "Paused" alone on black (' + lit + ' of its pixels lit, ' +
              coloured + ' in colour)');
    await press(page, {key: 'Shift', code: 'ShiftLeft', keyCode: 16, modifiers: 8});
    await sleep(200);  // time for a fault to show: nothing is to happen
    check(await page.evaluate('pinwheelRecord.pauses.at(-1).endPageMs === null'), 'Shift alone does not end the pause');
    await press(page, keys.Right);
  }, 'the Pause key for 10 s', check);
  stoodInAll += paused.stoodMs;
  check(paused.after.atMs - paused.atPause.atMs < 500 &&
            paused.after.used - paused.atPause.used <= 1 + before * (paused.after.atMs - paused.atPause.atMs),
        'Pause key: the time bar is where it was (' + paused.atPause.used + ', then ' + paused.after.used + ')');
  await waitFor(page, 'document.getElementById("paused").hidden', 3000, '"Paused" to go').catch(() => null);
  check((await keyLog(page)).length === keysBefore && await page.evaluate('document.getElementById("paused").hidden'),
        'the key that ended the pause is not the program\'s, and "Paused" has gone');

  // The first tone of a turn of the tiles stops the machine as it is scheduled, before it is heard:
  // both tones sound after the pause, in their order and length; none while it stands. The
  // cursor goes onto a group of the first block (5 x 5 in the bottom-left corner) first.
  const keysBeforeMoves = (await keyLog(page)).length;
  for (let i = 0; i < 4; i++) await press(page, keys.Left);
  await press(page, keys.Down);
  await waitFor(page, 'pinwheelRecord.keys.length >= ' + (keysBeforeMoves + 5), 5000, 'the moves');
  await moments.waitForFrameAfter(page, 200);
  await page.evaluate('pinwheelAudioTap.take()');
  await page.evaluate(() => {
    let scheduled = pinwheelRecord.tonesScheduled;
    Object.defineProperty(pinwheelRecord, 'tonesScheduled', {
      configurable: true,
      get: () => scheduled,
      set: (value) => {
        scheduled = value;
        delete pinwheelRecord.tonesScheduled;
        pinwheelRecord.tonesScheduled = value;
        queueMicrotask(() => window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Pause', code: 'Pause'})));
      },
    });
  });
  const toneStood = Date.now();
  await press(page, keys.Space);
  await waitFor(page, 'pinwheelRecord.pauses.length === 3', 5000, 'the pause at the tone');
  const rested = await waitFor(page, 'pinwheelPage.audioState() === "suspended"', 3000, 'the speaker to rest')
                     .then(() => true, () => false);
  await sleep(1500);  // the stand lasts: nothing is to sound meanwhile
  const whileStood = await page.evaluate('pinwheelAudioTap.take()');
  const quiet = Buffer.from(whileStood.samples, 'base64').every((byte) => byte === 0);
  check(rested && quiet, 'while the machine stands the speaker rests (its context ' +
                             await page.evaluate('pinwheelPage.audioState()') + ') and nothing sounds');
  await press(page, moreKeys.x);
  await waitFor(page, 'pinwheelRecord.pauses.at(-1).endPageMs !== null', 5000, 'going on');
  stoodInAll += Date.now() - toneStood;
  // Both tones have sounded once the speaker rests again.
  await waitFor(page, 'pinwheelPage.audioState() === "running"', 3000, 'the speaker to wake').catch(() => null);
  await waitFor(page, 'pinwheelPage.audioState() === "suspended"', 5000, 'the speaker to rest').catch(() => null);
  await context.checkSound(page, 'paused-turn-sound', ['100:9,150:9'],
                           'the turn\'s tones held back by the pause sound after it, in order and whole');

  // The rest of the turn at the rate of its start, in real time once the pauses are taken out.
  const late = await barReaching(page, moments.barRows - 6);
  const wallSince = Date.now() - wallStart, clockSince = await page.evaluate('pinwheelPage.clockMs()') - clockStart;
  const expectedAt = beforeHiding.atMs + (late.used - beforeHiding.used) / before;
  const stalls = await page.evaluate('pinwheelRecord.stalls.filter((stall) => stall.atMs > ' + start.atMs + ')');
  check(Math.abs(late.atMs - expectedAt) <= Math.max(300, 0.03 * (late.atMs - beforeHiding.atMs)) &&
            stalls.length === 0,
        'the turn runs its remaining time: its bar reached ' + late.used + ' rows ' +
            (late.atMs - start.atMs).toFixed(0) + ' ms into the turn on the platform\'s clock, ' +
            (expectedAt - start.atMs).toFixed(0) + ' ms at the rate of its first ' +
            (beforeHiding.atMs - start.atMs).toFixed(0) + ' ms; ' + stalls.length + ' stalls');
  check(Math.abs(wallSince - stoodInAll - clockSince) <= 300,
        'the platform\'s clock ran with real time but for the pauses (' + clockSince.toFixed(0) + ' ms in ' +
            wallSince + ' ms, of which ' + stoodInAll + ' ms paused)');
  await press(page, moreKeys.Esc);
  await waitFor(page, 'pinwheelRecord.ended', 10000, 'the game\'s end');
  await page.close();
}

// The standard layout's buttons.
const pad = {south: 0, east: 1, back: 8, start: 9, up: 12, down: 13, left: 14, right: 15};
// A held arrow repeats after this long, then 10.9 times a second; Back gives Esc after a second.
const repeatDelayMs = 500, repeatIntervalMs = 1000 / 10.9;
const scriptedGamepad = fs.readFileSync(path.join(__dirname, 'scripted_gamepad.js'), 'utf8');
// A table whose last place any score reaches.
const seededTable = '1,"ZEPHYR",24000,9\r\n2,"MISTRAL",15500,7\r\n3,"BREEZE",8800,4\r\n' +
                    '4,"GUST",4200,2\r\n5,"PUFF",0,1\r\n';
const padPlayer = 'Padder';

// The page reads the pads once a frame: until it has looked twice since now, so that it has
// seen what the pad shows now.
async function padSeen(page) {
  const reads = await page.evaluate('pinwheelTestPad.reads');
  await waitFor(page, 'pinwheelTestPad.reads >= ' + (reads + 2), 5000, 'the page to read the pad');
}

// A button pressed and held for `holdMs` (and until the page has seen it), then let go until
// the page has seen that; answers how long it was held, by the page's clock.
async function button(page, which, holdMs = 80) {
  const down = await page.evaluate('pinwheelTestPad.press(' + which + ')');
  await Promise.all([sleep(holdMs), padSeen(page)]);
  const up = await page.evaluate('pinwheelTestPad.release(' + which + ')');
  await padSeen(page);
  return up - down;
}

async function stick(page, x, y) {
  await page.evaluate('pinwheelTestPad.stick(' + x + ', ' + y + ')');
  await padSeen(page);
}

// Until the program has taken `count` keys more than `mark` (or a while, when it does not).
async function keysCome(page, mark, count) {
  await waitFor(page, 'pinwheelRecord.keys.length >= ' + (mark + count), 5000, 'the keys').catch(() => null);
}

// Until the program waits for `wait` ('key', 'line') after `since` waits were told.
async function waitsFor(page, wait, since) {
  await waitFor(page, 'pinwheelRecord.waits.slice(' + since + ').some((w) => w.program === "game" && w.wait === "' +
                wait + '")', 30000, 'the game to wait for a ' + wait).catch(() => null);
}

// The key texts the page took since the first `mark` of them.
async function keysSince(page, mark) {
  return (await keyLog(page)).slice(mark).map((key) => [key.character, key.scanCode]);
}

// A whole game with a scripted gamepad: the south button through the logo and the title
// picture; in a turn the d-pad and the stick as arrows, a held arrow repeating, South turning the
// tiles, East ending the turn, a short touch of Back doing nothing, a button ending a pause and
// giving nothing; East in each turn to the table, the d-pad and East choosing its picture, a name
// typed on the keyboard and Start ending it, South for the last key and Play again; in the next
// game Back held for a second ends it.
async function gamepadGame(browser, url, context) {
  const {check} = context;
  const page = await newPage(browser, devices.desktop);
  await page.evaluateOnNewDocument(scriptedGamepad);
  await page.goto(url);
  await waitFor(page, 'window.pinwheelPage', 30000, 'the page');
  await page.evaluate('pinwheelPage.keep("hscore.sco", ' + JSON.stringify(seededTable) + ')');
  await page.goto(url);
  await waitFor(page, 'window.pinwheelRecord && pinwheelRecord.presents > 0', 30000, 'the first frame');
  await page.evaluate('pinwheelTestPad.connect()');
  await moments.throughPrelude(page, () => button(page, pad.south));
  check(JSON.stringify(await keysSince(page, 0)) === '[[32,0],[32,0]]',
        'the south button is the space bar for the logo\'s key wait and the title picture');

  let mark = (await keyLog(page)).length;
  await button(page, pad.left);
  await stick(page, 0.9, 0.2);
  await stick(page, 0.4, 0);  // within half way: still pointing
  await stick(page, 0.2, 0);  // back within a third: let go
  await stick(page, -0.1, -0.8);
  await stick(page, 0, 0);
  let got = await keysSince(page, mark);
  check(JSON.stringify(got) === '[[0,75],[0,77],[0,72]]', 'the d-pad and the stick are the arrow keys: ' +
                                                            JSON.stringify(got));

  mark = (await keyLog(page)).length;
  const heldMs = await button(page, pad.down, 1100);
  const repeats = 1 + Math.floor((heldMs - repeatDelayMs) / repeatIntervalMs);
  got = await keysSince(page, mark);
  check(got.every((key) => key[1] === 80) && Math.abs(got.length - (1 + repeats)) <= 1,
        'a held d-pad arrow repeats as a held key does: ' + got.length + ' in ' + heldMs.toFixed(0) + ' ms (' +
            (1 + repeats) + ' expected)');

  for (let i = 0; i < 4; i++) await button(page, pad.left);
  mark = (await keyLog(page)).length;
  const tonesBefore = await page.evaluate('pinwheelRecord.tonesScheduled');
  await button(page, pad.south);
  await keysCome(page, mark, 1);
  await waitFor(page, 'pinwheelRecord.tonesScheduled > ' + tonesBefore, 5000, 'the tones').catch(() => null);
  got = await keysSince(page, mark);
  check(JSON.stringify(got) === '[[32,0]]' && await page.evaluate('pinwheelRecord.tonesScheduled') > tonesBefore,
        'the south button is the space bar: it turns the tiles, with their tones (' + JSON.stringify(got) + ')');

  mark = (await keyLog(page)).length;
  await button(page, pad.back, 300);
  await sleep(900);  // past the second a held Back takes: nothing is to come
  check((await keysSince(page, mark)).length === 0, 'a short touch of Back gives nothing');

  await press(page, moreKeys.Pause);
  await waitFor(page, '!document.getElementById("paused").hidden', 5000, 'the pause');
  mark = (await keyLog(page)).length;
  await button(page, pad.right, 900);
  check((await keysSince(page, mark)).length === 0 && await page.evaluate('document.getElementById("paused").hidden'),
        'a button that ends a pause gives nothing, then or held');

  mark = (await keyLog(page)).length;
  await button(page, pad.east);
  await keysCome(page, mark, 1);
  got = await keysSince(page, mark);
  check(JSON.stringify(got) === '[[13,0]]', 'the east button is Enter: it ends the turn (' + JSON.stringify(got) + ')');

  await moments.untilGameOver(page, () => button(page, pad.east), 240000);
  mark = (await keyLog(page)).length;
  let waits = await page.evaluate('pinwheelRecord.waits.length');
  await button(page, pad.down);
  await button(page, pad.east);
  await waitsFor(page, 'line', waits);
  for (const letter of padPlayer) {
    await press(page, {key: letter, code: 'Key' + letter.toUpperCase(), keyCode: letter.toUpperCase().charCodeAt(0),
                       text: letter, modifiers: letter === letter.toUpperCase() ? 8 : 0});
  }
  waits = await page.evaluate('pinwheelRecord.waits.length');
  await button(page, pad.start);
  await waitsFor(page, 'key', waits);
  await button(page, pad.south);  // the table's last key
  await waitFor(page, 'pinwheelRecord.ended', 10000, 'the game\'s end').catch(() => null);
  got = await keysSince(page, mark);
  const written = await page.evaluate('pinwheelPage.read("hscore.sco")');
  const fifth = (written.split('\r\n')[4] || '').split(',');
  check(fifth[0] === '2' && fifth[1] === '"' + padPlayer + '"' && await page.evaluate('pinwheelRecord.ended'),
        'in the table the d-pad and East choose the picture, Start ends the name typed, South is the last key: ' +
            JSON.stringify(written) + ' (keys ' + JSON.stringify(got) + ')');

  const runs = await page.evaluate('pinwheelRecord.runs');
  await sleep(600);  // the end has been shown a while
  await button(page, pad.south);
  await waitFor(page, 'pinwheelRecord.runs === ' + (runs + 1), 10000, 'the next game').catch(() => null);
  check(await page.evaluate('pinwheelRecord.runs') === runs + 1, 'once the game has ended, the south button plays again');
  await moments.throughPrelude(page, () => button(page, pad.south));
  mark = (await keyLog(page)).length;
  await button(page, pad.back, 1200);
  await waitFor(page, 'pinwheelRecord.ended', 10000, 'the game\'s end').catch(() => null);
  got = await keysSince(page, mark);
  check(JSON.stringify(got) === '[[27,0]]' && await page.evaluate('pinwheelRecord.ended'),
        'Back held for a second is Esc, once, and the game ends (' + JSON.stringify(got) + ')');
  await page.close();
}

module.exports = {escWhileWaiting, spaceAndEscAtTitle, fifteenKeysWhileWaiting, logoToneCutAtItsEnd, focusPauses, pauses, gamepadGame,
                  moreKeys, startedPage, keysAtOnce};
