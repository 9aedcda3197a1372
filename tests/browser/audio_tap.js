// Put into the page before its own scripts run: every sound the page sends to its speakers is
// also copied, sample for sample, to a recording the browser test reads. Whatever connects to
// an audio context's destination connects to the tap as well; the tap is an audio worklet, so
// it runs on the audio thread and misses no block however busy the page is.
//
// The test reads `window.pinwheelAudioTap`: `sampleRate`, and `take()`, which answers the
// samples recorded since the last take as base64 of 16-bit little-endian mono, and the number
// of render quanta that never reached the tap (blocks lost, so that a gap in the recording is
// not taken for a gap in the sound).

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

  function tapFor(context) {
    if (tap.input) return tap.input;
    tap.sampleRate = context.sampleRate;
    tap.input = context.createGain();
    context.audioWorklet.addModule(moduleUrl).then(() => {
      const node = new AudioWorkletNode(context, 'pinwheel-tap');
      node.port.onmessage = (event) => tap.blocks.push(event.data);
      connect.call(tap.input, node);
      // Connected onwards (its output is silent) so that the context keeps pulling it.
      connect.call(node, context.destination);
    });
    return tap.input;
  }

  AudioNode.prototype.connect = function(target, ...rest) {
    if (target instanceof AudioDestinationNode) connect.call(this, tapFor(this.context));
    return connect.call(this, target, ...rest);
  };

  tap.take = () => {
    const length = tap.blocks.reduce((sum, {block}) => sum + block.length, 0);
    const bytes = new Uint8Array(2 * length);
    const view = new DataView(bytes.buffer);
    let at = 0, lost = 0;
    for (const {frame, block} of tap.blocks) {
      if (tap.nextFrame !== null && frame > tap.nextFrame) lost += (frame - tap.nextFrame) / block.length;
      tap.nextFrame = frame + block.length;
      for (const sample of block) {
        view.setInt16(at, Math.max(-32768, Math.min(32767, Math.round(sample * 32768))), true);
        at += 2;
      }
    }
    tap.blocks = [];
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return {samples: btoa(text), lostQuanta: lost};
  };

  window.pinwheelAudioTap = tap;
})();
