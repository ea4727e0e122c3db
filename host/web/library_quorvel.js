// The page's side of the web host (linked with --js-library).
mergeInto(LibraryManager.library, {
  // SDL's audio code calls these by name; emcc's own SDL port is what would otherwise pull them in.
  // autoResumeAudioContext resumes the suspended audio context on the first tap or key, which the
  // browser lets through to SDL too, so that tap also acts.
  quorvel_web_mount_data__deps: ['$autoResumeAudioContext', '$dynCall', '$IDBFS', '$FS'],
  quorvel_web_mount_data: function(dir) {
    var path = UTF8ToString(dir).replace(/\/$/, '');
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
    FS.syncfs(false, function(err) {
      if (err) console.error('quorvel: cannot store the student\'s data in IndexedDB: ' + err);
      Module['quorvelPersisted'] = (Module['quorvelPersisted'] || 0) + 1;
      _quorvel_web_persisted(err ? 0 : 1);
    });
  },
  quorvel_web_first_frame: function() {
    Module['quorvelFirstFrame'] = performance.now();
    if (Module['onFirstFrame']) Module['onFirstFrame']();
  },
});
