// Reminder plans as the view shows them and the batch the form builds.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {activePlans, buildBatch, endedPlans, fallbackOffset, pendingItems, pendingPage, pendingState, planDetail,
  planNext, previewEnd, scheduleLabel, startingForm} from '../../src/reminders/plans.js';
import {setLanguage} from '../../src/texts/i18n.js';

const NOW = new Date(2026, 10, 14, 8, 0).getTime();

test('schedule labels: once, daily with its zone when it differs, intervals by their largest unit', () => {
  const cases = [
    [{kind: 'once', at: '2026-11-14T01:00:00Z'}, '单次提醒'],
    [{kind: 'daily', timezone: 'Asia/Shanghai', starts_on: '2026-11-14', times: ['07:30', '21:00']}, '每天 07:30 · 21:00'],
    [{kind: 'daily', timezone: 'Europe/Berlin', starts_on: '2026-11-14', times: ['07:30']}, '每天 07:30（Europe/Berlin）'],
    [{kind: 'interval', start_at: 'x', every_minutes: 2880}, '每 2 天'],
    [{kind: 'interval', start_at: 'x', every_minutes: 180}, '每 3 小时'],
    [{kind: 'interval', start_at: 'x', every_minutes: 90}, '每 90 分钟'],
  ];
  for (const [schedule, label] of cases) assert.equal(scheduleLabel(schedule, 'Asia/Shanghai'), label);
});

test('plan rows: the count or the open end, and the next column', () => {
  const daily = {kind: 'daily', timezone: 'UTC', starts_on: '2026-11-14', times: ['09:00']};
  assert.match(planDetail({schedule: daily, emitted: 2, end: {count: 7, until: null}}), / · 已安排 2 \/ 7 次$/);
  assert.match(planDetail({schedule: daily, end: {count: null, until: null}}), / · 持续重复$/);
  assert.doesNotMatch(planDetail({schedule: daily, end: {until: '2026-12-01T00:00:00Z'}}), /持续重复/);
  assert.equal(planDetail({schedule: {kind: 'once', at: 'x'}, end: null}), '单次提醒');
  assert.equal(planNext({cancelled: true, next_at: 5}), '已取消');
  assert.equal(planNext({next_at: null}), '已安排完');
  assert.equal(planNext({paused: true, next_at: 5}), '恢复后继续安排');
  assert.match(planNext({next_at: NOW}), /^下次提醒 /);
  const plans = [{id: 'a', next_at: 1}, {id: 'b', next_at: null}, {id: 'c', cancelled: true, next_at: 1}];
  assert.deepEqual(activePlans(plans).map((p) => p.id), ['a']);
  assert.deepEqual(endedPlans(plans).map((p) => p.id), ['b', 'c']);
});

// The next time, the end and the wait read in the page's one form of a
// moment, the time in 24-hour form, in either language.
test('a plan\'s times read in one 24-hour form', () => {
  const evening = new Date(2027, 0, 2, 21, 5).getTime();
  const end = new Date(2027, 0, 20, 23, 59).toISOString();
  const repeating = {schedule: {kind: 'daily', times: ['09:00']}};
  const cases = [
    ['en', 'Next 01/02/2027, 21:05', 'Ends 01/20/2027, 23:59', 'Waiting until 01/02/2027, 21:05'],
    ['zh', '下次提醒 2027/01/02 21:05', '结束于 2027/01/20 23:59', '等待至 2027/01/02 21:05'],
  ];
  try {
    for (const [language, next, ends, waits] of cases) {
      setLanguage(language);
      assert.equal(planNext({next_at: evening}), next);
      assert.equal(previewEnd({...repeating, end: {until: end}}), ends);
      assert.equal(pendingState({status: 'queued', ready_at: evening}, evening - 60000), waits);
    }
  } finally {
    setLanguage('zh');
  }
});

test('pending reminders: the filter, states against the last load and the fall-back page', () => {
  const items = [{id: 1}, {id: 2, handled: true}, {id: 3, deleted: true}, {id: 4, status: 'cancelled'},
    {id: 5, status: 'skipped'}, {id: 6, status: 'expired'}, {id: 7, status: 'completed'}];
  assert.deepEqual(pendingItems(items).map((i) => i.id), [1, 7]);
  assert.equal(pendingState({status: 'completed'}, NOW), '已播报，待完成');
  assert.match(pendingState({status: 'queued', ready_at: NOW + 60000}, NOW), /^等待至 /);
  assert.equal(pendingState({status: 'queued', ready_at: NOW - 1, wait_reason: '等待播报'}, NOW), '等待播报');
  assert.equal(pendingState({status: 'queued'}, NOW), '等待播报');
  assert.deepEqual(pendingPage([{id: 1}]), {items: [{id: 1}], total: null, next: null});
  const cases = [
    [100, {items: [], total: 60}, 50], [100, {items: [], total: 0}, 0], [50, {items: [], total: 50}, 0],
    [100, {items: [{id: 1}], total: 101}, null], [0, {items: [], total: 0}, null], [50, {items: [], total: 100}, null],
  ];
  for (const [offset, page, expected] of cases) assert.equal(fallbackOffset(offset, page), expected, JSON.stringify([offset, page]));
});

