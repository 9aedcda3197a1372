// The JavaScript half of the web platform: sleeps that hand the browser its turn (through
// Asyncify), the canvas, the tones through Web Audio (the speaker's wave on the audio thread),
// and the high-score file kept in the browser's storage; the platform's clock and the pause are
// web_pause.js's. The C++ side (web_platform.cpp) calls these functions. The page around the
// canvas (web/) hears from it through window events:
//   pinwheel-waits        {wait: 'nothing' | 'key' | 'line', program: 'game' | 'prelude'}
//   pinwheel-full-screen  F11 or Alt+Enter was pressed
//   pinwheel-paused       {paused, cause: 'key' | 'away' | 'asking' | null}, from web_pause.js
//   pinwheel-text         {row, text, program}: a row of the text on the graphics screen now
//                         reads `text` (40 characters)

mergeInto(LibraryManager.library, {
  $Pinwheel__deps: ['$FS', '$IDBFS', '$PinwheelPause'],
  $Pinwheel: {
    // The data files are packed into this folder, the programs' current directory.
    dataFolder: '/data',
    // The folder kept in the browser's storage, and the files of the data folder kept there.
    savedFolder: '/saved',
    savedFiles: ['hscore.sco'],
    // Browsers hold a timer set from a timer at least this long (milliseconds).
    shortestTimerMs: 4,
    // How often the kept files are compared with the data folder's, in milliseconds.
    saveCheckMs: 250,
    // Tones are heard this long after the clock says they start: room for the schedule to arrive.
    audioLatencySeconds: 0.05,
    // Further off than this, the mapping from the page's clock to the audio clock is made anew.
    audioDriftSeconds: 0.02,
    // The speaker's wave, rendered on the audio thread (speaker_worklet.js, speaker.wasm).
    speakerScript: 'speaker_worklet.js',
    speakerWave: 'speaker.wasm',
    // The audio context rests (suspended) once the speaker has been silent this long, so that a
    // silent page neither keeps the audio thread running nor shows the tab as playing.
    restAfterMs: 1000,
    // A paused machine's speaker rests once the tone cut by the pause has faded out.
    fadeOutMs: 100,

    started: false,
    // The sleeping program: its wake function and whether a key ends its sleep.
    sleeper: null,
    messageQueue: [],
    channel: null,
    source: null,       // the last frame at its own size
    sourceImage: null,
    lastSaveCheck: 0,
    savedStamps: {},
    // The audio context, the speaker's port once its worklet runs (what is scheduled before
    // waits in `pending`), whether the context rests, and the timer that lets it rest.
    audio: null,
    noSoundSaid: false,
    // Audio clock minus page clock, in seconds; null until the first tone.
    audioOffset: null,
    // Where the last tone scheduled ends, on the page's clock (milliseconds).
    soundEndMs: -Infinity,
    // The tones sent to the speaker and not yet over: their start, end and frequency as the
    // platform's clock has them (milliseconds), and where they start on the audio clock (ns).
    tonesAhead: [],
    // The tones not yet heard when the machine stood, sounded when it goes on.
    tonesHeld: [],
    // The names of ProgramWait's values, in order.
    waitNames: ['nothing', 'key', 'line'],
    // What the browser test reads: presents, key arrivals, tones scheduled and those sounded,
    // the stalls (when and how long the program did not run), the waits told, the pauses (on
    // the platform's clock, and from and to on the page's), the program's end and how many
    // times the game was started.
    record: {presents: 0, lastPresentMs: 0, firstPictureAt: null, originMs: 0, keys: [],
             tonesScheduled: 0, tones: 0, stalls: [], waits: [], pauses: [], ended: false,
             exitStatus: null, runs: 0},

    init: function() {
      if (Pinwheel.started) return;
      Pinwheel.started = true;
      window.pinwheelRecord = Pinwheel.record;
      // For the browser test: the files as the program sees them, the kept folder, the last frame.
      window.pinwheelPage = {
        // The platform's clock, which stands while the machine is paused (milliseconds).
        clockMs: function() { return PinwheelPause.nowMs(); },
        read: function(name) {
          return new TextDecoder().decode(FS.readFile(Pinwheel.dataFolder + '/' + name));
        },
        // A pixel of the last frame as the program drew it: [red, green, blue].
        pixel: function(x, y) {
          var data = Pinwheel.sourceImage.data, at = 4 * (y * Pinwheel.source.width + x);
          return [data[at], data[at + 1], data[at + 2]];
        },
        // The last frame as the program drew it, base64 of its RGBA bytes, and when it was shown
        // (milliseconds of the platform's clock).
        frame: function() {
          var bytes = Pinwheel.sourceImage.data, text = '';
          for (var i = 0; i < bytes.length; i += 0x8000) {
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
          }
          return {rgba: btoa(text), width: Pinwheel.source.width, atMs: Pinwheel.record.lastPresentMs};
        },
        // The audio context's state: 'none' before the first key, then 'running' or 'suspended'.
        audioState: function() {
          return Pinwheel.audio ? Pinwheel.audio.context.state : 'none';
        },
        keep: function(name, text) {
          FS.writeFile(Pinwheel.savedFolder + '/' + name, text);
          return new Promise(function(resolve, reject) {
            FS.syncfs(false, function(error) { error ? reject(error) : resolve(true); });
          });
        },
      };
      Pinwheel.channel = new MessageChannel();
      Pinwheel.channel.port1.onmessage = function() {
        var work = Pinwheel.messageQueue.shift();
        if (work) work();
      };
      Pinwheel.watchSize();
      // The speaker's files are fetched with the page's, so that the sound started later comes
      // from the same build as the page even if a newer one has been cached meanwhile.
      Pinwheel.speakerFiles = Promise.all([
        Pinwheel.fetched(Pinwheel.speakerScript).then(function(response) { return response.text(); }),
        Pinwheel.fetched(Pinwheel.speakerWave).then(function(response) { return response.arrayBuffer(); }),
      ]);
      Pinwheel.speakerFiles.catch(function() {});  // said when the sound starts
      // Browsers let sound start only from a person's action.
      window.addEventListener('keydown', Pinwheel.startAudio, true);
      window.addEventListener('pointerdown', Pinwheel.startAudio, true);
      window.addEventListener('pagehide', Pinwheel.saveFiles);
    },

    // Runs `work` from a message task: it comes at once, and a timer set from it is not
    // lengthened as timers set from timers are (4 ms at least when nested).
    afterMessage: function(work) {
      Pinwheel.messageQueue.push(work);
      Pinwheel.channel.port2.postMessage(0);
    },

    canvas: function() { return document.getElementById('canvas'); },

    fetched: function(name) {
      return fetch(name).then(function(response) {
        if (!response.ok) throw new Error(name + ': ' + response.status);
        return response;
      });
    },

    // The page sets the canvas's place and size; `box` is that size in device pixels, as the
    // browser reports it.
    box: {width: 1, height: 1},
    watchSize: function() {
      var canvas = Pinwheel.canvas();
      var measure = function(entry) {
        var device = entry && entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
        var ratio = window.devicePixelRatio || 1;
        Pinwheel.box = device ? {width: device.inlineSize, height: device.blockSize}
                              : {width: Math.max(1, Math.round(canvas.clientWidth * ratio)),
                                 height: Math.max(1, Math.round(canvas.clientHeight * ratio))};
        Pinwheel.draw();
      };
      if (window.ResizeObserver) {
        new ResizeObserver(function(entries) { measure(entries[0]); }).observe(canvas);
      } else {
        window.addEventListener('resize', function() { measure(null); });
      }
      measure(null);
    },

    // Sharp, then smooth: the canvas holds the frame with each pixel enlarged by the smallest
    // whole numbers that cover the box, without blending, and the browser reduces the canvas to
    // the box with blending, so only the edges between pixels are soft. Only the `area` that
    // changed is copied (all of it when the size changes), into a canvas the browser may show
    // without its usual double buffering; the browser then blends only that part anew.
    draw: function(area) {
      var source = Pinwheel.source;
      if (!source) return;
      var canvas = Pinwheel.canvas();
      var across = Math.max(1, Math.ceil(Pinwheel.box.width / source.width));
      var down = Math.max(1, Math.ceil(Pinwheel.box.height / source.height));
      if (canvas.width != source.width * across || canvas.height != source.height * down) {
        canvas.width = source.width * across;
        canvas.height = source.height * down;
        area = null;
      }
      if (!area) area = {x: 0, y: 0, width: source.width, height: source.height};
      var context = Pinwheel.context || (Pinwheel.context = canvas.getContext('2d', {alpha: false, desynchronized: true}));
      context.imageSmoothingEnabled = false;
      context.drawImage(source, area.x, area.y, area.width, area.height,
                        area.x * across, area.y * down, area.width * across, area.height * down);
    },

    wakeOnInput: function() {
      var sleeper = Pinwheel.sleeper;
      if (sleeper && sleeper.onInput) Pinwheel.afterMessage(sleeper.wake);
    },

    // The machine went on: the sleep that ended while it stood ends now.
    wakeHeldSleeper: function() {
      var sleeper = Pinwheel.sleeper;
      if (sleeper && sleeper.held) {
        sleeper.held = false;
        Pinwheel.afterMessage(sleeper.wake);
      }
    },

    startAudio: function() {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context || !window.AudioWorkletNode) {
        // Audio worklets exist only on pages from https or this machine.
        if (!Pinwheel.noSoundSaid) console.warn('pinwheel: no sound on this page (not https?)');
        Pinwheel.noSoundSaid = true;
        return;
      }
      if (!Pinwheel.audio) {
        var context = new Context();
        var audio = Pinwheel.audio =
            {context: context, port: null, pending: [], resting: false, waking: false,
             restTimer: 0};
        Pinwheel.speakerFiles
            .then(function(files) {
              var script = URL.createObjectURL(new Blob([files[0]], {type: 'text/javascript'}));
              return context.audioWorklet.addModule(script).then(function() { return files[1]; });
            })
            .then(function(wave) {
              var speaker = new AudioWorkletNode(context, 'pinwheel-speaker', {
                numberOfInputs: 0,
                outputChannelCount: [1],
                processorOptions: {wasm: wave},
              });
              speaker.connect(context.destination);
              audio.port = speaker.port;
              audio.pending.forEach(function(message) { audio.port.postMessage(message); });
              audio.pending = [];
            })
            .catch(function(error) { console.warn('pinwheel: no sound', error); });
        Pinwheel.restWhenSilent();
      }
      // A context the browser held back until now; one that rests wakes for a tone only.
      var audio = Pinwheel.audio;
      if (!audio.resting && audio.context.state != 'running') audio.context.resume();
    },

    rest: function() {
      var audio = Pinwheel.audio;
      if (audio.context.state != 'running') return;
      audio.resting = true;
      audio.context.suspend();
    },

    // Lets the context rest once the sound scheduled so far has been over for `restAfterMs`.
    restWhenSilent: function() {
      var audio = Pinwheel.audio;
      clearTimeout(audio.restTimer);
      var endMs = Math.max(Pinwheel.soundEndMs, performance.now());
      audio.restTimer = setTimeout(Pinwheel.rest, endMs + Pinwheel.restAfterMs - performance.now());
    },

    // The machine stands: the sounding tone fades out at once, the tones not yet heard are
    // kept for later, and the context rests (its worklet stops) once the fade is over.
    standSpeaker: function() {
      var audio = Pinwheel.audio;
      if (!audio) return;
      clearTimeout(audio.restTimer);
      clearTimeout(audio.standTimer);
      var nowNs = Math.round(audio.context.currentTime * 1e9);
      Pinwheel.tonesHeld = Pinwheel.tonesHeld.concat(
          Pinwheel.tonesAhead.filter(function(tone) { return tone.audioStart >= nowNs; }));
      Pinwheel.tonesAhead = [];
      Pinwheel.toSpeaker({silence: nowNs});
      Pinwheel.soundEndMs = Math.min(Pinwheel.soundEndMs, performance.now());
      audio.resting = true;  // woken by the next tone, as from a rest
      audio.standTimer = setTimeout(function() {
        audio.standTimer = 0;
        if (audio.context.state == 'running') audio.context.suspend();
      }, Pinwheel.fadeOutMs);
    },

    // The machine goes on: the clocks are mapped anew (the audio clock stood, and ran on a
    // little while the cut tone faded), and the tones held back sound in their order and
    // length, on the platform's clock as it goes on.
    speakerGoesOn: function() {
      var audio = Pinwheel.audio;
      if (!audio) return;
      if (audio.standTimer) {
        clearTimeout(audio.standTimer);
        audio.standTimer = 0;
        audio.resting = audio.context.state != 'running';
      }
      Pinwheel.audioOffset = null;
      var held = Pinwheel.tonesHeld;
      Pinwheel.tonesHeld = [];
      held.forEach(function(tone) { Pinwheel.tone(tone.start, tone.end, tone.hz); });
      if (held.length === 0 && !audio.resting) Pinwheel.restWhenSilent();
    },

    // A tone to come wakes a resting context. Its clock stood still meanwhile, so the tone,
    // mapped onto it at rest, sounds whole after the wake, its start delayed by as long as the
    // wake takes.
    wake: function() {
      var audio = Pinwheel.audio;
      if (audio.resting && !audio.waking) {
        audio.waking = true;
        audio.context.resume().then(function() {
          audio.resting = false;
          audio.waking = false;
          if (PinwheelPause.paused()) Pinwheel.standSpeaker();  // it stood meanwhile
        });
      }
    },

    // The audio clock's time of a moment of the page's clock (milliseconds), in nanoseconds.
    // The two clocks drift apart; the mapping is made anew only where the speaker rests
    // (`atRest`), so that a run of tones is never torn.
    audioTime: function(pageMs, atRest) {
      var context = Pinwheel.audio.context;
      var offset = context.currentTime - performance.now() / 1000;
      if (Pinwheel.audioOffset === null ||
          (atRest && Math.abs(offset - Pinwheel.audioOffset) > Pinwheel.audioDriftSeconds)) {
        Pinwheel.audioOffset = offset;
      }
      return Math.round(
          (pageMs / 1000 + Pinwheel.audioOffset + Pinwheel.audioLatencySeconds) * 1e9);
    },

    // Whether sound can be heard: the context runs (it has had its person's action) or rests
    // (and wakes for the sound).
    audible: function() {
      var audio = Pinwheel.audio;
      return audio && (audio.resting || audio.context.state == 'running');
    },

    toSpeaker: function(message) {
      var audio = Pinwheel.audio;
      if (audio.port) {
        audio.port.postMessage(message);
      } else {
        audio.pending.push(message);
      }
    },

    // A tone from `startMs` to `endMs` of the platform's clock.
    tone: function(startMs, endMs, hz) {
      if (!Pinwheel.audible() || !(hz > 0)) return;
      Pinwheel.wake();
      var startPageMs = PinwheelPause.pageMsOf(startMs), endPageMs = PinwheelPause.pageMsOf(endMs);
      var start = Pinwheel.audioTime(startPageMs, startPageMs > Pinwheel.soundEndMs);
      Pinwheel.toSpeaker({tone: [start, Pinwheel.audioTime(endPageMs, false), hz]});
      var nowMs = PinwheelPause.nowMs();
      Pinwheel.tonesAhead = Pinwheel.tonesAhead.filter(function(tone) { return tone.end > nowMs; });
      Pinwheel.tonesAhead.push({start: startMs, end: endMs, hz: hz, audioStart: start});
      Pinwheel.soundEndMs = endPageMs;
      Pinwheel.restWhenSilent();
      Pinwheel.record.tones++;
    },

    // The sounding tone stops at `fromMs` of the platform's clock; those after it are dropped.
    silence: function(fromMs) {
      Pinwheel.tonesAhead = Pinwheel.tonesAhead.filter(function(tone) { return tone.start < fromMs; });
      Pinwheel.tonesHeld = Pinwheel.tonesHeld.filter(function(tone) { return tone.start < fromMs; });
      if (!Pinwheel.audible()) return;
      var fromPageMs = PinwheelPause.pageMsOf(fromMs);
      Pinwheel.toSpeaker({silence: Pinwheel.audioTime(fromPageMs, false)});
      Pinwheel.soundEndMs = Math.min(Pinwheel.soundEndMs, fromPageMs);
    },


    exists: function(path) {
      try {
        return FS.stat(path);
      } catch (error) {
        return null;
      }
    },

    copyFile: function(from, to) {
      FS.writeFile(to, FS.readFile(from));
    },

    // The kept files replace the packed ones before the program starts.
    restoreFiles: function() {
      Pinwheel.savedFiles.forEach(function(name) {
        var saved = Pinwheel.savedFolder + '/' + name;
        var data = Pinwheel.dataFolder + '/' + name;
        if (Pinwheel.exists(saved)) Pinwheel.copyFile(saved, data);
        var stat = Pinwheel.exists(data);
        Pinwheel.savedStamps[name] = stat ? stat.ino + ':' + stat.mtime.getTime() : '';
      });
    },

    // A file the program wrote anew (the high-score table is replaced whole when it is closed,
    // so a new stamp means a complete file) is copied to the kept folder and stored.
    saveFiles: function() {
      var changed = false;
      Pinwheel.savedFiles.forEach(function(name) {
        var data = Pinwheel.dataFolder + '/' + name;
        var stat = Pinwheel.exists(data);
        var stamp = stat ? stat.ino + ':' + stat.mtime.getTime() : '';
        if (stat && stamp != Pinwheel.savedStamps[name]) {
          Pinwheel.copyFile(data, Pinwheel.savedFolder + '/' + name);
          changed = true;
        }
        Pinwheel.savedStamps[name] = stamp;
      });
      if (changed) {
        FS.syncfs(false, function(error) {
          if (error) console.warn('pinwheel: the high scores could not be stored', error);
        });
      }
    },

    saveFilesIfDue: function() {
      var now = performance.now();
      if (now - Pinwheel.lastSaveCheck >= Pinwheel.saveCheckMs) {
        Pinwheel.lastSaveCheck = now;
        Pinwheel.saveFiles();
      }
    },

  },

  // Mounts the kept folder and fills it from the browser's storage before the program runs.
  pinwheel_web_mount_storage__deps: ['$Pinwheel'],
  pinwheel_web_mount_storage: function() {
    // Asyncify calls a sleeping import again as it resumes: the work is in the callback only.
    return Asyncify.handleSleep(function(wakeUp) {
      Pinwheel.init();
      FS.mkdir(Pinwheel.savedFolder);
      FS.mount(IDBFS, {}, Pinwheel.savedFolder);
      FS.syncfs(true, function(error) {
        if (error) console.warn('pinwheel: the stored high scores could not be read', error);
        Pinwheel.restoreFiles();
        wakeUp(0);
      });
    });
  },

  pinwheel_web_sleep__deps: ['$Pinwheel'],
  pinwheel_web_sleep: function(milliseconds, onInput) {
    return Asyncify.handleSleep(function(wakeUp) {
      var sleeper = {onInput: onInput, timer: 0, done: false, held: false};
      sleeper.wake = function() {
        if (sleeper.done) return;
        if (PinwheelPause.paused()) {
          sleeper.held = true;  // the machine stands: the sleep ends when it goes on
          return;
        }
        sleeper.done = true;
        clearTimeout(sleeper.timer);
        if (Pinwheel.sleeper === sleeper) Pinwheel.sleeper = null;
        wakeUp(0);
      };
      Pinwheel.sleeper = sleeper;
      Pinwheel.saveFilesIfDue();
      if (milliseconds >= Pinwheel.shortestTimerMs) {
        sleeper.timer = setTimeout(sleeper.wake, milliseconds);
      } else {
        // Sooner than browsers let a timer set from a timer come; a message comes at once.
        Pinwheel.afterMessage(function() {
          if (milliseconds > 0) {
            sleeper.timer = setTimeout(sleeper.wake, milliseconds);
          } else {
            sleeper.wake();
          }
        });
      }
    });
  },

  pinwheel_web_input_arrived__deps: ['$Pinwheel'],
  pinwheel_web_input_arrived: function(atMs, character, scanCode) {
    Pinwheel.record.keys.push({atMs: atMs, character: character, scanCode: scanCode});
    Pinwheel.wakeOnInput();
  },

  pinwheel_web_wake__deps: ['$Pinwheel'],
  pinwheel_web_wake: function() {
    Pinwheel.wakeOnInput();
  },

  pinwheel_web_stalled__deps: ['$Pinwheel'],
  pinwheel_web_stalled: function(atMs, milliseconds) {
    Pinwheel.record.stalls.push({atMs: atMs, ms: milliseconds});
  },

  pinwheel_web_show__deps: ['$Pinwheel'],
  pinwheel_web_show: function(pixels, width, height, x, y, areaWidth, areaHeight, atMs) {
    var source = Pinwheel.source;
    if (!source || source.width != width || source.height != height) {
      source = Pinwheel.source = document.createElement('canvas');
      source.width = width;
      source.height = height;
      Pinwheel.sourceContext = source.getContext('2d');
      Pinwheel.sourceImage = Pinwheel.sourceContext.createImageData(width, height);
      x = 0, y = 0, areaWidth = width, areaHeight = height;
    }
    var image = Pinwheel.sourceImage;
    for (var row = y; row < y + areaHeight; row++) {
      var from = pixels + 4 * (row * width + x);
      image.data.set(HEAPU8.subarray(from, from + 4 * areaWidth), 4 * (row * width + x));
    }
    Pinwheel.sourceContext.putImageData(image, 0, 0, x, y, areaWidth, areaHeight);
    Pinwheel.draw({x: x, y: y, width: areaWidth, height: areaHeight});
    var record = Pinwheel.record;
    record.presents++;
    record.lastPresentMs = atMs;
    if (record.firstPictureAt === null && width == 320) record.firstPictureAt = performance.now();
  },

  pinwheel_web_started__deps: ['$Pinwheel', '$PinwheelPause'],
  pinwheel_web_started: function() {
    PinwheelPause.start();
    Pinwheel.record.originMs = PinwheelPause.originMs;
    Pinwheel.record.ended = false;
    Pinwheel.record.exitStatus = null;
    Pinwheel.record.runs++;
  },

  pinwheel_web_stopped__deps: ['$PinwheelPause'],
  pinwheel_web_stopped: function() {
    PinwheelPause.stop();
  },

  pinwheel_web_tone__deps: ['$Pinwheel'],
  pinwheel_web_tone: function(startMs, endMs, hz) {
    Pinwheel.record.tonesScheduled++;
    Pinwheel.tone(startMs, endMs, hz);
  },

  pinwheel_web_silence__deps: ['$Pinwheel'],
  pinwheel_web_silence: function(fromMs) {
    Pinwheel.silence(fromMs);
  },

  // The page decides what is shown full (it may hold more than the canvas).
  pinwheel_web_toggle_full_screen: function() {
    window.dispatchEvent(new Event('pinwheel-full-screen'));
  },

  // Milliseconds since local midnight now, or at the time the page's address names
  // (?clock=HH:MM:SS.cc), so that a run can be repeated.
  pinwheel_web_time_of_day_ms: function() {
    var given = new URLSearchParams(window.location.search).get('clock');
    var parts = given && /^(\d\d):(\d\d):(\d\d)(?:\.(\d\d))?$/.exec(given);
    if (parts) {
      return ((+parts[1] * 60 + +parts[2]) * 60 + +parts[3]) * 1000 + (+parts[4] || 0) * 10;
    }
    var now = new Date();
    var midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate());
    return now.getTime() - midnight.getTime();
  },

  pinwheel_web_console__deps: ['$Pinwheel'],
  pinwheel_web_console: function(text) {
    console.log(UTF8ToString(text));
  },

  pinwheel_web_release__deps: ['$Pinwheel', '$PinwheelPause'],
  pinwheel_web_release: function() {
    Pinwheel.silence(PinwheelPause.nowMs());
    Pinwheel.saveFiles();
  },

  pinwheel_web_waits__deps: ['$Pinwheel'],
  pinwheel_web_waits: function(wait, embedded) {
    var detail = {wait: Pinwheel.waitNames[wait] || 'nothing', program: embedded ? 'prelude' : 'game'};
    var record = Pinwheel.record.waits;
    var last = record[record.length - 1];
    if (last && last.wait == detail.wait && last.program == detail.program) return;
    record.push({atMs: performance.now(), wait: detail.wait, program: detail.program});
    window.dispatchEvent(new CustomEvent('pinwheel-waits', {detail: detail}));
  },

  // 2 while the page's question stands the machine (every key is the question's), 1 for a key
  // typed into a field of the page, 0 for the program's (web_page.h's web::KeyOwner).
  pinwheel_web_key_is_the_pages__deps: ['$PinwheelPause'],
  pinwheel_web_key_is_the_pages: function() {
    if (PinwheelPause.cause === 'asking') return 2;
    var focused = document.activeElement;
    return focused && (focused.tagName == 'INPUT' || focused.tagName == 'TEXTAREA') ? 1 : 0;
  },

  // The text of a row of the graphics screen, for the page's words for screen readers.
  pinwheel_web_text: function(row, text, embedded) {
    window.dispatchEvent(new CustomEvent('pinwheel-text', {detail: {
      row: row, text: UTF8ToString(text), program: embedded ? 'prelude' : 'game'}}));
  },
});
