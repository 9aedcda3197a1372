// What the browser test and the page's figures share: Debian's Chromium started headless by
// puppeteer-core (no browser of its own is downloaded), a local server for the built page that
// can be switched off, devices to emulate, and keys as a keyboard sends them.

'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');

// A headless Chromium that does nothing on its own: no network of its own, no updates.
async function launch() {
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync',
                '--autoplay-policy=no-user-gesture-required', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    pipe: true,
    args,
    defaultViewport: null,
  });
}

// The devices the page is tried on. On the desktop the picture takes 960 × 720, its pixels three
// times as large, above the bar of the hint and the page's buttons.
const devices = {
  desktop: {width: 960, height: 768, deviceScaleFactor: 1, isMobile: false, hasTouch: false},
  phone: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  phoneLandscape: {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
                   isLandscape: true},
  tablet: {width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
           isLandscape: true},
  tabletPortrait: {width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true, hasTouch: true},
  // The narrowest phones, upright.
  smallPhone: {width: 320, height: 568, deviceScaleFactor: 2, isMobile: true, hasTouch: true},
};

// A new page (tab) of `browser` or of one of its contexts, emulating `device`, with its console
// and uncaught exceptions kept in `page.consoleLines`. The page takes itself for focused, as a
// page a player looks at is: pages of several contexts run side by side, each in a window of
// its own, and only one of those could have the focus.
async function newPage(browser, device) {
  const page = await browser.newPage();
  await page.setViewport(device);
  page.consoleLines = [];
  page.on('console', (message) => page.consoleLines.push(message.text()));
  page.on('pageerror', (error) => page.consoleLines.push('exception: ' + error.message));
  page.cdp = await page.createCDPSession();
  await page.cdp.send('Emulation.setFocusEmulationEnabled', {enabled: true});
  return page;
}

// Another tab over the page, which hides it, as a player's other tab does; the page loses its
// taking itself for focused meanwhile. `shown` closes the tab and brings the page back.
async function hideBehindTab(page) {
  await page.cdp.send('Emulation.setFocusEmulationEnabled', {enabled: false});
  const other = await page.browserContext().newPage();
  return {
    shown: async () => {
      await other.close();
      await page.bringToFront();
      await page.cdp.send('Emulation.setFocusEmulationEnabled', {enabled: true});
    },
  };
}

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.css': 'text/css', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
               '.data': 'application/octet-stream'};

// Serves `folder` on 127.0.0.1 at `port` (0: a port of its own). `off()` closes it and every
// connection, as a network that goes away; `requests` names every path asked for.
function serve(folder, port = 0) {
  folder = path.resolve(folder);
  const sockets = new Set();
  const requests = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://here').pathname);
    requests.push(name);
    const file = path.join(folder, name === '/' ? 'index.html' : name);
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                             'Cache-Control': 'no-store'});
    fs.createReadStream(file).pipe(response);
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => {
    resolve({
      url: 'http://127.0.0.1:' + server.address().port + '/',
      requests,
      off: () => new Promise((done) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => done());
      }),
    });
  }));
}

// One key down and up as a keyboard sends it: `key` and `code` as the page sees them, the text
// it types, the modifiers (1 Alt, 2 Ctrl, 8 Shift).
async function press(page, key) {
  const common = {key: key.key, code: key.code, windowsVirtualKeyCode: key.keyCode,
                  nativeVirtualKeyCode: key.keyCode, modifiers: key.modifiers || 0};
  const down = Object.assign({type: key.text ? 'keyDown' : 'rawKeyDown'}, common);
  if (key.text) down.text = down.unmodifiedText = key.text;
  await page.cdp.send('Input.dispatchKeyEvent', down);
  await page.cdp.send('Input.dispatchKeyEvent', Object.assign({type: 'keyUp'}, common));
}

// The key that types `character` on a US keyboard, Shift held for capitals and the shifted marks.
function characterKey(character) {
  const shift = 8;
  const codes = {'<': ['Comma', 188, shift], '>': ['Period', 190, shift], '\'': ['Quote', 222, 0],
                 '-': ['Minus', 189, 0]};
  if (codes[character]) {
    const [code, keyCode, modifiers] = codes[character];
    return {key: character, code, keyCode, text: character, modifiers};
  }
  return {key: character, code: 'Key' + character.toUpperCase(), keyCode: character.toUpperCase().charCodeAt(0),
          text: character, modifiers: character === character.toUpperCase() ? shift : 0};
}

const keys = {
  Space: {key: ' ', code: 'Space', keyCode: 32, text: ' '},
  Enter: {key: 'Enter', code: 'Enter', keyCode: 13, text: '\r'},
  Right: {key: 'ArrowRight', code: 'ArrowRight', keyCode: 39},
  Left: {key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 37},
  Down: {key: 'ArrowDown', code: 'ArrowDown', keyCode: 40},
};

// Until `expression` (evaluated in the page every 20 ms) is true. An expression that throws has
// not come true yet: before the page's program has loaded, its record and the page's calls are
// not there. (Puppeteer's poller gives up for good where its first evaluation throws, and the
// wait then lasted its whole time whatever the page did meanwhile, as on a slow host, where the
// program loads after the page.) A wait that times out says what the expression gives then.
async function waitFor(page, expression, timeoutMs, what) {
  const guarded = (expression) => 'Promise.resolve().then(() => (' + expression + '))';
  try {
    return await page.waitForFunction(guarded(expression) + '.catch(() => false)',
                                      {timeout: timeoutMs, polling: 20});
  } catch (error) {
    const now = await page.evaluate(guarded(expression) + '.then((value) => "gives " + value, ' +
                                    '(thrown) => "throws " + thrown)')
                    .catch((failed) => 'cannot be evaluated: ' + failed.message);
    throw new Error('timed out waiting for ' + (what || expression) + ' (it ' + now + ')');
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The file `name` of the page's kept folder as the browser's storage holds it (what the next
// visit reads; the page stores it in the background after the program wrote it), or null.
function storedFile(page, name) {
  return page.evaluate((name) => new Promise((resolve) => {
    const open = indexedDB.open('/saved');
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        db.close();
        resolve(null);
        return;
      }
      const read = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/saved/' + name);
      read.onsuccess = () => {
        db.close();
        const entry = read.result;
        resolve(entry && entry.contents ? new TextDecoder().decode(entry.contents) : null);
      };
      read.onerror = () => {
        db.close();
        resolve(null);
      };
    };
  }), name);
}

// Until the browser's storage holds `text` as the file `name` (or the time is up); answers what
// it holds then.
async function waitForStored(page, name, text, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const stored = await storedFile(page, name);
    if (stored === text || Date.now() > until) return stored;
    await sleep(100);
  }
}

module.exports = {launch, devices, newPage, hideBehindTab, serve, press, characterKey, keys, waitFor, sleep, storedFile,
                  waitForStored};
