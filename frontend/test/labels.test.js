// The shared labels and formats, in both languages.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {setLanguage} from '../src/texts/i18n.js';
import {
  absoluteTime, captionsOnly, clockTime, hourMinute, greeting, jobStateLabel, jobTitle, needsAction, presenceLabel, relativeTime,
  shownAsCaptions, sourceName, statusLabel, toDate, waitReasonLabel,
} from '../src/texts/labels.js';

process.env.TZ = 'UTC';

const inBoth = (cases, fn) => {
  for (const [language, input, expected] of cases) {
    setLanguage(language);
    assert.equal(fn(input), expected, `${language} ${JSON.stringify(input)}`);
  }
  setLanguage('zh');
};

test('status, presence and wait-reason labels', () => {
  inBoth([
    ['zh', 'preparing', '正在合成'], ['en', 'synthesizing', 'Synthesizing'], ['en', 'played', 'Spoken'],
    ['zh', 'completed', '已播报'], ['en', 'collecting', 'Waiting to merge'], ['en', 'brand_new', 'brand_new'],
  ], statusLabel);
  inBoth([['zh', 'locked', '屏幕已锁定'], ['en', 'away', 'Away'], ['en', 'elsewhere', '']], presenceLabel);
  inBoth([
    ['zh', 'not_present', '等待本人回来'], ['en', 'away', 'Waiting for your return'], ['en', 'dnd', 'Quiet hours'],
    ['en', 'paused', 'Automatic speech is paused'],
    // Another reason is a service text; none is nothing.
    ['en', '正在播放', 'Playing'], ['en', 'held by the service', 'held by the service'], ['zh', null, ''],
    ['zh', '', ''],
  ], waitReasonLabel);
});

// A caption on screen plays with nothing heard: its row and detail name it
// so, not "Playing" (the player bar says nothing plays); one that ended so
// and was never heard is named shown as captions, not "Spoken".
test('a job shown as a caption is named so; other states by their status', () => {
  inBoth([
    ['zh', {status: 'playing', delivery_mode: 'subtitle_only'}, '正在显示字幕'],
    ['en', {status: 'playing', delivery_mode: 'subtitle_only'}, 'Showing captions'],
    ['en', {status: 'playing', delivery_mode: 'audio'}, 'Playing'], ['zh', {status: 'playing'}, '播放中'],
    ['zh', {status: 'completed', delivery_mode: 'subtitle_only'}, '已显示字幕'],
    ['en', {status: 'completed', delivery_mode: 'subtitle_only'}, 'Captions shown'],
    ['en', {status: 'completed', delivery_mode: 'subtitle_only', playback_history: {successes: 0, captions: 2}}, 'Captions shown'],
    // Heard since, by a replay.
    ['en', {status: 'completed', delivery_mode: 'subtitle_only', playback_history: {successes: 1}}, 'Spoken'],
    ['zh', {status: 'completed', delivery_mode: 'audio'}, '已播报'],
    ['en', {status: 'paused', delivery_mode: 'subtitle_only'}, 'Paused'],
  ], jobStateLabel);
  // A muted replay of it on screen (the snapshot's caption job replays it).
  const replay = {id: 'r', replay_of: 'j', status: 'playing', delivery_mode: 'subtitle_only'};
  inBoth([
    ['en', [{id: 'j', status: 'completed', delivery_mode: 'subtitle_only'}, replay], 'Showing captions'],
    ['zh', [{id: 'j', status: 'completed', playback_history: {successes: 2}}, replay], '正在显示字幕'],
    ['en', [{id: 'k', status: 'completed', delivery_mode: 'subtitle_only'}, replay], 'Captions shown'],
    ['en', [{id: 'j', status: 'completed'}, {...replay, replay_of: null}], 'Spoken'],
  ], ([job, caption]) => jobStateLabel(job, caption));
});

