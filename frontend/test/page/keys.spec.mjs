// The page by the keyboard alone: Tab goes round every page on controls
// that show their focus, and a list of messages or applications is one Tab
// stop whose rows the arrow keys, Home and End reach and Enter opens.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, until} from './harness.mjs';

const live = livePage();
const SHOTS = process.env.TOVU_PAGE_SCREENSHOTS;
const shot = async (name) => { if (SHOTS) await live.h.page.screenshot({path: `${SHOTS}/${name}.png`}); };
const made = [];

// The focused element as a test reads it: what it is, whether it is a
// control, whether it lies in the window and draws a focus ring.
const focused = () => live.h.page.evaluate(() => {
  const el = document.activeElement;
  if (!el || el === document.body || el === document.documentElement) return {name: 'the document', control: false, shown: false, ring: false};
  const box = el.getBoundingClientRect();
  const style = getComputedStyle(el);
  const control = el.matches('a[href], button, input, select, textarea, summary, [role="button"], [role="tab"], [role="radio"], ' +
    '[role="option"], [role="checkbox"], [role="switch"], [role="link"], [role="menuitemradio"], [role="spinbutton"]') ||
    Boolean(el.getAttribute('aria-describedby') || el.title);
  return {
    name: `${el.tagName.toLowerCase()}.${[...el.classList].join('.')} "${(el.getAttribute('aria-label') || el.textContent).trim().slice(0, 30)}"`,
    control,
    shown: box.width > 0 && box.height > 0 && box.bottom > 0 && box.right > 0 && box.top < innerHeight && box.left < innerWidth,
    ring: (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) || style.boxShadow !== 'none',
    row: el.dataset.row ?? null,
  };
});

async function go(pageId) {
  const {page} = live.h;
  await page.locator(`.nav-link[data-page="${pageId}"]`).click();
  await page.locator(`.nav-link[data-page="${pageId}"][aria-current="page"]`).waitFor();
}

// 19 messages in the history, newest first, and one in the queue; made once.
let seeded = null;
const seed = () => (seeded ??= (async () => {
  live.h.holdEvents(true);
  for (let i = 1; i <= 19; i += 1) {
    const job = await live.h.call('submit_speech', {text: `第 ${i} 次构建已通过全部检查，可以发布。`});
    assert.equal(job.ok, true, JSON.stringify(job));
    assert.equal((await live.h.call('job_action', {id: job.value.id, action: 'skip'})).ok, true);
    made.push(job.value.id);
  }
  assert.equal((await live.h.call('submit_speech', {text: '提醒：下午三点评审新版本的界面'})).ok, true);
  live.h.holdEvents(false);
  await live.h.emit('tovu:changed', {resource: 'jobs'});
})());
test.beforeEach(() => seed());

test('Tab goes round every page on controls that show their focus, and never onto the document', async () => {
  const {page} = live.h;
  for (const pageId of ['workbench', 'inbox', 'history', 'connections', 'reminders', 'automations', 'settings']) {
    await go(pageId);
    if (pageId === 'history') await page.locator('.message-row-wrapper').nth(18).waitFor();
    await page.locator('.nav-link[aria-current="page"]').focus();
    const first = await focused();
    const seen = [];
    for (let press = 0; press < 150; press += 1) {
      await page.keyboard.press('Tab');
      const now = await focused();
      if (now.name === first.name && seen.length > 0) break;
      seen.push(now);
    }
    const wrong = seen.filter((stop) => !stop.control || !stop.shown || !stop.ring).map((stop) => stop.name);
    assert.deepEqual(wrong, [], `${pageId}: stops that focus nothing a user sees or can use`);
    assert.ok(seen.length > 5 && seen.length < 150, `${pageId}: Tab comes round (${seen.length} stops)`);
    if (pageId === 'history') assert.equal(seen.filter((stop) => stop.row).length, 1, 'the history list is one stop');
  }
});

