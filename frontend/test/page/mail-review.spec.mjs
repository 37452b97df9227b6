// The mail tab's review on recorded replies: the toolbar entry polling a
// running review and cancelling it, the planning dialog's check and its
// reused result, the disabled start with its configuration hint, the record
// sheet's results by category, one mail's inspection with its body, and a
// replay retried with the same request id.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage} from './harness.mjs';

const live = livePage();

// Recorded replies: this build answers `get_mail_reviews` with [] and
// `get_mail_review_items` with an empty page (stand-ins), and refuses the
// planning, analysis, body and replay commands ("Action unavailable in this
// build"); they are live once the review dispatch lands. The first test holds
// the stand-ins' envelopes against the live answers.
const day = (offset) => {
  const d = new Date();
  d.setDate(d.getDate() + offset);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
};
const RUN = {id: 'run-1', source_id: '', source_name: '工作邮箱', account_label: 'me@example.test', mailbox: 'INBOX',
  uid_validity: 42, from: day(-6), through: day(0), total: 10, completed: 3, failed: 0, header_only: 0, state: 'running',
  analysis_started: true, attempt: 'a1', model: 'm', summary_job: null, summary_status: null, can_summarize: false,
  reused: false, error: null, scope_id: 'scope-1', created_at: Date.now() - 60000, updated_at: Date.now() - 1000};
const ITEMS = [
  {key: 'k1', uid: 101, header: {subject: '信用卡账单', from: '银行 <bank@example.test>', date: 'Tue, 3 Mar 2026 09:00:00 +0800'},
    body_state: 'not_loaded', state: 'done',
    analysis: {category: 'action', purpose: {kind: 'bill'}, basis: 'body', presentation: {title: '本月账单待还款',
      sender: '银行', summary: '本月应还 3,200 元。', deadline: '周五前', reason: '要求在截止日前还款', evidence: '请于本周五前还款'}}},
  {key: 'k2', uid: 102, header: {subject: '活动通知', from: 'news@example.test', date: 'Tue, 3 Mar 2026 10:00:00 +0800'},
    body_state: 'not_loaded', state: 'done',
    analysis: {category: 'important', purpose: {kind: 'notice'}, basis: 'headers', presentation: {title: '',
      summary: '只依据标题。', deadline: '未提供'}}},
  {key: 'k3', uid: 103, body_state: 'missing', state: 'failed'},
  {key: 'k4', uid: 104, body_state: 'failed', body_error: '标题读取失败：邮件头超过读取上限，无法完整读取标题', state: 'unreadable',
    error: '标题读取失败：邮件头超过读取上限，无法完整读取标题'},
];
const BODY = {...ITEMS[0], body_state: 'loaded',
  message: {...ITEMS[0].header, body: '\r\n\r\n您好，\r\n\r\n\r\n本月应还 3,200 元。\r\n  \r\n'}};

let replies = {};
const replying = () => live.h.refuseWith((cmd, args) => {
  const answer = replies[cmd];
  if (answer === undefined) return null;
  const value = typeof answer === 'function' ? answer(args) : answer;
  return value?.refused ? {ok: false, error: value.refused} : {ok: true, value};
});
const asked = (cmd) => live.h.calls.filter((c) => c.cmd === cmd);
let mailbox = null;

async function openMailTab() {
  const {page} = live.h;
  await page.locator('.nav-link[data-page="inbox"]').click();
  await page.locator('.nav-link[data-page="connections"]').click();
  await page.getByRole('tab', {name: '邮箱'}).click();
}

test('the stand-in replies have the live envelopes, and the entry polls a running review until it ends', async () => {
  assert.deepEqual((await live.h.call('get_mail_reviews')).value, []);
  const page0 = (await live.h.call('get_mail_review_items', {id: 'x', before: null, category: null})).value;
  assert.deepEqual(Object.keys(page0).sort(), ['items', 'next']);
  const made = await live.h.call('create_source', {name: '工作邮箱', kind: 'mail'});
  mailbox = made.value.source;
  RUN.source_id = mailbox.id;

  // A failed load says the state is unavailable, with the reason as its tooltip.
  replies = {get_mail_reviews: {refused: 'action_failed: Action failed; inspect redacted service diagnostics'}};
  replying();
  await openMailTab();
  const entry = live.h.page.locator('.mail-review-entry');
  const unavailable = entry.getByText('状态暂不可用');
  await unavailable.waitFor();
  assert.equal(await unavailable.getAttribute('title'), '操作未完成，请查看已脱敏的服务诊断。');

  replies = {get_mail_reviews: [RUN], cancel_mail_review: null};
  await openMailTab();
  await entry.getByText('分析中 3/10').waitFor();
  const before = asked('get_mail_reviews').length;
  await new Promise((resolve) => setTimeout(resolve, 2700));
  assert.ok(asked('get_mail_reviews').length > before, 'polled while running');
  replies.get_mail_reviews = [{...RUN, state: 'completed', completed: 10, summary_status: 'completed'}];
  await entry.getByRole('button', {name: '取消分析'}).click();
  assert.deepEqual(asked('cancel_mail_review').at(-1).args, {id: 'run-1'});
  await entry.getByText('汇总已播报').waitFor();
  const settled = asked('get_mail_reviews').length;
  await new Promise((resolve) => setTimeout(resolve, 2700));
  assert.equal(asked('get_mail_reviews').length, settled, 'no polling once it ended');
});

