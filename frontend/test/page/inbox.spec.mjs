// The inbox in paged mode over 120 queued messages: pages of 50, load more,
// a change event reloading every loaded page, the search debounce, and a
// batch whose failures stay selected.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, until} from './harness.mjs';

const live = livePage();
const ids = [];
const rows = () => live.h.page.locator('.message-row-wrapper');
const listCalls = () => live.h.calls.filter((c) => c.cmd === 'get_messages');

test('pages of 50, load more, and a change event reloads every loaded page', async () => {
  const {page} = live.h;
  const snapshot = await live.h.call('get_snapshot');
  assert.equal(snapshot.value.query_contract, 'paged-v1');
  live.h.holdEvents(true);
  for (let i = 0; i < 120; i += 1) {
    const made = await live.h.call('submit_speech', {text: `第 ${String(i).padStart(3, '0')} 条测试消息`});
    assert.equal(made.ok, true, JSON.stringify(made));
    ids.push(made.value.id);
  }
  live.h.holdEvents(false);
  await live.h.emit('tovu:changed', {resource: 'jobs'});
  await page.locator('.message-list-caption', {hasText: '50 条'}).waitFor();
  await page.getByRole('button', {name: '加载更多'}).click();
  await page.locator('.message-list-caption', {hasText: '100 条'}).waitFor();
  await page.getByRole('button', {name: '加载更多'}).click();
  await page.locator('.message-list-caption', {hasText: '120 条'}).waitFor();
  assert.equal(await page.getByRole('button', {name: '加载更多'}).count(), 0);

  const before = listCalls().length;
  await live.h.emit('tovu:changed', {resource: 'jobs'});
  const deadline = Date.now() + 10000;
  while (listCalls().length < before + 3 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
  const reload = listCalls().slice(before);
  assert.deepEqual(reload.map((c) => c.args.query.before ?? null).slice(0, 3).map((b) => b === null), [true, false, false]);
  assert.equal(await rows().count(), 120);
  assert.equal(new Set(await rows().evaluateAll((list) => list.map((r) => r.dataset.job))).size, 120);
});

test('a search reaches the service once, 200 ms after the last key; clearing it reloads at once', async () => {
  const {page} = live.h;
  const search = page.locator('#search-inbox');
  const before = listCalls().length;
  await search.pressSequentially('第 007', {delay: 40});
  await page.locator('.message-list-caption', {hasText: '1 条'}).waitFor();
  const searched = listCalls().slice(before).filter((c) => c.args.query.search);
  assert.deepEqual(searched.map((c) => c.args.query.search), ['第 007']);
  await page.locator('.message-row-preview', {hasText: '记录命中'}).waitFor();
  const cleared = listCalls().length;
  await search.fill('');
  await page.locator('.message-list-caption', {hasText: '50 条'}).waitFor();
  assert.equal(listCalls().slice(cleared).some((c) => c.args.query.search), false);
});

// A hit reads in the page's language: the label and its colon, and the
// name of the manual source that ends the record's text the service cut.
test('a search hit reads in the page\'s language, the source\'s name included', async () => {
  const {page} = live.h;
  const search = page.locator('#search-inbox');
  const preview = page.locator('.message-row-preview');
  const rows = [
    ['zh', '记录命中：第 007 条测试消息 · 手动播报'],
    ['en', 'Record match: 第 007 条测试消息 · Manual playback'],
  ];
  try {
    for (const [language, shown] of rows) {
      assert.equal((await live.h.saveSettings({output_language: language})).ok, true);
      await page.locator('.page-title h1', {hasText: language === 'en' ? 'Queue' : '待播消息'}).waitFor();
      await search.fill('');
      await search.fill('第 007');
      await preview.first().waitFor();
      await until(async () => (await preview.allTextContents()).length === 1 &&
        (await preview.first().textContent()) === shown);
      const searched = listCalls().filter((c) => c.args.query.search && c.reply?.ok).at(-1);
      const excerpt = searched.reply.value.items[0].search_excerpt;
      assert.equal(excerpt, '第 007 条测试消息 · 手动播报');  // the service's cut, as stored
    }
  } finally {
    await search.fill('');
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
    await page.locator('.page-title h1', {hasText: '待播消息'}).waitFor();
  }
});

// Takes a search test's message out of the list and leaves the list as the
// next test reads it: no search, the Chinese page, all 50 rows.
async function dropSearched(id, search) {
  const {page} = live.h;
  for (const action of ['skip', 'delete']) await live.h.call('job_action', {id, action});
  await page.locator(`.message-row-wrapper[data-job="${id}"]`).waitFor({state: 'detached'});
  await search.fill('');
  assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
  await page.locator('.page-title h1', {hasText: '待播消息'}).waitFor();
  await page.locator('.message-list-caption', {hasText: '50 条'}).waitFor();
}

// An original played by hand is a record of its own, titled "原文 · " and
// the played message's title (a mail's, its code masked); the service's
// excerpt of the record begins with that title.
test('a search hit on a played original reads its title\'s prefix in the page\'s language', async () => {
  const {page} = live.h;
  const made = await live.h.call('submit_speech', {text: 'Kod: •••••• to Twój kod logowania'});
  assert.equal(made.ok, true, JSON.stringify(made));
  const played = (job) => (job.id !== made.value.id ? job : {...job, kind: 'event', title: `原文 · ${job.title}`,
    ...(job.search_excerpt ? {search_excerpt: `原文 · ${job.search_excerpt}`} : {})});
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_messages' && reply.ok
    ? {ok: true, value: {...reply.value, items: reply.value.items.map(played)}} : reply));
  const search = page.locator('#search-inbox');
  const preview = page.locator(`.message-row-wrapper[data-job="${made.value.id}"] .message-row-preview`);
  const rows = [['zh', '待播消息', /^记录命中：原文 · Kod: /, /Record|Original|Manual/],
    ['en', 'Queue', /^Record match: Original · Kod: .* Manual playback$/, /[\u4e00-\u9fff]/u]];
  try {
    for (const [language, title, shown, foreign] of rows) {
      assert.equal((await live.h.saveSettings({output_language: language})).ok, true);
      await page.locator('.page-title h1', {hasText: title}).waitFor();
      await search.fill('');
      await search.fill('Kod');
      await until(async () => (await preview.count()) === 1 && shown.test(await preview.textContent()));
      assert.doesNotMatch(await preview.textContent(), foreign, language);
    }
  } finally {
    live.h.answerWith(null);
    await dropSearched(made.value.id, search);
  }
});

