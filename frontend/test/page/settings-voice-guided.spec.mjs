// The voice section in the first-run guide's variant, mounted alone on the
// live service (the guide itself mounts it the same way): no heading or
// output sheet, no voice picker; the MiniMax panel previews instead of
// testing, skipping a waiting sample first, previews a site being switched
// to and applies it when the preview ends, and continues to the next step.
// Previews of the vendor's sites are recorded answers.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, until} from './harness.mjs';

const live = livePage({fakes: ['speech']});
const page = () => live.h.page;
const snapshot = async () => (await live.h.call('get_snapshot')).value;
const panel = () => page().locator('.minimax-panel');
const callsOf = (from, cmd) => live.h.calls.slice(from).filter((c) => c.cmd === cmd);

const mount = () => page().evaluate(async () => {
  const {html, render} = await import('/vendor/htm/preact/standalone.mjs');
  const {VoiceSection} = await import('/src/settings/voice.js');
  const {WorkspaceProvider} = await import('/src/workspace.js');
  const {ThemeProvider} = await import('/src/theme.js');
  window.__guideLog = [];
  const root = document.getElementById('root');
  render(null, root);
  render(html`<${ThemeProvider}><${WorkspaceProvider}><div class="settings-content">
    <${VoiceSection} guided guideStep="voice" onContinue=${() => window.__guideLog.push('continue')} /></div><//><//>`, root);
});
// Drawn from the service's snapshot (not the one shown while loading):
// the custom endpoint offers the custom site.
const drawn = () => panel().getByRole('group', {name: '账号站点'}).getByRole('button', {name: '自定义'}).waitFor();

test('the guided panel previews the active voice after skipping the waiting sample, then continues', async () => {
  const endpoint = `${live.h.fakes.speech}/t2a_v2`;
  assert.equal((await live.h.saveSettings({speech: {provider: 'minimax', base_url: endpoint}})).ok, true);
  const before = await snapshot();
  const saved = await live.h.call('save_secret_revision', {name: 'minimax', value: 'mm-guide',
    revision: before.minimax_credentials.minimax.revision, expected_origin: endpoint});
  assert.equal(saved.ok, true, saved.error);
  const sample = await live.h.call('submit_sample', {text: '试听一句'});
  assert.equal(sample.ok, true, sample.error);
  const jobId = (await snapshot()).onboarding.sample_job_id;
  assert.ok(jobId);

  await mount();
  await drawn();
  assert.equal(await page().locator('.voice-settings-heading').count(), 0);
  assert.equal(await panel().locator('.voice-picker').count(), 0);
  assert.equal(await page().evaluate(() => document.activeElement?.textContent), '语音合成服务', 'the group heading takes focus');
  await panel().getByText('试听会消耗 MiniMax 语音用量。').waitFor();

  live.h.answerInstead((cmd, args) => (cmd === 'test_connection' && args.kind === 'voice_preview_active'
    ? {ok: true, value: null} : undefined));
  try {
    const from = live.h.calls.length;
    await panel().getByRole('button', {name: '播放试听'}).click();
    await until(() => callsOf(from, 'test_connection').some((c) => c.reply));
    const order = live.h.calls.slice(from).filter((c) => c.cmd === 'job_action' || c.cmd === 'test_connection');
    assert.deepEqual(order.map((c) => [c.cmd, c.args.action ?? c.args.kind]),
      [['job_action', 'skip'], ['test_connection', 'voice_preview_active']]);
    assert.equal(order[0].args.id, jobId);
  } finally {
    live.h.answerInstead(null);
  }
  await panel().getByRole('button', {name: '播放试听'}).waitFor();
  await panel().getByRole('button', {name: /^(跳过试听|下一步)$/}).click();
  assert.deepEqual(await page().evaluate(() => window.__guideLog), ['continue']);
});

test('in the guide a site being switched to is previewed with its candidate key and applied when the preview ends', async () => {
  await mount();
  await drawn();
  await panel().getByRole('group', {name: '账号站点'}).getByRole('button', {name: '国际站'}).click();
  const key = panel().getByLabel('API Key');
  await key.fill('mm-global');
  const recorded = [];
  live.h.answerInstead((cmd, args) => {
    if (cmd === 'test_connection' && args.kind === 'voice_preview_global') return {ok: true, value: null};
    if (cmd === 'update_settings' && args.patch.speech?.original_endpoint) {
      recorded.push(args);
      return {ok: true, value: null};
    }
    return undefined;
  });
  try {
    const from = live.h.calls.length;
    await panel().getByRole('button', {name: '播放试听'}).click();
    await until(() => recorded.length === 1);
    const asked = live.h.calls.slice(from).filter((c) => ['save_secret_revision', 'test_connection', 'update_settings'].includes(c.cmd));
    assert.deepEqual(asked.map((c) => c.cmd), ['save_secret_revision', 'test_connection', 'update_settings']);
    assert.deepEqual([asked[0].args.name, asked[0].args.value, asked[0].args.expected_origin],
      ['minimax_global', 'mm-global', 'https://api.minimax.io/v1/t2a_v2']);
    assert.deepEqual(recorded[0].patch.speech.base_url, 'https://api.minimax.io/v1/t2a_v2');
  } finally {
    live.h.answerInstead(null);
  }
});
