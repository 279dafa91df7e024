// Runs before the game starts: the save folder is the browser's IndexedDB, read in full first.
// Writing it back is queued: a save during a write runs once more when that write ends. A trial
// run (the page's Module.ttThrowaway) keeps its saves in memory only, and a page whose game was
// stopped (another tab took over) writes nothing more.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdir('/data');
  if (Module.ttThrowaway) {
    Module.ttSyncSaves = function() {};
    return;
  }
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('tt-saves');
  FS.syncfs(true, function(err) {
    if (err) console.error('tabletennis: cannot read the saves: ' + err);
    removeRunDependency('tt-saves');
  });
  let running = false, again = false;
  Module.ttSyncSaves = function() {
    if (window.ttPage && window.ttPage.stopped) return;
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