// A record whose title was made from the start of its text shows that
// text once, apart from its source's name, and its excerpt is cut between
// words, in either language: never "…export has f External app…".
test('a search hit keeps a cut title apart from its text and cuts at words', async () => {
  const {page} = live.h;
  const text = 'External app check: the nightly export has failed for the third time because the storage server '
    + 'refused the upload of the archive, so the morning report has no figures';
  const made = await live.h.call('submit_speech', {text});
  assert.equal(made.ok, true, JSON.stringify(made));
  const search = page.locator('#search-inbox');
  const preview = page.locator(`.message-row-wrapper[data-job="${made.value.id}"] .message-row-preview`);
  const shown = {
    export: `${text} · 手动播报`,
    // 30 characters before the hit fall inside "server": the cut goes to its start.
    archive: '…server refused the upload of the archive, so the morning report has no figures · 手动播报',
  };
  try {
    for (const [language, label, name] of [['zh', '记录命中：', '手动播报'], ['en', 'Record match: ', 'Manual playback']]) {
      assert.equal((await live.h.saveSettings({output_language: language})).ok, true);
      await page.locator('.page-title h1', {hasText: language === 'en' ? 'Queue' : '待播消息'}).waitFor();
      for (const [term, excerpt] of Object.entries(shown)) {
        await search.fill('');
        await search.fill(term);
        await until(async () => (await preview.count()) === 1 &&
          (await preview.textContent()) === label + excerpt.replace(/手动播报$/, name));
        const answered = () => listCalls().filter((c) => c.args.query?.search === term && c.reply?.ok);
        await until(() => answered().length > 0);
        assert.equal(answered().at(-1).reply.value.items.find((item) => item.id === made.value.id).search_excerpt, excerpt);
      }
    }
  } finally {
    await dropSearched(made.value.id, search);
  }
});

