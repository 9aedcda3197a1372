// The page's controls on the smallest screens (a 320 × 568 phone upright, a phone on its side
// 390 px high), a whole game played by touch: every control at least 48 × 48 CSS pixels and
// where it was at every moment from the first frame to the table's end, whatever the hint says;
// Quit's question standing the machine still, as the Pause key does, in a turn; Quit hidden once
// the game has ended and shown again for the next, whose logo it ends; and the game's state said
// for screen readers, the score from the start and the table with the new entry's name at the
// end.

'use strict';
const path = require('path');
const {PNG} = require('pngjs');
const {newPage, waitFor, sleep} = require('./browser.js');
const moments = require('./page_moments.js');
const {waitForSpoken} = moments;

const seededTable = '1,"ZEPHYR",24000,9\r\n2,"MISTRAL",15500,7\r\n3,"BREEZE",8800,4\r\n' +
                    '4,"GUST",4200,2\r\n5,"PUFF",0,1\r\n';
const typedName = 'Thumb';
// A finger's target.
const leastSide = 48;
// The machine stood if the platform's clock moved by at most this while the question was open.
const stoodAtMost = 100;

// Every control of the page outside the picture: its place and size, and whether it is seen.
function controlBoxes(page) {
  return page.evaluate(() => {
    const boxes = {};
    for (const button of document.querySelectorAll('#pad button, #actions button, #page-buttons button')) {
      const box = button.getBoundingClientRect();
      boxes[button.getAttribute('aria-label') || button.textContent] = {
        x: box.x, y: box.y, width: box.width, height: box.height,
        seen: getComputedStyle(button).visibility === 'visible' && box.width > 0,
      };
    }
    return boxes;
  });
}

// How many places of the canvas show colour on a screenshot, the question's answers (which have
// colours of their own) left out: none while the question hides the picture.
async function colouredUnderQuestion(page, file) {
  const png = await page.screenshot({path: file});
  const {canvas, answers, ratio} = await page.evaluate(() => ({
    canvas: document.getElementById('canvas').getBoundingClientRect().toJSON(),
    answers: [...document.querySelectorAll('#quit-ask button')].map((b) => b.getBoundingClientRect().toJSON()),
    ratio: devicePixelRatio,
  }));
  const shot = PNG.sync.read(png);
  let coloured = 0;
  for (let y = canvas.y + 1; y < canvas.y + canvas.height - 1; y += 2) {
    for (let x = canvas.x + 1; x < canvas.x + canvas.width - 1; x += 2) {
      if (answers.some((b) => x >= b.x - 2 && x <= b.x + b.width + 2 && y >= b.y - 2 && y <= b.y + b.height + 2)) continue;
      const at = (Math.floor(y * ratio) * shot.width + Math.floor(x * ratio)) * 4;
      const [r, g, b] = [shot.data[at], shot.data[at + 1], shot.data[at + 2]];
      if (Math.max(r, g, b) - Math.min(r, g, b) > 24) coloured++;
    }
  }
  return coloured;
}

// The buttons shown over the picture (the question, the end) and the name field: their sizes.
function overPictureSizes(page) {
  return page.evaluate(() => [...document.querySelectorAll('.over-picture button, #name-field')]
                                 .filter((part) => part.getBoundingClientRect().width > 0)
                                 .map((part) => {
                                   const box = part.getBoundingClientRect();
                                   return {name: part.id, width: box.width, height: box.height};
                                 }));
}

function hintLines(page) {
  return page.evaluate(() => {
    const hint = document.getElementById('hint');
    return Math.round(hint.getBoundingClientRect().height / parseFloat(getComputedStyle(hint).lineHeight));
  });
}

