// Moments of a run on the page, as its record (pinwheelRecord) and its last frame tell them: the
// logo's and the title picture's key waits, the game after the logo program, a turn running and
// how far its time bar has gone.

'use strict';
const {press, keys, waitFor, sleep} = require('./browser.js');

// The time bar's colour in the game's palette; its rows 2..99 at x = 4 turn grey from the top
// as the turn runs.
const barColour = '73,255,210';
const barTop = 2, barBottom = 99;

// How many key waits the logo program has told (the logo's own, then the title picture's).
function preludeKeyWaits(page) {
  return page.evaluate('pinwheelRecord.waits.filter((w) => w.program === "prelude" && w.wait === "key").length');
}

async function waitForPreludeKeyWaits(page, count, timeoutMs, what) {
  await waitFor(page, 'pinwheelRecord.waits.filter((w) => w.program === "prelude" && w.wait === "key").length >= ' +
                count, timeoutMs, what);
  await waitForStill(page);
}

// Until the picture has stood still for a while: nothing presented for `stillMs` of the
// platform's clock (a picture drawn before a key wait is shown at the next refresh).
const stillMs = 250;
async function waitForStill(page) {
  await waitFor(page, 'pinwheelPage.clockMs() - pinwheelRecord.lastPresentMs >= ' + stillMs, 30000,
                'the picture to stand still');
}

// Until a frame has been shown `ms` after now, by the platform's clock.
async function waitForFrameAfter(page, ms) {
  const now = await page.evaluate('pinwheelPage.clockMs()');
  await waitFor(page, 'pinwheelRecord.lastPresentMs >= ' + (now + ms), 30000, 'a frame ' + ms + ' ms on');
}

// From the page's start through the logo and the title picture to the game, by `goOn` (a key,
// a button) at each of their key waits; then until the game's first deal is shown.
async function throughPrelude(page, goOn) {
  await waitForPreludeKeyWaits(page, 1, 60000, 'the logo\'s key wait');
  await goOn();
  await waitForPreludeKeyWaits(page, 2, 30000, 'the title picture');
  await goOn();
  await waitForGame(page);
}

// Until the game runs again after the logo program, and a turn shows.
async function waitForGame(page) {
  await waitFor(page, '(() => { const w = pinwheelRecord.waits; const i = w.map((x) => x.program).lastIndexOf("prelude"); ' +
                'return i >= 0 && w.slice(i + 1).some((x) => x.program === "game"); })()', 30000,
                'the game after the logo program');
  await waitFor(page, 'pinwheelPage.pixel(4, ' + barBottom + ').join(",") === "' + barColour + '"', 30000,
                'a turn');
}

// Until the hint speaks of a turn's keys or controls (it follows the turn's start after a
// moment, once the wait is seen to have ended).
async function waitForTurnHint(page) {
  await waitFor(page, '/^(The arrows|Arrow keys) move/.test(document.getElementById("hint").textContent)', 10000,
                'the turn\'s hint');
}

// Until the turn that runs now has ended and the next one shows.
async function waitForNextTurn(page, timeoutMs) {
  await waitFor(page, 'pinwheelPage.pixel(4, ' + barBottom + ').join(",") !== "' + barColour + '"', timeoutMs,
                'the end of the turn');
  await waitFor(page, 'pinwheelPage.pixel(4, ' + barBottom + ').join(",") === "' + barColour + '"', timeoutMs,
                'the next turn');
}

// The time bar in the last frame: how many of its rows the turn has used, and when that frame
// was shown (the platform's clock, ms).
function bar(page) {
  return page.evaluate('(() => { let used = 0; for (let y = ' + barTop + '; y <= ' + barBottom + '; y++) ' +
                       'if (pinwheelPage.pixel(4, y).join(",") !== "' + barColour + '") used++; ' +
                       'return {used, atMs: pinwheelRecord.lastPresentMs}; })()');
}

async function inTurn(page) {
  return (await page.evaluate('pinwheelPage.pixel(4, ' + barBottom + ').join(",")')) === barColour;
}

// Enter once in each turn, while its time bar runs, until the turns are over: `enter` presses it.
async function untilGameOver(page, enter, timeoutMs) {
  const until = Date.now() + timeoutMs;
  let pressedInTurn = false;
  for (;;) {
    if (Date.now() > until) throw new Error('timed out waiting for the game to end');
    if (await page.evaluate('pinwheelRecord.waits.at(-1).wait === "key"')) return;
    const running = await inTurn(page);
    if (running && !pressedInTurn) {
      await enter();
      pressedInTurn = true;
    } else if (!running) {
      pressedInTurn = false;
    }
    await sleep(50);
  }
}

// The words the page last said for screen readers (its live region), and a wait for words that
// match: what stands there when they came or the wait ran out.
function spoken(page) {
  return page.$eval('#spoken', (element) => element.textContent);
}

async function waitForSpoken(page, pattern, timeoutMs) {
  await waitFor(page, 'new RegExp(' + JSON.stringify(pattern.source) + ').test(' +
                'document.getElementById("spoken").textContent)', timeoutMs, 'the words ' + pattern)
      .catch(() => null);
  return spoken(page);
}

// Until the game waits for `wait` ('key', 'line') after `since` waits were told.
async function gameWaitsFor(page, wait, since) {
  await waitFor(page, 'pinwheelRecord.waits.slice(' + since + ').some((w) => w.program === "game" && w.wait === "' +
                wait + '")', 30000, 'the game to wait for a ' + wait);
}

// From the game's end with a table it enters: the picture taken away, the name typed key by key
// and entered, and the key that ends the program.
async function nameTypedInTable(page, nameKeys) {
  let waits = await page.evaluate('pinwheelRecord.waits.length');
  await press(page, keys.Enter);
  await gameWaitsFor(page, 'line', waits);
  for (const key of nameKeys) await press(page, key);
  waits = await page.evaluate('pinwheelRecord.waits.length');
  await press(page, keys.Enter);
  await gameWaitsFor(page, 'key', waits);
  await press(page, keys.Space);
}

const barRows = barBottom - barTop + 1;

module.exports = {barColour, barRows, preludeKeyWaits, waitForPreludeKeyWaits, waitForStill, waitForFrameAfter,
                  throughPrelude, waitForGame, spoken, waitForSpoken, gameWaitsFor, nameTypedInTable, waitForTurnHint, waitForNextTurn, bar, inTurn, untilGameOver,
                  byKey: (page, key) => () => press(page, key || keys.Space)};
