// The connections view's SMS tab against the service: the source added and
// switched on, ignored topics saved one change at a time on the revisions
// the service returns, a conflict offering the reload, the Messages
// notification overlap; and, on recorded states, the store being watched
// with its counters and the permission the system asks for.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, until} from './harness.mjs';
import {overlay} from './fixtures.mjs';

const live = livePage();

// Recorded `diagnostics.sms` states: this build's probe never finds a
// Messages store (the Linux probe answers `unchecked`, then `not_found`), so
// watching with counters and the permission request are laid over the live
// snapshot. `counts` is the service's SMS counters record (six members).
const COUNT_KEYS = ['classified', 'excluded', 'failed', 'last_failure', 'skipped', 'unsupported'];
const WATCHING = {available: true, status: 'watching', message: '正在只读等待新短信；不支持的格式会跳过并计数，实际转发仍需用户验收。',
  counts: {excluded: 4, classified: 9, unsupported: 1, failed: 2, last_failure: '短信读取未完成', skipped: 0}};
const PERMISSION = {available: false, status: 'permission_required', message: '需要完全磁盘访问权限'};

async function show(patch) {
  live.h.answerWith(patch ? (cmd, args, reply) =>
    (cmd === 'get_snapshot' && reply.ok ? {ok: true, value: overlay(reply.value, patch)} : reply) : null);
  await live.h.emit('tovu:changed', {resource: 'runtime'});
}
const smsSource = async () => (await live.h.call('get_snapshot')).value.sources.find((s) => s.kind === 'sms');
const topicSaves = () => live.h.calls.filter((c) => c.cmd === 'save_sms_topics');
const tags = (page) => page.locator('.sms-topic-tags .sms-topic').allTextContents();

// This build runs on Linux, where there is no Messages store: the tab and
// its guide say so whatever the probe answered, and adding the source asks
// first, since it would receive nothing.
test('on Linux the tab and its guide say there is no Messages store, and adding a source asks first', async () => {
  const {page} = live.h;
  assert.equal((await live.h.call('get_snapshot')).value.capabilities.platform, 'linux');
  const panel = page.locator('.sms-settings');
  const cases = [
    ['zh', {tab: '短信', detail: '此系统不提供短信：短信读取自 macOS「信息」的存储，这里没有该存储。', guide: '接入说明与兼容性',
      sheet: '短信接入说明', heading: '这台电脑上的短信',
      source: '短信来源仍可添加，但在这台电脑上只会显示尚未找到信息存储，不会收到任何短信。', add: '添加短信来源',
      ask: '添加收不到短信的来源？', why: '短信读取自 macOS「信息」的存储，这台电脑上没有该存储；来源添加后不会收到任何短信。',
      yes: '仍然添加', no: '取消', close: '关闭'}],
    ['en', {tab: 'SMS', detail: 'Text messages are not available on this system: they are read from the macOS Messages store, which does not exist here.',
      guide: 'Setup guide and compatibility', sheet: 'SMS setup guide', heading: 'Text messages on this computer',
      source: 'An SMS source can still be added, but on this computer it only reports that the Messages store was not found and receives no texts.',
      add: 'Add SMS source', ask: 'Add a source that cannot receive texts?',
      why: 'Text messages are read from the macOS Messages store, which this computer does not have. The source will receive no texts once added.',
      yes: 'Add anyway', no: 'Cancel', close: 'Close'}],
  ];
  try {
    for (const [language, say] of cases) {
      assert.equal((await live.h.saveSettings({output_language: language})).ok, true);
      await page.reload();
      await page.locator('.app-shell').waitFor();
      // The probe's first answer, before it looked: no check to wait for here.
      await show({diagnostics: {sms: {available: false, status: 'unchecked', message: ''}}});
      await page.locator('.nav-link[data-page="connections"]').click();
      await page.getByRole('tab', {name: say.tab, exact: true}).click();
      await panel.getByText(say.detail).waitFor();
      await panel.getByRole('button', {name: say.guide}).click();
      const sheet = page.getByRole('dialog', {name: say.sheet});
      await sheet.getByRole('heading', {name: say.heading}).waitFor();
      await sheet.getByText(say.source).waitFor();
      assert.equal(await sheet.getByText(/iPhone/).count(), 0, language);
      await sheet.getByRole('button', {name: say.close}).click();
      await sheet.waitFor({state: 'hidden'});
      await panel.getByRole('button', {name: say.add}).click();
      const ask = page.getByRole('alertdialog', {name: say.ask});
      await ask.getByText(say.why).waitFor();
      await ask.getByRole('button', {name: say.no}).click();
      await ask.waitFor({state: 'hidden'});
      assert.equal(live.h.calls.filter((c) => c.cmd === 'create_source').length, 0, language);
      assert.equal(await smsSource(), undefined);
    }
  } finally {
    await show(null);
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
    await page.reload();
    await page.locator('.app-shell').waitFor();
  }
});

