// With the service's workers, one spoken sentence from end to end: from the
// speak dialog into the inbox while it waits, spoken, then in the history,
// where its detail shows the spoken text and it is marked handled,
// archived, restored and deleted.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, until} from './harness.mjs';

const live = livePage({workers: true});

test('a sentence from the speak dialog is queued, spoken, kept in the history and handled, archived, restored, deleted', async () => {
  const {page} = live.h;
  const saved = await live.h.saveSettings({speech: {provider: 'system'}, presence_enabled: false});
  assert.equal(saved.ok, true, JSON.stringify(saved));
  const sentence = '完整流程测试：从说一句话到播报记录的删除。';
  await page.getByRole('button', {name: '说一句话'}).click();
  await page.locator('#speak-text').fill(sentence);
  await page.getByRole('button', {name: '加入播报队列'}).click();

  // In the inbox while it waits.
  const row = page.locator('.inbox-view .message-row-wrapper', {hasText: sentence});
  await row.locator('.badge', {hasText: '待播报'}).waitFor();
  // The row can be drawn from a change event's refresh before the page
  // has the submit's own answer.
  const submitted = live.h.calls.find((c) => c.cmd === 'submit_speech');
  await until(() => submitted.reply, 1200);
  assert.equal(submitted.reply.ok, true, JSON.stringify(submitted.reply));
  const id = submitted.reply.value.id;
  assert.equal(await row.getAttribute('data-job'), id);
  assert.equal(await row.locator('.message-row-preview').textContent(), sentence);

  // Spoken (played by hand: automatic delivery waits for a desktop session
  // here); finished, it leaves the pending list.
  const played = await live.h.call('job_action', {id, action: 'play'});
  assert.equal(played.ok, true, JSON.stringify(played));
  await page.locator('.player-meta', {hasText: /^正在播放 · /}).waitFor({timeout: 30000});
  await row.waitFor({state: 'detached', timeout: 60000});

  // In the history, its detail with the spoken text.
  await page.locator('.nav-link[data-page="history"]').click();
  const historyRow = page.locator(`.history-view .message-row-wrapper[data-job="${id}"]`);
  await historyRow.locator('.badge', {hasText: '已播报'}).waitFor();
  await historyRow.locator('.message-row').click();
  const detail = page.locator(`.message-detail[data-job="${id}"]`);
  await detail.waitFor();
  assert.equal(await detail.locator('.detail-label').first().textContent(), '播报文本');
  assert.equal(await detail.locator('.detail-content').first().textContent(), sentence);

  await detail.getByRole('button', {name: '标记已处理'}).click();
  await detail.getByRole('button', {name: '标记未处理'}).waitFor();
  await detail.locator('.detail-heading .badge', {hasText: '已处理'}).waitFor();
  await historyRow.locator('.message-row-title small', {hasText: '已处理'}).waitFor();

  await detail.getByRole('button', {name: '归档'}).click();
  await historyRow.waitFor({state: 'detached'});
  await page.getByRole('radio', {name: '已归档'}).click();
  await page.locator(`.history-view .message-row-wrapper[data-job="${id}"]`).waitFor();
  await detail.locator('.detail-heading .badge', {hasText: '已归档'}).waitFor();
  await detail.getByRole('button', {name: '恢复'}).click();
  await page.locator('.empty-panel', {hasText: '还没有归档记录'}).waitFor();

  await page.getByRole('radio', {name: '播报记录'}).click();
  await historyRow.locator('.message-row').click();
  await detail.getByRole('button', {name: '删除'}).click();
  await page.getByRole('alertdialog', {name: '删除这条播报记录？'}).getByRole('button', {name: '删除这条记录'}).click();
  await historyRow.waitFor({state: 'detached'});
  const listed = await live.h.call('get_messages', {query: {view: 'history', archived: false, limit: 50}});
  assert.equal(listed.value.items.some((job) => job.id === id), false);
  const gone = await live.h.call('get_message_detail', {id});
  assert.equal(gone.ok === false || gone.value?.job?.deleted === true, true, JSON.stringify(gone).slice(0, 300));
});
