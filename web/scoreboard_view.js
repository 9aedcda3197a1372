// The Scoreboard view: the all-time table and the day's daily games, each entry with Watch, which
// plays its recording in the page as a dropped recording is watched. A link to the page with
// #watch=ID opens it watching that entry (the first run is held back until its recording is
// fetched), and while an entry is watched the page's address is that link, to share the game.
// Where no scoreboard answers at the page's origin, its controls are not shown. Names and errors
// from the server are set as text, never as markup.

'use strict';
window.PinwheelPage = window.PinwheelPage || {};

PinwheelPage.scoreboardView = (() => {
  // The parts of the page behind the view, which take nothing while it is open.
  const behind = ['stage', 'hint-box', 'page-buttons', 'pad', 'actions'];
  const watchLink = /^#watch=([0-9]{1,18})$/;
  let page = null;
  let table = 'all';
  // The entry the player's last game became, marked in the tables.
  let yours = null;
  // Each request of a table is numbered: an answer that comes after a later request is dropped.
  let asked = 0;
  // The entry being watched, whose link the address shows; the one whose run comes next; whether
  // an entry's recording is being fetched.
  let watched = null, entryNext = null, fetching = false;
  const element = (id) => document.getElementById(id);
  const api = () => PinwheelPage.scoreboardApi;

  function status(text) {
    element('scoreboard-status').textContent = text;
  }

  // "paused 2× (14 s)" and the like, where the entry tells of pauses or of the host's stalls.
  function interruptions(entry) {
    const notes = [];
    for (const [field, words] of [['pauses', 'paused'], ['stalls', 'stalled']]) {
      const told = entry[field];
      if (told && told.count > 0) {
        const seconds = +told.seconds;
        const length = seconds >= 10 ? seconds.toFixed(0) : seconds.toFixed(1);
        notes.push(words + ' ' + told.count + '× (' + length + ' s)');
      }
    }
    return notes.join(', ');
  }

  function part(tag, className, text) {
    const made = document.createElement(tag);
    made.className = className;
    made.textContent = text;
    return made;
  }

  function entryItem(entry) {
    const item = document.createElement('li');
    item.className = 'entry';
    item.dataset.id = entry.id;
    if (String(entry.id) === yours) {
      item.classList.add('yours');
      item.setAttribute('aria-current', 'true');
    }
    const named = typeof entry.name === 'string' && entry.name !== '';
    const text = part('div', 'entry-text', '');
    text.append(part('span', 'entry-name' + (named ? '' : ' no-name'), named ? entry.name : 'no name'));
    const facts = [entry.score + ' at level ' + entry.level, entry.date];
    if (entry.daily && table === 'all') facts.push('daily game');
    text.append(part('span', 'entry-facts', facts.join(' · ')));
    const note = interruptions(entry);
    if (note) text.append(part('span', 'entry-note', note));
    const watch = part('button', 'entry-watch', 'Watch');
    watch.type = 'button';
    watch.setAttribute('aria-label', 'Watch the game of rank ' + entry.rank + ', ' + (named ? entry.name : 'no name') +
                       ', ' + entry.score);
    watch.addEventListener('click', () => watchEntry(entry.id, status));
    item.append(part('span', 'entry-rank', String(entry.rank)), text, watch);
    return item;
  }

  async function show(which) {
    table = which;
    element('scores-all').setAttribute('aria-pressed', String(which === 'all'));
    element('scores-today').setAttribute('aria-pressed', String(which === 'today'));
    const day = which === 'today' ? api().today() : null;
    const request = ++asked;
    status(day ? 'The daily games of ' + day + '…' : 'The all-time table…');
    let entries;
    try {
      entries = await api().scores(day);
    } catch (error) {
      if (request === asked) status('The scoreboard cannot be reached; try again later.');
      return;
    }
    if (request !== asked) return;
    element('scoreboard-entries').replaceChildren(...entries.map(entryItem));
    const title = day ? 'The daily games of ' + day : 'All time';
    status(entries.length === 0 ? title + ': no entry yet.'
                                : title + ': ' + entries.length + (entries.length === 1 ? ' entry.' : ' entries.'));
  }

  function open() {
    element('scoreboard-entries').replaceChildren();
    element('scoreboard').hidden = false;
    for (const id of behind) element(id).inert = true;
    show(table);
    element(table === 'all' ? 'scores-all' : 'scores-today').focus({preventScroll: true});
  }

  function close() {
    if (element('scoreboard').hidden) return;
    element('scoreboard').hidden = true;
    for (const id of behind) element(id).inert = false;
    if (!element('ended').hidden) element('open-scoreboard').focus({preventScroll: true});
  }

  // The address while an entry is watched is its link; otherwise the page's own.
  function showAddress(id) {
    const address = window.location.pathname + window.location.search + (id === null ? '' : '#watch=' + id);
    history.replaceState(history.state, '', address);
  }

  // Until the program can take a recording to watch (its first run may be held back for it).
  function programReady() {
    if (PinwheelPage.program.canCheckRecordings()) return Promise.resolve();
    return new Promise((resolve) => window.addEventListener('pinwheel-program-ready', resolve, {once: true}));
  }

  // Fetches entry `id`'s recording and watches it; `say` tells the player how that goes, and why
  // it is not watched where it cannot be (a first run held back for it is then a game).
  async function watchEntry(entryId, say) {
    const id = String(entryId);
    if (fetching) return;
    fetching = true;
    say('The game of entry ' + id + ' of the scoreboard…');
    const [got] = await Promise.all([
      api().recording(id).catch(() => ({error: 'the scoreboard cannot be reached'})), programReady()]);
    fetching = false;
    let problem = got.error ? 'entry ' + id + ': ' + got.error + '.' : '';
    if (!problem) {
      entryNext = id;
      problem = PinwheelPage.recordings.watchBytes(got.bytes, 'entry ' + id);
    }
    if (problem) {
      entryNext = null;
      say('Not watched: ' + problem);
      showAddress(watched);
      page.releaseFirstRun();
      return;
    }
    say('');
  }

  // Whether the address names an entry to watch first: then its recording is being fetched, and
  // the program is to wait for it.
  function watchesLinkFirst() {
    const link = watchLink.exec(window.location.hash);
    if (link) watchEntry(link[1], PinwheelPage.recordings.notice);
    return Boolean(link);
  }

  // The player's last game became entry `id`.
  function accepted(id) {
    yours = String(id);
    if (!element('scoreboard').hidden) show(table);
  }

  function setUp(thePage) {
    page = thePage;
    element('open-scoreboard').addEventListener('click', open);
    element('scoreboard-close').addEventListener('click', close);
    element('scores-all').addEventListener('click', () => show('all'));
    element('scores-today').addEventListener('click', () => show('today'));
    element('scoreboard').addEventListener('keydown', (event) => {
      if (event.key === 'Escape') close();
    });
    // A link followed from within the page (the address's #watch= changed by hand).
    window.addEventListener('hashchange', () => {
      const link = watchLink.exec(window.location.hash);
      if (link && link[1] !== watched) watchEntry(link[1], PinwheelPage.recordings.notice);
    });
    // An entry's run shows its link in the address; any other run the page's own address.
    window.addEventListener('pinwheel-next-run', (event) => {
      close();
      watched = event.detail.run === 'watch' ? entryNext : null;
      entryNext = null;
      showAddress(watched);
    });
    api().available().then((answers) => document.body.classList.toggle('has-scoreboard', answers));
  }

  return {setUp, watchesLinkFirst, accepted};
})();
