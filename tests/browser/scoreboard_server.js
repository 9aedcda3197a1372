// The scoreboard server for the browser test: build/scoreboard (beside the headless runner) on a
// free loopback port with a fresh SQLite store, serving the built page; and a --verify-only
// worker on such a store. Where the scoreboard is not built (its libraries missing) there is none.

'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const path = require('path');

// The built scoreboard beside the runner, or null.
function scoreboardProgram(runner) {
  const program = path.join(path.dirname(runner), 'scoreboard');
  return fs.existsSync(program) ? program : null;
}

function common(kit, db) {
  return ['--db', 'sqlite:' + db, '--runner', kit.runner, '--data', kit.dataDir];
}

// Ends a child, SIGTERM first (the server finishes what it is at), and waits for it.
function stopper(child) {
  return () => new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) {
      resolve();
      return;
    }
    const kill = setTimeout(() => child.kill('SIGKILL'), 10000);
    child.once('exit', () => {
      clearTimeout(kill);
      resolve();
    });
    child.kill('SIGTERM');
  });
}

// Starts the server with `workers` verifiers (0: none, a --verify-only worker verifies); answers
// {url, db, stop, said} once its first line names the address, `said()` what it wrote on stderr.
function startScoreboard(program, kit, workers) {
  const db = path.join(kit.work, 'scoreboard-' + workers + '.sqlite');
  const child = spawn(program, [...common(kit, db), '--listen', '127.0.0.1:0', '--page', kit.pageDir, '--rate', '0',
                                '--workers', String(workers)], {stdio: ['ignore', 'pipe', 'pipe']});
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  return new Promise((resolve, reject) => {
    let stdout = '';
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      const address = /serving (http:\/\/127\.0\.0\.1:\d+\/)/.exec(stdout);
      if (address) resolve({url: address[1], db, stop: stopper(child), said: () => stderr});
    });
    child.once('exit', (status) => reject(new Error('the scoreboard ended with status ' + status + ': ' + stderr)));
  });
}

// A worker that only verifies what the store at `db` holds.
function verifyOnly(program, kit, db) {
  const child = spawn(program, [...common(kit, db), '--verify-only', '--workers', '1'],
                      {stdio: ['ignore', 'ignore', 'inherit']});
  return {stop: stopper(child)};
}

module.exports = {scoreboardProgram, startScoreboard, verifyOnly};