// "Captions only" and "shown as captions" tell of a job never heard: a
// replay heard since ends both; a caption still on screen was not shown yet.
test('captions only until heard, shown as captions once completed so', () => {
  const cases = [
    [{status: 'playing', delivery_mode: 'subtitle_only'}, [true, false]],
    [{status: 'completed', delivery_mode: 'subtitle_only', playback_history: {successes: 0, captions: 2}}, [true, true]],
    [{status: 'completed', delivery_mode: 'subtitle_only', playback_history: {successes: 1, captions: 2}}, [false, false]],
    [{status: 'completed', delivery_mode: 'audio', playback_history: {captions: 1}}, [false, false]],
    [{status: 'queued'}, [false, false]],
  ];
  for (const [job, expected] of cases) assert.deepEqual([captionsOnly(job), shownAsCaptions(job)], expected, JSON.stringify(job));
});

test('a job needs action while unhandled in a waiting, playing or failed state', () => {
  const cases = [
    [{status: 'queued'}, true], [{status: 'interrupted'}, true], [{status: 'paused'}, true],
    [{status: 'queued', handled: true}, false], [{status: 'completed'}, false], [{status: 'collecting'}, false],
    [null, false],
  ];
  for (const [job, expected] of cases) assert.equal(needsAction(job), expected, JSON.stringify(job));
});

test('times: seconds or milliseconds by size, texts parsed, unreadable as a dash', () => {
  assert.equal(toDate(1_700_000_000).toISOString(), '2023-11-14T22:13:20.000Z');
  assert.equal(toDate(1_700_000_000_000).toISOString(), '2023-11-14T22:13:20.000Z');
  assert.equal(toDate('2023-11-14T22:13:20Z').getTime(), 1_700_000_000_000);
  for (const unreadable of ['not a date', null, undefined, '', NaN]) {
    assert.equal(relativeTime(unreadable), '—');
    assert.equal(absoluteTime(unreadable), '—');
  }
  const now = 1_700_000_000_000;
  const ago = (ms) => now - ms;
  const cases = [
    ['zh', ago(30_000), '刚刚'], ['en', ago(59_999), 'Just now'], ['zh', ago(5 * 60_000), '5 分钟前'],
    ['en', ago(5 * 60_000), '5 minutes ago'], ['en', ago(60_000), '1 minute ago'],
    ['zh', ago(3 * 3_600_000), '3 小时前'], ['en', ago(1_439 * 60_000), '23 hours ago'],
    ['en', ago(2 * 86_400_000), 'Nov 12'], ['zh', ago(2 * 86_400_000), '11月12日'],
  ];
  inBoth(cases, (at) => relativeTime(at, now));
  inBoth([['en', 1_700_000_000, '11/14/2023, 22:13'], ['zh', '2023-11-14T01:05:00Z', '2023/11/14 01:05']], absoluteTime);
  // A time of day is in 24-hour form in either language.
  inBoth([['en', 1_700_000_000_000, '22:13'], ['zh', 1_700_000_000_000, '22:13'], ['en', '2023-11-14T01:05:00Z', '01:05'],
    ['zh', '2023-11-14T01:05:00Z', '01:05'],
    ['en', null, '—']], hourMinute);
  const clocks = [[0, '0:00'], [187_000, '3:07'], [59_999, '0:59'], [3_600_000, '60:00'], [null, '0:00']];
  for (const [ms, expected] of clocks) assert.equal(clockTime(ms), expected);
});

// The content the mail reader makes of a mail without a subject, and the
// title the service gives it: its first 44 characters.
const MAIL_CONTENT = '发件人：Alice Chen <alice@example.test>\nReminder: the report is due on Friday.';
const MAIL_TITLE = Array.from(MAIL_CONTENT).slice(0, 44).join('');
const LONG_SENDER = '发件人：Alexandra Catherine Montgomery-Smythe <alexandra@example.test>\nHello';

