// The game's state in words for screen readers. The platform tells the page each row of the text
// the programs print on the graphics screen as it is shown (the window event pinwheel-text
// {row, text, program}); this reads the game's status line as its score and level and the
// high-score table as its ranks, and says what changed through a polite live region: once a burst
// of printing has settled (the status line counts up tile by tile as a line is cleared), and at
// most a line a second. The region keeps its last words until new ones come. Nothing of the
// picture changes.

'use strict';
window.PinwheelPage = window.PinwheelPage || {};

PinwheelPage.spoken = (() => {
  // Where the game prints, on its grid of 40 × 25 cells (rows and columns from 1): the status
  // line on row 2, the score in columns 31..36, a heart, the level in 38..39; a rank of the
  // table on rows 3, 8, 13, 18 and 23, "RANK" and the rank in columns 8..13, the name in 17..24,
  // the score in 26..31, a heart in 34 and the level in 35..36. A name typed longer than its
  // field runs on over the row.
  const rowCount = 25;
  const statusRow = 2;
  const status = {score: [31, 36], heart: 37, level: [38, 39]};
  const rankRows = [3, 8, 13, 18, 23];
  const rank = {word: [8, 12], rank: 13, name: [17, 24], score: [26, 31], heart: 34, level: [35, 36],
                rest: [17, 40]};
  const heart = '\u2665';
  // A burst of printing has settled after this long without a change; words wait no longer than
  // the longest wait for it to, and follow the last ones a second later at the soonest.
  const settleMs = 400, longestWaitMs = 2000, leastIntervalMs = 1000;

  let region = null, page = null;
  let rows = [];
  // What the screen last showed of the status line and of the table (kept when a clear takes
  // them away before they were said: the program's end clears the table at once after its last
  // key), and what was said of them in this run.
  let seen = {status: null, table: '', ranks: 0};
  let said = {status: null, table: '', tableSaid: false};
  let timer = 0, firstUnsaidAt = null, lastSaidAt = -Infinity;
  // What the program waits for, as the platform last said.
  let waiting = {program: 'game', wait: 'nothing'};

  function columns(text, [first, last]) {
    return text.slice(first - 1, last);
  }

  function number(text) {
    const trimmed = text.trim();
    return /^\d+$/.test(trimmed) ? +trimmed : null;
  }

  function statusLine() {
    const text = rows[statusRow - 1];
    const score = number(columns(text, status.score)), level = number(columns(text, status.level));
    return score !== null && level !== null && text[status.heart - 1] === heart ? {score, level} : null;
  }

  function rankLine(row) {
    const text = rows[row - 1];
    if (columns(text, rank.word) !== 'RANK ' || number(text[rank.rank - 1]) === null) return null;
    const at = text[rank.rank - 1];
    const score = number(columns(text, rank.score)), level = number(columns(text, rank.level));
    if (score !== null && level !== null && text[rank.heart - 1] === heart) {
      const name = columns(text, rank.name).trim();
      return at + ', ' + (name || 'no name') + ', ' + score + ', level ' + level;
    }
    // A long name typed over the rest of the row: the row as it stands.
    return at + ', ' + columns(text, rank.rest).replaceAll(heart, ' ').replace(/ +/g, ' ').trim();
  }

  // Nothing is said of the table while a name is typed into it: its words come with the name.
  function typingName() {
    return !page.state().ended && waiting.program === 'game' && waiting.wait === 'line';
  }

  // What the screen shows now, where it shows the status line or the table: the table as it is
  // drawn rank by rank, not as the screen's clear takes the ranks away again.
  function look() {
    const now = statusLine();
    if (now) seen.status = now;
    const ranks = rankRows.map(rankLine).filter((line) => line !== null);
    if (ranks.length > 0 && ranks.length >= seen.ranks && !typingName()) {
      seen.table = 'High scores: ' + ranks.join('; ') + '.';
      seen.ranks = ranks.length;
    }
  }

  function statusWords(now, before) {
    const gained = before && now.score > before.score ? ' (+' + (now.score - before.score) + ')' : '';
    const risen = before && now.level > before.level ? ', a level up' : '';
    return 'Score ' + now.score + gained + ', level ' + now.level + risen + '.';
  }

  function say() {
    clearTimeout(timer);
    timer = 0;
    firstUnsaidAt = null;
    const words = [];
    const now = seen.status;
    if (now && (!said.status || now.score !== said.status.score || now.level !== said.status.level)) {
      words.push(statusWords(now, said.status));
      said.status = now;
    }
    if (seen.table && seen.table !== said.table) {
      const end = said.tableSaid ? '' : now ? 'Game over with a score of ' + now.score + ' at level ' +
                                              now.level + '. ' : 'Game over. ';
      words.push(end + seen.table);
      said.table = seen.table;
      said.tableSaid = true;
    }
    if (words.length === 0) return;
    region.textContent = words.join(' ');
    lastSaidAt = performance.now();
  }

  function changed() {
    look();
    const now = performance.now();
    if (firstUnsaidAt === null) firstUnsaidAt = now;
    const due = Math.max(lastSaidAt + leastIntervalMs, Math.min(now + settleMs, firstUnsaidAt + longestWaitMs));
    clearTimeout(timer);
    timer = setTimeout(say, due - now);
  }

  // A new run prints on a screen of its own; the region keeps its words until new ones come.
  function newRun() {
    rows = Array.from({length: rowCount}, () => ' '.repeat(40));
    seen = {status: null, table: '', ranks: 0};
    said = {status: null, table: '', tableSaid: false};
    waiting = {program: 'game', wait: 'nothing'};
    clearTimeout(timer);
    timer = 0;
    firstUnsaidAt = null;
  }

  function setUp(pageCalls) {
    page = pageCalls;
    region = document.getElementById('spoken');
    newRun();
    window.addEventListener('pinwheel-text', (event) => {
      const {row, text, program} = event.detail;
      if (program !== 'game' || row < 1 || row > rowCount || rows[row - 1] === text) return;
      rows[row - 1] = text;
      changed();
    });
    // The table's words wait for the end of a name typed into it.
    window.addEventListener('pinwheel-waits', (event) => {
      waiting = event.detail;
      if (waiting.program === 'game' && waiting.wait !== 'line') changed();
    });
    window.addEventListener('pinwheel-next-run', newRun);
  }

  return {setUp};
})();
