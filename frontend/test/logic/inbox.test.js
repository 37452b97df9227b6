// The inbox's and the history's rules: listing, paging, eligibility, the
// source menu, excerpts, empty texts and the batch line.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {setLanguage} from '../../src/texts/i18n.js';
import {batchSummary, chosenSource, eligible, emptyState, leavesView, loadPages, localExcerpt, mergeById,
  messagesQuery, nextSelection, rowWait, scopeKey, searchDelay, searchPreview, snapshotList, sourceGroups} from '../../src/inbox-list.js';

const inbox = (over = {}) => ({history: false, filter: 'all', scope: 'active', source: 'all', search: '', ...over});
const history = (over = {}) => inbox({history: true, ...over});
const ids = (list) => list.map((job) => job.id);

const SOURCES = [{id: 'hook', kind: 'webhook', name: 'Hook', enabled: true}, {id: 'sms', kind: 'sms', name: 'SMS', enabled: true}];
const SNAPSHOT = {
  sources: SOURCES,
  events: [{id: 'e1', source_id: 'sms', title: 'Parcel', body: 'code 4711 at the door'}],
  jobs: [
    {id: 'queued', status: 'queued', created_at: 5, title: 'Build finished', source_id: 'hook'},
    {id: 'handled', status: 'queued', handled: true, created_at: 4, title: 'Old', source_id: 'hook'},
    {id: 'merged', status: 'failed', created_at: 3, title: 'Digest', source_id: 'hook', event_ids: ['e1']},
    {id: 'done', status: 'completed', created_at: 6, title: 'Done', source_id: 'hook'},
    {id: 'archived', status: 'completed', archived: true, created_at: 7, title: 'Kept'},
    {id: 'deleted', status: 'completed', deleted: true, created_at: 8, title: 'Gone'},
  ],
};

test('the snapshot listing filters in order and sorts newest first', () => {
  const cases = [
    [inbox(), ['done', 'queued', 'handled', 'merged']],
    [inbox({filter: 'pending'}), ['queued', 'merged']],
    [inbox({filter: 'unhandled'}), ['done', 'queued', 'merged']],
    [history(), ['done', 'merged']],
    [history({scope: 'archived'}), ['archived']],
    // A source matches through the events a message was made from.
    [inbox({source: 'sms'}), ['merged']],
    // A source id that names no source counts as all sources.
    [inbox({source: 'removed'}), ['done', 'queued', 'handled', 'merged']],
    [inbox({search: '  PARCEL '}), ['merged']],
    [inbox({search: 'build'}), ['queued']],
    [inbox({search: 'nowhere'}), []],
  ];
  for (const [view, expected] of cases) assert.deepEqual(ids(snapshotList(SNAPSHOT, view)), expected, JSON.stringify(view));
});

test('the paged query follows the view and the source still known', () => {
  const cases = [
    [inbox({filter: 'pending'}), '', null, {view: 'pending', archived: false, limit: 50}],
    [history({scope: 'archived', source: 'hook'}), ' mail ', 'c2',
      {view: 'history', archived: true, source_id: 'hook', search: 'mail', before: 'c2', limit: 50}],
    [history({source: 'removed'}), '', null, {view: 'history', archived: false, limit: 50}],
  ];
  for (const [view, search, before, query] of cases) assert.deepEqual(messagesQuery(view, SOURCES, search, before), query);
  assert.equal(chosenSource(SOURCES, 'sms'), 'sms');
  assert.deepEqual([searchDelay('a'), searchDelay('  '), searchDelay('')], [200, 0, 0]);
});

test('the scope key changes with every part of the view', () => {
  const base = scopeKey(inbox());
  const changed = [inbox({filter: 'pending'}), inbox({scope: 'archived'}), inbox({source: 'hook'}), inbox({search: 'a'}), history()];
  for (const view of changed) assert.notEqual(scopeKey(view), base, JSON.stringify(view));
  assert.equal(scopeKey(inbox()), base);
});

