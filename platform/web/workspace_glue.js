// The workspace folder on IndexedDB: loading it, copying a person's files in, writing it back
// after every change, and handing a built file over. Used by the web host and the page's
// Files panel alike.
Module['pellicorWorkspace'] = (function () {
  'use strict';
  var ws = {
    folder: null,
    saveHandle: null,   // the file the save picker chose, written when the build is done
    saveName: null,
    chain: Promise.resolve(),
    opening: Promise.resolve(),
  };
  var kChunk = 4 << 20;

  function notify() {
    document.dispatchEvent(new CustomEvent('pellicor-workspace'));
  }

  function syncfs(populate) {
    return new Promise(function (resolve) {
      FS.syncfs(populate, function (error) { resolve(error || null); });
    });
  }

  function isQuota(error) {
    var text = String(error && (error.name || error.message || error));
    return /quota/i.test(text) || (error && error.errno === 22 && /quota/i.test(String(error)));
  }

  ws.open = async function (folder) {
    ws.folder = folder;
    try {
      FS.mkdir(folder);
    } catch (e) { /* there already */ }
    FS.mount(IDBFS, {}, folder);
    await ws.opening;  // the database asked for while the wasm compiled
    var error = await syncfs(true);
    ws.stored = fingerprint();
    notify();
    return error ? 0 : 1;
  };

  // What the folder holds, by name, file, size and time of change: when it has not changed
  // since the last write-back, there is nothing to write, and a person's typing is never held
  // up by the storage.
  function fingerprint() {
    return FS.readdir(ws.folder).map(function (name) {
      var status = FS.stat(ws.folder + '/' + name);
      return [name, status.ino, status.size, status.mtime.getTime()].join(':');
    }).sort().join('/');
  }

  // One write-back at a time: IndexedDB's file system takes no second one while one runs.
  ws.sync = function () {
    if (fingerprint() === ws.stored) return ws.chain;
    ws.chain = ws.chain.then(async function () {
      var now = fingerprint();
      if (now === ws.stored) return;
      var error = await syncfs(false);
      if (error) {
        // What did not fit is taken out again, so the folder shows what the storage keeps.
        await syncfs(true);
        notify();
        await Module.pellicorDom.messageBox(
            document.title || 'Workspace',
            isQuota(error)
                ? "The browser's storage for this page is full.\nThe last changes to the workspace were not kept: remove files on the Files panel to make room."
                : "The workspace could not be written to the browser's storage.\n" + String(error),
            'error');
        ws.stored = fingerprint();
        return;
      }
      ws.stored = now;
      notify();
    });
    return ws.chain;
  };

  ws.names = function () {
    return FS.readdir(ws.folder).filter(function (name) {
      return name !== '.' && name !== '..' && FS.isFile(FS.stat(ws.folder + '/' + name).mode);
    }).sort();
  };

  ws.size = function (name) {
    return FS.stat(ws.folder + '/' + name).size;
  };

  ws.contents = function (path) {
    var node = FS.lookupPath(path).node;
    return node.contents ? node.contents.subarray(0, node.usedBytes) : new Uint8Array(0);
  };

  ws.estimate = async function () {
    if (!navigator.storage || !navigator.storage.estimate) return null;
    try {
      return await navigator.storage.estimate();
    } catch (e) {
      return null;
    }
  };

  function sizeText(bytes) {
    return bytes >= 1 << 20 ? (bytes / (1 << 20)).toFixed(1) + ' MiB'
                            : Math.ceil(bytes / 1024) + ' KiB';
  }
  ws.sizeText = sizeText;

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  function freeName(name, taken) {
    var dot = name.lastIndexOf('.');
    var stem = dot > 0 ? name.slice(0, dot) : name;
    var extension = dot > 0 ? name.slice(dot) : '';
    for (var n = 2; ; ++n) {
      var candidate = stem + ' (' + n + ')' + extension;
      if (!taken(candidate)) return candidate;
    }
  }

  function exists(path) {
    try { FS.stat(path); return true; } catch (e) { return false; }
  }

  // Copies one file in, a piece at a time, so that no second copy of it is held. A file of
  // the same name and the same bytes is that file already; one with other bytes keeps its
  // place, and the new one takes a free name beside it.
  async function storeOne(file, usedNow) {
    var incoming = ws.folder + '/.incoming';
    var stream = FS.open(incoming, 'w');
    try {
      FS.ftruncate(stream.fd, file.size);
      for (var at = 0; at < file.size; at += kChunk) {
        var piece = new Uint8Array(await file.slice(at, at + kChunk).arrayBuffer());
        FS.write(stream, piece, 0, piece.length, at);
      }
    } finally {
      FS.close(stream);
    }
    var name = file.name.replace(/[\/\0]/g, '_') || 'file';
    var path = ws.folder + '/' + name;
    if (usedNow[name] || (exists(path) && !sameBytes(ws.contents(path), ws.contents(incoming)))) {
      name = freeName(name, function (n) { return usedNow[n] || exists(ws.folder + '/' + n); });
      path = ws.folder + '/' + name;
    } else if (exists(path)) {
      FS.unlink(incoming);
      usedNow[name] = true;
      return path;
    }
    FS.rename(incoming, path);
    usedNow[name] = true;
    return path;
  }

  // Returns the paths of the files copied, in their order. Files that would not fit the
  // storage are not copied, and the person is told which.
  ws.store = async function (files) {
    var estimate = await ws.estimate();
    var room = estimate && estimate.quota ? estimate.quota - (estimate.usage || 0) : Infinity;
    var paths = [];
    var refused = [];
    var usedNow = {};
    for (var i = 0; i < files.length; ++i) {
      var file = files[i];
      if (file.size > room) {
        refused.push(file.name);
        continue;
      }
      try {
        paths.push(await storeOne(file, usedNow));
        room -= file.size;
      } catch (e) {
        try { FS.unlink(ws.folder + '/.incoming'); } catch (ignored) { /* not made */ }
        refused.push(file.name);
      }
    }
    if (refused.length > 0) {
      await Module.pellicorDom.messageBox(
          document.title || 'Workspace',
          "There is no room in the browser's storage for:\n" + refused.join('\n') +
              '\nRemove files on the Files panel to make room.',
          'error');
    }
    return paths;
  };

  // The place the person chose, or a download where the browser has no save picker.
  ws.handOver = async function (path) {
    var bytes = ws.contents(path);
    var name = path.slice(path.lastIndexOf('/') + 1);
    var handle = ws.saveHandle;
    ws.saveHandle = null;
    if (handle) {
      try {
        var writable = await handle.createWritable();
        await writable.write(bytes);
        await writable.close();
        document.dispatchEvent(new CustomEvent('pellicor-handed-over', {detail: {name: handle.name, size: bytes.length}}));
        return;
      } catch (e) {
        await Module.pellicorDom.messageBox(document.title, "Can't write to " + handle.name + '.\n' + String(e.message || e), 'error');
        return;
      }
    }
    var url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
    document.dispatchEvent(new CustomEvent('pellicor-handed-over', {detail: {name: name, size: bytes.length}}));
  };

  // The name of the output: the browser's save picker where it has one, which also picks the
  // place; else the page's own question, and the file is downloaded. null when cancelled.
  ws.askSaveName = async function (proposal, extension) {
    ws.saveHandle = null;
    if (typeof window.showSaveFilePicker === 'function') {
      var options = {suggestedName: proposal};
      if (extension) {
        options.types = [{description: '*' + extension, accept: {'application/octet-stream': [extension]}}];
      }
      Module.pellicorDom.modal += 1;
      try {
        ws.saveHandle = await window.showSaveFilePicker(options);
        return ws.saveHandle.name;
      } catch (e) {
        return null;
      } finally {
        Module.pellicorDom.modal -= 1;
      }
    }
    return await Module.pellicorDom.askName(proposal);
  };

  ws.remove = function (name) {
    FS.unlink(ws.folder + '/' + name);
    return ws.sync();
  };

  ws.place = async function (files) {
    await ws.store(files);
    return ws.sync();
  };

  return ws;
})();
