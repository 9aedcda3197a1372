// A small client of the Chrome DevTools protocol over a pipe: starts headless Chromium with
// --remote-debugging-pipe (commands on its fd 3, answers on its fd 4, each ended by a NUL) and
// talks to one page. Needs nothing beyond node itself.

'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

class Browser {
  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.buffer = Buffer.alloc(0);
    child.stdio[4].on('data', (chunk) => this.receive(chunk));
  }

  receive(chunk) {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    let end;
    while ((end = this.buffer.indexOf(0)) >= 0) {
      const message = JSON.parse(this.buffer.subarray(0, end).toString('utf8'));
      this.buffer = this.buffer.subarray(end + 1);
      if (message.id && this.waiting.has(message.id)) {
        const {resolve, reject, method} = this.waiting.get(message.id);
        this.waiting.delete(message.id);
        if (message.error) {
          reject(new Error(method + ': ' + message.error.message));
        } else {
          resolve(message.result);
        }
      } else if (message.method) {
        for (const listener of this.listeners) listener(message);
      }
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.waiting.set(id, {resolve, reject, method}));
  }

  async newPage(width, height) {
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
    const page = new Page(this, sessionId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Emulation.setDeviceMetricsOverride',
                    {width, height, deviceScaleFactor: 1, mobile: false});
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]);
    } catch (error) {
      // the browser is going anyway
    }
    const exited = new Promise((resolve) => {
      if (this.child.exitCode !== null || this.child.signalCode !== null) resolve();
      this.child.on('exit', resolve);
    });
    // The browser and its helper processes, which it started in a process group of its own.
    try {
      process.kill(-this.child.pid, 'SIGKILL');
    } catch (error) {
      this.child.kill('SIGKILL');
    }
    await exited;
    for (let attempt = 0;; attempt++) {
      try {
        fs.rmSync(this.profile, {recursive: true, force: true});
        break;
      } catch (error) {
        if (attempt === 10) throw error;
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
    }
  }
}

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.consoleLines = [];
    browser.listeners.push((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === 'Runtime.consoleAPICalled') {
        this.consoleLines.push(message.params.args.map((arg) => arg.value).join(' '));
      } else if (message.method === 'Runtime.exceptionThrown') {
        this.consoleLines.push('exception: ' + message.params.exceptionDetails.text + ' ' +
                               JSON.stringify(message.params.exceptionDetails.exception || {}));
      }
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  // Runs `source` in every document the page loads from now on, before the document's own
  // scripts.
  async addScriptOnNewDocument(source) {
    await this.send('Page.addScriptToEvaluateOnNewDocument', {source});
  }

  async navigate(url) {
    const loaded = new Promise((resolve) => {
      const listener = (message) => {
        if (message.sessionId === this.sessionId && message.method === 'Page.loadEventFired') {
          this.browser.listeners.splice(this.browser.listeners.indexOf(listener), 1);
          resolve();
        }
      };
      this.browser.listeners.push(listener);
    });
    await this.send('Page.navigate', {url});
    await loaded;
  }

  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate',
                                   {expression, returnByValue: true, awaitPromise: true});
    if (result.exceptionDetails) {
      throw new Error('evaluate ' + expression + ': ' + result.exceptionDetails.text);
    }
    return result.result.value;
  }

  async waitFor(expression, timeoutMs, what) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (Date.now() > until) throw new Error('timed out waiting for ' + (what || expression));
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  // One key down and up, as a keyboard sends it: `key` and `code` as the page sees them.
  async press(key) {
    const down = {type: key.text ? 'keyDown' : 'rawKeyDown', key: key.key, code: key.code,
                  windowsVirtualKeyCode: key.keyCode, nativeVirtualKeyCode: key.keyCode,
                  modifiers: key.modifiers || 0};
    if (key.text) down.text = down.unmodifiedText = key.text;
    await this.send('Input.dispatchKeyEvent', down);
    await this.send('Input.dispatchKeyEvent',
                    {type: 'keyUp', key: key.key, code: key.code, windowsVirtualKeyCode: key.keyCode,
                     nativeVirtualKeyCode: key.keyCode, modifiers: key.modifiers || 0});
  }

  // A click of the left button at (x, y) of the page.
  async click(x, y) {
    for (const type of ['mousePressed', 'mouseReleased']) {
      await this.send('Input.dispatchMouseEvent', {type, x, y, button: 'left', clickCount: 1});
    }
  }

  async screenshot() {
    const {data} = await this.send('Page.captureScreenshot', {format: 'png'});
    return Buffer.from(data, 'base64');
  }
}

// The flags of a headless Chromium that does nothing on its own: no network of its own, no
// updates, a profile of its own.
function launch(width, height) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pinwheel-chromium-'));
  const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
                 '--remote-debugging-pipe', '--window-size=' + width + ',' + height,
                 '--autoplay-policy=no-user-gesture-required', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const child = spawn(process.env.CHROMIUM || 'chromium', flags,
                      {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true});
  child.stderr.on('data', () => {});
  return new Browser(child, profile);
}

module.exports = {launch};