test('a checked range whose mails all have results says they were reused, and opens them in the record sheet', async () => {
  const {page} = live.h;
  const done = {...RUN, id: 'run-2', state: 'completed', completed: 10, reused: true, scope_id: 'scope-2'};
  replies = {get_mail_reviews: [], plan_mail_review: done, get_mail_review_items: (args) =>
    ({items: ITEMS.filter((item) => !args.category || item.analysis?.category === args.category), next: null})};
  await openMailTab();
  await page.locator('.mail-review-entry').getByRole('button', {name: '历史邮件'}).click();
  const dialog = page.locator('.mail-review-dialog');
  await dialog.getByRole('radio', {name: '近7天', checked: true}).waitFor();
  await dialog.getByRole('button', {name: '检查范围'}).click();
  await dialog.getByText('没有新增邮件，已复用上次结果').waitFor();
  assert.deepEqual(asked('plan_mail_review').at(-1).args, {source_id: mailbox.id, from: day(-6), through: day(0)});
  await dialog.getByRole('button', {name: '查看已有结果'}).click();
  const sheet = page.locator('.info-sheet-wide');
  await sheet.locator('.mail-review-line', {hasText: '结果就绪 · 已处理 10/10 封'}).waitFor();
  // The results: the deadline shown only where it names a time, headers-only analyses marked.
  const first = sheet.locator('.mail-result[data-key="k1"]');
  await first.locator('.mail-result-heading', {hasText: '本月账单待还款'}).waitFor();
  assert.equal(await first.locator('.badge').textContent(), '需处理');
  assert.equal(await first.locator('.mail-result-deadline').textContent(), '截止：周五前');
  const second = sheet.locator('.mail-result[data-key="k2"]');
  assert.equal(await second.locator('.mail-result-heading strong').textContent(), '活动通知');
  assert.equal(await second.locator('.mail-result-deadline').count(), 0);
  await second.getByText('正文不可用 · 仅标题与发件人分析').waitFor();
  const third = sheet.locator('.mail-result[data-key="k3"]');
  assert.equal(await third.locator('.mail-result-heading').textContent(), '邮件已从服务器移除 待重试');
  // A mail no read can take says so and why, and is not left for a retry.
  const fourth = sheet.locator('.mail-result[data-key="k4"]');
  assert.equal(await fourth.locator('.mail-result-heading').textContent(), '标题无法读取 无法读取');
  assert.equal(await fourth.locator('.review-action-error').textContent(), '标题读取失败：邮件头超过读取上限，无法完整读取标题');
  // A category asks the service for that category only.
  await sheet.getByRole('radio', {name: '重要状态'}).click();
  for (let i = 0; i < 50 && asked('get_mail_review_items').at(-1).args.category !== 'important'; i += 1) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  assert.deepEqual(asked('get_mail_review_items').at(-1).args, {id: 'run-2', before: null, category: 'important'});
  await page.waitForFunction(() => [...document.querySelectorAll('.info-sheet-wide .mail-result')].map((e) => e.dataset.key).join() === 'k2');
  await sheet.getByRole('radio', {name: '全部'}).click();

  // One mail: its evidence, then the original loaded once and shown normalised.
  replies.get_mail_review_body = BODY;
  await first.getByRole('button', {name: '判断依据'}).click();
  const inspection = sheet.locator('.mail-inspection');
  await inspection.getByText('要求在截止日前还款').waitFor();
  await inspection.getByRole('tab', {name: '邮件原文'}).click();
  await inspection.locator('.mail-original').waitFor();
  assert.equal(await inspection.locator('.mail-original').textContent(), '您好，\n\n本月应还 3,200 元。');
  assert.deepEqual(asked('get_mail_review_body').at(-1).args, {id: 'run-2', uid: 101});
  await inspection.getByRole('tab', {name: '来源信息'}).click();
  await inspection.getByText('me@example.test · INBOX · UIDVALIDITY 42 · UID 101').waitFor();
  await inspection.getByRole('button', {name: '返回结果列表'}).click();
  await page.waitForFunction(() => document.activeElement?.dataset?.mailInspect === 'k1:evidence');
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  await sheet.waitFor({state: 'detached'});
});

