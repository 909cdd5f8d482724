// Runs before main. In a browser the saves folder (SDL puts the user's data
// under /libsdl) lives in IndexedDB: read back before main, written after
// each save. Under node, for the scenario check, the host's files are
// reachable under /host instead.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (ENVIRONMENT_IS_NODE) {
    FS.mkdir('/host');
    FS.mount(NODEFS, { root: '/' }, '/host');
    return;
  }
  FS.mkdir('/libsdl');
  FS.mount(IDBFS, {}, '/libsdl');
  addRunDependency('saves');
  FS.syncfs(true, function (err) {
    if (err) console.warn('saved progress could not be read back: ' + err);
    removeRunDependency('saves');
  });
});

// One copy to IndexedDB at a time; a save during a copy asks for another.
Module.persistSaves = (function () {
  var busy = false, again = false;
  return function persist() {
    if (ENVIRONMENT_IS_NODE) return;
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.warn('saved progress could not be stored: ' + err);
      if (again) { again = false; persist(); }
    });
  };
})();
