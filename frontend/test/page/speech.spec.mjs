// With the service's workers: a sentence from the speak dialog is spoken
// into the null output while the player bar says so.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage} from './harness.mjs';

const live = livePage({workers: true});

test('a sentence from the speak dialog is spoken while the bar shows it playing', async () => {
  const saved = await live.h.saveSettings({speech: {provider: 'system'}, presence_enabled: false});
  assert.equal(saved.ok, true, JSON.stringify(saved));
  await live.h.page.getByRole('button', {name: '说一句话'}).click();
  await live.h.page.locator('#speak-text').fill('这是一段较长的测试播报，用来确认播放栏在朗读期间显示正在播放，并且朗读结束后恢复空闲。');
  await live.h.page.getByRole('button', {name: '加入播报队列'}).click();
  await live.h.page.locator('.player-meta', {hasText: '1 条消息等待播报'}).waitFor();
  // Played by hand: automatic delivery waits for a desktop session here.
  const submitted = live.h.calls.find((c) => c.cmd === 'submit_speech');
  const played = await live.h.call('job_action', {id: submitted.reply.value.id, action: 'play'});
  assert.equal(played.ok, true, JSON.stringify(played));
  await live.h.page.locator('.player-meta', {hasText: /^正在播放 · /}).waitFor({timeout: 30000});
  assert.equal(await live.h.page.locator('.player-track').count(), 1);
  await live.h.page.locator('.player-meta', {hasText: '没有正在播放的消息'}).waitFor({timeout: 60000});
});