test('a replay that failed is retried with the same request id, and a new replay gets a new one', async () => {
  const {page} = live.h;
  const spoken = {...RUN, id: 'run-3', state: 'completed', completed: 10, summary_job: 'job-9', summary_status: 'completed'};
  let fail = true;
  replies = {get_mail_reviews: [spoken], get_mail_review_items: {items: [], next: null},
    replay_mail_review_summary: () => (fail ? {refused: 'outcome_unknown: the replay may have started'} : null)};
  await openMailTab();
  await page.locator('.mail-review-entry').getByRole('button', {name: '详情'}).click();
  const sheet = page.locator('.info-sheet-wide');
  await sheet.getByText('再次播报会使用已有结果，加入队列并遵守当前播报规则。').waitFor();
  await sheet.getByRole('button', {name: '再次播报'}).click();
  await sheet.locator('.review-action-error', {hasText: '操作已经开始，但结果暂未确认'}).waitFor();
  fail = false;
  await sheet.getByRole('button', {name: '再次播报'}).click();
  await sheet.locator('.review-action-error').waitFor({state: 'detached'});
  await sheet.getByRole('button', {name: '再次播报'}).click();
  await page.waitForFunction(() => !document.querySelector('.info-sheet-wide [aria-busy="true"]'));
  const ids = asked('replay_mail_review_summary').map((c) => c.args.request_id);
  assert.equal(ids.length, 3);
  assert.equal(ids[0], ids[1]);
  assert.notEqual(ids[1], ids[2]);
  assert.match(ids[0], /^[0-9a-f-]{36}$/);
  // The summary message opens in the inbox.
  await sheet.getByRole('button', {name: '查看汇总消息'}).click();
  await page.locator('.inbox-view').waitFor();
});

test('without the summary AI the start is disabled, its hint says what is missing and leads to the settings', async () => {
  const {page} = live.h;
  const checked = {...RUN, id: 'run-4', state: 'ready', completed: 0, analysis_started: false, attempt: '', reused: false};
  replies = {get_mail_reviews: [], plan_mail_review: checked};
  await openMailTab();
  await page.locator('.mail-review-entry').getByRole('button', {name: '历史邮件'}).click();
  const dialog = page.locator('.mail-review-dialog');
  await dialog.getByRole('button', {name: '检查范围'}).click();
  await dialog.getByText('10 封邮件 · 0 封已有结果').waitFor();
  await dialog.getByText('待分析邮件的片段会发送给已配置的 AI 服务，成功结果汇总加入待播。').waitFor();
  assert.equal(await dialog.getByRole('button', {name: '开始 AI 分析', exact: true}).isDisabled(), true);
  // This service lacks the model and the key.
  await dialog.getByRole('button', {name: '开始 AI 分析不可用，查看配置说明'}).focus();
  const popover = dialog.getByRole('dialog', {name: 'AI 摘要配置说明'});
  await popover.getByText('缺少：模型、可用密钥。配置后可继续当前回顾。').waitFor();
  // Tab goes into the popover's button, Tab again closes it and moves to the dialog's close button.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.textContent.trim()), '前往配置');
  await page.keyboard.press('Tab');
  await popover.waitFor({state: 'detached'});
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), '关闭');
  await dialog.getByRole('button', {name: '开始 AI 分析不可用，查看配置说明'}).focus();
  await popover.waitFor();
  await page.keyboard.press('Escape');
  await popover.waitFor({state: 'detached'});
  assert.equal(await dialog.isVisible(), true);
  assert.equal(await page.evaluate(() => document.activeElement.textContent.trim()), '开始 AI 分析不可用，查看配置说明');
  await dialog.getByRole('button', {name: '开始 AI 分析不可用，查看配置说明'}).press('Enter');
  await popover.getByRole('button', {name: '前往配置'}).click();
  await page.locator('#summary-settings-target').waitFor();
  assert.deepEqual(asked('start_mail_review'), []);
  // The way back opens the review's dialog again on the mail tab, and is then let go.
  await page.getByRole('button', {name: '返回邮件回顾'}).click();
  await page.locator('.mail-review-dialog').waitFor();
  assert.equal(await page.locator('.nav-link[aria-current="page"]').getAttribute('data-page'), 'connections');
  await page.locator('.mail-review-dialog').getByRole('button', {name: '关闭', exact: true}).click();
  await page.locator('.nav-link[data-page="settings"]').click();
  await page.locator('.settings-content').waitFor();
  assert.equal(await page.getByRole('button', {name: '返回邮件回顾'}).count(), 0);
});

