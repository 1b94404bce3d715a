// Opens the test site in headless Chromium (Debian's, driven by puppeteer-core) and reports
// the page's own checks (site/checks.js) and the ones only the driver can make: the page
// itself, failed requests, the redirect of a folder named without its slash, and that a
// clicked .mp4 is shown rather than downloaded. Ends non-zero if any check failed.
// Usage: node browser_test.mjs BASE_URL   (BASE_URL ends in '/')
// CHROMIUM names the browser (default /usr/bin/chromium).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

const base = process.argv[2];
if (!base || !base.endsWith('/')) {
  console.error('usage: node browser_test.mjs BASE_URL/');
  process.exit(2);
}
// A server under Wine on a loaded machine answers slower: its test gives a longer limit.
const totalLimitMs = Number(process.env.BROWSER_TEST_LIMIT_S || 50) * 1000;
const started = Date.now();
const failed = [];
let passed = 0;
function report(name, ok, detail = '') {
  const text = detail ? `${name}: ${detail}` : name;
  if (ok) {
    passed += 1;
    console.log(`ok: ${text}`);
  } else {
    failed.push(text);
    console.log(`FAIL: ${text}`);
  }
}

let browser;
const profile = mkdtempSync(join(tmpdir(), 'zarn-chromium-'));
const downloads = mkdtempSync(join(tmpdir(), 'zarn-downloads-'));
function killBrowser() {
  const pid = browser?.process()?.pid;
  if (pid) {
    try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
  }
}
function cleanUp() {
  rmSync(profile, { recursive: true, force: true });
  rmSync(downloads, { recursive: true, force: true });
}
const watchdog = setTimeout(() => {
  console.log(`FAIL: the browser test did not end within ${totalLimitMs / 1000} s; passed so far: ${passed}, failed: ${failed.join(' | ')}`);
  killBrowser();
  cleanUp();
  process.exit(1);
}, totalLimitMs);

