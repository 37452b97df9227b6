// The reading panes in the message detail, on a recorded mail laid over a
// live message's detail answer (this service makes no mail here): the
// translation and original tabs, the folded footer, links that open only
// through the shell, the clipped body, the reading points with their
// evidence, the mail actions and the processing information.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage} from './harness.mjs';

const live = livePage();
const LONG_URL = `https://track.example.com/c/${'a1b2c3'.repeat(18)}`;
const BODY = ['发件人：Billing <billing@example.com>', 'Please review this invoice and confirm the deadline with your team.',
  'Pay through [the portal](https://pay.example.com/invoice) or [here](javascript:alert(1)).', LONG_URL, '',
  '© 2026 Example Inc. All rights reserved.', '[Unsubscribe](https://example.com/unsubscribe)'].join('\n');

let job = null;     // the live message
let recorded = {};  // laid over its detail answer: {job, events}
const mailEvent = (fields = {}) => ({id: 'mail-1', created_at: job.created_at, source_id: 'mailbox-1', source_kind: 'mail',
  source: '工作邮箱', title: 'Invoice due', body: BODY, mail_identity: {uid: 7}, mail_date: 'Tue, 3 Mar 2026 10:00:00 +0800',
  ...fields});

let revision = 0;  // each recording is a new revision, as a changed message is
async function showRecorded(next) {
  recorded = next;
  revision += 1;
  await live.h.emit('tovu:changed', {resource: 'jobs'});
}

// Page calls answered here, never reaching the service.
const answers = new Map();
function answer(cmd, reply) { answers.set(cmd, reply); }
const sentCalls = (cmd) => live.h.calls.filter((c) => c.cmd === cmd);

let setUp = null;
const setup = () => (setUp ??= (async () => {
  const made = await live.h.call('submit_speech', {text: '阅读面板测试'});
  assert.equal(made.ok, true, JSON.stringify(made));
  job = made.value;
  live.h.answerWith((cmd, args, reply) => {
    if (cmd !== 'get_message_detail' || args.id !== job.id || !reply.ok) return reply;
    const value = reply.value;
    return {ok: true, value: {...value, revision: value.revision + revision, events: recorded.events ?? value.events,
      job: {...value.job, kind: 'event', output_language: 'zh', event_ids: (recorded.events ?? []).map((e) => e.id), ...recorded.job}}};
  });
  live.h.refuseWith((cmd, args) => {
    const made = answers.get(cmd);
    return typeof made === 'function' ? made(args) : made;
  });
  await showRecorded({events: [mailEvent()], job: {mail_presentations: [{event_id: 'mail-1', title: '发票到期', sender: '账单部门',
    body: '请查看这张发票，并与团队确认截止日期。'}], content: {...baseContent(), translation_state: 'completed'}}});
  await live.h.page.locator(`.message-detail[data-job="${job.id}"] .mail-reader`).waitFor();
})());

function baseContent() {
  return {stage: '', facts: [], coverage: [], extended: false, input_key: 'k1', translation_state: '', translation_done: 0,
    translation_total: 0, translation_error: null, reading: {version: '', language: '', state: '', points: [], error: null}};
}
const detail = () => live.h.page.locator(`.message-detail[data-job="${job.id}"]`);