// What the service answers a start with nothing new is said in the dialog;
// a start it takes is too: the dialog stays open on the run, waiting in
// line, then how it ended and why, and what the retry did even when its
// mails failed again, in the page's language.
test('a retry of the unfinished items keeps the dialog open and says what became of the run, both ways', async () => {
  const {page} = live.h;
  const stopped = '连续3次AI分析失败，已停止后续调用；请检查摘要服务后重试未完成项';
  const partial = {...RUN, id: 'run-9', state: 'partial', completed: 7, failed: 3, scope_id: 'scope-9'};
  const texts = {
    zh: {tab: '邮箱', entry: '历史邮件', check: '检查范围', counts: '10 封邮件 · 7 封已有结果 · 3 封待重试', retry: '重试未完成项',
      queued: '排队中 10/10', ended: '部分完成 · 分析失败', stopped, close: '关闭', nothingNew: '没有新增邮件，已复用上次结果',
      retried: '重试结束 · 新增结果 0 封 · 仍失败 3 封'},
    en: {tab: 'Mail', entry: 'Historical email', check: 'Check range', counts: 'Emails: 10 · Results available: 7 · Retry pending: 3',
      retry: 'Retry unfinished items', queued: 'Waiting in line 10/10', ended: 'Partly complete · Analysis failed',
      stopped: 'AI analysis failed 3 times in a row, so further calls stopped. Check the summary service and retry the unfinished items',
      close: 'Close', nothingNew: 'No new emails. Previous results reused', retried: 'Retry ended · New results: 0 · Still failed: 3'},
  };
  let current = partial;
  let nothingNew = false;
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_snapshot' && reply.ok
    ? {ok: true, value: {...reply.value, summary_readiness: {ready: true, missing: []}}} : reply));
  try {
    for (const language of ['en', 'zh']) {
      const words = texts[language];
      current = partial;
      nothingNew = false;
      replies = {get_mail_reviews: () => [current], plan_mail_review: () => current, get_mail_review_items: {items: [], next: null},
        start_mail_review: () => {
          if (nothingNew) return {refused: 'mail_review_failed: 没有新增邮件，已复用上次结果'};
          current = {...partial, state: 'queued', attempt: 'a2', retry: true, updated_at: Date.now()};
          return null;
        }};
      assert.equal((await live.h.saveSettings({output_language: language})).ok, true);
      await page.waitForFunction((lang) => document.documentElement.lang.startsWith(lang), language);
      await page.locator('.nav-link[data-page="inbox"]').click();
      await page.locator('.nav-link[data-page="connections"]').click();
      await page.getByRole('tab', {name: words.tab}).click();
      await page.locator('.mail-review-entry').getByRole('button', {name: words.entry, exact: true}).click();
      const dialog = page.locator('.mail-review-dialog');
      await dialog.getByRole('button', {name: words.check}).click();
      const status = dialog.getByRole('status');
      await status.getByText(words.counts).waitFor();
      await dialog.getByRole('button', {name: words.retry}).click();
      // Taken: the dialog stays and says the run waits in line, then how it ended.
      await status.locator('.mail-review-started', {hasText: words.queued}).waitFor();
      assert.equal(await dialog.isVisible(), true, language);
      assert.equal(await status.locator('.mail-review-retried').count(), 0, language);
      assert.deepEqual(asked('start_mail_review').at(-1).args, {id: 'run-9'});
      // Its mails failed again: the counts are those of before, and the
      // dialog says what the retry did.
      current = {...partial, state: 'failed', attempt: 'a2', retry: true, error: stopped, updated_at: Date.now()};
      await status.locator('.mail-review-started', {hasText: words.ended}).waitFor({timeout: 8000});
      assert.equal(await dialog.locator('.review-action-error').textContent(), words.stopped, language);
      assert.equal(await status.locator('.mail-review-retried').textContent(), words.retried, language);
      await status.getByText(words.counts).waitFor();
      // However long the status, its error and the buttons stand whole in the box.
      const [box, alert, button] = await Promise.all([dialog.boundingBox(), dialog.getByRole('alert').boundingBox(),
        dialog.locator(':scope > .dialog-actions').getByRole('button', {name: words.retry}).boundingBox()]);
      for (const [name, part] of [['the error', alert], ['the button', button]]) {
        assert.ok(part.y >= box.y && part.y + part.height <= box.y + box.height,
          `${language}: ${name} at ${part.y}–${part.y + part.height}, the box at ${box.y}–${box.y + box.height}`);
      }
      // Refused with nothing new: said in the same dialog.
      nothingNew = true;
      await dialog.getByRole('button', {name: words.retry}).click();
      await dialog.locator('.review-action-error', {hasText: words.nothingNew}).waitFor();
      await dialog.getByRole('button', {name: words.close}).click();
      await dialog.waitFor({state: 'detached'});
    }
  } finally {
    live.h.answerWith(null);
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
  }
});

