// The page and the scoreboard: build/scoreboard on a free loopback port with a fresh SQLite
// store, serving the built page, so that the page finds the API at its own address.
//
// - A game played on a desktop by the keyboard, paused in its first turn, to a name typed in the
//   table (with <script>, a quote, SQL's comment and Ctrl+A), sent with the end's Send (reached
//   by Tab): accepted, its rank in one line; in the Scoreboard view with the score the server's
//   replay gave, its name as text, the pause told with it; Watch (by the keyboard) plays it in the page to the runner's last screen of the same
//   recording, the address showing its #watch= link; the link opened in a fresh browser context
//   plays it first; a link to an entry there is not refused in one line, and the game plays.
// - The day's daily game on a 320 × 568 phone by touch, a result no table takes, so the page
//   asks for a name (a comma refused by the game's own rules, then a name with <script> and SQL),
//   sent to a server without verifiers: pending, then accepted once a --verify-only worker runs,
//   by the page asking after it; the recording names the day; the entry in today's table, the
//   name as text; every new control at least 48 × 48 and where it was, the view no wider than
//   the phone.
// - The page served without a scoreboard: no scoreboard controls, a #watch= link said in one line
//   and the game played.
//
// Where the scoreboard is not built (its libraries missing), the parts that need it are skipped
// with a message.

'use strict';
const fs = require('fs');
const path = require('path');
const {devices, newPage, press, characterKey, keys, waitFor, sleep} = require('./browser.js');
const frames = require('./runner_frames.js');
const moments = require('./page_moments.js');
const {scoreboardProgram, startScoreboard, verifyOnly} = require('./scoreboard_server.js');

const ctrl = 2;
// 00:00:30 seeds a first deal whose row 9 holds five tiles of one kind: Enter in the first turn
// clears it, so the game scores.
const clock = '00:00:30.00';
// Tables every result enters (at rank 1), and none does.
const lowTable = '1,"ALPHA",0,0\r\n2,"BRAVO",0,0\r\n3,"CHARLIE",0,0\r\n4,"DELTA",0,0\r\n5,"ECHO",0,0\r\n';
const highTable = '1,"ZEPHYR",999990,9\r\n2,"MISTRAL",999980,9\r\n3,"BREEZE",999970,9\r\n' +
                  '4,"GUST",999960,9\r\n5,"PUFF",999950,9\r\n';
// What is typed into the game's name entry, key by key, and the name the game stores (Ctrl+A is
// the character 1, which code page 437 shows as ☺).
const typedKeys = [...'<script>'].map(characterKey).concat([characterKey('\''), characterKey('-'),
                                                          characterKey('-'),
                                                          {key: 'a', code: 'KeyA', keyCode: 65, modifiers: ctrl}]);
const typedName = '<script>\'--\u263a';
// Names given where the game asked for none: one the game's rules refuse, one they take.
const refusedName = 'Anna, Bob';
const givenName = '<script>alert(1)</script>\'; DROP TABLE submissions; --';
const leastSide = 48;

const named = (name) => '::-p-aria([name="' + name + '"][role="button"])';

