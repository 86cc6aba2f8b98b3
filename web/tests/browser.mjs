// The browser of the page's tests, benchmark and pictures: Debian's
// chromium, headless, driven by puppeteer-core, with WebGL drawn in software
// (SwiftShader), a fresh profile, and everything that would talk to the
// network on its own switched off. Each page it opens records every request
// the page makes and every error that reaches the console.
//
// startBrowser({ firefox: true }) starts Debian's Firefox ESR instead
// (through WebDriver BiDi, with a fresh profile), with a window, for a
// display such as xvfb-run's: headless, it has no WebGL without a GPU. With
// `downloads` (a folder), Firefox saves every download there without
// asking.
//
//   const browser = await startBrowser();
//   const page = await browser.openPage(pageFile, { width, height });
//   ... page.requests, page.errors ...
//   await browser.close();
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

export const chromium = process.env.TRK2SCENE_CHROMIUM ?? '/usr/bin/chromium';
export const firefox = process.env.TRK2SCENE_FIREFOX ?? '/usr/bin/firefox-esr';

async function launch(profile, { firefox: useFirefox = false, downloads } = {}) {
  if (useFirefox) {
    const saving = downloads === undefined ? {} : {
      'browser.download.folderList': 2,
      'browser.download.dir': downloads,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.start_downloads_in_tmp_dir': false,
      'browser.download.alwaysOpenPanel': false,
      'browser.helperApps.neverAsk.saveToDisk':
        'application/octet-stream,text/plain,image/svg+xml,model/gltf-binary',
    };
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: firefox,
      headless: false,
      // Software WebGL (Mesa's llvmpipe) is blocked unless forced.
      extraPrefsFirefox: { 'webgl.force-enabled': true, ...saving },
    });
  }
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // puppeteer's own switches are left out: these are the whole list (the
    // tests' flags, the pipe puppeteer talks through, no scroll bars, no
    // sound).
    ignoreDefaultArgs: true,
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader', `--user-data-dir=${profile}`,
      '--remote-debugging-pipe', '--hide-scrollbars', '--mute-audio',
    ],
    pipe: true,
  });
}

export async function startBrowser(options) {
  const profile = await mkdtemp(join(tmpdir(), 'trk2scene-chromium-'));
  const browser = await launch(profile, options);

  return {
    browser,

    // Opens `file` (a path; `fragment` the part after '#' of its address) in
    // a new tab of `width` by `height` CSS pixels.
    // The page's `requests` lists every request made after the page's own
    // document ({ url, type }), but for the blob: addresses of the page's
    // own making (its worker's script, the top view drawn into a picture):
    // the browser reports reading them, though nothing leaves the page, for
    // a blob: address names bytes in the page's memory. `errors` lists every
    // console error and uncaught exception.
    async openPage(file, { width = 1280, height = 800, fragment } = {}) {
      const page = await browser.newPage();
      await page.setViewport({ width, height });
      const url = pathToFileURL(file).href + (fragment === undefined ? '' : `#${fragment}`);
      page.requests = [];
      page.errors = [];
      page.on('request', (request) => {
        const own = request.isNavigationRequest() && request.url().replace(/#.*/, '') ===
          url.replace(/#.*/, '');
        if (!own && !request.url().startsWith('blob:')) {
          page.requests.push({ url: request.url().slice(0, 120), type: request.resourceType() });
        }
      });
      page.on('console', (message) => {
        if (message.type() === 'error') {
          page.errors.push(`console: ${message.text()}`);
        }
      });
      page.on('pageerror', (error) => page.errors.push(`exception: ${error.message}`));
      await page.goto(url, { waitUntil: 'load' });
      await watchStates(page);
      return page;
    },

    async close() {
      await browser.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// Keeps every value the page's state takes, in order (a value set again
// counts again), for run() below: after the page is opened, and again after
// each reload.
export async function watchStates(page) {
  await page.evaluate(() => {
    window.trk2sceneStates = [];
    new MutationObserver(() => {
      window.trk2sceneStates.push(document.documentElement.dataset.state);
    }).observe(document.documentElement, { attributeFilter: ['data-state'] });
  });
}

// The point of `page` at the middle of cell (column, row) of the grid
// (#grid's cells, by their data-col and data-row), the grid scrolled so that
// the cell is in sight.
export async function cellCentre(page, column, row) {
  const cell = await page.$(`#grid [data-col="${column}"][data-row="${row}"]`);
  await cell.evaluate((c) => c.scrollIntoView({ block: 'nearest', inline: 'nearest' }));
  const box = await cell.boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}

// What `fn` makes of the elements of `page` that `selector` finds (an
// array, `args` after it), in one call to the page: puppeteer's $$eval takes
// a handle of each element first, messages each way for every one, some
// 600 ms for the map's 900 cells where this takes 3. `fn` runs in the page,
// so it may use nothing of the test's but `args`, which must be JSON.
export function all(page, selector, fn, ...args) {
  return page.evaluate(`(${fn})(Array.from(document.querySelectorAll(` +
                       `${JSON.stringify(selector)})), ...${JSON.stringify(args)})`);
}

// Does `action` (which hands the page something to do) and waits until the
// page has settled again, in "ready" or "failed"; returns that state.
export async function run(page, action, timeout = 60_000) {
  await page.evaluate(() => {
    window.trk2sceneStates.length = 0;
  });
  await action();
  await page.waitForFunction(
    () => window.trk2sceneStates.some((s) => s === 'ready' || s === 'failed'),
    { timeout, polling: 'mutation' });
  return page.evaluate(() => document.documentElement.dataset.state);
}
