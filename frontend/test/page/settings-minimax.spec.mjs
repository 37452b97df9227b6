// The MiniMax panel against a live service whose speech endpoint is a
// custom address on page_host's loopback speech service (no test reaches
// the vendor's sites; their tests are recorded answers): the key saved on
// Enter for its address, the refused two-line paste, the failed voice list
// keeping the saved voice, the parameters sheet with its dictionary checks,
// switching to a standard site with a candidate key and its recorded test.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, menuField, reread, until} from './harness.mjs';

const live = livePage({fakes: ['speech']});
const page = () => live.h.page;
const snapshot = async () => (await live.h.call('get_snapshot')).value;
const panel = () => page().locator('.minimax-panel');
const site = (name) => panel().getByRole('group', {name: '账号站点'}).getByRole('button', {name});
const callsOf = (from, cmd) => live.h.calls.slice(from).filter((c) => c.cmd === cmd);
const MINIMAX_CN_URL = 'https://api.minimaxi.com/v1/t2a_v2';
let endpoint;

const open = async () => {
  await page().locator('.nav-link[data-page="history"]').click();
  await page().locator('.nav-link[data-page="settings"]').click();
  await page().locator('.settings-nav-entry[data-section="voice"]').click();
  await panel().waitFor();
};

test('on a custom endpoint the key is saved on Enter for that address; the voice list failure keeps the voice', async () => {
  endpoint = `${live.h.fakes.speech}/t2a_v2`;
  const saved = await live.h.saveSettings({speech: {provider: 'minimax', base_url: endpoint}});
  assert.equal(saved.ok, true, saved.error);
  await open();
  if (process.env.TOVU_PAGE_SCREENSHOTS) await page().screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/zh-settings-minimax.png`});
  // The saved endpoint reaches the page a moment after the store.
  await site('自定义').waitFor();
  assert.deepEqual(await panel().getByRole('group', {name: '账号站点'}).getByRole('button').allInnerTexts(), ['国内站', '国际站', '自定义']);
  assert.equal(await site('自定义').getAttribute('aria-pressed'), 'true');
  const origin = new URL(endpoint).origin;
  await panel().getByText(`请提供用于 ${origin} 的 API Key。`).waitFor();
  assert.equal(await panel().getByRole('link', {name: /MiniMax 控制台/}).count() + await panel().getByRole('button', {name: /MiniMax 控制台/}).count(), 0,
    'no console link on the custom site');

  const from = live.h.calls.length;
  const key = panel().getByLabel('API Key');
  await key.fill('  mm-key  ');
  await key.press('Enter');
  await until(() => callsOf(from, 'save_secret_revision').some((c) => c.reply));
  const [secret] = callsOf(from, 'save_secret_revision');
  assert.deepEqual([secret.args.name, secret.args.value, secret.args.expected_origin], ['minimax', 'mm-key', endpoint]);
  assert.equal(secret.reply.ok, true, secret.reply.error);
  await until(async () => (await key.inputValue()) === '');
  await panel().getByText(`密钥使用地址：${origin}`).waitFor();
  assert.equal(await key.getAttribute('placeholder'), '已配置，留空不修改');
  // The loopback service has no voice list: the saved voice stays, unverified.
  await until(() => callsOf(from, 'get_available_voices').some((c) => c.reply));
  await panel().getByText(/^音色加载失败：.*。当前选择已保留。$/).waitFor();
  assert.equal(await menuField(panel(), '音色').trigger.innerText(), '温润男声（待核验）');
});

test('a two-line paste is refused and nothing is saved', async () => {
  await open();
  const from = live.h.calls.length;
  await panel().getByLabel('API Key').evaluate((input) => {
    const data = new DataTransfer();
    data.setData('text', 'mm-one\nmm-two');
    input.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
  });
  await panel().getByText('请只复制一行 API Key。').waitFor();
  assert.equal(await panel().getByLabel('API Key').inputValue(), '');
  assert.deepEqual(callsOf(from, 'save_secret_revision'), []);
});

test('the parameters sheet checks the dictionary by row and saves on the revision it opened with', async () => {
  await open();
  await panel().getByRole('button', {name: '声音参数'}).click();
  const sheet = page().locator('dialog.info-sheet[open]');
  await sheet.getByRole('heading', {name: '声音参数'}).waitFor();
  const rows = () => sheet.locator('.pronunciation-row');
  const existing = await rows().count();  // the default dictionary's rows
  await sheet.getByRole('button', {name: '添加词语'}).click();
  const n = existing + 1;
  await sheet.getByLabel(`词语 ${n}`, {exact: true}).fill('A/B');
  await sheet.getByLabel(`发音 ${n}`, {exact: true}).fill('ei');
  await menuField(sheet, `范围 ${n}`).choose('en');
  const from = live.h.calls.length;
  await sheet.getByRole('button', {name: '保存声音参数'}).click();
  await sheet.getByText(`第 ${n} 条请填写词语和发音；词语不能含 /，每条最多 512 字节。`).waitFor();
  assert.deepEqual(callsOf(from, 'update_settings'), []);
  await sheet.getByLabel(`词语 ${n}`, {exact: true}).fill('AB');
  await sheet.getByRole('spinbutton', {name: '音调'}).fill('3');
  const opened = (await snapshot()).settings_revision;
  await sheet.getByRole('button', {name: '保存声音参数'}).click();
  await sheet.waitFor({state: 'detached'}).catch(() => {});
  await until(async () => (await page().locator('dialog.info-sheet[open]').count()) === 0);
  const [write] = callsOf(from, 'update_settings');
  assert.equal(write.reply.ok, true, write.reply.error);
  assert.equal(write.args.expected_revision, opened);
  assert.deepEqual(write.args.patch.speech.pronunciation_dict.rules.at(-1), {word: 'AB', pronunciation: 'ei', scope: 'en'});
  assert.deepEqual(write.args.patch.speech.pronunciation_dict.tone, []);
  const speech = (await snapshot()).settings.speech;
  assert.equal(speech.pitch, 3);
  assert.equal(speech.profiles.zh.pitch, 3);
  await panel().getByText('中文参数：语速 1.1 · 音调 3').waitFor();
});

test('switching to a standard site saves the candidate key for its endpoint, and its test applies the site', async () => {
  await open();
  await site('国内站').click();
  assert.equal(await site('国内站').getAttribute('aria-pressed'), 'true');
  assert.equal(await panel().locator('.voice-picker').count(), 0, 'no voice picker while switching');
  await panel().getByText('请提供用于 https://api.minimaxi.com 的 API Key。').waitFor();
  const from = live.h.calls.length;
  await panel().getByLabel('API Key').fill('mm-cn');
  await panel().getByLabel('API Key').press('Enter');
  await until(() => callsOf(from, 'save_secret_revision').some((c) => c.reply));
  const [candidate] = callsOf(from, 'save_secret_revision');
  assert.deepEqual([candidate.args.name, candidate.args.value, candidate.args.expected_origin],
    ['minimax_cn', 'mm-cn', MINIMAX_CN_URL]);
  assert.equal(candidate.reply.ok, true, candidate.reply.error);

  // The site's test would reach the vendor: its answer is recorded. The
  // service itself then refuses the site, having no passed test of it on
  // record: the page stays on the site being switched to.
  const moved = {speech: {original_endpoint: endpoint, base_url: MINIMAX_CN_URL}};
  live.h.answerInstead((cmd, args) => (cmd === 'test_connection' && args.kind === 'minimax_cn'
    ? {ok: true, value: '声音配置测试通过'} : undefined));
  try {
    let before = live.h.calls.length;
    await panel().getByRole('button', {name: '测试连接'}).click();
    await until(() => callsOf(before, 'update_settings').some((c) => c.reply));
    const refused = callsOf(before, 'update_settings')[0];
    assert.deepEqual(refused.args.patch, moved);
    assert.equal(refused.reply.ok, false);
    assert.equal(await site('国内站').getAttribute('aria-pressed'), 'true');
    assert.equal((await snapshot()).settings.speech.base_url, endpoint);

    // With the site's write recorded as well, the switch ends.
    live.h.answerInstead((cmd, args) => {
      if (cmd === 'test_connection' && args.kind === 'minimax_cn') return {ok: true, value: '声音配置测试通过'};
      if (cmd === 'update_settings' && args.patch.speech?.original_endpoint) return {ok: true, value: null};
      return undefined;
    });
    before = live.h.calls.length;
    await panel().getByRole('button', {name: '测试连接'}).click();
    await page().locator('.feedback-toast', {hasText: '声音配置测试通过'}).waitFor();
    assert.deepEqual(callsOf(before, 'test_connection').map((c) => c.args.kind), ['minimax_cn']);
    assert.equal(callsOf(before, 'update_settings')[0].args.expected_revision, callsOf(from, 'update_settings')[0].args.expected_revision);
  } finally {
    live.h.answerInstead(null);
  }
  // Back on the site the service holds; selecting it again sends nothing.
  await until(async () => (await site('自定义').getAttribute('aria-pressed')) === 'true');
  await panel().locator('.voice-picker').waitFor();
});

test('the audition sheet queues the sentence once, shows the waiting sample and ends it', async () => {
  await open();
  await panel().getByRole('button', {name: '试听一句话'}).click();
  const sheet = page().locator('dialog.info-sheet[open]');
  const text = sheet.getByLabel('试听文本');
  assert.match(await text.inputValue(), /^晚上好，先生。我是 TOVU。/);
  await text.fill('  这是一段试听。  ');
  const from = live.h.calls.length;
  await sheet.getByRole('button', {name: '加入试听队列'}).click();
  await page().locator('.feedback-toast', {hasText: '试听已加入队列'}).waitFor();
  assert.deepEqual(callsOf(from, 'submit_sample').map((c) => c.args), [{text: '这是一段试听。'}]);
  // No worker plays it here: it waits in the queue.
  const queued = sheet.getByRole('button', {name: '试听已在队列中'});
  await queued.waitFor();
  assert.equal(await queued.isDisabled(), true);
  const status = sheet.getByRole('status', {name: '当前试听状态'});
  await status.getByText('这次试听').waitFor();
  const jobId = (await snapshot()).onboarding.sample_job_id;
  await status.getByText('已加入队列，等待播放。').waitFor();
  // "现在播放" asks to play it (answered here: this service has no player).
  live.h.answerInstead((cmd, args) => (cmd === 'job_action' && args.action === 'play' ? {ok: true, value: null} : undefined));
  try {
    await status.getByRole('button', {name: '现在播放'}).click();
    await until(() => callsOf(from, 'job_action').length === 1);
  } finally {
    live.h.answerInstead(null);
  }
  await status.getByRole('button', {name: '结束试听'}).click();
  await until(() => callsOf(from, 'job_action').length === 2 && callsOf(from, 'job_action')[1].reply);
  assert.deepEqual(callsOf(from, 'job_action').map((c) => c.args), [{id: jobId, action: 'play'}, {id: jobId, action: 'skip'}]);
  await status.getByText('试听已跳过。').waitFor();
  await sheet.getByRole('button', {name: '加入试听队列'}).waitFor();
  await sheet.getByRole('button', {name: '关闭试听'}).click();
  await until(async () => (await page().locator('dialog.info-sheet[open]').count()) === 0);
});

test('a failed device write stands in the save status until retried, or is discarded', async () => {
  await open();
  let failing = true;
  live.h.answerWith((cmd, args, reply) => {
    if (cmd === 'get_output_devices') return {ok: true, value: [{id: 'usb', name: 'USB 耳机'}]};
    if (cmd === 'update_settings' && failing && 'output_device' in args.patch) return {ok: false, error: '设备忙'};
    return reply;
  });
  try {
    await page().getByRole('button', {name: '输出与字幕'}).click();
    const sheet = page().locator('dialog.info-sheet[open]');
    await until(async () => (await menuField(sheet, '输出设备').options()).length === 2);
    await menuField(sheet, '输出设备').choose('usb');
    await sheet.getByText('输出设备未保存：设备忙').waitFor();
    await sheet.getByRole('button', {name: '关闭', exact: true}).click();
    const status = panel().locator('.voice-save-status');
    await status.getByText('输出设备未保存：设备忙').waitFor();
    assert.equal(await panel().getByRole('button', {name: '测试连接'}).isDisabled(), true, 'nothing is tested while unsaved');
    await panel().getByText('请先完成保存，再测试。').waitFor();
    const from = live.h.calls.length;
    await status.getByRole('button', {name: '重试'}).click();  // fails again
    await until(() => callsOf(from, 'update_settings').some((c) => c.reply));
    assert.deepEqual(callsOf(from, 'update_settings')[0].args.patch, {output_device: 'usb'});
    await status.getByRole('button', {name: '放弃未保存的更改'}).click();
    await status.waitFor({state: 'detached'});
    failing = false;
    await page().getByRole('button', {name: '输出与字幕'}).click();
    assert.equal(await menuField(sheet, '输出设备').value(), (await snapshot()).settings.output_device);
    await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  } finally {
    live.h.answerWith(null);
  }
});

test('a new endpoint in the snapshot rebuilds the form and drops the typed key', async () => {
  await open();
  const from = live.h.calls.length;
  await panel().getByLabel('API Key').fill('mm-draft');
  const moved = `${live.h.fakes.speech}/t2a_v2?moved=1`;
  assert.equal((await live.h.saveSettings({speech: {base_url: moved}})).ok, true);
  await reread(live.h);
  await until(async () => (await panel().getByLabel('API Key').inputValue()) === '');
  assert.deepEqual(callsOf(from, 'save_secret_revision'), [], 'the draft is dropped, not saved');
  assert.ok(!(await page().locator('.voice-form-frame').getAttribute('style')), 'the kept height is let go');
});

test('a listed voice is chosen and written through the queue; a voice outside the list is reported', async () => {
  const voices = [
    {id: 'zh_warm', name: ' 温柔女声 ', description: ['温柔', ''], kind: 'system', language: 'zh'},
    {id: 'zh_clear', name: '', description: ['清亮'], kind: 'system', language: 'zh'},
    {id: 'zh_plain', name: '无描述', description: [], kind: 'system', language: 'zh'},
  ];
  live.h.answerInstead((cmd) => (cmd === 'get_available_voices' ? {ok: true, value: voices} : undefined));
  try {
    await open();
    const picker = menuField(panel(), '音色');
    await until(async () => (await picker.options()).length === 3);
    assert.deepEqual((await picker.options()).map((o) => o.label), ['当前音色不符合筛选条件', '温柔女声 · 温柔', '未命名音色 2 · 清亮']);
    await panel().getByText('当前音色不在此语言的列表中，请重新选择。').waitFor();
    const from = live.h.calls.length;
    await picker.choose('zh_clear');
    await until(async () => (await live.h.call('get_snapshot')).value.settings.speech.voice_id === 'zh_clear');
    assert.deepEqual(callsOf(from, 'update_settings').map((c) => c.args.patch), [{speech: {voice_id: 'zh_clear'}}]);
    await until(async () => (await picker.options()).length === 2);
    assert.equal(await panel().getByText('当前音色不在此语言的列表中，请重新选择。').count(), 0);
    // "刷新音色" asks the service to fetch the list again.
    const before = live.h.calls.length;
    await panel().getByRole('button', {name: '刷新音色'}).click();
    await until(() => callsOf(before, 'get_available_voices').length === 1);
    assert.deepEqual(callsOf(before, 'get_available_voices')[0].args, {refresh: true});
  } finally {
    live.h.answerInstead(null);
  }
});

test('the paste button reads the clipboard: refused without access, a single line saved at once', async () => {
  await open();
  const context = page().context();
  await context.clearPermissions();
  await panel().getByRole('button', {name: '粘贴'}).click();
  await panel().getByText('粘贴未完成，请使用粘贴快捷键。').waitFor();
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], {origin: new URL(live.h.url).origin});
  try {
    await page().evaluate(() => navigator.clipboard.writeText('  mm-pasted  '));
    const from = live.h.calls.length;
    await panel().getByRole('button', {name: '粘贴'}).click();
    await until(() => callsOf(from, 'save_secret_revision').some((c) => c.reply));
    const [secret] = callsOf(from, 'save_secret_revision');
    assert.deepEqual([secret.args.name, secret.args.value], ['minimax', 'mm-pasted']);
    assert.equal(secret.reply.ok, true, secret.reply.error);
    await until(async () => (await panel().getByLabel('API Key').inputValue()) === '');
    assert.equal(await panel().getByText('粘贴未完成，请使用粘贴快捷键。').count(), 0);
  } finally {
    await context.clearPermissions();
  }
});

test('while the app language saves, the voice controls wait', async () => {
  await open();
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  // The save is held, then answered to the page as failed (so it stays in Chinese).
  live.h.answerWith((cmd, args, reply) => (cmd === 'update_settings' && 'output_language' in args.patch
    ? held.then(() => ({ok: false, error: '保存未完成'})) : reply));
  try {
    await page().locator('.settings-nav-entry[data-section="general"]').click();
    await page().locator('.general-preferences').getByRole('radio', {name: 'English'}).click();
    await page().locator('.settings-nav-entry[data-section="voice"]').click();
    await panel().waitFor();
    assert.equal(await site('国内站').isDisabled(), true);
    assert.equal(await panel().getByLabel('API Key').isDisabled(), true);
    assert.equal(await panel().getByRole('button', {name: '声音参数'}).isDisabled(), true);
    release();
    // The service did save English, so a snapshot may turn the page to it
    // before the controls are looked at again.
    const mainland = panel().getByRole('group', {name: /^(账号站点|Account site)$/})
      .getByRole('button', {name: /^(国内站|Mainland China)$/});
    await until(() => mainland.isEnabled());
    assert.equal(await panel().getByLabel('API Key').isDisabled(), false);
  } finally {
    release();
    live.h.answerWith(null);
    // The service itself saved the language the page was told failed.
    await live.h.saveSettings({output_language: 'zh'});
  }
});
