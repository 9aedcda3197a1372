// The name field of a touch screen: while the program reads a typed line, a real text field is
// shown and focused, so that the phone's own keyboard comes up. Whatever changes its text (keys,
// or text that an on-screen keyboard inserts or corrects without key events) reaches the program
// as the keys that make the same change at the line's end: the characters typed, Backspace for
// those taken back. Enter (the keyboard's Done or Go) ends the line; the field starts empty
// again for the next one.

'use strict';
window.PinwheelPage = window.PinwheelPage || {};

PinwheelPage.nameField = (() => {
  const enter = 13, backspace = 8;
  let field = null, form = null;
  // The field's text as the program has it: each character, and whether the program took it
  // (characters it cannot show never reached it, so no Backspace takes them back).
  let sent = [];

  function handOn() {
    const now = Array.from(field.value);
    let same = 0;
    while (same < sent.length && same < now.length && sent[same].character === now[same]) same++;
    for (const gone of sent.slice(same).reverse()) {
      if (gone.taken) PinwheelPage.controls.press(backspace, 0);
    }
    sent = sent.slice(0, same);
    for (const character of now.slice(same)) {
      sent.push({character, taken: PinwheelPage.program.typeText(character) === 1});
    }
  }

  function clear() {
    field.value = '';
    sent = [];
  }

  function setUp() {
    field = document.getElementById('name-field');
    form = document.getElementById('name-form');
    field.addEventListener('input', handOn);
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      handOn();
      PinwheelPage.controls.press(enter, 0);
      clear();
    });
    // The program's cursor stays at the line's end, and so does the field's.
    field.addEventListener('keydown', (event) => {
      if (['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End'].includes(event.key)) {
        event.preventDefault();
      }
    });
  }

  function show() {
    if (!form.hidden) return;
    clear();
    form.hidden = false;
    focus();
  }

  function hide() {
    if (form.hidden) return;
    form.hidden = true;
    field.blur();
    clear();
  }

  function focus() {
    field.focus({preventScroll: true});
  }

  // Enter went to the program by another way (the Done control): the next line starts empty.
  function lineEnded() {
    if (!form.hidden) clear();
  }

  return {setUp, show, hide, focus, lineEnded};
})();
