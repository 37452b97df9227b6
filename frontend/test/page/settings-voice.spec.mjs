// The voice and caption settings against a live service, the
// OpenAI-compatible panel pointed at page_host's loopback speech service:
// the provider switch, each field saved when left with the key bound to
// its address, the connection test and a preview started and stopped; the
// output sheet's write queue in order with its errors, a saved device the
// list no longer holds, and the captions-only state.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, menuField, reread, until} from './harness.mjs';

const live = livePage({fakes: ['speech']});
const page = () => live.h.page;
const snapshot = async () => (await live.h.call('get_snapshot')).value;
const section = () => page().locator('.voice-settings');
const open = async () => {
  await page().locator('.nav-link[data-page="history"]').click();
  await page().locator('.nav-link[data-page="settings"]').click();
  await page().locator('.settings-nav-entry[data-section="voice"]').click();
  await section().waitFor();
};
const provider = (name) => section().getByRole('group', {name: '语音服务商'}).getByRole('button', {name});
const callsOf = (from, cmd) => live.h.calls.slice(from).filter((c) => c.cmd === cmd);
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

test('the provider buttons save the provider; the current one is pressed', async () => {
  await open();
  if (process.env.TOVU_PAGE_SCREENSHOTS) await page().screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/zh-settings-voice.png`});
  for (const [name, value] of [['系统语音', 'system'], ['OpenAI 兼容', 'openai']]) {
    await provider(name).click();
    await until(async () => (await snapshot()).settings.speech.provider === value);
    await until(async () => (await provider(name).getAttribute('aria-pressed')) === 'true');
  }
  assert.equal(await provider('MiniMax').getAttribute('aria-pressed'), 'false');
  const panel = section().locator('.openai-voice-panel');
  await panel.waitFor();
});

test('the OpenAI panel saves each field when left, tests and previews against the loopback speech service', async () => {
  await open();
  const panel = section().locator('.openai-voice-panel');
  const address = live.h.fakes.speech;
  const from = live.h.calls.length;
  await panel.getByLabel('请求地址').fill(`  ${address}  `);
  await panel.getByLabel('API Key').focus();
  await until(async () => (await snapshot()).settings.speech.openai.base_url === address);
  await panel.getByLabel('API Key').fill('sk-speech');
  await panel.getByLabel('模型', {exact: true}).focus();
  await until(async () => (await snapshot()).secret_status.tts_openai === true);
  const [secret] = callsOf(from, 'save_secret_revision');
  assert.deepEqual([secret.args.name, secret.args.value, secret.args.expected_origin], ['tts_openai', 'sk-speech', address]);
  await until(async () => (await panel.getByLabel('API Key').inputValue()) === '');
  await panel.getByLabel('模型', {exact: true}).fill('tts-1');
  await menuField(panel, '内置音色').trigger.focus();
  await until(async () => (await snapshot()).settings.speech.openai.model === 'tts-1');
  // A compatible service offers its own voices and the wide speed range.
  await menuField(panel, '内置音色').choose('nova');
  await until(async () => (await snapshot()).settings.speech.openai.profiles.zh.voice_id === 'nova');
  await panel.getByText('OpenAI 兼容语速范围 0.25–4.0，中文推荐 1.1').waitFor();
  assert.deepEqual(callsOf(from, 'update_settings').map((c) => Object.keys(c.args.patch.speech.openai)),
    [['base_url'], ['model'], ['profiles']]);

  const test = panel.getByRole('button', {name: '测试连接'});
  await until(() => test.isEnabled());
  await test.click();
  await page().locator('.feedback-toast', {hasText: 'OpenAI 兼容语音测试通过'}).waitFor();
  const asked = await live.h.fake('speech', {requests: true});
  const body = JSON.parse(asked.at(-1).body);
  assert.deepEqual([asked.at(-1).method, asked.at(-1).target, asked.at(-1).authorization, body.model, body.voice],
    ['POST', '/v1/audio/speech', 'Bearer sk-speech', 'tts-1', 'nova']);

  const before = live.h.calls.length;
  await panel.getByRole('button', {name: '播放试听'}).click();
  await until(() => callsOf(before, 'test_connection').length === 1);
  const [started] = callsOf(before, 'test_connection');
  assert.equal(started.args.kind, 'voice_preview_active');
  assert.match(started.args.source_id, UUID);
  // A second press stops the preview by its identifier (unless it already
  // ended: this service has no audio output to play it on).
  const stop = panel.getByRole('button', {name: '停止试听'});
  if (await stop.count()) {
    await stop.click();
    await until(() => callsOf(before, 'test_connection').length === 2);
    assert.deepEqual(callsOf(before, 'test_connection')[1].args, {kind: 'voice_preview_stop', source_id: started.args.source_id});
  } else {
    assert.ok(started.reply, 'the button changes back only once the preview ended');
  }
  await panel.getByRole('button', {name: '播放试听'}).waitFor();
});

test('an address moved away from its key is reported, and the test waits for a new key', async () => {
  await open();
  const panel = section().locator('.openai-voice-panel');
  await panel.getByLabel('请求地址').fill('http://127.0.0.1:9/v1');
  await panel.getByLabel('模型', {exact: true}).focus();
  await until(async () => (await snapshot()).settings.speech.openai.base_url === 'http://127.0.0.1:9/v1');
  await panel.getByText('服务地址已变更，旧 API Key 已停止发送到新地址，请填写并保存新地址对应的 API Key。').waitFor();
  assert.equal(await panel.getByRole('button', {name: '测试连接'}).isDisabled(), true);
  await panel.getByLabel('请求地址').fill('ftp://example');
  await panel.getByLabel('模型', {exact: true}).focus();
  await panel.getByText('请求地址无效').waitFor();
  await panel.getByLabel('请求地址').fill(live.h.fakes.speech);
  await panel.getByLabel('模型', {exact: true}).focus();
  await until(async () => (await snapshot()).settings.speech.openai.base_url === live.h.fakes.speech);
  await until(() => panel.getByRole('button', {name: '测试连接'}).isEnabled());
});

test('the output sheet writes the device through the queue, keeps a missing device and shows a failed write', async () => {
  await open();
  let devices = [{id: 'default', name: '系统默认'}, {id: 'usb', name: 'USB 耳机'}, {id: 'hdmi', name: 'HDMI'}];
  let failing = false;
  live.h.answerWith((cmd, args, reply) => {
    if (cmd === 'get_output_devices') return {ok: true, value: devices};
    if (cmd === 'update_settings' && failing && 'output_device' in args.patch) return {ok: false, error: '设备忙'};
    return reply;
  });
  try {
    await section().getByRole('button', {name: '输出与字幕'}).click();
    const sheet = page().locator('dialog.info-sheet[open]');
    const device = menuField(sheet, '输出设备');
    await until(async () => (await device.options()).length === 3);
    assert.deepEqual((await device.options()).map((o) => o.label), ['跟随系统默认设备', 'USB 耳机', 'HDMI']);
    const from = live.h.calls.length;
    await device.choose('usb');
    await device.choose('hdmi');
    await until(() => callsOf(from, 'update_settings').filter((c) => c.reply).length === 2);
    assert.deepEqual(callsOf(from, 'update_settings').map((c) => c.args.patch), [{output_device: 'usb'}, {output_device: 'hdmi'}]);
    assert.equal((await snapshot()).settings.output_device, 'hdmi');

    failing = true;
    await device.choose('usb');
    await sheet.getByText('输出设备未保存：设备忙').waitFor();
    failing = false;
    // Chosen again after another one (the chosen one again is no change).
    const again = live.h.calls.length;
    await device.choose('hdmi');
    await device.choose('usb');
    await until(() => callsOf(again, 'update_settings').filter((c) => c.reply).length === 2);
    await sheet.getByText('输出设备未保存：设备忙').waitFor({state: 'detached'});

    // The list no longer holds the saved device: it stays, marked. (The
    // sheet refuses to close while the page has not yet taken the last
    // write's answer: Close is pressed until it has.)
    devices = [{id: 'hdmi', name: 'HDMI'}];
    await until(async () => {
      if (await sheet.count()) await sheet.getByRole('button', {name: '关闭', exact: true}).click();
      return (await sheet.count()) === 0;
    });
    await section().getByRole('button', {name: '输出与字幕'}).click();
    await until(async () => (await device.options()).some((o) => o.label === '已选设备（暂未检测到）'));
    assert.equal(await device.value(), 'usb');
    assert.equal(await sheet.getByRole('switch', {name: '播报时降低其他媒体音量'}).count(), 1, 'ducking is offered on linux');
    await sheet.getByRole('switch', {name: '仅在接入耳机或外接音频时自动播报'}).click();
    await until(async () => (await snapshot()).settings.require_headphones === true);
    await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  } finally {
    live.h.answerWith(null);
  }
});

test('captions only replaces the provider panel; enabling voice brings it back', async () => {
  await open();
  await section().getByRole('button', {name: '输出与字幕'}).click();
  const sheet = page().locator('dialog.info-sheet[open]');
  await menuField(sheet, '字幕显示模式').choose('only');
  await until(async () => (await snapshot()).settings.caption_mode === 'only');
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  await section().getByText('正在使用纯字幕模式。消息不会发送给语音服务。').waitFor();
  assert.equal(await section().locator('.openai-voice-panel').count(), 0);
  await section().getByRole('button', {name: '启用语音与字幕'}).click();
  await until(async () => (await snapshot()).settings.caption_mode === 'always');
  await section().locator('.openai-voice-panel').waitFor();
  await reread(live.h);
});

test('on the Realtime route a saved speed of 2 shows as 1.5, the stepper stops there and the route voices are offered', async () => {
  const saved = await live.h.saveSettings({speech: {provider: 'openai', openai: {base_url: 'https://api.openai.com/v1',
    model: 'tts-1', reuse_summary_credentials: false, profiles: {zh: {voice_id: 'onyx', speed: 2}}}}});
  assert.equal(saved.ok, true, saved.error);
  await open();
  const panel = section().locator('.openai-voice-panel');
  await panel.getByText('Realtime 语速范围 0.25–1.5').waitFor();
  assert.equal(await panel.getByRole('spinbutton', {name: '语速'}).inputValue(), '1.5');
  assert.equal(await panel.getByRole('button', {name: '增加语速'}).isDisabled(), true);
  assert.equal(await menuField(panel, '内置音色').value(), 'cedar', 'onyx is shown as cedar');
  assert.ok((await menuField(panel, '内置音色').options()).some((o) => o.label === 'marin'));
  await panel.getByLabel('播报风格提示（可选）').waitFor();
  assert.equal((await snapshot()).settings.speech.openai.profiles.zh.speed, 2, 'showing it saves nothing');
});

test('the system voice preview sends a fresh identifier and is held in captions-only mode; the quota alert', async () => {
  assert.equal((await live.h.saveSettings({speech: {provider: 'system'}, caption_mode: 'always'})).ok, true);
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_snapshot' && reply.ok
    ? {...reply, value: {...reply.value, tts_billing_blocked: 'Insufficient balance'}} : reply));
  try {
    await open();
    const alert = section().getByRole('alert').filter({hasText: '语音服务额度不足'});
    await alert.getByText(/充值、更换密钥或切换语音服务商后测试连接即可恢复语音播报。/).waitFor();
  } finally {
    live.h.answerWith(null);
  }
  live.h.answerInstead((cmd, args) => (cmd === 'test_connection' && args.kind === 'voice_preview_active'
    ? new Promise((resolve) => setTimeout(() => resolve({ok: true, value: null}), 300)) : undefined));
  try {
    const from = live.h.calls.length;
    await section().getByRole('button', {name: '试听系统语音'}).click();
    await section().getByRole('button', {name: '停止试听'}).waitFor();
    await section().getByRole('button', {name: '试听系统语音'}).waitFor();
    const [played] = callsOf(from, 'test_connection');
    assert.equal(played.args.kind, 'voice_preview_active');
    assert.match(played.args.source_id, UUID);
  } finally {
    live.h.answerInstead(null);
  }
  assert.equal((await live.h.saveSettings({caption_mode: 'only'})).ok, true);
  await reread(live.h);
  await section().getByText('正在使用纯字幕模式。消息不会发送给语音服务。').waitFor();
  assert.equal(await section().getByRole('button', {name: '试听系统语音'}).count(), 0);
  assert.equal((await live.h.saveSettings({caption_mode: 'always'})).ok, true);
});

test('leaving the section stops a running preview by its identifier', async () => {
  assert.equal((await live.h.saveSettings({speech: {provider: 'system'}})).ok, true);
  await open();
  let finish;
  live.h.answerInstead((cmd, args) => (cmd === 'test_connection' && args.kind === 'voice_preview_active'
    ? new Promise((resolve) => { finish = () => resolve({ok: true, value: null}); }) : undefined));
  try {
    const from = live.h.calls.length;
    await section().getByRole('button', {name: '试听系统语音'}).click();
    await section().getByRole('button', {name: '停止试听'}).waitFor();
    await page().locator('.settings-nav-entry[data-section="general"]').click();
    await page().locator('.general-preferences').waitFor();
    await until(() => callsOf(from, 'test_connection').length === 2);
    const [played, stopped] = callsOf(from, 'test_connection');
    assert.deepEqual(stopped.args, {kind: 'voice_preview_stop', source_id: played.args.source_id});
  } finally {
    finish?.();
    live.h.answerInstead(null);
  }
});