test('pages merge by id and a reload fetches as many pages as were loaded', async () => {
  assert.deepEqual(mergeById([{id: 1, v: 'a'}, {id: 2, v: 'a'}], [{id: 2, v: 'b'}, {id: 3, v: 'b'}]),
    [{id: 1, v: 'a'}, {id: 2, v: 'b'}, {id: 3, v: 'b'}]);
  const rows = Array.from({length: 120}, (_, i) => ({id: `j${i}`}));
  const asked = [];
  const fetchPage = async (before) => {
    asked.push(before);
    const from = before == null ? 0 : Number(before);
    return {items: rows.slice(from, from + 50), next: from + 50 < rows.length ? String(from + 50) : null};
  };
  const cases = [[1, [null], 50, '50'], [2, [null, '50'], 100, '100'], [4, [null, '50', '100'], 120, null], [0, [null], 50, '50']];
  for (const [count, cursors, length, next] of cases) {
    asked.length = 0;
    const got = await loadPages(fetchPage, count);
    assert.deepEqual([asked, got.items.length, got.next], [cursors, length, next], `count ${count}`);
  }
  // An empty page ends the fetching even when the service names a cursor.
  asked.length = 0;
  const empty = await loadPages(async (before) => { asked.push(before); return {items: [], next: 'again'}; }, 3);
  assert.deepEqual([asked, empty.next], [[null], null]);
});

test('batch eligibility', () => {
  const cases = [
    [{status: 'queued'}, {handled: true, skip: true, archive: false, restore: false, delete: false}],
    // A handled message may be archived or deleted while it is still queued.
    [{status: 'queued', handled: true}, {handled: false, skip: false, archive: true, restore: false, delete: true}],
    [{status: 'completed'}, {handled: true, skip: false, archive: true, restore: false, delete: true}],
    [{status: 'failed', archived: true}, {handled: true, skip: true, archive: false, restore: true, delete: true}],
    [{status: 'interrupted'}, {handled: true, skip: true, archive: true, restore: false, delete: true}],
    [{status: 'completed', deleted: true}, {handled: false, skip: false, archive: false, restore: false, delete: false}],
  ];
  for (const [job, expected] of cases) {
    const got = Object.fromEntries(Object.keys(expected).map((action) => [action, eligible(job, action)]));
    assert.deepEqual(got, expected, JSON.stringify(job));
  }
});

test('which actions take a message out of its view, and where the selection goes', () => {
  const cases = [
    [history(), ['delete', 'archive', 'restore', 'retry']],
    [inbox({filter: 'pending'}), ['handled', 'skip']],
    [inbox({filter: 'unhandled'}), ['handled']],
    [inbox({filter: 'all'}), []],
  ];
  const all = ['handled', 'skip', 'delete', 'archive', 'restore', 'retry', 'play'];
  for (const [view, leaving] of cases) assert.deepEqual(all.filter((action) => leavesView(action, view)), leaving, JSON.stringify(view));
  const list = [{id: 'a'}, {id: 'b'}, {id: 'c'}];
  assert.deepEqual(['a', 'b', 'c', 'x'].map((id) => nextSelection(list, id)), ['b', 'c', 'b', null]);
  assert.equal(nextSelection([{id: 'a'}], 'a'), null);
});

test('the search excerpt prefers the original message and cuts around the hit', () => {
  const long = `${'x'.repeat(60)}needle${'y'.repeat(80)}`;
  const text = 'External app check: the nightly export has failed for the third time since the storage server moved';
  const cases = [
    [{title: 'Title', text: 'find the Needle here'}, [], 'needle', {label: '记录命中', text: 'Title · find the Needle here'}],
    [{title: 'needle in the record'}, [{title: 'Mail', body: 'needle too'}], 'NEEDLE', {label: '原始消息命中', text: 'Mail · needle too'}],
    // One word longer than the cut's reach is cut where it falls.
    [{title: long}, [], 'needle', {label: '记录命中', text: `…${'x'.repeat(30)}needle${'y'.repeat(60)}…`}],
    // A title made from the text's start is not glued to it, and the cuts
    // fall between words.
    [{title: text.slice(0, 44), text, source_name: 'TOVU Agent'}, [], 'storage',
      {label: '记录命中', text: '…for the third time since the storage server moved · TOVU Agent'}],
    [{title: text.slice(0, 44), text}, [], 'nightly', {label: '记录命中', text: 'External app check: the nightly export has failed for the third time since the storage…'}],
    // Characters, not UTF-16 units: the cut never splits a character.
    [{title: `${'😀'.repeat(31)}针`}, [], '针', {label: '记录命中', text: `…${'😀'.repeat(30)}针`}],
    [{title: 'Title'}, [], 'absent', null],
    [{title: 'Title'}, [], '  ', null],
  ];
  for (const [job, events, query, expected] of cases) assert.deepEqual(localExcerpt(job, events, query), expected, query);
});

