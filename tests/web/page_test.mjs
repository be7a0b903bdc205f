// The web edition end to end, in headless Chromium and Firefox ESR, for both programs: the
// first start, the layout step, Escape and the close box, games added through the picker and
// by drops, the details, moving and sorting, the missing emulator image and the Files panel,
// "Save ..." against the native program's bytes, NGP.ini and the remembered list after a
// reload, and a full storage. Only 127.0.0.1 is ever asked for anything.
// Environment: PELLICOR_WEB_ROOT (the built page), PELLICOR_NATIVE (the native build folder,
// with pellicor-build and tests/e2e/main_template.json), PELLICOR_BROWSERS (default both),
// PELLICOR_PROFILE_FACTS (the profiles.json the page was built from, default the one beside the
// page's folder), PELLICOR_PROFILES (default every profile there), PELLICOR_ARTIFACTS (screenshots).
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {ID, Program, launch, makeFile, readIni, readProfiles, serve, tempDir} from './page_driver.mjs';

const root = path.resolve(process.env.PELLICOR_WEB_ROOT || 'build-wasm/web');
const native = path.resolve(process.env.PELLICOR_NATIVE || 'build');
const artifacts = path.resolve(process.env.PELLICOR_ARTIFACTS || path.join(root, '..', 'web-artifacts'));
const browsers = (process.env.PELLICOR_BROWSERS || 'chromium,firefox').split(',');
const PROFILES = readProfiles(path.resolve(process.env.PELLICOR_PROFILE_FACTS ||
                                           path.join(root, '..', 'profiles.json')));
const profiles = process.env.PELLICOR_PROFILES ? process.env.PELLICOR_PROFILES.split(',')
                                               : Object.keys(PROFILES);
const template = JSON.parse(fs.readFileSync(path.join(native, 'tests/e2e/main_template.json')));
const kLayoutStep = 248;

// Two folders of games, with names beyond ASCII, and an emulator image.
const files = tempDir('files');
const folderA = path.join(files, 'Spiele Ä');
const folderB = path.join(files, 'ゲーム');
const games = {
  alpha: makeFile(path.join(folderA, 'Alpha_Game (J).ngp'), 3001, 1),
  uber: makeFile(path.join(folderA, 'Über Spiel.ngp'), 2050, 2),
  kaze: makeFile(path.join(folderB, '風の旅.ngp'), 4100, 3),
  zed: makeFile(path.join(folderB, 'zed.ws'), 1500, 4),
};

function nativeBuild(profile, emulator, entries) {
  const dir = tempDir('native');
  const out = path.join(dir, 'out.gba');
  const args = ['-o', out, '--emulator', emulator];
  for (const entry of entries) {
    if (entry.title !== undefined) args.push('--title', entry.title);
    if (entry.pal) args.push('--pal');
    if (entry.followMem) args.push('--follow-mem');
    if (entry.followValue !== undefined) args.push('--follow-value', String(entry.followValue));
    args.push(entry.file);
  }
  execFileSync(path.join(native, `${profile}-build`), args, {cwd: dir});
  return fs.readFileSync(out);
}

