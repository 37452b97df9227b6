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

const live = livePage({fakes: ['calendar']});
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

// Holds the page's next call of `cmd` until `release(reply)`; the calls
// of other commands go through. `endHolds` lets every held call go (as a
// refusal, when a test ended before it released it) and ends the hold.
const holds = [];
function holdCall(cmd) {
  const held = {release: null, asked: false};
  const reply = new Promise((resolve) => { held.release = resolve; });
  holds.push(held);
  live.h.refuseWith((c) => {
    if (c !== cmd) return undefined;
    held.asked = true;
    return reply;
  });
  return held;
}
function endHolds() {
  live.h.refuseWith(null);
  for (const held of holds.splice(0)) held.release({ok: false, error: 'action_failed: the test ended'});
}
const inactive = async (control) => [await focusedIs(control), await control.getAttribute('aria-disabled'),
  await control.isDisabled()];

test('the mailbox editor\'s checks keep the focus on their buttons; a saved mailbox hands it to "添加"', async () => {
  await go('connections');
  await page().getByRole('tab', {name: '邮箱'}).click();
  const panel = page().locator('.connections-page .tab-panel:visible');
  await press(panel.locator('.connection-empty').getByRole('button', {name: '添加'}), 'keyboard');
  const editor = page().locator('dialog.mail-source-dialog');
  await editor.getByLabel('邮箱账号').fill('work@example.com');
  await editor.getByRole('tab', {name: '连接'}).click();
  await editor.getByLabel('IMAP 服务器').fill('imap.example.com');
  await editor.getByLabel('授权码或应用密码').fill('app-password');
  const test_ = editor.getByRole('button', {name: '测试连接'});
  const save = editor.getByRole('button', {name: '保存并测试'});
  const checks = () => live.h.calls.filter((c) => c.cmd === 'mail_setup').length;
  let made = null;
  try {
    // "测试连接" by Enter: it keeps the focus while the check runs, takes no
    // second press, and the next Tab goes on to "保存并测试".
    let held = holdCall('mail_setup');
    await press(test_, 'keyboard');
    await editor.getByText('正在只读验证，尚未切换接收配置…').waitFor();
    assert.deepEqual(await inactive(test_), [true, 'true', true]);
    const asked = checks();
    await page().keyboard.press('Enter');
    held.release({ok: true, value: {success: false, message: 'IMAP login failed', activated: false}});
    await editor.locator('.mail-setup-result[data-error="true"]', {hasText: 'IMAP login failed'}).waitFor();
    assert.equal(checks(), asked);
    assert.deepEqual(await inactive(test_), [true, null, false]);
    await page().keyboard.press('Tab');
    assert.equal(await focusedIs(save), true);

    // Enter in a field saves: the focus goes to "保存并测试", which keeps it
    // while the fields are locked; the saved mailbox takes the place of the
    // empty list, and the focus goes to the "添加" that stands in for the
    // one that opened the editor.
    held = holdCall('mail_setup');
    await editor.getByLabel('授权码或应用密码').press('Enter');
    await until(() => held.asked);
    assert.deepEqual(await inactive(save), [true, 'true', true]);
    made = await live.h.call('create_source', {name: 'work@example.com', kind: 'mail'});
    assert.equal(made.ok, true, JSON.stringify(made));
    held.release({ok: true, value: {success: true, message: '邮箱已连接', activated: true}});
    await editor.waitFor({state: 'detached'});
    const add = page().locator('.connections-page .tab-panel:visible .source-toolbar').getByRole('button', {name: '添加'});
    await until(() => focusedIs(add));
    await page().keyboard.press('Tab');
    assert.notEqual(await focused(), SKIP_LINK);
  } finally {
    endHolds();
    if (made?.ok) await live.h.call('delete_source', {id: made.value.source.id, revision: made.value.source.revision});
  }
});