test('the SMS source is added, switched on, and its topics saved in order on returned revisions', async () => {
  const {page} = live.h;
  await page.locator('.nav-link[data-page="connections"]').click();
  await page.getByRole('tab', {name: '短信'}).click();
  const panel = page.locator('.sms-settings');
  // This build's probe finds no store: the panel says it is checking, or,
  // once the page's permission check asked for a new probe, that none was found.
  await panel.locator('.connection-card', {hasText: /正在检查读取权限|尚未找到信息存储/}).waitFor();
  await panel.getByText('接收已关闭').waitFor();
  await panel.locator('.sms-ai', {hasText: '尚未配置分类 AI'}).waitFor();
  await panel.getByRole('button', {name: '添加短信来源'}).click();
  await page.getByRole('alertdialog', {name: '添加收不到短信的来源？'}).getByRole('button', {name: '仍然添加'}).click();
  await page.locator('.feedback-toast', {hasText: '短信来源已添加，尚未启用'}).waitFor();
  assert.deepEqual(live.h.calls.find((c) => c.cmd === 'create_source').args, {name: '短信', kind: 'sms'});

  const row = panel.locator('.preference-row', {hasText: '接收新的服务短信'});
  await row.getByRole('switch').click();
  await row.locator('[role="switch"][aria-checked="true"]').waitFor();
  assert.equal((await smsSource()).enabled, true);
  await panel.getByText('接收已开启').waitFor();

  const input = panel.locator('.sms-topic-input');
  for (const topic of ['小额扣款', 'Bank Alerts', '营销活动']) {
    await input.fill(topic);
    await input.press('Enter');
  }
  await page.waitForFunction(() => document.querySelectorAll('.sms-topic-tags li').length === 3);
  await page.locator('.sms-topic-editor [role="status"]').waitFor({state: 'detached'});
  assert.deepEqual((await smsSource()).config.exclude_keywords, ['小额扣款', 'Bank Alerts', '营销活动']);
  // The checks before any save.
  const before = topicSaves().length;
  await input.fill('bank alerts');
  await panel.getByRole('button', {name: '添加', exact: true}).click();
  await panel.locator('[role="alert"]', {hasText: '这个主题已添加。'}).waitFor();
  await input.fill('扣'.repeat(67));
  await input.press('Enter');
  await panel.locator('[role="alert"]', {hasText: '主题过长或包含换行，请简短描述。'}).waitFor();
  assert.equal(topicSaves().length, before);
  await input.fill('');

  // Two quick removals: two saves, the second on the revision the first returned.
  await panel.getByRole('button', {name: '移除主题 小额扣款'}).click();
  await panel.getByRole('button', {name: '移除主题 营销活动'}).click();
  await page.waitForFunction(() => !document.querySelector('.sms-topic-editor [role="status"]'));
  const [first, second] = topicSaves().slice(before);
  assert.deepEqual(first.args.topics, ['Bank Alerts', '营销活动']);
  assert.deepEqual(second.args.topics, ['Bank Alerts']);
  assert.equal(second.args.revision, first.reply.value.revision);
  assert.equal(second.reply.ok, true, JSON.stringify(second.reply));
  const saved = await smsSource();
  assert.deepEqual(saved.config.exclude_keywords, ['Bank Alerts']);
  assert.deepEqual(await tags(page), ['Bank Alerts']);
});

