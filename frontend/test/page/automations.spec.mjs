// The automations page against a live service: a rule's row, its enable
// switch and its deletion (also of a rule made in the editor); the latest
// run and its detail on recorded runs.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {join} from 'node:path';
import {livePage, menuField, reread, until} from './harness.mjs';

const live = livePage();
const page = () => live.h.page;
const snapshot = async () => (await live.h.call('get_snapshot')).value;
const open = async () => {
  await reread(live.h);
  await page().locator('.nav-link[data-page="history"]').click();
  await page().locator('.nav-link[data-page="automations"]').click();
  await page().locator('.automations-page').waitFor();
};

test('without rules the page invites the first one', async () => {
  await open();
  assert.deepEqual((await snapshot()).automations, []);
  await page().getByText('还没有自动化规则').waitFor();
  assert.equal(await page().locator('.latest-run').count(), 0);
});

test('a rule shows its trigger and source, switches on and is deleted after the question', async () => {
  const saved = await live.h.call('save_automation', {rule: {id: '', name: '更新工作灯', trigger: 'presence.returned',
    source_id: null, enabled: false, executable: '/bin/true', args: [], timeout_seconds: 30}});
  assert.equal(saved.ok, true, JSON.stringify(saved));
  await open();
  const row = page().locator('.automation-row');
  await row.waitFor();
  assert.match(await row.innerText(), /更新工作灯[\s\S]*本人回到电脑前 · 所有来源[\s\S]*\/bin\/true/);
  await row.getByRole('switch', {name: '启用 更新工作灯'}).click();
  await until(async () => (await snapshot()).automations[0]?.enabled === true);
  await until(async () => (await row.getByRole('switch').getAttribute('aria-checked')) === 'true');
  await row.getByRole('button', {name: '删除 更新工作灯'}).click();
  const confirmation = page().locator('dialog.confirmation-dialog[open]');
  assert.match(await confirmation.innerText(), /删除“更新工作灯”？[\s\S]*此规则将停止触发/);
  await confirmation.getByRole('button', {name: '删除规则'}).click();
  await page().getByText('还没有自动化规则').waitFor();
  assert.deepEqual((await snapshot()).automations, []);
});

test('the latest run by run order, its badge and its detail', async () => {
  assert.ok('automation_runs' in (await snapshot()));
  const runs = [
    {id: '7', rule_name: '旧规则', started_at: 1700000000000, finished_at: 1700000001000, success: true, state: 'finished',
      output: '', error: ''},
    {id: '9', rule_name: '灯', started_at: 1700000500000, finished_at: null, success: false, state: 'outcome_unknown',
      output: 'lamp on', error: 'timeout'},
    {id: '8', rule_name: '同时开始', started_at: 1700000500000, finished_at: 1700000501000, success: false, state: 'failed',
      output: '', error: 'exit 2'},
  ];
  // The detail is read again from the service (it pages its lists): first
  // refused, then the recorded run.
  let detailReads = 0;
  live.h.answerWith((cmd, args, reply) => {
    if (cmd === 'get_automation_run') {
      detailReads += 1;
      return detailReads === 1 ? {ok: false, error: 'action_failed: busy'} : {ok: true, value: runs.find((r) => r.id === args.id)};
    }
    return cmd === 'get_snapshot' && reply.ok ? {...reply, value: {...reply.value, automation_runs: runs}} : reply;
  });
  try {
    await open();
    assert.equal((await snapshot()).query_contract, 'paged-v1');
    const latest = page().locator('.latest-run .run-row');
    assert.equal(await latest.getAttribute('data-run-detail'), '9');
    assert.equal(await latest.locator('.run-badge').innerText(), '结果未知');
    await latest.getByRole('button', {name: '详情'}).click();
    const sheet = page().locator('dialog.info-sheet[open]');
    await sheet.getByText('无法读取执行历史，请重试。').waitFor();
    await sheet.getByRole('button', {name: '重试'}).click();
    assert.equal(await sheet.locator('.run-detail').innerText(),
      '执行已开始，但未能确认外部结果。请先核对结果，勿重复运行。\n\nlamp on');
    await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  } finally {
    live.h.answerWith(null);
  }
});