test('"保存设置" and "测试配置" of the AI summary keep the focus through their work', async () => {
  await go('settings');
  await page().locator('.settings-nav-entry', {hasText: 'AI 摘要'}).click();
  const form = page().locator('.summary-form');
  const saveButton = form.getByRole('button', {name: '保存设置'});
  const testButton = form.getByRole('button', {name: '测试配置'});
  await form.getByRole('textbox', {name: '模型', exact: true}).fill('gpt-test');
  await form.getByLabel('API Key', {exact: true}).fill('sk-test-key');
  // Enter in a field saves through the button, which keeps the focus, with
  // nothing left to save once saved; the next Tab goes to "测试配置".
  await form.getByRole('textbox', {name: '模型', exact: true}).press('Enter');
  await page().getByText('摘要设置已保存').waitFor();
  await until(async () => (await saveButton.getAttribute('aria-disabled')) === 'true');
  assert.equal(await focusedIs(saveButton), true);
  await page().keyboard.press('Tab');
  assert.equal(await focusedIs(testButton), true);
  assert.equal(await saveButton.isDisabled(), true);
  const held = holdCall('test_connection');
  try {
    await page().keyboard.press('Enter');
    await until(() => held.asked);
    assert.deepEqual(await inactive(testButton), [true, 'true', true]);
    held.release({ok: true, value: {}});
    await page().getByText('配置测试成功').waitFor();
    assert.deepEqual(await inactive(testButton), [true, null, false]);
    await page().keyboard.press('Tab');
    assert.notEqual(await focused(), SKIP_LINK);
  } finally {
    endHolds();
  }
});

test('"保存日历订阅" keeps the focus once the saved link has left the field', async () => {
  await go('settings');
  await page().locator('.settings-nav-entry', {hasText: '打扰规则'}).click();
  await page().locator('button', {hasText: '日历与会议提醒'}).click();
  const sheet = page().locator('dialog.info-sheet[open]');
  const read = sheet.getByRole('switch', {name: '读取系统日历'});
  if ((await read.getAttribute('aria-checked')) !== 'true') await read.click();
  const field = sheet.getByLabel('附加 ICS 日历订阅链接（选填）');
  await field.fill(`${live.h.fakes.calendar}/calendar.ics`);
  const save = sheet.getByRole('button', {name: '保存日历订阅'});
  await press(save, 'keyboard');
  await page().getByText('日历订阅已保存').waitFor();
  assert.equal(await field.inputValue(), '');
  assert.deepEqual(await inactive(save), [true, 'true', true]);
  await page().keyboard.press('Tab');
  assert.equal(await focused(), '清除订阅');
  assert.equal(await save.isDisabled(), true);
  await page().keyboard.press('Escape');
  await sheet.waitFor({state: 'detached'});
});

test('the guide\'s end hands the focus to the heading of the page it opens', async () => {
  await go('settings');
  await page().getByRole('button', {name: '打开配置引导'}).click();
  await page().getByRole('button', {name: '跳过动画'}).click();
  const step = page().locator('.setup-page');
  for (const id of ['permissions', 'presence', 'sources']) {
    const next = page().locator('.setup-main button').filter({hasText: /^(跳过试听|下一步)$/}).last();
    await press(next, 'keyboard');
    await page().locator(`.setup-page[data-step="${id}"]`).waitFor();
  }
  assert.equal(await step.getAttribute('data-step'), 'sources');
  await press(page().getByRole('button', {name: '完成引导'}), 'keyboard');
  await page().locator('.setup-window').waitFor({state: 'detached'});
  await until(() => focusedIs(page().locator('.page-title h1', {hasText: '待播消息'})));
  await page().keyboard.press('Tab');
  assert.equal(await focused(), '检查并播报');
});

test('the rule editor opens on its name; "继续编辑" gives the focus back to the field by Enter and by Escape', async () => {
  await go('automations');
  await press(page().getByRole('button', {name: '添加规则'}), 'keyboard');
  const editor = page().locator('dialog.automation-editor');
  const name = editor.getByLabel('名称');
  await until(() => focusedIs(name));
  await page().keyboard.type('灯');
  assert.equal(await name.inputValue(), '灯');
  const question = page().locator('dialog.confirmation-dialog[open]');
  for (const key of ['Enter', 'Escape']) {
    await page().keyboard.press('Escape');
    await question.waitFor();
    assert.equal(await focused(), '继续编辑', key);
    await page().keyboard.press(key);
    await question.waitFor({state: 'detached'});
    await until(() => focusedIs(name));
  }
  await page().keyboard.type('泡');
  assert.equal(await name.inputValue(), '灯泡');
  await page().keyboard.press('Escape');
  await question.getByRole('button', {name: '放弃更改'}).click();
  await editor.waitFor({state: 'detached'});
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
