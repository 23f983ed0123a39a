// A practice round in the browser (./?practice): the history is read from IndexedDB before
// main() runs (a run dependency), as report.html reads it, and handed to the game as the
// report module's lines (web/ReportInput). Linked with --js-library.

mergeInto(LibraryManager.library, {
  $RekenPractice__postset: 'addOnPreRun(function() { RekenPractice.preload(); });',
  $RekenPractice: {
    // A browser that never answers must not keep the game from starting.
    readTimeoutMs: 5000,
    lines: null, // null: no practice round asked for

    asked: function() {
      try {
        return new URLSearchParams(window.location.search).has('practice');
      } catch (e) {
        return false;
      }
    },

    preload: function() {
      if (!RekenPractice.asked()) {
        return;
      }
      RekenPractice.lines = '';
      if (typeof RekenHistoryStore === 'undefined' || !window.indexedDB) {
        return;
      }
      addRunDependency('rekenPractice');
      var done = false;
      function finish() {
        if (!done) {
          done = true;
          removeRunDependency('rekenPractice');
        }
      }
      setTimeout(function() {
        if (!done) {
          console.warn('Practice: the history did not answer; the round comes from no history');
          finish();
        }
      }, RekenPractice.readTimeoutMs);
      RekenHistoryStore.readAll().then(function(history) {
        RekenPractice.lines = RekenHistoryStore.toLines(history);
        finish();
      }, function(error) {
        console.warn('Practice: the history cannot be read: ' + error);
        finish();
      });
    },
  },

  // The history's lines when the page asked for a practice round (freed by the caller), or null.
  rekenPracticeHistory__deps: ['$RekenPractice'],
  rekenPracticeHistory: function() {
    if (RekenPractice.lines === null) {
      return 0;
    }
    var size = lengthBytesUTF8(RekenPractice.lines) + 1;
    var pointer = _malloc(size);
    stringToUTF8(RekenPractice.lines, pointer, size);
    return pointer;
  },

  // A short notice over the game, gone after the given seconds.
  rekenPageShowNotice: function(textPointer, seconds) {
    var text = UTF8ToString(textPointer);
    if (Module['onNotice']) {
      Module['onNotice'](text, seconds);
    } else {
      console.log(text);
    }
  },
});
