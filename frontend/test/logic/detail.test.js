// The message detail's rules: processing state, play button, spoken label
// and playback record.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {setLanguage} from '../../src/texts/i18n.js';
import {absoluteTime} from '../../src/texts/labels.js';
import {detailError, playButton, playOriginal, playbackRecord, playedOutcome, processingState, senderOnly, spokenLabel, stateBadge}
  from '../../src/detail-state.js';

const NOW = Date.parse('2026-05-01T12:00:00Z');

test('the processing state, first match wins', () => {
  const cases = [
    [{status: 'pending_summary', summary_mode: 'timeline', summary_retry: {attempt_id: 'a'}}, '正在整理返回简报', {running: true}],
    [{status: 'failed', summary_retry: {mail_reload_id: 'r', failure_kind: 'mail_read'}}, '正在重新读取原文', {running: true}],
    [{status: 'pending_summary', summary_retry: {attempt_id: 'a'}, content: {stage: 'classifying'}}, '正在检查邮件类型', {running: true}],
    [{status: 'pending_summary', summary_retry: {attempt_id: 'a'}, content: {stage: 'compressing'}}, '正在精简播报', {running: true}],
    [{status: 'pending_summary', summary_retry: {attempt_id: 'a', attempts: 2}}, '正在整理', {running: true}],
    [{status: 'pending_summary', error: 'x', wait_reason: 'summary_retry_scheduled'}, '等待重试', {canRetry: true}],
    [{status: 'pending_summary', error: 'x'}, '整理未完成', {canRetry: true, stopped: false}],
    [{status: 'failed', error: 'x', summary_retry: {failure_kind: 'mail_read', mail_reload_error: 'y'}}, '原文重读失败',
      {stopped: true, error: 'y'}],
    [{status: 'failed', error: 'x', summary_retry: {failure_kind: 'timeout'}}, '整理失败', {stopped: true, canRetry: true}],
  ];
  for (const [job, label, fields] of cases) {
    const state = processingState(job, NOW);
    assert.equal(state?.label, label, JSON.stringify(job));
    for (const [key, value] of Object.entries(fields)) assert.equal(state[key], value, `${label} ${key}`);
  }
  for (const job of [{status: 'queued'}, {status: 'failed', error: 'x'}, {status: 'pending_summary'}]) {
    assert.equal(processingState(job, NOW), null, JSON.stringify(job));
  }
  assert.equal(processingState({status: 'pending_summary', summary_retry: {attempt_id: 'a', attempts: 2}}, NOW).description,
    'AI 正在整理（第 2/3 次尝试）');
  // The retry's time is written as the detail's other times.
  assert.equal(processingState({status: 'pending_summary', error: 'x', wait_reason: 'summary_retry_scheduled', ready_at: NOW}, NOW)
    .description, `等待自动重试（计划时间：${absoluteTime(NOW)}，最多 3 次尝试）。`);
});

test('an extracting stage counts whole seconds since it started, never below zero', () => {
  const extracting = (content, retry = {}) => processingState({status: 'pending_summary',
    summary_retry: {attempt_id: 'a', ...retry}, content: {stage: 'extracting', completed_steps: 4, ...content}}, NOW).description;
  const cases = [
    [{stage_started_at: NOW - 75500}, {}, '75'],
    [{stage_started_at: NOW + 30000}, {}, '0'],
    // Without the stage's own start, the attempt's start.
    [{}, {started_at: new Date(NOW - 12000).toISOString()}, '12'],
  ];
  for (const [content, retry, seconds] of cases) {
    assert.match(extracting(content, retry), new RegExp(`已缓存 4 个成功步骤。当前理解阶段已用时约 ${seconds} 秒`), seconds);
  }
});

test('a timed-out provider request is shortened before translation', () => {
  assert.equal(detailError('Provider request timed out; it was not automatically retried'), 'Provider request timed out');
  assert.equal(processingState({status: 'pending_summary', error: 'Provider request timed out; it was not automatically retried'}, NOW)
    .error, 'Provider request timed out');
});

