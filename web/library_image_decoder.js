// The browser's image decoder for BrowserImageDecoder: a packed PNG file's bytes go to
// createImageBitmap, which decodes off the page's thread; the finished bitmap is drawn into an
// OffscreenCanvas and its straight RGBA pixels kept until the game takes them. No colour
// conversion, so the pixels are the file's own; the canvas keeps them premultiplied, so a
// half-transparent pixel may come back a step off, and the same once premultiplied for drawing.
// Decodes asked for begin after the next frame is shown: the page's thread first draws what the
// game has, and a decode the game takes before then (it decodes that image itself) never starts.

mergeInto(LibraryManager.library, {
  $RekenImages__deps: ['$FS'],
  $RekenImages: {
    // path -> {done, failed, abandoned, width, height, pixels}; a plain object, as the library's
    // objects are copied into the output as written.
    decodes: {},
    queued: [],
    flushScheduled: false,
    available: function() {
      return typeof createImageBitmap === 'function' && typeof OffscreenCanvas === 'function';
    },
    pixelsOf: function(bitmap) {
      var canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      // Read back once: a canvas kept in memory, not on the GPU.
      var context = canvas.getContext('2d', {willReadFrequently: true});
      if (!context) {
        return null;
      }
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    },
    startQueued: function() {
      var queued = RekenImages.queued;
      RekenImages.queued = [];
      queued.forEach(function(path) {
        var decode = RekenImages.decodes[path];
        if (decode && !decode.abandoned) {
          RekenImages.decodeFile(path, decode);
        }
      });
    },
    decodeFile: function(path, decode) {
      var bytes;
      try {
        bytes = FS.readFile(path);
      } catch (e) {
        decode.failed = decode.done = true;
        return;
      }
      createImageBitmap(new Blob([bytes], {type: 'image/png'}),
          {premultiplyAlpha: 'none', colorSpaceConversion: 'none'})
          .then(function(bitmap) {
            if (!decode.abandoned) {
              decode.width = bitmap.width;
              decode.height = bitmap.height;
              decode.pixels = RekenImages.pixelsOf(bitmap);
              decode.failed = !decode.pixels;
            }
            bitmap.close(); // abandoned: the game decoded it itself meanwhile
          }, function() {
            decode.failed = true;
          })
          .finally(function() {
            decode.done = true;
          });
    },
  },

  rekenImageDecodeStart__deps: ['$RekenImages'],
  rekenImageDecodeStart: function(pathPointer) {
    var images = RekenImages;
    var path = UTF8ToString(pathPointer);
    if (path in images.decodes) {
      return 1;
    }
    if (!images.available()) {
      return 0;
    }
    images.decodes[path] = {done: false, failed: false, abandoned: false, width: 0, height: 0, pixels: null};
    images.queued.push(path);
    if (!images.flushScheduled) {
      images.flushScheduled = true;
      requestAnimationFrame(function() {
        setTimeout(function() {
          images.flushScheduled = false;
          images.startQueued();
        }, 0);
      });
    }
    return 1;
  },

  rekenImageDecodeIsStarted__deps: ['$RekenImages'],
  rekenImageDecodeIsStarted: function(pathPointer) {
    return UTF8ToString(pathPointer) in RekenImages.decodes ? 1 : 0;
  },

  rekenImageDecodeTake__deps: ['$RekenImages', 'malloc'],
  rekenImageDecodeTake: function(pathPointer, widthPointer, heightPointer) {
    var path = UTF8ToString(pathPointer);
    var decode = RekenImages.decodes[path];
    delete RekenImages.decodes[path];
    if (decode && !decode.done) {
      decode.abandoned = true;
    }
    if (!decode || !decode.done || decode.failed ||
        decode.pixels.length !== decode.width * decode.height * 4) {
      return 0;
    }
    var block = _malloc(decode.pixels.length);
    if (!block) {
      return 0;
    }
    HEAPU8.set(decode.pixels, block);
    HEAP32[widthPointer >> 2] = decode.width;
    HEAP32[heightPointer >> 2] = decode.height;
    return block;
  },

  rekenImageDecodeClear__deps: ['$RekenImages'],
  rekenImageDecodeClear: function() {
    for (var path in RekenImages.decodes) {
      RekenImages.decodes[path].abandoned = true;
    }
    RekenImages.decodes = {};
  },
});
