// The frame against a live service: Chinese, then English after the
// service's output language changes; the mute toggle; the speak dialog; the
// lock screen.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage} from './harness.mjs';

const live = livePage();

const text = (selector) => live.h.page.locator(selector).first().innerText();
const settingsValue = async (key) => (await live.h.call('get_snapshot')).value.settings[key];

test('the frame shows the live service in Chinese, without the preview banner', async () => {
  await live.h.page.locator('.page-title h1', {hasText: '待播消息'}).waitFor();
  assert.equal(await live.h.page.locator('.preview-banner').count(), 0);
  assert.equal(await live.h.page.locator('.nav-link').count(), 7);
  assert.equal(await text('.player-meta'), '没有正在播放的消息');
});

test('the mute toggle switches the service setting', async () => {
  await live.h.page.getByRole('button', {name: '静音'}).click();
  await live.h.page.getByRole('button', {name: '恢复播报'}).waitFor();
  assert.equal(await settingsValue('muted'), true);
  await live.h.page.getByRole('button', {name: '恢复播报'}).click();
  await live.h.page.getByRole('button', {name: '静音'}).waitFor();
  assert.equal(await settingsValue('muted'), false);
});

test('a sentence from the speak dialog raises the queue count', async () => {
  await live.h.page.getByRole('button', {name: '说一句话'}).click();
  const submit = live.h.page.getByRole('button', {name: '加入播报队列'});
  assert.equal(await submit.isDisabled(), true);
  await live.h.page.locator('#speak-text').fill('  你好，TOVU  ');
  await submit.click();
  await live.h.page.locator('.player-meta', {hasText: '1 条消息等待播报'}).waitFor();
  assert.equal(await live.h.page.locator('dialog[open]').count(), 0);
});

test('typing with an input method does not close the speak dialog', async () => {
  const page = live.h.page;
  await page.getByRole('button', {name: '说一句话'}).click();
  const area = page.locator('#speak-text');
  await area.focus();
  const compose = (type) => area.evaluate((element, kind) => element.dispatchEvent(new CompositionEvent(kind, {bubbles: true})), type);
  await compose('compositionstart');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('dialog[open]').count(), 1);
  await compose('compositionend');
  await page.keyboard.press('Escape');  // within 80 ms of the composition's end
  assert.equal(await page.locator('dialog[open]').count(), 1);
  await new Promise((resolve) => setTimeout(resolve, 200));
  await page.keyboard.press('Escape');
  await page.locator('dialog[open]').waitFor({state: 'detached'});
});

// Each stop of the Tab key in the sidebar acts on Enter or Space: a
// button, a link, a widget of its own role. A label
// whose tooltip gives the presence reason is no stop of its own; the reason
// describes the presence settings button beside it.
test('every Tab stop of the sidebar is a control; the presence reason describes the presence settings button', async () => {
  const {page} = live.h;
  await page.reload();
  await page.locator('.app-shell').waitFor();
  const reason = (await live.h.call('get_snapshot')).value.presence?.reason;
  assert.ok(reason, 'the presence has a reason to give');
  const stops = [];
  for (let i = 0; i < 40; i += 1) {
    await page.keyboard.press('Tab');
    const stop = await page.evaluate(() => {
      const el = document.activeElement;
      if (!el || el === document.body) return null;
      const control = el.matches('button, a[href], input, select, textarea, summary, [contenteditable="true"], '
        + '[role="button"], [role="link"], [role="tab"], [role="switch"], [role="checkbox"], [role="radio"], '
        + '[role="menuitem"], [role="menuitemradio"], [role="option"], [role="slider"], [role="spinbutton"]');
      const scrolls = el.scrollHeight > el.clientHeight + 1 && /auto|scroll/.test(getComputedStyle(el).overflowY);
      return {name: `${el.tagName.toLowerCase()}.${[...el.classList].join('.')} "${el.textContent.trim().slice(0, 30)}"`,
        acts: control || scrolls, last: el.matches('.presence-settings')};
    });
    if (!stop) continue;
    stops.push(stop);
    if (stop.last) break;
  }
  assert.ok(stops.at(-1)?.last, `the Tab key reaches the presence settings: ${stops.map((s) => s.name).join(', ')}`);
  assert.deepEqual(stops.filter((s) => !s.acts).map((s) => s.name), []);
  const described = await page.locator('.presence-settings').evaluate((el) =>
    document.getElementById(el.getAttribute('aria-describedby') ?? '')?.textContent ?? '');
  await page.locator('.presence-indicator').hover();
  assert.equal(described, await page.locator('.tooltip').innerText());
  await page.mouse.move(600, 400);
});