test('the editor starts from the plan: intervals in their unit, daily times and zone, the end mode', () => {
  const interval = (minutes) => startingForm({title: 'a', text: 'a', schedule: {kind: 'interval',
    start_at: new Date(NOW).toISOString(), every_minutes: minutes}, end: {count: 5, until: null}}, NOW, 'UTC');
  assert.deepEqual([interval(180).every, interval(180).unit], ['3', 60]);
  assert.deepEqual([interval(90).every, interval(90).unit], ['90', 1]);
  assert.deepEqual([interval(2880).every, interval(2880).unit], ['2', 1440]);
  assert.equal(interval(90).endMode, 'count');
  assert.equal(interval(90).start, '2026-11-14T08:00');
  assert.equal(interval(90).text, '');  // the same as the title
  const daily = startingForm({title: 'b', text: 'say b', schedule: {kind: 'daily', timezone: 'Europe/Berlin',
    starts_on: '2026-11-20', times: ['07:00', '19:00']}, end: {count: 3, until: '2026-12-01T00:00:00Z'}}, NOW, 'UTC');
  assert.deepEqual([daily.kind, daily.timezone, daily.start, daily.times, daily.text, daily.endMode],
    ['daily', 'Europe/Berlin', '2026-11-20T09:00', ['07:00', '19:00'], 'say b', 'both']);
  const fresh = startingForm(null, NOW, 'Asia/Tokyo');
  assert.deepEqual([fresh.kind, fresh.timezone, fresh.start, fresh.times, fresh.every, fresh.unit, fresh.endMode, fresh.count],
    ['once', 'Asia/Tokyo', '2026-11-14T08:30', ['09:00'], '2', 60, 'never', '7']);
  assert.equal(fresh.until, '2026-11-21T23:59');
});

test('the batch: the checks in their order, then the schedule and end as sent', () => {
  const base = {...startingForm(null, NOW, 'UTC'), title: '  喝水  '};
  const cases = [
    [{kind: 'interval', every: '0', endMode: 'count', count: '0'}, null, '请输入大于 0 的整数间隔'],
    [{kind: 'interval', every: '1.5'}, null, '请输入大于 0 的整数间隔'],
    [{kind: 'daily', endMode: 'count', count: 'x', start: ''}, null, '总次数必须为大于 0 的整数'],
    [{kind: 'daily', endMode: 'both', count: '5', start: ''}, {emitted: 5}, '总次数必须大于已安排的 5 次'],
    [{kind: 'daily', endMode: 'count', count: '6', start: 'bad'}, {emitted: 5}, '请填写有效的开始日期'],
    [{kind: 'interval', start: ''}, null, '请填写有效的开始时间'],
    [{kind: 'once', start: '2026-11-14'}, null, '请填写有效的提醒时间'],
    [{kind: 'daily', endMode: 'until', until: ''}, null, '请填写有效的结束时间'],
    [{kind: 'once', endMode: 'count', count: 'x'}, null, null],  // a single reminder has no end
  ];
  for (const [patch, editing, error] of cases) {
    const built = buildBatch({...base, ...patch}, 'id-1', editing);
    assert.equal(built.error ?? null, error, JSON.stringify(patch));
  }
  const once = buildBatch(base, 'id-1');
  assert.deepEqual(once.batch, {version: 1, batch_id: 'id-1', plans: [{key: 'manual', title: '喝水', text: '喝水',
    schedule: {kind: 'once', at: new Date(2026, 10, 14, 8, 30).toISOString()}}]});
  const daily = buildBatch({...base, kind: 'daily', start: '2026-11-20T09:00', times: ['07:00', '20:00'], endMode: 'both',
    count: '6', until: '2026-12-01T23:59', text: ' 记得喝水 '}, 'id-2', {key: 'k1', emitted: 5});
  assert.deepEqual(daily.batch.plans[0], {key: 'k1', title: '喝水', text: '记得喝水',
    schedule: {kind: 'daily', timezone: 'UTC', starts_on: '2026-11-20', times: ['07:00', '20:00']},
    end: {count: 6, until: new Date(2026, 11, 1, 23, 59).toISOString()}});
  const interval = buildBatch({...base, kind: 'interval', every: '3', unit: 60, endMode: 'never'}, 'id-3');
  assert.deepEqual(interval.batch.plans[0].schedule, {kind: 'interval', start_at: new Date(2026, 10, 14, 8, 30).toISOString(),
    every_minutes: 180});
  assert.equal('end' in interval.batch.plans[0], false);
});
