// The message detail in the history: a skipped message archived, restored
// and deleted after its confirmation.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage} from './harness.mjs';

const live = livePage();

test('a history record is archived, restored and deleted after its confirmation', async () => {
  const {page} = live.h;
  const made = await live.h.call('submit_speech', {text: '归档与删除测试'});
  assert.equal(made.ok, true, JSON.stringify(made));
  const id = made.value.id;
  assert.equal((await live.h.call('job_action', {id, action: 'skip'})).ok, true);
  await page.locator('.nav-link[data-page="history"]').click();
  const detail = page.locator(`.message-detail[data-job="${id}"]`);
  await detail.waitFor();
  assert.equal(await detail.locator('.detail-label').first().textContent(), '播报文本');
  await detail.getByRole('button', {name: '归档'}).click();
  await page.locator('.empty-panel', {hasText: '还没有播报记录'}).waitFor();
  await page.getByRole('radio', {name: '已归档'}).click();
  await detail.waitFor();
  await detail.getByRole('button', {name: '恢复'}).click();
  await page.locator('.empty-panel', {hasText: '还没有归档记录'}).waitFor();
  await page.getByRole('radio', {name: '播报记录'}).click();
  await detail.getByRole('button', {name: '删除'}).click();
  const dialog = page.getByRole('alertdialog', {name: '删除这条播报记录？'});
  await dialog.waitFor();
  // Kept: nothing is sent.
  await dialog.getByRole('button', {name: '保留记录'}).click();
  assert.equal(live.h.calls.some((c) => c.cmd === 'job_action' && c.args.action === 'delete'), false);
  await detail.getByRole('button', {name: '删除'}).click();
  await dialog.getByRole('button', {name: '删除这条记录'}).click();
  await page.locator('.empty-panel', {hasText: '还没有播报记录'}).waitFor();
  const detailAnswer = await live.h.call('get_message_detail', {id});
  assert.equal(detailAnswer.ok === false || detailAnswer.value?.job?.deleted === true, true, JSON.stringify(detailAnswer).slice(0, 300));
});
