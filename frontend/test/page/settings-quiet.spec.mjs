// The interruption settings against a live service: the temporary mute by
// the page's clock, the switches, quiet hours, the ICS subscription (on the
// loopback calendar fake) saved, refused when its link answers no calendar,
// kept from an older form in another window, cleared (and fixed by the
// environment, on a recorded snapshot), the merge window's bounds.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, reread, start, until} from './harness.mjs';

const live = livePage({fakes: ['calendar']});
const page = () => live.h.page;
const snapshot = async () => (await live.h.call('get_snapshot')).value;
const settings = async () => (await snapshot()).settings;
const open = async () => {
  await reread(live.h);
  await page().locator('.nav-link[data-page="history"]').click();
  await page().locator('.nav-link[data-page="settings"]').click();
  await page().locator('.settings-nav-entry[data-section="quiet"]').click();
  await page().locator('.quiet-settings').waitFor();
};
const toast = (text) => page().locator('.feedback-toast', {hasText: text}).waitFor();

test('"直到今天结束" at 23:30 mutes until the coming midnight and can be cancelled', async () => {
  // 23:30 today in the browser's time zone.
  const at = await page().evaluate(() => { const d = new Date(); d.setHours(23, 30, 0, 0); return d.getTime(); });
  await page().clock.setFixedTime(at);
  await open();
  if (process.env.TOVU_PAGE_SCREENSHOTS) await page().screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/zh-settings-quiet.png`});
  await page().getByRole('button', {name: '直到今天结束'}).click();
  await toast('已临时静音至今天结束');
  const saved = await settings();
  assert.equal(saved.muted_until - at, 30 * 60000);
  assert.equal(saved.muted, false);
  await page().getByText('暂缓至 00:00').waitFor();
  await page().getByRole('button', {name: '取消临时静音'}).click();
  await toast('已取消临时静音');
  assert.equal((await settings()).muted_until, null);
  await page().getByRole('button', {name: '30 分钟'}).click();
  await toast('已临时静音 30 分钟');
  assert.equal((await settings()).muted_until - at, 1800000);
  await page().getByRole('button', {name: '取消临时静音'}).click();
  await toast('已取消临时静音');
});

test('mute and each switch save their own key; quiet hours are saved as a pair', async () => {
  await open();
  const mute = page().getByRole('switch', {name: '静音', exact: true});
  await mute.click();
  await until(async () => (await settings()).muted === true);
  await mute.click();
  await until(async () => (await settings()).muted === false);
  const cases = [['会议期间暂缓播报', 'pause_during_meetings'], ['摄像头被其他应用占用时暂缓播报', 'pause_during_camera'],
    ['定时勿扰', 'quiet_schedule_enabled']];
  for (const [label, key] of cases) {
    const was = (await settings())[key];
    await page().getByRole('switch', {name: label}).click();
    await until(async () => (await settings())[key] === !was);
  }
  // Not on this platform.
  assert.equal(await page().getByRole('switch', {name: '跟随系统专注模式'}).count(), 0);
  if (!(await settings()).quiet_schedule_enabled) await page().getByRole('switch', {name: '定时勿扰'}).click();
  await page().getByLabel('勿扰开始').fill('22:15');
  await page().getByLabel('勿扰结束').fill('06:45');
  await page().getByRole('button', {name: '保存勿扰时段'}).click();
  await toast('勿扰时段已保存');
  const saved = await settings();
  assert.deepEqual([saved.quiet_start, saved.quiet_end], ['22:15', '06:45']);
});

// "Save quiet hours" stands inactive while the times are the saved ones:
// drawn as unavailable, pressing it sends nothing; a change makes it
// active, and after its save it is inactive again with the focus still on
// it, in either language.
test('"保存勿扰时段" is inactive until a time changes, and keeps the focus after its save', async () => {
  for (const [lang, name, startLabel] of [['zh', '保存勿扰时段', '勿扰开始'], ['en', 'Save quiet hours', 'Quiet hours start']]) {
    assert.equal((await live.h.saveSettings({output_language: lang, quiet_schedule_enabled: true, quiet_start: '22:00',
      quiet_end: '07:00'})).ok, true);
    await open();
    const save = page().getByRole('button', {name});
    const inactive = async () => (await save.getAttribute('aria-disabled')) === 'true';
    await page().getByLabel(startLabel).waitFor();
    assert.equal(await inactive(), true, `${lang}: nothing changed`);
    const look = await save.evaluate((button) => getComputedStyle(button).backgroundColor);
    const from = live.h.calls.length;
    await save.click({force: true});
    await page().getByLabel(startLabel).press('Enter');
    await page().waitForTimeout(200);
    assert.equal(live.h.calls.slice(from).some((c) => c.cmd === 'update_settings'), false, `${lang}: an inactive save sends nothing`);
    await page().getByLabel(startLabel).fill('21:30');
    assert.equal(await inactive(), false, `${lang}: a time changed`);
    assert.notEqual(await save.evaluate((button) => getComputedStyle(button).backgroundColor), look, `${lang}: drawn active`);
    await save.focus();
    await page().keyboard.press('Enter');
    await until(async () => (await settings()).quiet_start === '21:30');
    await until(inactive);
    assert.equal(await save.evaluate((button) => document.activeElement === button), true, `${lang}: the focus stays`);
  }
  assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
});

// Quiet hours are written as the page writes a time of day, in 24-hour
// form in either language, whatever the browser's own locale.
test('quiet hours read as the page writes a time', async () => {
  for (const [lang, label, shown] of [['en', 'Quiet hours start', '22:15'], ['zh', '勿扰开始', '22:15']]) {
    assert.equal((await live.h.saveSettings({output_language: lang, quiet_start: '22:15'})).ok, true);
    await page().waitForFunction((l) => document.documentElement.lang === (l === 'en' ? 'en-US' : 'zh-CN'), lang);
    await open();
    assert.equal(await page().getByLabel(label).inputValue(), shown, lang);
  }
});

// A change event's refresh that overtakes the action's own keeps the switch
// pending until it has drawn: the switch is never offered in its old state
// (a second click would then send the same value again).
test('a switch stays pending until the refresh that overtook its own has drawn', async () => {
  await open();
  const mute = page().getByRole('switch', {name: '静音', exact: true});
  // While its save runs the switch takes no press but keeps the focus.
  const busy = async () => (await mute.getAttribute('aria-disabled')) === 'true';
  assert.equal(await mute.getAttribute('aria-checked'), 'false');
  let seen = 0;
  let ownCall = -1;
  let releaseOwn;
  let releaseEvent;
  const own = new Promise((resolve) => { releaseOwn = resolve; });
  const event = new Promise((resolve) => { releaseEvent = resolve; });
  live.h.holdEvents(true);
  live.h.answerInstead(async (cmd) => {
    if (cmd !== 'get_snapshot') return undefined;
    seen += 1;
    if (seen === 1) {
      ownCall = live.h.calls.length - 1;
      await own;
    }
    else if (seen === 2) await event;
    return undefined;
  });
  try {
    await mute.click();
    await until(() => seen === 1);
    await live.h.emit('tovu:changed', {resource: 'runtime'});
    await until(() => seen === 2);
    releaseOwn();
    await until(() => live.h.calls[ownCall].reply !== null);
    let stale = false;
    for (let i = 0; i < 20 && !stale; i += 1) {
      await page().evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
      stale = !(await busy()) && (await mute.getAttribute('aria-checked')) === 'false';
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
    assert.equal(stale, false);
    releaseEvent();
    await until(async () => !(await busy()) && (await mute.getAttribute('aria-checked')) === 'true');
  } finally {
    releaseOwn();
    releaseEvent();
    live.h.answerInstead(null);
    live.h.holdEvents(false);
  }
  await mute.click();
  await until(async () => (await settings()).muted === false);
});

test('the ICS address is saved as a secret, shown by its host and cleared', async () => {
  await open();
  await page().locator('.calendar-link').click();
  const sheet = page().locator('dialog.info-sheet[open]');
  await sheet.getByRole('switch', {name: '读取系统日历'}).click();
  await until(async () => (await settings()).calendar_enabled === true);
  const field = sheet.getByLabel('附加 ICS 日历订阅链接（选填）');
  assert.equal(await field.getAttribute('type'), 'password');
  assert.equal(await sheet.getByRole('button', {name: '保存日历订阅'}).isDisabled(), true);
  await field.fill(`  ${live.h.fakes.calendar}/calendar.ics  `);
  await sheet.getByRole('button', {name: '保存日历订阅'}).click();
  await toast('日历订阅已保存');
  assert.equal(await field.inputValue(), '');
  const after = await snapshot();
  assert.equal(after.secret_status.calendar_ics, true);
  assert.equal(after.calendar_ics_host, '127.0.0.1');
  await until(async () => (await field.getAttribute('placeholder')) === '已配置（127.0.0.1），输入新链接以替换');
  // A link that answers a web page is refused with why, above the sheet;
  // the link typed stays in the field and the one saved stays in force.
  const revision = after.secret_revisions.calendar_ics;
  await field.fill(`${live.h.fakes.calendar}/shared/team`);
  await sheet.getByRole('button', {name: '保存日历订阅'}).click();
  const refusal = page().locator('.feedback-toast[data-error="true"]',
    {hasText: '这个链接返回的不是日历（ICS），链接未保存。请粘贴日历服务提供的 ICS 直链。'});
  await refusal.waitFor();
  assert.equal(await refusal.evaluate((toast) => toast.closest('dialog') !== null), true);
  assert.equal(await field.inputValue(), `${live.h.fakes.calendar}/shared/team`);
  assert.equal((await snapshot()).secret_revisions.calendar_ics, revision);
  await field.fill('');
  await sheet.getByRole('button', {name: '清除订阅'}).click();
  await toast('日历订阅已清除');
  assert.equal((await snapshot()).secret_status.calendar_ics, false);
  // Closing with an address typed asks first.
  await field.fill('webcal://x.example/y');
  await sheet.getByRole('button', {name: '关闭'}).first().click();
  await sheet.locator('dialog.confirmation-dialog[open]').getByRole('button', {name: '放弃更改'}).click();
  await until(async () => (await page().locator('dialog.info-sheet[open]').count()) === 0);
});

// Two windows, each with the calendar sheet open and a link typed before
// the other saved one: whichever saves second is refused in the page's
// words and keeps what was typed; the first one's link stays in force.
test('a calendar link is not replaced from an older form in another window, in either order', async () => {
  const other = await live.h.window();
  const conflict = '配置已在其他窗口或命令中更新。请重新打开编辑项后核对再保存，当前草稿仍保留。';
  const sheetOf = async (p) => {
    await p.reload();
    await p.locator('.nav-link[data-page="settings"]').click();
    await p.locator('.settings-nav-entry[data-section="quiet"]').click();
    await p.locator('.calendar-link').click();
    const sheet = p.locator('dialog.info-sheet[open]');
    await sheet.getByLabel('附加 ICS 日历订阅链接（选填）').waitFor();
    return sheet;
  };
  const field = (sheet) => sheet.getByLabel('附加 ICS 日历订阅链接（选填）');
  try {
    if (!(await settings()).calendar_enabled) assert.equal((await live.h.saveSettings({calendar_enabled: true})).ok, true);
    for (const [first, second] of [[other, page()], [page(), other]]) {
      const [firstSheet, secondSheet] = [await sheetOf(first), await sheetOf(second)];
      const mine = `${live.h.fakes.calendar}/${first === other ? 'other' : 'page'}.ics`;
      await field(secondSheet).fill(`${live.h.fakes.calendar}/late.ics`);
      const before = (await snapshot()).secret_revisions.calendar_ics ?? 0;
      await field(firstSheet).fill(mine);
      await firstSheet.getByRole('button', {name: '保存日历订阅'}).click();
      await first.locator('.feedback-toast', {hasText: '日历订阅已保存'}).waitFor();
      await until(() => live.h.calls.some((c) => c.window === second && c.cmd === 'get_snapshot'
        && (c.reply?.value?.secret_revisions?.calendar_ics ?? 0) > before));
      const saved = (await snapshot()).secret_revisions.calendar_ics;
      await secondSheet.getByRole('button', {name: '保存日历订阅'}).click();
      await second.locator('.feedback-toast[data-error="true"]', {hasText: conflict}).waitFor();
      assert.equal(await field(secondSheet).inputValue(), `${live.h.fakes.calendar}/late.ics`);
      assert.equal((await snapshot()).secret_revisions.calendar_ics, saved);
    }
  } finally {
    await other.close();
    await page().reload();
    await page().locator('.app-shell').waitFor();
  }
});

test('an address from the environment disables the field and offers no clearing', async () => {
  const live7 = await snapshot();
  assert.ok('secret_origins' in live7 && 'secret_status' in live7 && 'calendar_ics_host' in live7);
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_snapshot' && reply.ok ? {...reply, value: {...reply.value,
    settings: {...reply.value.settings, calendar_enabled: true},
    secret_status: {...reply.value.secret_status, calendar_ics: true},
    secret_origins: {...reply.value.secret_origins, calendar_ics: 'process_env'}, calendar_ics_host: 'env.example'}} : reply));
  try {
    await open();
    await page().locator('.calendar-link').click();
    const sheet = page().locator('dialog.info-sheet[open]');
    const field = sheet.getByLabel('附加 ICS 日历订阅链接（选填）');
    assert.equal(await field.isDisabled(), true);
    await sheet.getByText('此日历订阅链接由环境变量 TOVU_CALENDAR_ICS_URL 提供。').waitFor();
    assert.equal(await sheet.getByRole('button', {name: '清除订阅'}).count(), 0);
    await sheet.getByRole('button', {name: '关闭'}).first().click();
  } finally {
    live.h.answerWith(null);
  }
});

test('the merge window accepts 0 and refuses 61', async () => {
  await open();
  await page().locator('.merge-window summary').click();
  const field = page().getByLabel('普通消息合并等待（秒）');
  const from = live.h.calls.length;
  await field.fill('61');
  await page().getByRole('button', {name: '保存合并等待时间'}).click();
  assert.equal(await field.evaluate((input) => input.validity.rangeOverflow), true);
  await field.fill('0');
  await page().getByRole('button', {name: '保存合并等待时间'}).click();
  await until(async () => (await settings()).merge_window_seconds === 0);
  const sent = live.h.calls.slice(from).filter((c) => c.cmd === 'update_settings').map((c) => c.args.patch);
  assert.deepEqual(sent, [{merge_window_seconds: 0}]);
  await page().locator('.merge-window summary', {hasText: '0 秒'}).waitFor();
});

test('a service run with TOVU_CALENDAR_ICS_URL fixes the field to its address', async () => {
  const fixed = await start({env: {TOVU_CALENDAR_ICS_URL: 'https://calendar.example.org/team/feed.ics'}});
  try {
    assert.equal((await fixed.saveSettings({calendar_enabled: true})).ok, true);
    await fixed.open();
    const snapshot = (await fixed.call('get_snapshot')).value;
    assert.equal(snapshot.secret_origins.calendar_ics, 'process_env');
    await fixed.page.locator('.nav-link[data-page="settings"]').click();
    await fixed.page.locator('.settings-nav-entry[data-section="quiet"]').click();
    await fixed.page.locator('.calendar-link').click();
    const sheet = fixed.page.locator('dialog.info-sheet[open]');
    assert.equal(await sheet.getByLabel('附加 ICS 日历订阅链接（选填）').isDisabled(), true);
    await sheet.getByText('此日历订阅链接由环境变量 TOVU_CALENDAR_ICS_URL 提供。').waitFor();
    assert.equal(await sheet.getByRole('button', {name: '清除订阅'}).count(), 0);
  } finally {
    await fixed.stop();
  }
});
