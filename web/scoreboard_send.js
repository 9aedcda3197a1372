// Send to the scoreboard, once a game has ended: the last live game's recording goes to the
// scoreboard, which replays it to prove its score. The name is the one typed in the game; where
// the game asked for none (its result did not enter the table), the page asks for one, held to
// the game's own rules for names by the scoreboard's own code (program_calls.js nameRefusal),
// and sends it with the game. The answer is said in one line under the end's buttons: accepted
// with its ranks, pending (the page asks again until the verdict), or refused with the server's
// error. Every text from the server is set as text, never as markup.

'use strict';
window.PinwheelPage = window.PinwheelPage || {};

PinwheelPage.scoreboardSend = (() => {
  // The name last given for the scoreboard, offered again next time.
  const nameKey = 'pinwheel-scoreboard-name';
  // The last live game that can be sent: {named}; `done` once the scoreboard has its
  // verdict (or keeps it), so that it is not sent again.
  let game = null;
  let sending = false;
  const element = (id) => document.getElementById(id);

  function say(text) {
    element('send-answer').textContent = text;
  }

  // Send is offered while there is a game to send and nothing is on its way; it keeps its place
  // otherwise, so that nothing beside it moves.
  function refresh() {
    const button = element('send-game');
    button.hidden = !game;
    button.disabled = !game || game.done || sending;
  }

  function sentence(text) {
    return /[.!?…]$/.test(text) ? text : text + '.';
  }

  // The verdict in one line.
  function verdictLine(verdict) {
    switch (verdict.state) {
      case 'accepted': {
        const entry = verdict.entry;
        const daily = entry.dailyRank ? ', rank ' + entry.dailyRank + ' of the day' : '';
        return 'Accepted: ' + entry.score + ' at level ' + entry.level + ', rank ' + entry.rank + ' of all time' +
               daily + '.';
      }
      case 'pending':
        return 'Sent: the scoreboard replays the game to prove its score…';
      case 'sent-before':
        return 'This game was sent before; its verdict…';
      case 'late':
        return 'Sent: the scoreboard has not replayed it yet; the Scoreboard will show it.';
      case 'refused':
        return 'Refused: ' + sentence(verdict.error);
      case 'again':
        return 'Not sent: ' + sentence(verdict.error) + ' Try again in a minute.';
      default:
        return 'The scoreboard cannot be reached; try again later.';
    }
  }

  function told(verdict) {
    const before = verdict.before ? 'Sent before. ' : '';
    say(before + verdictLine(verdict));
    if (['accepted', 'refused', 'late'].includes(verdict.state)) {
      game.done = true;
      sending = false;
    } else if (verdict.state === 'again' || verdict.state === 'unreachable') {
      sending = false;
    }
    if (verdict.state === 'accepted') PinwheelPage.scoreboardView.accepted(verdict.entry.id);
    refresh();
  }

  async function send(name) {
    const bytes = PinwheelPage.recordings.lastBytes();
    if (!bytes) {
      say('There is no recording of this game to send.');
      return;
    }
    sending = true;
    refresh();
    say('Sending the game to the scoreboard…');
    // Answers that come after the next game started are of a game gone.
    const sent = game;
    await PinwheelPage.scoreboardApi.send(bytes, name, (verdict) => {
      if (game === sent) told(verdict);
    });
  }

  function askName() {
    const field = element('send-name');
    let kept = '';
    try {
      kept = localStorage.getItem(nameKey) || '';
    } catch (error) {
      // storage refused: nothing offered
    }
    field.value = kept;
    element('send-ask-why').textContent = '';
    element('ended').hidden = true;
    element('send-ask').hidden = false;
    field.focus({preventScroll: true});
    field.select();
  }

  function closeAsk() {
    element('send-ask').hidden = true;
    element('ended').hidden = false;
    element('send-game').focus({preventScroll: true});
  }

  function nameGiven(event) {
    event.preventDefault();
    const name = element('send-name').value;
    const why = PinwheelPage.program.canCheckNames() ? PinwheelPage.program.nameRefusal(name) : '';
    if (why) {
      element('send-ask-why').textContent = 'Not sent: ' + sentence(why);
      return;
    }
    try {
      localStorage.setItem(nameKey, name);
    } catch (error) {
      // storage refused: the name is not offered next time
    }
    closeAsk();
    send(name);
  }

  function start() {
    if (!game || game.done || sending) return;
    if (game.named) {
      send(null);
    } else {
      askName();
    }
  }

  // A live game has ended: `sendable` where it reached its table, `named` where its name was
  // typed in it.
  function gameEnded(ended) {
    game = ended.sendable ? {named: ended.named, done: false} : null;
    sending = false;
    say('');
    refresh();
  }

  function setUp() {
    element('send-game').addEventListener('click', start);
    element('send-ask').addEventListener('submit', nameGiven);
    element('send-cancel').addEventListener('click', closeAsk);
    element('send-ask').addEventListener('keydown', (event) => {
      if (event.key === 'Escape') closeAsk();
    });
    // A new live game: the last one's recording is gone.
    window.addEventListener('pinwheel-next-run', (event) => {
      element('send-ask').hidden = true;
      if (event.detail.run === 'watch') return;
      game = null;
      sending = false;
      say('');
      refresh();
    });
    refresh();
  }

  return {setUp, gameEnded};
})();
