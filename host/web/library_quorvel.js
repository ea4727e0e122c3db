// The page's side of the web host (linked with --js-library).
mergeInto(LibraryManager.library, {
  // SDL's audio code calls these by name; emcc's own SDL port is what would otherwise pull them in.
  // autoResumeAudioContext resumes the suspended audio context on the first tap or key, which the
  // browser lets through to SDL too, so that tap also acts.
  quorvel_web_mount_data__deps: ['$autoResumeAudioContext', '$dynCall', '$IDBFS', '$FS', '$quorvelPaste'],
  quorvel_web_mount_data: function(dir) {
    quorvelPaste();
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
  // SDL takes Ctrl+V as a key and cancels it, and with it the browser's paste, which is the only
  // way a page reads the clipboard without asking: the shortcut goes to the browser instead, and
  // its paste event brings the text.
  // A C function of the host taking one string.
  $quorvelCall: function(name, text) {
    Module['ccall'](name, null, ['string'], [text]);
  },
  $quorvelPaste__deps: ['$quorvelCall'],
  $quorvelPaste: function() {
    window.addEventListener('keydown', function(e) {
      if ((e.ctrlKey || e.metaKey) && !e.altKey && (e.key === 'v' || e.key === 'V')) e.stopImmediatePropagation();
    }, true);
    window.addEventListener('paste', function(e) {
      var text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
      e.preventDefault();
      if (text) quorvelCall('quorvel_web_paste', text);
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
  // The input element over the focused edit box. Keys a physical keyboard types reach SDL as they
  // bubble to the window; the element passes on only what arrives without one (an on-screen
  // keyboard's text and delete, an IME's composed text), so nothing is typed twice.
  quorvel_web_edit__deps: ['$quorvelEditElement'],
  quorvel_web_edit: function(on, x, y, w, h, visibleW, visibleH) {
    var input = quorvelEditElement();
    if (!on) {
      input.style.display = 'none';
      input.blur();
      return;
    }
    var r = Module['canvas'].getBoundingClientRect();
    input.style.left = (window.scrollX + r.left + x * r.width / visibleW) + 'px';
    input.style.top = (window.scrollY + r.top + (visibleH - y - h) * r.height / visibleH) + 'px';
    input.style.width = (w * r.width / visibleW) + 'px';
    input.style.height = (h * r.height / visibleH) + 'px';
    input.style.display = 'block';
    input.focus({preventScroll: true});
  },
  $quorvelEditElement__deps: ['$quorvelCall'],
  $quorvelEditElement: function() {
    if (Module['quorvelEdit']) return Module['quorvelEdit'];
    var input = document.createElement('input');
    input.type = 'text';
    input.id = 'quorvel-edit';
    input.setAttribute('autocomplete', 'off');
    input.setAttribute('autocapitalize', 'off');
    input.setAttribute('spellcheck', 'false');
    input.style.cssText = 'position:absolute; display:none; margin:0; padding:0; border:0; outline:none;' +
        'opacity:0; background:transparent; color:transparent; caret-color:transparent; font-size:16px;';
    var keyed = false;
    input.addEventListener('keydown', function(e) {
      keyed = !(e.isComposing || e.keyCode === 229 || e.key === 'Unidentified' || e.key === 'Process');
    });
    // A key's edit comes between its keydown and its keyup; what comes later is no key's.
    input.addEventListener('keyup', function() { keyed = false; });
    input.addEventListener('blur', function() { keyed = false; });
    input.addEventListener('input', function(e) {
      if (!e.isComposing && !keyed) {
        if (e.inputType === 'deleteContentBackward') _quorvel_web_backspace();
        else if (e.data) quorvelCall('quorvel_web_text', e.data);
      }
      keyed = false;
      if (!e.isComposing) input.value = '';
    });
    input.addEventListener('compositionend', function(e) {
      if (e.data) quorvelCall('quorvel_web_text', e.data);
      input.value = '';
    });
    // A tap outside the box reaches the canvas under it as usual.
    document.body.appendChild(input);
    Module['quorvelEdit'] = input;
    return input;
  },
  // Registered after SDL's own listener (made with the window), so its event is queued by then.
  quorvel_web_watch_visibility: function() {
    document.addEventListener('visibilitychange', function() { _quorvel_web_frame(); });
  },
  // The device's frame: a window taller than wide (a phone) is the screen, as on Android, and the
  // layout fills it; a wider one (a desktop browser) shows the 640 x 960 frame with bars, as the
  // desktop's window does. The canvas is drawn at the display's density (SDL's high-DPI canvas).
  quorvel_web_frame_size: function(width, height) {
    var w = Math.round(window.innerWidth), h = Math.round(window.innerHeight);
    if (!(w > 0 && h >= w)) { w = 640; h = 960; }
    HEAP32[width >> 2] = w;
    HEAP32[height >> 2] = h;
    document.documentElement.style.setProperty('--frame-w', w);
    document.documentElement.style.setProperty('--frame-h', h);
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