async function tap(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// Tab until `id` has the focus (at most `most` presses), then Enter: the keyboard's way to a
// button. Answers whether it got there.
async function pressByKeyboard(page, id, most = 12) {
  for (let i = 0; i < most; i++) {
    if (await page.evaluate('document.activeElement && document.activeElement.id') === id) {
      await press(page, keys.Enter);
      return true;
    }
    await press(page, {key: 'Tab', code: 'Tab', keyCode: 9});
  }
  return false;
}

async function seedTable(page, url, table) {
  await page.goto(url);
  await waitFor(page, 'window.pinwheelPage', 30000, 'the page');
  await page.evaluate('pinwheelPage.keep("hscore.sco", ' + JSON.stringify(table) + ')');
}

function answerLine(page) {
  return page.$eval('#send-answer', (line) => line.textContent);
}

async function waitForAnswer(page, pattern, timeoutMs, what) {
  await waitFor(page, 'new RegExp(' + JSON.stringify(pattern.source) + ').test(' +
                'document.getElementById("send-answer").textContent)', timeoutMs, what).catch(() => null);
  return answerLine(page);
}

// The entries the view shows: id, rank, the name's text, the facts' text, whether it is marked
// as the player's.
function shownEntries(page) {
  return page.$$eval('#scoreboard-entries .entry', (items) => items.map((item) => ({
    id: item.dataset.id, rank: item.querySelector('.entry-rank').textContent,
    name: item.querySelector('.entry-name').textContent, facts: item.querySelector('.entry-facts').textContent,
    note: (item.querySelector('.entry-note') || {}).textContent || '', yours: item.classList.contains('yours'),
  })));
}

// Until the view's table has been answered (its status line tells the count).
async function waitForTable(page, title) {
  await waitFor(page, 'document.getElementById("scoreboard-status").textContent.startsWith(' +
                JSON.stringify(title + ':') + ')', 15000, 'the table ' + title);
}

// What the view would do wrong as a person sees it: markup in it made of a name, a part wider
// than the screen, a button under a finger's size.
function viewFaults() {
  const view = document.getElementById('scoreboard');
  const faults = [];
  if (view.querySelector('script, b, i, img')) faults.push('markup made of a name');
  if (view.scrollWidth > view.clientWidth + 0.5 || document.documentElement.scrollWidth > innerWidth) {
    faults.push('wider than the screen (' + view.scrollWidth + ' > ' + view.clientWidth + ')');
  }
  for (const part of view.querySelectorAll('.entry-name, .entry-facts')) {
    if (part.scrollWidth > part.clientWidth + 0.5) faults.push('"' + part.textContent + '" runs out of its place');
  }
  for (const button of view.querySelectorAll('button')) {
    const box = button.getBoundingClientRect();
    if (box.width < 48 || box.height < 48) faults.push(button.textContent + ' ' + box.width + ' × ' + box.height);
  }
  return faults;
}

async function fetchedRecording(url, id, work) {
  const answer = await fetch(url + 'api/recordings/' + id);
  const file = path.join(work, 'entry-' + id + '.rec');
  fs.writeFileSync(file, Buffer.from(await answer.arrayBuffer()));
  return file;
}

// The watched entry's end: the page says so, and its last frame.
async function watchedToTheEnd(page, name) {
  await waitFor(page, 'pinwheelRecord.ended', 240000, 'the watched game\'s end');
  await waitFor(page, '!document.getElementById("ended").hidden', 5000, 'the end shown');
  return frames.lastFrame(page, name);
}

// How long the game is paused in its first turn (the Pause key, then a key that goes on).
const pauseMs = 2000;

// A game to its table on the keyboard, paused in its first turn, the name typed in its table;
// then its end.
async function playToTheTable(page) {
  await moments.throughPrelude(page, moments.byKey(page));
  await press(page, {key: 'Pause', code: 'Pause', keyCode: 19});
  await waitFor(page, 'pinwheelRecord.pauses.length === 1', 5000, 'the pause');
  await sleep(pauseMs);
  await press(page, keys.Space);  // goes on, and is not the game's
  await waitFor(page, 'pinwheelRecord.pauses[0].endPageMs !== null', 5000, 'the pause\'s end');
  await press(page, keys.Enter);
  await moments.waitForNextTurn(page, 60000);
  await moments.untilGameOver(page, () => press(page, keys.Enter), 240000);
  await moments.nameTypedInTable(page, typedKeys);
  await waitFor(page, 'pinwheelRecord.ended && !document.getElementById("ended").hidden', 10000, 'the game\'s end');
}

async function sentAndWatched(browser, kit, program) {
  const {check, log, outDir, work} = kit;
  const server = await startScoreboard(program, kit, 2);
  try {
    const url = server.url + '?clock=' + clock;
    const page = await newPage(browser, devices.desktop);
    await seedTable(page, url, lowTable);
    await page.goto(url);
    await waitFor(page, 'window.pinwheelRecord && pinwheelRecord.presents > 0', 30000, 'the first frame');
    await playToTheTable(page);
    const liveEnd = await frames.lastFrame(page, 'scoreboard-live-end');
    check(await page.evaluate('document.body.classList.contains("has-scoreboard")'),
          'served by the scoreboard, the page finds its API at its own address');

    // Send, by the keyboard from Play again's focus.
    const reached = await pressByKeyboard(page, 'send-game');
    const line = await waitForAnswer(page, /^(Accepted|Refused|The scoreboard|Not sent)/, 30000, 'the verdict');
    const accepted = /^Accepted: (\d+) at level (\d+), rank (\d+) of all time\.$/.exec(line);
    check(reached && accepted !== null, 'Send to the scoreboard, reached by Tab and Enter, is answered in one line: ' +
                                         JSON.stringify(line));
    check(await page.$eval('#send-game', (button) => button.disabled), 'a game accepted is not offered again');
    const scores = await (await fetch(server.url + 'api/scores?limit=10')).json();
    const entry = scores.find((one) => one.name === typedName);
    check(entry && accepted && entry.score === +accepted[1] && entry.rank === +accepted[3],
          'the server\'s table has the entry with the name typed in the game: ' + JSON.stringify(entry));
    if (!entry) return;

    // The view: opened by the keyboard, the entry with the server's score, its name as text.
    await pressByKeyboard(page, 'open-scoreboard');
    await waitForTable(page, 'All time');
    const shown = (await shownEntries(page)).find((one) => one.id === String(entry.id));
    check(shown && shown.name === typedName && shown.facts.startsWith(entry.score + ' at level ' + entry.level) &&
              shown.yours && shown.rank === String(entry.rank),
          'the Scoreboard view shows the entry as the server\'s replay gave it, marked as the player\'s, the name ' +
              'as typed: ' + JSON.stringify(shown));
    // The pause the recording noted, as the server's replay told it.
    const paused = /^paused 1× \((\d+(?:\.\d)?) s\)/.exec(shown ? shown.note : '');
    check(entry.pauses && entry.pauses.count === 1 && paused && +paused[1] >= pauseMs / 1000 &&
              +paused[1] === +(+entry.pauses.seconds).toFixed(1),
          'the entry tells the pause in the first turn, as the replay noted it: ' +
              JSON.stringify([shown && shown.note, entry.pauses]));
    const faults = await page.evaluate(viewFaults);
    check(faults.length === 0, 'the view on a desktop holds no markup of a name, and every button is a finger\'s ' +
                               'size' + (faults.length ? ': ' + faults.join('; ') : ''));
    await page.screenshot({path: path.join(outDir, 'scoreboard-desktop.png')});

    // The runner's replay of the recording the server keeps: the score the view shows.
    const file = await fetchedRecording(server.url, entry.id, work);
    const replay = frames.replayed(kit.runner, kit.dataDir, file, work);
    const report = replay.report && replay.report.programs.find((one) => one.program === 'game');
    check(replay.status === 0 && report && report.score === entry.score && replay.rgb && replay.rgb.equals(liveEnd.rgb),
          'the runner replays the entry\'s recording to its score (' + (report && report.score) + ') and to the ' +
              'page\'s last screen' + (replay.said ? ': ' + replay.said : ''));

    // Watch, here by the keyboard, and the entry's link in a fresh browser context, side by side.
    const watchHere = async () => {
      const watchButton = await page.$('#scoreboard-entries .entry[data-id="' + entry.id + '"] .entry-watch');
      await watchButton.focus();
      await press(page, keys.Enter);
      await waitFor(page, 'pinwheelRecord.runs === 2', 20000, 'the watched run').catch(() => null);
      const during = await page.evaluate('[document.getElementById("hint").textContent, location.hash, ' +
                                         'document.getElementById("scoreboard").hidden]');
      check(during[0] === 'Watching a recording. Esc stops it.' && during[1] === '#watch=' + entry.id && during[2],
            'Watch plays the entry in the page, its link in the address: ' + JSON.stringify(during));
      const end = await watchedToTheEnd(page, 'scoreboard-watched-end');
      check(replay.rgb && end.rgb.equals(replay.rgb), 'the watched entry ends on the runner\'s last screen');
      fs.writeFileSync(path.join(outDir, 'scoreboard-watched-end.png'), frames.pngOfRgb(end.rgb));
    };
    const watchByLink = async () => {
      const fresh = await browser.browser().createBrowserContext();
      try {
        const linked = await newPage(fresh, devices.desktop);
        await linked.goto(server.url + '#watch=' + entry.id);
        await waitFor(linked, 'pinwheelRecord.runs === 1', 30000, 'the first run').catch(() => null);
        const first = await linked.evaluate('[document.getElementById("hint").textContent, pinwheelRecord.runs]');
        check(first[0] === 'Watching a recording. Esc stops it.' && first[1] === 1,
              'the link #watch=' + entry.id + ' in a fresh browser context plays the entry as its first run: ' +
                  JSON.stringify(first));
        const end = await watchedToTheEnd(linked, 'scoreboard-link-end');
        check(replay.rgb && end.rgb.equals(replay.rgb), 'the linked entry ends on the runner\'s last screen');
        // A link to no entry: followed from the page, said in one line, and nothing runs; opened
        // anew, said too, and the game plays.
        const noEntry = server.url + '#watch=999999';
        const refusal = 'Not watched: entry 999999: there is no accepted entry of that id.';
        const noticed = 'document.getElementById("notice").textContent.startsWith("Not watched")';
        const said = '[document.getElementById("notice").textContent, document.getElementById("hint").textContent, ' +
                     'pinwheelRecord.runs, location.hash]';
        await linked.goto(noEntry);
        await waitFor(linked, noticed, 15000, 'the refusal').catch(() => null);
        const followed = await linked.evaluate(said);
        check(followed[0] === refusal && followed[1] === 'The recording has ended.' && followed[2] === 1 &&
                  followed[3] === '#watch=' + entry.id,
              'a link to no entry followed from the page is said in one line, nothing runs, and the address is ' +
                  'the watched entry\'s again: ' + JSON.stringify(followed));
        await linked.goto('about:blank');
        await linked.goto(noEntry);
        await waitFor(linked, 'window.pinwheelRecord && pinwheelRecord.runs === 1 && ' + noticed, 30000, 'the game')
            .catch(() => null);
        const opened = await linked.evaluate(said);
        check(opened[0] === refusal && !opened[1].startsWith('Watching') && opened[3] === '',
              'opened anew, a link to no entry is said in one line, and the game plays: ' + JSON.stringify(opened));
      } finally {
        await fresh.close();
      }
    };
    await Promise.all([watchHere(), watchByLink()]);
    await page.close();
  } finally {
    await server.stop();
    const said = server.said().trim();
    if (said) log('note   the scoreboard said: ' + said.split('\n').join(' | '));
  }
}

// Every new control's box, where it is shown.
function controlBoxes(page, ids) {
  return page.evaluate((ids) => Object.fromEntries(ids.map((id) => {
    const part = document.getElementById(id);
    const box = part.getBoundingClientRect();
    return [id, {x: box.x, y: box.y, width: box.width, height: box.height,
                 seen: part.getClientRects().length > 0 && getComputedStyle(part).visibility === 'visible'}];
  })), ids);
}

const endControls = ['play-again', 'play-daily', 'save-recording', 'watch-recording', 'send-game', 'open-scoreboard'];

function sameBoxes(a, b) {
  return Object.keys(a).every((id) => ['x', 'y', 'width', 'height'].every((side) => a[id][side] === b[id][side]));
}

// A turn by Done in each, to the table, on a touch screen.
async function doneToTheTable(page) {
  await moments.untilGameOver(page, () => tap(page, named('Done')), 240000);
}

async function dailyOnAPhone(browser, kit, program) {
  const {check, log, outDir} = kit;
  const server = await startScoreboard(program, kit, 0);
  let worker = null;
  try {
    const page = await newPage(browser, devices.smallPhone);
    await seedTable(page, server.url, highTable);
    await page.goto(server.url);
    await moments.waitForPreludeKeyWaits(page, 1, 60000, 'the logo\'s key wait');
    await tap(page, named('Quit'));
    await waitFor(page, '!document.getElementById("quit-ask").hidden', 5000, 'the question');
    await tap(page, named('End the game'));
    await waitFor(page, 'pinwheelRecord.ended && !document.getElementById("ended").hidden', 10000, 'the end');
    await waitFor(page, 'document.body.classList.contains("has-scoreboard")', 10000, 'the scoreboard found')
        .catch(() => null);
    const before = await controlBoxes(page, endControls);
    const small = Object.entries(before).filter(([, box]) => box.seen && (box.width < leastSide || box.height < leastSide));
    check(before['play-daily'].seen && before['open-scoreboard'].seen && !before['send-game'].seen && small.length === 0,
          '320 × 568: the end offers Daily game and Scoreboard, each at least 48 × 48, and no Send for a game ended ' +
              'in the logo: ' + JSON.stringify(before));
    await page.screenshot({path: path.join(outDir, 'scoreboard-phone-end.png')});
    // The table before anything was sent, with the page's service worker in the way of its fetches
    // by then: what it shows after the send below is the server's answer, not a kept one.
    await waitFor(page, 'navigator.serviceWorker.controller !== null', 30000, 'the service worker').catch(() => null);
    await tap(page, named('Scoreboard'));
    await waitForTable(page, 'All time');
    const empty = await page.evaluate('[document.getElementById("scoreboard-status").textContent, ' +
                                      'navigator.serviceWorker.controller !== null]');
    check(empty[0] === 'All time: no entry yet.' && empty[1],
          'the Scoreboard view, opened before any game was sent, under the page\'s service worker: ' +
              JSON.stringify(empty));
    await tap(page, named('Close'));

    // The daily game: through the logo by taps, a turn by Done in each to a table it does not enter.
    await sleep(600);  // the end has been shown a while: it takes taps
    await tap(page, named('Daily game'));
    await waitFor(page, 'pinwheelRecord.runs === 2', 10000, 'the daily game');
    const logoWaits = await moments.preludeKeyWaits(page);
    await moments.waitForPreludeKeyWaits(page, logoWaits + 1, 60000, 'the daily game\'s logo');
    await tap(page, '#canvas');
    await moments.waitForPreludeKeyWaits(page, logoWaits + 2, 30000, 'the title picture');
    await tap(page, '#canvas');
    await moments.waitForGame(page);
    await doneToTheTable(page);
    await tap(page, '#canvas');  // a table not entered: a tap ends it
    await waitFor(page, 'pinwheelRecord.ended && !document.getElementById("ended").hidden', 10000, 'the daily game\'s end');
    const today = await page.evaluate('PinwheelPage.scoreboardApi.today()');
    const header = await page.evaluate('new TextDecoder().decode(PinwheelPage.recordings.lastBytes()).split("\\n", 4)');
    check(header.includes('daily ' + today), 'the daily game\'s recording names the day: ' + JSON.stringify(header));
    const ended = await controlBoxes(page, endControls);
    check(ended['send-game'].seen && sameBoxes(before, ended),
          'after the daily game Send is offered, and every button of the end is where it was');

    // Send: the game asked for no name, so the page asks; the game's rules hold the name.
    await tap(page, named('Send to the scoreboard'));
    await waitFor(page, '!document.getElementById("send-ask").hidden && document.activeElement.id === "send-name"',
                  5000, 'the name asked for');
    await page.evaluate('document.getElementById("send-name").value = ""');
    await page.keyboard.sendCharacter(refusedName);
    await tap(page, named('Send'));
    await page.screenshot({path: path.join(outDir, 'scoreboard-phone-name.png')});
    await sleep(300);  // time for a fault to show: nothing is to be sent
    const refused = await page.evaluate('[document.getElementById("send-ask-why").textContent, ' +
                                        '!document.getElementById("send-ask").hidden, ' +
                                        'document.getElementById("send-answer").textContent]');
    check(refused[0] === 'Not sent: a comma outside double quotes makes two names (the game would say ' +
                         '"Redo from start").' && refused[1] && refused[2] === '',
          'a name the game could not have stored is refused as the scoreboard refuses it, and nothing is sent: ' +
              JSON.stringify(refused));
    await page.evaluate('document.getElementById("send-name").value = ""');
    await page.keyboard.sendCharacter(givenName);
    await page.keyboard.press('Enter');
    const pending = await waitForAnswer(page, /^Sent: the scoreboard replays/, 15000, 'the pending answer');
    check(pending === 'Sent: the scoreboard replays the game to prove its score…' &&
              await page.$eval('#send-game', (button) => button.disabled),
          'a server without verifiers answers pending, said in one line, and Send waits: ' + JSON.stringify(pending));
    worker = verifyOnly(program, kit, server.db);
    const line = await waitForAnswer(page, /^(Accepted|Refused)/, 60000, 'the verdict');
    check(/^Accepted: \d+ at level \d+, rank 1 of all time, rank 1 of the day\.$/.test(line),
          'asked after until a verify-only worker verified it, the daily game is accepted into today\'s table: ' +
              JSON.stringify(line));
    const after = await controlBoxes(page, endControls);
    const inSight = await page.$eval('#ended', (end) => end.scrollHeight <= end.clientHeight + 1);
    check(sameBoxes(before, after) && inSight,
          'the answer moved none of the end\'s buttons, and the end and its answer are in sight whole');
    await page.screenshot({path: path.join(outDir, 'scoreboard-phone-sent.png')});

    // The tables in the view: the all-time one anew, not as first fetched; today's with the name
    // as text, on a 320 px wide phone.
    await tap(page, named('Scoreboard'));
    await waitForTable(page, 'All time');
    const allTime = await page.$eval('#scoreboard-status', (status) => status.textContent);
    check(allTime === 'All time: 1 entry.', 'the all-time table is fetched anew: ' + JSON.stringify(allTime));
    await tap(page, named('Today'));
    await waitForTable(page, 'The daily games of ' + today);
    const entries = await shownEntries(page);
    const markup = await page.$eval('#scoreboard-entries', (list) => list.innerHTML);
    check(entries.length === 1 && entries[0].name === givenName && entries[0].yours &&
              markup.includes('&lt;script&gt;alert(1)&lt;/script&gt;'),
          'today\'s table holds the daily game with the name given, shown as typed, as text (the service worker ' +
              'keeps no answer of the scoreboard): ' + JSON.stringify(entries));
    const faults = await page.evaluate(viewFaults);
    check(faults.length === 0, '320 × 568: the view is no wider than the phone, its texts in their places, every ' +
                               'button a finger\'s size' + (faults.length ? ': ' + faults.join('; ') : ''));
    await page.screenshot({path: path.join(outDir, 'scoreboard-phone.png')});
    await tap(page, named('Close'));
    check(await page.evaluate('document.getElementById("scoreboard").hidden && ' +
                              'document.activeElement.id === "open-scoreboard"'),
          'Close leaves the view, the focus back on Scoreboard');
    await page.close();
  } finally {
    if (worker) await worker.stop();
    await server.stop();
    const said = server.said().trim();
    if (said) log('note   the scoreboard said: ' + said.split('\n').join(' | '));
  }
}

// The page as web/serve serves it: no scoreboard there.
async function withoutScoreboard(browser, url, kit) {
  const {check} = kit;
  const page = await newPage(browser, devices.desktop);
  await page.goto(url + '#watch=7');
  await waitFor(page, 'window.pinwheelRecord && pinwheelRecord.runs === 1', 30000, 'the game').catch(() => null);
  const said = await page.evaluate('[document.getElementById("notice").textContent, ' +
                                   'document.getElementById("hint").textContent, location.hash]');
  check(said[0] === 'Not watched: entry 7: the scoreboard cannot be reached.' && !said[1].startsWith('Watching') &&
            said[2] === '',
        'without a scoreboard a #watch= link is said in one line, and the game plays: ' + JSON.stringify(said));
  await moments.waitForPreludeKeyWaits(page, 1, 60000, 'the logo\'s key wait');
  await page.evaluate('PinwheelPage.program.endRun()');
  await waitFor(page, 'pinwheelRecord.ended && !document.getElementById("ended").hidden', 10000, 'the end');
  const shown = await controlBoxes(page, endControls);
  check(!shown['send-game'].seen && !shown['open-scoreboard'].seen && shown['play-daily'].seen &&
            await page.$eval('#send-answer', (line) => line.getClientRects().length === 0),
        'without a scoreboard its controls are not shown: ' + JSON.stringify(shown));
  await page.close();
}

function needingTheScoreboard(scenario) {
  return async (browser, url, kit) => {
    const program = scoreboardProgram(kit.runner);
    if (!program) {
      kit.log('skipped: no build/scoreboard beside the runner (its libraries are missing; scripts/setup-machine.sh ' +
              'installs them)');
      return;
    }
    await scenario(browser, kit, program);
  };
}

module.exports = {
  sentAndWatched: needingTheScoreboard(sentAndWatched),
  dailyOnAPhone: needingTheScoreboard(dailyOnAPhone),
  withoutScoreboard,
};
