// The mail review's rules: saved reviews and the latest run, status texts,
// the planning range and primary action, the record sheet's runs, result
// items and their bodies, and the deadline line.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {setLanguage} from '../../src/texts/i18n.js';
import {analysisStarted, currentRun, endBounds, itemBadge, itemTitle, latestRun, mergeItems, missingText, normaliseBody,
  pickStart, planDefaults, planStatus, presetRange, primaryAction, recordLine, recordRuns, retryOutcome, runStatus,
  showsRunState, showsSummaryLink}
  from '../../src/mail-review-state.js';
import {meaningfulDeadline} from '../../src/reading-text.js';

const run = (fields) => ({id: 'r', state: 'ready', total: 0, completed: 0, failed: 0, ...fields});

test('a run counts as a saved review once its analysis started', () => {
  const cases = [
    [{analysis_started: false, attempt: 1}, false],
    [{analysis_started: true}, true],
    [{attempt: 0}, true], [{attempt: '', model: '', state: 'ready'}, false], [{summary_job: 'job-1'}, true],
    [{state: 'queued'}, true], [{state: 'running'}, true], [{state: 'interrupted'}, true],
    [{state: 'completed', model: 'gpt'}, true], [{state: 'cancelled', completed: 1}, true], [{state: 'partial', failed: 2}, true],
    [{state: 'completed'}, false], [{state: 'ready', completed: 3}, false], [{}, false],
  ];
  for (const [fields, started] of cases) assert.equal(analysisStarted(run(fields)), started, JSON.stringify(fields));
});

test('the latest run: running or queued first, then the latest update, then the greater id', () => {
  const runs = [
    run({id: 'a', state: 'completed', model: 'm', updated_at: 50}),
    run({id: 'b', state: 'completed', model: 'm', updated_at: 90}),
    run({id: 'c', state: 'ready', updated_at: 99}),  // never analysed: not a saved review
  ];
  assert.equal(latestRun(runs).id, 'b');
  assert.equal(latestRun([...runs, run({id: 'd', state: 'queued', updated_at: 1})]).id, 'd');
  assert.equal(latestRun([run({id: 'x', state: 'failed', failed: 1, created_at: 7}), run({id: 'y', state: 'failed', failed: 1, created_at: 7})]).id, 'y');
  assert.equal(latestRun([runs[2]]), null);
});

test('the status text of a run', () => {
  setLanguage('zh');
  const cases = [
    [{state: 'ready', attempt: 1, failed: 2}, '待重试'],
    [{state: 'ready', attempt: 1}, '已有分析记录'],
    [{state: 'queued', total: 10}, '排队中 0/10'],
    [{state: 'running', total: 10, completed: 3, failed: 1}, '分析中 4/10'],
    [{state: 'completed', summary_status: 'completed'}, '汇总已播报'],
    [{state: 'partial', failed: 1, summary_status: 'pending_summary'}, '部分完成 · 汇总已加入待播'],
    [{state: 'completed', summary_status: 'filtered'}, '无需播报'],
    [{state: 'completed', summary_status: 'whatever'}, '已有汇总'],
    [{state: 'completed'}, '结果就绪'],
    [{state: 'partial', failed: 1}, '部分完成 · 部分失败'],
    [{state: 'cancelled'}, '已取消'],
    [{state: 'ready'}, '待分析'],
    [{state: 'archived'}, 'archived'],
  ];
  for (const [fields, text] of cases) assert.equal(runStatus(run(fields)), text, JSON.stringify(fields));
  setLanguage('en');
  assert.equal(runStatus(run({state: 'running', total: 2})), 'Analyzing 0/2');
  setLanguage('zh');
});

