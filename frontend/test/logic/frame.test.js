// The frame's rules over a snapshot: presence label and hint, counts, the
// player's titles and the picker's bounds.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {setLanguage} from '../../src/texts/i18n.js';
import {idleTitle, localInputValue, navCount, pickerAccepts, playerState, presenceHint, presenceLabel, queueCounts}
  from '../../src/frame-state.js';

const snap = ({settings = {}, presence = {}, ...rest} = {}) => ({settings, presence, ...rest});

test('the presence label and hint', () => {
  const labels = [
    [snap({presence: {state: 'present'}}), true, '界面预览'],
    [snap({presence: {state: 'present'}}), false, '在场'],
    [snap({presence: {state: 'away'}}), false, '已离开'],
    [snap({presence: {state: 'locked'}}), false, '屏幕已锁定'],
    [snap({presence: {state: 'unknown'}}), false, '在场状态未知'],
    [snap({presence: {state: 'sleeping'}}), false, '等待检测'],
    [snap(), false, '等待检测'],
  ];
  for (const [s, preview, label] of labels) assert.equal(presenceLabel(s, preview), label, JSON.stringify([s, preview]));
  setLanguage('en');
  try {
    const drawn = [[snap({presence: {state: 'away'}}), false, 'Away'], [snap(), false, 'Waiting for detection'],
      [snap(), true, 'Interface preview']];
    for (const [s, preview, label] of drawn) assert.equal(presenceLabel(s, preview), label, JSON.stringify([s, preview]));
  } finally {
    setLanguage('zh');
  }
  const hints = [
    [{paused: true}, true, '本机功能尚未连接'],
    [{paused: true, presence_enabled: true}, false, '自动播报已暂停'],
    [{presence_enabled: true, camera_assist_enabled: true}, false, '摄像头辅助感知'],
    [{presence_enabled: true}, false, '根据键鼠活动播报'],
    [{presence_enabled: false, camera_assist_enabled: true}, false, '手动播报模式'],
  ];
  for (const [settings, preview, hint] of hints) assert.equal(presenceHint(snap({settings}), preview), hint, JSON.stringify(settings));
});

test('queue and sidebar counts come from `counts` when the snapshot has it', () => {
  const jobs = [
    {id: 'a', status: 'queued'}, {id: 'b', status: 'pending_summary'}, {id: 'c', status: 'synthesizing'},
    {id: 'd', status: 'failed'}, {id: 'e', status: 'interrupted'}, {id: 'f', status: 'queued', handled: true},
    {id: 'g', status: 'queued', deleted: true}, {id: 'h', status: 'queued', archived: true},
    {id: 'i', status: 'failed', replay_of: 'd'}, {id: 'j', status: 'completed'},
  ];
  assert.deepEqual(queueCounts(snap({jobs})), {queued: 3, failed: 1, interrupted: 1});
  assert.deepEqual(queueCounts(snap({jobs, counts: {queued: 7}})), {queued: 7, failed: 0, interrupted: 0});
  assert.deepEqual(queueCounts(snap({jobs, counts: {queued: 7}, history_lock: {locked: true}})),
    {queued: 0, failed: 0, interrupted: 0});
  assert.equal(navCount(snap({jobs}), 'inbox'), 8);  // every job not handled that waits, speaks or failed
  assert.equal(navCount(snap({jobs, counts: {unspoken: 2}}), 'inbox'), 2);
  const agents = [{status: 'pending'}, {status: 'pending'}, {status: 'completed'}];
  assert.equal(navCount(snap({agents}), 'workbench'), 2);
  assert.equal(navCount(snap({agents, counts: {agent_pending: 5}}), 'workbench'), 5);
  assert.equal(navCount(snap({jobs}), 'history'), 0);
});