test('the lock screen refuses a wrong password and accepts the right one', async () => {
  assert.equal((await live.h.call('configure_history_password', {password: 'correct horse'})).ok, true);
  await live.h.page.reload();
  await live.h.page.getByRole('button', {name: '锁定客户端'}).click();
  await live.h.page.getByRole('heading', {name: '解锁 TOVU'}).waitFor();
  assert.equal(await live.h.page.locator('.sidebar-nav').count(), 0);
  assert.equal(await live.h.page.evaluate(() => document.activeElement?.id), 'unlock-password');
  assert.equal(await live.h.page.locator('.player-device').isDisabled(), true);
  assert.equal(await live.h.page.locator('.presence-settings').isDisabled(), true);
  // No enrolled face here: no camera unlock.
  assert.equal(await live.h.page.getByRole('button', {name: '通过摄像头解锁'}).count(), 0);
  await live.h.page.locator('#unlock-password').fill('wrong horse');
  await live.h.page.getByRole('button', {name: '解锁客户端'}).click();
  await live.h.page.locator('.lock-screen .alert', {hasText: '操作未完成，请查看已脱敏的服务诊断。'}).waitFor();
  await live.h.page.locator('#unlock-password').fill('correct horse');
  await live.h.page.getByRole('button', {name: '解锁客户端'}).click();
  await live.h.page.locator('.sidebar-nav').waitFor();
});

test('the theme follows the service', async () => {
  const dark = () => live.h.page.evaluate(() => document.documentElement.classList.contains('dark'));
  assert.equal((await live.h.call('update_settings', {patch: {theme: 'dark'}})).ok, true);
  await live.h.page.waitForFunction(() => document.documentElement.classList.contains('dark'));
  assert.equal(await live.h.page.evaluate(() => localStorage.getItem('tovu-theme')), 'dark');
  if (process.env.TOVU_PAGE_SCREENSHOTS) await live.h.page.screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/zh-dark.png`});
  assert.equal((await live.h.call('update_settings', {patch: {theme: 'light'}})).ok, true);
  await live.h.page.waitForFunction(() => !document.documentElement.classList.contains('dark'));
  assert.equal(await dark(), false);
  if (process.env.TOVU_PAGE_SCREENSHOTS) await live.h.page.screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/zh-light.png`});
});

test('the page turns English when the service says so', async () => {
  assert.equal((await live.h.call('update_settings', {patch: {output_language: 'en'}})).ok, true);
  await live.h.page.locator('.page-title h1', {hasText: 'Queue'}).waitFor();
  assert.equal(await live.h.page.evaluate(() => document.documentElement.lang), 'en-US');
  assert.equal(await text('.nav-link[data-page="settings"]'), 'Settings');
  // A timed mute names its end in 24-hour form, whatever the browser's locale.
  const until = Date.now() + 30 * 60000;
  assert.equal((await live.h.call('update_settings', {patch: {muted: false, muted_until: until}})).ok, true);
  const end = new Intl.DateTimeFormat('en-US', {hour: '2-digit', minute: '2-digit', hourCycle: 'h23'}).format(until);
  await live.h.page.locator('.player-title', {hasText: `Muted until ${end}`}).waitFor();
  assert.equal((await live.h.call('update_settings', {patch: {muted_until: null}})).ok, true);
  await live.h.page.locator('.player-title', {hasText: 'Muted until'}).waitFor({state: 'detached'});
  if (process.env.TOVU_PAGE_SCREENSHOTS) {
    await live.h.page.screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/en-light.png`});
    const dark = await live.h.call('update_settings', {patch: {theme: 'dark'}});
    assert.equal(dark.ok, true, JSON.stringify(dark));
    await live.h.page.waitForFunction(() => document.documentElement.classList.contains('dark'));
    await live.h.page.screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/en-dark.png`});
  }
});
