// The page on touch screens: a whole game played with the on-screen controls alone on a phone
// held upright (the logo and title picture passed by taps on the picture, moves, a Turn whose
// four cells are checked against the runner's, Done growing the block, the table's picture
// chosen with the controls, a name typed into the name field as a phone keyboard inserts it,
// Play again and a reload), and on a tablet on its side a held arrow that repeats, and Quit,
// which asks once before it ends the game.

'use strict';
const fs = require('fs');
const path = require('path');
const {devices, newPage, waitFor, sleep, waitForStored} = require('./browser.js');
const frames = require('./runner_frames.js');
const moments = require('./page_moments.js');

const controlNames = ['Up', 'Down', 'Left', 'Right', 'Turn', 'Done', 'Quit'];
const seededTable = '1,"ZEPHYR",24000,9\r\n2,"MISTRAL",15500,7\r\n3,"BREEZE",8800,4\r\n' +
                    '4,"GUST",4200,2\r\n5,"PUFF",0,1\r\n';
const typedName = 'Tapper';

// The page's controls, found as a screen reader finds them: buttons by their accessible names.
// The controls, once the page's program runs: until then Quit keeps its place unseen, as there
// is nothing to quit.
async function findControls(page, check) {
  await waitFor(page, '!document.getElementById("quit").classList.contains("idle")', 30000, 'the program to run');
  const controls = {};
  for (const name of controlNames) {
    controls[name] = await page.$('::-p-aria([name="' + name + '"][role="button"])');
  }
  const missing = controlNames.filter((name) => !controls[name]);
  check(missing.length === 0, 'the controls are buttons found by their names ' + controlNames.join(', ') +
                                  (missing.length ? ' (missing: ' + missing.join(', ') + ')' : ''));
  return controls;
}

async function centre(handle) {
  const box = await handle.boundingBox();
  return {x: box.x + box.width / 2, y: box.y + box.height / 2};
}

async function tap(page, handle) {
  const {x, y} = await centre(handle);
  await page.touchscreen.tap(x, y);
}

async function tapPicture(page) {
  await tap(page, await page.$('#canvas'));
}

async function keyCount(page) {
  return page.evaluate('pinwheelRecord.keys.length');
}

// Until the program has taken `count` keys, and a frame after the last has been shown.
async function keysShown(page, count) {
  await waitFor(page, 'pinwheelRecord.keys.length >= ' + count, 5000, 'the keys').catch(() => null);
  await moments.waitForFrameAfter(page, 150);
}

// From the first frame through the logo and the title picture to the first turn, by taps.
async function throughPreludeByTaps(page, check) {
  await waitFor(page, 'pinwheelRecord.waits.some((w) => w.program === "prelude" && w.wait === "key")', 60000,
                'the logo\'s key wait');
  const hint = await page.$eval('#hint', (element) => element.textContent);
  check(hint === 'Tap the picture to go on.', 'the logo\'s hint speaks of taps: ' + JSON.stringify(hint));
  await tapPicture(page);
  await moments.waitForPreludeKeyWaits(page, 2, 30000, 'the title picture');
  await tapPicture(page);
  await moments.waitForGame(page);
}

async function frameCells(page, cells) {
  const frame = await frames.lastFrame(page, 'cells');
  return cells.map(([x, y]) => frames.cellInside(frame.rgb, x, y));
}

// The cells of the block's growth after Done: a new column at the right, a new row on top.
const grownCells = [];
for (let row = 5; row <= 10; row++) grownCells.push([7, row]);
for (let column = 2; column < 7; column++) grownCells.push([column, 5]);
// The cursor's group after four Lefts and a Down from its start at column 9, row 6.
const groupCursor = {x: 5, y: 7};
const groupCells = [[5, 7], [6, 7], [5, 8], [6, 8]];

