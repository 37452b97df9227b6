// The first-run guide on a fresh data directory: the intro, the steps and
// their stored place (also the older digits), the mode step holding the
// last one, reduced motion, a revisit from the settings and the quick
// finishes that land on the agents tab.
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {start, until} from './harness.mjs';

let h = null;
const page = () => h.page;
const settings = async () => (await h.call('get_snapshot')).value.settings;
const shoot = (name) => (process.env.TOVU_PAGE_SCREENSHOTS
  ? page().screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/${name}.png`}) : null);
const step = () => page().locator('.setup-page').getAttribute('data-step');
const focused = () => page().evaluate(() => document.activeElement?.id ?? null);
const stored = () => page().evaluate(() => [localStorage.getItem('tovu-first-run-step'), sessionStorage.getItem('tovu-guide-step')]);
const button = (name) => page().locator('.setup-actions').getByRole('button', {name, exact: true});
const atStep = async (id) => until(async () => (await step()) === id);

before(async () => {
  h = await start();
  // A fresh service speaks English; only the language is set first.
  assert.equal((await h.saveSettings({output_language: 'zh'})).ok, true);
  await page().goto(h.url);
});
after(async () => {
  assert.deepEqual(await h.cspViolations(), []);
  await h.stop();
});

test('a fresh data directory opens on the guide: the intro, the five steps and the stored place', async () => {
  assert.equal((await settings()).onboarding_completed, false);
  const guide = page().locator('.setup-window');
  await guide.waitFor();
  assert.equal(await guide.getAttribute('data-intro'), 'true');
  await page().getByText('你好，我是 TOVU').waitFor();
  assert.equal(await page().locator('.setup-glow-surface').count(), 1);
  await shoot('zh-guide-intro');
  await page().getByRole('button', {name: '跳过动画'}).click();
  await until(async () => (await guide.getAttribute('data-intro')) === null);
  await until(async () => (await focused()) === 'setup-heading');
  assert.equal(await page().locator('#setup-heading').innerText(), '连接编程助手');
  assert.equal(await page().locator('.app-shell').count(), 0);
  assert.equal(await page().locator('.setup-steps li[aria-current="step"]').getAttribute('data-step'), 'agents');
  await shoot('zh-guide-agents');

  // Forward through every step; a MiniMax voice without its key offers to skip the preview.
  await button('自定义设置').click();
  await atStep('voice');
  await until(async () => (await focused()) === 'setup-heading');
  assert.equal(await page().locator('.setup-page').getAttribute('data-direction'), 'forward');
  await shoot('zh-guide-voice');
  // The voice form's own footer moves on; the guide shows no second skip button.
  assert.equal(await button('跳过试听').count(), 0);
  await page().locator('.minimax-panel').getByRole('button', {name: '跳过试听'}).click();
  await atStep('permissions');
  await page().locator('.permission-list[data-guided="true"] .permission-row[data-permission="camera"]').waitFor();
  await shoot('zh-guide-permissions');
  await button('下一步').click();
  await atStep('presence');
  await page().locator('.presence-settings-section[data-guided="true"]').waitFor();
  assert.equal(await page().getByLabel('空闲多久后视为离开（秒）', {exact: true}).count(), 0);
  await shoot('zh-guide-presence');
  await button('下一步').click();
  await atStep('sources');
  // The agents step was passed by "Custom setup", not done: it keeps its number.
  assert.equal(await page().locator('.setup-steps li[data-passed="true"]').count(), 3);
  assert.equal(await page().locator('.setup-steps li[data-step="agents"] .setup-mark').innerText(), '1');
  await shoot('zh-guide-sources');
  assert.equal(await button('下一步').count(), 0);
  await button('完成引导').waitFor();
  await button('上一步').click();
  await atStep('presence');
  assert.equal(await page().locator('.setup-page').getAttribute('data-direction'), 'back');
  assert.deepEqual(await stored(), ['presence', null]);

  // A reload comes back to the stored step, after the intro.
  await page().reload();
  await page().getByRole('button', {name: '跳过动画'}).click();
  await atStep('presence');
});

test('reduced motion: no intro, the heading has the focus at once; older stored digits', async () => {
  await page().emulateMedia({reducedMotion: 'reduce'});
  const cases = [['1', 'presence'], ['0', 'voice'], ['2', 'sources'], ['agents', 'agents'], ['odd', 'agents']];
  for (const [value, expected] of cases) {
    await page().evaluate((v) => localStorage.setItem('tovu-first-run-step', v), value);
    await page().reload();
    await page().locator('.setup-window').waitFor();
    assert.equal(await page().locator('.setup-window').getAttribute('data-intro'), null);
    await atStep(expected);
    await until(async () => (await focused()) === 'setup-heading');
  }
});

test('a stored last step while camera assistance waits for an identity opens the mode step, held there', async () => {
  h.answerWith((cmd, args, reply) => (cmd === 'get_snapshot' && reply.ok ? {...reply, value: {...reply.value,
    settings: {...reply.value.settings, presence_enabled: true, camera_assist_enabled: true},
    presence: {...reply.value.presence, enrolled: false}}} : reply));
  try {
    await page().evaluate(() => localStorage.setItem('tovu-first-run-step', 'sources'));
    await page().reload();
    await atStep('presence');
    assert.equal(await button('下一步').isDisabled(), true);
    // Back at the first step a finish goes to the mode step instead.
    await button('上一步').click();
    await atStep('permissions');
    await button('上一步').click();
    await button('上一步').click();
    await atStep('agents');
    await page().getByRole('button', {name: /仅使用字幕/}).click();
    await atStep('presence');
    assert.equal((await settings()).onboarding_completed, false);
  } finally {
    h.answerWith(null);
  }
});

test('a revisit from the settings starts at the voice step and finishes on the queue without saving', async () => {
  assert.equal((await h.saveSettings({onboarding_completed: true})).ok, true);
  await page().reload();
  await page().locator('.app-shell').waitFor();
  await page().locator('.nav-link[data-page="settings"]').click();
  await page().getByRole('button', {name: '打开配置引导'}).click();
  await atStep('voice');
  assert.equal(await page().evaluate(() => sessionStorage.getItem('tovu-guide-open')), '1');
  await page().locator('.setup-identity').getByRole('button', {name: '返回应用'}).waitFor();
  await page().locator('.minimax-panel').getByRole('button', {name: '跳过试听'}).click();
  await atStep('permissions');
  assert.equal((await stored())[1], 'permissions');
  await button('下一步').click();
  await button('下一步').click();
  await atStep('sources');
  const from = h.calls.length;
  await button('完成引导').click();
  await page().locator('.app-shell').waitFor();
  assert.equal(await page().locator('.nav-link[aria-current="page"]').getAttribute('data-page'), 'inbox');
  assert.equal(h.calls.slice(from).filter((c) => c.cmd === 'update_settings').length, 0);
  assert.deepEqual(await stored(), [null, null]);
  assert.equal(await page().evaluate(() => sessionStorage.getItem('tovu-guide-open')), null);

  // "返回应用" goes to the settings.
  await page().locator('.nav-link[data-page="settings"]').click();
  await page().getByRole('button', {name: '打开配置引导'}).click();
  await page().locator('.setup-identity').getByRole('button', {name: '返回应用'}).click();
  await page().locator('.settings-layout').waitFor();
});

test('the quick finishes save their voice and land on the agents tab', async () => {
  const cases = [
    ['仅使用字幕', (s) => s.caption_mode === 'only'],
    ['使用系统语音', (s) => s.caption_mode === 'when_muted_or_unavailable' && s.speech.provider === 'system'],
  ];
  for (const [choice, saved] of cases) {
    assert.equal((await h.saveSettings({onboarding_completed: false, caption_mode: 'always'})).ok, true);
    await page().evaluate(() => localStorage.setItem('tovu-first-run-step', 'agents'));
    await page().reload();
    await atStep('agents');
    await page().getByRole('button', {name: new RegExp(choice)}).click();
    await page().locator('.app-shell').waitFor();
    await page().locator('.nav-link[data-page="connections"][aria-current="page"]').waitFor();
    await page().locator('.connections-page[data-section="agents"]').waitFor();
    const now = await settings();
    assert.equal(now.onboarding_completed, true, choice);
    assert.ok(saved(now), choice);
    assert.deepEqual(await stored(), [null, null]);
  }
});