test('the planning range: presets, defaults, the end picker\'s bounds and a new start', () => {
  assert.deepEqual(presetRange(7, '2026-03-05'), {from: '2026-02-27', through: '2026-03-05'});
  assert.deepEqual(presetRange(30, '2026-03-05'), {from: '2026-02-04', through: '2026-03-05'});
  const sources = [{id: 'm1'}, {id: 'm2'}];
  assert.deepEqual(planDefaults(null, sources, '2026-03-05'),
    {source: 'm1', preset: '7', from: '2026-02-27', through: '2026-03-05', selected: null, planned: null});
  assert.equal(planDefaults({source: 'm2', preset: 'custom', from: '2026-01-01', through: '2026-01-02'}, sources, '2026-03-05').source, 'm2');
  assert.equal(planDefaults({source: 'gone'}, sources, '2026-03-05').source, 'm1');
  assert.deepEqual(endBounds('2026-03-01', '2026-03-05'), {min: '2026-03-01', max: '2026-03-05'});
  assert.deepEqual(endBounds('2024-01-01', '2026-03-05'), {min: '2024-01-01', max: '2024-12-31'});  // a leap year
  const cases = [
    ['2026-03-01', '2026-03-05', '2026-03-05'],  // inside the range: kept
    ['2026-03-06', '2026-03-05', '2026-03-06'],  // after the end: moved
    ['2025-03-04', '2026-03-05', '2025-03-04'],  // 366 days before: moved
    ['2025-03-05', '2026-03-05', '2026-03-05'],  // 365 days before: kept
  ];
  for (const [from, through, end] of cases) assert.deepEqual(pickStart(from, through), {from, through: end}, from);
});

test('the dialog\'s run is the chosen one only while it covers the dialog\'s mailbox and range', () => {
  const chosen = run({id: 'p', source_id: 'm1', from: '2026-03-01', through: '2026-03-05'});
  const plan = {source: 'm1', from: '2026-03-01', through: '2026-03-05', selected: 'p', planned: chosen};
  assert.equal(currentRun(plan, []), chosen);
  const loaded = {...chosen, total: 4};
  assert.equal(currentRun(plan, [loaded]), loaded);
  assert.equal(currentRun({...plan, through: '2026-03-04'}, [loaded]), null);
  assert.equal(currentRun({...plan, selected: null}, [loaded]), null);
});

test('the status line and the primary action of the planning dialog', () => {
  const done = run({total: 5, completed: 5, attempt: 1, state: 'completed'});
  assert.equal(planStatus(done, true), '没有新增邮件，已复用上次结果');
  assert.equal(planStatus(done, false), '5 封邮件 · 5 封已有结果');
  assert.equal(planStatus(run({total: 5, completed: 3, failed: 2}), false), '5 封邮件 · 3 封已有结果 · 2 封待重试');
  assert.equal(planStatus(run({}), true), '没有新增邮件，已复用上次结果');
  assert.equal(planStatus(run({total: 0, failed: 1}), false), '这个范围内没有邮件。');
  // The counts add up to the range's mails: those not tried yet are named.
  assert.equal(planStatus(run({total: 10, failed: 3}), false), '10 封邮件 · 0 封已有结果 · 3 封待重试 · 7 封尚未尝试');
  assert.equal(planStatus(run({total: 10}), false), '10 封邮件 · 0 封已有结果 · 10 封尚未尝试');
  setLanguage('en');
  assert.equal(planStatus(run({total: 120, completed: 2, failed: 4}), false),
    'Emails: 120 · Results available: 2 · Retry pending: 4 · Not tried yet: 114');
  setLanguage('zh');
  const cases = [
    [null, false, true, 'plan', '检查范围', undefined],
    [run({state: 'running', total: 3}), false, true, 'details', '查看进度', undefined],
    [run({can_summarize: true, total: 3, completed: 3}), false, true, 'enqueue', '复用结果并加入待播', undefined],
    [run({total: 3, completed: 3}), false, true, 'reuse', '复用已有结果', undefined],
    [done, true, true, 'details', '查看已有结果', false],
    [done, false, true, 'details', '查看结果', false],
    [run({total: 0}), false, true, 'details', '查看结果', true],
    [run({total: 4, completed: 1, failed: 1, attempt: 1}), false, true, 'start', '重试未完成项', undefined],
    [run({total: 4}), false, true, 'start', '开始 AI 分析', undefined],
    [run({total: 4}), false, false, 'start', '开始 AI 分析', true],
  ];
  for (const [r, reused, ready, action, label, disabled] of cases) {
    const got = primaryAction(r, reused, ready);
    assert.deepEqual([got.action, got.label, got.disabled], [action, label, disabled], JSON.stringify(r));
  }
  assert.equal(primaryAction(run({total: 4}), false, false).hint, true);
  assert.equal(missingText(['service', 'key', 'other']), '缺少：有效服务地址、可用密钥、摘要配置。配置后可继续当前回顾。');
  setLanguage('en');
  assert.equal(missingText(['model', 'key']), 'Missing: Model, Usable key. Configure these to continue this review.');
  setLanguage('zh');
});

