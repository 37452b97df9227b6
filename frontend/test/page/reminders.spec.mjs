// The reminders view against a live service, in a time zone with daylight
// saving: the form editor through the preview to the creation with one
// batch id, pause, resume and cancel, an edit refused after a change
// elsewhere, the build checks, the fall-back from an emptied last page, and
// the one-sentence editor on recorded answers.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, menuField, until} from './harness.mjs';

const ZONE = 'America/New_York';
const live = livePage({timezoneId: ZONE});
const page = () => live.h.page;
const shoot = (name) => (process.env.TOVU_PAGE_SCREENSHOTS
  ? page().screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/${name}.png`}) : null);
const plans = async () => (await live.h.call('get_reminder_plans')).value;
const sheet = () => page().locator('dialog.info-sheet[open]');
const open = async () => {
  await page().locator('.nav-link[data-page="history"]').click();
  await page().locator('.nav-link[data-page="reminders"]').click();
  await page().locator('.reminders-page').waitFor();
};
const tab = (name) => page().getByRole('tab', {name: new RegExp(`^${name}`)});
const sent = (cmd, from) => live.h.calls.slice(from).filter((c) => c.cmd === cmd);

test('a reminder made in the form is previewed, created with the same batch id, paused, resumed and cancelled', async () => {
  await open();
  await page().locator('.reminder-empty', {hasText: '还没有提醒计划'}).waitFor();
  await shoot('zh-reminders-empty');
  const from = live.h.calls.length;
  await page().getByRole('button', {name: '新建提醒'}).click();
  await sheet().getByLabel('提醒什么').fill('喝水');
  await menuField(sheet(), '重复').choose('interval');
  await sheet().getByLabel('每隔', {exact: true}).fill('3');
  await menuField(sheet(), '单位').choose('60');
  await menuField(sheet(), '重复到').choose('count');
  await sheet().getByLabel('共提醒几次').fill('3');
  await shoot('zh-reminders-editor');
  await sheet().getByRole('button', {name: '预览计划'}).click();
  await sheet().getByText('确认提醒计划').waitFor();
  await sheet().getByText('每 3 小时').waitFor();
  await sheet().getByText('共 3 次提醒').waitFor();
  await sheet().getByText(/^首次提醒：/).waitFor();
  // Back to the form with its fields, and a second preview.
  await sheet().getByRole('button', {name: '返回修改'}).click();
  assert.equal(await sheet().getByLabel('提醒什么').inputValue(), '喝水');
  await sheet().getByRole('button', {name: '预览计划'}).click();
  await sheet().getByRole('button', {name: '创建 1 项计划'}).click();
  await page().locator('.reminder-row', {hasText: '喝水'}).waitFor();
  // The sheet closed and the focus is back on its opener.
  await until(() => page().evaluate(() => document.activeElement?.classList.contains('reminder-create')));
  const ids = [...sent('preview_reminder_batch', from), ...sent('create_reminder_batch', from)].map((c) => c.args.batch.batch_id);
  assert.equal(ids.length, 3);
  assert.equal(new Set(ids).size, 1);
  const [plan] = await plans();
  assert.deepEqual([plan.schedule.kind, plan.schedule.every_minutes, plan.end.count], ['interval', 180, 3]);
  const row = page().locator('.reminder-row', {hasText: '喝水'});
  await row.getByText('已安排 0 / 3 次', {exact: false}).waitFor();
  await shoot('zh-reminders-list');

  await row.getByRole('button', {name: '暂停 喝水'}).click();
  await row.locator('.reminder-paused-label').waitFor();
  await row.getByText('恢复后继续安排').waitFor();
  assert.equal((await plans())[0].paused, true);
  await row.getByRole('button', {name: '恢复 喝水'}).click();
  await until(async () => (await plans())[0].paused === false);
  await row.getByText(/^下次提醒/).waitFor();
  await row.getByRole('button', {name: '取消 喝水 的后续提醒'}).click();
  await page().getByRole('alertdialog', {name: '取消后续提醒？'}).getByRole('button', {name: '取消后续提醒'}).click();
  await page().locator('.reminder-empty', {hasText: '还没有提醒计划'}).waitFor();
  await tab('已结束').click();
  await page().locator('.reminder-row', {hasText: '喝水'}).getByText('已取消').waitFor();
  assert.equal((await plans())[0].cancelled, true);
  await tab('提醒计划').click();
});

test('a daily plan carries the time zone of the page; the checks stop the preview in their order', async () => {
  await open();
  await page().getByRole('button', {name: '新建提醒'}).click();
  await sheet().getByLabel('提醒什么').fill('晨间整理');
  await menuField(sheet(), '重复').choose('interval');
  await sheet().getByLabel('每隔', {exact: true}).fill('0');
  await menuField(sheet(), '重复到').choose('count');
  await sheet().getByLabel('共提醒几次').fill('0');
  const from = live.h.calls.length;
  await sheet().getByRole('button', {name: '预览计划'}).click();
  await sheet().getByRole('alert').filter({hasText: '请输入大于 0 的整数间隔'}).waitFor();
  await sheet().getByLabel('每隔', {exact: true}).fill('2');
  await sheet().getByRole('button', {name: '预览计划'}).click();
  await sheet().getByRole('alert').filter({hasText: '总次数必须为大于 0 的整数'}).waitFor();
  assert.equal(sent('preview_reminder_batch', from).length, 0);

  await menuField(sheet(), '重复').choose('daily');
  await sheet().getByLabel('共提醒几次').fill('2');
  await sheet().getByLabel('时刻 1').fill('07:30');
  await sheet().getByRole('button', {name: '添加时刻'}).click();
  // At most 24 times a day.
  const add = sheet().getByRole('button', {name: '添加时刻'});
  for (let i = 2; i < 24; i += 1) await add.click();
  assert.equal(await add.isDisabled(), true);
  for (let i = 24; i > 2; i -= 1) await sheet().getByRole('button', {name: '移除此时刻'}).last().click();
  assert.equal(await sheet().getByRole('button', {name: '移除此时刻'}).count(), 2);
  await sheet().getByRole('button', {name: '预览计划'}).click();
  await sheet().getByText('每天 07:30 · 20:00').waitFor();
  const [preview] = sent('preview_reminder_batch', from);
  assert.equal(preview.args.batch.plans[0].schedule.timezone, ZONE);
  // The first time is 07:30 or 20:00 in the page's zone.
  const first = preview.reply.value.preview[0].next_at;
  const local = new Intl.DateTimeFormat('en-GB', {timeZone: ZONE, hour: '2-digit', minute: '2-digit'}).format(new Date(first));
  assert.ok(['07:30', '20:00'].includes(local), local);
  // The preview shows that first time, in the page's zone.
  const shown = await sheet().getByText(/^首次提醒：/).innerText();
  assert.ok(shown.includes(local), shown);
  await sheet().getByRole('button', {name: '创建 1 项计划'}).click();
  await page().locator('.reminder-row', {hasText: '晨间整理'}).waitFor();
});

test('an edit is refused with the conflict after a change elsewhere; 5 produced refuse a total of 5', async () => {
  await open();
  const [plan] = (await plans()).filter((p) => p.title === '晨间整理');
  const row = page().locator('.reminder-row', {hasText: '晨间整理'});
  await row.getByRole('button', {name: '编辑 晨间整理'}).click();
  await sheet().getByText('编辑提醒').waitFor();
  assert.equal(await menuField(sheet(), '重复').value(), 'daily');
  await sheet().getByLabel('共提醒几次').fill('4');
  await sheet().getByRole('button', {name: '预览计划'}).click();
  await sheet().getByText('确认修改').waitFor();
  // Changed elsewhere meanwhile.
  assert.equal((await live.h.call('reminder_plan_action', {id: plan.id, action: 'pause'})).ok, true);
  await sheet().getByRole('button', {name: '保存修改'}).click();
  await sheet().getByRole('alert').filter({hasText: '计划已更新，请关闭编辑后重新打开'}).waitFor();
  await sheet().getByRole('button', {name: '返回修改'}).click();
  assert.equal(await sheet().getByLabel('共提醒几次').inputValue(), '4');
  await sheet().getByRole('button', {name: '关闭', exact: true}).click();
  await page().getByRole('alertdialog').getByRole('button', {name: /放弃/}).click();
  await until(async () => (await sheet().count()) === 0);

  // Five produced: recorded, the service here emits nothing.
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_reminder_plans' && reply.ok
    ? {...reply, value: reply.value.map((p) => ({...p, emitted: 5}))} : reply));
  try {
    await open();
    await page().locator('.reminder-row', {hasText: '晨间整理'}).getByRole('button', {name: '编辑 晨间整理'}).click();
    await sheet().getByText('已安排 5 次', {exact: false}).waitFor();
    await sheet().getByLabel('共提醒几次').fill('5');
    await sheet().getByRole('button', {name: '预览计划'}).click();
    await sheet().getByRole('alert').filter({hasText: '总次数必须大于已安排的 5 次'}).waitFor();
    await sheet().getByLabel('共提醒几次').fill('6');
    await sheet().getByRole('button', {name: '预览计划'}).click();
    await sheet().getByText('确认修改').waitFor();
    await sheet().getByRole('button', {name: '关闭', exact: true}).click();
    await page().getByRole('alertdialog').getByRole('button', {name: /放弃/}).click();
  } finally {
    live.h.answerWith(null);
  }
});

test('an emptied last page falls back to the new last page', async () => {
  const asked = [];
  let total = 101;
  live.h.answerWith((cmd, args, reply) => {
    if (cmd !== 'get_reminders') return reply;
    asked.push(args.offset);
    const items = args.offset >= total ? [] : [{id: `r-${args.offset}`, title: `提醒 ${args.offset}`, status: 'queued'}];
    return {ok: true, value: {items, total, next: args.offset + 50 < total ? args.offset + 50 : null}};
  });
  try {
    await open();
    await tab('待处理').click();
    await page().locator('.reminder-row', {hasText: '提醒 0'}).waitFor();
    await page().getByRole('button', {name: '下一页'}).click();
    await page().locator('.reminder-row', {hasText: '提醒 50'}).waitFor();
    await page().getByRole('button', {name: '下一页'}).click();
    await page().locator('.reminder-row', {hasText: '提醒 100'}).waitFor();
    // The last page empties (handled elsewhere): the next load falls back.
    total = 60;
    await page().locator('.reminder-row', {hasText: '提醒 50'}).waitFor({timeout: 8000});
    assert.deepEqual(asked.slice(asked.lastIndexOf(100) - 0, asked.lastIndexOf(100) + 2), [100, 50]);
    await page().locator('.reminder-paging', {hasText: '51–51 / 60'}).waitFor();
  } finally {
    live.h.answerWith(null);
  }
  await tab('提醒计划').click();
});

test('one sentence: the service\'s refusal, questions, a validation error and a draft to create', async () => {
  await open();
  await page().getByRole('button', {name: '一句话创建'}).click();
  await sheet().getByLabel('告诉 TOVU 你的安排').fill('每天早上9点提醒整理资料');
  await sheet().getByRole('button', {name: '生成提醒计划'}).click();
  await sheet().getByRole('alert').waitFor();  // no AI draft here: the service's fixed refusal
  const draftCalls = () => live.h.calls.filter((c) => c.cmd === 'preview_reminders_from_text');
  const firstId = draftCalls().at(-1).args.batch_id;
  assert.equal(draftCalls().at(-1).args.timezone, ZONE);

  let answer = {questions: ['从哪天开始？']};
  live.h.answerWith((cmd, args, reply) => (cmd === 'preview_reminders_from_text' ? {ok: true, value: answer} : reply));
  try {
    await sheet().getByRole('button', {name: '生成提醒计划'}).click();
    await sheet().getByText('从哪天开始？').waitFor();
    assert.equal(await sheet().getByRole('button', {name: '补充并重新生成'}).isDisabled(), true);
    await sheet().getByLabel('补充信息').fill('明天');
    answer = {validation_error: '请填写标题和 1 到 1000 字的提醒内容'};
    await sheet().getByRole('button', {name: '补充并重新生成'}).click();
    await sheet().getByRole('alert').filter({hasText: '请填写标题和 1 到 1000 字的提醒内容'}).waitFor();
    const at = new Date(Date.now() + 86400000).toISOString();
    const plan = {key: 'ai-1', title: '整理资料', text: '整理资料', schedule: {kind: 'once', at}};
    answer = {batch: {version: 1, batch_id: firstId, plans: [plan]}, preview: [{plan, next_at: Date.parse(at)}], questions: []};
    await sheet().getByRole('button', {name: '补充并重新生成'}).click();
    await sheet().getByText('只提醒一次').waitFor();
    assert.deepEqual(draftCalls().slice(-3).map((c) => [c.args.batch_id, c.args.clarification]),
      [[firstId, ''], [firstId, '明天'], [firstId, '明天']]);
  } finally {
    live.h.answerWith(null);
  }
  await sheet().getByRole('button', {name: '创建 1 项计划'}).click();
  await page().locator('.reminder-row', {hasText: '整理资料'}).waitFor();
});

// The tab strip's line spans the page as the connections' does, and the
// buttons beside the tabs stand centred on them, as high as the other
// views' first row, in either language and theme; the new reminder's time
// reads as the page's language writes it, whatever the browser's locale.
test('the tab strip spans the page with its buttons centred on the tabs; the time reads in the page\'s language', async () => {
  const round = (box) => Object.fromEntries(Object.entries(box).map(([k, v]) => [k, Math.round(v)]));
  const look = async (lang, theme) => {
    assert.equal((await live.h.saveSettings({output_language: lang, theme})).ok, true);
    await page().waitForFunction(([l, dark]) => document.documentElement.lang === (l === 'en' ? 'en-US' : 'zh-CN')
      && document.documentElement.classList.contains('dark') === dark, [lang, theme === 'dark']);
  };
  try {
    for (const lang of ['zh', 'en']) {
      for (const theme of ['light', 'dark']) {
        await look(lang, theme);
        await page().locator('.nav-link[data-page="connections"]').click();
        const strip = round(await page().locator('.connections-page .tab-list').boundingBox());
        await open();
        const toolbar = page().locator('.reminder-toolbar');
        const [bar, tabs, buttons] = (await Promise.all([toolbar, toolbar.locator('.tab-list'),
          toolbar.locator('.reminder-create-actions')].map((l) => l.boundingBox()))).map(round);
        const where = `${lang} ${theme}`;
        // The line under the tabs runs on under the buttons to the page's right edge.
        assert.equal(bar.x, strip.x, where);
        assert.equal(bar.y, strip.y, where);
        assert.equal(bar.x + bar.width, buttons.x + buttons.width, where);
        assert.equal(tabs.y + tabs.height, bar.y + bar.height, where);
        assert.ok(tabs.x + tabs.width >= buttons.x - 12, where);
        const lines = await page().evaluate(() => [document.querySelector('.reminder-toolbar'), document.querySelector('.reminder-toolbar .tab-list')]
          .map((e) => getComputedStyle(e).boxShadow));
        assert.equal(lines[0], lines[1], where);
        // The buttons in the strip, centred on the tabs.
        assert.ok(Math.abs((buttons.y + buttons.height / 2) - (tabs.y + tabs.height / 2)) <= 1, `${where} ${JSON.stringify([tabs, buttons])}`);
        await shoot(`${lang}-${theme}-reminders-toolbar`);
      }
      // A time of day in 24-hour form in either language.
      const [name, label, form] = lang === 'en' ? ['New reminder', 'Start time (time)', /^([01]\d|2[0-3]):\d{2}$/]
        : ['新建提醒', '开始时间（时刻）', /^([01]\d|2[0-3]):\d{2}$/];
      await page().getByRole('button', {name, exact: true}).click();
      const time = sheet().getByLabel(label);
      assert.match(await time.inputValue(), form, lang);
      await time.fill(lang === 'en' ? '2:03 PM' : '14:03');
      await time.blur();
      assert.equal(await time.inputValue(), '14:03');
      await sheet().getByRole('button', {name: lang === 'en' ? 'Close' : '关闭', exact: true}).click();
      const discard = page().getByRole('alertdialog').getByRole('button', {name: lang === 'en' ? 'Discard changes' : '放弃更改'});
      await discard.or(page().locator('.reminders-page:not(:has(dialog[open]))')).first().waitFor();
      if (await discard.isVisible()) await discard.click();
      await sheet().waitFor({state: 'detached'});
    }
  } finally {
    await look('zh', 'system');
  }
});

// The days of the open calendar, `back` months before the one it opens on
// (and further back until it shows a day before `first`), that are offered
// while they come before `first` (but for `kept`), or refused from `first`
// on (or being `kept`).
async function wrongDays(first, back = 0, kept = null) {
  const calendar = page().locator('.datetime-popover .month-calendar');
  await calendar.waitFor();
  const days = () => calendar.locator('.calendar-day').evaluateAll((all) => all.map((b) => [b.dataset.day, b.disabled]));
  for (let i = 0; i < back; i += 1) await calendar.getByRole('button', {name: '上个月'}).click();
  while (!(await days()).some(([day]) => day < first)) await calendar.getByRole('button', {name: '上个月'}).click();
  return (await days()).filter(([day, refused]) => refused !== (day < first && day !== kept)).map(([day]) => day);
}
const localDay = (offset = 0) => page().evaluate((by) => {
  const d = new Date();
  d.setDate(d.getDate() + by);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}, offset);

// The form's calendars (the start and the end) offer no day before today,
// as the picker's bounds say; a plan being edited whose start already
// passed still offers and shows its own day, and that day alone of the
// passed ones (its month stays in the month choice).
test('the form\'s calendars offer no day that has passed, and an edited plan keeps its own passed start day alone', async () => {
  await open();
  const today = await localDay();
  await page().getByRole('button', {name: '新建提醒'}).click();
  await menuField(sheet(), '重复').choose('interval');
  await menuField(sheet(), '重复到').choose('until');
  for (const field of ['开始时间', '截止日期和时间']) {
    for (const back of [0, 1]) {
      await sheet().locator('.datetime-field', {hasText: field}).locator('.datetime-day').click();
      assert.deepEqual(await wrongDays(today, back), [], `${field}, ${back} month(s) back`);
      await page().keyboard.press('Escape');
    }
  }
  await sheet().getByRole('button', {name: '关闭', exact: true}).click();
  await page().getByRole('alertdialog').getByRole('button', {name: /放弃/}).click();
  await sheet().waitFor({state: 'detached'});

  // A daily plan that began three days ago (recorded: the service here
  // starts a plan on the day it is made).
  const made = await live.h.call('create_reminder_batch', {batch: {version: 1, batch_id: crypto.randomUUID(), plans: [
    {key: 'manual', title: '早起喝水', text: '早起喝水', schedule: {kind: 'daily', timezone: ZONE, starts_on: today, times: ['07:00']}}]}});
  assert.equal(made.ok, true, JSON.stringify(made));
  const began = await localDay(-3);
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_reminder_plans' && reply.ok
    ? {...reply, value: reply.value.map((p) => (p.title === '早起喝水' ? {...p, schedule: {...p.schedule, starts_on: began}} : p))} : reply));
  try {
    await open();
    await page().locator('.reminder-row', {hasText: '早起喝水'}).getByRole('button', {name: '编辑 早起喝水'}).click();
    await sheet().getByText('编辑提醒').waitFor();
    await sheet().locator('.datetime-field', {hasText: '开始日期'}).locator('.datetime-day').click();
    assert.deepEqual(await wrongDays(today, 0, began), []);
    const own = page().locator(`.datetime-popover td:has([data-day="${began}"])`);
    assert.equal(await own.getAttribute('aria-selected'), 'true');
    const month = page().locator('.datetime-popover .calendar-month');
    await month.locator('.menu-trigger').click();
    assert.equal(await month.locator('[role="option"][aria-selected="true"]').getAttribute('aria-disabled'), null,
      'the own day\'s month can be chosen');
    await shoot('zh-reminder-edit-passed-start');
    await page().keyboard.press('Escape');
    await month.locator('.menu-list').waitFor({state: 'detached'});
    await page().keyboard.press('Escape');
    await sheet().getByRole('button', {name: '关闭', exact: true}).click();
    await sheet().waitFor({state: 'detached'});
  } finally {
    live.h.answerWith(null);
  }
});

// Two windows, each with the same plan open in its editor before the other
// saved it: whichever saves second, from its older form, is refused in the
// page's words and keeps what was typed; the first one's edit stays.
test('a plan is not overwritten from an older editor in another window, in either order', async () => {
  const other = await live.h.window();
  const editorOf = async (p) => {
    await p.reload();
    await p.locator('.nav-link[data-page="reminders"]').click();
    await p.locator('.reminder-row', {hasText: '晨间整理'}).getByRole('button', {name: '编辑 晨间整理'}).click();
    const editor = p.locator('dialog.info-sheet[open]');
    await editor.getByText('编辑提醒').waitFor();
    return editor;
  };
  const preview = async (editor, times) => {
    await editor.getByLabel('共提醒几次').fill(times);
    await editor.getByRole('button', {name: '预览计划'}).click();
    await editor.getByText('确认修改').waitFor();
  };
  const count = async () => (await plans()).find((p) => p.title === '晨间整理').end.count;
  try {
    for (const [first, second, kept, refused] of [[other, page(), 7, 9], [page(), other, 11, 13]]) {
      const [firstEditor, secondEditor] = [await editorOf(first), await editorOf(second)];
      await preview(firstEditor, String(kept));
      await preview(secondEditor, String(refused));
      await firstEditor.getByRole('button', {name: '保存修改'}).click();
      await firstEditor.waitFor({state: 'detached'});
      assert.equal(await count(), kept);
      await secondEditor.getByRole('button', {name: '保存修改'}).click();
      await secondEditor.getByRole('alert').filter({hasText: '计划已更新，请关闭编辑后重新打开'}).waitFor();
      await secondEditor.getByRole('button', {name: '返回修改'}).click();
      assert.equal(await secondEditor.getByLabel('共提醒几次').inputValue(), String(refused));
      assert.equal(await count(), kept);
    }
  } finally {
    await other.close();
    await page().reload();
    await page().locator('.app-shell').waitFor();
  }
});