// WebKitGTK names the key of Shift+Tab "Unidentified" (its code is Tab's):
// the press as the desktop window sends it, to the focused element.
const webkitShiftTab = () => live.h.page.evaluate(() => {
  const init = {key: 'Unidentified', code: 'Tab', shiftKey: true, bubbles: true, cancelable: true};
  const pressed = document.activeElement.dispatchEvent(new KeyboardEvent('keydown', init));
  return !pressed;  // the page took it
});

// The speak dialog and the notification editor: Tab and Shift+Tab go round
// their controls, never onto the dialog itself or a stop that shows
// nothing, and so does Shift+Tab as the desktop window sends it.
for (const [name, open, first, close] of [
  ['the speak dialog', async (page) => {
    await go('inbox');
    await page.getByRole('button', {name: '说一句话'}).click();
    const dialog = page.locator('dialog.speak-dialog[open]');
    await dialog.waitFor();
    await dialog.getByLabel('播报内容').fill('下午三点开会');
    return dialog;
  }, (dialog) => dialog.getByLabel('播报内容'), (dialog) => dialog.getByRole('button', {name: '取消'})],
  ['the notification editor', async (page) => {
    await go('connections');
    await page.getByRole('tab', {name: '系统通知'}).click();
    await page.locator('.connections-page .tab-panel:visible').getByRole('button', {name: '添加'}).first().click();
    const dialog = page.locator('dialog.mail-source-dialog[open]');
    await dialog.waitFor();
    return dialog;
  }, (dialog) => dialog.getByRole('tab').first(), (dialog) => dialog.getByRole('button', {name: '取消'})],
]) {
  test(`in ${name} Tab goes round its own controls, both ways, also Shift+Tab as the desktop window sends it`, async () => {
    const {page} = live.h;
    const dialog = await open(page);
    const inside = () => page.evaluate(() => {
      const el = document.activeElement;
      return Boolean(el?.closest('dialog[open]')) && el.tagName !== 'DIALOG';
    });
    for (const key of ['Tab', 'Shift+Tab']) {
      const names = [];
      for (let press = 0; press < 30; press += 1) {
        await page.keyboard.press(key);
        const now = await focused();
        assert.equal(await inside(), true, `${key} ${press + 1}: on a control inside the dialog (${now.name})`);
        assert.ok(now.control && now.shown, `${key} ${press + 1}: ${now.name} is a control in sight`);
        names.push(now.name);
        if (new Set(names).size < names.length) break;
      }
      assert.ok(new Set(names).size < names.length, `${key} comes round: ${names.join(', ')}`);
    }
    // From the first control Shift+Tab goes to the last one at once.
    await first(dialog).focus();
    const stops = await dialog.evaluate((el) => [...el.querySelectorAll('button, textarea, input, [tabindex="0"]')]
      .filter((c) => !c.disabled && c.getClientRects().length > 0 && c.tabIndex >= 0).length);
    assert.ok(stops > 1);
    assert.equal(await webkitShiftTab(), true, 'the page takes the press');
    const last = await focused();
    assert.equal(await inside(), true, last.name);
    await page.keyboard.press('Tab');
    assert.equal(await first(dialog).evaluate((el) => el === document.activeElement), true, `${last.name} is the last stop`);
    await close(dialog).click();
    const discard = page.getByRole('button', {name: '放弃更改'});
    if (await discard.count()) await discard.click();
    await dialog.waitFor({state: 'detached'});
  });
}

// Presses of Tab from the list's stop to the detail's first control.
async function pressesToDetail() {
  const {page} = live.h;
  for (let presses = 1; presses <= 40; presses += 1) {
    await page.keyboard.press('Tab');
    if (await page.evaluate(() => Boolean(document.activeElement?.closest('.desktop-detail')))) return presses;
  }
  return Infinity;
}

const rowOf = (n) => live.h.page.locator('.message-row-wrapper').nth(n);

