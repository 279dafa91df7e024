// Runs before the game starts: the save folder is the browser's IndexedDB, read in full first.
// Writing it back is queued: a save during a write runs once more when that write ends.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('tt-saves');
  FS.syncfs(true, function(err) {
    if (err) console.error('tabletennis: cannot read the saves: ' + err);
    removeRunDependency('tt-saves');
  });
  let running = false, again = false;
  Module.ttSyncSaves = function() {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function(err) {
      running = false;
      if (err) console.error('tabletennis: cannot write the saves: ' + err);
      Module.ttSavesWritten = (Module.ttSavesWritten || 0) + 1;
      if (again) { again = false; Module.ttSyncSaves(); }
    });
  };
});