test('the editor saves a chosen script with its argument lines as typed', async () => {
  // The file picker is the shell's: its answer is recorded here.
  live.h.answerWith((cmd, args, reply) => (cmd === 'choose_script' ? {ok: true, value: {path: '/bin/echo'}} : reply));
  try {
    await open();
    await page().getByRole('button', {name: '创建第一条规则'}).click();
    const editor = page().locator('dialog.automation-editor');
    await editor.getByRole('button', {name: '选择脚本或程序'}).click();
    await editor.locator('.script-path', {hasText: '/bin/echo'}).waitFor();
    if (process.env.TOVU_PAGE_SCREENSHOTS) await page().screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/zh-automation-editor.png`});
    assert.equal(await editor.getByLabel('名称').inputValue(), 'echo');
    await menuField(editor, '触发事件').choose('message.received');
    assert.equal(await menuField(editor, '限定来源').field.count(), 1);
    await editor.getByRole('tab', {name: '参数与高级设置'}).click();
    await editor.getByLabel('固定参数').fill('--flag\n\n  spaced value \n');
    await editor.getByRole('tab', {name: '基本设置'}).click();
    await menuField(editor, '触发事件').choose('presence.returned');
    assert.equal(await menuField(editor, '限定来源').field.count(), 0);
    const from = live.h.calls.length;
    await editor.getByRole('button', {name: '保存自动化'}).click();
    await page().locator('.feedback-toast', {hasText: '自动化已保存'}).waitFor();
    await editor.waitFor({state: 'detached'});
    const sent = live.h.calls.slice(from).find((c) => c.cmd === 'save_automation').args.rule;
    assert.deepEqual([sent.executable, sent.args, sent.trigger, sent.source_id, sent.name],
      ['/bin/echo', ['--flag', '  spaced value '], 'presence.returned', null, 'echo']);
  } finally {
    live.h.answerWith(null);
  }
  const [saved] = (await snapshot()).automations;
  assert.deepEqual(saved.args, ['--flag', '  spaced value ']);
});

test('a relative path sends the editor to the advanced tab; closing with changes asks first', async () => {
  await open();
  const row = page().locator('.automation-row').first();
  await row.getByRole('button', {name: /^编辑 /}).click();
  const editor = page().locator('dialog.automation-editor');
  assert.equal(await editor.locator('#automation-editor-title').innerText(), '编辑自动化');
  await editor.getByRole('tab', {name: '参数与高级设置'}).click();
  await editor.getByLabel('手动填写程序路径').fill('lamp.sh');
  await editor.getByRole('tab', {name: '基本设置'}).click();
  const from = live.h.calls.length;
  await editor.getByRole('button', {name: '保存自动化'}).click();
  await editor.getByText('请检查当前页中未填写或超出范围的项目。').waitFor();
  assert.equal(await editor.getByRole('tab', {name: '参数与高级设置'}).getAttribute('aria-selected'), 'true');
  await until(() => editor.getByLabel('手动填写程序路径').evaluate((input) => document.activeElement === input));
  assert.equal(live.h.calls.slice(from).some((c) => c.cmd === 'save_automation'), false);
  await editor.getByRole('button', {name: '取消'}).click();
  await editor.locator('dialog.confirmation-dialog[open]').getByRole('button', {name: '放弃更改'}).click();
  await editor.waitFor({state: 'detached'});
});

test('the run history loads its pages, repeats a failed load and returns from a detail', async () => {
  const run = (id, started) => ({id: String(id), rule_name: `规则 ${id}`, started_at: started, finished_at: started + 1,
    success: true, state: 'finished', output: `out ${id}`, error: ''});
  const pages = {first: {items: [run(5, 5000), run(4, 4000)], next_cursor: 'c1'}, c1: {items: [run(3, 3000), run(4, 4000)], next_cursor: null}};
  const asked = [];
  let failNext = false;
  live.h.answerWith((cmd, args, reply) => {
    if (cmd === 'get_automation_runs') {
      asked.push(args.cursor);
      if (failNext) { failNext = false; return {ok: false, error: 'action_failed: busy'}; }
      return {ok: true, value: pages[args.cursor ?? 'first']};
    }
    if (cmd === 'get_automation_run') return {ok: true, value: [run(5, 5000), run(4, 4000), run(3, 3000)].find((r) => r.id === args.id)};
    return cmd === 'get_snapshot' && reply.ok ? {...reply, value: {...reply.value, automation_runs: [run(5, 5000)]}} : reply;
  });
  try {
    await open();
    await page().getByRole('button', {name: '查看全部'}).click();
    const sheet = page().locator('dialog.info-sheet[open]');
    const ids = () => sheet.locator('.run-row').evaluateAll((rows) => rows.map((r) => r.dataset.runDetail));
    await until(async () => (await ids()).length === 2);
    failNext = true;
    await sheet.getByRole('button', {name: '加载更多'}).click();
    await sheet.getByText('无法读取执行历史，请重试。').waitFor();
    await sheet.getByRole('button', {name: '重试'}).click();
    await until(async () => (await ids()).length === 3);
    assert.deepEqual(await ids(), ['5', '4', '3']);  // merged by id, newest first
    assert.deepEqual(asked, [null, 'c1', 'c1']);
    assert.equal(await sheet.getByRole('button', {name: '加载更多'}).count(), 0);
    await sheet.locator('[data-run-detail="3"]').getByRole('button', {name: '详情'}).click();
    await sheet.locator('.run-detail', {hasText: 'out 3'}).waitFor();
    await sheet.getByRole('button', {name: '返回执行历史'}).click();
    await until(() => sheet.locator('[data-run-detail="3"] button').evaluate((b) => document.activeElement === b));
    await sheet.getByRole('button', {name: '刷新'}).click();
    await until(async () => (await ids()).length === 2);
  } finally {
    live.h.answerWith(null);
  }
});

// A run's card reads as a row: its name and time at the left, its badge as
// wide as its word and its button at the right; in its details the badge
// stays as wide as its word too. The sheet's close tooltip stands beside the
// button, clear of the sheet's description. Both languages, both themes.
test('the run history\'s cards and badges keep their size, and the close tooltip leaves the description clear', async () => {
  const run = {id: '1', rule_name: '工作灯', started_at: 1700000000000, finished_at: 1700000001000, success: false,
    state: 'failed', output: '', error: 'exit 1'};
  live.h.answerWith((cmd, args, reply) => {
    if (cmd === 'get_automation_runs') return {ok: true, value: {items: [run], next_cursor: null}};
    if (cmd === 'get_automation_run') return {ok: true, value: run};
    return cmd === 'get_snapshot' && reply.ok ? {...reply, value: {...reply.value, automation_runs: [run]}} : reply;
  });
  const boxes = (sheet) => sheet.evaluate((element) => {
    const box = (el) => el && el.getBoundingClientRect();
    const row = element.querySelector('.run-row');
    const badge = element.querySelector('.run-badge');
    return {sheet: box(element), row: box(row), copy: box(row?.querySelector('.source-row-copy')), badge: box(badge),
      button: box(row?.querySelector('button')), description: box(element.querySelector(':scope > .dialog-description')),
      badgeText: badge?.textContent};
  });
  try {
    for (const [lang, theme] of [['zh', 'light'], ['en', 'dark']]) {
      assert.equal((await live.h.saveSettings({output_language: lang, theme})).ok, true);
      await open();
      await page().getByRole('button', {name: lang === 'en' ? 'View all' : '查看全部'}).click();
      const sheet = page().locator('dialog.info-sheet[open]');
      await sheet.locator('.run-row').waitFor();
      const list = await boxes(sheet);
      assert.ok(list.copy.left - list.row.left < 20, `${lang}: the name stands at the left`);
      assert.ok(list.badge.width < 80, `${lang}: the badge is as wide as "${list.badgeText}" (${list.badge.width})`);
      assert.ok(list.badge.left > list.copy.left + 100 && list.button.left > list.badge.left, `${lang}: badge and button at the right`);
      assert.ok(Math.abs((list.badge.top + list.badge.bottom) / 2 - (list.button.top + list.button.bottom) / 2) < 4, lang);
      // The close tooltip, shown by the keyboard's focus on the button.
      const close = sheet.locator('.sheet-header button');
      await close.focus();
      await page().keyboard.press('Shift');
      await close.blur();
      await close.focus();
      const tip = page().getByRole('tooltip');
      await tip.waitFor();
      const [tipBox, description] = [await tip.boundingBox(), list.description];
      assert.ok(tipBox.y + tipBox.height <= description.top || tipBox.x + tipBox.width <= description.left ||
        tipBox.y >= description.bottom, `${lang}: the tooltip ${JSON.stringify(tipBox)} covers the description`);
      assert.ok(tipBox.x + tipBox.width <= (await close.boundingBox()).x + 1, `${lang}: the tooltip stands left of the button`);
      if (process.env.TOVU_PAGE_SCREENSHOTS) {
        await page().screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/${lang}-${theme}-run-history.png`});
      }
      await sheet.locator('[data-run-detail="1"] button').click();
      await sheet.locator('.run-detail', {hasText: 'exit 1'}).waitFor();
      const detail = await boxes(sheet);
      assert.ok(detail.badge.width < 80, `${lang}: the detail's badge keeps its size (${detail.badge.width})`);
      await page().keyboard.press('Escape');
      await sheet.waitFor({state: 'detached'});
    }
  } finally {
    live.h.answerWith(null);
    assert.equal((await live.h.saveSettings({output_language: 'zh', theme: 'system'})).ok, true);
  }
});