for (const [width, height] of [[1100, 760], [1000, 680]]) {
  test(`at ${width}×${height} the history list is one Tab stop: arrows, Home and End move, Enter opens`, async () => {
    const {page} = live.h;
    await page.setViewportSize({width, height});
    const narrow = width <= 1000;
    try {
      await go('history');
      await rowOf(18).waitFor();
      await page.locator('#search-history').focus();
      await page.keyboard.press('Tab');  // 批量选择
      await page.keyboard.press('Tab');
      assert.equal((await focused()).row, made[18], 'Tab reaches the newest row');
      assert.equal(await page.locator('.message-list [data-row][tabindex="0"]').count(), 1);
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowDown');
      assert.equal((await focused()).row, made[16]);
      assert.equal((await focused()).ring, true, 'the row shows its focus');
      await page.keyboard.press('End');
      assert.equal((await focused()).row, made[0]);
      assert.equal((await focused()).shown, true, 'the last row is scrolled into view');
      await page.keyboard.press('ArrowDown');
      assert.equal((await focused()).row, made[0], 'Down stays on the last row');
      await page.keyboard.press('Home');
      await page.keyboard.press('ArrowUp');
      assert.equal((await focused()).row, made[18], 'Up stays on the first row');
      await page.keyboard.press('ArrowDown');
      await shot(`keys-history-row-${width}`);
      await page.keyboard.press('Enter');
      const title = page.locator('.message-detail-title', {hasText: '第 18 次构建'});
      await title.waitFor();
      if (narrow) {
        // The sheet opens on its title; closing it brings the focus back to the row.
        await page.locator('dialog.info-sheet[open]').waitFor();
        await shot(`keys-history-sheet-${width}`);
        await page.keyboard.press('Escape');
        await until(async () => (await focused()).row === made[17]);
      } else {
        assert.equal(await rowOf(1).getAttribute('data-current'), 'true');
        await page.locator(`.message-row-wrapper[data-job="${made[17]}"] .message-row`).focus();
        assert.equal(await pressesToDetail(), 1, 'one press from the list to the detail');
        await shot(`keys-history-detail-${width}`);
        // Shift+Tab comes back to the row the list left from.
        await page.keyboard.press('Shift+Tab');
        assert.equal((await focused()).row, made[17]);
      }
    } finally {
      await page.setViewportSize({width: 1100, height: 760});
    }
  });
}

test('in selection mode the list is one stop of checkboxes: Space selects, Enter opens', async () => {
  const {page} = live.h;
  await go('history');
  await page.getByRole('button', {name: '批量选择'}).click();
  await page.locator('.message-row-select').first().waitFor();
  await page.locator('.message-row-select').first().focus();
  assert.equal(await page.locator('.message-list [data-row][tabindex="0"]').count(), 1);
  assert.equal(await page.locator('.message-row-open[tabindex="0"], .message-row-open:not([tabindex])').count(), 0);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Space');
  assert.equal(await rowOf(1).getAttribute('data-selected'), 'true');
  await page.keyboard.press('Enter');
  await page.locator('.message-detail-title', {hasText: '第 18 次构建'}).waitFor();
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => Boolean(document.activeElement?.closest('.desktop-detail'))), true);
  await page.getByRole('button', {name: '退出选择'}).click();
});

// The source menu by the keyboard alone: one Tab stop whose list takes the
// focus as it opens, on the chosen entry; choosing or Escape gives the
// focus back to the menu's button, and Tab goes on from it.
test('the source menu opens on its chosen entry for the arrows, and gives the focus back to its button', async () => {
  const {page} = live.h;
  for (const name of ['Build server', 'Deploy hook']) assert.equal((await live.h.call('create_source', {name, kind: 'webhook'})).ok, true);
  await go('history');
  const trigger = page.locator('.inbox-source-trigger');
  const menu = page.locator('.source-filter-menu');
  const onTrigger = () => trigger.evaluate((el) => el === document.activeElement);
  await page.locator('.reading-segment [aria-checked="true"]').focus();
  await page.keyboard.press('Tab');
  assert.equal(await onTrigger(), true, 'one Tab from the scope to the menu');
  await page.keyboard.press('Enter');
  await menu.getByText('Deploy hook').waitFor();
  assert.equal((await focused()).row, 'all', 'the list opens on the chosen entry');
  const entries = await menu.getByRole('option').evaluateAll((all) => all.map((el) => el.dataset.row));
  assert.ok(entries.length >= 3, `${entries.length} entries`);
  await page.keyboard.press('ArrowDown');
  assert.equal((await focused()).row, entries[1], 'Down reaches the next entry at once');
  await page.keyboard.press('Escape');
  await menu.waitFor({state: 'detached'});
  assert.equal(await onTrigger(), true, 'Escape gives the focus back');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('End');
  assert.equal((await focused()).row, entries.at(-1));
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await menu.waitFor({state: 'detached'});
  assert.equal(await onTrigger(), true, 'choosing gives the focus back');
  await until(async () => (await trigger.innerText()) !== '全部来源');
  await shot('keys-source-chosen');
  await page.keyboard.press('Enter');
  assert.equal(await menu.locator(`[data-row="${entries[1]}"][aria-selected="true"]`).count(), 1);
  assert.equal((await focused()).row, entries[1], 'it opens again on the chosen entry');
  await page.keyboard.press('Tab');
  await menu.waitFor({state: 'detached'});
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'search-history', 'Tab goes on from the button');
  await trigger.click();
  await menu.locator('[data-row="all"]').click();
  await until(async () => (await trigger.innerText()) === '全部来源');
});

