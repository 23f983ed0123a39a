// report.html beside the game: reads this origin's practice history and progress and has the
// report module (report.js, the game's own C++ aggregation) work out the figures.
(function() {
  'use strict';
  var PROGRESS_PREFIX = 'rekeneiland.';
  var PROGRESS_ITEM = 'rekeneiland.settings'; // the settings file's text, with its checksum

  // The progress item, or "P,key,value" lines of the earlier layout (one item per key).
  function progressText() {
    try {
      var storage = window.localStorage;
      var item = storage.getItem(PROGRESS_ITEM);
      if (item !== null) {
        return item;
      }
      var lines = [];
      for (var i = 0; i < storage.length; ++i) {
        var key = storage.key(i);
        if (key !== null && key.indexOf(PROGRESS_PREFIX) === 0 && /^-?\d+$/.test(storage.getItem(key))) {
          lines.push(['P', key.substring(PROGRESS_PREFIX.length), storage.getItem(key)].join(','));
        }
      }
      return lines.join('\n');
    } catch (e) {
      return ''; // no progress to show: the levels read as not played
    }
  }

  function copyIn(module, text) {
    var size = module.lengthBytesUTF8(text) + 1;
    var pointer = module._malloc(size);
    module.stringToUTF8(text, pointer, size);
    return pointer;
  }

  function compute(module, history, progress) {
    var historyPointer = copyIn(module, history);
    var progressPointer = copyIn(module, progress);
    try {
      var result = module._rekenReportCompute(historyPointer, progressPointer, Date.now(),
                                              -new Date().getTimezoneOffset());
      return JSON.parse(module.UTF8ToString(result));
    } finally {
      module._free(historyPointer);
      module._free(progressPointer);
    }
  }

  window.rekenLoadReport = function() {
    return Promise.all([RekenHistoryStore.readAll(), createReportModule()]).then(function(loaded) {
      return compute(loaded[1], RekenHistoryStore.toLines(loaded[0]), progressText());
    });
  };
})();
