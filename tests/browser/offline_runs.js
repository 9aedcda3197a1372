// The page as an installed, offline game: Chromium finds it installable, its favicon loads, and
// after one visit it loads and plays with the network gone; after a rebuild with a changed file,
// the page serves the new one. It runs on a copy of the page, at an address of its own.

'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {devices, newPage, serve, waitFor, sleep} = require('./browser.js');
const moments = require('./page_moments.js');

const serviceWorkerScript = path.join(__dirname, '..', '..', 'web', 'write_service_worker.cmake');
const serviceWorkerTemplate = path.join(__dirname, '..', '..', 'web', 'service_worker.js.in');

async function installability(page, check) {
  const {installabilityErrors} = await page.cdp.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0,
        'Chromium reports no installability errors (' + JSON.stringify(installabilityErrors) + ')');
  const icon = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="icon"]');
    const response = await fetch(link.href, {cache: 'no-store'});
    const image = new Image();
    image.src = URL.createObjectURL(await response.blob());
    await image.decode();
    return {status: response.status, type: response.headers.get('content-type'), width: image.naturalWidth};
  });
  check(icon.status === 200 && icon.type === 'image/png' && icon.width === 32,
        'the favicon loads (' + JSON.stringify(icon) + ')');
}

// Until the page's service worker controls it and its cache is filled.
async function kept(page) {
  await waitFor(page, 'navigator.serviceWorker.controller !== null', 30000, 'the service worker');
  return page.evaluate(async () => {
    const names = (await caches.keys()).filter((name) => name.startsWith('pinwheel-'));
    const cache = await caches.open(names[0]);
    return {names, paths: (await cache.keys()).map((request) => new URL(request.url).pathname).sort()};
  });
}

// From the logo's key wait to a turn, by taps on the picture.
async function plays(page) {
  await waitFor(page, 'window.pinwheelRecord', 60000, 'the page');
  await moments.waitForPreludeKeyWaits(page, 1, 60000, 'the logo');
  const canvas = await (await page.$('#canvas')).boundingBox();
  const tapPicture = () => page.touchscreen.tap(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
  await tapPicture();
  await moments.waitForPreludeKeyWaits(page, 2, 30000, 'the title picture');
  await tapPicture();
  await moments.waitForGame(page);
  // A turn runs: the time bar is drawn and the game waits for nothing.
  return page.evaluate('pinwheelPage.pixel(4, 99).join(",") === "73,255,210" && ' +
                       'pinwheelRecord.waits.at(-1).program === "game"');
}

async function offline(browser, pageDir, context) {
  const {check, outDir} = context;
  const copy = fs.mkdtempSync(path.join(outDir, 'offline-page-'));
  fs.cpSync(pageDir, copy, {recursive: true});
  let server = await serve(copy);
  const port = new URL(server.url).port;
  const page = await newPage(browser, devices.phone);
  await page.goto(server.url);
  await installability(page, check);
  const cache = await kept(page);
  // Every file but the worker itself, and the page's address.
  const files = fs.readdirSync(copy, {recursive: true})
                    .filter((name) => fs.statSync(path.join(copy, name)).isFile() && name !== 'service_worker.js')
                    .map((name) => '/' + name.split(path.sep).join('/'));
  const wanted = ['/', ...files].sort();
  check(cache.names.length === 1 && JSON.stringify(cache.paths) === JSON.stringify(wanted),
        'the service worker keeps every file of the page in one cache (' + cache.paths.length + ' kept: ' +
            cache.paths.join(' ') + ')');

  await server.off();
  await page.setOfflineMode(true);
  await page.reload();
  check(await plays(page), 'with the network gone (the server shut), a reload shows the logo and the game plays');
  await page.setOfflineMode(false);

  // A rebuild with a changed file: the page's worker is written anew from the changed files.
  const marker = '/* rebuilt ' + Date.now() + ' */';
  fs.appendFileSync(path.join(copy, 'page.css'), marker + '\n');
  execFileSync('cmake', ['-DPAGE_FOLDER=' + copy, '-DTEMPLATE=' + serviceWorkerTemplate, '-P', serviceWorkerScript]);
  server = await serve(copy, +port);
  // The reload finds the new worker, which fills its own cache whole (the page's files, the
  // program's megabyte among them: seconds on a slow host) while the old one still serves the
  // page, then drops the old cache and takes the page over: until then there are two caches.
  const reloaded = Date.now();
  await page.reload();
  const rebuilt = () => page.evaluate(async (old, text) => {
    const names = (await caches.keys()).filter((name) => name.startsWith('pinwheel-'));
    const kept = names.length === 1 ? await (await caches.open(names[0])).match('page.css') : null;
    const state = {
      names,
      controlled: navigator.serviceWorker.controller !== null,
      served: (await (await fetch('page.css')).text()).includes(text),
      kept: kept !== null && (await kept.text()).includes(text),
    };
    state.taken = state.names.length === 1 && state.names[0] !== old && state.controlled && state.served && state.kept;
    return state;
  }, cache.names[0], marker);
  let taken = await rebuilt();
  for (const until = Date.now() + 60000; !taken.taken && Date.now() < until; taken = await rebuilt()) await sleep(200);
  check(taken.taken,
        'after a rebuild with a changed file the page serves the new one, from a new cache alone, ' +
            ((Date.now() - reloaded) / 1000).toFixed(1) + ' s after the reload (' + JSON.stringify(taken) + ')');
  await page.close();
  await server.off();
  fs.rmSync(copy, {recursive: true, force: true});
}

module.exports = {offline};