test('the play button', () => {
  const notify = {id: 'n', kind: 'notification', config: {sender_only: true}};
  const base = {id: 'j', status: 'queued', text: '你好', source_id: 'n'};
  const cases = [
    [{job: base, sources: [notify]}, {label: '现在播放', disabled: true, tooltip: '此应用仅播报发件人，不朗读正文。'}],
    [{job: {...base, summary_mode: 'notification_sender'}, sources: [notify]}, {label: '现在播放', disabled: false, tooltip: ''}],
    [{job: {...base, status: 'completed', playback_history: {active_state: 'interrupted'}}}, {action: 'replay', label: '继续重播'}],
    [{job: {...base, status: 'completed'}}, {action: 'replay', label: '重新播放', disabled: false}],
    // A finished message replayed and paused, and the same unfinished.
    [{job: {...base, status: 'completed'}, playback: {job_id: 'j', status: 'paused'}}, {label: '重播已暂停', disabled: true}],
    [{job: {...base, status: 'paused'}, playback: {job_id: 'j', status: 'paused'}}, {label: '播放已暂停', disabled: true}],
    [{job: {...base, status: 'queued'}, playback: {job_id: 'j', status: 'synthesizing'}}, {label: '正在准备语音'}],
    [{job: base, playback: {job_id: 'other', status: 'playing'}}, {label: '现在播放', disabled: true}],
    [{job: base, presenceLocked: true}, {disabled: true}],
    [{job: {...base, text: '  '}}, {disabled: true}],
    [{job: {...base, status: 'pending_summary'}}, {disabled: true}],
    [{job: base, busy: true}, {disabled: true}],
    [{job: base}, {action: 'play', label: '现在播放', disabled: false}],
    // On screen as a caption, nothing heard: held as a heard playback is,
    // and named as the bar names it.
    [{job: {...base, status: 'completed'}, caption: {id: 'r', replay_of: 'j', status: 'playing', delivery_mode: 'subtitle_only'}},
      {label: '正在显示字幕', disabled: true}],
    [{job: {...base, status: 'playing', delivery_mode: 'subtitle_only'}}, {label: '正在显示字幕', disabled: true}],
    [{job: {...base, status: 'completed'}, caption: {id: 'r', replay_of: 'other', status: 'playing', delivery_mode: 'subtitle_only'}},
      {label: '重新播放', disabled: false}],
  ];
  for (const [input, expected] of cases) {
    const got = playButton(input);
    for (const [key, value] of Object.entries(expected)) assert.equal(got[key], value, `${JSON.stringify(input)} ${key}`);
  }
  assert.equal(senderOnly({source_id: 'x'}, [{source_id: 'n'}], [notify]), true);
  assert.equal(senderOnly({source_id: 'x'}, [], [notify, {id: 'x', kind: 'notification', config: {}}]), false);
});

// One badge for a message in its row and its detail: the processing label
// first, then what happens to it now (a caption of it on screen, or its
// sound), then its state.
// A message played by hand: nothing to say until it plays, ends or waits
// again after the play, then why it waits, in the page's language.
test('a message played by hand that waits after all says why', () => {
  const played = NOW - 1000;
  const queued = {id: 'j', status: 'queued', updated_at: NOW};
  const cases = [
    [queued, {}, null],
    [{...queued, wait_reason: 'away', updated_at: played - 1}, {}, null],  // the wait before the play
    [{...queued, wait_reason: 'away'}, {job_id: 'j', status: 'playing'}, {done: true}],
    [{...queued, status: 'completed'}, {}, {done: true}],
    [{...queued, wait_reason: 'away'}, {}, {done: true, words: '暂未播放：等待本人回来'}],
    [{...queued, wait_reason: 'locked', updated_at: Math.floor(NOW / 1000) + 1}, {}, {done: true, words: '暂未播放：等待解锁'}],
  ];
  for (const [job, playback, expected] of cases) assert.deepEqual(playedOutcome(job, playback, played), expected, JSON.stringify(job));
  assert.equal(playedOutcome(null, {}, played), null);
  setLanguage('en');
  assert.deepEqual(playedOutcome({...queued, wait_reason: 'away'}, {}, played), {done: true, words: 'Not playing yet: Waiting for your return'});
  setLanguage('zh');
});