test('a mail reads in its translation and its original; the footer folds; only safe links open', async () => {
  await setup();
  const reader = detail().locator('.mail-reader');
  const tabs = reader.getByRole('tablist', {name: '正文语言'});
  await tabs.waitFor();
  assert.equal(await reader.getByRole('tab', {name: '译文'}).getAttribute('aria-selected'), 'true');
  assert.match(await reader.locator('.tab-panel:visible').textContent(), /请查看这张发票/);
  // The date keeps its zone.
  assert.match(await reader.locator('.detail-label').first().textContent(), /^工作邮箱 · 2026/);
  assert.doesNotMatch(await reader.locator('.detail-label').first().textContent(), /时区未提供/);

  await reader.getByRole('tab', {name: '原文'}).click();
  const original = reader.locator('.tab-panel:visible');
  assert.match(await original.textContent(), /Please review this invoice/);
  assert.doesNotMatch(await original.locator('.reading-copy').first().textContent(), /发件人：/);
  // The copyright line and the unsubscribe link are folded away.
  assert.doesNotMatch(await original.locator('.reading-copy').first().textContent(), /All rights reserved/);
  await original.getByRole('button', {name: '邮件页脚 · 展开'}).click();
  assert.match(await original.locator('.reading-footer-copy').textContent(), /© 2026 Example Inc/);
  // The unsafe link stays its raw text; the safe one is a link.
  const copy = original.locator('.reading-copy').first();
  assert.match(await copy.textContent(), /\[here\]\(javascript:alert\(1\)\)/);
  assert.equal(await copy.locator('a', {hasText: 'here'}).count(), 0);
  // The 120-character bare link shows its host with the disclosure.
  await copy.getByText(`查看链接地址：track.example.com`).click();
  assert.equal(await copy.getByLabel('真实链接地址').inputValue(), LONG_URL);

  const before = live.h.page.url();
  answer('open_external_link', {ok: true, value: null});
  await copy.getByRole('link', {name: 'the portal'}).click();
  assert.deepEqual(sentCalls('open_external_link').map((c) => c.args.url), ['https://pay.example.com/invoice']);
  assert.equal(live.h.page.url(), before);
  answer('open_external_link', {ok: false, error: 'link_refused: 无法打开链接'});
  await copy.getByRole('link', {name: 'the portal'}).click();
  await copy.getByRole('alert').filter({hasText: '链接操作未完成：'}).waitFor();
  answers.delete('open_external_link');
  await reader.getByRole('button', {name: '查看完整内容（含页脚）'}).first().click();
  await reader.locator('.reading-full-source', {hasText: 'Unsubscribe'}).first().waitFor();
});

test('a long body is clipped to a preview until expanded', async () => {
  await setup();
  const long = Array.from({length: 60}, (_, i) => `第 ${i + 1} 行：这是一封很长的邮件正文，用于检查正文预览。`).join('\n');
  await showRecorded({events: [mailEvent({body: `发件人：长邮件\n${long}`, source_kind: 'mail', title: '长邮件'})],
    job: {mail_presentations: [], content: baseContent()}});
  const block = detail().locator('.reading-body', {hasText: '第 60 行'}).first();
  await block.locator('.reading-body-clip[data-clipped="true"]').waitFor();
  assert.equal(await block.locator('.detail-label').first().textContent(), '正文 · 预览');
  assert.equal(await block.locator('.reading-copy').getAttribute('aria-hidden'), 'true');
  const line = await block.locator('p.sr-only').textContent();
  assert.ok(line.startsWith('正文预览；展开后可阅读完整内容及访问链接。第 1 行'), line);
  assert.equal([...line.slice('正文预览；展开后可阅读完整内容及访问链接。'.length)].length, 240);
  await block.getByRole('button', {name: '展开全文'}).click();
  await block.locator('.reading-body-clip[data-clipped="false"]').waitFor();
  assert.equal(await block.getByRole('button', {name: '收起全文'}).count(), 2);
  assert.equal(await live.h.page.evaluate(() => document.activeElement?.textContent?.trim()), '收起全文');
  await block.getByRole('button', {name: '收起全文'}).last().click();
  await block.locator('.reading-body-clip[data-clipped="true"]').waitFor();
});