async function phoneGame(browser, url, context) {
  const {check, runner, dataDir, outDir, work, clock} = context;
  const page = await newPage(browser, devices.phone);
  await page.goto(url);
  await waitFor(page, 'window.pinwheelPage', 30000, 'the page');
  await page.evaluate('pinwheelPage.keep("hscore.sco", ' + JSON.stringify(seededTable) + ')');
  await page.goto(url);
  const controls = await findControls(page, check);
  const layout = await page.evaluate(() => {
    const box = (id) => {
      const {left, top, right, bottom, width, height} = document.getElementById(id).getBoundingClientRect();
      return {left, top, right, bottom, width, height};
    };
    return {picture: box('stage'), pad: box('pad'), actions: box('actions'), width: innerWidth, height: innerHeight};
  });
  check(layout.picture.width === layout.width && Math.abs(layout.picture.height - layout.width * 3 / 4) <= 1 &&
            layout.pad.top >= layout.picture.bottom && layout.actions.top >= layout.picture.bottom,
        'upright, the picture takes the whole width and the controls lie below it (' +
            JSON.stringify(layout) + ')');
  await throughPreludeByTaps(page, check);
  await moments.waitForTurnHint(page);
  await page.screenshot({path: path.join(outDir, 'phone-turn.png')});
  const keysBeforeMoves = await keyCount(page);
  for (let i = 0; i < 4; i++) await tap(page, controls.Left);
  await tap(page, controls.Down);
  await keysShown(page, keysBeforeMoves + 5);
  const before = await frameCells(page, groupCells);
  const keysBeforeTurn = await keyCount(page);
  await tap(page, controls.Turn);
  await keysShown(page, keysBeforeTurn + 1);
  const turned = Object.assign(await frames.lastFrame(page, 'touch-turned'), {cursor: groupCursor});
  const after = groupCells.map(([x, y]) => frames.cellInside(turned.rgb, x, y));
  check(await keyCount(page) === keysBeforeTurn + 1, 'Turn sends one key');
  check(before.some((cell, i) => cell !== after[i]), 'Turn turned the four tiles under the cursor');
  const beforeDone = await frameCells(page, grownCells);
  await tap(page, controls.Done);
  await moments.waitForNextTurn(page, 30000);
  const grown = Object.assign(await frames.lastFrame(page, 'touch-grown'), {cursor: groupCursor});
  const afterDone = grownCells.map(([x, y]) => frames.cellInside(grown.rgb, x, y));
  check(afterDone.every((cell, i) => cell !== beforeDone[i]),
        'Done ended the turn and the block grew by a column and a row');
  // The runner's rule for the turn, on the same keys. (Not so after Done: the growth's tiles
  // follow the random numbers that every pass of a turn draws, and how many passes the page ran
  // before a key depends on where the browser woke it.)
  frames.runnerFrames(runner, dataDir, clock, await frames.pageRun(page), [turned], work);
  frames.comparePicture(turned, outDir, check);

  // Done once in each turn, while its time bar runs, until the table shows.
  await moments.untilGameOver(page, () => tap(page, controls.Done), 240000);
  await waitFor(page, '/High scores/.test(document.getElementById("hint").textContent)', 5000, 'the table\'s hint')
      .catch(() => null);
  const tableHint = await page.$eval('#hint', (element) => element.textContent);
  check(/Up and Down choose its picture, Done takes it/.test(tableHint),
        'the table\'s hint speaks of the controls: ' + JSON.stringify(tableHint));
  await tap(page, controls.Down);
  await tap(page, controls.Done);
  await waitFor(page, 'document.activeElement && document.activeElement.id === "name-field"', 5000,
                'the name field to be focused').catch(() => null);
  const field = await page.evaluate(() => {
    const element = document.getElementById('name-field');
    return {focused: document.activeElement === element, shown: element.getBoundingClientRect().height > 0,
            hint: document.getElementById('hint').textContent};
  });
  check(field.focused && field.shown, 'the name entry focuses a text field, shown (' + JSON.stringify(field) + ')');
  await page.screenshot({path: path.join(outDir, 'phone-name.png')});
  const keysBeforeName = await keyCount(page);
  // A phone keyboard inserts text without key events, a word at a time; a slip taken back
  // reaches the program as a Backspace.
  await page.keyboard.sendCharacter(typedName.slice(0, 3));
  await page.keyboard.sendCharacter(typedName.slice(3) + 'z');
  await page.keyboard.press('Backspace');
  await waitFor(page, 'pinwheelRecord.keys.length >= ' + (keysBeforeName + typedName.length + 2), 5000, 'the name')
      .catch(() => null);
  const typed = (await page.evaluate('pinwheelRecord.keys')).slice(keysBeforeName)
                    .map((key) => String.fromCharCode(key.character)).join('');
  check(typed === typedName + 'z\b', 'text inserted into the field, and taken back, reaches the program as its keys: ' +
                                         JSON.stringify(typed));
  await page.keyboard.press('Enter');
  await waitFor(page, 'document.getElementById("name-form").hidden', 5000, 'the name field to go').catch(() => null);
  check(await page.evaluate('document.getElementById("name-form").hidden'), 'Enter ends the line and the field goes');
  await waitFor(page, 'document.getElementById("hint").textContent === "Tap the picture to end the game."', 5000,
                'the last hint').catch(() => null);
  await moments.waitForStill(page);
  await page.screenshot({path: path.join(outDir, 'phone-table.png')});
  const lastHint = await page.$eval('#hint', (element) => element.textContent);
  check(lastHint === 'Tap the picture to end the game.', 'then the hint asks for the last tap: ' +
                                                             JSON.stringify(lastHint));
  await tapPicture(page);  // any key ends the program
  await waitFor(page, 'pinwheelRecord.ended', 10000, 'the program\'s end');
  const written = await page.evaluate('pinwheelPage.read("hscore.sco")');
  const fifth = (written.split('\r\n')[4] || '').split(',');
  check(fifth[0] === '2' && fifth[1] === '"' + typedName + '"',
        'the entry has the picture chosen and the name typed: ' + JSON.stringify(written));
  await playAgain(page, check, 'after the table\'s end');
  await waitForStored(page, 'hscore.sco', written, 10000);
  await page.goto(url);
  await waitFor(page, 'window.pinwheelPage && pinwheelRecord.presents > 0', 30000, 'the page again');
  const kept = await page.evaluate('pinwheelPage.read("hscore.sco")');
  check(kept === written, 'after a reload the table still holds the entry typed on the phone');
  await page.close();
}