test('the state badge', () => {
  const caption = {id: 'r', replay_of: 'j', status: 'playing', delivery_mode: 'subtitle_only'};
  const shown = {id: 'j', status: 'completed', delivery_mode: 'subtitle_only', playback_history: {captions: 1}};
  const cases = [
    // A caption-only message played again with sound says it plays (or is
    // paused, or prepared) while it does, and what it was once it ends.
    [[shown, null, {job_id: 'j', status: 'playing'}], {label: '播放中', tone: 'secondary'}],
    [[shown, null, {job_id: 'j', status: 'paused'}], {label: '已暂停', tone: 'secondary'}],
    [[shown, null, {job_id: 'j', status: 'synthesizing'}], {label: '正在合成', tone: 'secondary'}],
    [[shown, null, {job_id: 'other', status: 'playing'}], {label: '已显示字幕', tone: ''}],
    [[shown], {label: '已显示字幕', tone: ''}],
    [[{id: 'j', status: 'pending_summary', summary_mode: 'timeline'}], {label: '正在整理返回简报', tone: ''}],
    [[{id: 'j', status: 'failed', summary_retry: {failure_kind: 'mail_read'}}], {label: '原文重读失败', tone: 'destructive'}],
    [[{id: 'j', status: 'failed'}], {label: '失败', tone: 'destructive'}],
    [[{id: 'j', status: 'paused'}], {label: '已暂停', tone: 'secondary'}],
    [[{id: 'j', status: 'completed', delivery_mode: 'subtitle_only'}, caption], {label: '正在显示字幕', tone: 'secondary'}],
    [[{id: 'j', status: 'completed', delivery_mode: 'subtitle_only', playback_history: {successes: 1}}], {label: '已播报', tone: ''}],
  ];
  for (const [args, expected] of cases) assert.deepEqual(stateBadge(...args), expected, JSON.stringify(args));
});

test('playing the received text: events only, and only with a received text', () => {
  const event = {id: 'j', kind: 'event', status: 'queued', original_available: true};
  const cases = [
    [{job: {...event, kind: 'speak'}}, null],
    [{job: event}, {disabled: false}],
    [{job: {...event, original_available: false, original_text: 'kept'}}, {disabled: true}],
    // Without the availability flag, a non-blank received text counts.
    [{job: {id: 'j', kind: 'event', status: 'queued', original_text: 'kept'}}, {disabled: false}],
    [{job: {id: 'j', kind: 'event', status: 'queued', original_text: '  '}}, {disabled: true}],
    [{job: {...event, status: 'synthesizing'}}, {disabled: true}],
    [{job: event, playback: {job_id: 'other'}}, {disabled: true}],
    [{job: event, presenceLocked: true}, {disabled: true}],
    [{job: {...event, source_id: 'n'}, sources: [{id: 'n', kind: 'notification', config: {sender_only: true}}]}, {disabled: true}],
  ];
  for (const [input, expected] of cases) assert.deepEqual(playOriginal(input), expected, JSON.stringify(input));
});

test('the spoken label and the playback record', () => {
  const labels = [
    [{summary_mode: 'timeline', kind: 'speak'}, '返回简报 · 按时间播报'], [{summary_mode: 'notification_sender'}, '仅播报发件人'],
    [{kind: 'speak', summary_mode: 'ai'}, '播报文本'], [{summary_mode: 'ai', output_language: 'en'}, '消息摘要 · AI 整理 · 英文'],
    [{summary_mode: 'ai', output_language: 'zh'}, '消息摘要 · AI 整理 · 中文'], [{summary_mode: 'ai'}, '消息摘要 · AI 整理'],
    [{summary_mode: 'ai', output_language: 'fr'}, '消息摘要 · AI 整理'],
    [{summary_mode: 'original'}, '原文播报 · 未启用 AI 整理'], [{summary_mode: 'fallback'}, '原文播报 · 整理未完成，已回退'],
    [{summary_mode: 'filtered'}, '已过滤的播报内容'], [{}, '播报内容'],
  ];
  for (const [job, label] of labels) assert.equal(spokenLabel(job), label, JSON.stringify(job));
  // The summary's language is named in the page's language.
  setLanguage('en');
  try {
    for (const [language, label] of [['en', 'Message summary · AI organized · English'], ['zh', 'Message summary · AI organized · Chinese']]) {
      assert.equal(spokenLabel({summary_mode: 'ai', output_language: language}), label, language);
    }
  } finally {
    setLanguage('zh');
  }
  const records = [
    [{}, ''], [{successes: 0, earlier_unknown: true}, '早期播报次数未记录'],
    [{successes: 2, earlier_unknown: true}, '已记录 2 次成功播报，更早次数未知。'], [{successes: 3}, '已播报 3 次'],
    [{active_state: 'failed'}, '已播报 0 次'],
    // Shown as captions without sound: counted so, not as played.
    [{captions: 1}, '已显示字幕 1 次'], [{captions: 2, active_state: 'playing'}, '已显示字幕 2 次'],
    [{successes: 1, captions: 2}, '已播报 1 次 · 已显示字幕 2 次'],
    [{successes: 0, earlier_unknown: true, captions: 1}, '早期播报次数未记录 · 已显示字幕 1 次'],
  ];
  for (const [history, line] of records) assert.equal(playbackRecord(history), line, JSON.stringify(history));
  // The last playback is written as the detail's other times.
  assert.equal(playbackRecord({successes: 1, last_success: NOW}), `已播报 1 次 · 最近播报：${absoluteTime(NOW)}`);
  setLanguage('en');
  try {
    assert.equal(playbackRecord({successes: 1, last_success: NOW}), `Played 1 time · Last played: ${absoluteTime(NOW)}`);
    assert.equal(playbackRecord({successes: 1}), 'Played 1 time');
    assert.equal(playbackRecord({captions: 1}), 'Shown as captions 1 time');
    assert.equal(playbackRecord({successes: 2, captions: 3}), 'Played 2 times · Shown as captions 3 times');
    assert.equal(spokenLabel({summary_mode: 'original'}), 'Original text · AI organization is off');
  } finally {
    setLanguage('zh');
  }
});