// A first run over mails that failed in an earlier review ends partly done
// without a word of a retry; a run cancelled from the entry says so when the
// dialog shows it again, in the page's language.
test('a first run tells no retry, and a cancelled run says it was cancelled, both ways', async () => {
  const {page} = live.h;
  const planned = {...RUN, id: 'run-12', state: 'ready', total: 200, completed: 0, failed: 53, attempt: '', retry: false,
    analysis_started: false, model: '', scope_id: 'scope-12'};
  const texts = {
    zh: {tab: '邮箱', entry: '历史邮件', check: '检查范围', retry: '重试未完成项', ended: '部分完成 · 部分失败',
      counts: '200 封邮件 · 147 封已有结果 · 53 封待重试', cancel: '取消分析', cancelled: '部分完成 · 已取消',
      left: '200 封邮件 · 40 封已有结果 · 53 封待重试 · 107 封尚未尝试', close: '关闭'},
    en: {tab: 'Mail', entry: 'Historical email', check: 'Check range', retry: 'Retry unfinished items',
      ended: 'Partly complete · Partly failed', counts: 'Emails: 200 · Results available: 147 · Retry pending: 53',
      cancel: 'Cancel analysis', cancelled: 'Partly complete · Cancelled',
      left: 'Emails: 200 · Results available: 40 · Retry pending: 53 · Not tried yet: 107', close: 'Close'},
  };
  let current = planned;
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_snapshot' && reply.ok
    ? {ok: true, value: {...reply.value, summary_readiness: {ready: true, missing: []}}} : reply));
  try {
    for (const language of ['en', 'zh']) {
      const words = texts[language];
      current = planned;
      replies = {get_mail_reviews: () => (current.state === 'ready' ? [] : [current]), plan_mail_review: () => current,
        get_mail_review_items: {items: [], next: null}, cancel_mail_review: () => {
          current = {...current, state: 'cancelled', updated_at: Date.now()};
          return null;
        }, start_mail_review: () => {
          current = {...planned, state: 'running', attempt: 'a1', retry: false, analysis_started: true, model: 'm',
            updated_at: Date.now()};
          return null;
        }};
      assert.equal((await live.h.saveSettings({output_language: language})).ok, true);
      await page.waitForFunction((lang) => document.documentElement.lang.startsWith(lang), language);
      await page.locator('.nav-link[data-page="inbox"]').click();
      await page.locator('.nav-link[data-page="connections"]').click();
      await page.getByRole('tab', {name: words.tab}).click();
      const entry = page.locator('.mail-review-entry');
      await entry.getByRole('button', {name: words.entry, exact: true}).click();
      const dialog = page.locator('.mail-review-dialog');
      await dialog.getByRole('button', {name: words.check}).click();
      const status = dialog.getByRole('status');
      // The first start of the run: its mails failed in an earlier review.
      await dialog.getByRole('button', {name: words.retry}).click();
      assert.deepEqual(asked('start_mail_review').at(-1).args, {id: 'run-12'});
      current = {...current, state: 'partial', completed: 147, failed: 53, updated_at: Date.now()};
      await status.locator('.mail-review-started', {hasText: words.ended}).waitFor({timeout: 8000});
      await status.getByText(words.counts).waitFor();
      assert.equal(await status.locator('.mail-review-retried').count(), 0, language);
      await dialog.getByRole('button', {name: words.close}).click();
      await dialog.waitFor({state: 'detached'});

      // Cancelled from the entry while it runs, then checked again.
      current = {...current, state: 'running', completed: 40, failed: 53, attempt: 'a2', retry: true, updated_at: Date.now()};
      await page.locator('.nav-link[data-page="inbox"]').click();
      await page.locator('.nav-link[data-page="connections"]').click();
      await page.getByRole('tab', {name: words.tab}).click();
      await entry.getByRole('button', {name: words.cancel}).click();
      assert.deepEqual(asked('cancel_mail_review').at(-1).args, {id: 'run-12'});
      await entry.getByText(words.cancelled).waitFor();
      await entry.getByRole('button', {name: words.entry, exact: true}).click();
      await dialog.getByRole('button', {name: words.check}).click();
      await status.getByText(words.left).waitFor();
      assert.equal(await status.locator('.mail-review-started').textContent(), words.cancelled, language);
      assert.equal(await status.locator('.mail-review-retried').count(), 0, language);
      await dialog.getByRole('button', {name: words.close}).click();
      await dialog.waitFor({state: 'detached'});
    }
  } finally {
    live.h.answerWith(null);
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
  }
});

