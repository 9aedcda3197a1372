// The page's figures for docs/figures.md: the sizes of what it loads, the time from loading to the
// logo, and a level-0 turn with no key pressed: its wall-clock length and the CPU share of the
// page's renderer process meanwhile. A measurement, not a test: it prints what it saw.
//
//   node page_figures.js PAGE_DIR

'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const {launch} = require('./cdp.js');

const pageDir = path.resolve(process.argv[2]);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// The time bar's column, and a row near its top and its bottom: a turn draws a grey progress
// line down the bar, and the next turn starts with the bar whole again.
const barX = 4, barTopY = 4, barBottomY = 99;
const barColour = '73,255,210';
const clockTicksPerSecond = 100;  // of /proc/PID/stat

function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://here').pathname;
    const file = path.join(folder, name === '/' ? 'index.html' : name);
    if (!fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    const type = file.endsWith('.wasm') ? 'application/wasm' : file.endsWith('.html') ? 'text/html' : 'text/javascript';
    response.writeHead(200, {'Content-Type': type});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function descendants(pid) {
  const all = fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name));
  const parents = new Map();
  for (const name of all) {
    try {
      const stat = fs.readFileSync('/proc/' + name + '/stat', 'utf8');
      parents.set(+name, +stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    } catch (error) {
      // gone
    }
  }
  const found = [];
  const visit = (parent) => {
    for (const [child, of] of parents) {
      if (of === parent) {
        found.push(child);
        visit(child);
      }
    }
  };
  visit(pid);
  return found;
}

// CPU seconds of each of the browser's processes: pid → [kind, seconds].
function cpuByProcess(browserPid) {
  const usage = new Map();
  for (const pid of [browserPid, ...descendants(browserPid)]) {
    try {
      const type = /--type=([a-z-]+)/.exec(fs.readFileSync('/proc/' + pid + '/cmdline', 'utf8'));
      usage.set(pid, [type ? type[1] : 'browser', cpuSeconds(pid)]);
    } catch (error) {
      // gone
    }
  }
  return usage;
}

function cpuSeconds(pid) {
  const stat = fs.readFileSync('/proc/' + pid + '/stat', 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (+fields[11] + +fields[12]) / clockTicksPerSecond;  // utime + stime
}

// The share of a core each kind of process used between two readings; of the renderers, the
// busiest (the page's own; an idle spare may run beside it).
function cpuShares(before, after, seconds) {
  const shares = {};
  for (const [pid, [kind, used]] of after) {
    if (!before.has(pid)) continue;
    const share = (used - before.get(pid)[1]) / seconds;
    shares[kind] = kind === 'renderer' ? Math.max(shares[kind] || 0, share) : (shares[kind] || 0) + share;
  }
  return shares;
}

async function main() {
  for (const name of ['pinwheel.wasm', 'pinwheel.js', 'pinwheel.data', 'index.html', 'speaker.wasm',
                      'speaker_worklet.js']) {
    const bytes = fs.readFileSync(path.join(pageDir, name));
    console.log(name + ': ' + bytes.length + ' bytes, ' + zlib.gzipSync(bytes, {level: 9}).length +
                ' gzipped');
  }
  const server = await serve(pageDir);
  const browser = launch(960, 752);
  const page = await browser.newPage(960, 752);
  await page.send('Performance.enable');
  await page.navigate('http://127.0.0.1:' + server.address().port + '/?clock=12:00:00.00');
  await page.waitFor('window.pinwheelRecord && pinwheelRecord.firstPictureAt !== null', 60000);
  const timing = await page.evaluate(
      '({logo: pinwheelRecord.firstPictureAt, loaded: performance.getEntriesByType("navigation")[0].loadEventEnd, ' +
      'origin: pinwheelRecord.originMs})');
  console.log('page loaded ' + timing.loaded.toFixed(0) + ' ms, program started ' +
              timing.origin.toFixed(0) + ' ms, logo ' + timing.logo.toFixed(0) +
              ' ms after the start of navigation');
  await page.waitFor('pinwheelRecord.tonesScheduled >= 2', 60000);
  await sleep(1000);
  await page.press({key: ' ', code: 'Space', keyCode: 32, text: ' '});
  await sleep(1500);
  await page.press({key: ' ', code: 'Space', keyCode: 32, text: ' '});
  const bar = (y) => page.evaluate('pinwheelPage.pixel(' + barX + ', ' + y + ').join(",")');
  // Turns: a start when the bar is whole again (top, middle and bottom in the bar's colour),
  // an end when the progress line reaches its bottom.
  let turnStart = null;
  const turns = [];
  const until = Date.now() + 120000;
  while (turns.length < 2 && Date.now() < until) {
    const top = await bar(barTopY), middle = await bar(50), bottom = await bar(barBottomY);
    if (turnStart === null && top === barColour && middle === barColour && bottom === barColour) {
      const metrics = await page.send('Performance.getMetrics');
      turnStart = {wall: Date.now(), cpu: cpuByProcess(browser.child.pid),
                   task: metrics.metrics.find((m) => m.name === 'TaskDuration').value};
    } else if (turnStart !== null && bottom !== barColour) {
      const metrics = await page.send('Performance.getMetrics');
      const wall = (Date.now() - turnStart.wall) / 1000;
      turns.push({wall, cpu: cpuShares(turnStart.cpu, cpuByProcess(browser.child.pid), wall),
                  task: (metrics.metrics.find((m) => m.name === 'TaskDuration').value - turnStart.task) / wall});
      turnStart = null;
    }
    await sleep(20);
  }
  for (const turn of turns) {
    const shares = Object.entries(turn.cpu).map(([kind, share]) => kind + ' ' + (100 * share).toFixed(1) + ' %');
    console.log('turn: ' + turn.wall.toFixed(2) + ' s; CPU, in % of a core: ' + shares.join(', ') +
                '; the page\'s main thread busy ' + (100 * turn.task).toFixed(1) + ' %');
  }
  await browser.close();
  server.close();
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
