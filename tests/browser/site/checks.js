// The page's own checks of what a browser needs from the server. When they have all ended,
// #results holds them as JSON, [{name, ok, detail}], and gets data-done; the driver reads it.
// Every wait has a time limit, so a server that never answers fails a check instead of hanging.
'use strict';
(() => {
  const limitMs = 10000;

  function within(promise, what, ms = limitMs) {
    let timer;
    const late = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`${what}: nothing within ${ms} ms`)), ms);
    });
    return Promise.race([promise, late]).finally(() => clearTimeout(timer));
  }

  // Resolves on the event `good`, rejects on `bad`.
  function event(target, good, bad, what) {
    return within(new Promise((resolve, reject) => {
      target.addEventListener(good, resolve, { once: true });
      if (bad) target.addEventListener(bad, () => reject(new Error(`${what}: '${bad}' event`)), { once: true });
    }), `${what}: '${good}' event`);
  }

  function expect(condition, message) {
    if (!condition) throw new Error(message);
  }

  async function get(path) {
    const r = await within(fetch(path, { cache: 'no-store' }), `fetch ${path}`);
    expect(r.status === 200, `${path} answered ${r.status}`);
    return r;
  }

  async function image(img) {
    const path = img.getAttribute('src');
    if (!img.complete) await event(img, 'load', 'error', path);
    expect(img.naturalWidth > 0, `${path} did not decode (naturalWidth 0)`);
    return `${img.naturalWidth}x${img.naturalHeight}`;
  }

  // Seeking needs Range answers: without them the browser cannot ask for the part it needs,
  // and a video's seekable ranges stay empty.
  async function video(v) {
    const path = v.getAttribute('src');
    const failure = () => (v.error ? `error ${v.error.code} ${v.error.message}` : 'no error');
    if (v.readyState < 1) {
      await event(v, 'loadedmetadata', 'error', path).catch((e) => {
        throw new Error(`${e.message} (${failure()})`);
      });
    }
    expect(v.duration >= 5, `${path}: duration ${v.duration}, not the clip's 6 s`);
    const target = 4;
    const seekableTo = v.seekable.length > 0 ? v.seekable.end(v.seekable.length - 1) : 0;
    expect(seekableTo >= target, `${path}: seekable up to ${seekableTo} s only, not to ${target} s`);
    const seeked = event(v, 'seeked', 'error', `${path} seeking to ${target} s`);
    v.currentTime = target;
    await seeked;
    expect(Math.abs(v.currentTime - target) < 0.5, `${path}: at ${v.currentTime} s after seeking`);
    return `duration ${v.duration} s, at ${v.currentTime} s`;
  }

  async function modules() {
    if (window.moduleResult === undefined) {
      await event(window, 'modules-ran', null, 'app.mjs and its imports');
    }
    expect(window.moduleResult === 'module 42', `app.mjs set ${window.moduleResult}`);
    return window.moduleResult;
  }

  async function wasm() {
    const { instance } = await within(
      WebAssembly.instantiateStreaming(fetch('answer.wasm', { cache: 'no-store' })), 'answer.wasm');
    const answer = instance.exports.answer();
    expect(answer === 42, `answer() gave ${answer}`);
    return 'answer() is 42';
  }

  async function json() {
    const data = await (await get('data.json')).json();
    expect(data.greeting === '\u3053\u3093\u306b\u3061\u306f\u3001\u4e16\u754c',
      `greeting is ${JSON.stringify(data.greeting)}`);
    return data.greeting;
  }

  function styleSheet() {
    const color = getComputedStyle(document.getElementById('styled')).color;
    expect(color === 'rgb(0, 128, 0)', `#styled is ${color}: style.css was not applied`);
    return color;
  }

  // What each kind of file must be served as: the type's essence (any of those listed) and
  // whether it must say charset=utf-8, which the text types of the web and JSON must. .html and
  // .txt keep the exact types that the server has always sent, without a charset.
  const types = [
    ['index.html', ['text/html'], false],
    ['style.css', ['text/css'], true],
    ['checks.js', ['text/javascript', 'application/javascript'], true],
    ['app.mjs', ['text/javascript', 'application/javascript'], true],
    ['data.json', ['application/json'], true],
    ['\u65e5\u672c\u8a9e\u306e\u30d5\u30a1\u30a4\u30eb.txt', ['text/plain'], false],
    ['answer.wasm', ['application/wasm'], false],
    ['media/pattern.svg', ['image/svg+xml'], false],
    ['media/pattern.png', ['image/png'], false],
    ['media/pattern.jpg', ['image/jpeg'], false],
    ['media/PHOTO.JPG', ['image/jpeg'], false],
    ['media/pattern.webp', ['image/webp'], false],
    ['media/pattern.gif', ['image/gif'], false],
    ['media/clip.mp4', ['video/mp4'], false],
    ['media/clip.webm', ['video/webm'], false],
  ];

  async function contentType(path, essences, charset) {
    const r = await get(path);
    const header = r.headers.get('content-type') || '';
    const [essence, ...params] = header.toLowerCase().split(';').map((s) => s.trim());
    expect(essences.includes(essence), `Content-Type '${header}', not ${essences.join(' or ')}`);
    const textual = essence.startsWith('text/') || essence === 'application/json';
    if (charset && textual) {
      expect(params.includes('charset=utf-8'), `Content-Type '${header}' names no charset=utf-8`);
    }
    return header;
  }

  // A folder listing: its links lead to the folder's files.
  async function listing(r, base) {
    const doc = new DOMParser().parseFromString(await r.text(), 'text/html');
    const listed = [...doc.querySelectorAll('a[href]')].map((a) => new URL(a.getAttribute('href'), base));
    const named = (url) => decodeURIComponent(url.pathname.slice(url.pathname.lastIndexOf('/') + 1));
    for (const name of ['notes.txt', '\u30e1\u30e2.txt']) {
      const url = listed.find((u) => named(u) === name);
      expect(url, `the listing of ${base.pathname} has no link to ${name}`);
      await get(url.href);
    }
  }

  async function link(a) {
    const r = await get(a.href);
    const final = a.dataset.final;
    if (final) expect(new URL(r.url).pathname.endsWith(final), `ended at ${r.url}, not at ${final}`);
    if (a.hasAttribute('data-listing')) {
      await listing(r.clone(), new URL(r.url));
    }
    const expected = a.dataset.expect;
    if (expected) {
      const text = await r.text();
      expect(text.includes(expected), `the answer does not hold '${expected}': ${JSON.stringify(text.slice(0, 60))}`);
    } else {
      await r.arrayBuffer();
    }
    return r.url;
  }

  async function run() {
    const checks = [
      ['style.css applies', styleSheet],
      ['module scripts ran (.mjs and .js imports)', modules],
      ['answer.wasm instantiates by instantiateStreaming', wasm],
      ["data.json's Japanese text", json],
      ...[...document.querySelectorAll('#images img')].map((img) =>
        [`image ${img.getAttribute('src')} decodes`, () => image(img)]),
      ...[...document.querySelectorAll('#videos video')].map((v) =>
        [`video ${v.getAttribute('src')} loads its metadata and seeks`, () => video(v)]),
      ...types.map(([path, essences, charset]) =>
        [`${path} is served as ${essences[0]}${charset ? '; charset=utf-8' : ''}`, () => contentType(path, essences, charset)]),
      ...[...document.querySelectorAll('#links a')].map((a) =>
        [`link '${a.getAttribute('href')}' answers 200${a.dataset.final ? ` at ${a.dataset.final}` : ''}` +
          `${a.hasAttribute('data-listing') ? ' with a listing' : ''}`, () => link(a)]),
    ];
    const results = await Promise.all(checks.map(async ([name, fn]) => {
      try {
        return { name, ok: true, detail: String((await fn()) ?? '') };
      } catch (e) {
        return { name, ok: false, detail: String((e && e.message) || e) };
      }
    }));
    const out = document.getElementById('results');
    out.textContent = JSON.stringify(results, null, 1);
    out.dataset.done = '1';
  }

  run();
})();
