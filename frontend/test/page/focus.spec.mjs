// Where the focus goes when the control that holds it goes away or moves,
// held against every close and toggle of the page that the kit's rule
// (kit/focus-rule.js) names, by the keyboard and by the pointer: an editor
// closed by saving, cancelling or discarding its changes gives it back to
// the button that opened it; a switch keeps it through its save; a run's
// details take it and give it back to their "详情"; a button that shows
// another tab hands it to that tab's first field; a date field's calendar
// gives it back to the field. Each time the next Tab goes on from there.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, reread, until} from './harness.mjs';

const live = livePage();
const page = () => live.h.page;

// The focused element, as the test names it: its accessible name, else its text.
const focused = () => page().evaluate(() => {
  const el = document.activeElement;
  if (!el || el === document.body) return 'the document';
  return (el.getAttribute('aria-label') || el.textContent || el.tagName).trim();
});
const focusedIs = (locator) => locator.evaluate((el) => document.activeElement === el);
const SKIP_LINK = '跳到主要内容';

async function go(pageId) {
  await reread(live.h);
  await page().locator(`.nav-link[data-page="${pageId}"]`).click();
  await page().locator(`.nav-link[data-page="${pageId}"][aria-current="page"]`).waitFor();
}

// Presses `control` as the user does: Enter on it, or a click.
async function press(control, by) {
  if (by === 'keyboard') {
    await control.focus();
    await page().keyboard.press('Enter');
  } else {
    await control.click();
  }
}

test('the rule editor gives the focus back to its opener however it closes', async () => {
  const saved = await live.h.call('save_automation', {rule: {id: '', name: '工作灯', trigger: 'presence.returned',
    source_id: null, enabled: false, executable: '/bin/true', args: [], timeout_seconds: 30}});
  assert.equal(saved.ok, true, JSON.stringify(saved));
  await go('automations');
  const editor = page().locator('dialog.automation-editor');
  const discard = page().locator('dialog.confirmation-dialog[open]');
  const edit = page().getByRole('button', {name: '编辑 工作灯'});
  const add = page().getByRole('button', {name: '添加规则'});
  // [opener, how it closes, the next Tab's stop]
  const cases = [
    [edit, 'keyboard', 'discard', '删除 工作灯'],
    [edit, 'mouse', 'discard', '删除 工作灯'],
    [add, 'keyboard', 'discard', null],
    [edit, 'keyboard', 'cancel', '删除 工作灯'],
    [edit, 'keyboard', 'escape', '删除 工作灯'],
    [edit, 'mouse', 'save', '删除 工作灯'],
  ];
  for (const [opener, by, close, next] of cases) {
    const what = `${await opener.innerText()} ${by} ${close}`;
    await press(opener, by);
    await editor.waitFor();
    if (close === 'discard' || close === 'save') await editor.getByLabel('名称').fill(`工作灯${close === 'save' ? '' : ' 改'}`);
    if (close === 'discard') {
      if (by === 'keyboard') {
        await page().keyboard.press('Escape');
        await discard.waitFor();
        await page().keyboard.press('Tab');
        assert.equal(await focused(), '放弃更改', what);
        await page().keyboard.press('Enter');
      } else {
        await editor.getByRole('button', {name: '取消'}).click();
        await discard.getByRole('button', {name: '放弃更改'}).click();
      }
    } else if (close === 'cancel') {
      await editor.getByRole('button', {name: '取消'}).focus();
      await page().keyboard.press('Enter');
    } else if (close === 'escape') {
      await page().keyboard.press('Escape');
    } else {
      await editor.getByRole('button', {name: '保存自动化'}).click();
    }
    await editor.waitFor({state: 'detached'});
    await until(() => focusedIs(opener));
    await page().keyboard.press('Tab');
    const after = await focused();
    assert.notEqual(after, SKIP_LINK, what);
    if (next) assert.equal(after, next, what);
  }
});

