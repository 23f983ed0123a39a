// report.html beside the game: reads this origin's practice history and progress and has the
// report module (report.js, the game's own C++ aggregation) work out the figures.
(function() {
  'use strict';
  var PROGRESS_PREFIX = 'rekeneiland.';
  var PROGRESS_ITEM = 'rekeneiland.settings'; // the settings file's text, with its checksum
  var child = chosenChild();

  // The children of this browser (web/children-store.js), none when it has no names.
  function children() {
    try {
      return typeof RekenChildrenStore !== 'undefined' ? RekenChildrenStore.list() : [];
    } catch (e) {
      return [];
    }
  }

  // The child of the page's address (?child=N), else the first; null without names.
  function chosenChild() {
    var list = children();
    var asked = Number(new URLSearchParams(window.location.search).get('child'));
    return list.filter(function(c) { return c.id === asked; })[0] || list[0] || null;
  }

  // A selector above the report: another child opens that child's report.
  function offerChildren() {
    var list = children();
    if (list.length === 0) {
      return;
    }
    var label = document.createElement('label');
    label.className = 'no-print';
    label.textContent = window.RekenReportTexts ? window.RekenReportTexts.t('Child') + ' ' : 'Child ';
    var select = document.createElement('select');
    select.id = 'child';
    list.forEach(function(c) {
      var option = document.createElement('option');
      option.value = String(c.id);
      option.textContent = c.name;
      option.selected = child !== null && c.id === child.id;
      select.appendChild(option);
    });
    select.addEventListener('change', function() {
      window.location.search = '?child=' + encodeURIComponent(select.value);
    });
    label.appendChild(select);
    document.querySelector('header').appendChild(label);
  }

  if (child !== null) {
    PROGRESS_PREFIX = RekenChildrenStore.settingsPrefixOf(child.id);
    PROGRESS_ITEM = PROGRESS_PREFIX + 'settings';
    RekenHistoryStore.useName(RekenChildrenStore.historyNameOf(child.id));
  }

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
      var data = compute(loaded[1], RekenHistoryStore.toLines(loaded[0]), progressText());
      data.language = navigator.language;
      return data;
    });
  };
  document.addEventListener('DOMContentLoaded', offerChildren);
})();
