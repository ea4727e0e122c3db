// The page's side of the web host (linked with --js-library).
mergeInto(LibraryManager.library, {
  // SDL's audio code calls these by name; emcc's own SDL port is what would otherwise pull them in.
  // autoResumeAudioContext resumes the suspended audio context on the first tap or key, which the
  // browser lets through to SDL too, so that tap also acts.
  quorvel_web_mount_data__deps: ['$autoResumeAudioContext', '$dynCall', '$IDBFS', '$FS'],
  quorvel_web_mount_data: function(dir) {
    var path = UTF8ToString(dir).replace(/\/$/, '');
    // IDBFS aborts the whole program when the browser has no IndexedDB (a private window of some
    // browsers, a policy): then the data dir stays in memory and the student is told.
    var idb = typeof window !== 'undefined' &&
              (window.indexedDB || window.mozIndexedDB || window.webkitIndexedDB || window.msIndexedDB);
    if (!idb) {
      console.error('quorvel: this browser offers no IndexedDB; the student\'s data lasts only as long as the tab');
      Module['quorvelNoStorage'] = true;
      try { FS.mkdir(path); } catch (e) {}
      _quorvel_web_data_ready(0);
      return;
    }
    try {
      FS.mkdir(path);
      FS.mount(IDBFS, {}, path);
    } catch (e) {
      console.error('quorvel: cannot mount ' + path + ' on IndexedDB: ' + e);
      _quorvel_web_data_ready(0);
      return;
    }
    FS.syncfs(true, function(err) {
      if (err) console.error('quorvel: cannot load the student\'s data from IndexedDB: ' + err);
      _quorvel_web_data_ready(err ? 0 : 1);
    });
  },
  quorvel_web_persist__deps: ['$FS'],
  quorvel_web_persist: function() {
    if (Module['quorvelNoStorage']) {
      _quorvel_web_persisted(0);
      return;
    }
    Module['quorvelPersistAsked'] = (Module['quorvelPersistAsked'] || 0) + 1;
    FS.syncfs(false, function(err) {
      if (err) console.error('quorvel: cannot store the student\'s data in IndexedDB: ' + err);
      Module['quorvelPersisted'] = (Module['quorvelPersisted'] || 0) + 1;
      _quorvel_web_persisted(err ? 0 : 1);
    });
  },
  quorvel_web_seed: function() {
    var seed = new URLSearchParams(location.search).get('seed');
    return seed !== null && /^[0-9]{1,9}$/.test(seed) ? Number(seed) : -1;
  },
  quorvel_web_first_frame: function() {
    Module['quorvelFirstFrame'] = performance.now();
    if (Module['onFirstFrame']) Module['onFirstFrame']();
  },
});
