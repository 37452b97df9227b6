// The inbox and the message detail, by hand on a Release tree:
//   node bench/inbox.mjs [build/release]
// page_seed writes 10,000 queued messages (and the long messages of the
// detail tests) into the data directory before the service starts (no
// workers); page_host on it and Chromium through the test harness. Figures:
// - the inbox's first page drawn after navigating to it (median <= 150 ms);
// - with four pages loaded, a change event to the reloaded list drawn
//   (<= 400 ms);
// - a detail whose original text fills a 32,000-character window opened to
//   drawn (<= 200 ms), and the one with received messages;
// - translateMessage over 1,000 distinct service texts in English, cold and
//   memoised;
// - the embedded page's raw and brotli size.
import {pageBytes} from './page_bytes.mjs';
import {resolve} from 'node:path';

const binaryDir = resolve(process.argv[2] ?? 'build/release');
process.env.TOVU_TEST_BINARY_DIR = binaryDir;
const {start} = await import('../frontend/test/page/harness.mjs');

const JOBS = 10000;
const ROUNDS = 20;
const h = await start({seed: ['--jobs', String(JOBS)]});
// The service reads the seeded messages at start; its first answer waits
// for that.
const started = Date.now();
while (!(await h.call('get_snapshot')).ok) {
  if (Date.now() - started > 120000) throw new Error('the service did not answer');
}
const serviceReadyMs = Date.now() - started;
await h.open('zh');
const {page} = h;
await page.locator('.page-title h1', {hasText: '待播消息'}).waitFor();
await page.locator('.message-list-caption', {hasText: '50 条'}).waitFor({timeout: 60000});

// Runs `act` in the page and resolves, one frame after `done()` first holds,
// with the milliseconds from the act.
const timed = (act, done, arg) => page.evaluate(([actText, doneText, value]) => new Promise((resolvePromise, reject) => {
  const actFn = new Function('arg', actText);
  const doneFn = new Function('arg', doneText);
  const t0 = performance.now();
  actFn(value);
  const limit = t0 + 20000;
  const check = () => {
    if (doneFn(value)) requestAnimationFrame(() => resolvePromise(performance.now() - t0));
    else if (performance.now() > limit) reject(new Error('not drawn'));
    else requestAnimationFrame(check);
  };
  requestAnimationFrame(check);
}), [act, done, arg]);

// 1. Navigating to the inbox from the workbench until its first page is drawn.
const firstPage = [];
for (let i = 0; i < ROUNDS; i += 1) {
  await page.locator('.nav-link[data-page="workbench"]').click();
  await page.locator('.inbox-view').waitFor({state: 'detached'});
  firstPage.push(await timed("document.querySelector('.nav-link[data-page=\"inbox\"]').click()",
    `return document.querySelectorAll('.inbox-view .message-row-wrapper').length === 50`));
}

// 2. Four pages loaded; each round the first row is marked handled behind
// the page's back, and a change event reloads the four pages until the row
// is gone from the drawn list.
for (let pages = 1; pages < 4; pages += 1) {
  await page.getByRole('button', {name: '加载更多'}).click();
  await page.waitForFunction((n) => document.querySelectorAll('.inbox-view .message-row-wrapper').length === n, (pages + 1) * 50);
}
h.holdEvents(true);
const changed = [];
for (let i = 0; i < ROUNDS; i += 1) {
  const first = await page.locator('.inbox-view .message-row-wrapper').first().getAttribute('data-job');
  const done = await h.call('job_action', {id: first, action: 'handled'});
  if (!done.ok) throw new Error(done.error);
  changed.push(await timed("window.__TOVU_SHELL__._emit('tovu:changed', {resource: 'jobs'})",
    `const rows = document.querySelectorAll('.inbox-view .message-row-wrapper');
     return rows.length === 200 && rows[0].dataset.job !== arg`, first));
}
h.holdEvents(false);

// 3. A detail opened from the history until its text is drawn.
await page.locator('.nav-link[data-page="history"]').click();
await page.locator('.history-view .message-row-wrapper[data-job="seed-long-text"]').waitFor();
const opened = {'seed-long-text': [], 'seed-many-events': []};
const detailDrawn = `const detail = document.querySelector('.message-detail[data-job="' + arg + '"]');
  return Boolean(detail) && detail.getAttribute('aria-busy') !== 'true' && detail.textContent.length > (arg === 'seed-long-text' ? 32000 : 0)
    && (arg === 'seed-long-text' || detail.querySelectorAll('[data-original-event]').length > 0)`;
for (let i = 0; i < ROUNDS; i += 1) {
  for (const id of Object.keys(opened)) {
    opened[id].push(await timed(`document.querySelector('.message-row-wrapper[data-job="' + arg + '"] .message-row').click()`,
      detailDrawn, id));
  }
}

// 4. translateMessage: 1,000 distinct texts of the table (whole texts and
// patterns filled with arguments), in English, cold then memoised.
const translation = await page.evaluate(async () => {
  const i18n = await import('/src/texts/i18n.js');
  const {TEXTS} = await import('/src/texts/table.js');
  const whole = TEXTS.map(([zh]) => zh).filter((zh) => !zh.includes('{'));
  const patterns = TEXTS.map(([zh]) => zh).filter((zh) => zh.includes('{'));
  const texts = new Set();
  for (let i = 0; texts.size < 500 && i < whole.length; i += 1) texts.add(whole[whole.length - 1 - i]);
  for (let n = 0; texts.size < 1000; n += 1) {
    const pattern = patterns[n % patterns.length];
    texts.add(pattern.replace(/\{(\w+)\}/g, (_, name) => `${name}${n}`));
  }
  const list = [...texts];
  const was = i18n.currentLanguage();
  i18n.setLanguage('en');
  const pass = () => {
    const t0 = performance.now();
    for (const text of list) i18n.translateMessage(text);
    return performance.now() - t0;
  };
  const cold = pass();
  const memoised = pass();
  i18n.setLanguage(was);
  return {texts: list.length, cold_ms: cold, memoised_ms: memoised};
});
await h.stop();


const sorted = (list) => [...list].sort((a, b) => a - b);
const summary = (list) => ({median: +sorted(list)[Math.floor(list.length / 2)].toFixed(1), max: +sorted(list).at(-1).toFixed(1)});
console.log(JSON.stringify({
  jobs: JOBS,
  service_first_snapshot_ms: serviceReadyMs,
  rounds: ROUNDS,
  inbox_first_page_ms: summary(firstPage),
  four_pages_change_to_drawn_ms: summary(changed),
  detail_32000_characters_ms: summary(opened['seed-long-text']),
  detail_with_events_ms: summary(opened['seed-many-events']),
  translate_message: translation,
  page_bytes: pageBytes(),
}, null, 2));
