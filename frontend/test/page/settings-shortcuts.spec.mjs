// The shortcut settings against a live service: recording, the refused
// press, the local conflict mark, clearing, the switch, and the service's
// conflicts, answered or recorded in the snapshot. This service runs without
// a display and so refuses every shortcut change (tested as such); the saves
// that succeed are recorded answers that keep what was sent.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, reread, until} from './harness.mjs';

const live = livePage();
const page = () => live.h.page;
const shortcuts = async () => (await live.h.call('get_snapshot')).value.settings.shortcuts;
const row = (id) => page().locator(`.shortcut-setting-row[data-action="${id}"]`);
const box = (id) => row(id).locator('.shortcut-box');
const saves = (from) => live.h.calls.slice(from).filter((c) => c.cmd === 'update_settings').map((c) => c.args.patch);
const open = async () => {
  await reread(live.h);
  await page().locator('.nav-link[data-page="history"]').click();
  await page().locator('.nav-link[data-page="settings"]').click();
  await page().locator('.settings-nav-entry[data-section="shortcuts"]').click();
  await page().locator('.shortcut-settings').waitFor();
};
const accepted = {};
const accepting = () => live.h.answerWith((cmd, args, reply) => {
  if (cmd === 'update_settings' && args.patch?.shortcuts) {
    Object.assign(accepted, args.patch.shortcuts);
    return {ok: true, value: {}};
  }
  if (cmd !== 'get_snapshot' || !reply.ok) return reply;
  const settings = reply.value.settings;
  return {...reply, value: {...reply.value, settings: {...settings, shortcuts: {...settings.shortcuts, ...accepted}}}};
});
const record = async (id, combination) => {
  await box(id).click();
  await box(id).locator('.shortcut-capture').waitFor();
  await page().keyboard.press(combination);
};

test('a combination needs Ctrl, Alt or Super, is saved in the modifier order and shown by the keys\' Linux names', async () => {
  await open();
  if (process.env.TOVU_PAGE_SCREENSHOTS) await page().screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/zh-settings-shortcuts.png`});
  accepting();
  const from = live.h.calls.length;
  await record('toggle_mute', 'Shift+M');
  await page().getByText('请使用 Ctrl、Alt 或 Super 加字母、数字、方向键或功能键。').waitFor();
  assert.equal(await box('toggle_mute').getAttribute('data-recording'), 'true');
  await page().keyboard.press('Shift');  // a bare modifier changes nothing
  assert.equal(await box('toggle_mute').getAttribute('data-recording'), 'true');
  await page().keyboard.press('Control+Shift+M');
  await until(async () => (await box('toggle_mute').innerText()) === 'Ctrl+Shift+M');
  assert.equal(await box('toggle_mute').getAttribute('aria-label'), '录入切换静音快捷键，当前 Ctrl + Shift + M');
  await record('replay_last', 'Meta+Alt+ArrowRight');
  await until(() => saves(from).length === 2);
  assert.deepEqual(saves(from), [{shortcuts: {toggle_mute: 'Control+Shift+M'}}, {shortcuts: {replay_last: 'Super+Alt+Right'}}]);
  await until(async () => (await box('replay_last').innerText()) === 'Super+Alt+→');
  live.h.answerWith(null);
});

test('a refusal that names no action is the section\'s error', async () => {
  await open();
  const before = await shortcuts();
  await record('toggle_mute', 'Control+Alt+J');
  await page().locator('.shortcut-settings .form-error').waitFor();
  assert.equal(await page().locator('.shortcut-conflict').count(), 0);
  assert.deepEqual(await shortcuts(), before);
});

test('another action\'s combination is marked in use and not sent; Escape and leaving stop recording', async () => {
  await open();
  const taken = (await shortcuts()).check_and_speak;
  const from = live.h.calls.length;
  await box('skip_current').click();
  await page().keyboard.press('Escape');
  assert.equal(await box('skip_current').getAttribute('data-recording'), 'false');
  await box('skip_current').click();
  await page().locator('.settings-nav').click({position: {x: 2, y: 2}});  // the field loses the focus
  assert.equal(await box('skip_current').getAttribute('data-recording'), 'false');
  await record('skip_current', taken);  // the service's text is also playwright's
  await row('skip_current').locator('.shortcut-conflict', {hasText: '已被占用'}).waitFor();
  assert.equal(await box('skip_current').getAttribute('data-conflict'), 'true');
  assert.deepEqual(saves(from), []);
  // A new recording clears the mark.
  await box('skip_current').click();
  assert.equal(await row('skip_current').locator('.shortcut-conflict').count(), 0);
  await page().keyboard.press('Escape');
});

test('clearing sends null and the switch turns the shortcuts off and on', async () => {
  accepting();
  await open();
  const from = live.h.calls.length;
  await row('toggle_pause').getByRole('button', {name: '清除暂停或继续播报快捷键'}).click();
  await row('toggle_pause').locator('.shortcut-empty-idle', {hasText: '未设置'}).waitFor();
  const toggle = page().getByRole('switch', {name: '全局快捷键'});
  await toggle.click();
  await page().getByText('全局快捷键已停用，仍可修改组合键。').waitFor();
  assert.equal(await page().locator('.shortcut-settings-grid').getAttribute('data-enabled'), 'false');
  await toggle.click();
  await page().getByText('点击后按组合键，需包含 Ctrl、Alt 或 Super。按 Esc 取消。').waitFor();
  assert.deepEqual(saves(from), [{shortcuts: {toggle_pause: null}}, {shortcuts: {enabled: false}}, {shortcuts: {enabled: true}}]);
  live.h.answerWith(null);
});

test('the service\'s conflicts mark the action they name', async () => {
  await open();
  // Answered: saving one row names another.
  live.h.answerWith((cmd, args, reply) => (cmd === 'update_settings' && args.patch?.shortcuts
    ? {ok: false, error: 'action_failed: shortcut_conflict_toggle_mute'} : reply));
  try {
    await record('check_and_speak', 'Control+Alt+K');
    await row('toggle_mute').locator('.shortcut-conflict').waitFor();
    assert.equal(await row('check_and_speak').locator('.shortcut-conflict').count(), 0);
  } finally {
    live.h.answerWith(null);
  }
  // Recorded in the snapshot: a named conflict, then another error.
  const cases = [
    ['shortcut_conflict_replay_last', 'replay_last', null],
    ['registration failed', null, '无法启用全局快捷键，请重新打开开关。'],
  ];
  try {
    for (const [recorded, action, message] of cases) {
      live.h.answerWith((cmd, args, reply) => (cmd === 'get_snapshot' && reply.ok
        ? {...reply, value: {...reply.value, shortcut_error: recorded}} : reply));
      await open();
      assert.equal(await page().locator('.shortcut-conflict').count(), action ? 1 : 0);
      if (action) await row(action).locator('.shortcut-conflict').waitFor();
      assert.equal(await page().locator('.shortcut-settings .form-error').count(), message ? 1 : 0);
      if (message) assert.equal(await page().locator('.shortcut-settings .form-error').innerText(), message);
    }
  } finally {
    live.h.answerWith(null);
  }
  assert.ok('shortcut_error' in (await live.h.call('get_snapshot')).value);
});