// Writes runs into the automation run table of the test's store, as the
// automation dispatch does; texts are bound as SQL literals.
function seedRuns(runs) {
  const literal = (text) => `'${String(text).replaceAll("'", "''")}'`;
  const rows = runs.map((r) => `(${literal(r.id)},${Number(r.started_at)},${literal(JSON.stringify(r))})`).join(',');
  execFileSync('sqlite3', ['-cmd', '.timeout 5000', join(live.h.data, 'tovu.sqlite'),
    `INSERT INTO automation_runs(id,created_at,data) VALUES ${rows};`]);
}

test('the run history and a run detail over runs seeded in the store', async () => {
  const base = Date.now() - 3600000;
  const runs = Array.from({length: 55}, (_, i) => ({id: `seed-${String(i).padStart(2, '0')}`, state: 'finished',
    rule_id: 'rule-1', rule_name: `工作灯 ${i}`, event: 'presence.returned', started_at: base + i * 1000,
    finished_at: base + i * 1000 + 200, success: i !== 54, output: `line ${i}`, error: i === 54 ? 'exit status 3' : null}));
  seedRuns(runs);
  const live55 = await live.h.call('get_automation_runs', {cursor: null});
  assert.equal(live55.ok, true, JSON.stringify(live55));
  assert.equal(live55.value.items.length, 50);  // a page; the rest after its cursor
  await open();
  // The latest run is the newest seeded one, failed.
  await page().locator('.latest-run', {hasText: '工作灯 54'}).waitFor();
  await page().getByRole('button', {name: '查看全部'}).click();
  const sheet = page().locator('dialog.info-sheet[open]');
  const ids = () => sheet.locator('.run-row').evaluateAll((rows) => rows.map((r) => r.dataset.runDetail));
  await until(async () => (await ids()).length > 0);
  const first = await ids();
  assert.equal(first[0], 'seed-54');
  assert.equal(first.length, 50);
  await sheet.getByRole('button', {name: '加载更多'}).click();
  await until(async () => (await ids()).length === 55);
  assert.equal(await sheet.getByRole('button', {name: '加载更多'}).count(), 0);
  const all = await ids();
  assert.equal(all.at(-1), 'seed-00');
  assert.equal(new Set(all).size, all.length);
  await sheet.locator('[data-run-detail="seed-54"]').getByRole('button', {name: '详情'}).click();
  await sheet.locator('.run-detail', {hasText: 'exit status 3'}).waitFor();
  await sheet.getByRole('button', {name: '返回执行历史'}).click();
  await sheet.getByRole('button', {name: '关闭'}).first().click();
});

