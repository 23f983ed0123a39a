// The children of this browser: names, and where each one's progress, history and game
// services are kept. Shared by the game (prepended to game.js), the Children page and the
// report. The first child keeps the data the game kept before there were children; every other
// child's names carry its number ("rekeneiland-child-2.settings", "rekeneiland-history-child-2").
var RekenChildrenStore = (function() {
  'use strict';
  // Outside the settings' "rekeneiland." prefix: the settings store owns every key under it.
  var INDEX_KEY = 'rekeneiland-children';
  var MAX_CHARACTERS = 16;

  function emptyIndex() {
    return {next: 1, children: [], removed: []};
  }

  function read() {
    try {
      var text = window.localStorage.getItem(INDEX_KEY);
      var index = text ? JSON.parse(text) : emptyIndex();
      if (!index || !Array.isArray(index.children) || typeof index.next !== 'number') {
        throw new Error('the list of children is damaged');
      }
      index.removed = Array.isArray(index.removed) ? index.removed : [];
      return index;
    } catch (e) {
      throw new Error('the list of children cannot be read: ' + e.message);
    }
  }

  function write(index) {
    window.localStorage.setItem(INDEX_KEY, JSON.stringify(index));
  }

  // A letter as the native hosts allow: A-Z, a-z and the Latin-1 letters.
  function allowed(c) {
    var code = c.codePointAt(0);
    return /[A-Za-z0-9 \-]/.test(c) ||
           (code >= 0xC0 && code <= 0xFF && code !== 0xD7 && code !== 0xF7);
  }

  // Empty when the name is good, else why not (the same rule as the native hosts).
  function problemWith(name) {
    var characters = Array.from(name);
    if (characters.length === 0) {
      return 'a name cannot be empty';
    }
    if (characters.length > MAX_CHARACTERS) {
      return "'" + name + "' is longer than " + MAX_CHARACTERS + ' characters';
    }
    if (name.indexOf('/') >= 0) {
      return 'a name cannot hold a slash';
    }
    var bad = characters.filter(function(c) { return !allowed(c); });
    if (bad.length > 0) {
      return "a name holds only letters, digits, spaces and hyphens, not '" + bad[0] + "'";
    }
    if (name[0] === ' ' || name[name.length - 1] === ' ') {
      return 'a name cannot begin or end with a space';
    }
    return '';
  }

  function same(a, b) {
    return a.toLocaleLowerCase('en') === b.toLocaleLowerCase('en');
  }

  function find(index, name) {
    return index.children.filter(function(child) { return same(child.name, name); })[0] || null;
  }

  function checkNew(index, name) {
    var problem = problemWith(name);
    if (problem) {
      throw new Error(problem);
    }
    var taken = find(index, name);
    if (taken) {
      throw new Error('there is already a child named ' + taken.name);
    }
  }

  function list() {
    return read().children.map(function(child) { return {name: child.name, id: child.id}; });
  }

  function add(name) {
    var index = read();
    checkNew(index, name);
    // The first child is the one who played before there were names: its data stays put.
    var id = index.children.length === 0 && index.removed.length === 0 ? 0 : index.next++;
    index.children.push({name: name, id: id});
    write(index);
  }

  function rename(oldName, newName) {
    var index = read();
    var child = find(index, oldName);
    if (!child) {
      throw new Error('there is no child named ' + oldName);
    }
    if (!same(oldName, newName)) {
      checkNew(index, newName);
    } else if (problemWith(newName)) {
      throw new Error(problemWith(newName));
    }
    child.name = newName;
    write(index);
  }

  // The child leaves the list; its data stays in the browser under its names, kept aside with
  // the day it was removed.
  function remove(name) {
    var index = read();
    var child = find(index, name);
    if (!child) {
      throw new Error('there is no child named ' + name);
    }
    index.children = index.children.filter(function(other) { return other !== child; });
    index.removed.push({name: child.name, id: child.id, on: new Date().toISOString().slice(0, 10)});
    write(index);
  }

  function settingsPrefixOf(id) {
    return id === 0 ? 'rekeneiland.' : 'rekeneiland-child-' + id + '.';
  }
  function servicesPrefixOf(id) {
    return 'rekeneiland-services-child-' + id + '.';
  }
  // Empty: the history the game kept before there were children.
  function historyNameOf(id) {
    return id === 0 ? '' : 'rekeneiland-history-child-' + id;
  }

  return {
    list: list, add: add, rename: rename, remove: remove, problemWith: problemWith,
    settingsPrefixOf: settingsPrefixOf, servicesPrefixOf: servicesPrefixOf,
    historyNameOf: historyNameOf, INDEX_KEY: INDEX_KEY,
  };
})();
