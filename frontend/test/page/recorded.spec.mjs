// States the service here cannot make, from the recorded fixtures laid over
// the live snapshot: the player bar playing and paused, and the check
// notice with its results. Timers on playwright's clock.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage} from './harness.mjs';
import {FIXTURES, fixtureKeyErrors, overlay} from './fixtures.mjs';

const live = livePage({clock: true});

// The page shows its next snapshot with `patch` laid over the live one.
async function show(patch) {
  live.h.answerWith(patch ? (cmd, args, reply) =>
    (cmd === 'get_snapshot' && reply.ok ? {ok: true, value: overlay(reply.value, patch)} : reply) : null);
  await live.h.emit('tovu:changed', {resource: 'runtime'});
  await live.h.page.clock.runFor(150);
}
const now = () => live.h.page.evaluate(() => Date.now());
// The page's next call of `cmd` after `from` calls.
async function sent(cmd, from) {
  for (let i = 0; i < 200; i += 1) {
    const made = live.h.calls.slice(from).find((c) => c.cmd === cmd);
    if (made) return made;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return null;
}

test('every recorded state has the shape of the live answer', async () => {
  const answer = (await live.h.call('get_snapshot')).value;
  for (const [name, fixture] of Object.entries(FIXTURES)) {
    assert.deepEqual(fixtureKeyErrors(fixture, answer), [], name);
  }
  // The check notices drift.
  const drifted = [
    [{patch: {playback: {status: 'playing'}}, whole: ['playback']}, /playback: keys status, live /],
    [{patch: {playback: {position_ms: 1}}}, /playback\.position_ms: not in the live answer/],
    [{patch: {history_lock: false}}, /history_lock: the live answer fills it/],
    [{patch: {not_a_member: 1}}, /not_a_member: not in the live answer/],
  ];
  for (const [fixture, expected] of drifted) {
    assert.match(fixtureKeyErrors(fixture, answer).join('\n'), expected, JSON.stringify(fixture));
  }
});

test('the player bar while playing and paused', async () => {
  const spoken = await live.h.call('submit_speech', {text: '录制的播放状态'});
  assert.equal(spoken.ok, true, JSON.stringify(spoken));
  const cases = [
    ['playing', '正在播放 · 0:05 / 0:20', '25', '暂停播放', 'pause'],
    ['paused', '已暂停 · 1:05', '0', '继续播放', 'resume'],
  ];
  const page = live.h.page;
  for (const [name, meta, progress, button, action] of cases) {
    const {patch} = FIXTURES[name];
    await show({...patch, playback: {...patch.playback, job_id: spoken.value.id}});
    await page.locator('.player-meta', {hasText: meta}).waitFor();
    assert.equal(await page.getByRole('progressbar').getAttribute('aria-valuenow'), progress, name);
    assert.equal(await page.getByRole('button', {name: '停止播放'}).isDisabled(), false, name);
    const before = live.h.calls.length;
    await page.getByRole('button', {name: button}).click();
    const made = await sent('player_action', before);
    assert.deepEqual(made?.args, {action}, name);
    // The player's buttons wait while the action runs: let it end.
    for (let i = 0; i < 500 && !made.reply; i += 1) await new Promise((resolve) => setTimeout(resolve, 10));
  }
  await show(null);
  await page.locator('.player-meta', {hasText: '1 条消息等待播报'}).waitFor();
  assert.equal(await page.getByRole('progressbar').count(), 0);
});

// The service gives the position now and then; the page counts on from
// it, one whole second at a time (the progress bar with it), and stops
// at the item's length.
test('the player clock counts each second from the given position, stands while paused and ends at the length', async () => {
  const spoken = await live.h.call('submit_speech', {text: '计时的播放状态'});
  assert.equal(spoken.ok, true, JSON.stringify(spoken));
  const page = live.h.page;
  const meta = page.locator('.player-meta');
  const progress = () => page.getByRole('progressbar').getAttribute('aria-valuenow');
  const at = (name, elapsed) => ({...FIXTURES[name].patch,
    playback: {...FIXTURES[name].patch.playback, job_id: spoken.value.id, elapsed_ms: elapsed, duration_ms: 10000}});
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 150))));
  await page.clock.pauseAt(await now() + 1000);
  try {
    await show(at('playing', 2300));
    await meta.filter({hasText: '正在播放 · 0:02 / 0:10'}).waitFor();
    const shown = [];
    for (const step of [600, 100, 1000, 5900, 1000, 3000]) {
      await page.clock.runFor(step);
      shown.push([await meta.innerText(), await progress()]);
    }
    assert.deepEqual(shown, [
      ['正在播放 · 0:02 / 0:10', '20'], ['正在播放 · 0:03 / 0:10', '30'], ['正在播放 · 0:04 / 0:10', '40'],
      ['正在播放 · 0:09 / 0:10', '90'], ['正在播放 · 0:10 / 0:10', '100'], ['正在播放 · 0:10 / 0:10', '100'],
    ]);
    await show(at('paused', 4000));
    await meta.filter({hasText: '已暂停 · 0:04 / 0:10'}).waitFor();
    await page.clock.runFor(3000);
    assert.equal(await meta.innerText(), '已暂停 · 0:04 / 0:10');
  } finally {
    await page.clock.resume();
    await show(null);
  }
});