test('a batch of five with two deleted meanwhile reports both failures and unselects the three done', async () => {
  const {page} = live.h;
  await page.getByRole('radio', {name: '全部'}).click();
  await page.getByRole('button', {name: '批量选择'}).click();
  const chosen = await rows().evaluateAll((list) => list.slice(0, 5).map((r) => r.dataset.job));
  for (const id of chosen) await page.locator(`.message-row-wrapper[data-job="${id}"] .message-row-select`).check();
  live.h.holdEvents(true);
  for (const id of [chosen[1], chosen[3]]) {
    // A queued message is deleted once it is skipped.
    for (const action of ['skip', 'delete']) {
      const done = await live.h.call('job_action', {id, action});
      assert.equal(done.ok, true, JSON.stringify([action, done]));
    }
  }
  await page.getByRole('button', {name: '批量标记已处理'}).click();
  await page.locator('.batch-result', {hasText: '标记已处理：3 条成功，2 条失败。失败记录仍被选中，可检查后重试。'}).waitFor();
  live.h.holdEvents(false);
  assert.equal(await page.locator('.batch-result li').count(), 2);
  // The handled three are no longer selected; the two failures are.
  const selected = await page.locator('.message-row-wrapper[data-selected="true"]').evaluateAll((l) => l.map((r) => r.dataset.job));
  assert.equal(selected.some((id) => [chosen[0], chosen[2], chosen[4]].includes(id)), false);
  const acted = live.h.calls.filter((c) => c.cmd === 'job_action' && c.args.action === 'handled').map((c) => c.args.id);
  assert.deepEqual(acted, chosen);
});

test('marking the shown message handled under the pending filter selects the next row', async () => {
  const {page} = live.h;
  await page.getByRole('button', {name: '退出选择'}).click();
  await page.getByRole('radio', {name: '待播'}).click();
  const pendingPage = await live.h.call('get_messages', {query: {view: 'pending', archived: false, limit: 50}});
  const order = pendingPage.value.items.slice(0, 3).map((job) => job.id);
  await page.waitForFunction((first) => document.querySelector('.message-row-wrapper')?.dataset.job === first, order[0]);
  await page.locator(`.message-row-wrapper[data-job="${order[1]}"] .message-row`).click();
  await page.locator(`.message-detail[data-job="${order[1]}"]`).waitFor();
  await page.locator('.detail-actions').getByRole('button', {name: '标记已处理'}).click();
  await page.locator(`.message-row-wrapper[data-job="${order[1]}"]`).waitFor({state: 'detached'});
  await page.locator(`.message-row-wrapper[data-job="${order[2]}"][data-current="true"]`).waitFor();
  await page.locator(`.message-detail[data-job="${order[2]}"]`).waitFor();
  // Under "all" the handled message stays where it is.
  await page.getByRole('radio', {name: '全部'}).click();
  await page.locator(`.message-row-wrapper[data-job="${order[0]}"] .message-row`).click();
  await page.locator('.detail-actions').getByRole('button', {name: '标记已处理'}).click();
  await page.locator('.detail-actions').getByRole('button', {name: '标记未处理'}).waitFor();
  await page.locator(`.message-row-wrapper[data-job="${order[0]}"][data-current="true"]`).waitFor();
});

test('in a narrow window the message opens in a sheet that gives focus back to its row', async () => {
  const {page} = live.h;
  await page.setViewportSize({width: 900, height: 760});
  try {
    await page.locator('.inbox-view .desktop-detail').waitFor({state: 'detached'});
    const row = page.locator('.message-row-wrapper').first();
    const id = await row.getAttribute('data-job');
    await row.locator('.message-row').click();
    const sheet = page.getByRole('dialog', {name: '消息详情'});
    await sheet.waitFor();
    await sheet.locator(`.message-detail[data-job="${id}"]`).waitFor();
    assert.equal(await sheet.getByRole('button', {name: '静音'}).count(), 1);
    await page.keyboard.press('Escape');
    await sheet.waitFor({state: 'hidden'});
    await page.waitForFunction((job) => document.activeElement?.closest('.message-row-wrapper')?.dataset.job === job, id);
  } finally {
    await page.setViewportSize({width: 1100, height: 760});
  }
});

