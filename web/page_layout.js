// Where the page's parts go: the picture as the largest 4:3 box the screen leaves, the hint line
// and the page's buttons, and on a touch screen the two pads of controls, each in a corner
// within a thumb's reach: beside the picture (a phone on its side) or below it (upright, and
// tablets), whichever leaves the picture larger. Every control is at least a finger's 48 × 48
// CSS pixels, and the hint's room is as tall as its tallest words, so that no part moves as the
// hint changes.

'use strict';
window.PinwheelPage = window.PinwheelPage || {};

PinwheelPage.layout = (() => {
  const gap = 8;
  // A control's side, from the screen's shorter side, within what thumbs need and want.
  const controlShare = 1 / 7.5, smallestControl = 48, largestControl = 64;
  // Between the pads, the hint and the page's buttons need at least this much room.
  const narrowestMiddle = 180;

  function fit(width, height) {
    width = Math.max(0, width);
    height = Math.max(0, height);
    return width * 3 > height * 4 ? {width: Math.floor(height * 4 / 3), height: Math.floor(height)}
                                  : {width: Math.floor(width), height: Math.floor(width * 3 / 4)};
  }

  function box(x, y, width, height) {
    return {x: Math.round(x), y: Math.round(y), width: Math.round(width), height: Math.round(height)};
  }

  // The picture centred in the area.
  function pictureIn(area) {
    const size = fit(area.width, area.height);
    return box(area.x + (area.width - size.width) / 2, area.y + (area.height - size.height) / 2,
               size.width, size.height);
  }

  // The keyboard's page: the picture above one line of hint and buttons.
  function forKeys(width, height, heightOf) {
    const barHeight = heightOf('bar', width);
    const bar = box(0, height - barHeight, width, barHeight);
    return {touch: false, picture: pictureIn(box(0, 0, width, height - barHeight)), bar};
  }

  // The pads at the left and right of the picture, the hint above the left one and the page's
  // buttons above the right one.
  function beside(width, height, control, heightOf) {
    const column = 3 * control + 2 * gap;
    const pad = 3 * control;
    const picture = pictureIn(box(column, 0, width - 2 * column, height));
    return {
      touch: true, arrangement: 'beside', control, picture,
      hint: box(gap, gap, column - 2 * gap, height - pad - 3 * gap),
      buttons: box(width - column + gap, gap, column - 2 * gap, heightOf('buttons', column - 2 * gap)),
      pad: box(gap, height - gap - pad, pad, pad),
      actions: box(width - gap - pad, height - gap - pad, pad, pad),
    };
  }

  // The pads in the bottom corners under the picture, the hint and the page's buttons between
  // them where there is room, else in rows above them, right under the picture: the buttons
  // first, so that the hint's words grow away from them.
  function below(width, height, control, heightOf) {
    // Upright, the pads may take the whole width between them.
    control = Math.min(largestControl, Math.max(control, Math.floor((width - 5 * gap) / 6)));
    const pad = 3 * control;
    const bottom = pad + 2 * gap;
    const middle = width - 2 * (pad + 2 * gap);
    const layout = {
      touch: true, control,
      pad: box(gap, height - gap - pad, pad, pad),
      actions: box(width - gap - pad, height - gap - pad, pad, pad),
    };
    if (middle >= narrowestMiddle) {
      const buttonsHeight = heightOf('buttons', middle);
      layout.arrangement = 'below';
      layout.picture = pictureIn(box(0, 0, width, height - bottom));
      layout.buttons = box(pad + 3 * gap, height - bottom + gap, middle, buttonsHeight);
      layout.hint = box(pad + 3 * gap, height - bottom + 2 * gap + buttonsHeight, middle,
                        bottom - 3 * gap - buttonsHeight);
      return layout;
    }
    const rowsWidth = width - 2 * gap;
    const hintHeight = heightOf('hint', rowsWidth), buttonsHeight = heightOf('buttons', rowsWidth);
    const picture = pictureIn(box(0, 0, width, height - bottom - hintHeight - buttonsHeight - 2 * gap));
    picture.y = 0;  // the rows follow it closely; what is left stays between them and the pads
    layout.arrangement = 'below, in rows';
    layout.picture = picture;
    layout.buttons = box(gap, picture.height + gap, rowsWidth, buttonsHeight);
    layout.hint = box(gap, picture.height + 2 * gap + buttonsHeight, rowsWidth, hintHeight);
    return layout;
  }

  // `heightOf(part, width)` answers how tall a part ('bar', 'hint' or 'buttons') is at that
  // width, its text wrapped.
  function compute(width, height, touch, heightOf) {
    if (!touch) return forKeys(width, height, heightOf);
    const control = Math.round(Math.min(largestControl,
                                        Math.max(smallestControl, Math.min(width, height) * controlShare)));
    const candidates = [beside(width, height, control, heightOf), below(width, height, control, heightOf)];
    const area = (layout) => layout.picture.width * layout.picture.height;
    return candidates.reduce((best, layout) => (area(layout) > area(best) ? layout : best));
  }

  return {compute, fit};
})();