test('job titles', () => {
  const sources = [{id: 'n1', kind: 'notification'}, {id: 'w1', kind: 'webhook'}];
  const cases = [
    ['zh', {kind: 'event', title: '重播 · 重播 · 重播 · 构建失败'}, '重播 · 构建失败'],
    ['en', {kind: 'event', title: '重播 · 重播 · 构建失败'}, 'Replay · 构建失败'],
    ['en', {kind: 'event', title: '原文 · 构建失败'}, 'Original · 构建失败'],
    ['en', {kind: 'event', title: '重播 · 原文 · 构建失败'}, 'Replay · Original · 构建失败'],
    ['zh', {kind: 'event', title: '原文 · 构建失败'}, '原文 · 构建失败'],
    ['en', {kind: 'event', title: '会前提醒 · 周会'}, 'Meeting reminder · 周会'],
    ['en', {kind: 'event', title: '原文 · 会前提醒 · 周会'}, 'Original · Meeting reminder · 周会'],
    ['zh', {kind: 'event', title: '会前提醒 · 周会'}, '会前提醒 · 周会'],
    ['en', {kind: 'event', title: '95588 工商银行 · 服务短信'}, '95588 工商银行 · Service text'],
    ['en', {kind: 'event', title: '服务短信'}, '服务短信'],
    ['en', {kind: 'webhook_batch', title: 'CI · 合并摘要'}, 'CI · Merged summary'],
    ['en', {kind: 'webhook_batch', title: 'CI · 等待整理'}, 'CI · Waiting for summary'],
    ['en', {kind: 'event', title: 'CI · 合并摘要'}, 'CI · 合并摘要'],
    ['en', {kind: 'speak', title: ''}, 'Direct speech'],
    ['en', {kind: 'briefing', title: '正在播放'}, 'Playing'],
    ['en', {kind: 'mail_review', title: '没有正在播放的消息'}, 'Nothing is playing'],
    // One presentation in the page's language gives the title, not for a briefing.
    ['en', {kind: 'event', title: '周会', output_language: 'en', mail_presentations: [{title: 'Weekly sync'}]},
      'Weekly sync'],
    ['zh', {kind: 'event', title: '周会', output_language: 'en', mail_presentations: [{title: 'Weekly sync'}]}, '周会'],
    ['en', {kind: 'event', title: 'Two', output_language: 'en', mail_presentations: [{title: 'a'}, {title: 'b'}]},
      'Two'],
    ['en', {kind: 'briefing', title: 'Morning', output_language: 'en', mail_presentations: [{title: 'x'}]}, 'Morning'],
    // Notification events carry their source's name.
    ['zh', {kind: 'event', title: '新消息', source_id: 'n1', source_name: '微信'}, '微信 · 新消息'],
    ['zh', {kind: 'event', title: '微信', source_id: 'n1', source_name: '微信'}, '微信'],
    ['zh', {kind: 'event', title: '新消息', source_id: 'w1', source_name: '钩子', summary_mode: 'notification_sender'},
      '钩子 · 新消息'],
    ['zh', {kind: 'event', title: '新消息', source_id: 'w1', source_name: '钩子'}, '新消息'],
    ['zh', {kind: 'reminder', title: '新消息', source_id: 'n1', source_name: '微信'}, '新消息'],
    // A title the service cut from the content (its first 44 characters)
    // ends in an ellipsis; a title of its own, or the whole content, not.
    ['en', {kind: 'speak', title: 'x'.repeat(44), text: `${'x'.repeat(44)}yz`}, `${'x'.repeat(44)}…`],
    ['zh', {kind: 'event', title: '构'.repeat(44), text: '摘要', original_text: `${'构'.repeat(44)}建`}, `${'构'.repeat(44)}…`],
    ['zh', {kind: 'event', title: '构'.repeat(44), text: '构'.repeat(44)}, '构'.repeat(44)],
    ['zh', {kind: 'event', title: '构建', original_text: '构建失败'}, '构建'],
    ['zh', {kind: 'event', title: 'y'.repeat(44), original_text: 'z'.repeat(60)}, 'y'.repeat(44)],
    // A mail without a subject: its sender line in the page's language, cut
    // at 44 characters in a list row (no content) as in the detail.
    ['en', {kind: 'event', title: MAIL_TITLE, text: 'Alice asks you to reply.'}, 'From: Alice Chen <alice@example.test> Reminder…'],
    ['zh', {kind: 'event', title: MAIL_TITLE, text: 'Alice 请你回复。'}, '发件人：Alice Chen <alice@example.test> Reminder…'],
    ['en', {kind: 'event', title: MAIL_TITLE, original_text: MAIL_CONTENT}, 'From: Alice Chen <alice@example.test> Reminder…'],
    ['en', {kind: 'event', title: MAIL_TITLE, output_language: 'en', mail_presentations: [{title: ''}]},
      'From: Alice Chen <alice@example.test> Reminder…'],
    ['en', {kind: 'event', title: '发件人：bo@example.test\nHi', original_text: '发件人：bo@example.test\nHi'}, 'From: bo@example.test Hi'],
    ['en', {kind: 'event', title: '发件人：bo@example.test\nHi', text: 'Bo says hi.'}, 'From: bo@example.test Hi'],
    ['en', {kind: 'event', title: '发件人：bo@example.test\n', original_text: '发件人：bo@example.test\n'}, 'From: bo@example.test'],
    ['en', {kind: 'event', title: LONG_SENDER.slice(0, 44), text: 'Summary.'}, `From: ${LONG_SENDER.slice(4, 44)}…`],
    ['en', {kind: 'event', title: MAIL_TITLE, text: '', original_text: MAIL_TITLE}, 'From: Alice Chen <alice@example.test> Reminder'],
    ['en', {kind: 'event', title: `原文 · ${MAIL_TITLE}`}, 'Original · From: Alice Chen <alice@example.test> Reminder…'],
    ['zh', {kind: 'event', title: '重播 · 发件人：bo@example.test\nHi'}, '重播 · 发件人：bo@example.test Hi'],
  ];
  inBoth(cases, (job) => jobTitle(job, sources));
});