test('the results show the analysis as the service stores it: summary under the mail, reason and evidence', async () => {
  const {page} = live.h;
  const done = {...RUN, id: 'run-5', state: 'completed', completed: 1, total: 1, scope_id: 'scope-5'};
  // The service keeps summary, reason, evidence and deadline beside the
  // presentation (title, sender, body), as its analysis record writes them.
  const stored = {key: 'k9', uid: 109, header: {subject: 'Invoice', from: 'billing@example.test', date: 'Tue, 3 Mar 2026 09:00:00 +0800'},
    body_state: 'not_loaded', state: 'done',
    analysis: {category: 'action', purpose: {kind: 'bill', evidence: 'pay by Friday'}, basis: 'body', output_language: 'zh',
      presentation: {event_id: '', title: '发票待支付', sender: '账单中心', body: ''},
      summary: '发票需在周五前支付。', reason: '邮件要求在截止日前付款', evidence: 'Please pay by Friday', deadline: '周五前'}};
  replies = {get_mail_reviews: [done], get_mail_review_items: {items: [stored], next: null}};
  await openMailTab();
  await page.locator('.mail-review-entry').getByRole('button', {name: '详情'}).click();
  const sheet = page.locator('.info-sheet-wide');
  const result = sheet.locator('.mail-result[data-key="k9"]');
  await result.locator('.mail-result-summary', {hasText: '发票需在周五前支付。'}).waitFor();
  assert.equal(await result.locator('.mail-result-deadline').textContent(), '截止：周五前');
  await result.getByRole('button', {name: '判断依据'}).click();
  const inspection = sheet.locator('.mail-inspection');
  await inspection.getByText('邮件要求在截止日前付款').waitFor();
  assert.equal(await inspection.locator('blockquote').textContent(), 'Please pay by Friday');
  assert.equal(await inspection.getByText('暂无分析依据。').count(), 0);
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  await sheet.waitFor({state: 'detached'});
});

test('the entry reads the review again when its summary\'s playback ends', async () => {
  const {page} = live.h;
  await page.reload();
  await page.locator('.app-shell').waitFor();
  const playing = {...RUN, id: 'run-6', state: 'completed', completed: 10, summary_job: 'job-sum', summary_status: 'playing'};
  let status = 'playing';
  replies = {get_mail_reviews: () => [{...playing, summary_status: status}], get_mail_review_items: {items: [], next: null}};
  const job = (jobStatus) => ({id: 'job-sum', kind: 'mail_review', title: '本次邮件回顾', status: jobStatus, source_id: '',
    source_name: '工作邮箱', text: '', original_text: '', event_ids: [], created_at: Date.now(), updated_at: Date.now()});
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_snapshot' && reply.ok
    ? {ok: true, value: {...reply.value, jobs: [...reply.value.jobs, job(status === 'playing' ? 'playing' : 'completed')],
      playback: status === 'playing' ? {...reply.value.playback, job_id: 'job-sum', status: 'playing'} : reply.value.playback}}
    : reply));
  try {
    await openMailTab();
    await page.locator('.mail-review-state', {hasText: '播报中'}).waitFor();
    status = 'completed';
    await live.h.emit('tovu:changed', {resource: 'runtime'});
    await page.locator('.mail-review-state', {hasText: '已播报'}).waitFor();
  } finally {
    live.h.answerWith(null);
  }
});

test('a check the service refuses says why, in the page\'s language', async () => {
  const {page} = live.h;
  // The live service: the new mailbox has no password yet.
  replies = {get_mail_reviews: []};
  await openMailTab();
  await page.locator('.mail-review-entry').getByRole('button', {name: '历史邮件'}).click();
  const dialog = page.locator('.mail-review-dialog');
  await dialog.getByRole('button', {name: '检查范围'}).click();
  await dialog.locator('.review-action-error', {hasText: 'IMAP 密码或授权码尚未配置'}).waitFor();
  assert.match(asked('plan_mail_review').at(-1).reply.error, /^mail_review_failed: /);
  await dialog.getByRole('button', {name: '关闭', exact: true}).click();
  await dialog.waitFor({state: 'detached'});
});