test('the check notice: expanded for 6 seconds, kept collapsed after errors, its results', async () => {
  const page = live.h.page;
  const notice = page.locator('.refresh-notice');
  const source = await live.h.call('create_source', {name: '工作邮箱', kind: 'mail'});
  assert.equal(source.ok, true, JSON.stringify(source));
  const sourceId = source.value.id ?? source.value.source?.id;

  const completed = await now();
  await show({refresh: {...FIXTURES.checkDone.patch.refresh, completed_at: completed}});
  await notice.filter({hasText: '消息检查完成'}).waitFor();
  assert.equal(await notice.getAttribute('data-expanded'), 'true');
  await page.clock.runFor(5700 - ((await now()) - completed));
  assert.equal(await notice.count(), 1);
  await page.clock.runFor(500);
  await notice.waitFor({state: 'detached'});

  const failed = FIXTURES.checkFailed.patch.refresh;
  const results = {[sourceId]: failed.results['src-mail'], 'src-sms': failed.results['src-sms']};
  const failing = {refresh: {...failed, results, completed_at: await now()}};
  await show(failing);
  await notice.filter({hasText: '部分检查未完成'}).waitFor();
  await page.clock.runFor(6100);
  await page.locator('.refresh-notice[data-expanded="false"]').waitFor();

  await notice.getByRole('button', {name: '查看结果'}).click();
  const dialog = page.getByRole('dialog', {name: '最近检查结果'});
  await dialog.waitFor();
  if (process.env.TOVU_PAGE_SCREENSHOTS) await page.screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/zh-check-results.png`});
  const entries = await dialog.locator('.check-results li').evaluateAll((items) =>
    items.map((item) => [item.querySelector('strong').textContent, item.querySelector('div').textContent, item.className]));
  assert.deepEqual(entries, [  // named by the source, else by its id; failures marked
    ['工作邮箱', '收到 2 条新消息', ''],
    ['src-sms', 'Service connection closed', 'result-error'],
  ]);
  const before = live.h.calls.length;
  await dialog.getByRole('button', {name: '重新检查并播报'}).click();
  assert.ok(await sent('check_and_speak', before));
  await dialog.getByRole('button', {name: '关闭', exact: true}).click();
  await dialog.waitFor({state: 'hidden'});

  // Dismissed for this check only.
  await notice.getByRole('button', {name: '关闭检查提示'}).click();
  await notice.waitFor({state: 'detached'});
  await show(failing);
  assert.equal(await notice.count(), 0);
  await show({refresh: {...failing.refresh, id: 'check-3'}});
  await notice.waitFor();
});

test('no check notice while locked, while a check runs, or without an id, a time or results', async () => {
  const base = {refresh: {...FIXTURES.checkFailed.patch.refresh, id: 'check-4', completed_at: await now()}};
  const cases = [
    ['locked', {...base, history_lock: {enabled: true, locked: true}}],
    ['running', {refresh: {...base.refresh, running: true}}],
    ['no id', {refresh: {...base.refresh, id: ''}}],
    ['no time', {refresh: {...base.refresh, completed_at: null}}],
    ['no results', {refresh: {...base.refresh, results: {}}}],
  ];
  const notice = live.h.page.locator('.refresh-notice');
  for (const [name, change] of cases) {
    await show(base);
    await notice.waitFor();
    await show(change);
    await notice.waitFor({state: 'detached'});
    assert.equal(await notice.count(), 0, name);
  }
  await show(null);
});