test('a rule\'s switch keeps the focus through its save, by Space and by Enter', async () => {
  await go('automations');
  const toggle = page().getByRole('switch', {name: '启用 工作灯'});
  const rule = async () => (await live.h.call('get_snapshot')).value.automations.find((r) => r.name === '工作灯');
  for (const key of [' ', 'Enter']) {
    const was = (await rule()).enabled;
    await toggle.focus();
    await page().keyboard.press(key);
    await until(async () => (await rule()).enabled === !was);
    await until(async () => (await toggle.getAttribute('aria-checked')) === String(!was) && !(await toggle.getAttribute('aria-busy')));
    assert.equal(await focusedIs(toggle), true, JSON.stringify(key));
    await page().keyboard.press('Tab');
    assert.equal(await focused(), '编辑 工作灯', JSON.stringify(key));
  }
  // A press while its save runs changes nothing.
  const releaseSave = (() => {
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    live.h.answerInstead((cmd) => (cmd === 'save_automation' ? held.then(() => undefined) : undefined));
    return release;
  })();
  try {
    const was = (await rule()).enabled;
    await toggle.focus();
    await page().keyboard.press(' ');
    await until(async () => (await toggle.getAttribute('aria-disabled')) === 'true');
    const from = live.h.calls.length;
    await page().keyboard.press(' ');
    assert.equal(await focusedIs(toggle), true);
    releaseSave();
    await until(async () => (await rule()).enabled === !was);
    await until(async () => (await toggle.getAttribute('aria-busy')) === null);
    assert.equal(live.h.calls.slice(from).filter((c) => c.cmd === 'save_automation').length, 0);
  } finally {
    releaseSave();
    live.h.answerInstead(null);
  }
});

test('a run\'s details take the focus, and "返回执行历史" gives it back to its "详情"', async () => {
  const run = (id, success) => ({id, rule_name: `规则 ${id}`, started_at: 5000 + Number(id), finished_at: 6000, success,
    state: success ? 'finished' : 'failed', output: `out ${id}`, error: success ? '' : 'exit 1'});
  const runs = [run('3', true), run('2', false), run('1', true)];
  live.h.answerWith((cmd, args, reply) => {
    if (cmd === 'get_automation_runs') return {ok: true, value: {items: runs, next_cursor: null}};
    if (cmd === 'get_automation_run') return {ok: true, value: runs.find((r) => r.id === args.id)};
    return cmd === 'get_snapshot' && reply.ok ? {...reply, value: {...reply.value, automation_runs: runs}} : reply;
  });
  try {
    await go('automations');
    await page().getByRole('button', {name: '查看全部'}).click();
    const sheet = page().locator('dialog.info-sheet[open]');
    await sheet.locator('.run-row').nth(2).waitFor();
    for (const by of ['keyboard', 'mouse']) {
      const details = sheet.locator('[data-run-detail="2"]').getByRole('button', {name: '详情'});
      await press(details, by);
      await sheet.locator('.run-detail', {hasText: 'out 2'}).waitFor();
      await until(async () => (await focused()) === '返回执行历史');
      await press(sheet.getByRole('button', {name: '返回执行历史'}), by);
      await until(() => focusedIs(sheet.locator('[data-run-detail="2"]').getByRole('button', {name: '详情'})));
    }
    await sheet.getByRole('button', {name: '关闭'}).first().click();
  } finally {
    live.h.answerWith(null);
  }
});

test('the notification editor: "更改播报方式" hands the focus to the speech tab, and a discard gives it to the opener', async () => {
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_notification_apps'
    ? {ok: true, value: [{bundle_id: 'com.tencent.xinWeChat', name: '微信'}, {bundle_id: 'com.apple.mail', name: 'Mail'}]} : reply));
  try {
    await go('connections');
    await page().getByRole('tab', {name: '系统通知'}).click();
    const add = page().locator('.connections-page .tab-panel:visible').getByRole('button', {name: '添加'});
    const editor = page().locator('dialog.mail-source-dialog');
    for (const by of ['keyboard', 'mouse']) {
      await press(add, by);
      await editor.locator('.app-picker-option').first().waitFor();
      await press(editor.getByRole('button', {name: '更改播报方式'}), by);
      await until(() => focusedIs(editor.getByRole('switch', {name: '仅播报发件人'})));
      // A change, then closing asks first; "放弃更改" gives the focus to "添加".
      await page().keyboard.press(' ');
      if (by === 'keyboard') {
        await page().keyboard.press('Escape');
        await page().locator('dialog.confirmation-dialog[open]').waitFor();
        await page().keyboard.press('Tab');
        await page().keyboard.press('Enter');
      } else {
        await editor.getByRole('button', {name: '取消'}).click();
        await page().locator('dialog.confirmation-dialog[open]').getByRole('button', {name: '放弃更改'}).click();
      }
      await editor.waitFor({state: 'detached'});
      await until(() => focusedIs(add));
      await page().keyboard.press('Tab');
      assert.notEqual(await focused(), SKIP_LINK, by);
    }
  } finally {
    live.h.answerWith(null);
  }
});