// Switches the page to `language`, opens the mail tab afresh and the
// review's details, and waits for the run's line.
async function openReviewIn(language, line) {
  const {page} = live.h;
  assert.equal((await live.h.saveSettings({output_language: language})).ok, true);
  await page.waitForFunction((lang) => document.documentElement.lang.startsWith(lang), language);
  await page.locator('.nav-link[data-page="inbox"]').click();
  await page.locator('.nav-link[data-page="connections"]').click();
  await page.getByRole('tab', {name: language === 'zh' ? '邮箱' : 'Mail'}).click();
  await page.locator('.mail-review-entry').getByRole('button', {name: language === 'zh' ? '详情' : 'Details'}).click();
  const sheet = page.locator('.info-sheet-wide');
  await sheet.locator('.mail-review-line', {hasText: line}).waitFor();
  return sheet;
}

test('a run stopped by one bad answer shows its reason in the page\'s language, both ways', async () => {
  const stopped = {...RUN, id: 'run-7', state: 'interrupted', total: 28, completed: 21, failed: 0,
    error: '语言整理格式无效', output_language: 'en', scope_id: 'scope-7'};
  replies = {get_mail_reviews: [stopped], get_mail_review_items: {items: [], next: null}};
  try {
    for (const [language, line, reason] of [['zh', '已中断 · 已处理 21/28 封', '语言整理格式无效'],
      ['en', 'Interrupted · Processed 21/28', 'Invalid language pass format'],
      ['zh', '已中断 · 已处理 21/28 封', '语言整理格式无效']]) {
      const sheet = await openReviewIn(language, line);
      assert.equal(await sheet.locator('.review-action-error').textContent(), reason, language);
      await sheet.getByRole('button', {name: language === 'zh' ? '关闭' : 'Close'}).click();
      await sheet.waitFor({state: 'detached'});
    }
  } finally {
    await live.h.saveSettings({output_language: 'zh'});
  }
});

test('a mail no read can take is settled with its reason in the page\'s language, both ways', async () => {
  const settled = {...RUN, id: 'run-8', state: 'completed', total: 20, completed: 20, failed: 0, scope_id: 'scope-8'};
  replies = {get_mail_reviews: [settled], get_mail_review_items: {items: [ITEMS[3]], next: null}};
  try {
    for (const [language, line, heading, reason] of [
      ['zh', '结果就绪 · 已处理 20/20 封', '标题无法读取 无法读取', '标题读取失败：邮件头超过读取上限，无法完整读取标题'],
      ['en', 'Results ready · Processed 20/20', 'Subject cannot be read Cannot be read',
        'Could not read the subject: The email header exceeds the read limit; the subject cannot be read fully']]) {
      const sheet = await openReviewIn(language, line);
      const row = sheet.locator('.mail-result[data-key="k4"]');
      await row.waitFor();
      assert.equal(await row.locator('.mail-result-heading').textContent(), heading, language);
      assert.equal(await row.locator('.review-action-error').textContent(), reason, language);
      await sheet.getByRole('button', {name: language === 'zh' ? '关闭' : 'Close'}).click();
      await sheet.waitFor({state: 'detached'});
    }
  } finally {
    await live.h.saveSettings({output_language: 'zh'});
  }
});

// A review's summary job as the service stores it: the spoken summary in
// the run's language, each mail on a line of its own that begins with the
// space speech keeps, and the detail text in Chinese around what the AI
// wrote in the run's language; the English one from before a detail line
// stopped closing an English summary a second time.
const REVIEW = {
  en: {
    spoken: 'Reviewed 12 historical emails from 2026-03-01 to 2026-03-07. Another 1 could not be analyzed. ' +
      'These historical requests may already have been handled.\n In a historical email dated 2026-03-03, An email signed ' +
      'Bank says: The invoice of 3,200 CNY is due on Friday. See the review for the remaining items.',
    detail: '本次邮件回顾：工作邮箱，2026-03-01至2026-03-07。已分析12封，失败1封。其中2封包含行动相关内容，3封重要通知，' +
      '0封仅依据标题和发件人。以下是历史邮件记录，不表示事项目前仍未处理，旧验证码不应继续使用。\n\n' +
      '历史记录《Invoice due》，发件人 Bank <bank@example.test>：The invoice of 3,200 CNY is due on Friday.。依据邮件片段；' +
      '原邮件截止提示：Friday。依据：Please pay by Friday.。来源 UID 12。',
  },
  zh: {
    spoken: '回顾了2026-12-01至2026-12-31的6封邮件。以下请求来自历史邮件，不代表现在仍待处理。\n' +
      '在2026-12-28的历史邮件中，收到署名 Shop Versand 的邮件，里面说：您的包裹已发出，预计周五送达。其余事项请查看本次回顾结果。',
    detail: '本次邮件回顾：工作邮箱，2026-12-01至2026-12-31。已分析6封，失败0封。其中1封包含行动相关内容，1封重要通知，' +
      '0封仅依据标题和发件人。以下是历史邮件记录，不表示事项目前仍未处理，旧验证码不应继续使用。\n\n' +
      '历史记录《Ihre Bestellung wurde versandt》，发件人 Shop Versand <shop@example.test>：您的包裹已发出，预计周五送达。' +
      '依据邮件片段。依据：Ihr Paket ist unterwegs.。来源 UID 42。',
  },
};

