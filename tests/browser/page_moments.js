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
  await sleep(300);  // the picture settles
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

const barRows = barBottom - barTop + 1;

module.exports = {barColour, barRows, preludeKeyWaits, waitForPreludeKeyWaits, throughPrelude, waitForGame,
                  bar, inTurn, untilGameOver, byKey: (page, key) => () => press(page, key || keys.Space)};
