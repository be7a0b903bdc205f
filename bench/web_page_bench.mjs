// The web page's two speed figures, each against a reference measured in the same run, in
// headless Chromium, medians of several runs:
// - "Save ..." of a compilation of 32 MiB of games and a 1 MiB emulator image, from the click
//   to the file handed over (written to the place the save window chose), less the time
//   "Done!" waited for the person's click, against the
//   browser's own concatenation of the same files into one Blob, written to the same kind of
//   place;
// - the page's load until the dialog takes input, against a blank page that loads the same
//   program and shows nothing.
// Usage: node bench/web_page_bench.mjs [built page folder]   (default build-wasm/web)
// Needs tests/web's puppeteer-core (npm ci in tests/web).
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const driver = await import(path.join(here, '..', 'tests', 'web', 'page_driver.mjs'));
const {ID, Program, launch, makeFile, serve, tempDir} = driver;

const root = path.resolve(process.argv[2] || 'build-wasm/web');
const runs = Number(process.env.PELLICOR_BENCH_RUNS || 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The blank page: the same program, loaded and started up to main, which does not run.
const blankRoot = tempDir('blank');
fs.cpSync(path.join(root, 'pellicor'), path.join(blankRoot, 'pellicor'), {recursive: true});
fs.writeFileSync(path.join(blankRoot, 'pellicor', 'blank.html'), `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>blank</title></head><body>
<script src="blank.js"></script><script src="pellicor.js"></script></body></html>`);
fs.writeFileSync(path.join(blankRoot, 'pellicor', 'blank.js'),
                 'var Module = {noInitialRun: true, onRuntimeInitialized: function () { window.__ready = performance.now(); }};');

const site = await serve(root);
const blankSite = await serve(blankRoot);
const browser = await launch('chromium', tempDir('downloads'));

// Page load: from the start of navigation until the program waits for the person's first action.
async function loadTimes() {
  const page = await (await browser.createBrowserContext()).newPage();
  // The moment the program first asks the page for an action with none queued, taken as it
  // happens: a poll by timers would see it up to 4 ms late (the browser's clamp on nested
  // timers), where the blank page's moment is its exact onRuntimeInitialized.
  await page.evaluateOnNewDocument(() => {
    let dom = null;
    window.Module = {};
    Object.defineProperty(Module, 'pellicorDom', {
      configurable: true,
      enumerable: true,
      get: () => dom,
      set: (value) => {
        dom = value;
        const next = dom.next;
        dom.next = function () {
          if (!window.__ready && dom.queue.length === 0) window.__ready = performance.now();
          return next.apply(this, arguments);
        };
      },
    });
  });
  const blank = await (await browser.createBrowserContext()).newPage();
  const page1 = [];
  const blank1 = [];
  for (let i = 0; i < runs + 1; ++i) {
    await page.goto(`${site.origin}/pellicor/`);
    await page.waitForFunction(() => window.__ready);
    await blank.goto(`${blankSite.origin}/pellicor/blank.html`);
    await blank.waitForFunction(() => window.__ready);
    if (i === 0) continue;  // the first load fills the caches
    page1.push(await page.evaluate(() => window.__ready));
    blank1.push(await blank.evaluate(() => window.__ready));
  }
  return {page: median(page1), blank: median(blank1)};
}

// "Save ...": the games in the workspace and remembered, the dialog started afresh each time.
async function saveTimes() {
  const folder = tempDir('bench-files');
  const program = new Program('chromium', browser, site, 'pellicor');
  await program.open(tempDir('downloads'));
  const emulator = makeFile(path.join(folder, 'pellicor.gba'), 1 << 20, 1);
  const games = [];
  for (let i = 0; i < 8; ++i) games.push(makeFile(path.join(folder, `game${i}.ngp`), 4 << 20, i + 2));
  await (await program.page.$('#files-input')).uploadFile(emulator);
  await program.page.waitForFunction(() => Module.pellicorWorkspace.names().includes('pellicor.gba'));
  await program.pick(ID.IDC_ADD, games);
  const saves = [];
  const blobs = [];
  for (let i = 0; i < runs + 1; ++i) {
    await program.page.evaluate(() => {
      window.__clicked = null;
      window.__boxWait = 0;
      document.querySelector('[data-control="1020"]').addEventListener('click', () => {
        window.__clicked = performance.now();
      }, {capture: true, once: true});
    });
    await program.save('Corvane.GBA');
    await program.messageBox();
    await program.page.waitForFunction(() => window.__handed);
    const handed = await program.page.evaluate(() => window.__handedAt - window.__clicked - window.__boxWait);
    if (process.env.PELLICOR_BENCH_DETAIL) {
      console.log(await program.page.evaluate(() => [window.__boxFirst - window.__clicked, window.__boxWait, window.__handedAt - window.__boxFirst - window.__boxWait]));
    }
    // The reference: the same files from the workspace, one Blob, written to the same place.
    const blob = await program.page.evaluate(async () => {
      const ws = Module.pellicorWorkspace;
      const names = ['pellicor.gba'].concat(ws.names().filter((n) => /^game\d\.ngp$/.test(n)));
      const start = performance.now();
      const all = new Blob(names.map((n) => ws.contents(ws.folder + '/' + n)));
      const handle = await (await navigator.storage.getDirectory()).getFileHandle('reference.bin', {create: true});
      const writable = await handle.createWritable();
      await writable.write(all);
      await writable.close();
      return performance.now() - start;
    });
    if (i > 0) {
      saves.push(handed);
      blobs.push(blob);
    }
    await program.reload();
  }
  await program.close();
  return {save: median(saves), blob: median(blobs)};
}

// The moment of the hand-over, taken by the page as it happens.
const originalOpen = Program.prototype.open;
Program.prototype.open = async function (downloads) {
  await originalOpen.call(this, downloads);
  await this.page.evaluateOnNewDocument(() => {
    document.addEventListener('pellicor-handed-over', () => { window.__handedAt = performance.now(); });
    // The time "Done!" waits for the person is the person's, not the program's.
    window.__boxOpen = 0;
    window.__boxWait = 0;
    new MutationObserver(() => {
      const open = document.querySelector('dialog.message-box[open]') !== null;
      if (open && !window.__boxOpen) window.__boxOpen = window.__boxFirst = performance.now();
      if (!open && window.__boxOpen) {
        window.__boxWait += performance.now() - window.__boxOpen;
        window.__boxOpen = 0;
      }
    }).observe(document, {childList: true, subtree: true, attributes: true});
  });
  await this.reload();
};

const load = await loadTimes();
const save = await saveTimes();
await browser.close();
await site.close();
await blankSite.close();
console.log(`load until the dialog takes input: ${load.page.toFixed(1)} ms; blank page with the program: ${load.blank.toFixed(1)} ms; ratio ${(load.page / load.blank).toFixed(2)} (limit 1.5)`);
console.log(`"Save ..." of 33 MiB, click to file handed over: ${save.save.toFixed(1)} ms; one Blob of the same files written: ${save.blob.toFixed(1)} ms; ratio ${(save.save / save.blob).toFixed(2)} (limit 2)`);