// The end says so over the picture and offers Play again, which starts the logo anew.
async function playAgain(page, check, when) {
  await waitFor(page, '!document.getElementById("ended").hidden', 5000, 'the end over the picture').catch(() => null);
  const ended = await page.evaluate(() => ({
    shown: !document.getElementById('ended').hidden,
    text: document.getElementById('ended-text').textContent,
  }));
  check(ended.shown && ended.text === 'The game has ended.', 'the end is said over the picture ' + when +
                                                                  ' (' + JSON.stringify(ended) + ')');
  const runs = await page.evaluate('pinwheelRecord.runs');
  const waits = await page.evaluate('pinwheelRecord.waits.length');
  await sleep(600);  // the end has been shown a while: Play again takes no tap meant for the game
  await tap(page, await page.$('::-p-aria([name="Play again"][role="button"])'));
  await waitFor(page, 'pinwheelRecord.runs === ' + (runs + 1) +
                ' && pinwheelRecord.waits.slice(' + waits + ').some((w) => w.program === "prelude" && w.wait === "key")',
                60000, 'the logo again').catch(() => null);
  const again = await page.evaluate('[pinwheelRecord.runs, document.getElementById("ended").hidden, ' +
                                    'pinwheelRecord.waits.slice(' + waits + ').map((w) => w.program + ":" + w.wait)]');
  check(again[0] === runs + 1 && again[1] && again[2].includes('prelude:key'),
        'Play again ' + when + ' runs the logo again without a reload (' + JSON.stringify(again) + ')');
}

async function tabletGame(browser, url, context) {
  const {check, outDir} = context;
  const page = await newPage(browser, devices.tablet);
  await page.goto(url);
  const controls = await findControls(page, check);
  const share = await page.evaluate(() => {
    const picture = document.getElementById('stage').getBoundingClientRect();
    return picture.width * picture.height / (innerWidth * innerHeight);
  });
  check(share > 0.5, 'on a tablet on its side the picture fills ' + (100 * share).toFixed(0) + ' % of the screen');
  await throughPreludeByTaps(page, check);
  await moments.waitForTurnHint(page);
  await page.screenshot({path: path.join(outDir, 'tablet-turn.png')});
  // Held down, an arrow repeats as a held key does: at once, and again after a pause.
  const before = await keyCount(page);
  const right = await centre(controls.Right);
  await page.touchscreen.touchStart(right.x, right.y);
  await sleep(1000);
  await page.touchscreen.touchEnd();
  await waitFor(page, '!document.querySelector(".key.held")', 5000, 'the arrow let go').catch(() => null);
  const repeats = (await page.evaluate('pinwheelRecord.keys')).slice(before);
  check(repeats.length >= 4 && repeats.length <= 10 && repeats.every((key) => key.scanCode === 77),
        'a held Right repeats (' + repeats.length + ' presses in a second)');
  // Quit asks first; only the answer sends Esc, which ends the game at once.
  const keysBeforeQuit = await keyCount(page);
  await tap(page, controls.Quit);
  await waitFor(page, '!document.getElementById("quit-ask").hidden', 5000, 'the question').catch(() => null);
  const asked = await page.evaluate('!document.getElementById("quit-ask").hidden');
  check(asked && await keyCount(page) === keysBeforeQuit, 'Quit asks before it sends anything');
  await page.screenshot({path: path.join(outDir, 'tablet-quit.png')});
  await tap(page, await page.$('::-p-aria([name="End the game"][role="button"])'));
  await waitFor(page, 'pinwheelRecord.ended', 10000, 'the game\'s end').catch(() => null);
  const last = (await page.evaluate('pinwheelRecord.keys')).slice(keysBeforeQuit);
  check(last.length === 1 && last[0].character === 27 && await page.evaluate('pinwheelRecord.ended'),
        'answered, Quit sends Esc once and the game ends');
  await playAgain(page, check, 'after Esc');
  await page.close();
}