test('a topic save on a stale revision offers the reload, which shows the newer saved list', async () => {
  const {page} = live.h;
  const panel = page.locator('.sms-settings');
  const source = await smsSource();
  // The page's refreshes after the last save have come back (its change
  // events gather for 100 ms before one starts), so that none of them
  // brings in what the other window saves.
  const lastSave = live.h.calls.findLastIndex((c) => c.cmd === 'save_sms_topics');
  for (let seen = -1, quiet = 0; quiet < 3;) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    const after = live.h.calls.slice(lastSave + 1);
    const settled = after.some((c) => c.cmd === 'get_snapshot') && after.every((c) => c.reply !== null);
    quiet = settled && live.h.calls.length === seen ? quiet + 1 : 0;
    seen = live.h.calls.length;
  }
  // Another window saves meanwhile; the page does not hear of it.
  live.h.holdEvents(true);
  const other = await live.h.call('save_sms_topics', {source_id: source.id, topics: ['Bank Alerts', '快递'], revision: source.revision});
  assert.equal(other.ok, true, JSON.stringify(other));
  await panel.locator('.sms-topic-input').fill('物业费');
  await panel.locator('.sms-topic-input').press('Enter');
  const error = panel.locator('.voice-save-error');
  await error.waitFor();
  assert.match(await error.textContent(), /^忽略主题未保存：配置已在其他窗口或命令中更新/);
  assert.equal(await error.getByRole('button', {name: '重试保存'}).count(), 0);
  // The edited list stays on screen until the reload.
  assert.deepEqual(await tags(page), ['Bank Alerts', '物业费']);
  live.h.holdEvents(false);
  await error.getByRole('button', {name: '重新载入已保存的主题'}).click();
  await error.waitFor({state: 'detached'});
  await page.waitForFunction(() => [...document.querySelectorAll('.sms-topic-tags .sms-topic')].map((s) => s.textContent).join() === 'Bank Alerts,快递');
  // The next save goes on the newer revision.
  await panel.getByRole('button', {name: '移除主题 快递'}).click();
  await page.waitForFunction(() => !document.querySelector('.sms-topic-editor [role="status"]'));
  assert.equal(topicSaves().at(-1).reply.ok, true, JSON.stringify(topicSaves().at(-1).reply));
  assert.deepEqual((await smsSource()).config.exclude_keywords, ['Bank Alerts']);
  // A save elsewhere while nothing is pending here is taken, with its revision.
  const now = await smsSource();
  const elsewhere = await live.h.call('save_sms_topics', {source_id: now.id, topics: ['Bank Alerts', '保险'], revision: now.revision});
  assert.equal(elsewhere.ok, true, JSON.stringify(elsewhere));
  await page.waitForFunction(() => [...document.querySelectorAll('.sms-topic-tags .sms-topic')].length === 2);
  await panel.getByRole('button', {name: '移除主题 保险'}).click();
  await page.waitForFunction(() => !document.querySelector('.sms-topic-editor [role="status"]'));
  assert.equal(topicSaves().at(-1).args.revision, elsewhere.value.revision);
  assert.equal(topicSaves().at(-1).reply.ok, true, JSON.stringify(topicSaves().at(-1).reply));
});

