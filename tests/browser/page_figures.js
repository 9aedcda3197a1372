// The page's figures for docs/figures.md: the sizes of what it loads, the time from loading to the
// logo, and the CPU that all of Chromium's processes together use (the browser, the GPU process
// that composites, the page's renderer, the helpers) resting on the title picture's wait for the
// space bar and during a level-0 turn with no key pressed. A measurement, not a test: it prints
// what it saw. Given several page folders (today's page and an older build, say), it measures
// them in turn in one run, each in a browser of its own.
//
//   node page_figures.js PAGE_DIR [PAGE_DIR...]

'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {launch, devices, newPage, serve, press, keys, waitFor, sleep} = require('./browser.js');

// The time bar's column, and a row near its top and its bottom: a turn draws a grey progress
// line down the bar, and the next turn starts with the bar whole again.
const barX = 4, barTopY = 4, barBottomY = 99;
const barColour = '73,255,210';
const clockTicksPerSecond = 100;  // of /proc/PID/stat
const restMeasureMs = 10000;
// A level-0 turn lasts about 19 s.
const turnMeasureMs = 15000;

function descendants(pid) {
  const parents = new Map();
  for (const name of fs.readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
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

function cpuSeconds(pid) {
  const stat = fs.readFileSync('/proc/' + pid + '/stat', 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (+fields[11] + +fields[12]) / clockTicksPerSecond;  // utime + stime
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

// The share of a core each kind of process used between two readings, and all of them together.
function cpuShares(before, after, seconds) {
  const shares = {all: 0};
  for (const [pid, [kind, used]] of after) {
    const share = (used - (before.has(pid) ? before.get(pid)[1] : 0)) / seconds;
    shares[kind] = (shares[kind] || 0) + share;
    shares.all += share;
  }
  return shares;
}

function describe(shares) {
  const order = ['all', 'renderer', 'gpu-process', 'browser', 'utility', 'zygote'];
  const kinds = Object.keys(shares).sort((a, b) => order.indexOf(a) - order.indexOf(b));
  return kinds.map((kind) => kind + ' ' + (100 * shares[kind]).toFixed(1) + ' %').join(', ');
}

async function measure(pageDir) {
  console.log('== ' + pageDir);
  for (const name of fs.readdirSync(pageDir).filter((entry) => /\.(wasm|js|data|html|css)$/.test(entry)).sort()) {
    const bytes = fs.readFileSync(path.join(pageDir, name));
    console.log(name + ': ' + bytes.length + ' bytes, ' + zlib.gzipSync(bytes, {level: 9}).length + ' gzipped');
  }
  const server = await serve(pageDir);
  const browser = await launch();
  const pid = browser.process().pid;
  const page = await newPage(browser, devices.desktop);
  const metrics = async () => (await page.cdp.send('Performance.getMetrics')).metrics
                                  .find((metric) => metric.name === 'TaskDuration').value;
  await page.cdp.send('Performance.enable');
  await page.goto(server.url + '?clock=12:00:00.00');
  await waitFor(page, 'window.pinwheelRecord && pinwheelRecord.firstPictureAt !== null', 60000);
  const timing = await page.evaluate(
      '({logo: pinwheelRecord.firstPictureAt, loaded: performance.getEntriesByType("navigation")[0].loadEventEnd, ' +
      'origin: pinwheelRecord.originMs})');
  console.log('page loaded ' + timing.loaded.toFixed(0) + ' ms, program started ' + timing.origin.toFixed(0) +
              ' ms, logo ' + timing.logo.toFixed(0) + ' ms after the start of navigation');
  await waitFor(page, 'pinwheelRecord.tonesScheduled >= 2', 60000);
  await sleep(1000);
  await press(page, keys.Space);
  await sleep(3000);  // the title picture drawn, its wait begun
  const restStart = {wall: Date.now(), cpu: cpuByProcess(pid), task: await metrics()};
  await sleep(restMeasureMs);
  const restWall = (Date.now() - restStart.wall) / 1000;
  console.log('resting on the title picture (' + restWall.toFixed(1) + ' s): CPU, in % of a core: ' +
              describe(cpuShares(restStart.cpu, cpuByProcess(pid), restWall)) + '; the page\'s main thread busy ' +
              (100 * (await metrics() - restStart.task) / restWall).toFixed(1) + ' %');
  await press(page, keys.Space);
  // Two turns, each measured over its first `turnMeasureMs` with no word to the page meanwhile
  // (a look at the page is work of its renderer and the browser's): from the moment the time
  // bar is whole again (top, middle and bottom in the bar's colour) after its progress line
  // reached the bottom; the bar's bottom must still be whole at the end.
  const bar = (y) => page.evaluate('pinwheelPage.pixel(' + barX + ', ' + y + ').join(",")');
  for (let turn = 0; turn < 2; turn++) {
    await waitFor(page, 'pinwheelPage.pixel(' + barX + ', ' + barBottomY + ').join(",") !== "' + barColour + '"',
                  60000, 'the end of a turn');
    await waitFor(page, '[' + [barTopY, 50, barBottomY].map((y) => 'pinwheelPage.pixel(' + barX + ', ' + y +
                  ').join(",")').join(', ') + '].every((pixel) => pixel === "' + barColour + '")',
                  60000, 'the start of a turn');
    const start = {wall: Date.now(), cpu: cpuByProcess(pid), task: await metrics()};
    await sleep(turnMeasureMs);
    const wall = (Date.now() - start.wall) / 1000;
    const shares = cpuShares(start.cpu, cpuByProcess(pid), wall);
    const task = (await metrics() - start.task) / wall;
    const stillRuns = (await bar(barBottomY)) === barColour;
    console.log('turn' + (stillRuns ? '' : ' (ended before the measurement did!)') + ', ' + wall.toFixed(1) +
                ' s of it: CPU, in % of a core: ' + describe(shares) + '; the page\'s main thread busy ' +
                (100 * task).toFixed(1) + ' %');
  }
  await browser.close();
  await server.off();
}

async function main() {
  for (const pageDir of process.argv.slice(2)) await measure(path.resolve(pageDir));
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