// The row of a hit reads in the page's language: its label and colon, and
// the name the service gave its own source at the end of a record's text.
test('a search hit reads in the page\'s language, its source\'s name included', () => {
  const env = {title: 'Deploy done', source_name: '外部应用（.env）'};
  const cases = [
    // [job, events, query, Chinese, English]
    [{...env, search_excerpt: 'Deploy done · 外部应用（.env）'}, [], 'deploy',
      '记录命中：Deploy done · 外部应用（.env）', 'Record match: Deploy done · External apps (.env)'],
    [{...env, search_excerpt: '外部应用（.env）'}, [], '外部', '记录命中：外部应用（.env）', 'Record match: External apps (.env)'],
    // A name cut short, or one a user gave, stays as it is.
    [{...env, search_excerpt: 'Deploy done · 外部应用…'}, [], 'deploy', '记录命中：Deploy done · 外部应用…',
      'Record match: Deploy done · 外部应用…'],
    [{title: 'Deploy done', source_name: '家里', search_excerpt: 'Deploy done · 家里'}, [], 'deploy',
      '记录命中：Deploy done · 家里', 'Record match: Deploy done · 家里'],
    // The page's own excerpt of the record, and of an original message.
    [{title: 'Build 42', text: 'Build 42 passed.', source_name: '手动播报'}, [], 'passed',
      '记录命中：Build 42 passed. · 手动播报', 'Record match: Build 42 passed. · Manual playback'],
    [{title: 'Digest', source_name: '手动播报'}, [{title: 'Parcel', body: 'at the door 手动播报'}], 'door',
      '原始消息命中：Parcel · at the door 手动播报', 'Original message match: Parcel · at the door 手动播报'],
    [{title: 'Digest'}, [], 'absent', null, null],
    // A review's and a briefing's titles are the service's own, shown in
    // the page's language as the row's title is.
    [{kind: 'mail_review', title: '本次邮件回顾', search_excerpt: '本次邮件回顾 · Reviewed 5 messages from Work mail'}, [],
      'reviewed', '记录命中：本次邮件回顾 · Reviewed 5 messages from Work mail',
      'Record match: Mail review summary · Reviewed 5 messages from Work mail'],
    [{kind: 'briefing', title: '返回简报 · 3 条消息', text: '你离开时收到 3 条消息。'}, [], '离开',
      '记录命中：返回简报 · 3 条消息 · 你离开时收到 3 条消息。', 'Record match: Return briefing · 3 messages · 你离开时收到 3 条消息。'],
    // Another kind's title stays as it was given.
    [{kind: 'speak', title: '本次邮件回顾', search_excerpt: '本次邮件回顾 · Reviewed'}, [], 'reviewed',
      '记录命中：本次邮件回顾 · Reviewed', 'Record match: 本次邮件回顾 · Reviewed'],
  ];
  try {
    for (const [job, events, query, zh, en] of cases) {
      setLanguage('zh');
      assert.equal(searchPreview(job, events, query), zh, query);
      setLanguage('en');
      assert.equal(searchPreview(job, events, query), en, query);
    }
  } finally {
    setLanguage('zh');
  }
});

test('the source menu groups by kind, enabled first, then by name', () => {
  const groups = sourceGroups([
    {id: 'b', kind: 'mail', name: 'b', enabled: true}, {id: 'a', kind: 'mail', name: 'a', enabled: false},
    {id: 'c', kind: 'mail', name: 'c', enabled: true}, {id: 's', kind: 'sms', name: 's', enabled: true},
    {id: 'l', kind: 'local', name: 'l', enabled: true}, {id: 'n', kind: 'notification', name: 'n', enabled: true},
  ]);
  assert.deepEqual(groups.map((group) => [group.kind, group.label, ids(group.sources)]),
    [['notification', '系统通知', ['n']], ['mail', '邮箱', ['b', 'c', 'a']], ['local', '本机', ['l', 's']]]);
});

