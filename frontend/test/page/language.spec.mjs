// The page's language before its first snapshot comes from the browser's
// first preferred language; after it, from the service's output language.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, start} from './harness.mjs';

const live = livePage();

// The page as loaded, while its first snapshot read is held back.
async function beforeFirstSnapshot(h, url) {
  const release = h.holdSnapshots();
  try {
    await h.page.goto('about:blank');
    await h.page.goto(url);
    await h.page.locator('.skeleton').waitFor();
    return await h.page.evaluate(() => ({
      lang: document.documentElement.lang,
      title: document.querySelector('.page-title h1').textContent,
      loading: document.querySelector('.skeleton').textContent,
    }));
  } finally {
    release();
  }
}

const ZH = {lang: 'zh-CN', title: '待播消息', loading: '正在读取本机状态'};
const EN = {lang: 'en-US', title: 'Queue', loading: 'Loading local state'};

test('the first preferred language picks Chinese or English until the first snapshot', async () => {
  // The preferred languages of a load, from its address's fragment.
  await live.h.page.addInitScript(() => {
    const wanted = decodeURIComponent(location.hash.slice(1));
    if (!wanted) return;
    Object.defineProperty(Navigator.prototype, 'languages', {get: () => [wanted, 'en-US']});
    Object.defineProperty(Navigator.prototype, 'language', {get: () => wanted});
  });
  const cases = [['zh-CN', ZH], ['en-US', EN], ['zh_TW', ZH], ['zhx', EN], ['ZH', ZH], ['fr-FR', EN]];
  for (const [preferred, expected] of cases) {
    assert.deepEqual(await beforeFirstSnapshot(live.h, `${live.h.url}#${encodeURIComponent(preferred)}`), expected, preferred);
    // The service's output language ("zh" here) takes over with the snapshot.
    await live.h.page.locator('.page-title h1', {hasText: '待播消息'}).waitFor();
    assert.equal(await live.h.page.evaluate(() => document.documentElement.lang), 'zh-CN', preferred);
  }
});

test('a browser set to English starts the page in English', async () => {
  const english = await start({locale: 'en-US'});
  try {
    assert.equal((await english.saveSettings({output_language: 'zh', onboarding_completed: true})).ok, true);
    assert.deepEqual(await beforeFirstSnapshot(english, english.url), EN);
    await english.page.locator('.page-title h1', {hasText: '待播消息'}).waitFor();
  } finally {
    await english.stop();
  }
});