test('a rule with a chosen script is saved on, switched off and deleted', async () => {
  live.h.answerWith((cmd, args, reply) => (cmd === 'choose_script' ? {ok: true, value: {path: '/bin/sleep'}} : reply));
  const rule = async () => (await snapshot()).automations.find((r) => r.executable === '/bin/sleep');
  try {
    await open();
    await page().getByRole('button', {name: '添加规则'}).click();
    const editor = page().locator('dialog.automation-editor');
    await editor.getByRole('button', {name: '选择脚本或程序'}).click();
    await editor.locator('.script-path', {hasText: '/bin/sleep'}).waitFor();
    await editor.getByLabel('名称').fill('关灯脚本');
    await editor.getByRole('switch', {name: '启用这条自动化'}).click();
    await editor.getByRole('button', {name: '保存自动化'}).click();
    await editor.waitFor({state: 'detached'});
  } finally {
    live.h.answerWith(null);
  }
  await until(async () => (await rule())?.enabled === true);
  const row = page().locator('.automation-row', {hasText: '关灯脚本'});
  await row.getByRole('switch', {name: '启用 关灯脚本'}).click();
  await until(async () => (await rule())?.enabled === false);
  await until(async () => (await row.getByRole('switch').getAttribute('aria-checked')) === 'false');
  await row.getByRole('button', {name: '删除 关灯脚本'}).click();
  await page().locator('dialog.confirmation-dialog[open]').getByRole('button', {name: '删除规则'}).click();
  await row.waitFor({state: 'detached'});
  assert.equal(await rule(), undefined);
});

