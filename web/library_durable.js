// The settings in IndexedDB (web/DurableSettingsBackend): one record per key, the key with its
// prefix as in local storage, the value as text. Linked with --js-library.
//
// IndexedDB answers only asynchronously while the game loads its progress synchronously, so
// the records are read before main() runs (a run dependency) and kept in `snapshot`.

mergeInto(LibraryManager.library, {
  $RekenDurable__postset: 'addOnPreRun(function() { RekenDurable.preload(); });',
  $RekenDurable: {
    databaseName: 'rekeneiland',
    storeName: 'settings',
    // A browser that never answers must not keep the game from starting.
    openTimeoutMs: 5000,
    database: null,
    snapshot: null, // {prefixed key: text} as read before the start, or null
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
        durable.database = database;
        durable.readAll(database, function(records) {
          durable.snapshot = records;
          finish();
        }, finish);
      };
    },

    readAll: function(database, done, failed) {
      var durable = RekenDurable;
      try {
        var transaction = database.transaction(durable.storeName, 'readonly');
        var store = transaction.objectStore(durable.storeName);
        var records = {};
        var cursor = store.openCursor();
        cursor.onsuccess = function() {
          var at = cursor.result;
          if (at) {
            records[at.key] = at.value;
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
  },

  // The records under the prefix as "key=value" lines (malloc'd, the caller frees), or 0 when
  // IndexedDB holds none of them.
  rekenDurableLoad__deps: ['$RekenDurable'],
  rekenDurableLoad: function(prefixPointer) {
    var prefix = UTF8ToString(prefixPointer);
    var records = RekenDurable.snapshot;
    if (!records) {
      return 0;
    }
    var lines = '';
    Object.keys(records).forEach(function(key) {
      if (typeof key === 'string' && key.indexOf(prefix) === 0) {
        lines += key.substring(prefix.length) + '=' + records[key] + '\n';
      }
    });
    return lines === '' ? 0 : allocateUTF8(lines);
  },

  // Replaces the records under the prefix by the "key=value" lines in one transaction, asked to
  // be on disk when it completes; 1 when the transaction started.
  rekenDurableSave__deps: ['$RekenDurable'],
  rekenDurableSave: function(prefixPointer, linesPointer) {
    var durable = RekenDurable;
    var prefix = UTF8ToString(prefixPointer);
    var lines = UTF8ToString(linesPointer).split('\n');
    if (!durable.database) {
      return 0;
    }
    try {
      var transaction = durable.database.transaction(durable.storeName, 'readwrite', {durability: 'strict'});
      var store = transaction.objectStore(durable.storeName);
      store.delete(IDBKeyRange.bound(prefix, prefix + '\uffff'));
      lines.forEach(function(line) {
        var split = line.indexOf('=');
        if (split > 0) {
          store.put(line.substring(split + 1), prefix + line.substring(0, split));
        }
      });
      transaction.oncomplete = function() { durable.savesCompleted++; };
      transaction.onabort = function() {
        console.warn('Settings: IndexedDB did not keep the save: ' + transaction.error);
      };
    } catch (e) {
      console.warn('Settings: IndexedDB refused the save: ' + e);
      return 0;
    }
    return 1;
  },
});
