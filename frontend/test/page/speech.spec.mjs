// With the service's workers: a sentence from the speak dialog is spoken
// into the null output while the player bar says so.
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {start} from './harness.mjs';

let h;
before(async () => {
  h = await start({workers: true});
  await h.open();
  await h.page.locator('.page-title h1', {hasText: '待播消息'}).waitFor();
});
after(async () => {
  if (h) {
    assert.deepEqual(await h.cspViolations(), []);
    await h.stop();
  }
});

test('a sentence from the speak dialog is spoken while the bar shows it playing', async () => {
  const saved = await h.saveSettings({speech: {provider: 'system'}, presence_enabled: false});
  assert.equal(saved.ok, true, JSON.stringify(saved));
  await h.page.getByRole('button', {name: '说一句话'}).click();
  await h.page.locator('#speak-text').fill('这是一段较长的测试播报，用来确认播放栏在朗读期间显示正在播放，并且朗读结束后恢复空闲。');
  await h.page.getByRole('button', {name: '加入播报队列'}).click();
  await h.page.locator('.player-meta', {hasText: '1 条消息等待播报'}).waitFor();
  // Played by hand: automatic delivery waits for a desktop session here.
  const submitted = h.calls.find((c) => c.cmd === 'submit_speech');
  const played = await h.call('job_action', {id: submitted.reply.value.id, action: 'play'});
  assert.equal(played.ok, true, JSON.stringify(played));
  await h.page.locator('.player-meta', {hasText: /^正在播放 · /}).waitFor({timeout: 30000});
  assert.equal(await h.page.locator('.player-track').count(), 1);
  await h.page.locator('.player-meta', {hasText: '没有正在播放的消息'}).waitFor({timeout: 60000});
});
