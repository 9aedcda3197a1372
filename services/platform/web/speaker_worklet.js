// The speaker on the browser's audio thread: the desktop's square wave (speaker.wasm, built
// from the same code as the desktop's audio stream) rendered block by block at the audio clock's
// own frame numbers, so that a tone starts and ends on its sample and the next one goes on in
// the same phase. The page posts each tone and silence as the program schedules it:
// {tone: [startNs, endNs, speakerHz]} or {silence: fromNs}, in nanoseconds of the audio clock.

const fullScale = 32768;

class Speaker extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const module = new WebAssembly.Module(options.processorOptions.wasm);
    this.wave = new WebAssembly.Instance(module, {}).exports;
    this.wave._initialize();
    this.wave.speaker_open(sampleRate);
    this.samples = new Int16Array(this.wave.memory.buffer, this.wave.speaker_block(),
                                  this.wave.speaker_largest_block());
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    if (message.tone) {
      this.wave.speaker_schedule(message.tone[0], message.tone[1], message.tone[2]);
    } else if (message.silence !== undefined) {
      this.wave.speaker_silence(message.silence);
    }
  }

  process(inputs, outputs) {
    const channels = outputs[0];
    const length = Math.min(channels[0].length, this.samples.length);
    this.wave.speaker_render(currentFrame, length);
    const first = channels[0];
    for (let i = 0; i < length; i++) first[i] = this.samples[i] / fullScale;
    for (let c = 1; c < channels.length; c++) channels[c].set(first);
    return true;
  }
}

registerProcessor('pinwheel-speaker', Speaker);
