// The frame's rules over a snapshot: presence label and hint, counts, the
// player's titles and the picker's bounds.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {setLanguage} from '../../src/texts/i18n.js';
import {captionJob, idleTitle, localInputValue, navCount, pickerAccepts, playerState, presenceHint, presenceLabel, queueCounts}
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

test('the job on screen as a caption, while the client is not locked', () => {
  const shown = {id: 'c', status: 'playing', delivery_mode: 'subtitle_only'};
  const cases = [
    [snap({jobs: [{id: 'a', status: 'playing'}, shown]}), 'c'],
    [snap({jobs: [{...shown, handled: true}]}), null], [snap({jobs: [{...shown, deleted: true}]}), null],
    [snap({jobs: [{...shown, status: 'completed'}]}), null],
    [snap({jobs: [shown], history_lock: {locked: true}}), null], [snap(), null],
  ];
  for (const [snapshot, id] of cases) assert.equal(captionJob(snapshot)?.id ?? null, id, JSON.stringify(snapshot.jobs));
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

// A page on a busy machine: every timer fires `late(n)` ms after it was due
// (n counts the timers), and the service's records reach the page at given
// moments, [at, record], early, late or out of order. Gives every value the
// clock showed, in whole seconds, in the order shown.
async function shownSeconds({late = () => 0, records, until}) {
  const {playerClock} = await import('../../src/frame-state.js');
  let now = 0;
  let timers = [];
  let count = 0;
  let next = 1;
  const fake = {
    now: () => now,
    set: (run, wait) => {
      const id = next++;
      timers.push({id, at: now + wait + late(count++), run});
      return id;
    },
    clear: (id) => { timers = timers.filter((timer) => timer.id !== id); },
  };
  const shown = [];
  const note = () => {
    const second = clock.elapsed() / 1000;
    if (shown.at(-1) !== second) shown.push(second);
  };
  const clock = playerClock(fake, note);
  const arrivals = [...records].sort((a, b) => a[0] - b[0]);
  for (;;) {
    timers.sort((a, b) => a.at - b.at);
    const timer = timers[0];
    const arrival = arrivals[0];
    const at = Math.min(timer?.at ?? Infinity, arrival?.[0] ?? Infinity);
    if (at > until) break;
    now = at;
    if (arrival && arrival[0] === at) {
      arrivals.shift();
      clock.follow(arrival[1]);
      note();
    } else {
      timers.shift();
      timer.run();
    }
  }
  clock.stop();
  return shown;
}

const playing = (elapsed, duration, job = 'job-1', status = 'playing') =>
  ({job_id: job, status, elapsed_ms: elapsed, duration_ms: duration});
// Every `every` ms a record of where the audio was `lag(n)` ms before
// (negative: ahead), for an item of `duration` ms started at 0.
const positions = (duration, every, lag) => Array.from({length: Math.floor(duration / every) + 1}, (_, n) => {
  const at = n * every;
  return [at, playing(Math.min(duration, Math.max(0, at - lag(n))), duration)];
});
// A small fixed sequence of numbers in [0, 1).
const noise = (seed) => (n) => {
  let x = (seed + n * 2654435761) >>> 0;
  x ^= x << 13; x >>>= 0; x ^= x >>> 17; x ^= x << 5; x >>>= 0;
  return x / 4294967296;
};
const everySecond = (last, first = 0) => Array.from({length: last - first + 1}, (_, i) => first + i);

test('the shown clock never goes back and passes every second, whatever the timers and positions do', async () => {
  const jitter = noise(7);
  const cases = [
    // A position that left the service late, after the page had counted past it.
    ['a late position', {records: [[0, playing(0, 10000)], [2100, playing(1800, 10000)], [4000, playing(4000, 10000)],
      [10000, playing(10000, 10000)]], until: 12000}, 10],
    ['timers up to 0.9 s late', {late: (n) => Math.floor(jitter(n) * 900), records: [[0, playing(0, 20000)],
      [20000, playing(20000, 20000)]], until: 22000}, 20],
    ['every fourth timer 2.3 s late', {late: (n) => (n % 4 === 3 ? 2300 : 0), records: [[0, playing(0, 20000)],
      [20000, playing(20000, 20000)]], until: 22000}, 20],
    ['positions each second, up to 1.5 s behind or 0.6 s ahead', {late: (n) => Math.floor(jitter(n) * 900),
      records: positions(20000, 570, (n) => Math.floor(jitter(n + 99) * 2100) - 600), until: 30000}, 20],
    ['positions out of order', {records: [[0, playing(0, 10000)], [1500, playing(3200, 10000)], [1600, playing(1400, 10000)],
      [2700, playing(2600, 10000)], [5200, playing(4100, 10000)], [10000, playing(10000, 10000)]], until: 14000}, 10],
  ];
  for (const [name, scenario, last] of cases) assert.deepEqual(await shownSeconds(scenario), everySecond(last), name);
});

test('the shown clock stands while paused, goes on from there and starts afresh for a new item', async () => {
  // Paused with a position behind what was shown: it stays, and resumes on.
  assert.deepEqual(await shownSeconds({records: [[0, playing(0, 20000)], [4300, playing(3900, 20000, 'job-1', 'paused')],
    [9000, playing(3900, 20000)], [12000, playing(6900, 20000)]], until: 13500}), everySecond(8));
  // Another job, a part of another length, and a record that stopped in
  // between each start from their own position.
  const cases = [
    ['another job', [[0, playing(0, 20000)], [3500, playing(0, 20000, 'job-2')]], [0, 1, 2, 3, 0, 1]],
    ['another part', [[0, playing(0, 20000)], [3500, playing(0, 6000)]], [0, 1, 2, 3, 0, 1]],
    ['the next part after preparing it', [[0, playing(0, null)], [3500, playing(3500, null, 'job-1', 'synthesizing')],
      [3600, playing(0, null)]], [0, 1, 2, 3, 0, 1]],
    // Paused where it was not shown: the pause stands at its own position.
    ['a pause well behind', [[0, playing(0, 20000)], [4300, playing(1000, 20000, 'job-1', 'paused')]], [0, 1, 2, 3, 4, 1]],
  ];
  for (const [name, records, shown] of cases) assert.deepEqual(await shownSeconds({records, until: 5000}), shown, name);
});