test('notification reading, event bodies and the missing-body test', async () => {
  const {eventBody, isNotificationMessage, missingBody, notificationReading, senderOfBody} = await import('../../src/detail-state.js');
  const sources = [{id: 'n', kind: 'notification'}, {id: 'm', kind: 'mail'}];
  const note = {source_kind: 'notification'};
  const mail = {source_kind: 'mail'};
  const cases = [
    [{kind: 'event', source_id: 'n'}, [mail], true, true],
    [{kind: 'event', source_id: 'm', summary_mode: 'notification_sender'}, [mail], true, true],
    [{kind: 'event', source_id: 'm'}, [note, note], true, true],
    [{kind: 'event', source_id: 'm'}, [note, mail], false, false],
    [{kind: 'event', source_id: 'm'}, [], false, false],
    [{kind: 'briefing', source_id: 'n'}, [note], false, true],
    [{kind: 'briefing'}, [], false, false],
    [{kind: 'speak', source_id: 'n'}, [note], false, false],
  ];
  for (const [job, events, message, reading] of cases) {
    assert.equal(isNotificationMessage(job, events, sources), message, JSON.stringify([job, events]));
    assert.equal(notificationReading(job, events, sources), reading, JSON.stringify([job, events]));
  }
  assert.equal(eventBody({body: 'own'}, 'evidence', {from: 'x', body: 'y'}), 'evidence');
  assert.equal(eventBody({body: 'own'}, null, {from: 'Ann', body: 'again'}), '发件人：Ann\nagain');
  assert.equal(eventBody({body: 'own'}, undefined, null), 'own');
  for (const [body, error, missing] of [['  ', null, true], ['x [No readable text] y', null, true],
    ['[Text body could not be decoded]', null, true], ['fine', 'boom', true], ['fine', null, false]]) {
    assert.equal(missingBody(body, error), missing, body);
  }
  assert.equal(senderOfBody('发件人：Ann <a@example.com>\nbody'), 'Ann <a@example.com>');
  assert.equal(senderOfBody('body\n发件人：Ann'), '');
});

test('recovery is offered only before anything but a welcome was spoken', async () => {
  const {recoverOffered} = await import('../../src/detail-state.js');
  const job = (fields) => ({kind: 'event', status: 'failed', handled: false, speech: {parts: [], next: 0}, ...fields});
  const cases = [
    [job({}), false, true],
    [job({}), true, false],                                    // the history
    [job({handled: true}), false, false],
    [job({kind: 'speak'}), false, false],
    [job({kind: 'briefing', status: 'queued'}), false, true],
    [job({status: 'completed'}), false, false],
    [job({speech: {parts: [{welcome: true}, {welcome: false}], next: 1}}), false, true],
    [job({speech: {parts: [{welcome: true}, {welcome: false}], next: 2}}), false, false],
  ];
  for (const [made, history, offered] of cases) assert.equal(recoverOffered(made, history), offered, JSON.stringify(made));
});

test('the processing information lines', async () => {
  const {processingInfo} = await import('../../src/detail-state.js');
  setLanguage('zh');
  assert.equal(processingInfo({content: {extended: false, coverage: [{complete: true, notes: []}]}, speech: {parts: [{}]}}), null);
  assert.equal(processingInfo({}), null);
  assert.deepEqual(processingInfo({content: {extended: true, coverage: [{complete: false, notes: ['a', 'b']}, {complete: true, notes: ['c']}]},
    speech: {parts: [{}, {}], next: 1}}), ['简报按完整句子分段播报，超过默认时长目标。', '部分正文未覆盖，请核对原文；未声称完整处理。；a；b', 'c',
    '语音片段：已完成 1/2；恢复时继续未完成片段。']);
});