const focusedRow = () => live.h.page.evaluate(() => {
  const active = document.activeElement;
  return {job: active?.closest('.message-row-wrapper')?.dataset.job ?? null, className: active?.className ?? '', id: active?.id ?? ''};
});

test('after an action from the detail, focus goes to the row now in its place, else to the search field', async () => {
  const {page} = live.h;
  await page.getByRole('radio', {name: '待播'}).click();
  const pendingPage = await live.h.call('get_messages', {query: {view: 'pending', archived: false, limit: 50}});
  const order = pendingPage.value.items.slice(0, 3).map((job) => job.id);
  await page.waitForFunction((first) => document.querySelector('.message-row-wrapper')?.dataset.job === first, order[0]);
  // The manual source has the request icon.
  assert.equal(await page.locator(`.message-row-wrapper[data-job="${order[0]}"] .message-row-source svg`).getAttribute('data-icon'), 'request');
  await page.locator(`.message-row-wrapper[data-job="${order[1]}"] .message-row`).click();
  await page.locator(`.message-detail[data-job="${order[1]}"]`).waitFor();
  await page.locator('.detail-actions').getByRole('button', {name: '跳过'}).click();
  await page.locator(`.message-row-wrapper[data-job="${order[1]}"]`).waitFor({state: 'detached'});
  await page.waitForFunction((job) => document.activeElement?.closest('.message-row-wrapper')?.dataset.job === job, order[2]);
  assert.match((await focusedRow()).className, /message-row/);

  // The only match acted on: nothing is left, so the search field.
  const title = pendingPage.value.items[3].text;
  await page.locator('#search-inbox').fill(title);
  await page.locator('.message-list-caption', {hasText: '1 条'}).waitFor();
  await page.locator('.message-row-wrapper .message-row').first().click();
  await page.locator('.detail-actions').getByRole('button', {name: '跳过'}).click();
  await page.locator('.empty-panel').waitFor();
  await page.waitForFunction(() => document.activeElement?.id === 'search-inbox');
  await page.locator('#search-inbox').fill('');
  await page.locator('.message-list-caption', {hasText: '50 条'}).waitFor();
});

test('in a narrow window the sheet opens on its title, and an action in it closes it onto the next row', async () => {
  const {page} = live.h;
  await page.setViewportSize({width: 900, height: 760});
  try {
    await page.locator('.inbox-view .desktop-detail').waitFor({state: 'detached'});
    const ids = await page.locator('.message-row-wrapper').evaluateAll((list) => list.slice(0, 2).map((r) => r.dataset.job));
    await page.locator(`.message-row-wrapper[data-job="${ids[0]}"] .message-row`).click();
    const sheet = page.getByRole('dialog', {name: '消息详情'});
    await sheet.locator(`.message-detail[data-job="${ids[0]}"]`).waitFor();
    await page.waitForFunction(() => document.activeElement?.matches('dialog[open] .sheet-header h2'));
    assert.equal(await page.evaluate(() => document.activeElement.textContent), '消息详情');
    await sheet.locator('.detail-actions').getByRole('button', {name: '跳过'}).click();
    await sheet.waitFor({state: 'hidden'});
    await page.waitForFunction((job) => document.activeElement?.closest('.message-row-wrapper')?.dataset.job === job, ids[1]);
  } finally {
    await page.setViewportSize({width: 1100, height: 760});
  }
});

test('in selection mode an action from the detail puts focus on the next row\'s checkbox', async () => {
  const {page} = live.h;
  await page.getByRole('button', {name: '批量选择'}).click();
  try {
    const ids = await page.locator('.message-row-wrapper').evaluateAll((list) => list.slice(1, 3).map((r) => r.dataset.job));
    await page.locator(`.message-row-wrapper[data-job="${ids[0]}"] .message-row-open`).click();
    await page.locator(`.message-detail[data-job="${ids[0]}"]`).waitFor();
    await page.locator('.detail-actions').getByRole('button', {name: '跳过'}).click();
    await page.locator(`.message-row-wrapper[data-job="${ids[0]}"]`).waitFor({state: 'detached'});
    await page.waitForFunction((job) => document.activeElement?.matches(`.message-row-wrapper[data-job="${job}"] .message-row-select`), ids[1]);
  } finally {
    await page.getByRole('button', {name: '退出选择'}).click();
  }
});
