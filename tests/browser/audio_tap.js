// Put into the page before its own scripts run: every sound the page sends to its speakers is
// also copied, sample for sample, to a recording the browser test reads. The tap is set up with
// the page's audio context, before the page's speaker can sound, and whatever connects to the
// context's destination connects to it as well; it is an audio worklet, so it runs on the audio
// thread with the speaker, render quantum by render quantum.
//
// A busy host can leave the audio thread so far behind that the context catches up by skipping
// render quanta: its clock moves on over frames that nothing rendered, the speaker's neither
// (it renders at the clock's frame numbers), so the speakers got nothing there. The recording
// holds silence for them, as the speakers had, and says where they were: a tone that a skip cut
// short shows as a tone cut short.
//
// The test reads `window.pinwheelAudioTap`: `sampleRate`, and `take()`, which answers the
// samples recorded since the last take as base64 of 16-bit little-endian mono, and the frames
// skipped among them ({at: the sample they start at, frames}).

(() => {
  const Context = window.AudioContext;
  if (!Context || !window.AudioWorkletNode) return;

  const processorSource = `
    class PinwheelTap extends AudioWorkletProcessor {
      process(inputs, outputs) {
        const channel = inputs[0] && inputs[0][0];
        // An input with nothing connected, or only silent sources, comes with no channel.
        const block = channel ? channel.slice() : new Float32Array(outputs[0][0].length);
        this.port.postMessage({frame: currentFrame, block}, [block.buffer]);
        return true;
      }
    }
    registerProcessor('pinwheel-tap', PinwheelTap);`;
  const moduleUrl = URL.createObjectURL(new Blob([processorSource], {type: 'text/javascript'}));

  const tap = {sampleRate: 0, blocks: [], nextFrame: null, input: null};
  const connect = AudioNode.prototype.connect;

  function setUp(context) {
    tap.sampleRate = context.sampleRate;
    tap.input = context.createGain();
    context.audioWorklet.addModule(moduleUrl).then(() => {
      const node = new AudioWorkletNode(context, 'pinwheel-tap');
      node.port.onmessage = (event) => tap.blocks.push(event.data);
      connect.call(tap.input, node);
      // Connected onwards (its output is silent) so that the context keeps pulling it.
      connect.call(node, context.destination);
    });
  }

  window.AudioContext = class extends Context {
    constructor(...options) {
      super(...options);
      if (!tap.input) setUp(this);
    }
  };

  AudioNode.prototype.connect = function(target, ...rest) {
    if (target instanceof AudioDestinationNode && tap.input && target.context === tap.input.context) {
      connect.call(this, tap.input);
    }
    return connect.call(this, target, ...rest);
  };

  tap.take = () => {
    const pieces = [], skipped = [];
    let length = 0;
    for (const {frame, block} of tap.blocks) {
      if (tap.nextFrame !== null && frame > tap.nextFrame) {
        const frames = frame - tap.nextFrame;
        skipped.push({at: length, frames});
        pieces.push(new Float32Array(frames));
        length += frames;
      }
      tap.nextFrame = frame + block.length;
      pieces.push(block);
      length += block.length;
    }
    tap.blocks = [];
    const bytes = new Uint8Array(2 * length);
    const view = new DataView(bytes.buffer);
    let at = 0;
    for (const piece of pieces) {
      for (const sample of piece) {
        view.setInt16(at, Math.max(-32768, Math.min(32767, Math.round(sample * 32768))), true);
        at += 2;
      }
    }
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return {samples: btoa(text), skipped};
  };

  window.pinwheelAudioTap = tap;
})();
