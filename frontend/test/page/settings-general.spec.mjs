// The settings page and its general section against a live service: the
// sections, the leave guard of an unsaved salutation, the app language with
// a failed save, the appearance by configuration or locally, the switches.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, reread, until} from './harness.mjs';

const live = livePage();
const page = () => live.h.page;
const settings = async () => (await live.h.call('get_snapshot')).value.settings;
const current = () => page().locator('.settings-nav-entry[aria-current="page"]').getAttribute('data-section');
const section = (id) => page().locator(`.settings-nav-entry[data-section="${id}"]`).click();
const openSettings = async () => {
  await page().locator('.nav-link[data-page="settings"]').click();
  await page().locator('.general-preferences').waitFor();
};
const salutation = () => page().getByLabel('称呼', {exact: true});
const dialog = () => page().locator('dialog.confirmation-dialog[open]');
const shoot = (name) => (process.env.TOVU_PAGE_SCREENSHOTS
  ? page().screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/${name}.png`}) : null);

test('the sections are listed in order and the current one is marked', async () => {
  await openSettings();
  const ids = await page().locator('.settings-nav-entry').evaluateAll((entries) => entries.map((e) => e.dataset.section));
  assert.deepEqual(ids, ['general', 'voice', 'summary', 'presence', 'quiet', 'shortcuts', 'privacy', 'projects']);
  assert.equal(await page().locator('.settings-nav').getAttribute('aria-label'), '设置分类');
  assert.equal(await current(), 'general');
  await shoot('zh-settings-general');
  await section('quiet');
  assert.equal(await current(), 'quiet');
  assert.equal(await page().locator('.settings-content').getAttribute('data-section'), 'quiet');
  await section('general');
  assert.equal(await page().locator('.settings-content').getAttribute('aria-label'), '设置内容');
});

test('an unsaved salutation holds the section switch and the page change until discarded', async () => {
  await openSettings();
  const saved = (await settings()).salutation;
  await salutation().fill(`${saved}  `);  // the same once trimmed: nothing to lose
  await section('voice');
  assert.equal(await current(), 'voice');
  await section('general');
  await salutation().fill('老师');
  for (const leave of [() => section('privacy'), () => page().locator('.nav-link[data-page="history"]').click()]) {
    await leave();
    await dialog().waitFor();
    assert.match(await dialog().innerText(), /离开后，未保存的称呼将丢失。/);
    await dialog().getByRole('button', {name: '继续编辑'}).click();
    assert.equal(await current(), 'general');
    assert.equal(await salutation().inputValue(), '老师');
  }
  await section('privacy');
  await dialog().getByRole('button', {name: '放弃更改'}).click();
  assert.equal(await current(), 'privacy');
  await section('general');
  assert.equal(await salutation().inputValue(), saved);
  assert.equal((await settings()).salutation, saved);
});

test('a salutation is saved trimmed, at most 40 characters', async () => {
  await openSettings();
  assert.equal(await salutation().getAttribute('maxlength'), '40');
  await salutation().fill('  老师  ');
  await page().getByRole('button', {name: '保存称呼'}).click();
  await page().locator('.feedback-toast', {hasText: '称呼已保存'}).waitFor();
  assert.equal((await settings()).salutation, '老师');
  assert.equal(await salutation().inputValue(), '老师');
  await section('voice');  // nothing unsaved: no question
  assert.equal(await current(), 'voice');
});

test('a failed language save stays on screen until retried or discarded', async () => {
  await openSettings();
  const english = page().getByRole('radio', {name: 'English'});
  // The page is told the save failed; its snapshots keep the language it had
  // (the service behind it did save).
  live.h.answerWith((cmd, args, reply) => {
    if (cmd === 'update_settings' && args.patch?.output_language) return {ok: false, error: 'action_failed: disk full'};
    if (cmd !== 'get_snapshot' || !reply.ok) return reply;
    return {...reply, value: {...reply.value, settings: {...reply.value.settings, output_language: 'zh'}}};
  });
  const failures = live.h.calls.length;
  try {
    await english.click();
    await page().locator('.voice-save-error').waitFor();
    assert.match(await page().locator('.voice-save-error').innerText(), /^语言未保存：.*disk full/);
    assert.equal(await english.getAttribute('aria-checked'), 'true');
    // Discarding shows the saved language again.
    await page().getByRole('button', {name: '放弃未保存的更改'}).click();
    assert.equal(await page().getByRole('radio', {name: '中文'}).getAttribute('aria-checked'), 'true');
    assert.equal(await page().locator('.voice-save-error').count(), 0);
    await english.click();
    await page().locator('.voice-save-error').waitFor();
  } finally {
    live.h.answerWith(null);
  }
  // Each attempt sent only the language.
  const sent = live.h.calls.slice(failures).filter((c) => c.cmd === 'update_settings').map((c) => c.args.patch);
  assert.deepEqual(sent, [{output_language: 'en'}, {output_language: 'en'}]);
  // The service back on the language the page was shown, and the page's
  // next snapshot read, before the retry.
  const reads = live.h.calls.length;
  assert.ok((await live.h.saveSettings({output_language: 'zh'})).ok);
  await until(() => live.h.calls.slice(reads).some((c) => c.cmd === 'get_snapshot' && c.reply?.ok));
  await page().getByRole('button', {name: '重试'}).click();
  // The page follows the saved language.
  await page().locator('.page-title h1', {hasText: 'Settings'}).waitFor();
  assert.equal((await settings()).output_language, 'en');
  await shoot('en-settings-general');
  assert.equal(await page().locator('.voice-save-error').count(), 0);
  await page().getByRole('radio', {name: '中文'}).click();
  await page().locator('.page-title h1', {hasText: '设置'}).waitFor();
  assert.equal((await settings()).output_language, 'zh');
});

test('the appearance is saved with a configuration file, else kept by the page', async () => {
  await openSettings();
  const configured = Boolean((await live.h.call('get_snapshot')).value.configuration);
  const dark = () => page().evaluate(() => document.documentElement.classList.contains('dark'));
  await page().getByRole('radio', {name: '深色'}).click();
  await until(dark);
  if (configured) await until(async () => (await settings()).theme === 'dark');
  else assert.equal(await page().evaluate(() => localStorage.getItem('tovu-theme')), 'dark');
  // The other way, on the recorded answer of the other kind of service.
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_snapshot' && reply.ok
    ? {...reply, value: {...reply.value, configuration: configured ? undefined : {path: '/tmp/tovu.toml'}}} : reply));
  try {
    await reread(live.h);
    await page().locator('.nav-link[data-page="history"]').click();
    await openSettings();
    const before = live.h.calls.length;
    await page().getByRole('radio', {name: '浅色'}).click();
    await until(async () => !(await dark()));
    const saves = live.h.calls.slice(before).filter((c) => c.cmd === 'update_settings').map((c) => c.args.patch);
    assert.deepEqual(saves, configured ? [] : [{theme: 'light'}]);
  } finally {
    live.h.answerWith(null);
  }
});

test('start at login is saved; the Dock switch shows on macos only', async () => {
  await openSettings();
  assert.equal(await page().getByRole('switch', {name: '在 Dock 中显示'}).count(), 0);
  const autostart = page().getByRole('switch', {name: '登录时启动'});
  const was = (await settings()).autostart === true;
  const before = live.h.calls.length;
  await autostart.click();
  await until(() => live.h.calls.slice(before).some((c) => c.cmd === 'update_settings' && c.reply));
  const save = live.h.calls.slice(before).find((c) => c.cmd === 'update_settings');
  assert.deepEqual(save.args.patch, {autostart: !was});
  // Saved or refused, the switch shows what the service holds.
  const held = (await settings()).autostart === true;
  assert.equal(held, save.reply.ok ? !was : was);
  await until(async () => (await autostart.getAttribute('aria-checked')) === String(held));
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_snapshot' && reply.ok
    ? {...reply, value: {...reply.value, capabilities: {...reply.value.capabilities, platform: 'macos'}}} : reply));
  try {
    await reread(live.h);
    await page().locator('.nav-link[data-page="history"]').click();
    await openSettings();
    const dock = page().getByRole('switch', {name: '在 Dock 中显示'});
    const shown = (await dock.getAttribute('aria-checked')) === 'true';
    await dock.click();
    await until(async () => (await settings()).show_in_dock === !shown);
  } finally {
    live.h.answerWith(null);
  }
});

test('the setup guide opens from the general section', async () => {
  await openSettings();
  await page().getByRole('button', {name: '打开配置引导'}).click();
  await page().locator('.setup-window').waitFor();
  assert.equal(await page().evaluate(() => sessionStorage.getItem('tovu-guide-open')), '1');
  await page().getByRole('button', {name: '返回应用'}).click();
  await page().locator('.settings-layout').waitFor();
});

// Two windows of the page, each with the general section it opened before
// the other saved: whichever saves second, from its older form, is refused
// in the page's words and keeps what was typed, though its window has read
// the newer settings meanwhile; the first one's name stays.
test('a name saved in one window is not overwritten from an older form in another, in either order', async () => {
  const other = await live.h.window();
  const conflict = '配置已在其他窗口或命令中更新。请重新打开编辑项后核对再保存，当前草稿仍保留。';
  const open = async (p) => {
    await p.reload();
    await p.locator('.nav-link[data-page="settings"]').click();
    await p.locator('.general-preferences').waitFor();
  };
  const name = (p) => p.getByLabel('称呼', {exact: true});
  try {
    for (const [first, second, kept, refused] of [[other, page(), 'Pim', 'Kim'], [page(), other, 'Lin', 'Mo']]) {
      await open(first);
      await open(second);
      await name(first).fill(kept);
      await first.getByRole('button', {name: '保存称呼'}).click();
      await first.locator('.feedback-toast', {hasText: '称呼已保存'}).waitFor();
      await until(() => live.h.calls.some((c) => c.window === second && c.cmd === 'get_snapshot'
        && c.reply?.value?.settings?.salutation === kept));
      await name(second).fill(refused);
      await second.getByRole('button', {name: '保存称呼'}).click();
      await second.locator('.feedback-toast[data-error="true"]', {hasText: conflict}).waitFor();
      assert.equal(await name(second).inputValue(), refused);
      assert.equal((await settings()).salutation, kept);
    }
  } finally {
    await other.close();
    await page().reload();
    await page().locator('.app-shell').waitFor();
  }
});