// What the AI wrote cannot be translated here: a summary made in the other
// language reads in its own throughout, never in two.
test('a review summary reads in one language throughout: the page\'s when made in it, else its own', async () => {
  const {page} = live.h;
  const made = {};
  for (const lang of ['en', 'zh']) {
    const job = await live.h.call('submit_speech', {text: `回顾汇总占位 ${lang}`});
    assert.equal(job.ok, true, JSON.stringify(job));
    made[job.value.id ?? job.value] = lang;
  }
  const review = (job) => (made[job?.id]
    ? {...job, kind: 'mail_review', title: '本次邮件回顾', source_name: '工作邮箱', summary_mode: 'ai', output_language: made[job.id]}
    : job);
  live.h.answerWith((cmd, args, reply) => {
    if (!reply.ok) return reply;
    if (cmd === 'get_messages') {
      return {ok: true, value: {...reply.value, items: reply.value.items.map((job) => (made[job.id]
        ? {...review(job), text: REVIEW[made[job.id]].spoken.slice(0, 240)} : job))}};
    }
    if (cmd === 'get_message_detail' && made[reply.value.job?.id]) {
      const {spoken, detail} = REVIEW[made[reply.value.job.id]];
      return {ok: true, value: {...reply.value, events: [], events_next: null, original_next: null,
        job: {...review(reply.value.job), text: spoken, original_text: detail, event_ids: []}}};
    }
    return reply;
  });
  const shown = async (id) => {
    await page.locator('.nav-link[data-page="connections"]').click();
    await page.locator('.nav-link[data-page="inbox"]').click();
    const row = page.locator(`.message-row-wrapper[data-job="${id}"]`);
    await row.locator('.message-row').click();
    const detail = page.locator(`.message-detail[data-job="${id}"]`);
    await detail.locator('.reading-body').waitFor();
    return {
      spoken: await detail.locator('.detail-content').first().textContent(),
      original: await detail.locator('.reading-body .reading-copy').textContent(),
      label: await detail.locator('.reading-body-heading .detail-label').textContent(),
      preview: await row.locator('.message-row-preview').textContent(),
    };
  };
  const english = {
    spoken: REVIEW.en.spoken.replace('\n ', '\n'),
    original: 'Mail review: 工作邮箱, 2026-03-01 to 2026-03-07. Analyzed: 12. Failed: 1.',
    line: 'Past email “Invoice due” from Bank bank@example.test: The invoice of 3,200 CNY is due on Friday. Based on ' +
      'email excerpts. Deadline in the original: Friday. Basis: Please pay by Friday. Source UID 12.',
  };
  const labels = {en: /^Original message/, zh: /^原始消息/};
  try {
    for (const lang of ['en', 'zh']) {
      assert.equal((await live.h.saveSettings({output_language: lang})).ok, true);
      await page.reload();
      await page.locator('.app-shell').waitFor();
      for (const [id, madeIn] of Object.entries(made)) {
        const texts = await shown(id);
        const what = `made in ${madeIn}, shown in ${lang}`;
        assert.match(texts.label, labels[lang], what);
        for (const text of [texts.spoken, texts.original]) assert.doesNotMatch(text, /[.!?。]。/, what);
        if (madeIn === 'en') {
          assert.equal(texts.spoken, english.spoken, what);
          assert.ok(texts.preview.startsWith('Reviewed 12 historical emails from 2026-03-01 to 2026-03-07.'), what);
          assert.ok(texts.original.startsWith(english.original) && texts.original.includes(english.line), `${what}: ${texts.original}`);
          assert.doesNotMatch(texts.original.replaceAll('工作邮箱', ''), /[\u4e00-\u9fff。]/u, `${what}: only the stored name is Chinese`);
        } else {
          assert.equal(texts.spoken, REVIEW.zh.spoken, what);
          assert.ok(texts.preview.startsWith('回顾了2026-12-01至2026-12-31的6封邮件。'), what);
          assert.ok(texts.original.startsWith('本次邮件回顾：工作邮箱，2026-12-01至2026-12-31。') &&
            texts.original.includes('：您的包裹已发出，预计周五送达。依据邮件片段。'), `${what}: ${texts.original}`);
          assert.doesNotMatch(texts.spoken + texts.original, /Reviewed|historical email|Mail review|Past email|Based on/, what);
        }
      }
    }
  } finally {
    live.h.answerWith(null);
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
  }
});