test('reading points with their evidence, and every state that is not ready', async () => {
  await setup();
  const facts = [{event_id: 'mail-1', start: 0, end: 20, quote: 'confirm the deadline'},
    {event_id: 'mail-1', start: 0, end: 20, quote: 'confirm the deadline'}, {event_id: 'mail-1', start: 30, end: 40, quote: 'Pay'}];
  const content = (reading) => ({...baseContent(), stage: 'ready', facts, reading: {version: 'reading-v1', language: 'zh',
    state: 'ready', points: [], error: null, ...reading}});
  await showRecorded({events: [mailEvent()], job: {mail_presentations: [{event_id: 'mail-1', title: '发票', sender: '账单',
    body: '请确认截止日期。'}], content: content({points: [{topic: '付款', summary: '月底前通过门户付款', evidence: [0, 1, 2]}]})}});
  answer('prepare_reading_points', {ok: true, value: null});
  const points = detail().locator('.reading-points');
  await points.getByRole('button', {name: '查看要点'}).click();
  assert.deepEqual(sentCalls('prepare_reading_points').map((c) => c.args), [{id: job.id, retry: false}]);
  await points.locator('.reading-point-list', {hasText: '月底前通过门户付款'}).waitFor();
  await points.getByText('查看依据').click();
  assert.equal(await points.locator('.reading-evidence-item').count(), 2);  // the repeated fact once
  answer('get_summary_evidence', (args) => ({ok: true, value: {...mailEvent(), id: args.event_id,
    body: '发件人：Billing\nThe evidence body: confirm the deadline by Friday.'}}));
  await points.getByRole('button', {name: '查看本次整理依据'}).first().click();
  const reader = detail().locator('.mail-reader[data-original-event="mail-1"]');
  await reader.locator('.tab-panel:visible', {hasText: 'The evidence body'}).waitFor();
  assert.equal(await reader.getByRole('tab', {name: '原文'}).getAttribute('aria-selected'), 'true');
  assert.deepEqual(sentCalls('get_summary_evidence').at(-1).args, {id: job.id, event_id: 'mail-1'});

  const states = [
    [{points: []}, '没有额外正文要点，完整内容仍可在原文中查看。', false],
    [{state: 'failed', error: 'reading_failed'}, '要点整理未完成，原始依据保留。', true],
    [{state: 'pending'}, '正在归纳要点，可继续播放简报。', false],
    [{state: 'ready', language: 'en'}, '要点尚未生成，可重试要点。', true],  // another language is not ready
  ];
  for (const [reading, text, retry] of states) {
    await showRecorded({events: [mailEvent()], job: {content: content(reading)}});
    await points.getByText(text).waitFor();
    assert.equal(await points.getByRole('button', {name: '重试要点'}).count(), retry ? 1 : 0, text);
  }
  const asked = sentCalls('prepare_reading_points').length;
  await points.getByRole('button', {name: '重试要点'}).click();
  assert.deepEqual(sentCalls('prepare_reading_points').slice(asked).map((c) => c.args), [{id: job.id, retry: true}]);
  answers.delete('prepare_reading_points');
  answers.delete('get_summary_evidence');
});

test('the mail actions re-read the original and schedule a new organization', async () => {
  await setup();
  await showRecorded({events: [mailEvent({id: 'mail-2', body: '发件人：Billing\n[No readable text body]'})],
    job: {status: 'failed', mail_presentations: [], content: baseContent()}});
  const reader = detail().locator('.mail-reader');
  await reader.getByText('正文缺失或读取异常，可重新读取源邮件。').waitFor();
  answer('get_mail_original', {ok: false, error: 'mail_unavailable: 邮箱暂时无法连接'});
  await reader.getByRole('button', {name: '重新读取', exact: true}).click();
  await reader.getByRole('alert').filter({hasText: '原文操作未完成：'}).waitFor();
  await reader.getByRole('button', {name: '重试读取原文'}).waitFor();
  answer('get_mail_original', {ok: true, value: {from: 'Billing <billing@example.com>', subject: 'Invoice (reloaded)',
    body: 'The reloaded invoice body.', date: '2026-03-03T10:00:00Z'}});
  await reader.getByRole('button', {name: '重试读取原文'}).click();
  await reader.getByRole('status').filter({hasText: '原文已重新读取；本操作不会重新整理或播报。'}).waitFor();
  assert.match(await reader.textContent(), /The reloaded invoice body\./);
  assert.deepEqual(await reader.getByRole('alert').allTextContents(), []);
  assert.deepEqual(sentCalls('get_mail_original').at(-1).args, {job_id: job.id, event_id: 'mail-2'});

  answer('recover_mail_summary', {ok: true, value: {from: 'Billing', body: 'Recovered body.', subject: 'Invoice', date: null}});
  await reader.getByRole('button', {name: '重新读取并重试整理'}).click();
  await reader.getByRole('status').filter({hasText: '原文已更新，已在当前记录上安排重新整理。'}).waitFor();
  assert.deepEqual(sentCalls('recover_mail_summary').at(-1).args, {job_id: job.id, event_id: 'mail-2'});
  // A message that has spoken a part that is not a welcome is not organised again.
  await showRecorded({events: [mailEvent({id: 'mail-2'})], job: {status: 'failed', speech: {parts: [{welcome: false}, {welcome: false}], next: 1},
    mail_presentations: [], content: baseContent()}});
  await detail().getByText('语音片段：已完成 1/2；恢复时继续未完成片段。').waitFor();
  await detail().locator('.mail-reader').getByRole('button', {name: '重新读取邮件原文'}).waitFor();
  assert.equal(await detail().getByRole('button', {name: '重新读取并重试整理'}).count(), 0);
  for (const cmd of ['get_mail_original', 'recover_mail_summary']) answers.delete(cmd);
});