// A retry says what it did once its attempt has ended, whether or not its
// mails failed again; a first start (also of a run whose mails failed in an
// earlier review), a cancelled retry, or a retry still going, says nothing.
test('what a retry did: the results it added and the mails still failed, in the page language', () => {
  const before = run({id: 'r', state: 'partial', total: 120, completed: 0, failed: 4, attempt: 'a1'});
  const cases = [
    [{state: 'interrupted', failed: 8, attempt: 'a2', retry: true}, '重试结束 · 新增结果 0 封 · 仍失败 8 封',
      'Retry ended · New results: 0 · Still failed: 8'],
    [{state: 'partial', completed: 117, failed: 3, attempt: 'a2', retry: true}, '重试结束 · 新增结果 117 封 · 仍失败 3 封',
      'Retry ended · New results: 117 · Still failed: 3'],
    [{state: 'partial', completed: 147, failed: 53, attempt: 'a2', retry: false}, '', ''],
    [{state: 'partial', completed: 147, failed: 53, attempt: 'a2'}, '', ''],
    [{state: 'cancelled', completed: 40, failed: 4, attempt: 'a2', retry: true}, '', ''],
    [{state: 'running', completed: 5, attempt: 'a2', retry: true}, '', ''],
    [{state: 'queued', attempt: 'a2', retry: true}, '', ''],
    [{attempt: 'a1', retry: true}, '', ''],  // the entry has not brought the new attempt yet
    [{id: 'other', state: 'partial', attempt: 'a2', retry: true}, '', ''],
  ];
  for (const [fields, zh, en] of cases) {
    const after = {...before, ...fields};
    assert.equal(retryOutcome(after, before), zh, JSON.stringify(fields));
    setLanguage('en');
    assert.equal(retryOutcome(after, before), en, JSON.stringify(fields));
    setLanguage('zh');
  }
  assert.equal(retryOutcome({...before, state: 'completed', completed: 10, attempt: 'a2', retry: true},
    {...before, failed: 0}), '');
  assert.equal(retryOutcome(before, null), '');
});

// The dialog says how a run stands after it started it, and of a cancelled
// run whenever it shows it, until a summary says more.
test('the dialog tells a run it started and a cancelled one', () => {
  const planned = run({id: 'r', state: 'ready', total: 10});
  const cases = [
    [planned, null, false],
    [planned, planned, true],
    [{...planned, state: 'cancelled', completed: 4}, null, true],
    [{...planned, state: 'cancelled', completed: 4, summary_job: 'job-1'}, null, false],
    [{...planned, state: 'partial', failed: 2}, {id: 'other'}, false],
  ];
  for (const [shown, launched, expected] of cases) assert.equal(showsRunState(shown, launched), expected, JSON.stringify(shown));
  assert.equal(runStatus({...planned, state: 'cancelled', completed: 4, failed: 2}), '部分完成 · 已取消');
  setLanguage('en');
  assert.equal(runStatus({...planned, state: 'cancelled', completed: 4, failed: 2}), 'Partly complete · Cancelled');
  setLanguage('zh');
});

