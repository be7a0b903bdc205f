// What the page changes in emscripten's runtime before the wasm is instantiated (a --post-js of
// the page's programs): file calls on the workspace where emscripten's would make a build of
// the page several times slower than the browser can write the same bytes, and the workspace's
// database opened while the wasm compiles.
(function () {
  'use strict';
  if (typeof wasmMemory != 'undefined' && wasmMemory) {
    abort('the workspace file calls were to be set before the wasm was instantiated');
  }

  // The workspace is the database of the program's folder, /PROGRAM (Workspace in C++); IDBFS
  // keeps a database open once, by its name, and the program's start then reads from it at
  // once instead of waiting for it to open.
  var program = typeof document == 'object' && document.body && document.body.dataset.program;
  if (program && typeof IDBFS == 'object' && Module['pellicorWorkspace']) {
    Module['pellicorWorkspace'].opening = new Promise(function (resolve) {
      try {
        IDBFS.getDB('/' + program, function () { resolve(); });
      } catch (e) {
        resolve();  // no IndexedDB here: the start says so, as before
      }
    });
  }

  // With ASYNCIFY, emscripten's fsync writes the whole mount back to IndexedDB and waits for
  // it: a build's fsync of its temporary file and of the folder after the rename store the
  // compilation twice before the build may go on. The page writes the workspace back after
  // every action instead, in one transaction of IndexedDB (Workspace::AfterAction), so a tab
  // closed in the middle keeps the folder as the action before left it, with no temporary
  // file in it. What fsync promises of a file in memory, the memory holds already.
  if (typeof _fd_sync == 'function') {
    var original = _fd_sync;
    var inMemory = function (fd) {
      try {
        SYSCALLS.getStreamFromFD(fd);  // EBADF as before for a closed descriptor
        return 0;
      } catch (e) {
        if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
        return e.errno;
      }
    };
    for (var name in asmLibraryArg) {
      if (asmLibraryArg[name] === original) asmLibraryArg[name] = inMemory;
    }
  }

  // A file in memory grows by an eighth past 1 MiB: a 33 MiB output written a MiB at a time is
  // copied some thirty times over as it grows. It doubles here, and a file written through a
  // descriptor gives back the room it did not use when the descriptor is closed, so that
  // neither the memory nor IndexedDB keeps more than its bytes. A doubling the memory refuses
  // falls back to the room asked for.
  if (typeof MEMFS == 'object' && typeof FS == 'object') {
    MEMFS.expandFileStorage = function (node, wanted) {
      wanted >>>= 0;
      var capacity = node.contents ? node.contents.length : 0;
      if (capacity >= wanted) return;
      var old = node.contents;
      try {
        node.contents = new Uint8Array(Math.max(wanted, capacity * 2, 256));
      } catch (e) {
        if (!(e instanceof RangeError)) throw e;
        node.contents = new Uint8Array(wanted);
      }
      if (node.usedBytes > 0) node.contents.set(old.subarray(0, node.usedBytes), 0);
    };
    var close = FS.close;
    FS.close = function (stream) {
      var node = stream.node;
      var written = (stream.flags & 3) !== 0;  // O_WRONLY or O_RDWR
      close(stream);
      if (written && node && node.contents && FS.isFile(node.mode) &&
          node.contents.length > node.usedBytes) {
        node.contents = node.contents.slice(0, node.usedBytes);
      }
    };
  }
})();
