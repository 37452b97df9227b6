// The page's start, by hand on a Release tree:
//   node bench/page_start.mjs [build/release]
// A service with 2,000 jobs and 20 sources (no workers), page_host on it and
// 20 cold loads in Chromium: first contentful paint (target median <= 250 ms)
// and the first snapshot drawn, the mark "tovu:first-snapshot" (median <=
// 500 ms, p95 <= 800 ms); then the page's raw and brotli size (all of the
// page, <= 768 KiB brotli).
import {createRequire} from 'node:module';
import {pageBytes} from './page_bytes.mjs';
import {resolve} from 'node:path';

const binaryDir = resolve(process.argv[2] ?? 'build/release');
process.env.TOVU_TEST_BINARY_DIR = binaryDir;
const require = createRequire(new URL('../frontend/package.json', import.meta.url));
require.resolve('playwright-core');  // the page's pinned module, from frontend/node_modules
const {start} = await import('../frontend/test/page/harness.mjs');

const LOADS = 20;
const h = await start();
const seed = async (cmd, args) => {
  const reply = await h.call(cmd, args);
  if (!reply.ok) throw new Error(`${cmd}: ${reply.error}`);
};
await h.saveSettings({output_language: 'zh'});
for (let i = 0; i < 20; i += 1) await seed('create_source', {name: `来源 ${i + 1}`, kind: 'webhook'});
const batch = [];
for (let i = 0; i < 2000; i += 1) {
  batch.push(seed('submit_speech', {text: `第 ${i + 1} 条测试消息`}));
  if (batch.length === 50) await Promise.all(batch.splice(0));
}
await Promise.all(batch);

const browser = h.page.context().browser();
const paints = [];
const snapshots = [];
for (let i = 0; i < LOADS; i += 1) {
  const context = await browser.newContext({locale: 'zh-CN'});
  await context.exposeBinding('__tovuCall', (source, text) => {
    const {cmd, args} = JSON.parse(text);
    return h.call(cmd, args);
  });
  await context.addInitScript(h.shellScript);
  const page = await context.newPage();
  await page.goto(h.url);
  await page.waitForFunction(() => performance.getEntriesByName('tovu:first-snapshot').length > 0);
  const [paint, snapshot] = await page.evaluate(() => [
    performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN,
    performance.getEntriesByName('tovu:first-snapshot')[0].startTime,
  ]);
  paints.push(paint);
  snapshots.push(snapshot);
  await context.close();
}

await h.stop();

const sorted = (list) => [...list].sort((a, b) => a - b);
const median = (list) => sorted(list)[Math.floor(list.length / 2)];
const p95 = (list) => sorted(list)[Math.min(list.length - 1, Math.ceil(list.length * 0.95) - 1)];
console.log(JSON.stringify({
  loads: LOADS,
  first_contentful_paint_ms: {median: median(paints), p95: p95(paints)},
  first_snapshot_ms: {median: median(snapshots), p95: p95(snapshots)},
  page_bytes: pageBytes(),
}, null, 2));