function within(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: nothing within ${ms} ms`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

async function launch() {
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required',
  ];
  // Chromium's sandbox refuses to run as root; a user keeps it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args,
    timeout: 60000,
    protocolTimeout: 60000,
  });
}

// The page's checks, and every request of it that failed or answered an error.
async function pageChecks() {
  const page = await browser.newPage();
  const bad = [];
  page.on('response', (r) => {
    if (r.status() >= 400) bad.push(`${r.status()} ${decodeURI(r.url())}`);
  });
  page.on('requestfailed', (r) => {
    const error = r.failure()?.errorText;
    // A media element cancels its own requests when it seeks elsewhere.
    if (r.resourceType() === 'media' && error === 'net::ERR_ABORTED') return;
    bad.push(`${error} ${decodeURI(r.url())}`);
  });
  const console_ = [];
  page.on('console', (m) => console_.push(`${m.type()}: ${m.text()}`));
  const response = await page.goto(base, { waitUntil: 'domcontentloaded', timeout: 15000 });
  report('the page answers 200', response?.status() === 200, `status ${response?.status()}`);
  try {
    await page.waitForSelector('#results[data-done]', { timeout: 25000 });
  } catch {
    report('the page reports its checks', false, `no results within 25 s; console: ${console_.join(' | ')}`);
    return;
  }
  const results = JSON.parse(await page.$eval('#results', (e) => e.textContent));
  for (const r of results) report(r.name, r.ok, r.detail);
  report('no request of the page failed', bad.length === 0, bad.join(', '));
  await page.close();
}

// A folder named without its slash is redirected to it, so that its relative links work.
async function redirect() {
  const r = await within(fetch(new URL('sub', base), { redirect: 'manual' }), 10000, 'GET /sub');
  const location = r.headers.get('location') || '';
  report('/sub answers 301 to /sub/', r.status === 301 && new URL(location, base).pathname === '/sub/',
    `${r.status}, Location '${location}'`);
  await r.arrayBuffer();
}

// A document on its own, not framed by a page whose encoding it would take, is decoded by the
// charset its answer names, or that it declares itself. .html and .txt are served with their
// types of old, and with charset=utf-8 when their start is UTF-8: a page may say its own (café
// résumé.html does), a UTF-8 plain text must not be left to the browser's guess.
const decoded = [
  ['caf\u00e9 r\u00e9sum\u00e9.html', 'title', 'caf\u00e9 r\u00e9sum\u00e9'],
  ['data.json', 'body', '\u65e5\u672c\u8a9e'],
  ['shelf/Gr\u00fc\u00dfe.txt', 'body', 'Gr\u00fc\u00dfe aus K\u00f6ln'],
];
async function charsetApplied() {
  const page = await browser.newPage();
  for (const [path, part, wanted] of decoded) {
    const name = `${path} opened by itself shows its text`;
    try {
      await page.goto(new URL(path, base).href, { waitUntil: 'domcontentloaded', timeout: 10000 });
      const [charset, text] = await page.evaluate(
        (p) => [document.characterSet, p === 'title' ? document.title : document.body.textContent], part);
      report(name, text.includes(wanted), `decoded as ${charset}: ${JSON.stringify(text.slice(0, 30))}`);
    } catch (e) {
      report(name, false, e.message);
    }
  }
  await page.close();
}

// The listing of shelf/ as a person sees it on a phone and on a desktop: it fits the width, its
// links are large enough to tap, the column heads and the breadcrumb lead where they say, the
// box narrows the rows, and the dark scheme applies.
const screens = [
  ['390x844 touch', { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 }],
  ['1920x1080', { width: 1920, height: 1080 }],
];
const longName = 'a-very-long-file-name-without-any-blank-that-a-phone-has-to-wrap-somewhere-in-the-middle-of-the-name-to-fit.txt';
const byName = ['inner/', longName, 'big-notes.txt', 'File1.txt', 'file2.txt', 'file10.txt', 'Gr\u00fc\u00dfe.txt'];
const bySize = ['inner/', 'File1.txt', 'file2.txt', longName, 'file10.txt', 'Gr\u00fc\u00dfe.txt', 'big-notes.txt'];

async function listingOn(name, viewport) {
  const page = await browser.newPage();
  const check = (what, ok, detail) => report(`listing at ${name}: ${what}`, ok, detail);
  const names = () => page.$$eval('tbody tr:not(.up):not([hidden]) td.n a', (as) => as.map((a) => a.textContent));
  const go = async (selector) => {
    await Promise.all([page.waitForNavigation({ waitUntil: 'domcontentloaded', timeout: 10000 }), page.click(selector)]);
    return new URL(page.url());
  };
  await page.setViewport(viewport);
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
  await page.goto(new URL('shelf/', base).href, { waitUntil: 'domcontentloaded', timeout: 15000 });
  const [scrollWidth, innerWidth] = await page.evaluate(() => [document.scrollingElement.scrollWidth, innerWidth]);
  // A page without a viewport is laid out 980 px wide on a phone and shrunk: innerWidth tells.
  check("laid out at the screen's width, no horizontal scroll", innerWidth === viewport.width && scrollWidth <= innerWidth,
    `scrollWidth ${scrollWidth}, innerWidth ${innerWidth}`);
  const small = await page.$$eval('a, input', (all) => all
    .filter((e) => e.getClientRects().length > 0)
    .map((e) => [e.textContent || e.id, Math.round(e.getBoundingClientRect().height)])
    .filter(([, height]) => height < 40));
  check('links and the filter box are 40 px high or more', small.length === 0, JSON.stringify(small));
  let shown = await names();
  check('folders first, then names as people sort them', JSON.stringify(shown) === JSON.stringify(byName), JSON.stringify(shown));
  const size = await page.$eval('tbody tr:nth-child(4) td.s', (td) => [td.textContent, td.title]).catch((e) => [e.message]);
  check('a size as people read it, the bytes in its title', size[0] === '2.0 kB' && size[1] === '2000 bytes', JSON.stringify(size));

  let url = await go('th.s a');
  shown = await names();
  check('the Size head sorts by size upwards', url.search === '?sort=size&order=asc' &&
    JSON.stringify(shown) === JSON.stringify(bySize), `${url.search} ${JSON.stringify(shown)}`);
  url = await go('th.s a');
  shown = await names();
  const down = ['inner/', ...bySize.slice(1).reverse()];
  check('the Size head again turns the order', url.search === '?sort=size&order=desc' &&
    JSON.stringify(shown) === JSON.stringify(down), `${url.search} ${JSON.stringify(shown)}`);

  url = await go('tbody tr.dir td.n a');
  check('a folder link keeps the order', url.pathname === '/shelf/inner/' && url.search === '?sort=size&order=desc', url.href);
  const crumbs = await page.$$eval('h1.crumbs a', (as) => as.map((a) => a.textContent));
  check('the breadcrumb has a link per level', JSON.stringify(crumbs) === JSON.stringify(['/', 'shelf/', 'inner/']), JSON.stringify(crumbs));
  url = await go('h1.crumbs a:nth-child(2)');
  check('the breadcrumb leads to its level', url.pathname === '/shelf/' && url.search === '?sort=size&order=desc', url.href);
  url = await go('h1.crumbs a:nth-child(1)');
  check('the breadcrumb leads to the root', url.pathname === '/', url.href);
  await page.goto(new URL('shelf/', base).href, { waitUntil: 'domcontentloaded', timeout: 15000 });

  await page.type('#filter', 'FILE');
  shown = await names();
  check('the filter narrows the rows as one types', JSON.stringify(shown) ===
    JSON.stringify([longName, 'File1.txt', 'file2.txt', 'file10.txt']), JSON.stringify(shown));
  await page.click('#filter', { clickCount: 3 });
  await page.keyboard.press('Backspace');
  shown = await names();
  check('an empty filter shows every row again', shown.length === byName.length, JSON.stringify(shown));

  const background = () => page.$eval('body', (b) => getComputedStyle(b).backgroundColor);
  const light = await background();
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
  const dark = await background();
  check('light and dark schemes', light === 'rgb(255, 255, 255)' && dark === 'rgb(21, 23, 27)', `light ${light}, dark ${dark}`);
  await page.close();
}

async function listingScreens() {
  for (const [name, viewport] of screens) {
    try {
      await listingOn(name, viewport);
    } catch (e) {
      report(`listing at ${name} ran to its end`, false, e.message);
    }
  }
}

// A clicked .mp4 opens in the browser's player; a download means the server gave it no
// video type.
async function mp4Shown() {
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  const page = await browser.newPage();
  await page.goto(base, { waitUntil: 'domcontentloaded', timeout: 15000 });
  const download = new Promise((resolve) => cdp.once('Browser.downloadWillBegin', (e) => resolve(`downloaded as ${e.suggestedFilename}`)));
  const shown = page.waitForFunction(
    () => location.pathname.endsWith('/clip.mp4') && document.querySelector('video') !== null,
    { timeout: 10000, polling: 100 }).then(() => 'shown');
  await page.click('#mp4-link');
  let outcome;
  try {
    outcome = await within(Promise.race([download, shown]), 10000, 'clicking clip.mp4');
  } catch (e) {
    outcome = e.message;
  }
  report('a clicked .mp4 is shown, not downloaded', outcome === 'shown', outcome);
  await cdp.detach();
}

try {
  browser = await launch();
  for (const step of [pageChecks, charsetApplied, listingScreens, redirect, mp4Shown]) {
    try {
      await step();
    } catch (e) {
      report(`${step.name} ran to its end`, false, e.message);
    }
  }
} catch (e) {
  report('Chromium starts', false, e.message);
}
try {
  await within(browser?.close() ?? Promise.resolve(), 5000, 'closing Chromium');
} catch {
  killBrowser();
}
clearTimeout(watchdog);
cleanUp();
const seconds = ((Date.now() - started) / 1000).toFixed(1);
if (failed.length === 0) {
  console.log(`browser: all ${passed} checks passed in ${seconds} s`);
  process.exit(0);
}
console.log(`browser: ${failed.length} failed (${passed} passed) in ${seconds} s:`);
for (const f of failed) console.log(`  ${f}`);
process.exit(1);