// The layouts of the other positions, looked at in their screenshots.
async function otherLayouts(browser, url, context) {
  for (const [name, device] of [['phone-landscape', devices.phoneLandscape],
                                ['tablet-portrait', devices.tabletPortrait]]) {
    const page = await newPage(browser, device);
    await page.goto(url);
    await moments.waitForPreludeKeyWaits(page, 1, 60000, 'the logo\'s key wait');
    await tapPicture(page);
    await moments.waitForPreludeKeyWaits(page, 2, 30000, 'the title picture');
    await tapPicture(page);
    await moments.waitForGame(page);
    await moments.waitForTurnHint(page);
    await page.screenshot({path: path.join(context.outDir, name + '-turn.png')});
    const layout = await page.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect();
      const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      const picture = box('stage');
      return {share: picture.width * picture.height / (innerWidth * innerHeight),
              clear: ['pad', 'actions', 'hint-box', 'page-buttons'].every((id) => !overlap(picture, box(id)))};
    });
    context.check(layout.clear, name + ': the controls and the hint stay out of the picture, which fills ' +
                                    (100 * layout.share).toFixed(0) + ' % of the screen');
    await page.close();
  }
  await sizes(browser, url, context);
}

// Screens of many sizes, the page laid out for each (no game needed): phones upright from 320
// wide, on their side down to 320 high, tablets, and desktop windows.
const touchSizes = [[320, 480], [320, 568], [360, 640], [375, 667], [390, 844], [412, 915], [430, 932],
                    [480, 320], [568, 320], [640, 360], [667, 375], [720, 340], [740, 360], [844, 390],
                    [915, 412], [932, 430], [768, 1024], [810, 1080], [1024, 768], [1080, 810], [1366, 1024]];
const keySizes = [[640, 480], [800, 600], [960, 768], [1280, 720], [1920, 1080]];

// What is wrong with the layout as it stands: a control under 48 × 48, a part outside the screen
// or over another, or a hint whose words do not fit its room (each of them tried).
function layoutFaults() {
  const parts = ['stage', 'hint-box', 'page-buttons', 'pad', 'actions']
                    .map((id) => [id, document.getElementById(id)])
                    .filter(([, part]) => getComputedStyle(part).display !== 'none');
  const box = (part) => part.getBoundingClientRect();
  const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 &&
                            b.top < a.bottom - 0.5;
  const faults = [];
  for (const [id, part] of parts) {
    const b = box(part);
    if (b.left < -0.5 || b.top < -0.5 || b.right > innerWidth + 0.5 || b.bottom > innerHeight + 0.5) {
      faults.push(id + ' leaves the screen');
    }
  }
  for (let i = 0; i < parts.length; i++) {
    for (let j = i + 1; j < parts.length; j++) {
      if (overlap(box(parts[i][1]), box(parts[j][1]))) faults.push(parts[i][0] + ' over ' + parts[j][0]);
    }
  }
  for (const button of document.querySelectorAll('#pad button, #actions button, #page-buttons button')) {
    const b = box(button);
    if (button.getClientRects().length > 0 && (b.width < 48 || b.height < 48)) {  // shown, and small
      faults.push((button.getAttribute('aria-label') || button.textContent) + ' ' + b.width + ' × ' + b.height);
    }
  }
  const hintBox = document.getElementById('hint-box'), hint = document.getElementById('hint');
  const shown = hint.textContent;
  const touch = document.body.classList.contains('touch');
  for (const [moment, text] of PinwheelPage.hint.allTexts(touch)) {
    if (moment === 'name') continue;  // the name field shows only while a line is read
    hint.textContent = text;
    if (hintBox.scrollHeight > hintBox.clientHeight + 1) faults.push('the hint "' + text + '" overflows');
  }
  hint.textContent = shown;
  return faults;
}

async function sizes(browser, url, context) {
  for (const [device, list] of [[devices.phone, touchSizes], [devices.desktop, keySizes]]) {
    const page = await newPage(browser, device);
    await page.goto(url);
    await waitFor(page, 'window.pinwheelRecord && pinwheelRecord.presents > 0', 30000, 'the first frame');
    const faulty = [];
    for (const [width, height] of list) {
      await page.setViewport(Object.assign({}, device, {width, height}));
      await waitFor(page, 'innerWidth === ' + width + ' && innerHeight === ' + height, 5000, 'the new size');
      // Laid out at the resize; a frame more for the browser to place it.
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      const faults = await page.evaluate(layoutFaults);
      if (faults.length > 0) faulty.push(width + ' × ' + height + ': ' + faults.join(', '));
    }
    context.check(faulty.length === 0, (device.hasTouch ? 'touch screens ' : 'desktop windows ') +
                  list.map(([width, height]) => width + '×' + height).join(' ') + ': every control at least ' +
                  '48 × 48, no part over another or off the screen, every hint in its room' +
                  (faulty.length ? '; ' + faulty.join('; ') : ''));
    await page.close();
  }
}

module.exports = {phoneGame, tabletGame, otherLayouts};
