// Drives the web edition's page in a real browser as a person would: a server of the page on
// 127.0.0.1 that logs every request, the browsers (Debian's Chromium through the DevTools
// protocol, Firefox ESR through WebDriver BiDi), and the person's actions on the dialog.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

// Each profile's window title and emulator file name by its program, from the profiles' facts
// the page was built from (profiles.json, written from the profile table).
export function readProfiles(factsFile) {
  const profiles = {};
  for (const row of JSON.parse(fs.readFileSync(factsFile, 'utf8'))) {
    profiles[row.windowProgram] = {title: row.windowTitle, emulator: row.emulatorFile};
  }
  return profiles;
}

export const ID = {
  IDC_GAMELIST: 1000, IDC_ADD: 1002, IDC_SPEEDHACK: 1007, IDC_BIOS1: 1008, IDC_PAL: 1009,
  IDC_FOLLOWVALUE: 1013, IDC_FOLLOWSPRITE: 1016, IDC_FOLLOWMEM: 1017, IDC_SAVE: 1020,
  IDC_TITLE: 1023, IDC_REMOVE: 1026, IDC_FILENAME: 1029, IDC_SPLASH: 1031, IDC_SIZE: 1035,
  IDC_TOTAL: 1036, IDC_REMEMBER: 1039, IDC_SORT: 1040, IDC_MORE: 1043, IDC_MOVE: 1047,
  IDC_SMS: 1050, IDC_SMS2: 1051, IDC_GAMEGEAR: 1052, IDC_BIOS2: 1055, IDC_BIOSGAMES: 1056,
};

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json', '.wasm': 'application/wasm',
};

// Serves `root` on 127.0.0.1; `requests` lists every path asked for, with the asker's address.
export async function serve(root) {
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push({url: request.url, from: request.socket.remoteAddress});
    const wanted = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    let file = path.join(root, path.normalize(wanted));
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                               'Cache-Control': 'no-store'});
      response.end(bytes);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, requests, origin: `http://127.0.0.1:${server.address().port}`,
          close: () => new Promise((resolve) => server.close(resolve))};
}

export function tempDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `pellicor-web-${name}-`));
}

