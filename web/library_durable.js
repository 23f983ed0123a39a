// The settings in IndexedDB (web/DurableSettingsBackend): the text of local storage's item
// under the same key, with the generations saved just before it. Linked with --js-library.
//
// IndexedDB answers only asynchronously while the game loads its progress synchronously, so
// the records are read before main() runs (a run dependency) and kept in `records`.

mergeInto(LibraryManager.library, {
  // Started as game.js runs, the read goes on while the code compiles and the assets come in.
  $RekenDurable__postset: 'RekenDurable.preload();',
  $RekenDurable: {
    databaseName: 'rekeneiland',
    storeName: 'settings',
    // A browser that never answers must not keep the game from starting.
    openTimeoutMs: 5000,
    // How many generations before the newest are kept: more than a browser loses from local
    // storage when killed (the saves of a few seconds).
    recentKept: 16,
    database: null,
    records: {}, // key -> {text, recent: [older texts, newest first]}
    savesCompleted: 0,

    preload: function() {
      var durable = RekenDurable;
      if (!window.indexedDB) {
        return;
      }
      addRunDependency('rekenDurable');
      var done = false;
      function finish() {
        if (!done) {
          done = true;
          removeRunDependency('rekenDurable');
        }
      }
      setTimeout(function() {
        if (!done) {
          console.warn('Settings: IndexedDB did not answer; using local storage');
          finish();
        }
      }, durable.openTimeoutMs);
      var request;
      try {
        request = indexedDB.open(durable.databaseName, 1);
      } catch (e) {
        console.warn('Settings: IndexedDB cannot be opened: ' + e);
        finish();
        return;
      }
      request.onupgradeneeded = function() {
        request.result.createObjectStore(durable.storeName);
      };
      request.onerror = function() {
        console.warn('Settings: IndexedDB cannot be opened: ' + request.error);
        finish();
      };
      request.onsuccess = function() {
        var database = request.result;
        // Another version of the page that wants the database gets it; saves stop here.
        database.onversionchange = function() {
          database.close();
          durable.database = null;
        };
        durable.readAll(database, function(records) {
          if (!done) {
            durable.database = database;
            durable.records = records;
          }
          finish();
        }, finish);
      };
    },

    readAll: function(database, done, failed) {
      var durable = RekenDurable;
      try {
        var transaction = database.transaction(durable.storeName, 'readonly');
        var cursor = transaction.objectStore(durable.storeName).openCursor();
        var records = {};
        cursor.onsuccess = function() {
          var at = cursor.result;
          if (at) {
            var value = at.value;
            if (value && typeof value.text === 'string' && Array.isArray(value.recent)) {
              records[at.key] = value;
            }
            at.continue();
          }
        };
        transaction.oncomplete = function() { done(records); };
        transaction.onerror = function() {
          console.warn('Settings: IndexedDB cannot be read: ' + transaction.error);
          failed();
        };
      } catch (e) {
        console.warn('Settings: IndexedDB cannot be read: ' + e);
        failed();
      }
    },

    localText: function(key) {
      try {
        return window.localStorage.getItem(key);
      } catch (e) {
        return null; // local storage disabled: IndexedDB is all there is
      }
    },
  },

  // The text IndexedDB holds for the item (malloc'd, the caller frees), when local storage holds
  // nothing, the same, or one of the generations saved just before it (which a killed browser
  // can lose); otherwise 0, and local storage's item is the one to load.
  rekenDurableLoad__deps: ['$RekenDurable'],
  rekenDurableLoad: function(keyPointer) {
    var key = UTF8ToString(keyPointer);
    var record = RekenDurable.records[key];
    if (!record) {
      return 0;
    }
    var local = RekenDurable.localText(key);
    if (local !== null && local !== record.text && record.recent.indexOf(local) < 0) {
      return 0;
    }
    return allocateUTF8(record.text);
  },

  // Replaces the item's record in one transaction, asked to be on disk when it completes; 1
  // when the transaction started.
  rekenDurableSave__deps: ['$RekenDurable'],
  rekenDurableSave: function(keyPointer, textPointer) {
    var durable = RekenDurable;
    var key = UTF8ToString(keyPointer);
    var text = UTF8ToString(textPointer);
    if (!durable.database) {
      return 0;
    }
    var before = durable.records[key];
    var recent = before ? [before.text].concat(before.recent) : [];
    var record = {text: text, recent: recent.filter(function(older) { return older !== text; }).slice(0, durable.recentKept)};
    try {
      var transaction = durable.database.transaction(durable.storeName, 'readwrite', {durability: 'strict'});
      transaction.objectStore(durable.storeName).put(record, key);
      transaction.oncomplete = function() { durable.savesCompleted++; };
      transaction.onabort = function() {
        console.warn('Settings: IndexedDB did not keep the save: ' + transaction.error);
      };
    } catch (e) {
      console.warn('Settings: IndexedDB refused the save: ' + e);
      return 0;
    }
    durable.records[key] = record;
    return 1;
  },

  rekenDurableAvailable__deps: ['$RekenDurable'],
  rekenDurableAvailable: function() {
    return RekenDurable.database ? 1 : 0;
  },
});
