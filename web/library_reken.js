// The browser side of the web host: Web Audio, local storage, pointer input and the page hooks.
// Linked with --js-library; the C++ side declares these functions extern "C".

mergeInto(LibraryManager.library, {
  // Sound through Web Audio. Browsers allow an AudioContext to play only after a user gesture,
  // so it is made on the first tap; the music asked for before that is remembered and starts
  // then. Sounds are decoded once from the packed files and kept; the first sound asked for
  // from a folder has every sound of that folder decoded, so none waits for its decoder later.
  // Everything plays into one output: a gain that leaves headroom, then a compressor set as a
  // limiter, so sounds that start together stay below full scale. Music ramps in and out over
  // a few milliseconds, so stopping or restarting it does not click.
  $RekenAudio__deps: ['$FS'],
  $RekenAudio: {
    context: null,
    output: null,      // {input, limiter}: what every source connects to
    decodedFolders: {},
    buffers: {},      // path -> AudioBuffer
    decoding: {},     // path -> Promise of an AudioBuffer (or null on failure)
    wantedMusic: null, // {path, loop}: what the game asked to play, whether heard yet or not
    musicSource: null,
    musicPath: '',
    musicToken: 0,
    effectsStarted: 0,
    paused: false,
    // How late an effect may start after its decode finished before it is dropped.
    lateEffectMs: 300,
    rampSeconds: 0.01,
    // The compressor's automatic make-up gain lifts everything below its threshold by about
    // 3.4 dB; with this headroom gain in front, sounds leave at 0.7 of their recorded level, as
    // on the desktop, and the loudest moments of the game stay below the threshold.
    headroom: 0.47,
    limiterSettings: {threshold: -6, knee: 0, ratio: 20, attack: 0.001, release: 0.1},

    // The output stage on any context (the page's, or an offline one to measure it).
    makeOutput: function(context) {
      var audio = RekenAudio;
      var input = context.createGain();
      input.gain.value = audio.headroom;
      var limiter = context.createDynamicsCompressor();
      Object.keys(audio.limiterSettings).forEach(function(name) {
        limiter[name].value = audio.limiterSettings[name];
      });
      input.connect(limiter);
      limiter.connect(context.destination);
      return {input: input, limiter: limiter};
    },

    unlock: function() {
      var audio = RekenAudio;
      if (!audio.context) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) {
          return;
        }
        try {
          audio.context = new Context();
        } catch (e) {
          console.warn('Audio: no AudioContext: ' + e);
          return;
        }
        audio.output = audio.makeOutput(audio.context);
        audio.startWantedMusic();
      }
      if (audio.context.state === 'suspended' && !audio.paused) {
        audio.context.resume();
      }
    },

    decodeFolderOf: function(path) {
      var audio = RekenAudio;
      var slash = path.lastIndexOf('/');
      var folder = slash > 0 ? path.substring(0, slash) : '.';
      if (audio.decodedFolders[folder]) {
        return;
      }
      audio.decodedFolders[folder] = true;
      var names;
      try {
        names = FS.readdir(folder);
      } catch (e) {
        return;
      }
      names.filter(function(name) { return /\.(mp3|wav|ogg|flac)$/i.test(name); })
          .forEach(function(name) { audio.decode(folder + '/' + name); });
    },

    decode: function(path) {
      var audio = RekenAudio;
      audio.decodeFolderOf(path);
      if (audio.buffers[path]) {
        return Promise.resolve(audio.buffers[path]);
      }
      if (!audio.decoding[path]) {
        var bytes;
        try {
          bytes = FS.readFile(path);
        } catch (e) {
          console.warn('Audio: cannot read ' + path);
          return Promise.resolve(null);
        }
        // decodeAudioData takes the buffer over, so it gets a copy of exactly these bytes.
        var copy = bytes.slice().buffer;
        audio.decoding[path] = new Promise(function(resolve) {
          audio.context.decodeAudioData(copy, function(buffer) {
            audio.buffers[path] = buffer;
            resolve(buffer);
          }, function() {
            console.warn('Audio: cannot decode ' + path);
            resolve(null);
          });
        });
      }
      return audio.decoding[path];
    },

    // The music ramps out and then stops; a restart ramps the next source in beside it.
    stopMusicSource: function() {
      var audio = RekenAudio;
      var playing = audio.musicSource;
      if (playing) {
        var now = audio.context.currentTime;
        var level = playing.fader.gain;
        level.cancelScheduledValues(now);
        level.setValueAtTime(level.value, now);
        level.linearRampToValueAtTime(0, now + audio.rampSeconds);
        playing.onended = function() {
          playing.disconnect();
          playing.fader.disconnect();
        };
        try {
          playing.stop(now + 2 * audio.rampSeconds);
        } catch (e) {
          // already stopped
        }
        audio.musicSource = null;
      }
      audio.musicPath = '';
    },

    startWantedMusic: function() {
      var audio = RekenAudio;
      var token = ++audio.musicToken;
      audio.stopMusicSource();
      var wanted = audio.wantedMusic;
      if (!wanted || !audio.context) {
        return;
      }
      audio.decode(wanted.path).then(function(buffer) {
        // A newer request or a stop came while this one was decoding.
        if (!buffer || token !== audio.musicToken) {
          return;
        }
        var context = audio.context;
        var source = context.createBufferSource();
        source.buffer = buffer;
        source.loop = wanted.loop;
        source.fader = context.createGain();
        source.fader.gain.setValueAtTime(0, context.currentTime);
        source.fader.gain.linearRampToValueAtTime(1, context.currentTime + audio.rampSeconds);
        source.connect(source.fader);
        source.fader.connect(audio.output.input);
        source.start();
        audio.musicSource = source;
        audio.musicPath = wanted.path;
      });
    },

    playEffect: function(path, loop, pitch, pan, gain) {
      var audio = RekenAudio;
      if (!audio.context) {
        return; // nothing can be heard before the first tap
      }
      var asked = performance.now();
      audio.decode(path).then(function(buffer) {
        if (!buffer || performance.now() - asked > audio.lateEffectMs) {
          return;
        }
        var context = audio.context;
        var source = context.createBufferSource();
        source.buffer = buffer;
        source.loop = loop;
        source.playbackRate.value = pitch > 0 ? pitch : 1;
        var gainNode = context.createGain();
        gainNode.gain.value = Math.max(0, gain);
        if (context.createStereoPanner) {
          var panner = context.createStereoPanner();
          panner.pan.value = Math.max(-1, Math.min(1, pan));
          source.connect(panner);
          panner.connect(gainNode);
        } else {
          source.connect(gainNode);
        }
        gainNode.connect(audio.output.input);
        source.onended = function() {
          source.disconnect();
          gainNode.disconnect();
        };
        source.start();
        audio.effectsStarted++;
      });
    },

    state: function() {
      var audio = RekenAudio;
      return {
        context: audio.context ? audio.context.state : 'none',
        wantedMusic: audio.wantedMusic ? audio.wantedMusic.path : '',
        playingMusic: audio.musicPath,
        effectsStarted: audio.effectsStarted,
        decoded: Object.keys(audio.buffers).sort(),
        // The stages between the sources and the speakers, in order.
        output: audio.output ? [audio.output.input, audio.output.limiter].map(function(node) {
          return node.constructor.name;
        }) : [],
        limiter: audio.output ? Object.keys(audio.limiterSettings).reduce(function(all, name) {
          all[name] = audio.output.limiter[name].value;
          return all;
        }, {}) : null,
      };
    },
  },

  rekenAudioPlayMusic__deps: ['$RekenAudio'],
  rekenAudioPlayMusic: function(pathPointer, loop) {
    RekenAudio.wantedMusic = {path: UTF8ToString(pathPointer), loop: !!loop};
    RekenAudio.startWantedMusic();
  },

  rekenAudioStopMusic__deps: ['$RekenAudio'],
  rekenAudioStopMusic: function() {
    RekenAudio.wantedMusic = null;
    RekenAudio.musicToken++;
    RekenAudio.stopMusicSource();
  },

  rekenAudioPlayEffect__deps: ['$RekenAudio'],
  rekenAudioPlayEffect: function(pathPointer, loop, pitch, pan, gain) {
    RekenAudio.playEffect(UTF8ToString(pathPointer), !!loop, pitch, pan, gain);
  },

  // A hidden page is silent, as a phone app in the background is.
  rekenAudioSetPaused__deps: ['$RekenAudio'],
  rekenAudioSetPaused: function(paused) {
    var audio = RekenAudio;
    audio.paused = !!paused;
    if (!audio.context) {
      return;
    }
    if (audio.paused) {
      audio.context.suspend();
    } else {
      audio.context.resume();
    }
  },

  // Asks the browser once per page load to keep local storage even under storage pressure.
  rekenStorageAskPersistence: function() {
    if (navigator.storage && navigator.storage.persisted && navigator.storage.persist) {
      navigator.storage.persisted().then(function(already) {
        return already || navigator.storage.persist();
      }).catch(function() {});
    }
  },

  // The canvas size in pixels the page picked the asset package for (index.html), so that the
  // game picks the same folder even when the canvas changed while the package came in; 0 when
  // the page picked none.
  rekenPageStartFrame: function(widthPointer, heightPointer) {
    var frame = Module['startFrame'];
    if (!frame || !(frame.width > 0) || !(frame.height > 0)) {
      return 0;
    }
    HEAP32[widthPointer >> 2] = frame.width;
    HEAP32[heightPointer >> 2] = frame.height;
    return 1;
  },

  rekenPageLanguage: function() {
    var language = navigator.language || (navigator.languages && navigator.languages[0]) || 'en';
    return allocateUTF8(language);
  },

  // Pointer events (mouse, touch and pen) on the canvas become engine touches in frame pixels:
  // CSS pixels from the canvas's top left, times the canvas's pixels per CSS pixel. The first tap
  // also unlocks the sound.
  rekenPageInstallInput__deps: ['$RekenAudio'],
  rekenPageInstallInput: function() {
    var canvas = Module['canvas'];
    var held = {};
    function toFrame(event) {
      var rect = canvas.getBoundingClientRect();
      var scaleX = rect.width > 0 ? canvas.width / rect.width : 1;
      var scaleY = rect.height > 0 ? canvas.height / rect.height : 1;
      return [(event.clientX - rect.left) * scaleX, (event.clientY - rect.top) * scaleY];
    }
    function send(phase, event) {
      var point = toFrame(event);
      Module['_rekenPointer'](phase, event.pointerId, point[0], point[1]);
    }
    canvas.addEventListener('pointerdown', function(event) {
      RekenAudio.unlock();
      if (event.pointerType === 'mouse' && event.button !== 0) {
        return;
      }
      event.preventDefault();
      held[event.pointerId] = true;
      try {
        canvas.setPointerCapture(event.pointerId);
      } catch (e) {
        // a synthetic pointer may not be capturable
      }
      send(0, event);
    });
    canvas.addEventListener('pointermove', function(event) {
      if (held[event.pointerId]) {
        event.preventDefault();
        send(1, event);
      }
    });
    function finish(phase) {
      return function(event) {
        RekenAudio.unlock();
        if (!held[event.pointerId]) {
          return;
        }
        delete held[event.pointerId];
        event.preventDefault();
        send(phase, event);
      };
    }
    canvas.addEventListener('pointerup', finish(2));
    canvas.addEventListener('pointercancel', finish(3));
    canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });
    // Touch screens count a finger lifted, not put down, as the gesture that allows sound.
    window.addEventListener('touchend', function() { RekenAudio.unlock(); });
    window.addEventListener('keydown', function() { RekenAudio.unlock(); });
    // The wheel in notches, positive towards the end of the content as deltaY is: a notch is
    // 100 pixels or 3 lines in the browsers' own steps, a page 10 notches.
    canvas.addEventListener('wheel', function(event) {
      var perNotch = [100, 3, 0.1][event.deltaMode] || 100;
      event.preventDefault();
      Module['ccall']('rekenWheel', null, ['number'], [event.deltaY / perNotch]);
    }, {passive: false});
    // Keys go to the game by the engine's names, which are SDL's (phases: 0 down,
    // 1 auto-repeat, 2 up, 3 let go without acting). Shortcuts with Ctrl, Alt or Meta stay the
    // browser's.
    function keyName(event) {
      var code = event.code || '';
      var match = /^Digit([0-9])$/.exec(code) || /^([0-9])$/.exec(code ? '' : event.key || '');
      if (match) {
        return match[1];
      }
      match = /^Numpad([0-9])$/.exec(code);
      if (match) {
        return 'Keypad ' + match[1];
      }
      var names = {
        Enter: 'Return', NumpadEnter: 'Keypad Enter', Backspace: 'Backspace', Delete: 'Delete',
        Escape: 'Escape', ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left',
        ArrowRight: 'Right', PageUp: 'PageUp', PageDown: 'PageDown', BrowserBack: 'AC Back',
      };
      return names[code] || (code ? '' : names[event.key] || '');
    }
    function sendKey(phase) {
      return function(event) {
        var name = keyName(event);
        if (!name || event.ctrlKey || event.altKey || event.metaKey) {
          return;
        }
        event.preventDefault();
        Module['ccall']('rekenKey', null, ['number', 'string'],
                        [phase === 0 && event.repeat ? 1 : phase, name]);
      };
    }
    window.addEventListener('keydown', sendKey(0));
    window.addEventListener('keyup', sendKey(2));
    window.addEventListener('blur', function() {
      Module['ccall']('rekenKey', null, ['number', 'string'], [3, '']);
    });
    window.addEventListener('pagehide', function() { Module['_rekenPageHidden'](); });
  },

  rekenPageFirstFrame__deps: ['$RekenAudio'],
  rekenPageFirstFrame: function() {
    window.rekenAudioState = RekenAudio.state;
    window.rekenAudioMakeOutput = RekenAudio.makeOutput;
    if (Module['onFirstFrame']) {
      Module['onFirstFrame']();
    }
  },

  // The engine's log in the console: warnings and errors always, the rest (the game's own
  // chatter among it) only when the page address asks for it with ?log=all. Levels as the
  // engine numbers them: 0 error, 1 warning, 2 info, 3 debug.
  $RekenLog: {
    everything: null,
    showsEverything: function() {
      if (RekenLog.everything === null) {
        RekenLog.everything = new URLSearchParams(window.location.search).getAll('log').indexOf('all') >= 0;
      }
      return RekenLog.everything;
    },
  },

  rekenPageLog__deps: ['$RekenLog'],
  rekenPageLog: function(level, textPointer) {
    if (level > 1 && !RekenLog.showsEverything()) {
      return;
    }
    // A lone argument is printed as it is: a '%' in a line is not taken as a format.
    var text = UTF8ToString(textPointer);
    if (level === 0) {
      console.error(text);
    } else if (level === 1) {
      console.warn(text);
    } else if (level === 2) {
      console.info(text);
    } else {
      console.log(text);
    }
  },

  rekenPageShowError: function(messagePointer) {
    var message = UTF8ToString(messagePointer);
    if (Module['onFatalError']) {
      Module['onFatalError'](message);
    } else {
      console.error(message);
    }
  },

  // The practice history (web/history-store.js, prepended to game.js): 1 once the record is
  // handed to IndexedDB, 0 when the browser has none.
  rekenHistoryAddAnswer: function(answeredAt, offset, level, exercise, operationPointer, first, second,
                                  correct, given, right, seconds, keypad, practice) {
    if (typeof RekenHistoryStore === 'undefined' || !window.indexedDB) {
      return 0;
    }
    RekenHistoryStore.add('answers', {
      answered_at: answeredAt, utc_offset_minutes: offset, level: level, exercise: exercise,
      operation: UTF8ToString(operationPointer), first_operand: first, second_operand: second,
      correct_result: correct, given_answer: given, is_right: right, seconds: seconds,
      input: keypad ? 'keypad' : 'buttons', practice: practice ? 1 : 0
    });
    return 1;
  },

  rekenHistoryAddExit: function(leftAt, offset, level, answered) {
    if (typeof RekenHistoryStore === 'undefined' || !window.indexedDB) {
      return 0;
    }
    RekenHistoryStore.add('level_exits', {left_at: leftAt, utc_offset_minutes: offset, level: level, answered: answered});
    return 1;
  },

  // The children (web/children-store.js, prepended to game.js) as "id<TAB>name" lines,
  // malloc'd. A list that cannot be read (local storage disabled, the item damaged) reads as
  // none: the game plays as the child who played before there were names.
  rekenChildrenList: function() {
    var lines = '';
    try {
      if (typeof RekenChildrenStore !== 'undefined') {
        RekenChildrenStore.list().forEach(function(child) {
          lines += child.id + '\t' + child.name + '\n';
        });
      }
    } catch (e) {
      console.warn('Children: ' + e.message + '; playing as the first child');
      lines = '';
    }
    var size = lengthBytesUTF8(lines) + 1;
    var buffer = _malloc(size);
    stringToUTF8(lines, buffer, size);
    return buffer;
  },

  // The history written from now on is the child's (its number; 0 the one kept before there
  // were children).
  rekenHistoryUseChild: function(id) {
    if (typeof RekenHistoryStore !== 'undefined' && typeof RekenChildrenStore !== 'undefined') {
      RekenHistoryStore.useName(RekenChildrenStore.historyNameOf(id));
    }
  },
});