test('the idle title is the first rule that applies', () => {
  const queued = [{id: 'a', status: 'queued'}];
  const clock = () => '08:30';
  const cases = [
    [{settings: {muted: true, muted_until: 5, paused: true}}, ['TOVU 已静音']],
    [{settings: {muted_until: 5, paused: true}}, ['临时静音至 {0}', ['08:30']]],
    [{settings: {paused: true, quiet: true}}, ['自动播报已暂停']],
    [{settings: {quiet: true}, jobs: [{id: 'd', status: 'failed'}]}, ['勿扰中，消息会替你留好']],
    [{settings: {presence_enabled: true}, jobs: [...queued, {id: 'e', status: 'interrupted'}]}, ['有消息未播完']],
    [{settings: {presence_enabled: true}, presence: {state: 'away'}, jobs: queued}, ['等待本人回来']],
    [{settings: {presence_enabled: true}, presence: {state: 'present'}, jobs: queued}, ['播报队列']],
    [{settings: {presence_enabled: false}, presence: {state: 'away'}, jobs: queued}, ['手动播报模式']],
    [{settings: {presence_enabled: true}, jobs: queued, history_lock: {locked: true}}, ['TOVU 随时待命']],
    [{settings: {}}, ['TOVU 随时待命']],
  ];
  for (const [over, title] of cases) assert.deepEqual(idleTitle(snap(over), clock), title, JSON.stringify(over));
});

test('the current item and its job, never shown while locked', () => {
  const jobs = [{id: 'j', title: '会议提醒'}];
  const cases = [
    [{playback: {status: 'idle', job_id: null}}, false, false, null],
    [{playback: {status: 'paused', job_id: null}}, true, true, null],
    [{playback: {status: 'synthesizing', job_id: 'j'}, jobs}, false, true, 'j'],
    [{playback: {status: 'playing', job_id: 'j'}, jobs}, true, true, 'j'],
    [{playback: {status: 'playing', job_id: 'j'}, jobs, history_lock: {locked: true}}, true, true, null],
    [{playback: {status: 'playing', job_id: 'gone'}, jobs}, true, true, null],
  ];
  for (const [over, active, current, jobId] of cases) {
    const state = playerState(snap(over));
    assert.deepEqual([state.active, state.current, state.job?.id ?? null], [active, current, jobId], JSON.stringify(over));
  }
});

test('the picker accepts a time after it opened and at most 366 days on', () => {
  const opened = Date.UTC(2026, 0, 1);
  const day = 86400000;
  const cases = [
    [opened - 60000, false], [opened, false], [opened + 1, true], [opened + 30 * 60000, true],
    [opened + 366 * day, true], [opened + 366 * day + 1, false], [NaN, false],
  ];
  for (const [chosen, accepted] of cases) assert.equal(pickerAccepts(chosen, opened), accepted, String(chosen - opened));
  const at = new Date(2026, 2, 5, 7, 4).getTime();
  assert.equal(localInputValue(at), '2026-03-05T07:04');
  assert.equal(new Date(localInputValue(at)).getTime(), at);
});

test('the player clock counts on from the given position while playing, up to the length', async () => {
  const {clockAnchor, elapsedAt, untilNextSecond} = await import('../../src/frame-state.js');
  const playing = clockAnchor({status: 'playing', elapsed_ms: 2300, duration_ms: 10000}, 1000);
  assert.deepEqual([0, 699, 700, 7700, 9000].map((ms) => elapsedAt(playing, 1000 + ms)), [2300, 2999, 3000, 10000, 10000]);
  assert.deepEqual([0, 700, 7600, 7700].map((ms) => untilNextSecond(playing, 1000 + ms)), [700, 1000, 100, null]);
  // A length that is not a whole second is reached as such.
  assert.equal(untilNextSecond(clockAnchor({status: 'playing', elapsed_ms: 9000, duration_ms: 9400}, 0), 0), 400);
  // Paused, or without a length: it stands, or it runs on.
  const paused = clockAnchor({status: 'paused', elapsed_ms: 4000, duration_ms: 10000}, 0);
  assert.deepEqual([elapsedAt(paused, 5000), untilNextSecond(paused, 5000)], [4000, null]);
  const open = clockAnchor({status: 'playing', elapsed_ms: 0, duration_ms: null}, 0);
  assert.deepEqual([elapsedAt(open, 65000), untilNextSecond(open, 65000)], [65000, 1000]);
  assert.equal(elapsedAt(clockAnchor({}, 0), 5000), 0);
});
