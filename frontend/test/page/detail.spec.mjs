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

// The playback hints and the record come and go below the actions, never
// moving them: a message playing elsewhere ("Stop the current playback
// before switching messages") and a replay asked for by "Play again" (its
// record and its unfinished-replay hint) leave the buttons where the user
// aimed, in either language.
test('a playback hint or record in the detail does not move its buttons', async () => {
  const {page} = live.h;
  const other = await live.h.call('submit_speech', {text: 'Another message that keeps playing'});
  const made = await live.h.call('submit_speech', {text: 'A message whose buttons stay put'});
  assert.equal(made.ok && other.ok, true, JSON.stringify([made, other]));
  const id = made.value.id;
  assert.equal((await live.h.call('job_action', {id, action: 'skip'})).ok, true);
  const detail = page.locator(`.message-detail[data-job="${id}"]`);
  // Their row's place: a new label (the replay's "Continue replay") may
  // widen a button, never move the row.
  const buttons = () => detail.locator('.detail-actions button').evaluateAll((all) => all.map((el) => el.getBoundingClientRect())
    .map((box, i) => (i === 0 ? [box.left, box.top] : [box.top]).map(Math.round)));
  const texts = {zh: ['切换消息前，请先停止当前播放。', '重新播放', '上次重播尚未完成，可继续重播；已完成片段会保留。'],
    en: ['Stop the current playback before switching messages.', 'Play again',
      'The last replay is unfinished. Continue it with completed parts retained.']};
  try {
    for (const lang of ['zh', 'en']) {
      assert.equal((await live.h.saveSettings({output_language: lang})).ok, true);
      await page.locator('.nav-link[data-page="history"]').click();
      await page.locator(`.message-row-wrapper[data-job="${id}"] .message-row`).click();
      const [elsewhere, again, unfinished] = texts[lang];
      await detail.getByRole('button', {name: again}).waitFor();
      const still = await buttons();
      live.h.answerWith((cmd, args, reply) => (cmd === 'get_snapshot' && reply.ok
        ? {ok: true, value: {...reply.value, playback: {...reply.value.playback, job_id: other.value.id, status: 'playing'}}} : reply));
      await live.h.emit('tovu:changed', {resource: 'runtime'});
      await detail.getByText(elsewhere).waitFor();
      assert.deepEqual(await buttons(), still, `${lang}: another message plays`);
      live.h.answerWith(null);
      await live.h.emit('tovu:changed', {resource: 'runtime'});
      await detail.getByText(elsewhere).waitFor({state: 'detached'});
      if (lang === 'en') {
        // Played again: the replay waits here (no workers), and says so.
        await detail.getByRole('button', {name: again}).click();
        await detail.getByText(unfinished).waitFor();
        assert.deepEqual(await buttons(), still, `${lang}: a replay was asked for`);
      }
    }
  } finally {
    live.h.answerWith(null);
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
  }
});
