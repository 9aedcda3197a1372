// Put into the page before its own scripts run: navigator.getGamepads() answers one scripted pad
// in the standard layout, which the browser test handles through `window.pinwheelTestPad`:
// connect() plugs it in (and fires gamepadconnected, as a browser does at a pad's first
// button), press(button) and release(button) by the standard layout's numbers, stick(x, y) for
// the left stick; each answers the page's clock at that moment. `reads` counts the page's looks
// at the pads, so that a change is held until the page has seen it.

(() => {
  const buttonCount = 17;
  const pad = {
    id: 'Scripted pad (STANDARD GAMEPAD)',
    index: 0,
    connected: false,
    mapping: 'standard',
    timestamp: 0,
    buttons: Array.from({length: buttonCount}, () => ({pressed: false, touched: false, value: 0})),
    axes: [0, 0, 0, 0],
  };
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value: () => {
      window.pinwheelTestPad.reads++;
      return [pad.connected ? pad : null, null, null, null];
    },
  });

  const changed = () => (pad.timestamp = performance.now());
  window.pinwheelTestPad = {
    reads: 0,
    connect() {
      pad.connected = true;
      const event = new Event('gamepadconnected');
      event.gamepad = pad;
      window.dispatchEvent(event);
      return changed();
    },
    press(button) {
      Object.assign(pad.buttons[button], {pressed: true, touched: true, value: 1});
      return changed();
    },
    release(button) {
      Object.assign(pad.buttons[button], {pressed: false, touched: false, value: 0});
      return changed();
    },
    stick(x, y) {
      pad.axes[0] = x;
      pad.axes[1] = y;
      return changed();
    },
  };
})();