// The local date `offset` days from today, "YYYY-MM-DD".
const localDay = (offset = 0) => page().evaluate((by) => {
  const d = new Date();
  d.setDate(d.getDate() + by);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}, offset);
const focusedDay = () => page().evaluate(() => document.activeElement?.dataset?.day ?? null);

// Every date field of the page: Enter opens its calendar on the chosen day
// with the focus in the grid, the arrows move, a day that cannot be chosen
// is passed over, Enter chooses and gives the focus back to the field.
test('the review\'s start date and the reminder\'s start are chosen by the keyboard', async () => {
  const made = await live.h.call('create_source', {name: '工作邮箱', kind: 'mail'});
  assert.equal(made.ok, true, JSON.stringify(made));
  const today = await localDay();
  await go('connections');
  await page().getByRole('tab', {name: '邮箱'}).click();
  await page().getByRole('button', {name: '历史邮件'}).click();
  const review = page().locator('dialog.mail-review-dialog');
  const start = review.locator('.datetime-field', {hasText: '开始日期'}).locator('.datetime-day');
  await start.focus();
  await page().keyboard.press('Enter');
  assert.equal(await focusedDay(), await localDay(-6));
  await page().keyboard.press('ArrowLeft');
  assert.equal(await focusedDay(), await localDay(-7));
  await page().keyboard.press('Enter');
  await page().locator('.datetime-popover').waitFor({state: 'detached'});
  assert.equal(await focusedIs(start), true);
  // The end may not pass today: the grid stops on it.
  const end = review.locator('.datetime-field', {hasText: '结束日期'}).locator('.datetime-day');
  await end.focus();
  await page().keyboard.press('Enter');
  assert.equal(await focusedDay(), today);
  await page().keyboard.press('ArrowRight');
  assert.equal(await focusedDay(), today);
  assert.equal(await page().locator(`.datetime-popover td:has([data-day="${await localDay(1)}"])`).getAttribute('aria-disabled'), 'true');
  await page().keyboard.press('Escape');
  await page().locator('.datetime-popover').waitFor({state: 'detached'});
  assert.equal(await focusedIs(end), true);
  assert.equal(await review.isVisible(), true, 'Escape closed the calendar alone');
  await review.getByRole('button', {name: '关闭'}).first().click();
  await review.waitFor({state: 'detached'});

  // The reminder editor: no passed day, Space chooses.
  await go('reminders');
  await page().getByRole('button', {name: '新建提醒'}).click();
  const sheet = page().locator('dialog.info-sheet[open]');
  const when = sheet.locator('.datetime-field', {hasText: '开始时间'}).locator('.datetime-day');
  await when.focus();
  await page().keyboard.press('Enter');
  const opened = await focusedDay();
  assert.ok(opened >= today, opened);
  await page().keyboard.press('Home');
  assert.ok((await focusedDay()) >= today, 'no passed day takes the focus');
  await page().keyboard.press('PageDown');
  const chosen = await focusedDay();
  assert.ok(chosen > opened, `${chosen} after ${opened}`);
  await page().keyboard.press(' ');
  await page().locator('.datetime-popover').waitFor({state: 'detached'});
  assert.equal(await focusedIs(when), true);
  const [y, m, d] = chosen.split('-').map(Number);
  assert.equal(await when.innerText(), `${y}年${m}月${d}日`);
  await sheet.getByRole('button', {name: '关闭'}).first().click();
  await page().getByRole('alertdialog').getByRole('button', {name: '放弃更改'}).click();
  await sheet.waitFor({state: 'detached'});
});
