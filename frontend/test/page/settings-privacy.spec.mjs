// The access and data settings against a live service: the client password
// (its refusals, the lock it enables, its removal), the retention choices,
// the usage sheet on recorded counts, the folder card and the clearing.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, menuField, reread, until} from './harness.mjs';

const live = livePage();
const page = () => live.h.page;
const snapshot = async () => (await live.h.call('get_snapshot')).value;
const shoot = (name) => (process.env.TOVU_PAGE_SCREENSHOTS
  ? page().screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/${name}.png`}) : null);
const openPrivacy = async () => {
  await page().locator('.nav-link[data-page="settings"]').click();
  await page().locator('.settings-nav-entry[data-section="privacy"]').click();
  await page().locator('.privacy-settings').waitFor();
};
// Answers the page's snapshots with `patch` laid over the live one.
const patched = (patch) => live.h.answerWith((cmd, args, reply) => (cmd === 'get_snapshot' && reply.ok
  ? {...reply, value: {...reply.value, ...patch(reply.value)}} : reply));
const reopen = async () => {
  await reread(live.h);
  await page().locator('.nav-link[data-page="history"]').click();
  await openPrivacy();
};

test('a client password counts code points, locks the page at the lock button and can be removed', async () => {
  await openPrivacy();
  await shoot('zh-settings-privacy');
  const dialog = page().locator('dialog.password-dialog');
  const cases = [
    ['😀😀😀😀😀😀😀', '😀😀😀😀😀😀😀', '密码须为 8–256 个字符。'],
    ['长城长城长城长城', '长城长城长城长', '两次输入的密码不一致。'],
    ['a'.repeat(257), 'a'.repeat(257), '密码须为 8–256 个字符。'],
  ];
  await page().getByRole('button', {name: '设置密码', exact: true}).click();
  assert.equal(await dialog.locator('#password-title').innerText(), '设置客户端密码');
  for (const [first, second, refusal] of cases) {
    await dialog.getByLabel('设置密码').fill(first);
    await dialog.getByLabel('再次输入密码').fill(second);
    await dialog.getByRole('button', {name: '保存'}).click();
    assert.equal(await dialog.locator('.form-error').innerText(), refusal);
  }
  assert.equal((await snapshot()).history_lock.enabled, false);
  await dialog.getByLabel('设置密码').fill('长城长城长城长城');
  await dialog.getByLabel('再次输入密码').fill('长城长城长城长城');
  await dialog.getByRole('button', {name: '保存'}).click();
  await dialog.waitFor({state: 'detached'});
  assert.equal((await snapshot()).history_lock.enabled, true);
  await page().getByRole('button', {name: '修改密码'}).waitFor();
  // The lock button locks the page; the password opens it again.
  await page().locator('.lock-button').click();
  await page().locator('.lock-screen').waitFor();
  await page().getByLabel('TOVU 密码').fill('长城长城长城长城');
  await page().getByRole('button', {name: '解锁客户端'}).click();
  await page().locator('.lock-screen').waitFor({state: 'detached'});
  await openPrivacy();
  await page().getByRole('button', {name: '移除密码'}).click();
  const confirmation = page().locator('dialog.confirmation-dialog[open]');
  assert.match(await confirmation.innerText(), /移除客户端密码？[\s\S]*之后打开 TOVU 将直接显示消息和设置。/);
  await confirmation.getByRole('button', {name: '移除密码'}).click();
  await page().getByRole('button', {name: '设置密码', exact: true}).waitFor();
  assert.equal((await snapshot()).history_lock.enabled, false);
});

test('closing the password dialog with text asks first', async () => {
  await openPrivacy();
  const dialog = page().locator('dialog.password-dialog');
  await page().getByRole('button', {name: '设置密码', exact: true}).click();
  await dialog.getByRole('button', {name: '取消'}).click();
  await dialog.waitFor({state: 'detached'});  // nothing typed: closes at once
  await page().getByRole('button', {name: '设置密码', exact: true}).click();
  await dialog.getByLabel('再次输入密码').fill('x');
  await page().keyboard.press('Escape');
  const discard = dialog.locator('dialog.confirmation-dialog[open]');
  await discard.getByRole('button', {name: '继续编辑'}).click();
  assert.equal(await dialog.getByLabel('再次输入密码').inputValue(), 'x');
  await dialog.getByRole('button', {name: '取消'}).click();
  await discard.getByRole('button', {name: '放弃更改'}).click();
  await dialog.waitFor({state: 'detached'});
  // A new dialog at each opening.
  await page().getByRole('button', {name: '设置密码', exact: true}).click();
  assert.equal(await dialog.getByLabel('再次输入密码').inputValue(), '');
  await dialog.getByRole('button', {name: '取消'}).click();
});

test('a saved retention outside the list is offered as the current setting', async () => {
  assert.ok((await live.h.saveSettings({retention_days: 60})).ok);
  await reopen();
  const select = menuField(page(), '保留天数');
  const labels = (await select.options()).map((o) => o.label);
  assert.deepEqual(labels, ['1 天', '3 天', '7 天', '14 天', '30 天', '180 天', '不限', '60 天（当前设置）']);
  assert.equal(await select.value(), '60');
  // The list opens on the chosen one, scrolled to it.
  await select.trigger.click();
  assert.equal(await select.list.evaluate((list) => {
    const chosen = list.querySelector('[aria-selected="true"]').getBoundingClientRect();
    const box = list.getBoundingClientRect();
    return chosen.top >= box.top - 0.5 && chosen.bottom <= box.bottom + 0.5 && list.scrollHeight > list.clientHeight
      && document.activeElement === list.querySelector('[aria-selected="true"]');
  }), true);
  await page().keyboard.press('Escape');
  await select.choose('0');
  assert.ok(await page().getByText('不自动清理消息记录。').isVisible());
  await page().getByRole('button', {name: '保存保留期限'}).click();
  await page().locator('.feedback-toast', {hasText: '保留天数已保存'}).waitFor();
  assert.equal((await snapshot()).settings.retention_days, 0);
});

// As "Save name" and the summary's Save: nothing to save, nothing offered.
test('the retention is offered for saving only once it differs from the saved one, in either language', async () => {
  try {
    for (const [language, label, button, seven, three] of [['zh', '保留天数', '保存保留期限', '7', '3'],
      ['en', 'Days to keep', 'Save retention', '7', '3']]) {
      assert.ok((await live.h.saveSettings({retention_days: 7, output_language: language})).ok);
      await reopen();
      const save = page().getByRole('button', {name: button});
      const select = menuField(page(), label);
      assert.equal(await select.value(), seven);
      assert.equal(await save.isDisabled(), true, language);
      await select.choose(three);
      assert.equal(await save.isDisabled(), false, language);
      await select.choose(seven);
      assert.equal(await save.isDisabled(), true, language);
      await select.choose(three);
      await save.click();
      await page().locator('.feedback-toast').waitFor();
      await until(async () => (await snapshot()).settings.retention_days === 3 && await save.isDisabled());
    }
  } finally {
    assert.ok((await live.h.saveSettings({retention_days: 7, output_language: 'zh'})).ok);
  }
});

test('the usage sheet on recorded counts', async () => {
  const usage = {summary_requests: 0, summary_tokens_in: 0, summary_tokens_out: 0, summary_fallback_requests: 0,
    tts_requests: 0, tts_chars: 0, subtitle_only_deliveries: 0, providers: []};
  const live7d = (await snapshot()).usage_7d;
  for (const key of Object.keys(usage)) assert.ok(key in live7d, key);  // the recorded keys are the service's
  // The rows the service writes: a model's summaries and its fallback's,
  // and its own words for the system voice and the caption panel.
  const providers = {...usage, summary_requests: 4, summary_tokens_in: 1200, summary_tokens_out: 300,
    summary_fallback_requests: 1, tts_requests: 5, tts_chars: 90, subtitle_only_deliveries: 1, providers: [
      {provider: 'gpt-4o-mini', kind: 'summary', requests: 4, tokens_in: 1200, tokens_out: 300},
      {provider: 'gpt-4o-mini', kind: 'summary_fallback', requests: 1, tokens_in: 100, tokens_out: 20},
      {provider: 'minimax', kind: 'tts', requests: 3, input_chars: 90},
      {provider: 'system', kind: 'tts', requests: 2, input_chars: 40},
      {provider: 'caption', kind: 'subtitle_only', requests: 1, input_chars: 12},
      {provider: 'later', kind: 'ahead', requests: 1, input_chars: 1}]};
  const cases = [
    [usage, {text: '最近 7 天暂无调用记录。', tiles: 0}],
    [{...usage, subtitle_only_deliveries: 2}, {tiles: 3, has: ['2 次', '欠费或静音降级显示'], lacks: ['其中回退模型']}],
    [providers, {tiles: 3, has: ['Token：1200 入 / 300 出', '其中回退模型 1 次', '约 90 字符', 'gpt-4o-mini (AI 摘要)',
      '4 次 · 1500 tokens', 'gpt-4o-mini (回退模型)', 'MiniMax (语音合成)', '3 次 · 90 字符', '系统语音 (语音合成)',
      '桌面字幕 (纯字幕投递)', 'later (ahead)'], lacks: ['(tts)', '(subtitle_only)', 'system', 'caption']}],
    // The services and uses in plain English words too.
    [providers, {language: 'en', tiles: 3, has: ['gpt-4o-mini (AI summary)', 'gpt-4o-mini (Fallback model)',
      'MiniMax (Speech synthesis)', 'System voice (Speech synthesis)', 'Desktop captions (Caption-only deliveries)',
      'later (ahead)'], lacks: ['(tts)', '(subtitle_only)', 'system', 'caption (']}],
  ];
  try {
    for (const [recorded, expected] of cases) {
      if (expected.language) assert.equal((await live.h.saveSettings({output_language: expected.language})).ok, true);
      patched(() => ({usage_7d: recorded}));
      await reopen();
      const english = expected.language === 'en';
      await page().getByRole('button', {name: english ? 'View usage' : '查看统计'}).click();
      const sheet = page().locator('dialog.info-sheet[open]');
      await sheet.waitFor();
      const text = await sheet.innerText();
      assert.equal(await sheet.locator('.usage-tile').count(), expected.tiles);
      if (expected.text) assert.match(text, new RegExp(expected.text));
      for (const part of expected.has ?? []) assert.ok(text.includes(part), part);
      for (const part of expected.lacks ?? []) assert.ok(!text.includes(part), part);
      // The list of services stands right under its heading.
      if (recorded.providers.length > 0) {
        const [heading, list] = await Promise.all([sheet.locator('h4').last().boundingBox(),
          sheet.locator('.usage-providers').boundingBox()]);
        assert.ok(list.y - (heading.y + heading.height) <= 6, `${list.y} ${heading.y + heading.height}`);
      }
      await sheet.getByRole('button', {name: english ? 'Close' : '关闭'}).click();
    }
  } finally {
    live.h.answerWith(null);
    if (await page().locator('dialog.info-sheet[open]').count()) await page().keyboard.press('Escape');
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
  }
});

// The settings content scrolls behind the sheet's button; while the sheet
// is open it stands still and draws no scroll bar (the bar would otherwise
// be drawn over the sheet in a web view that paints it above the top
// layer), without moving sideways; once closed it scrolls as before.
test('the page behind the usage sheet draws no scroll bar and stands still', async () => {
  await page().setViewportSize({width: 1100, height: 760});
  await openPrivacy();
  const content = page().locator('.settings-content');
  const state = () => content.evaluate((el) => ({overflow: getComputedStyle(el).overflowY, top: el.scrollTop,
    width: el.clientWidth, scrolls: el.scrollHeight > el.clientHeight}));
  await content.evaluate((el) => { el.scrollTop = 40; });
  const before = await state();
  assert.equal(before.scrolls, true, 'the section is taller than the window');
  await page().getByRole('button', {name: '查看统计'}).click();
  const sheet = page().locator('dialog.info-sheet[open]');
  await sheet.waitFor();
  assert.deepEqual(await state(), {...before, overflow: 'hidden'});
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  await sheet.waitFor({state: 'detached'});
  assert.deepEqual(await state(), before);
});

test('the folder card shows with a configuration file only; clearing asks first', async () => {
  const configured = Boolean((await snapshot()).configuration);
  try {
    for (const withFile of [configured, !configured]) {
      patched((value) => ({configuration: withFile ? value.configuration ?? {path: '/tmp/tovu.toml'} : undefined}));
      await reopen();
      assert.equal(await page().getByRole('button', {name: '打开配置目录'}).count(), withFile ? 1 : 0);
      assert.equal(await page().getByRole('button', {name: '打开日志目录'}).count(), withFile ? 1 : 0);
    }
  } finally {
    live.h.answerWith(null);
  }
  await reopen();
  const before = live.h.calls.length;
  await page().getByRole('button', {name: '清空消息记录'}).click();
  const confirmation = page().locator('dialog.confirmation-dialog[open]');
  assert.match(await confirmation.innerText(), /清空本地消息与播报记录？/);
  await confirmation.getByRole('button', {name: '清空消息记录'}).click();
  await confirmation.waitFor({state: 'detached'});
  const cleared = live.h.calls.slice(before).find((c) => c.cmd === 'clear_history');
  assert.equal(cleared.reply.ok, true);
});
