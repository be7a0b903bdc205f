// Corrections to the file calls of emscripten 3.1.6 (Debian 12's), run after its runtime is
// set up and before the program's wasm is instantiated (a --post-js of every program of the
// core). Without them a program would read, write or cut files at the wrong place or find a
// replaced file again, and say nothing.
(function () {
  if (typeof wasmMemory != "undefined" && wasmMemory) {
    abort("the file calls were to be corrected before the wasm was instantiated");
  }

  // pread and pwrite take the offset's low 32 bits alone, as a signed number: past 2 GiB they
  // read and write at the wrong place. The whole offset goes through.
  function positioned(transfer) {
    return function (fd, iov, iovcnt, offset, pnum) {
      try {
        if (typeof offset != "bigint") {
          abort("the WebAssembly programs are linked with -sWASM_BIGINT");
        }
        var stream = SYSCALLS.getStreamFromFD(fd);
        HEAP32[pnum >> 2] = transfer(stream, iov, iovcnt, Number(offset));
        return 0;
      } catch (e) {
        if (typeof FS == "undefined" || !(e instanceof FS.ErrnoError)) throw e;
        return e.errno;
      }
    };
  }
  // The imports are found by the function they are, as an optimized build renames them.
  function replace(original, replacement) {
    for (var name in asmLibraryArg) {
      if (asmLibraryArg[name] === original) {
        asmLibraryArg[name] = replacement;
      }
    }
  }
  if (typeof _fd_pread == "function") {
    replace(_fd_pread, positioned(function (stream, iov, iovcnt, offset) {
      return SYSCALLS.doReadv(stream, iov, iovcnt, offset);
    }));
  }
  if (typeof _fd_pwrite == "function") {
    replace(_fd_pwrite, positioned(function (stream, iov, iovcnt, offset) {
      return SYSCALLS.doWritev(stream, iov, iovcnt, offset);
    }));
  }

  // Hard links are refused (EMLINK), also on the real disk, where they are what names a file
  // only where no file is. Through Node the real disk makes them.
  if (typeof NODERAWFS != "undefined" && typeof ___syscall_linkat == "function") {
    replace(___syscall_linkat, function (olddirfd, oldpath, newdirfd, newpath, flags) {
      try {
        if (flags != 0) {
          return -28;  // EINVAL: the programs follow no link in a link's source
        }
        require("fs").linkSync(SYSCALLS.calculateAt(olddirfd, SYSCALLS.getStr(oldpath)),
                               SYSCALLS.calculateAt(newdirfd, SYSCALLS.getStr(newpath)));
        return 0;
      } catch (e) {
        if (e.code && ERRNO_CODES[e.code]) return -ERRNO_CODES[e.code];
        if (typeof FS == "undefined" || !(e instanceof FS.ErrnoError)) throw e;
        return -e.errno;
      }
    });
  }

  // fsync does nothing on the real disk (its streams have no fsync of their own), so a
  // replacement would be renamed over an output before its bytes are on the disk.
  if (typeof NODERAWFS != "undefined" && typeof _fd_sync == "function") {
    replace(_fd_sync, function (fd) {
      try {
        require("fs").fsyncSync(SYSCALLS.getStreamFromFD(fd).nfd);
        return 0;
      } catch (e) {
        if (e.code && ERRNO_CODES[e.code]) return ERRNO_CODES[e.code];
        if (typeof FS == "undefined" || !(e instanceof FS.ErrnoError)) throw e;
        return e.errno;
      }
    });
  }

  // ftruncate and truncate take a length as two 32-bit halves and keep only the low one.
  SYSCALLS.get64 = function (low, high) {
    return high * 4294967296 + (low >>> 0);
  };

  // The file system in memory (MEMFS, and IndexedDB's over it): a rename over an existing name
  // leaves the replaced file in its table of names, so that once the name is unlinked the
  // replaced file is found under it again, and a replacement renamed over an output or NGP.ini
  // would bring the earlier bytes back. The replaced file leaves the table as it leaves the
  // folder. NODERAWFS hands renames to the real disk and needs nothing.
  if (typeof NODERAWFS == "undefined" && typeof FS == "object" &&
      typeof FS.hashRemoveNode == "function") {
    var rename = FS.rename;
    FS.rename = function (oldPath, newPath) {
      var moved = null;
      var replaced = null;
      try {
        moved = FS.lookupNode(FS.lookupPath(oldPath, {parent: true}).node,
                              PATH.basename(oldPath));
        replaced = FS.lookupNode(FS.lookupPath(newPath, {parent: true}).node,
                                 PATH.basename(newPath));
      } catch (e) {
        // no file under the new name: nothing is replaced
      }
      rename(oldPath, newPath);
      if (replaced !== null && replaced !== moved) {
        FS.hashRemoveNode(replaced);
      }
    };
  }
})();