test('the empty texts, first match wins', () => {
  const off = [{id: 'hook', enabled: false}];
  const cases = [
    [inbox({search: 'x', source: 'hook'}), SOURCES, '没有找到匹配的消息', 'clear-search'],
    [history({source: 'hook', scope: 'archived'}), SOURCES, '此来源没有符合条件的消息', 'all-sources'],
    [history({scope: 'archived'}), SOURCES, '还没有归档记录', 'active-scope'],
    [history(), SOURCES, '还没有播报记录', null],
    [inbox({filter: 'unhandled'}), SOURCES, '没有未处理的消息', 'all'],
    [inbox({filter: 'pending'}), SOURCES, '现在没有待播消息', 'connections'],
    [inbox(), off, '还没有消息', 'connections'],
  ];
  for (const [view, sources, title, button] of cases) {
    const got = emptyState(view, sources);
    assert.deepEqual([got.title, got.button], [title, button], JSON.stringify(view));
  }
  assert.equal(emptyState(inbox(), SOURCES).hint, '新消息会自动出现在这里。');
  assert.equal(emptyState(inbox(), off).hint, '连接通知、邮箱或外部应用后，新的消息会出现在这里。');
});

test('a batch line counts both outcomes and keeps the failures selected', () => {
  const outcomes = [{id: 'a'}, {id: 'b', title: 'B', error: '记录已删除'}, {id: 'c'}, {id: 'd', title: '', error: '记录已删除'},
    {id: 'e'}, {id: 'f', title: 'F', error: 'x'}, {id: 'g', title: 'G', error: 'y'}];
  const got = batchSummary('archive', outcomes);
  assert.deepEqual(got.failed, ['b', 'd', 'f', 'g']);
  assert.equal(got.line, '归档：3 条成功，4 条失败。失败记录仍被选中，可检查后重试。');
  assert.deepEqual(got.failures, ['B: 记录已删除', '记录: 记录已删除', 'F: x']);
  assert.equal(batchSummary('handled', [{id: 'a'}]).line, '标记已处理：1 条成功，0 条失败。');
  // The service's refusal reads in the page's language.
  const refused = [{id: 'r', title: 'R', error: 'action_failed: Action failed; inspect redacted service diagnostics'}];
  assert.deepEqual(batchSummary('skip', refused).failures, ['R: 操作未完成，请查看已脱敏的服务诊断。']);
  setLanguage('en');
  try {
    assert.deepEqual(batchSummary('skip', refused).failures, ['R: action_failed: Action failed; inspect redacted service diagnostics']);
    assert.equal(batchSummary('delete', [{id: 'a'}, {id: 'b', error: 'x'}]).line,
      'Delete: succeeded 1, failed 1. Failed records remain selected. Review them and retry.');
  } finally {
    setLanguage('zh');
  }
});

test('a queued message says why it waits: its reason, the item being spoken, its time to come', () => {
  const NOW = 1_800_000_000_000;
  const approval = {id: 'approval', status: 'queued', priority: 'urgent', ready_at: NOW - 10};
  const cases = [
    [approval, {job_id: 'stop', status: 'playing'}, '等当前播报结束后播报'],
    [approval, {job_id: 'approval', status: 'playing'}, ''],
    [approval, {}, ''],
    [{...approval, ready_at: NOW + 1500}, {}, '稍后播报'],
    [{...approval, wait_reason: 'paused'}, {job_id: 'stop'}, '自动播报已暂停'],
    [{...approval, handled: true}, {job_id: 'stop'}, ''],
    [{...approval, status: 'playing'}, {job_id: 'stop'}, ''],
  ];
  for (const [job, playback, text] of cases) assert.equal(rowWait(job, playback, NOW), text, JSON.stringify([job, playback]));
  setLanguage('en');
  assert.equal(rowWait(approval, {job_id: 'stop'}, NOW), 'Plays after the current item');
  assert.equal(rowWait({...approval, ready_at: NOW + 1500}, {}, NOW), 'Plays in a moment');
  setLanguage('zh');
});
