// report.html beside the game: reads this origin's practice history and progress and has the
// report module (report.js, the game's own C++ aggregation) work out the figures.
(function() {
  'use strict';
  var PROGRESS_PREFIX = 'rekeneiland.';

  function historyLines(history) {
    var lines = [];
    history.answers.forEach(function(a) {
      lines.push(['A', a.answered_at, a.utc_offset_minutes, a.level, a.exercise, a.operation, a.first_operand,
                  a.second_operand, a.correct_result, a.given_answer, a.is_right, a.seconds, a.input].join(','));
    });
    history.level_exits.forEach(function(e) {
      lines.push(['E', e.left_at, e.utc_offset_minutes, e.level, e.answered].join(','));
    });
    try {
      var storage = window.localStorage;
      for (var i = 0; i < storage.length; ++i) {
        var key = storage.key(i);
        if (key !== null && key.indexOf(PROGRESS_PREFIX) === 0 && /^-?\d+$/.test(storage.getItem(key))) {
          lines.push(['P', key.substring(PROGRESS_PREFIX.length), storage.getItem(key)].join(','));
        }
      }
    } catch (e) {
      // no progress to show: the levels read as not played
    }
    return lines.join('\n');
  }

  function compute(module, text) {
    var size = module.lengthBytesUTF8(text) + 1;
    var pointer = module._malloc(size);
    try {
      module.stringToUTF8(text, pointer, size);
      var result = module._rekenReportCompute(pointer, Date.now(), -new Date().getTimezoneOffset());
      return JSON.parse(module.UTF8ToString(result));
    } finally {
      module._free(pointer);
    }
  }

  window.rekenLoadReport = function() {
    return Promise.all([RekenHistoryStore.readAll(), createReportModule()]).then(function(loaded) {
      return compute(loaded[1], historyLines(loaded[0]));
    });
  };
})();