// The queue's state filter and the history's scope are one Tab stop each,
// whose choice the arrows move.
test('the state filter and the history scope are one Tab stop each; the arrows move the choice', async () => {
  const {page} = live.h;
  for (const [pageId, values] of [['inbox', ['pending', 'unhandled', 'all']], ['history', ['active', 'archived']]]) {
    await go(pageId);
    const group = page.locator('.reading-segment');
    const checked = () => group.locator('[aria-checked="true"]').getAttribute('data-value');
    assert.equal(await group.locator('[tabindex="0"]').count(), 1, pageId);
    await page.locator('.page-title h1').click();
    await page.locator('.nav-link[aria-current="page"]').focus();
    let press = 0;
    while (!(await page.evaluate(() => Boolean(document.activeElement?.closest('.reading-segment')))) && press < 30) {
      await page.keyboard.press('Tab');
      press += 1;
    }
    assert.equal(await checked(), values[0]);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.value), values[0], `${pageId}: Tab reaches the chosen one`);
    await page.keyboard.press('ArrowRight');
    await until(async () => (await checked()) === values[1]);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.value), values[1]);
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.classList.contains('inbox-source-trigger')), true,
      `${pageId}: one Tab leaves the group`);
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('ArrowLeft');
    await until(async () => (await checked()) === values[0]);
  }
});

test('the application picker is one Tab stop; the arrows move in it and Space picks', async () => {
  const {page} = live.h;
  const installed = [{bundle_id: 'com.tencent.xinWeChat', name: '微信'}, {bundle_id: 'com.alibaba.DingTalkMac', name: '钉钉'},
    {bundle_id: 'com.apple.mail', name: 'Mail'}];
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_notification_apps' ? {ok: true, value: installed} : reply));
  try {
    await go('connections');
    await page.getByRole('tab', {name: '系统通知'}).click();
    await page.locator('.connections-page .tab-panel:visible').getByRole('button', {name: '添加'}).click();
    const editor = page.locator('dialog.mail-source-dialog');
    await editor.locator('.app-picker-option').nth(2).waitFor();
    const order = await editor.locator('.app-picker-option').evaluateAll((all) => all.map((el) => el.dataset.row));
    assert.equal(await editor.locator('.app-picker-option[tabindex="0"]').count(), 1);
    await editor.getByLabel('搜索应用').focus();
    await page.keyboard.press('Tab');
    assert.equal((await focused()).row, order[0]);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Space');
    await editor.getByText('已选择 1 个应用，可多选。').waitFor();
    assert.equal(await editor.locator(`.app-picker-option[data-row="${order[1]}"]`).getAttribute('aria-selected'), 'true');
    await page.keyboard.press('Tab');
    assert.notEqual(await page.evaluate(() => document.activeElement?.getAttribute('role')), 'option', 'one Tab leaves the list');
    await page.keyboard.press('Escape');
    await page.getByRole('button', {name: '放弃更改'}).click();
    await editor.waitFor({state: 'detached'});
  } finally {
    live.h.answerWith(null);
  }
});