// Shown whole (a list row, the detail heading, which cut it themselves where
// their room ends), a title the service cut from the content goes on with
// the content, its line breaks as spaces, up to 300 characters; one whose
// content is not at hand still ends in an ellipsis.
test('job titles shown whole', () => {
  const long = `${'x'.repeat(44)} ${'y'.repeat(400)}`;
  inBoth([
    ['en', {kind: 'speak', title: 'x'.repeat(44), text: `${'x'.repeat(44)}yz`}, `${'x'.repeat(44)}yz`],
    ['zh', {kind: 'event', title: '构'.repeat(44), text: '摘要', original_text: `${'构'.repeat(44)}建\n筑`}, `${'构'.repeat(44)}建 筑`],
    ['en', {kind: 'speak', title: 'x'.repeat(44), text: long}, long.slice(0, 300)],
    ['en', {kind: 'event', title: MAIL_TITLE, original_text: MAIL_CONTENT},
      'From: Alice Chen <alice@example.test> Reminder: the report is due on Friday.'],
    ['zh', {kind: 'event', title: MAIL_TITLE, original_text: MAIL_CONTENT},
      '发件人：Alice Chen <alice@example.test> Reminder: the report is due on Friday.'],
    ['en', {kind: 'event', title: MAIL_TITLE, text: 'Alice asks you to reply.'}, 'From: Alice Chen <alice@example.test> Reminder…'],
    ['zh', {kind: 'event', title: '构建', original_text: '构建失败'}, '构建'],
  ], (job) => jobTitle(job, [], {whole: true}));
});

test('the sources the service made read in the page’s language, names users gave as they are', () => {
  inBoth([
    ['en', '手动播报', 'Manual playback'], ['zh', '手动播报', '手动播报'], ['en', 'Codex 会话', 'Codex sessions'],
    ['en', '外部应用（.env）', 'External apps (.env)'], ['en', '邮箱（.env）', 'Mailbox (.env)'],
    // A user's name that happens to be a text of the page stays.
    ['en', '邮箱', '邮箱'], ['en', '已复制', '已复制'], ['en', null, ''],
  ], sourceName);
});

test('the greeting carries the trimmed salutation', () => {
  inBoth([
    ['zh', '  先生 ', '晚上好，先生。我是 TOVU。新的消息已经整理好了，我们先处理最重要的一件。'],
    ['zh', '   ', '晚上好。我是 TOVU。新的消息已经整理好了，我们先处理最重要的一件。'],
    ['en', 'Ada', 'Good evening, Ada. I’m TOVU. Your new messages are ready. Let’s start with the most important one.'],
    ['en', null, 'Good evening. I’m TOVU. Your new messages are ready. Let’s start with the most important one.'],
  ], greeting);
});
