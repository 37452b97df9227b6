// Detail paging on messages written into the data directory before the
// service started: the original text in windows of 32,000 characters, the
// received messages page by page, a reload of the same revision keeping what
// was loaded, and a change in between refused as content_changed.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage} from './harness.mjs';

const live = livePage({seed: []});

async function openInHistory(id) {
  const {page} = live.h;
  if (!(await page.locator('.history-view, [data-section="history"]').count())) {
    await page.locator('.nav-link[data-page="history"]').click();
  }
  await page.locator(`.message-row-wrapper[data-job="${id}"] .message-row`).click();
  const detail = page.locator(`.message-detail[data-job="${id}"]`);
  await detail.waitFor();
  return detail;
}
async function waitUntil(check) {
  for (let i = 0; i < 500 && !check(); i += 1) await new Promise((resolve) => setTimeout(resolve, 10));
  assert.ok(check());
}
const shownText = (detail) => detail.locator('.reading-sources .reading-copy').first().evaluate((node) => node.textContent);

test('the original text comes in windows; a reload of the same revision keeps them', async () => {
  const detail = await openInHistory('seed-long-text');
  assert.equal((await shownText(detail)).length, 32000);
  await detail.getByRole('button', {name: '加载更多原文'}).click();
  await detail.locator('.reading-copy', {hasText: '[窗口 2]'}).waitFor();
  assert.equal((await shownText(detail)).length, 64000);
  // A change event reloads the detail; its revision is the same, so both
  // windows stay.
  const asked = live.h.calls.filter((c) => c.cmd === 'get_message_detail').length;
  await live.h.emit('tovu:changed', {resource: 'jobs'});
  await waitUntil(() => live.h.calls.filter((c) => c.cmd === 'get_message_detail' && c.reply).length > asked);
  await live.h.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  assert.equal((await shownText(detail)).length, 64000);
  await detail.getByRole('button', {name: '加载更多原文'}).click();
  await detail.locator('.reading-copy', {hasText: '[窗口 3]'}).waitFor();
  assert.equal((await shownText(detail)).length, 70000);
  assert.equal(await detail.getByRole('button', {name: '加载更多原文'}).count(), 0);
  const windows = live.h.calls.filter((c) => c.cmd === 'get_message_text').map((c) => c.args.offset);
  assert.deepEqual(windows, [32000, 64000]);
});

test('received messages come page by page', async () => {
  const detail = await openInHistory('seed-many-events');
  assert.equal(await detail.locator('[data-original-event]').count(), 1);
  for (const shown of [2, 3]) {
    await detail.getByRole('button', {name: '加载更多原始消息'}).click();
    await detail.locator(`[data-original-event="seed-many-events-e${shown}"]`).waitFor();
  }
  assert.equal(await detail.locator('[data-original-event]').count(), 3);
  assert.equal(await detail.getByRole('button', {name: '加载更多原始消息'}).count(), 0);
});

test('a change between two windows is refused until the record is reopened', async () => {
  const detail = await openInHistory('seed-long-text');
  // Reopened from the start: one window.
  await live.h.page.locator('.message-row-wrapper[data-job="seed-many-events"] .message-row').click();
  await live.h.page.locator('.message-row-wrapper[data-job="seed-long-text"] .message-row').click();
  await detail.waitFor();
  await detail.getByRole('button', {name: '加载更多原文'}).waitFor();
  assert.equal((await shownText(detail)).length, 32000);
  live.h.holdEvents(true);
  const handled = await live.h.call('job_action', {id: 'seed-long-text', action: 'handled'});
  assert.equal(handled.ok, true, JSON.stringify(handled));
  await detail.getByRole('button', {name: '加载更多原文'}).click();
  await detail.getByRole('alert').filter({hasText: '原文已更新，请重新打开这条记录后继续阅读。'}).waitFor();
  live.h.holdEvents(false);
  // The new revision replaces the detail: marked handled, one window again.
  await live.h.emit('tovu:changed', {resource: 'jobs'});
  await detail.locator('.badge', {hasText: '已处理'}).waitFor();
  assert.equal((await shownText(detail)).length, 32000);
  await detail.getByRole('button', {name: '加载更多原文'}).click();
  await detail.locator('.reading-copy', {hasText: '[窗口 2]'}).waitFor();
});