// The browser by its name, headless, with nothing of its own to fetch from elsewhere.
export async function launch(name, downloads) {
  if (name === 'chromium') {
    const args = ['--disable-background-networking', '--disable-component-update',
                  '--disable-default-apps', '--disable-sync', '--no-first-run',
                  '--disable-features=Translate,MediaRouter,OptimizationHints',
                  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root only
    return puppeteer.launch({executablePath: process.env.PELLICOR_CHROMIUM || '/usr/bin/chromium',
                             headless: true, args, userDataDir: tempDir('chromium')});
  }
  return puppeteer.launch({
    browser: 'firefox', executablePath: process.env.PELLICOR_FIREFOX || '/usr/bin/firefox-esr',
    headless: true, userDataDir: tempDir('firefox'),
    extraPrefsFirefox: {
      'browser.download.dir': downloads, 'browser.download.folderList': 2,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.start_downloads_in_tmp_dir': false,
      // Whatever Firefox itself would fetch goes to a proxy on 127.0.0.1 where nothing
      // listens; the page's own server, on 127.0.0.1 too, is reached directly.
      'network.proxy.type': 1, 'network.proxy.http': '127.0.0.1', 'network.proxy.http_port': 9,
      'network.proxy.ssl': '127.0.0.1', 'network.proxy.ssl_port': 9,
      'network.proxy.share_proxy_settings': true, 'network.proxy.no_proxies_on': '',
      'network.proxy.allow_hijacking_localhost': false, 'app.update.enabled': false,
      'browser.safebrowsing.malware.enabled': false, 'browser.safebrowsing.phishing.enabled': false,
      'network.captive-portal-service.enabled': false, 'network.connectivity-service.enabled': false,
      'toolkit.telemetry.enabled': false, 'datareporting.policy.dataSubmissionEnabled': false,
      'extensions.getAddons.cache.enabled': false, 'browser.search.update': false,
      'network.dns.disablePrefetch': true, 'network.prefetch-next': false,
    },
  });
}

// One program's page in a fresh browser context (storage of its own), with every request the
// page makes kept for the check that nothing but 127.0.0.1 was asked.
export class Program {
  constructor(browserName, browser, site, profile) {
    this.browserName = browserName;
    this.browser = browser;
    this.site = site;
    this.profile = profile;
    this.urls = [];
    this.downloads = null;
  }

  async open(downloads) {
    this.downloads = downloads;
    // Storage of its own; or the browser's own profile, where Chromium installs apps (in a
    // context of its own the page is "in-incognito").
    this.context = this.browserProfile ? this.browser.defaultBrowserContext()
                                       : await this.browser.createBrowserContext();
    this.page = await this.context.newPage();
    this.page.on('request', (request) => this.urls.push(request.url()));
    this.errors = [];
    this.page.on('pageerror', (error) => this.errors.push(String(error.message || error)));
    await this.page.setViewport({width: 1100, height: 640});
    await this.page.evaluateOnNewDocument(() => {
      document.addEventListener('pellicor-handed-over', (event) => { window.__handed = event.detail; });
    });
    if (this.storageLeft !== undefined) {
      await this.page.evaluateOnNewDocument((left) => {
        navigator.storage.estimate = async () => ({quota: 1 << 20, usage: (1 << 20) - left});
      }, this.storageLeft);
    }
    if (this.browserName === 'chromium') {
      // The save picker writes to a file of the page's private file system, which the test
      // reads back; the browser's own window cannot be answered from here.
      await this.page.evaluateOnNewDocument(() => {
        window.showSaveFilePicker = async (options) => {
          window.__saveOptions = options;
          const folder = await navigator.storage.getDirectory();
          return folder.getFileHandle(window.__saveAs || options.suggestedName, {create: true});
        };
      });
    } else {
      // Firefox's automation answers no picker window: the test gives the input its files.
      await this.page.evaluateOnNewDocument(() => {
        document.addEventListener('pellicor-picker', (event) => {
          event.preventDefault();
          window.__picker = event.detail;
        });
      });
    }
    await this.load();
  }

  url() {
    return `${this.site.origin}/${this.profile}/`;
  }

  async load() {
    await this.page.goto(this.url(), {waitUntil: 'load'});
    await this.page.waitForSelector('.window:not([hidden])', {timeout: 20000});
    await this.page.waitForFunction(() => window.FS && Module.pellicorWorkspace.folder);
  }

  async reload() {
    await this.page.reload({waitUntil: 'load'});
    await this.page.waitForSelector('.window:not([hidden])', {timeout: 20000});
    await this.page.waitForFunction(() => window.FS && Module.pellicorWorkspace.folder);
  }

  async close() {
    if (this.browserProfile) {
      await this.page.close();
    } else {
      await this.context.close();
    }
  }

  selector(id) {
    return `[data-control="${id}"]`;
  }

  // Waits until the program has taken every queued action and is waiting for the next.
  async settle() {
    // Or a modal window of the page is open, which waits for the person.
    await this.page.waitForFunction(() => {
      const dom = Module.pellicorDom;
      return dom.queue.length === 0 &&
             (dom.wake !== null || dom.modal > 0 || !document.getElementById('ended').hidden);
    });
    await this.page.evaluate(() => Module.pellicorDom.modal > 0 || Module.pellicorWorkspace.chain);
  }

  async click(id) {
    await this.page.click(this.selector(id));
    await this.settle();
  }

  // A key, with modifiers joined by "+" ("Shift+Tab").
  async key(name) {
    const keys = name.split('+');
    const key = keys.pop();
    for (const modifier of keys) await this.page.keyboard.down(modifier);
    await this.page.keyboard.press(key);
    for (const modifier of keys.reverse()) await this.page.keyboard.up(modifier);
    await this.settle();
  }

  async type(text) {
    await this.page.keyboard.type(text);
    await this.settle();
  }

  async state() {
    return this.page.evaluate(() => {
      const by = (id) => document.querySelector(`[data-control="${id}"]`);
      const rows = Array.from(by(1000).children).map((row) => row.textContent);
      const selected = Array.from(by(1000).children).findIndex((row) => row.classList.contains('selected'));
      const checked = {};
      document.querySelectorAll('[role=checkbox],[role=radio]').forEach((e) => {
        checked[e.dataset.control] = e.getAttribute('aria-checked') === 'true';
      });
      const texts = {};
      document.querySelectorAll('[data-control]').forEach((e) => {
        texts[e.dataset.control] = e.value !== undefined && e.tagName === 'INPUT' ? e.value : e.textContent;
      });
      const frame = document.querySelector('.window').getBoundingClientRect();
      return {rows, selected, checked, texts, windowWidth: frame.width, windowHeight: frame.height,
              focus: document.activeElement && document.activeElement.dataset ?
                  Number(document.activeElement.dataset.control || 0) : 0,
              ended: !document.getElementById('ended').hidden};
    });
  }

  // The browser's file picker of the Add button (or of a check box's chooser) answered.
  async pick(id, files) {
    if (this.browserName === 'chromium') {
      const [chooser] = await Promise.all([this.page.waitForFileChooser(),
                                           this.page.click(this.selector(id))]);
      await chooser.accept(files);
    } else {
      await this.page.evaluate(() => { window.__picker = null; });
      await this.page.click(this.selector(id));
      const input = await this.page.waitForFunction(() => window.__picker);
      await input.asElement().uploadFile(...files);
    }
    await this.settle();
  }

  async pickCancel(id) {
    if (this.browserName === 'chromium') {
      const [chooser] = await Promise.all([this.page.waitForFileChooser(),
                                           this.page.click(this.selector(id))]);
      await chooser.cancel();
    } else {
      await this.page.evaluate(() => { window.__picker = null; });
      await this.page.click(this.selector(id));
      const input = await this.page.waitForFunction(() => window.__picker);
      await input.evaluate((e) => e.dispatchEvent(new Event('cancel')));
    }
    await this.settle();
  }

  // Files dropped on an element, in this order: in Chromium a real drag of the files from
  // the disk; Firefox's automation has none, so the files are read from the disk through a
  // file input and dropped with a drop event of the page's own.
  async drop(selector, files) {
    const target = await this.page.$(selector);
    const box = await target.boundingBox();
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    if (this.browserName === 'chromium') {
      const session = await this.page.createCDPSession();
      const data = {items: [], files, dragOperationsMask: 1};
      for (const type of ['dragEnter', 'dragOver', 'drop']) {
        await session.send('Input.dispatchDragEvent', {type, x, y, data});
      }
      await session.detach();
    } else {
      const input = await this.page.evaluateHandle(() => {
        const e = document.createElement('input');
        e.type = 'file';
        e.multiple = true;
        document.body.appendChild(e);
        return e;
      });
      await input.uploadFile(...files);
      await this.page.evaluate((e, sel) => {
        const transfer = new DataTransfer();
        Array.from(e.files).forEach((file) => transfer.items.add(file));
        e.remove();
        const target = document.querySelector(sel);
        target.dispatchEvent(new DragEvent('dragover', {bubbles: true, cancelable: true, dataTransfer: transfer}));
        target.dispatchEvent(new DragEvent('drop', {bubbles: true, cancelable: true, dataTransfer: transfer}));
      }, input, selector);
    }
    await this.settle();
  }

  // The open message box: its caption, text and icon; closed with OK.
  async messageBox() {
    await this.page.waitForSelector('dialog.message-box[open]:not(.name-box)', {timeout: 20000});
    const box = await this.page.evaluate(() => {
      const e = document.querySelector('dialog.message-box[open]');
      const icon = e.querySelector('.message-icon');
      return {caption: e.querySelector('.caption').textContent, text: e.querySelector('.text').textContent,
              icon: icon ? icon.classList[1] : ''};
    });
    await this.page.click('dialog.message-box[open] button.ok');
    // The dialog element tells that it closed in a task of its own.
    await this.page.waitForFunction(() => Module.pellicorDom.modal === 0 ||
                                           document.querySelector('dialog.message-box[open]'));
    await this.settle();
    return box;
  }

  // "Save ..." answered with `name`; the chooser's proposal is returned.
  async save(name) {
    await this.page.evaluate(() => { window.__handed = null; window.__saveOptions = null; });
    if (this.browserName === 'chromium') {
      await this.page.evaluate((n) => { window.__saveAs = n; }, name);
      await this.page.click(this.selector(ID.IDC_SAVE));
      await this.page.waitForFunction(() => window.__saveOptions);
      return this.page.evaluate(() => window.__saveOptions.suggestedName);
    }
    await this.page.click(this.selector(ID.IDC_SAVE));
    await this.page.waitForSelector('dialog.name-box[open] input');
    const proposal = await this.page.$eval('dialog.name-box[open] input', (e) => e.value);
    await this.page.$eval('dialog.name-box[open] input', (e, n) => { e.value = n; }, name);
    await this.page.click('dialog.name-box[open] button.ok');
    return proposal;
  }

  // The bytes handed over under `name`: from the place the save picker chose, or the download.
  async handedOver(name) {
    await this.page.waitForFunction((n) => window.__handed && window.__handed.name === n, {}, name);
    if (this.browserName === 'chromium') {
      const text = await this.page.evaluate(async (n) => {
        const folder = await navigator.storage.getDirectory();
        const file = await (await folder.getFileHandle(n)).getFile();
        const bytes = new Uint8Array(await file.arrayBuffer());
        let out = '';
        for (let i = 0; i < bytes.length; i += 0x8000) out += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(out);
      }, name);
      return Buffer.from(text, 'base64');
    }
    const file = path.join(this.downloads, name);
    for (let i = 0; i < 200; ++i) {
      if (fs.existsSync(file) && !fs.existsSync(file + '.part')) {
        const size = fs.statSync(file).size;
        await new Promise((resolve) => setTimeout(resolve, 100));
        if (fs.statSync(file).size === size && size > 0) {
          const bytes = fs.readFileSync(file);
          fs.unlinkSync(file);  // the next download of the name takes it again
          return bytes;
        }
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    throw new Error(`no download ${name} in ${this.downloads}: ${fs.readdirSync(this.downloads)}`);
  }

  async workspaceFile(name) {
    const text = await this.page.evaluate((n) => {
      try {
        const bytes = FS.readFile(Module.pellicorWorkspace.folder + '/' + n);
        let out = '';
        for (let i = 0; i < bytes.length; i += 0x8000) out += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(out);
      } catch (e) {
        return null;
      }
    }, name);
    return text === null ? null : Buffer.from(text, 'base64');
  }

  async screenshot(dir, name) {
    fs.mkdirSync(dir, {recursive: true});
    await this.page.screenshot({path: path.join(dir, `${this.browserName}-${this.profile}-${name}.png`)});
  }

  // Every address the page asked for: its own server, or data it holds itself.
  foreignRequests() {
    return this.urls.filter((url) => !url.startsWith(this.site.origin + '/') &&
                                     !url.startsWith('data:') && !url.startsWith('blob:'));
  }
}

// A file of `size` made-up bytes.
export function makeFile(file, size, seed) {
  fs.mkdirSync(path.dirname(file), {recursive: true});
  const bytes = Buffer.alloc(size);
  let x = seed * 2654435761 >>> 0;
  for (let i = 0; i < size; ++i) {
    x = (x * 1103515245 + 12345) >>> 0;
    bytes[i] = x >>> 24;
  }
  fs.writeFileSync(file, bytes);
  return file;
}

export function readIni(text) {
  const sections = {};
  let current = null;
  for (const line of text.split(/\r?\n/)) {
    const section = line.match(/^\s*\[(.*)\]\s*$/);
    if (section) {
      current = sections[section[1].trim().toLowerCase()] = {};
    } else if (current && line.includes('=')) {
      const at = line.indexOf('=');
      current[line.slice(0, at).trim().toLowerCase()] = line.slice(at + 1).trim();
    }
  }
  return sections;
}
