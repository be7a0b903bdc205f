// The page around the dialog: the Files panel of the workspace, the restart after the program
// has ended, and the service worker that keeps the page working offline.
(function () {
  'use strict';
  var emulator = document.body.dataset.emulator;

  function workspace() {
    return window.Module && Module.pellicorWorkspace && Module.pellicorWorkspace.folder
        ? Module.pellicorWorkspace : null;
  }

  async function showFiles() {
    var ws = workspace();
    if (!ws) return;
    var list = document.getElementById('files-list');
    list.textContent = '';
    var total = 0;
    var names = ws.names().filter(function (name) { return name !== '.incoming'; });
    names.forEach(function (name) {
      var size = ws.size(name);
      total += size;
      var row = document.createElement('tr');
      var cell = document.createElement('td');
      cell.textContent = name;
      cell.className = 'name';
      row.appendChild(cell);
      var sizeCell = document.createElement('td');
      sizeCell.textContent = ws.sizeText(size);
      sizeCell.className = 'size';
      row.appendChild(sizeCell);
      var removeCell = document.createElement('td');
      var remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = 'Remove';
      remove.setAttribute('aria-label', 'Remove ' + name);
      remove.addEventListener('click', function () { ws.remove(name); });
      removeCell.appendChild(remove);
      row.appendChild(removeCell);
      list.appendChild(row);
    });
    document.getElementById('files-missing').hidden = names.some(function (name) {
      return name.toLowerCase() === emulator.toLowerCase();
    });
    var line = 'The workspace holds ' + names.length + (names.length === 1 ? ' file, ' : ' files, ') +
               ws.sizeText(total) + '.';
    var estimate = await ws.estimate();
    if (estimate && estimate.quota) {
      line += ' The browser stores ' + ws.sizeText(estimate.usage || 0) + ' for this page of ' +
              ws.sizeText(estimate.quota) + ' it allows.';
    }
    document.getElementById('files-storage').textContent = line;
  }

  document.addEventListener('pellicor-workspace', showFiles);
  document.getElementById('files-input').addEventListener('change', function (event) {
    var ws = workspace();
    var files = Array.prototype.slice.call(event.target.files);
    event.target.value = '';
    if (ws && files.length > 0) ws.place(files);
  });
  var drop = document.getElementById('files-drop');
  drop.addEventListener('dragover', function (event) {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', function () { drop.classList.remove('over'); });
  drop.addEventListener('drop', function (event) {
    event.preventDefault();
    drop.classList.remove('over');
    var ws = workspace();
    var files = Array.prototype.slice.call(event.dataTransfer.files);
    if (ws && files.length > 0) ws.place(files);
  });
  // A file dropped anywhere else is not opened by the browser in place of the page.
  window.addEventListener('dragover', function (event) { event.preventDefault(); });
  window.addEventListener('drop', function (event) { event.preventDefault(); });

  document.getElementById('restart').addEventListener('click', function () {
    location.reload();
  });

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(function () { /* works online only */ });
  }
})();