// Two windows, each with the same rule open in its editor before the other
// saved it: whichever saves second, from its older form, is refused in the
// page's words, drawn above the editor, which keeps what was typed; the
// first one's name stays.
test('a rule is not overwritten from an older editor in another window, in either order', async () => {
  const made = await live.h.call('save_automation', {rule: {id: '', name: '同步日志', trigger: 'presence.returned',
    source_id: null, enabled: false, executable: '/bin/true', args: [], timeout_seconds: 30}});
  assert.equal(made.ok, true, JSON.stringify(made));
  const id = (await snapshot()).automations.find((r) => r.name === '同步日志').id;
  const other = await live.h.window();
  const conflict = '配置已在其他窗口或命令中更新。请重新打开编辑项后核对再保存，当前草稿仍保留。';
  const editorOf = async (p) => {
    await p.reload();
    await p.locator('.nav-link[data-page="automations"]').click();
    const row = p.locator(`.automation-row[data-rule="${id}"]`);
    await row.getByRole('button', {name: /^编辑 /}).click();
    const editor = p.locator('dialog.automation-editor');
    await editor.getByRole('heading', {name: '编辑自动化'}).waitFor();
    return editor;
  };
  const stored = async () => (await snapshot()).automations.find((r) => r.id === id);
  try {
    for (const [first, second, kept, refused] of [[other, page(), '同步日志 · 甲', '同步日志 · 乙'],
      [page(), other, '同步日志 · 丙', '同步日志 · 丁']]) {
      const [firstEditor, secondEditor] = [await editorOf(first), await editorOf(second)];
      await firstEditor.getByLabel('名称').fill(kept);
      await firstEditor.getByRole('button', {name: '保存自动化'}).click();
      await firstEditor.waitFor({state: 'detached'});
      await until(() => live.h.calls.some((c) => c.window === second && c.cmd === 'get_snapshot'
        && c.reply?.value?.automations?.some((r) => r.id === id && r.name === kept)));
      await secondEditor.getByLabel('名称').fill(refused);
      await secondEditor.getByRole('button', {name: '保存自动化'}).click();
      const toast = second.locator('.feedback-toast[data-error="true"]', {hasText: conflict});
      await toast.waitFor();
      // Above the editor, not under it: the toast is the topmost thing at its own middle.
      assert.equal(await toast.evaluate((el) => {
        const box = el.getBoundingClientRect();
        return el.contains(document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2));
      }), true);
      // And clear of the editor's controls: it covers none of its buttons or fields.
      assert.deepEqual(await toast.evaluate((el) => {
        const box = el.getBoundingClientRect();
        const over = (b) => b.left < box.right && box.left < b.right && b.top < box.bottom && box.top < b.bottom;
        return [...el.closest('dialog').querySelectorAll('button, input, select, textarea, [role="switch"]')]
          .filter((control) => !el.contains(control) && over(control.getBoundingClientRect()))
          .map((control) => control.textContent.trim() || control.getAttribute('aria-label'));
      }), []);
      assert.equal(await secondEditor.getByLabel('名称').inputValue(), refused);
      assert.equal((await stored()).name, kept);
    }
  } finally {
    await other.close();
    await page().reload();
    await page().locator('.app-shell').waitFor();
  }
});

// An editor closed before the page drew its first frame (a quick Escape,
// a busy machine) lets go of its place among the open dialogs: the toast of
// the next save still stands where it can be read, not in the gone editor.
test('an editor closed before its first frame leaves the toast where it shows', async () => {
  await open();
  const closed = await page().evaluate(async () => {
    const settle = async (done) => {
      for (let i = 0; i < 200 && !done(); i += 1) await Promise.resolve();
      return done();
    };
    const add = [...document.querySelectorAll('.automations-page button')]
      .find((b) => ['添加规则', '创建第一条规则'].includes(b.textContent.trim()));
    add.click();
    if (!(await settle(() => document.querySelector('dialog.automation-editor[open]')))) return 'never opened';
    const cancel = [...document.querySelectorAll('dialog.automation-editor button')].find((b) => b.textContent.trim() === '取消');
    cancel.click();
    // Only microtasks ran: no frame was drawn in between.
    return (await settle(() => !document.querySelector('dialog.automation-editor'))) ? 'closed' : 'still open';
  });
  assert.equal(closed, 'closed');
  live.h.answerWith((cmd, args, reply) => (cmd === 'choose_script' ? {ok: true, value: {path: '/bin/date'}} : reply));
  try {
    await page().getByRole('button', {name: /^(添加规则|创建第一条规则)$/}).click();
    const editor = page().locator('dialog.automation-editor');
    await editor.getByRole('button', {name: '选择脚本或程序'}).click();
    await editor.locator('.script-path', {hasText: '/bin/date'}).waitFor();
    await editor.getByLabel('名称').fill('报时');
    await editor.getByRole('button', {name: '保存自动化'}).click();
    await editor.waitFor({state: 'detached'});
    await page().locator('.feedback-toast', {hasText: '自动化已保存'}).waitFor();
  } finally {
    live.h.answerWith(null);
  }
});