test('a failed translation offers its retry; the processing information and the collapsibles', async () => {
  await setup();
  await showRecorded({events: [mailEvent({id: 'mail-3'})], job: {status: 'completed', mail_presentations: [{event_id: 'mail-3', title: 'x',
    sender: 'y', body: ''}], speech: {parts: [{welcome: true}, {welcome: false}, {welcome: false}], next: 1},
    playback_history: {successes: 2, earlier_unknown: false, last_success: job.created_at, active_state: 'interrupted',
      active_error: null, completed_times: [job.created_at, job.created_at + 60000]},
    content: {...baseContent(), translation_state: 'failed', translation_error: null, extended: true,
      coverage: [{complete: false, notes: []}, {complete: true, notes: []}]}}});
  const reader = detail().locator('.mail-reader');
  await reader.getByText('部分正文未完成翻译，请核对原文。').waitFor();
  await reader.getByText('译文尚未就绪，可立即切换到原文查看。').waitFor();
  answer('retry_full_translation', {ok: true, value: null});
  await reader.getByRole('button', {name: '重试翻译'}).click();
  assert.deepEqual(sentCalls('retry_full_translation').at(-1).args, {id: job.id});
  answers.delete('retry_full_translation');

  const info = detail().locator('.reading-processing');
  assert.deepEqual(await info.locator('p').allTextContents(), ['处理信息', '简报按完整句子分段播报，超过默认时长目标。',
    '部分正文未覆盖，请核对原文；未声称完整处理。', '语音片段：已完成 1/3；恢复时继续未完成片段。']);
  await detail().getByText('上次重播尚未完成，可继续重播；已完成片段会保留。').waitFor();
  await detail().getByText('播放时间记录').click();
  assert.equal(await detail().locator('.reading-play-times li').count(), 2);

  await showRecorded({events: [mailEvent({id: 'mail-3'})], job: {status: 'expired', error: 'Provider request failed', content: baseContent()}});
  await detail().getByText('查看过期前的错误记录').waitFor();
  assert.equal(await detail().locator('.detail-alert').count(), 0);
});

test('an English mail in the English interface reads as it is, with no translation waiting', async () => {
  await setup();
  assert.equal((await live.h.saveSettings({output_language: 'en'})).ok, true);
  try {
    const body = '发件人：Ops <ops@example.com>\nDeploy finished. Build 42 passed on the main branch.';
    for (const state of ['not_needed', '']) {
      await showRecorded({events: [mailEvent({id: 'mail-en', body, title: 'Deploy finished'})], job: {output_language: 'en',
        mail_presentations: [{event_id: 'mail-en', title: 'Deploy finished', sender: 'Ops', body: ''}],
        content: {...baseContent(), translation_state: state}}});
      const reader = detail().locator('.mail-reader');
      await reader.getByText('Build 42 passed on the main branch.').first().waitFor();
      assert.equal(await reader.getByText('Translation is not ready', {exact: false}).count(), 0, state);
      assert.equal(await reader.getByRole('tablist').count(), 0, state);
    }
  } finally {
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
    await live.h.emit('tovu:changed', {resource: 'settings'});
  }
});