for (const browserName of browsers) {
  describe(browserName, () => {
    let browser;
    let site;
    const downloads = tempDir('downloads');
    before(async () => {
      site = await serve(root);
      browser = await launch(browserName, downloads);
    });
    after(async () => {
      await browser.close();
      await site.close();
      for (const request of site.requests) assert.equal(request.from, '127.0.0.1');
    });

    for (const profile of profiles) {
      const {title, emulator} = PROFILES[profile];

      async function open() {
        const program = new Program(browserName, browser, site, profile);
        await program.open(downloads);
        return program;
      }
      async function done(program) {
        assert.deepEqual(program.foreignRequests(), []);
        assert.deepEqual(program.errors, []);
        await program.close();
      }

      test(`${profile}: the first start shows every control where the template puts it`, async () => {
        const program = await open();
        const page = program.page;
        assert.equal(await page.title(), title);
        assert.equal(await page.$eval('.window-title', (e) => e.textContent), title);
        const shown = await page.evaluate(() => {
          const client = document.querySelector('.client').getBoundingClientRect();
          return Array.from(document.querySelectorAll('[data-control]')).map((e) => {
            const r = e.getBoundingClientRect();
            const caption = e.querySelector('.caption');
            return {
              id: Number(e.dataset.control), kind: e.dataset.kind,
              left: Math.round(r.left - client.left), top: Math.round(r.top - client.top),
              right: Math.round(r.right - client.left), bottom: Math.round(r.bottom - client.top),
              role: e.getAttribute('role') || e.tagName.toLowerCase(),
              name: e.getAttribute('aria-label') || e.textContent.trim(),
              // A caption fits when its text is no wider than its box.
              fits: caption ? caption.scrollWidth <= e.clientWidth + 1 : e.scrollWidth <= e.clientWidth + 1,
            };
          });
        });
        assert.equal(shown.length, template.controls.length);
        template.controls.forEach((control, i) => {
          const at = shown[i];
          assert.equal(at.id, control.id, control.name);
          assert.deepEqual([at.left, at.top, at.right, at.bottom],
                           [control.pixels.left, control.pixels.top, control.pixels.right, control.pixels.bottom],
                           control.name);
          if (control.id !== -1) assert.notEqual(at.name, '', `${control.name} has a name`);
          if (!['ListBox', 'Edit', 'UpDown', 'GroupBox'].includes(control.kind)) {
            assert.ok(at.fits, `the caption of ${control.name} fits`);
          }
        });
        // The picture-only controls say what they do as the desktop hosts' tooltips do: the
        // same text as the tooltip (title) and as the name a screen reader says.
        for (const [id, name] of [[ID.IDC_ADD, 'Add games'], [ID.IDC_REMOVE, 'Remove the selected game'],
                                  [ID.IDC_MOVE, 'Move the selected game up or down']]) {
          const said = await page.$eval(program.selector(id),
                                        (e) => ({title: e.title, label: e.getAttribute('aria-label')}));
          assert.deepEqual(said, {title: name, label: name}, `control ${id}`);
        }
        const state = await program.state();
        // Compact from the first: the frame of 3 + 3 px around the client area.
        assert.equal(state.windowWidth, template.pixels.width - kLayoutStep + 6);
        assert.equal(state.texts[ID.IDC_MORE], 'More >>');
        assert.equal(state.focus, ID.IDC_GAMELIST);
        assert.equal(state.checked[ID.IDC_REMEMBER], true);
        assert.equal(state.texts[ID.IDC_FILENAME], '');
        await program.screenshot(artifacts, 'first-start');
        await program.click(ID.IDC_MORE);
        await program.screenshot(artifacts, 'details');
        await done(program);
      });

      test(`${profile}: More and Hide move the edge by 248 px; Escape ends without writing`, async () => {
        const program = await open();
        const compact = (await program.state()).windowWidth;
        await program.click(ID.IDC_MORE);
        let state = await program.state();
        assert.equal(state.windowWidth, compact + kLayoutStep);
        assert.equal(state.texts[ID.IDC_MORE], '<< Hide');
        // A double click in the list is the same toggle.
        await program.page.click(program.selector(ID.IDC_GAMELIST), {count: 2});
        await program.settle();
        state = await program.state();
        assert.equal(state.windowWidth, compact);
        assert.equal(state.texts[ID.IDC_MORE], 'More >>');
        // Tab goes in template order; Enter on the list does nothing.
        await program.key('Tab');
        assert.equal((await program.state()).focus, ID.IDC_ADD);
        await program.key('Tab');
        assert.equal((await program.state()).focus, ID.IDC_REMOVE);
        await program.key('Shift+Tab');
        await program.key('Shift+Tab');
        await program.key('Enter');
        assert.equal((await program.state()).ended, false);
        // F1: there is no help file, and the program says so under its own name.
        await program.key('F1');
        const help = await program.messageBox();
        assert.deepEqual(help, {caption: profile, text: 'There is no help file for this program.', icon: ''});
        await program.key('Escape');
        assert.equal((await program.state()).ended, true);
        assert.equal(await program.workspaceFile('NGP.ini'), null);
        await done(program);
      });

      test(`${profile}: the close box writes NGP.ini and ends`, async () => {
        const program = await open();
        await program.click(ID.IDC_REMEMBER);
        await program.page.click('.close-box');
        await program.settle();
        assert.equal((await program.state()).ended, true);
        const ini = readIni(String(await program.workspaceFile('NGP.ini')));
        assert.equal(ini.config.savelist, '0');
        await done(program);
      });

      test(`${profile}: games picked and dropped, edited, moved, sorted and saved as the native program builds them`, async () => {
        const program = await open();
        const page = program.page;
        // The picker's patterns are its accept list.
        await program.pick(ID.IDC_ADD, [games.alpha, games.uber]);
        await program.drop(program.selector(ID.IDC_GAMELIST), [games.zed, games.kaze]);
        let state = await program.state();
        assert.deepEqual(state.rows, ['Alpha Game', 'Über Spiel', 'zed', '風の旅']);

        // A title typed in the details, committed by a click on another row.
        await program.page.click(`${program.selector(ID.IDC_GAMELIST)} .row:nth-child(1)`);
        await program.settle();
        await program.click(ID.IDC_MORE);
        await program.page.click(program.selector(ID.IDC_TITLE), {count: 3});
        await program.page.keyboard.press('Backspace');
        await program.type('Première');
        await program.click(ID.IDC_PAL);
        await program.page.click(program.selector(ID.IDC_FOLLOWVALUE), {count: 3});
        await program.type('0x12');  // the x is refused
        assert.equal((await program.state()).texts[ID.IDC_FOLLOWVALUE], '012');
        await program.click(ID.IDC_FOLLOWMEM);
        await program.page.click(`${program.selector(ID.IDC_GAMELIST)} .row:nth-child(3)`);
        await program.settle();
        state = await program.state();
        assert.equal(state.rows[0], 'Première');
        assert.equal(state.selected, 2);
        assert.equal(state.texts[ID.IDC_TITLE], 'zed');
        assert.equal(state.checked[ID.IDC_PAL], false);

        // zed moves up one, 風の旅 up two, then the list is sorted by title, case-blind.
        const up = `${program.selector(ID.IDC_MOVE)} .up`;
        await program.page.click(up);
        await program.settle();
        assert.deepEqual((await program.state()).rows, ['Première', 'zed', 'Über Spiel', '風の旅']);
        await program.page.click(`${program.selector(ID.IDC_GAMELIST)} .row:nth-child(4)`);
        await program.settle();
        await program.page.click(up);
        await program.settle();
        await program.page.click(up);
        await program.settle();
        assert.deepEqual((await program.state()).rows, ['Première', '風の旅', 'zed', 'Über Spiel']);
        await program.click(ID.IDC_SORT);
        assert.deepEqual((await program.state()).rows, ['Première', 'zed', 'Über Spiel', '風の旅']);

        // Without the emulator image: "Can't open ..." and the window stays.
        const proposal = await program.save('Corvane.GBA');
        assert.equal(proposal, 'Corvane.GBA');
        let box = await program.messageBox();
        assert.match(box.text, new RegExp(`Can't open ${emulator.replace('.', '\\.')}`));
        assert.equal(box.icon, 'error');
        assert.equal((await program.state()).ended, false);

        // The emulator image placed on the Files panel; then the build.
        const emulatorFile = makeFile(path.join(files, profile, emulator), 5003, 9);
        const panelInput = await page.$('#files-input');
        await panelInput.uploadFile(emulatorFile);
        await page.waitForFunction((name) => Array.from(document.querySelectorAll('#files-list td.name'))
            .some((e) => e.textContent === name), {}, emulator);
        assert.equal(await page.$eval('#files-missing', (e) => e.hidden), true);
        await program.screenshot(artifacts, 'ready');
        await program.save('Corvane.GBA');
        box = await program.messageBox();
        assert.equal(box.caption, title);
        assert.match(box.text, /Done!/);
        const rows = (await program.state()).rows;
        const byTitle = {
          'Première': {file: games.alpha, title: 'Première', pal: true, followMem: true, followValue: 12},
          'Über Spiel': {file: games.uber}, 'zed': {file: games.zed}, '風の旅': {file: games.kaze},
        };
        const expected = nativeBuild(profile, emulatorFile, rows.map((row) => byTitle[row]));
        const handed = await program.handedOver('Corvane.GBA');
        assert.ok(handed.equals(expected), `the compilation (${handed.length} bytes) is the native program's (${expected.length})`);
        assert.equal((await program.state()).ended, true);
        await program.screenshot(artifacts, 'done');

        // After a reload: NGP.ini kept, and the remembered list with it.
        await program.reload();
        const ini = readIni(String(await program.workspaceFile('NGP.ini')));
        assert.equal(ini.config.savelist, '1');
        assert.equal(ini.romlist.count, '4');
        assert.equal(ini.config.lastdir, `/${profile}`);
        // A title edited is remembered only while the program runs: the files' own come back.
        state = await program.state();
        assert.deepEqual(state.rows, rows.map((row) => (row === 'Première' ? 'Alpha Game' : row)));
        await done(program);
      });

      test(`${profile}: a cancelled picker adds nothing; a BIOS picked checks its box, one cancelled leaves it clear`, async () => {
        const program = await open();
        await program.pickCancel(ID.IDC_ADD);
        assert.deepEqual((await program.state()).rows, []);
        const bios = makeFile(path.join(files, 'bios', 'first.bin'), 301, 16);
        await program.pick(ID.IDC_BIOS1, [bios]);
        let state = await program.state();
        assert.equal(state.checked[ID.IDC_BIOS1], true);
        assert.equal(await program.page.$eval(program.selector(ID.IDC_BIOSGAMES), (e) => e.classList.contains('disabled')), false);
        await program.pickCancel(ID.IDC_BIOS2);
        state = await program.state();
        assert.equal(state.checked[ID.IDC_BIOS2], false);
        await program.page.click('.close-box');
        await program.settle();
        const ini = readIni(String(await program.workspaceFile('NGP.ini')));
        assert.equal(ini.config.smsbios, `/${profile}/first.bin`);
        assert.equal(ini.config.ggbios, '');
        await done(program);
      });

      test(`${profile}: a file of a name the workspace has keeps its place, the same file again is that file; the title's limit, the list's keys and a held arrow`, async () => {
        const program = await open();
        const first = makeFile(path.join(files, 'one', 'same.ngp'), 1200, 21);
        const other = makeFile(path.join(files, 'two', 'same.ngp'), 1300, 22);
        await program.pick(ID.IDC_ADD, [first]);
        await program.drop(program.selector(ID.IDC_GAMELIST), [other, first]);
        // The title leaves out what stands in brackets: all three are "same".
        assert.deepEqual((await program.state()).rows, ['same', 'same', 'same']);
        assert.ok((await program.workspaceFile('same.ngp')).equals(fs.readFileSync(first)));
        assert.ok((await program.workspaceFile('same (2).ngp')).equals(fs.readFileSync(other)));

        // A title takes 31 bytes of UTF-8 and never half a letter: 15 of the 2-byte é.
        await program.page.click(`${program.selector(ID.IDC_GAMELIST)} .row:nth-child(1)`);
        await program.settle();
        await program.click(ID.IDC_MORE);
        await program.page.click(program.selector(ID.IDC_TITLE), {count: 3});
        await program.type('é'.repeat(20));
        assert.equal((await program.state()).texts[ID.IDC_TITLE], 'é'.repeat(15));

        // The keys of the list, and an arrow held down, which goes on moving the game.
        await program.page.click(`${program.selector(ID.IDC_GAMELIST)} .row:nth-child(1)`);
        await program.settle();
        await program.key('ArrowDown');
        assert.equal((await program.state()).selected, 1);
        await program.key('End');
        assert.equal((await program.state()).selected, 2);
        await program.key('Home');
        assert.equal((await program.state()).selected, 0);
        await program.key('ArrowUp');
        assert.equal((await program.state()).selected, 0);
        const arrow = await (await program.page.$(`${program.selector(ID.IDC_MOVE)} .down`)).boundingBox();
        await program.page.mouse.move(arrow.x + arrow.width / 2, arrow.y + arrow.height / 2);
        await program.page.mouse.down();
        await new Promise((resolve) => setTimeout(resolve, 900));
        await program.page.mouse.up();
        await program.settle();
        assert.equal((await program.state()).selected, 2);
        assert.equal((await program.state()).focus, ID.IDC_MOVE);
        await done(program);
      });

      if (browserName === 'chromium') {
        test(`${profile}: once loaded, the page opens and works offline`, async () => {
          const program = await open();
          await program.page.evaluate(() => navigator.serviceWorker.ready);
          await program.page.setOfflineMode(true);
          await program.reload();
          assert.equal(await program.page.title(), title);
          await program.click(ID.IDC_MORE);
          assert.equal((await program.state()).texts[ID.IDC_MORE], '<< Hide');
          await program.page.setOfflineMode(false);
          await done(program);
        });

        test(`${profile}: the page installs as an app of its own, with icons of 192 and 512 px it keeps offline`, async () => {
          const program = new Program(browserName, browser, site, profile);
          program.browserProfile = true;
          await program.open(downloads);
          const page = program.page;
          await page.evaluate(() => navigator.serviceWorker.ready);
          const session = await page.createCDPSession();
          const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
          assert.deepEqual(installabilityErrors, []);
          const {url, errors, manifest} = await session.send('Page.getAppManifest');
          assert.equal(url, `${program.url()}manifest.webmanifest`);
          assert.deepEqual(errors, []);
          assert.equal(manifest.name, title);
          // The app is known by its own folder's address: the programs of one server, and one
          // program's copies in two folders, are apps of their own, none replacing another.
          assert.equal((await session.send('Page.getAppId')).appId, program.url());
          // Each icon is a PNG of the size it says, and the service worker keeps it.
          const icons = await page.evaluate((list) => Promise.all(list.map(async (icon) => {
            const kept = await caches.match(icon.url);
            const image = await createImageBitmap(await (await fetch(icon.url)).blob());
            return {sizes: icon.sizes, type: icon.type, drawn: `${image.width}x${image.height}`,
                    kept: kept !== undefined};
          })), manifest.icons);
          for (const size of ['192x192', '512x512']) {
            assert.ok(icons.some((icon) => icon.sizes === size), `an icon of ${size}: ${JSON.stringify(icons)}`);
          }
          for (const icon of icons) {
            assert.deepEqual(icon, {sizes: icon.sizes, type: 'image/png', drawn: icon.sizes, kept: true});
          }
          await session.detach();
          await done(program);
        });
      }

      // The browser's own limit cannot be lowered from here for a page of ours (Chromium's
      // quota override does not reach a browser context's storage): the page is told by the
      // browser's estimate that 64 KiB are left.
      test(`${profile}: a full storage is told, and nothing is copied that does not fit`, async () => {
        const program = new Program(browserName, browser, site, profile);
        program.storageLeft = 64 * 1024;
        await program.open(downloads);
        const big = makeFile(path.join(files, 'big', 'Big Game.ngp'), 256 * 1024, 7);
        const small = makeFile(path.join(files, 'big', 'small.ngp'), 2000, 8);
        await program.pick(ID.IDC_ADD, [big, small]);
        const box = await program.messageBox();
        assert.match(box.text, /no room in the browser's storage/);
        assert.match(box.text, /Big Game\.ngp/);
        assert.doesNotMatch(box.text, /small\.ngp/);
        assert.deepEqual((await program.state()).rows, ['small']);
        assert.equal(await program.workspaceFile('Big Game.ngp'), null);
        await done(program);
      });
    }
  });
}