async function tap(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

const named = (name) => '::-p-aria([name="' + name + '"][role="button"])';

async function controlsGame(browser, url, kit, device) {
  const {check, log, outDir} = kit;
  const size = device.width + ' × ' + device.height;
  const page = await newPage(browser, device);
  await page.goto(url);
  await waitFor(page, 'window.pinwheelPage', 30000, 'the page');
  await page.evaluate('pinwheelPage.keep("hscore.sco", ' + JSON.stringify(seededTable) + ')');
  await page.goto(url);
  await waitFor(page, 'window.pinwheelRecord && pinwheelRecord.presents > 0', 30000, 'the first frame');

  // The controls as they first stand, and at each moment after.
  const first = await controlBoxes(page);
  const seen = [], lineCounts = new Set();
  const look = async (moment) => {
    const boxes = await controlBoxes(page);
    const lines = await hintLines(page);
    lineCounts.add(lines);
    const moved = Object.keys(first).filter((name) => JSON.stringify({...boxes[name], seen: 0}) !==
                                                      JSON.stringify({...first[name], seen: 0}));
    const small = Object.entries(boxes).filter(([, box]) => box.width < leastSide || box.height < leastSide)
                      .map(([name, box]) => name + ' ' + box.width + ' × ' + box.height);
    seen.push(moment + ' (hint of ' + lines + ' lines)');
    check(moved.length === 0 && small.length === 0,
          size + ', ' + moment + ': every control at least 48 × 48 and where it was' +
              (moved.length ? '; moved: ' + moved.join(', ') : '') + (small.length ? '; small: ' + small.join(', ') : ''));
    return boxes;
  };
  await look('"Please wait..."');
  await moments.waitForPreludeKeyWaits(page, 1, 60000, 'the logo\'s key wait');
  await look('the logo');
  await tap(page, '#canvas');
  await moments.waitForPreludeKeyWaits(page, 2, 30000, 'the title picture');
  await look('the title picture');
  await tap(page, '#canvas');
  await moments.waitForGame(page);
  await moments.waitForTurnHint(page);
  await look('a turn');
  await page.screenshot({path: path.join(outDir, 'controls-' + device.width + 'x' + device.height + '-turn.png')});
  const said = await waitForSpoken(page, /^Score 0, level 0\.$/, 5000);
  check(said === 'Score 0, level 0.', size + ': the score and level are said from the start: ' + JSON.stringify(said));

  // Quit's question in a turn: the machine stands, its time bar with it; the controls give
  // nothing meanwhile; "Keep playing" goes on.
  await waitFor(page, 'pinwheelRecord.lastPresentMs > 0', 5000);
  const keysBefore = await page.evaluate('pinwheelRecord.keys.length');
  await tap(page, named('Quit'));
  await waitFor(page, '!document.getElementById("quit-ask").hidden && pinwheelRecord.pauses.length > 0 && ' +
                'pinwheelRecord.pauses.at(-1).cause === "asking"', 5000, 'the question');
  await look('Quit\'s question');
  const coloured = await colouredUnderQuestion(
      page, path.join(outDir, 'controls-' + device.width + 'x' + device.height + '-asked.png'));
  check(coloured === 0, size + ': while Quit asks, the picture is hidden (' + coloured + ' places in colour)');
  const sizes = await overPictureSizes(page);
  check(sizes.length === 2 && sizes.every((part) => part.width >= leastSide && part.height >= leastSide),
        size + ': the question\'s answers at least 48 × 48 (' + JSON.stringify(sizes) + ')');
  const barAsked = await moments.bar(page);
  const clockAsked = await page.evaluate('pinwheelPage.clockMs()');
  await tap(page, named('Turn'));
  await sleep(3000);  // the question stays open a while: nothing is to move
  const barLater = await moments.bar(page);
  const clockLater = await page.evaluate('pinwheelPage.clockMs()');
  const overlay = await page.evaluate('document.getElementById("paused").hidden');
  check(barLater.used === barAsked.used && barLater.atMs === barAsked.atMs && clockLater - clockAsked <= stoodAtMost &&
            await page.evaluate('pinwheelRecord.keys.length') === keysBefore && overlay,
        size + ': while Quit asks, the machine stands: the time bar at ' + barAsked.used + ' rows, then ' + barLater.used +
            '; the clock moved ' + (clockLater - clockAsked).toFixed(1) + ' ms in 3 s; a control gave nothing; ' +
            '"Paused" not shown over the question');
  await tap(page, named('Keep playing'));
  await waitFor(page, 'document.getElementById("quit-ask").hidden && pinwheelRecord.pauses.at(-1).endPageMs !== null',
                5000, 'going on');
  const barOn = await moments.bar(page).then(async (now) => {
    for (let i = 0; i < 200 && (await moments.bar(page)).used <= now.used; i++) await sleep(50);
    return moments.bar(page);
  });
  check(barOn.used > barAsked.used && !(await page.evaluate('pinwheelRecord.ended')),
        size + ': "Keep playing" goes on: the time bar moves again (' + barOn.used + ' rows)');

  // Done in each turn, to the table.
  await moments.untilGameOver(page, () => tap(page, named('Done')), 240000);
  await look('the table\'s picture choice');
  const table = await waitForSpoken(page, /High scores/, 5000);
  check(/^Game over with a score of 0 at level 0\. High scores: 1, ZEPHYR, .*; 5, no name, 0, level 0\.$/.test(table),
        size + ': the game\'s end and the table are said: ' + JSON.stringify(table));
  await tap(page, named('Done'));
  await waitFor(page, 'document.activeElement && document.activeElement.id === "name-field"', 5000,
                'the name field').catch(() => null);
  await look('the name field');
  const field = await overPictureSizes(page);
  check(field.some((part) => part.name === 'name-field' && part.height >= leastSide),
        size + ': the name field is at least 48 high (' + JSON.stringify(field) + ')');
  await page.keyboard.sendCharacter(typedName);
  await page.keyboard.press('Enter');
  const entered = await waitForSpoken(page, new RegExp('5, ' + typedName + ', 0, level 0\\.$'), 5000);
  check(/^High scores: 1, ZEPHYR, 24000, level 9; .*; 5, Thumb, 0, level 0\.$/.test(entered),
        size + ': the table is said with the new entry\'s name: ' + JSON.stringify(entered));
  await waitFor(page, 'document.getElementById("hint").textContent === "Tap the picture to end the game."', 5000,
                'the last hint').catch(() => null);
  await look('the table\'s last key');

  // The end: Quit hidden where it was, so that nothing else moves; it asks nothing then.
  await tap(page, '#canvas');
  await waitFor(page, 'pinwheelRecord.ended && !document.getElementById("ended").hidden', 10000, 'the end');
  const ended = await look('the end');
  const quitFound = await page.$(named('Quit'));
  check(!ended.Quit.seen && quitFound === null, size + ': once the game has ended Quit is hidden');
  const endSizes = await overPictureSizes(page);
  check(endSizes.every((part) => part.width >= leastSide && part.height >= leastSide),
        size + ': the end\'s buttons at least 48 × 48 (' + JSON.stringify(endSizes) + ')');
  const box = ended.Quit;
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await sleep(300);  // time for a fault to show: nothing is to open
  check(await page.evaluate('document.getElementById("quit-ask").hidden'),
        size + ': a tap where Quit was opens no question behind the end');

  // Play again: Quit is back for the logo, and its "End the game" ends the logo and the game.
  await sleep(600);  // the end has been shown a while: Play again takes no tap meant for the game
  const runs = await page.evaluate('pinwheelRecord.runs');
  const logoWaits = await moments.preludeKeyWaits(page);
  await tap(page, named('Play again'));
  await waitFor(page, 'pinwheelRecord.runs === ' + (runs + 1), 10000, 'the next game');
  await moments.waitForPreludeKeyWaits(page, logoWaits + 1, 60000, 'the logo again');
  await look('the next logo');
  check(await page.evaluate('document.getElementById("quit-ask").hidden') && (await page.$(named('Quit'))) !== null,
        size + ': in the next game Quit is shown again, and no question is left over the logo');
  await tap(page, named('Quit'));
  await waitFor(page, '!document.getElementById("quit-ask").hidden', 5000, 'the question');
  const asked = Date.now();
  await tap(page, named('End the game'));
  const end = await waitFor(page, 'pinwheelRecord.ended', 5000, 'the end').then(() => true, () => false);
  check(end && await page.evaluate('pinwheelRecord.exitStatus') === 0 &&
            await page.evaluate('!document.getElementById("ended").hidden'),
        size + ': "End the game" during the logo ends the logo program and the game (status ' +
            await page.evaluate('pinwheelRecord.exitStatus') + ', ' + (Date.now() - asked) + ' ms)');
  check(lineCounts.size >= 2, size + ': the hint took ' + [...lineCounts].join(', ') + ' lines on the way (' +
                                 seen.join(', ') + ')');
  await page.close();
}

module.exports = {controlsGame};
