// The scoreboard's API as the page uses it (docs/scoreboard.md): the server that serves the page
// answers under /api/ at the page's own origin. Whether one answers at all; a game's recording
// sent, and its verdict, polled while it is pending; the all-time and a day's tables; an
// accepted entry's recording. Every answer is JSON; a fault of the network or of the server is
// told as `unreachable`.

'use strict';
window.PinwheelPage = window.PinwheelPage || {};

PinwheelPage.scoreboardApi = (() => {
  const base = new URL('/api/', window.location.href);
  // A scoreboard that has not answered in this long is taken for none.
  const probeMs = 5000;
  // A request that has not been answered in this long has failed; a submission is answered
  // within about 2 s (the server waits that long for its verdict).
  const requestMs = 20000;
  // A pending submission is asked after again this often, for at most this long.
  const pollMs = 1000, longestPollMs = 10 * 60 * 1000;
  const tableLength = 100;

  class Unreachable extends Error {}

  // The answer's status and its JSON body (null where it has none), or Unreachable.
  async function ask(path, options = {}, timeoutMs = requestMs) {
    let response;
    try {
      response = await fetch(new URL(path, base), Object.assign({cache: 'no-store', signal: AbortSignal.timeout(timeoutMs)},
                                                                 options));
    } catch (error) {
      throw new Unreachable(String(error));
    }
    const type = response.headers.get('Content-Type') || '';
    if (!type.startsWith('application/json')) {
      if (response.ok) throw new Unreachable('not the scoreboard: ' + type);
      return {status: response.status, body: null};
    }
    try {
      return {status: response.status, body: await response.json()};
    } catch (error) {
      throw new Unreachable('an answer that is not JSON');
    }
  }

  // Whether a scoreboard answers at the page's origin (a page served by web/serve, or offline,
  // has none).
  async function available() {
    try {
      const {status, body} = await ask('scores?limit=1', {}, probeMs);
      return status === 200 && Array.isArray(body);
    } catch (error) {
      return false;
    }
  }

  // The entries of the all-time table (`day` null) or of a day's ("YYYY-MM-DD"), in rank order.
  async function scores(day) {
    const query = day ? 'scores?daily=' + encodeURIComponent(day) + '&limit=' + tableLength
                      : 'scores?limit=' + tableLength;
    const {status, body} = await ask(query);
    if (status !== 200 || !Array.isArray(body)) throw new Unreachable('the table was not answered: ' + status);
    return body;
  }

  // An accepted entry's recording, its bytes; or {error} where the server has none.
  async function recording(id) {
    let response;
    try {
      response = await fetch(new URL('recordings/' + encodeURIComponent(id), base),
                             {signal: AbortSignal.timeout(requestMs)});
    } catch (error) {
      throw new Unreachable(String(error));
    }
    if (response.ok) return {bytes: new Uint8Array(await response.arrayBuffer())};
    const answer = await response.json().catch(() => null);
    if (answer && typeof answer.error === 'string') return {error: answer.error};
    throw new Unreachable('the recording was not answered: ' + response.status);
  }

  // A verdict as the page tells it: {state: 'accepted', entry}, {state: 'refused', error},
  // {state: 'pending', id}, {state: 'again', error} (a refusal that a later try may not meet:
  // the rate), {state: 'unreachable'}; while following, {state: 'late', id} too.
  function verdictOf(status, body) {
    if (!body || typeof body !== 'object') return {state: 'unreachable'};
    if (body.status === 'accepted') return {state: 'accepted', entry: body};
    if (body.status === 'pending') return {state: 'pending', id: body.id};
    if (status === 429) return {state: 'again', error: String(body.error)};
    if (typeof body.error === 'string' && status >= 400 && status < 500) {
      return {state: 'refused', error: body.error};
    }
    return {state: 'unreachable'};
  }

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  // Asks after submission `id` until it is no longer pending; `told` hears each answer.
  async function follow(id, told) {
    const until = Date.now() + longestPollMs;
    for (;;) {
      await sleep(pollMs);
      let verdict;
      try {
        const {status, body} = await ask('submissions/' + encodeURIComponent(id));
        verdict = verdictOf(status, body);
      } catch (error) {
        verdict = {state: 'pending', id};  // the network comes and goes: asked again
      }
      if (verdict.state !== 'pending') {
        told(verdict);
        return;
      }
      if (Date.now() > until) {
        told({state: 'late', id});
        return;
      }
    }
  }

  // Sends a game's recording (`bytes`), with `name` for a game that asked for none (null
  // otherwise); `told` hears each answer, the last one the verdict. A game sent before is
  // followed to the verdict it had.
  async function send(bytes, name, told) {
    const query = name === null ? 'recordings' : 'recordings?name=' + encodeURIComponent(name);
    let answer;
    try {
      answer = await ask(query, {method: 'POST', body: bytes, headers: {'Content-Type': 'application/octet-stream'}});
    } catch (error) {
      told({state: 'unreachable'});
      return;
    }
    const {status, body} = answer;
    if (status === 409 && body && body.id !== undefined) {
      told({state: 'sent-before', id: body.id});
      await follow(body.id, (earlier) => told(Object.assign(earlier, {before: true})));
      return;
    }
    const verdict = verdictOf(status, body);
    told(verdict);
    if (verdict.state === 'pending') await follow(verdict.id, told);
  }

  // The player's calendar day, "YYYY-MM-DD": the day of a daily game started now.
  function today() {
    const now = new Date();
    const two = (number) => String(number).padStart(2, '0');
    return now.getFullYear() + '-' + two(now.getMonth() + 1) + '-' + two(now.getDate());
  }

  return {available, scores, recording, send, today};
})();