// Two windows on the SMS tab: a topic added in one reaches the other, whose
// next topic is added to the list the first saved, whichever window adds
// first; nothing either added is lost.
test('topics added from two windows in either order are all kept', async () => {
  const other = await live.h.window();
  const topicsIn = (p) => p.locator('.sms-topic-tags .sms-topic').allTextContents();
  const smsTab = async (p) => {
    await p.reload();
    await p.locator('.nav-link[data-page="connections"]').click();
    await p.getByRole('tab', {name: '短信'}).click();
    await p.locator('.sms-topic-input').waitFor();
  };
  const add = async (p, topic) => {
    await p.locator('.sms-topic-input').fill(topic);
    await p.locator('.sms-topic-input').press('Enter');
    await p.waitForFunction(() => !document.querySelector('.sms-topic-editor [role="status"]'));
  };
  try {
    for (const [first, second, one, two] of [[other, live.h.page, '账单提醒', '停车缴费'], [live.h.page, other, '会员积分', '话费余额']]) {
      await smsTab(first);
      await smsTab(second);
      await add(first, one);
      await until(async () => (await topicsIn(second)).includes(one));
      await add(second, two);
      const saved = (await smsSource()).config.exclude_keywords;
      assert.ok(saved.includes(one) && saved.includes(two), JSON.stringify(saved));
      await until(async () => (await topicsIn(first)).includes(two));
    }
  } finally {
    await other.close();
    await live.h.page.reload();
    await live.h.page.locator('.app-shell').waitFor();
  }
});

// A topic whose Enter comes as a newer list has just been drawn, before the
// page's later work of that drawing ran, goes onto that newer list and on
// its revision: the topic saved elsewhere stays.
test('a topic entered as a newer saved list lands is added to that list', async () => {
  const {page} = live.h;
  await page.locator('.nav-link[data-page="connections"]').click();
  await page.getByRole('tab', {name: '短信'}).click();
  const input = page.locator('.sms-topic-input');
  await input.waitFor();
  await page.waitForFunction(() => !document.querySelector('.sms-topic-editor [role="status"]'));
  const source = await smsSource();
  live.h.holdEvents(true);
  try {
    const elsewhere = await live.h.call('save_sms_topics', {source_id: source.id,
      topics: [...source.config.exclude_keywords, '物流通知'], revision: source.revision});
    assert.equal(elsewhere.ok, true, JSON.stringify(elsewhere));
    await input.fill('积分到期');
    // Enter is pressed in the task right after the newer snapshot is drawn.
    await page.evaluate(() => {
      const handler = window.webkit.messageHandlers.tovu;
      const post = handler.postMessage;
      handler.postMessage = (message) => {
        const reply = post(message);
        if (message.cmd !== 'get_snapshot') return reply;
        handler.postMessage = post;
        return reply.then((value) => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => document.querySelector('.sms-topic-input')
            .dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));
          channel.port2.postMessage(null);
          return value;
        });
      };
    });
    await live.h.emit('tovu:changed', {resource: 'sources'});
    await until(async () => (await smsSource()).config.exclude_keywords.includes('积分到期')
      || (await page.locator('.sms-topic-editor .voice-save-error').count()) > 0);
    await page.waitForFunction(() => !document.querySelector('.sms-topic-editor [role="status"]'));
    const saved = (await smsSource()).config.exclude_keywords;
    assert.ok(saved.includes('物流通知'), JSON.stringify(saved));
    assert.ok(saved.includes('积分到期'), JSON.stringify(saved));
  } finally {
    live.h.holdEvents(false);
  }
});

test('an enabled Messages notification source is offered to be turned off', async () => {
  const {page} = live.h;
  const panel = page.locator('.sms-settings');
  const made = await live.h.call('create_source', {name: '信息', kind: 'notification'});
  const source = made.value.source;
  const saved = await live.h.call('save_source', {source: {...source, enabled: true, config: {bundle_id: 'com.apple.MobileSMS'}}});
  assert.equal(saved.ok, true, JSON.stringify(saved));
  const card = panel.locator('.sms-conflict', {hasText: '「信息」系统通知也已选择'});
  await card.waitFor();
  await card.getByRole('button', {name: '停用信息系统通知来源'}).click();
  await page.locator('.feedback-toast', {hasText: '已停用信息系统通知来源'}).waitFor();
  await card.waitFor({state: 'detached'});
  const after = (await live.h.call('get_snapshot')).value.sources.find((s) => s.id === source.id);
  assert.equal(after.enabled, false);
  assert.equal(after.config.bundle_id, 'com.apple.MobileSMS');
});

