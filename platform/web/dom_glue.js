// The DOM side of the web host: makes the elements the C++ host asks for, keeps the queue of a
// person's actions for the host's loop, and runs the page's own modal windows. It decides
// nothing about the dialog: every action goes to the layer, which answers through the host.
Module['pellicorDom'] = (function () {
  'use strict';
  var dom = {
    root: null, frame: null, client: null, heading: null, windowIcon: null,
    elements: [],      // by control index
    queue: [],         // a person's actions, oldest first
    wake: null,        // resolves the host's wait for the next action
    modal: 0,          // open modal windows: the dialog takes no input meanwhile
    applyingFocus: false,
    current: null,     // the action the host is handling
  };

  // Event kinds, as dom_window.h names them.
  var CLICK = 1, LIST_PRESS = 2, FOCUS = 3, EDIT = 4, KEY = 5, ARROW = 6, CLOSE = 7, DROP = 8;

  function push(action) {
    if (dom.modal > 0) return;
    dom.queue.push(action);
    if (dom.wake) { var wake = dom.wake; dom.wake = null; wake(); }
  }
  dom.push = push;

  dom.next = function () {
    if (dom.queue.length > 0) {
      dom.current = dom.queue.shift();
      return Promise.resolve(dom.current.kind);
    }
    return new Promise(function (resolve) { dom.wake = resolve; }).then(function () {
      dom.current = dom.queue.shift();
      return dom.current.kind;
    });
  };

  function element(tag, className, parent) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (parent) parent.appendChild(e);
    return e;
  }

  dom.createWindow = function (frameLeft, frameTop, frameRight, frameBottom) {
    dom.root = document.getElementById('dialog-root') || document.body;
    var frame = element('div', 'window', dom.root);
    frame.setAttribute('role', 'dialog');
    frame.setAttribute('aria-labelledby', 'window-title');
    frame.style.setProperty('--frame-left', frameLeft + 'px');
    frame.style.setProperty('--frame-top', frameTop + 'px');
    frame.style.setProperty('--frame-right', frameRight + 'px');
    frame.style.setProperty('--frame-bottom', frameBottom + 'px');
    frame.hidden = true;
    var bar = element('div', 'titlebar', frame);
    dom.windowIcon = element('canvas', 'window-icon', bar);
    dom.windowIcon.setAttribute('aria-hidden', 'true');
    dom.heading = element('h1', 'window-title', bar);
    dom.heading.id = 'window-title';
    var close = element('button', 'close-box', bar);
    close.type = 'button';
    close.tabIndex = -1;
    close.setAttribute('aria-label', 'Close');
    close.textContent = '\u00d7';
    close.addEventListener('mousedown', function (e) { e.preventDefault(); });
    close.addEventListener('click', function () { push({kind: CLOSE}); });
    dom.client = element('div', 'client', frame);
    dom.frame = frame;
    frame.addEventListener('keydown', onKey);
  };

  // Keys that the layer routes; every other key stays the element's own.
  var keyCodes = {Enter: 1, Escape: 2, Tab: 3, F1: 7, ArrowUp: 5, ArrowDown: 6,
                  Home: 8, End: 9, PageUp: 10, PageDown: 11, ' ': 12};
  function onKey(e) {
    var code = keyCodes[e.key];
    if (code === undefined || e.altKey || e.ctrlKey || e.metaKey) return;
    if (code === 3 && e.shiftKey) code = 4;
    var index = dom.elements.indexOf(e.target.closest('[data-index]'));
    var kind = e.target.closest('[data-index]') ? e.target.closest('[data-index]').dataset.kind : '';
    // Arrows and the paging keys move only in the list and on the arrows; Space presses only
    // the boxes we draw, a button presses itself through its click.
    if (code >= 5 && code <= 6 && kind !== 'list' && kind !== 'updown') return;
    if (code >= 8 && code <= 11 && kind !== 'list') return;
    if (code === 12 && kind !== 'check' && kind !== 'radio') return;
    e.preventDefault();
    push({kind: KEY, key: code, index: index});
  }

  function pressable(e, index) {
    // The press is the layer's: the browser moves no focus by itself.
    e.addEventListener('mousedown', function (ev) { ev.preventDefault(); });
    e.addEventListener('click', function () { push({kind: CLICK, index: index}); });
  }

  dom.addControl = function (index, id, kind, x, y, w, h, text, tabStop, flags) {
    var e;
    switch (kind) {
      case 'list':
        e = element('div', 'list', null);
        e.setAttribute('role', 'listbox');
        e.addEventListener('mousedown', function (ev) {
          ev.preventDefault();
          if (ev.button !== 0) return;
          var row = ev.target.closest('.row');
          var at = row ? Array.prototype.indexOf.call(e.children, row) : -1;
          push({kind: LIST_PRESS, index: index, row: at, second: ev.detail > 0 && ev.detail % 2 === 0});
        });
        e.addEventListener('dragover', function (ev) {
          if (ev.dataTransfer && Array.prototype.indexOf.call(ev.dataTransfer.types, 'Files') >= 0) {
            ev.preventDefault();
            ev.dataTransfer.dropEffect = 'copy';
          }
        });
        e.addEventListener('drop', function (ev) {
          ev.preventDefault();
          var files = Array.prototype.slice.call(ev.dataTransfer.files);
          if (files.length > 0) push({kind: DROP, index: index, files: files});
        });
        break;
      case 'button':
        e = element('button', 'button', null);
        e.type = 'button';
        element('canvas', 'icon', e).hidden = true;
        element('span', 'caption', e);
        pressable(e, index);
        break;
      case 'check':
      case 'radio':
        e = element('div', kind, null);
        e.setAttribute('role', kind === 'check' ? 'checkbox' : 'radio');
        e.setAttribute('aria-checked', 'false');
        element('span', 'mark', e).setAttribute('aria-hidden', 'true');
        element('span', 'caption', e);
        pressable(e, index);
        break;
      case 'edit':
        e = element('input', 'edit', null);
        e.type = 'text';
        e.spellcheck = false;
        e.autocomplete = 'off';
        if (flags & 1) e.inputMode = 'numeric';
        e.shown = '';
        e.addEventListener('beforeinput', function () {
          e.before = {start: e.selectionStart, end: e.selectionEnd};
        });
        e.addEventListener('input', function () {
          push({kind: EDIT, index: index, old: e.shown, text: e.value,
                before: e.before || {start: e.value.length, end: e.value.length}});
        });
        e.addEventListener('focus', function () {
          if (!dom.applyingFocus) push({kind: FOCUS, index: index});
        });
        break;
      case 'group':
        e = element('fieldset', 'group', null);
        element('legend', 'caption', e);
        break;
      case 'updown':
        e = element('div', 'updown', null);
        e.setAttribute('role', 'spinbutton');
        ['up', 'down'].forEach(function (way) {
          var half = element('div', 'arrow ' + way, e);
          half.setAttribute('aria-hidden', 'true');
          var timer = null;
          function stop() { if (timer) { clearTimeout(timer); timer = null; } half.classList.remove('pressed'); }
          // Held down, the arrow goes on pressing: after the first press's pause, steadily.
          function repeat(delay) {
            timer = setTimeout(function () { push({kind: ARROW, index: index, up: way === 'up'}); repeat(100); }, delay);
          }
          half.addEventListener('mousedown', function (ev) {
            ev.preventDefault();
            if (ev.button !== 0) return;
            half.classList.add('pressed');
            push({kind: ARROW, index: index, up: way === 'up'});
            repeat(400);
          });
          half.addEventListener('mouseup', stop);
          half.addEventListener('mouseleave', stop);
        });
        break;
      default:  // static text
        e = element('div', 'static', null);
        if (flags & 2) e.classList.add('right');
        break;
    }
    e.dataset.index = index;
    e.dataset.control = id;
    e.dataset.kind = kind;
    e.tabIndex = tabStop ? 0 : -1;
    if (kind === 'static' || kind === 'group') e.removeAttribute('tabindex');
    e.style.left = x + 'px';
    e.style.top = y + 'px';
    e.style.width = w + 'px';
    e.style.height = h + 'px';
    dom.client.appendChild(e);
    dom.elements[index] = e;
    dom.setText(index, text);
  };

  dom.setText = function (index, text) {
    var e = dom.elements[index];
    switch (e.dataset.kind) {
      case 'edit':
        e.value = text;
        e.shown = text;
        break;
      case 'list':
      case 'updown':
        break;
      case 'static':
        e.textContent = text;
        break;
      default:
        e.querySelector('.caption').textContent = text;
    }
  };

  dom.setName = function (index, name) {
    var e = dom.elements[index];
    if (name) e.setAttribute('aria-label', name); else e.removeAttribute('aria-label');
    // The picture-only ones also tell a person who points at them, as a tooltip does.
    if (name && (e.dataset.kind === 'button' || e.dataset.kind === 'updown')) e.title = name;
  };

  dom.setEnabled = function (index, on) {
    var e = dom.elements[index];
    if (e.dataset.kind === 'edit' || e.dataset.kind === 'button') e.disabled = !on;
    if (on) e.removeAttribute('aria-disabled'); else e.setAttribute('aria-disabled', 'true');
    e.classList.toggle('disabled', !on);
  };

  dom.setChecked = function (index, on) {
    dom.elements[index].setAttribute('aria-checked', on ? 'true' : 'false');
  };

  function paint(canvas, pixels, width, height) {
    canvas.width = width;
    canvas.height = height;
    var context = canvas.getContext('2d');
    var image = context.createImageData(width, height);
    image.data.set(pixels);
    context.putImageData(image, 0, 0);
  }

  dom.setImage = function (index, pixels, width, height) {
    var e = dom.elements[index];
    var canvas = e.querySelector('.icon');
    if (!canvas) return;
    canvas.hidden = width === 0;
    if (width > 0) paint(canvas, pixels, width, height);
  };

  dom.setWindowIcon = function (pixels, width, height) {
    paint(dom.windowIcon, pixels, width, height);
    var link = document.querySelector('link[rel=icon]') || element('link', '', document.head);
    link.rel = 'icon';
    link.href = dom.windowIcon.toDataURL('image/png');
  };

  dom.listInsert = function (index, row, text) {
    var list = dom.elements[index];
    var item = element('div', 'row', null);
    item.setAttribute('role', 'option');
    item.setAttribute('aria-selected', 'false');
    item.textContent = text;
    list.insertBefore(item, list.children[row] || null);
  };
  dom.listDelete = function (index, row) {
    var list = dom.elements[index];
    if (list.children[row]) list.removeChild(list.children[row]);
  };
  dom.listReset = function (index) {
    dom.elements[index].textContent = '';
  };
  dom.listSetText = function (index, row, text) {
    var list = dom.elements[index];
    if (list.children[row]) list.children[row].textContent = text;
  };
  dom.listSelect = function (index, row, scroll) {
    var list = dom.elements[index];
    for (var i = 0; i < list.children.length; ++i) {
      var on = i === row;
      list.children[i].classList.toggle('selected', on);
      list.children[i].setAttribute('aria-selected', on ? 'true' : 'false');
      if (on) {
        list.children[i].id = 'list-' + index + '-selected';
        list.setAttribute('aria-activedescendant', list.children[i].id);
        if (scroll) list.children[i].scrollIntoView({block: 'nearest'});
      } else {
        list.children[i].removeAttribute('id');
      }
    }
    if (row < 0) list.removeAttribute('aria-activedescendant');
  };
  dom.listRowsShown = function (index) {
    var list = dom.elements[index];
    var row = list.children[0];
    return row ? Math.max(1, Math.floor(list.clientHeight / row.offsetHeight)) : 1;
  };

  dom.focus = function (index) {
    var e = index >= 0 ? dom.elements[index] : null;
    var active = document.activeElement;
    if (e === active || (!e && (!active || !dom.frame.contains(active)))) return;
    dom.applyingFocus = true;
    try {
      if (e) e.focus({preventScroll: true}); else if (active) active.blur();
    } finally {
      dom.applyingFocus = false;
    }
  };

  dom.setEditValue = function (index, text, caretText) {
    var e = dom.elements[index];
    e.value = text;
    e.shown = text;
    if (caretText !== null && document.activeElement === e) {
      e.setSelectionRange(caretText.length, caretText.length);
    }
  };
  dom.restoreEdit = function (index) {
    var e = dom.elements[index];
    var before = dom.current && dom.current.before;
    e.value = e.shown;
    if (before && document.activeElement === e) e.setSelectionRange(before.start, before.end);
  };

  dom.setClientSize = function (width, height) {
    dom.client.style.width = width + 'px';
    dom.client.style.height = height + 'px';
  };
  dom.setTitle = function (text) {
    dom.heading.textContent = text;
    document.title = text;
  };
  dom.show = function (on) {
    dom.frame.hidden = !on;
  };
  dom.ended = function () {
    dom.frame.hidden = true;
    var note = document.getElementById('ended');
    if (note) note.hidden = false;
    document.dispatchEvent(new CustomEvent('pellicor-ended'));
  };

  // The page's own modal window: the dialog and the rest of the page take no input while it
  // is open, and any way of closing it ends the wait.
  dom.messageBox = function (caption, text, icon) {
    return new Promise(function (resolve) {
      var box = element('dialog', 'message-box', document.body);
      box.setAttribute('aria-labelledby', 'message-caption');
      box.setAttribute('aria-describedby', 'message-text');
      var head = element('h2', 'caption', box);
      head.id = 'message-caption';
      head.textContent = caption;
      var body = element('div', 'body', box);
      if (icon) {
        var mark = element('span', 'message-icon ' + icon, body);
        mark.setAttribute('role', 'img');
        mark.setAttribute('aria-label', icon === 'error' ? 'Error' : 'Warning');
        mark.textContent = icon === 'error' ? '\u2716' : '!';
      }
      var message = element('p', 'text', body);
      message.id = 'message-text';
      message.textContent = text;
      var buttons = element('div', 'buttons', box);
      var ok = element('button', 'ok', buttons);
      ok.type = 'button';
      ok.textContent = 'OK';
      ok.addEventListener('click', function () { box.close(); });
      box.addEventListener('close', function () {
        box.remove();
        dom.modal -= 1;
        resolve();
      });
      dom.modal += 1;
      box.showModal();
      ok.focus();
    });
  };

  // The name question of "Save ..." where the browser has no save picker of its own.
  dom.askName = function (proposal) {
    return new Promise(function (resolve) {
      var box = element('dialog', 'message-box name-box', document.body);
      box.setAttribute('aria-labelledby', 'name-caption');
      var head = element('h2', 'caption', box);
      head.id = 'name-caption';
      head.textContent = 'Save As';
      var form = element('form', 'body', box);
      form.method = 'dialog';
      var label = element('label', '', form);
      label.textContent = 'File name: ';
      var field = element('input', 'name', label);
      field.type = 'text';
      field.value = proposal;
      var buttons = element('div', 'buttons', form);
      var save = element('button', 'ok', buttons);
      save.textContent = 'Save';
      save.value = 'save';
      var cancel = element('button', 'cancel', buttons);
      cancel.type = 'button';
      cancel.textContent = 'Cancel';
      cancel.addEventListener('click', function () { box.close(''); });
      var answer = null;
      form.addEventListener('submit', function () { answer = field.value; });
      box.addEventListener('close', function () {
        box.remove();
        dom.modal -= 1;
        resolve(box.returnValue === 'save' ? answer : null);
      });
      dom.modal += 1;
      box.showModal();
      field.focus();
      field.select();
    });
  };

  // The browser's file picker; resolves with the picked files, in the picker's order, or
  // null when the person cancelled.
  dom.pickFiles = function (accept, multiple) {
    return new Promise(function (resolve) {
      var input = element('input', '', null);
      input.type = 'file';
      input.multiple = multiple;
      if (accept) input.accept = accept;
      input.style.display = 'none';
      document.body.appendChild(input);
      var done = false;
      function finish(files) {
        if (done) return;
        done = true;
        input.remove();
        dom.modal -= 1;
        resolve(files);
      }
      input.addEventListener('change', function () {
        finish(input.files.length > 0 ? Array.prototype.slice.call(input.files) : null);
      });
      input.addEventListener('cancel', function () { finish(null); });
      dom.modal += 1;
      // Whoever handles this event and cancels it gives the files itself (input.files, then a
      // change event), as a browser's automation does without a picker window.
      var asked = new CustomEvent('pellicor-picker', {detail: input, cancelable: true});
      if (document.dispatchEvent(asked)) input.click();
    });
  };

  return dom;
})();