test('the record sheet: saved runs, the opened run first when missing, its line and summary link', () => {
  const saved = run({id: 'a', scope_id: 's1', attempt: 1});
  const never = run({id: 'b'});
  assert.deepEqual(recordRuns([saved, never], null).map((r) => r.id), ['a']);
  assert.deepEqual(recordRuns([saved], run({id: 'n', attempt: 2})).map((r) => r.id), ['n', 'a']);
  assert.deepEqual(recordRuns([saved], run({id: 'n', scope_id: 's1', attempt: 2})).map((r) => r.id), ['a']);
  assert.deepEqual(recordRuns([saved], run({id: 'n'})).map((r) => r.id), ['a']);
  assert.equal(recordLine(run({state: 'partial', total: 9, completed: 6, failed: 2})), '部分完成 · 部分失败 · 已处理 8/9 封 · 2 封失败');
  const cases = [[{summary_job: 'j'}, true], [{summary_job: 'j', summary_status: 'cleared'}, false],
    [{summary_job: 'j', summary_status: 'filtered'}, false], [{summary_status: 'completed'}, false]];
  for (const [fields, shown] of cases) assert.equal(showsSummaryLink(run(fields)), shown, JSON.stringify(fields));
});

test('result items: merged by key keeping a fetched body, titles and badges', () => {
  const first = [{key: 'k1', body_state: 'not_loaded', header: {subject: 'A'}}, {key: 'k2', header: {subject: 'B'}}];
  const fetched = mergeItems(first, [{key: 'k1', body_state: 'loaded', message: {subject: 'A', body: '正文'}}]);
  const reloaded = mergeItems(fetched, [{key: 'k1', body_state: 'loaded', header: {subject: 'A2'}}, {key: 'k3', header: {}}]);
  assert.deepEqual(reloaded.map((i) => i.key), ['k1', 'k2', 'k3']);
  assert.equal(reloaded[0].message.body, '正文');
  assert.equal(reloaded[0].message.subject, 'A2');
  const expiredAgain = mergeItems(fetched, [{key: 'k1', body_state: 'expired', header: {subject: 'A'}}]);
  assert.equal(expiredAgain[0].message, undefined);

  const titles = [
    [{header: {subject: ' 账单 '}, analysis: {presentation: {title: '信用卡账单'}}}, '信用卡账单'],
    [{header: {subject: ' 账单 '}}, '账单'], [{message: {subject: '  '}}, '无主题'],
    [{body_state: 'missing'}, '邮件已从服务器移除'], [{state: 'expired'}, '标题已按保留规则清理'], [{}, '标题暂不可读'],
    [{state: 'unreadable', body_state: 'failed'}, '标题无法读取'], [{state: 'failed', body_state: 'failed'}, '标题暂不可读'],
  ];
  for (const [item, title] of titles) assert.equal(itemTitle(item), title, JSON.stringify(item));
  const badges = [
    [{state: 'working', analysis: {category: 'action'}}, '分析中'],
    [{analysis: {category: 'action', purpose: {kind: 'verification_code'}}}, '历史验证码'],
    [{analysis: {category: 'important'}}, '重要状态'], [{analysis: {category: 'low'}}, '其他信息'],
    [{state: 'expired'}, '内容已清理'], [{state: 'failed'}, '待重试'], [{state: 'unreadable'}, '无法读取'], [{}, '待分析'],
  ];
  for (const [item, badge] of badges) assert.equal(itemBadge(item), badge, JSON.stringify(item));
});

test('a body for reading: line endings, blank lines and their runs', () => {
  const cases = [
    ['\r\n\r\n  \nHello\r\nWorld\r\r\r\n \t \nBye\n\n', 'Hello\nWorld\n\nBye'],
    ['a\n\n\n\nb', 'a\n\nb'], ['', ''], ['  one  ', '  one  '],
  ];
  for (const [raw, shown] of cases) assert.equal(normaliseBody(raw), shown, JSON.stringify(raw));
});

test('the deadline line shows only a deadline that names a date or time', () => {
  const cases = [
    ['', false], ['未提供', false], ['原文未提供明确截止日期', false], ['暂无', false], ['N/A', false], ['Not specified', false],
    ['尽快处理', false], ['请留意', false],
    ['周五前', true], ['星期三下午', true], ['2026-04-01', true], ['3月15日', true], ['明天', true], ['18:30 前', true],
    ['within 3 days', true], ['by Friday', true], ['Mar 5', true],
  ];
  for (const [text, shown] of cases) assert.equal(meaningfulDeadline(text), shown, text);
});
