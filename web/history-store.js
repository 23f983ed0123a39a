// The practice history in the browser: IndexedDB under the page's origin, one committed
// transaction per record (docs/history.md has the stores and fields). Shared by the game
// (prepended to game.js) and report.html. Nothing leaves the browser.
var RekenHistoryStore = (function() {
  'use strict';
  // Outside the settings' "rekeneiland." prefix: the settings store owns every key under it.
  var NAME_KEY = 'rekeneiland-history.database';
  var DEFAULT_NAME = 'rekeneiland-history';
  var VERSION = 1;
  var KEEP = 200000;
  var STORES = ['answers', 'level_exits'];
  var writable = null;
  // The child whose history is read and written: '' for the one kept before there were children.
  var childName = '';

  function useName(name) {
    if (name !== childName) {
      childName = name || '';
      writable = null;
    }
  }

  // A child's history keeps its replacement's name under a key of its own.
  function nameKey() {
    return childName ? NAME_KEY + '.' + childName : NAME_KEY;
  }

  function storedName() {
    var fallback = childName || DEFAULT_NAME;
    try {
      return window.localStorage.getItem(nameKey()) || fallback;
    } catch (e) {
      return fallback;
    }
  }

  // Resolves to the database, or to null when reading one that does not exist yet.
  function open(name, create) {
    return new Promise(function(resolve, reject) {
      if (!window.indexedDB) {
        reject(new Error('this browser has no IndexedDB'));
        return;
      }
      var missing = false;
      var request = window.indexedDB.open(name, VERSION);
      request.onupgradeneeded = function(event) {
        if (event.oldVersion !== 0) {
          return;
        }
        if (!create) {
          missing = true;
          request.transaction.abort();
          return;
        }
        STORES.forEach(function(store) {
          request.result.createObjectStore(store, {keyPath: 'id', autoIncrement: true});
        });
      };
      request.onsuccess = function() {
        var db = request.result;
        if (!STORES.every(function(store) { return db.objectStoreNames.contains(store); })) {
          db.close();
          reject(new Error('its stores are missing'));
          return;
        }
        resolve(db);
      };
      request.onerror = function(event) {
        event.preventDefault();
        if (missing) {
          resolve(null);
        } else {
          reject(request.error || new Error('it cannot be opened'));
        }
      };
    });
  }

  // A history that cannot be opened stays as it is; a new one under a new name takes its place.
  function openForWriting() {
    if (!writable) {
      var name = storedName();
      writable = open(name, true).catch(function(error) {
        var fresh = (childName || DEFAULT_NAME) + '-' + Date.now();
        console.warn('History: the database ' + name + ' cannot be used (' + error +
                     '); kept aside, a new history starts as ' + fresh);
        try {
          window.localStorage.setItem(nameKey(), fresh);
        } catch (e) {
          // without local storage the new name holds for this page only
        }
        return open(fresh, true);
      });
    }
    return writable;
  }

  // Adds one record in its own transaction with the oldest beyond the bound, and resolves once
  // it is committed.
  function add(store, record) {
    return openForWriting().then(function(db) {
      return new Promise(function(resolve, reject) {
        var transaction = db.transaction(store, 'readwrite', {durability: 'strict'});
        var objects = transaction.objectStore(store);
        var request = objects.add(record);
        request.onsuccess = function() {
          var oldest = request.result - KEEP;
          if (oldest >= 1) {
            objects.delete(IDBKeyRange.upperBound(oldest));
          }
        };
        transaction.oncomplete = function() { resolve(); };
        transaction.onerror = transaction.onabort = function() {
          reject(transaction.error || new Error('the transaction was aborted'));
        };
      });
    }).catch(function(error) {
      console.warn('History: a record of ' + store + ' was lost: ' + error);
    });
  }

  function all(db, store) {
    return new Promise(function(resolve, reject) {
      var request = db.transaction(store, 'readonly').objectStore(store).getAll();
      request.onsuccess = function() { resolve(request.result); };
      request.onerror = function() { reject(request.error); };
    });
  }

  // Every record, oldest first: {answers: [...], level_exits: [...]}.
  function readAll() {
    return open(storedName(), false).then(function(db) {
      if (!db) {
        return {answers: [], level_exits: []};
      }
      return Promise.all(STORES.map(function(store) { return all(db, store); })).then(function(lists) {
        db.close();
        return {answers: lists[0], level_exits: lists[1]};
      });
    });
  }

  // The records as web/ReportInput reads them, one a line.
  function toLines(history) {
    var lines = [];
    history.answers.forEach(function(a) {
      lines.push(['A', a.answered_at, a.utc_offset_minutes, a.level, a.exercise, a.operation, a.first_operand,
                  a.second_operand, a.correct_result, a.given_answer, a.is_right, a.seconds, a.input,
                  a.practice ? 1 : 0].join(','));
    });
    history.level_exits.forEach(function(e) {
      lines.push(['E', e.left_at, e.utc_offset_minutes, e.level, e.answered].join(','));
    });
    return lines.join('\n');
  }

  return {add: add, readAll: readAll, toLines: toLines, useName: useName, KEEP: KEEP};
})();
