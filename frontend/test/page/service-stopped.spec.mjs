// The page while its service is stopped, through the GUI's real service
// client: the change-event loop reports the lost connection every second,
// and each snapshot read waits 3 s for a subscription that does not come.
// The not-connected panel stands in place of the skeleton and names why the
// last read failed, Reconnect ends with its own read's outcome, and the page
// connects by itself once the service runs again. While it is away nothing
// that needs it acts, and the panel says how TOVU is started again.
// Screenshots of the panel (both languages, both themes) go to
// build/…/screenshots.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdirSync} from 'node:fs';
import {BINARY_DIR, start, until} from './harness.mjs';

const SHOTS = `${BINARY_DIR}/screenshots`;
const STOPPED = '未能接收本机服务的状态更新，请先启动后台服务';
const STOPPED_EN = 'Can’t receive updates from the local service. Start the background service first.';

const connected = (h) => h.page.locator('.inbox-view').waitFor({timeout: 15000});

// The frame's controls that need the service are disabled, and the panel
// names the way to start TOVU again.
const OFFLINE = {
  zh: {buttons: ['检查并播报', '说一句话', '静音', '在场检测设置', '继续播放', '停止播放', '跳过当前消息'],
    start: '要再次启动 TOVU，请在应用菜单中打开 TOVU，或在终端运行 tovu service start。'},
  en: {buttons: ['Check and speak', 'Say something', 'Mute', 'Presence settings', 'Resume playback', 'Stop playback',
    'Skip this message'], start: 'To start TOVU again, open TOVU from the applications menu, or run tovu service start in a terminal.'},
};
const controls = (page, language) => [...OFFLINE[language].buttons.map((name) => [name, page.getByRole('button', {name, exact: true})]),
  ['output', page.locator('.player-device')]];
// The text colour of each of them that can act while the service runs.
async function enabledColours(page, language) {
  const colours = {};
  for (const [name, control] of controls(page, language)) {
    if (!(await control.isDisabled())) colours[name] = await control.evaluate((el) => getComputedStyle(el).color);
  }
  return colours;
}
// Each is disabled and looks it: its text no longer has the colour it had
// while it could act (`colours`).
async function offline(page, language, colours) {
  const {start} = OFFLINE[language];
  const enabled = [];
  const unchanged = [];
  for (const [name, control] of controls(page, language)) {
    if (!(await control.isDisabled())) enabled.push(name);
    if (name in colours && (await control.evaluate((el) => getComputedStyle(el).color)) === colours[name]) unchanged.push(name);
  }
  assert.deepEqual(enabled, []);
  assert.deepEqual(unchanged, []);
  assert.equal(await page.locator('.not-connected .start-again').innerText({timeout: 1000}), start);
  assert.equal(await page.locator('.not-connected .start-again code').innerText(), 'tovu service start');
}

test('a stopped service shows the panel with its cause, Reconnect tells its outcome, and a restart connects', async () => {
  const h = await start();
  try {
    await h.open('zh');
    await connected(h);
    const colours = await enabledColours(h.page, 'zh');
    h.service('stop');
    const panel = h.page.locator('.empty-panel.not-connected');
    // At once the panel, then the cause of the first read that failed.
    await panel.waitFor({timeout: 5000});
    await panel.locator('.connection-error', {hasText: STOPPED}).waitFor({timeout: 8000});
    await h.page.locator('.feedback-toast', {hasText: `无法读取本机状态：${STOPPED}`}).waitFor();
    await offline(h.page, 'zh', colours);

    // Opened while the service is away: the panel within a moment, and it
    // does not give way to the skeleton again.
    await h.page.reload();
    await panel.waitFor({timeout: 5000});
    await panel.locator('.connection-error').waitFor();
    for (let i = 0; i < 10; i += 1) {
      assert.equal(await h.page.locator('.skeleton').count(), 0);
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
    await panel.locator('.connection-error', {hasText: STOPPED}).waitFor({timeout: 8000});

    // Reconnect spins, then ends with its read's cause, the moment of the
    // attempt and the notice saying so.
    const toast = h.page.locator('.feedback-toast');
    if (await toast.count()) await toast.getByRole('button', {name: '关闭提示'}).click();
    await toast.waitFor({state: 'detached'});
    const button = panel.getByRole('button', {name: '重新连接'});
    const before = await panel.locator('.hint').textContent();
    await button.click();
    await until(async () => (await button.getAttribute('aria-busy')) === 'true');
    await until(async () => (await button.getAttribute('aria-busy')) === null, 400);
    await h.page.locator('.feedback-toast', {hasText: `无法读取本机状态：${STOPPED}`}).waitFor({timeout: 1000});
    await panel.locator('.connection-error', {hasText: STOPPED}).waitFor({timeout: 1000});
    const after = await panel.locator('.hint').textContent();
    assert.match(after, /^最近一次尝试：\d\d:\d\d:\d\d$/);
    assert.notEqual(after, before);

    // Started again, the page is connected within a few seconds.
    const started = Date.now();
    h.service('start');
    await connected(h);
    console.log(`connected ${Date.now() - started} ms after "tovu service start" was run`);
    assert.equal(await panel.count(), 0);
    for (const name of ['检查并播报', '说一句话', '静音', '在场检测设置']) {
      assert.equal(await h.page.getByRole('button', {name, exact: true}).isDisabled(), false, name);
    }
  } finally {
    await h.stop();
  }
});

test('the panel in both languages and themes, at 1100×760', async () => {
  mkdirSync(SHOTS, {recursive: true});
  const h = await start();
  try {
    await h.open('zh');
    for (const [language, theme] of [['zh', 'light'], ['zh', 'dark'], ['en', 'light'], ['en', 'dark']]) {
      if (await h.page.locator('.not-connected').count()) {
        h.service('start');
        await connected(h);
      }
      assert.equal((await h.saveSettings({output_language: language, theme})).ok, true);
      const title = language === 'en' ? 'Queue' : '待播消息';
      await h.page.locator('.page-title h1', {hasText: title}).waitFor();
      await until(async () => (await h.page.evaluate(() => document.documentElement.classList.contains('dark')))
        === (theme === 'dark'));
      const colours = await enabledColours(h.page, language);
      h.service('stop');
      const panel = h.page.locator('.empty-panel.not-connected');
      await panel.locator('.connection-error', {hasText: language === 'en' ? STOPPED_EN : STOPPED})
        .waitFor({timeout: 10000});
      // The texts of the panel are the page's language.
      const reconnect = language === 'en' ? 'Reconnect' : '重新连接';
      await panel.getByRole('button', {name: reconnect}).waitFor();
      await offline(h.page, language, colours);
      await h.page.screenshot({path: `${SHOTS}/not-connected-1100-${language}-${theme}.png`});
    }
  } finally {
    await h.stop();
  }
});