test('recorded: the store watched with its counters, and the permission the system asks for', async () => {
  const {page} = live.h;
  const panel = page.locator('.sms-settings');
  // The recorded states have the live member's shape.
  const answer = (await live.h.call('get_snapshot')).value.diagnostics.sms;
  const {counts, ...watched} = WATCHING;
  assert.deepEqual(Object.keys(watched).sort(), Object.keys(answer).filter((k) => k !== 'counts').sort());
  assert.deepEqual(Object.keys(PERMISSION).sort(), Object.keys(answer).filter((k) => k !== 'counts').sort());
  assert.deepEqual(Object.keys(counts).sort(), COUNT_KEYS);

  await show({diagnostics: {sms: WATCHING}, summary_readiness: {ready: true, missing: []}});
  await panel.locator('.connection-card', {hasText: '等待新短信'}).waitFor();
  await panel.getByText('本机已可读取；iPhone 短信同步需单独开启。').waitFor();
  assert.equal(await panel.locator('.sms-ai').count(), 0);
  const failures = panel.locator('.sms-failures');
  assert.equal((await failures.textContent()).replace(/\s+/g, ' ').includes('累计 2 条短信未能识别，不会补播。'), true);
  await failures.getByText('短信读取未完成').waitFor();
  await panel.getByRole('button', {name: '接入说明与兼容性'}).click();
  const sheet = page.getByRole('dialog', {name: '短信接入说明'});
  await sheet.getByText('本来源累计：已过滤 4 · 已分类 9 · 不支持格式 1 · 分类未完成 2').waitFor();
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  await sheet.waitFor({state: 'hidden'});

  await show({diagnostics: {sms: PERMISSION}, capabilities: {platform: 'macos'}});
  await panel.locator('.connection-card', {hasText: '需要允许读取短信'}).waitFor();
  const from = live.h.calls.length;
  await panel.getByRole('button', {name: '打开系统设置'}).click();
  // Opening the system settings is not in this build: the service says so.
  await page.locator('.feedback-toast[data-error="true"]').waitFor();
  assert.deepEqual(live.h.calls.slice(from).find((c) => c.cmd === 'presence_action').args, {action: 'open_full_disk_settings'});
  await show(null);
  await panel.locator('.connection-card', {hasText: /正在检查读取权限|尚未找到信息存储/}).waitFor();
});

test('on Linux a Messages store not found says that text messages are not available here, in both languages', async () => {
  const {page} = live.h;
  assert.equal((await live.h.call('get_snapshot')).value.capabilities.platform, 'linux');
  const panel = page.locator('.sms-settings');
  const texts = [
    ['zh', '短信', '此系统不提供短信：短信读取自 macOS「信息」的存储，这里没有该存储。'],
    ['en', 'SMS', 'Text messages are not available on this system: they are read from the macOS Messages store, which does not exist here.'],
  ];
  try {
    for (const [language, tab, detail] of texts) {
      assert.equal((await live.h.saveSettings({output_language: language})).ok, true);
      await page.reload();
      await page.locator('.app-shell').waitFor();
      await show({diagnostics: {sms: {available: false, status: 'not_found', message: '未找到信息存储'}}});
      await page.locator('.nav-link[data-page="connections"]').click();
      await page.getByRole('tab', {name: tab, exact: true}).click();
      await panel.getByText(detail).waitFor();
      assert.equal(await panel.getByText(/iPhone/).count(), 0, language);
    }
  } finally {
    await show(null);
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
    await page.reload();
    await page.locator('.app-shell').waitFor();
  }
});
