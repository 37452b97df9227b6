// Every dialog and side sheet of the page within reach in a small window:
// how to open each from the frame, and what keeps one from being used,
// measured in the page: a control outside the window that its own
// container cannot scroll to, a sheet that scrolls sideways, a body flush
// with the dialog's edge, a text cut without an ellipsis, a focus ring cut
// by its container or a control focused out of sight, and a tooltip that
// stays over a view its trigger no longer shows. dialogs-*.spec.mjs run
// the whole table in one window size each.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdirSync, writeFileSync} from 'node:fs';
import {menuField, reread} from './harness.mjs';
import {FIXTURES, overlay} from './fixtures.mjs';
import {SHOTS, go, page, say, seedViews, setLook, settle, tab, useLive} from './look.mjs';

// Boxes that scroll sideways by design.
const SIDEWAYS = 'pre, .code-block, .tab-list, textarea, input, select';
const CONTROLS = 'button, input:not([type="hidden"]), select, textarea, a[href], [role="switch"], [role="radio"], '
  + '[role="tab"], [tabindex]';
// Inner padding a dialog keeps between its edge and what it holds.
const INSET = 8;
// The kit's tooltip shows 300 ms after the pointer or the focus arrives.
const TOOLTIP_WAIT_MS = 450;

// In the page: the problems of the open dialog `root` (a selector; the
// last one open), each a line naming the element. Leaves the dialog's
// scroll positions as found.
export function layoutProblems([root, sideways, controls, inset]) {
  const dialog = [...document.querySelectorAll(root)].at(-1);
  if (!dialog) return [`${root}: not open`];
  const found = [];
  const name = (el) => `${el.tagName.toLowerCase()}${typeof el.className === 'string' && el.className.trim()
    ? `.${el.className.trim().split(/\s+/).join('.')}` : ''} "${(el.getAttribute('aria-label') || el.textContent || el.value || '')
    .trim().replace(/\s+/g, ' ').slice(0, 40)}"`;
  const shown = (el) => el.checkVisibility({visibilityProperty: true}) && el.getClientRects().length > 0
    && !el.closest('.sr-only, [aria-hidden="true"], .tooltip');
  // The boxes of a dialog opened over this one (a discard question) are its
  // own; the page's layer above the dialogs (the toast) stands on the window.
  const mine = (el) => el.closest('dialog') === dialog && !el.closest('.above-dialogs');
  const clips = (el) => getComputedStyle(el).overflowX !== 'visible' || getComputedStyle(el).overflowY !== 'visible';
  const round = (box) => ['left', 'top', 'right', 'bottom'].map((side) => Math.round(box[side])).join(',');
  // What of the window an element can show: the window, cut by every
  // ancestor up to the dialog that clips.
  const view = (el) => {
    let box = {left: 0, top: 0, right: innerWidth, bottom: innerHeight};
    for (let up = el.parentElement; up; up = up.parentElement) {
      if (clips(up)) {
        const r = up.getBoundingClientRect();
        const left = r.left + up.clientLeft;
        const top = r.top + up.clientTop;
        box = {left: Math.max(box.left, left), top: Math.max(box.top, top),
          right: Math.min(box.right, left + up.clientWidth), bottom: Math.min(box.bottom, top + up.clientHeight)};
      }
      if (up === dialog) break;
    }
    return box;
  };
  const inside = (box, area) => box.left >= area.left - 1 && box.top >= area.top - 1
    && box.right <= area.right + 1 && box.bottom <= area.bottom + 1;
  const all = [dialog, ...dialog.querySelectorAll('*')].filter((el) => mine(el) && shown(el));
  const scrollers = all.filter((el) => /auto|scroll/.test(getComputedStyle(el).overflowY + getComputedStyle(el).overflowX));
  const saved = scrollers.map((el) => [el, el.scrollLeft, el.scrollTop]);

  // Sideways: no box of the dialog scrolls sideways, but those made to.
  for (const el of scrollers) {
    if (!el.matches(sideways) && el.scrollWidth > el.clientWidth + 1) {
      found.push(`${name(el)} scrolls sideways: ${el.scrollWidth}px in ${el.clientWidth}px`);
    }
  }
  // Every control can be brought into the window by scrolling its own
  // containers, and is then seen whole.
  for (const el of all.filter((e) => e.matches(controls))) {
    el.scrollIntoView({block: 'nearest', inline: 'nearest'});
    const box = el.getBoundingClientRect();
    if (!inside(box, view(el))) found.push(`${name(el)} out of reach: at ${round(box)}, its view ${round(view(el))}`);
  }
  // An inner padding: no text or control touches the dialog's sides (a
  // control by its own edge, a text where its padding puts it).
  const frame = dialog.getBoundingClientRect();
  for (const el of all) {
    const text = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
    if (el === dialog || (!text && !el.matches(controls)) || el.parentElement.closest(sideways)) continue;
    const outer = el.getBoundingClientRect();
    if (outer.width === 0) continue;
    const style = getComputedStyle(el);
    const box = el.matches(controls) ? outer
      : {left: outer.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft),
        right: outer.right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight)};
    if (box.left < frame.left + inset - 0.5 || box.right > frame.right - inset + 0.5) {
      found.push(`${name(el)} touches the dialog's side: ${Math.round(box.left - frame.left)}px and `
        + `${Math.round(frame.right - box.right)}px from its edges`);
    }
  }
  // A text cut by its box ends in an ellipsis, which needs the box to clip
  // (text-overflow acts only then).
  for (const el of all.filter((e) => e.matches('button, .badge, strong, p, span, label, h2, h3, code'))) {
    const style = getComputedStyle(el);
    const wide = style.overflowX !== 'visible' && el.scrollWidth > el.clientWidth + 1;
    if (wide && style.textOverflow !== 'ellipsis') found.push(`${name(el)} is cut without an ellipsis`);
  }
  // A choice opens the page's own list, never the system's (its type, its
  // highlight, its keys).
  for (const el of all.filter((e) => e.matches('select'))) found.push(`${name(el)} opens the system's list`);
  for (const [el, left, top] of saved) {
    el.scrollLeft = left;
    el.scrollTop = top;
  }
  return found;
}

// In the page: whether the focused control of the dialog, and its focus
// ring, are seen whole; `mark` tells one focused control from another
// (null once the focus has left the dialog).
export function focusProblems([root]) {
  const dialog = [...document.querySelectorAll(root)].at(-1);
  const el = document.activeElement;
  if (!el || !dialog?.contains(el) || el === dialog) return {mark: null, problems: []};
  el.tovuTabMark ??= Math.random();
  const name = `${el.tagName.toLowerCase()} "${(el.getAttribute('aria-label') || el.textContent || '').trim().slice(0, 30)}"`;
  const style = getComputedStyle(el);
  const ring = style.outlineStyle === 'none' ? 0 : parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset);
  const box = el.getBoundingClientRect();
  // Its clipping boxes up to the dialog (which stands on the top layer,
  // over the boxes of the page around it), then the window.
  const boxes = [];
  for (let up = el.closest('.above-dialogs') ? null : el.parentElement; up; up = up.parentElement) {
    const s = getComputedStyle(up);
    if (s.overflowX !== 'visible' || s.overflowY !== 'visible') boxes.push(up);
    if (up === dialog) break;
  }
  for (const up of [...boxes, null]) {
    const r = up?.getBoundingClientRect();
    const area = !up ? {left: 0, top: 0, right: innerWidth, bottom: innerHeight}
      : {left: r.left + up.clientLeft, top: r.top + up.clientTop, right: r.left + up.clientLeft + up.clientWidth,
        bottom: r.top + up.clientTop + up.clientHeight};
    if (box.left < area.left - 1 || box.top < area.top - 1 || box.right > area.right + 1 || box.bottom > area.bottom + 1) {
      return {mark: el.tovuTabMark, problems: [`${name} is focused out of sight`]};
    }
    if (ring > 0 && (box.left - ring < area.left - 0.5 || box.top - ring < area.top - 0.5
      || box.right + ring > area.right + 0.5 || box.bottom + ring > area.bottom + 0.5)) {
      const by = up ? `${up.tagName.toLowerCase()}.${[...up.classList].join('.')}` : 'the window';
      return {mark: el.tovuTabMark, problems: [`${name}: its focus ring is cut by ${by}`]};
    }
  }
  return {mark: el.tovuTabMark, problems: []};
}

// The problems of the open dialog `root` in `page`: its layout, then a walk
// with Tab through its controls (each focused one seen whole, its ring
// too), then the tooltips of triggers in its scrolling boxes (each goes
// when its box scrolls).
export async function dialogProblems(page, root) {
  const problems = await page.evaluate(layoutProblems, [root, SIDEWAYS, CONTROLS, INSET]);
  const seen = new Set();
  for (let i = 0; i < 80; i += 1) {
    await page.keyboard.press('Tab');
    const {mark, problems: found} = await page.evaluate(focusProblems, [root]);
    if (mark === null || seen.has(mark)) break;
    seen.add(mark);
    problems.push(...found.map((p) => `Tab ${i + 1}: ${p}`));
  }
  await page.mouse.move(1, 1);
  const triggers = page.locator(root).last().locator('.tooltip-anchor');
  for (let i = 0; i < await triggers.count(); i += 1) {
    const trigger = triggers.nth(i);
    const scrolls = await trigger.evaluate((el) => {
      for (let up = el.parentElement; up; up = up.parentElement) {
        if (/auto|scroll/.test(getComputedStyle(up).overflowY) && up.scrollHeight > up.clientHeight + 1) return true;
        if (up.tagName === 'DIALOG') break;
      }
      return false;
    });
    if (!scrolls || !(await trigger.isVisible())) continue;
    await trigger.hover();
    await page.waitForTimeout(TOOLTIP_WAIT_MS);
    if (!(await page.locator('.tooltip').count())) continue;
    const before = await trigger.boundingBox();
    await page.mouse.wheel(0, 80);
    await page.waitForTimeout(100);
    const moved = (await trigger.boundingBox())?.y !== before.y;
    if (moved && await page.locator('.tooltip').count()) {
      problems.push(`the tooltip "${await page.locator('.tooltip').first().innerText()}" stays as its box scrolls`);
    }
  }
  return problems;
}

// Replies the service here cannot give, for the dialogs that show them: a
// mailbox check, saved mail reviews, the agents' setup report, the
// installed applications, automation runs; and the snapshot's recorded
// states (a caption's "remind me later", a failed check).
const day = (offset) => {  // a local date, as the page's ranges count them
  const d = new Date();
  d.setDate(d.getDate() + offset);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
};
const RUN = {id: 'run-1', source_id: '', source_name: '工作邮箱', account_label: 'me@example.test', mailbox: 'INBOX',
  uid_validity: 42, from: day(-6), through: day(0), total: 2, completed: 2, failed: 0, header_only: 0, state: 'completed',
  analysis_started: true, attempt: 'a1', model: 'm', summary_job: null, summary_status: null, can_summarize: false,
  reused: false, error: null, scope_id: 'scope-1', created_at: Date.now() - 60000, updated_at: Date.now() - 1000};
const ITEMS = [{key: 'k1', uid: 101, header: {subject: '信用卡账单', from: '银行 <bank@example.test>',
  date: 'Tue, 3 Mar 2026 09:00:00 +0800'}, body_state: 'not_loaded', state: 'done', analysis: {category: 'action',
  purpose: {kind: 'bill'}, basis: 'body', presentation: {title: '本月账单待还款', sender: '银行', summary: '本月应还 3,200 元。',
    deadline: '周五前', reason: '要求在截止日前还款', evidence: '请于本周五前还款'}}}];
const hook = (path) => ({events: ['Stop'], path, preview: {Stop: [{command: 'tovu hook claude'}]}, status: 'available'});
const REPORT = {command: '/usr/bin/tovu', args: ['mcp'], hooks: {claude: hook('/home/u/.claude/settings.json'),
  codex: hook('/home/u/.codex/hooks.json'), cursor: hook('/home/u/.cursor/hooks.json')},
codex_config: '/home/u/.codex/config.toml', codex: 'installed', claude: 'available', cursor: 'missing'};
const APPS = [{bundle_id: 'org.gnome.Calendar', name: '日历'}, {bundle_id: 'org.mozilla.Thunderbird', name: 'Thunderbird'}];
const AUTOMATION_RUN = {id: '9', rule_name: '更新工作灯', started_at: Date.now() - 3600000, finished_at: Date.now() - 3599000,
  success: false, state: 'failed', output: 'lamp on', error: 'exit 2'};
// A month's check, planned and not yet analysed.
const PLANNED = {...RUN, id: 'run-2', from: day(-29), total: 12, completed: 0, state: 'ready', analysis_started: false,
  scope_id: 'scope-2'};
const REPLIES = {
  plan_mail_review: PLANNED,
  mail_setup: {success: false, activated: false,
    message: 'IMAP 认证：服务器拒绝认证，请检查账号、专用授权码及 IMAP 是否已启用'},
  get_mail_reviews: [RUN],
  get_mail_review_items: {items: ITEMS, next: null},
  manage_mcp: REPORT,
  get_notification_apps: APPS,
  get_automation_runs: {items: [AUTOMATION_RUN], next_cursor: null},
  get_automation_run: AUTOMATION_RUN,
};

async function recorded() {
  const {value} = await live.h.call('get_snapshot');
  RUN.source_id = PLANNED.source_id = value.sources.find((source) => source.kind === 'mail').id;
  live.h.refuseWith((cmd) => (cmd in REPLIES ? {ok: true, value: REPLIES[cmd]} : null));
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_snapshot' && reply.ok
    ? {ok: true, value: overlay(reply.value, {automation_runs: [AUTOMATION_RUN], ...extraState})} : reply));
  await reread(live.h);
}
let extraState = {};
async function withState(state) {
  extraState = state;
  await reread(live.h);
}
let live = null;

// The text of `zh` in the page's language, its placeholders filled.
const said = (zh, ...args) => args.reduce((text, arg, i) => text.replace(`{${i}}`, arg), say(zh));
const named = (zh) => page().getByRole('button', {name: say(zh), exact: true});
const inTab = (zh) => page().locator('.connections-page .tab-panel:visible').getByRole('button', {name: say(zh), exact: true});
async function settings(index) {
  await go('settings');
  await page().locator('.settings-nav-entry').nth(index).click();
}
async function mailEditor() {
  await tab(3);
  return inTab('添加');
}

// Each dialog: [name, a function that goes to its trigger and gives it
// (null where the window size has no such dialog), the dialog's selector,
// and what to do in it once open].
export const DIALOGS = [
  ['speak', async () => { await go('inbox'); return named('说一句话'); }, 'dialog.speak-dialog[open]'],
  ['speak-discard', async () => { await go('inbox'); return named('说一句话'); }, 'dialog.confirmation-dialog[open]',
    async () => {
      await page().locator('#speak-text').fill('一句话');
      await page().keyboard.press('Escape');
    }],
  ['remind-later', async () => {
    await withState(FIXTURES.captionTimePicker.patch);
    return null;
  }, 'dialog.remind-later[open]'],
  ['check-results', async () => {
    await withState({refresh: {...FIXTURES.checkFailed.patch.refresh, completed_at: Date.now()}});
    return page().locator('.refresh-notice').getByRole('button', {name: say('查看结果')});
  }, 'dialog.check-results-dialog[open]'],
  ['mail-editor-basic', mailEditor, 'dialog.mail-source-dialog[open]'],
  ['mail-editor-connection-tested', mailEditor, 'dialog.mail-source-dialog[open]', async () => {
    const editor = page().locator('dialog.mail-source-dialog[open]');
    await editor.getByLabel(say('邮箱账号')).fill('me@example.com');
    await editor.getByRole('tab', {name: say('连接')}).click();
    await editor.getByLabel(say('IMAP 服务器')).fill('imap.example.com');
    await editor.getByLabel(say('授权码或应用密码')).fill('wrong');
    await editor.getByRole('button', {name: say('测试连接')}).click();
    await editor.locator('.mail-setup-result').waitFor();
  }],
  ['mail-editor-filters', mailEditor, 'dialog.mail-source-dialog[open]',
    () => page().locator('dialog.mail-source-dialog[open]').getByRole('tab', {name: say('收取与筛选')}).click()],
  ['request-editor', async () => { await tab(1); return page().getByRole('button', {name: said('编辑 {0}', 'Build server')}); },
    'dialog.mail-source-dialog[open]'],
  ['notification-editor', async () => { await tab(2); return inTab('添加'); }, 'dialog.mail-source-dialog[open]',
    () => page().locator('.app-picker-option').first().waitFor()],
  ['token', async () => { await tab(1); return page().getByRole('button', {name: said('{0} 的令牌与示例', 'Build server')}); },
    'dialog.token-dialog[open]', () => page().locator('.token-value').waitFor()],
  ['request-guide', async () => { await tab(1); return named('接入方式与调用示例'); }, 'dialog.info-sheet[open]'],
  ['connection-settings', async () => { await tab(1); return named('连接设置'); }, 'dialog.info-sheet[open]'],
  ['mail-review', async () => { await tab(3); return page().locator('.mail-review-entry').getByRole('button', {name: say('历史邮件')}); },
    'dialog.mail-review-dialog[open]'],
  ['mail-review-record', async () => { await tab(3); return page().locator('.mail-review-entry').getByRole('button', {name: say('详情')}); },
    'dialog.info-sheet[open]', () => page().locator('.mail-result').first().waitFor()],
  ['sms-guide', async () => { await tab(4); return named('接入说明与兼容性'); }, 'dialog.info-sheet[open]'],
  ['agents-mcp', async () => { await tab(0); return named('MCP 接入'); }, 'dialog.info-sheet[open]'],
  ['agents-preferences', async () => { await tab(0); return named('提醒与权限'); }, 'dialog.info-sheet[open]'],
  ['agents-hook', async () => { await tab(0); return page().getByRole('button', {name: said('查看 {0} 的配置', 'Cursor')}); }, 'dialog.info-sheet[open]'],
  ['agents-test', async () => { await tab(0); return named('测试与诊断'); }, 'dialog.info-sheet[open]'],
  ['project-alerts', async () => {
    await go('workbench');
    return page().getByRole('button', {name: said('设置 {0} 的项目提醒', 'site')});
  }, 'dialog.info-sheet[open]'],
  ['reminder-editor', async () => { await go('reminders'); return named('新建提醒'); }, 'dialog.info-sheet[open]'],
  ['automation-editor', async () => { await go('automations'); return named('添加规则'); }, 'dialog.automation-editor[open]'],
  ['automation-run', async () => { await go('automations'); return page().locator('.latest-run').getByRole('button', {name: say('详情')}); },
    'dialog.info-sheet[open]'],
  ['automation-history', async () => { await go('automations'); return named('查看全部'); }, 'dialog.info-sheet[open]',
    () => page().locator('dialog.info-sheet[open] .run-row').first().waitFor()],
  ['output-and-captions', async () => { await settings(1); return named('输出与字幕'); }, 'dialog.info-sheet[open]'],
  ['voice-parameters', async () => { await settings(1); return named('声音参数'); }, 'dialog.info-sheet[open]'],
  ['voice-audition', async () => { await settings(1); return named('试听一句话'); }, 'dialog.info-sheet[open]'],
  ['section-discard', async () => {
    await settings(2);
    await page().getByLabel(say('模型'), {exact: true}).fill('a-model');
    return page().locator('.settings-nav-entry').nth(0);
  }, 'dialog.confirmation-dialog[open]'],
  ['calendar', async () => { await settings(4); return page().locator('.calendar-link'); }, 'dialog.info-sheet[open]'],
  ['password', async () => { await settings(6); return named('设置密码'); }, 'dialog.password-dialog[open]'],
  ['permissions', async () => { await settings(6); return named('系统权限'); }, 'dialog.info-sheet[open]'],
  ['usage', async () => { await settings(6); return named('查看统计'); }, 'dialog.info-sheet[open]'],
  ['message-detail', async () => {
    if (page().viewportSize().width >= 1000) return null;  // beside the list in a wide window
    await go('inbox');
    return page().locator('.message-row').first();
  }, 'dialog.info-sheet[open]'],
];

// Closes every open dialog, through its discard question where it asks.
export async function closeAll() {
  for (let i = 0; i < 6 && await page().locator('dialog[open]').count(); i += 1) {
    const discard = page().locator('dialog.confirmation-dialog[open]').getByRole('button', {name: say('放弃更改')});
    if (await discard.count()) await discard.click();
    else await page().keyboard.press('Escape');
    await settle();
  }
  await withState({});
}

// The page's tooltips are the kit's: a trigger with a native `title` gets
// one the web view draws above every view and never withdraws when a sheet
// opens over it.
const nativeTip = (trigger) => trigger.evaluate((el) => Boolean(el.closest('[title]')));

// Opens each dialog of the table in a `width` × `height` window, in each
// of `languages`, and tells all it finds; a screenshot of each under the
// build tree.
export function everyDialog(started, width, height, languages) {
  live = started;
  useLive(started);
  test('the dialogs have things to show', async () => {
    await seedViews();
    await recorded();
  });
  for (const lang of languages) {
    test(`every dialog and sheet is within reach at ${width} × ${height} in ${lang}`, async () => {
      const shots = `${SHOTS}/dialogs`;
      mkdirSync(shots, {recursive: true});
      await setLook(lang, 'light');
      await page().setViewportSize({width, height});
      const problems = [];
      for (const [name, reach, root, then] of DIALOGS) {
        try {
          const trigger = await reach();
          if (trigger === null && !(await page().locator(root).count())) continue;
          if (trigger) {
            if (await nativeTip(trigger)) problems.push(`${name}: its trigger has a native tooltip`);
            await trigger.hover();
            if (await trigger.evaluate((el) => Boolean(el.closest('.tooltip-anchor')))) await page().waitForTimeout(TOOLTIP_WAIT_MS);
            await trigger.click();
          }
          await then?.();
          await page().locator(root).last().waitFor({timeout: 5000});
          await page().waitForTimeout(TOOLTIP_WAIT_MS);  // a tooltip shown by the opening would be up now
          await settle();
          await page().screenshot({path: `${shots}/${name}-${width}-${lang}.png`});
          const stray = page().locator('.tooltip');
          if (await stray.count()) problems.push(`${name}: the tooltip "${await stray.first().innerText()}" stands over the opened dialog`);
          for (const line of await dialogProblems(page(), root)) problems.push(`${name}: ${line}`);
        } catch (error) {
          problems.push(`${name}: ${String(error.message).split('\n')[0]}`);
        }
        await closeAll();
      }
      assert.deepEqual(problems, []);
    });
  }
}

// In the page: where the open dialog `root` stands — its box [x, y, width,
// height], the top of its tab strip (null without one) and the tops of its
// buttons that `buttons` selects (each row once).
export function standing([root, buttons]) {
  const dialog = [...document.querySelectorAll(root)].at(-1);
  const shown = (el) => el.getClientRects().length > 0 && el.closest('dialog') === dialog;
  const box = dialog.getBoundingClientRect();
  const tabs = [...dialog.querySelectorAll('.tab-list')].find(shown);
  return {box: [box.left, box.top, box.width, box.height].map(Math.round),
    tabs: tabs ? Math.round(tabs.getBoundingClientRect().top) : null,
    buttons: [...new Set([...dialog.querySelectorAll(buttons)].filter(shown).map((el) => Math.round(el.getBoundingClientRect().top)))]};
}

// Runs `step` with the page's calls of `cmd` held unanswered; then answers
// them with `answer` and waits for `after`.
async function holding(cmd, step, answer, after) {
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  live.h.answerInstead((c) => (c === cmd ? held : c in REPLIES ? {ok: true, value: REPLIES[c]} : undefined));
  try {
    await step();
  } finally {
    release(answer);
    live.h.refuseWith((c) => (c in REPLIES ? {ok: true, value: REPLIES[c]} : null));
  }
  await after?.();
}

const open = (root) => page().locator(root).last();
const toTab = (root, zh) => async () => {
  await open(root).getByRole('tab', {name: say(zh)}).click();
  await open(root).getByRole('tab', {name: say(zh), selected: true}).waitFor();
};
const turn = (root, zh) => () => open(root).getByRole('switch', {name: say(zh)}).click();
const choose = (root, zh, option) => () => menuField(open(root), say(zh)).choose({label: say(option)});
const EDITOR = 'dialog.mail-source-dialog[open]';
const RULE = 'dialog.automation-editor[open]';
const REVIEW = 'dialog.mail-review-dialog[open]';
const PASSWORD = 'dialog.password-dialog[open]';
const SHEET = 'dialog.info-sheet[open]';

// Each dialog and sheet whose content changes while it is open (its tabs,
// a choice that shows more fields, a check's note, a saving state): how to
// open it, its selector, the buttons that act for it, and its states in
// order, each [name, the step that brings it about].
export const STATES = [
  ['automation-editor', async () => { await go('automations'); await named('添加规则').click(); }, RULE, '.dialog-actions button', [
    ['basic'],
    ['advanced', toTab(RULE, '参数与高级设置')],
    ['basic again', toTab(RULE, '基本设置')],
    ['coming back, no source', choose(RULE, '触发事件', '本人回到电脑前')],
    ['a relative path refused', async () => {
      await open(RULE).getByLabel(say('名称')).fill('lamp');
      await toTab(RULE, '参数与高级设置')();
      await open(RULE).getByLabel(say('手动填写程序路径')).fill('lamp.sh');
      await toTab(RULE, '基本设置')();
      await open(RULE).getByRole('button', {name: say('保存自动化')}).click();
      await open(RULE).locator('.form-error').waitFor();
    }],
    ['refused', () => holding('save_automation', async () => {
      await open(RULE).getByLabel(say('手动填写程序路径')).fill('/usr/bin/true');
      await open(RULE).getByRole('button', {name: say('保存自动化')}).click();
      await open(RULE).locator('button[aria-busy="true"]').waitFor();
      await settle();
      await page().waitForTimeout(250);
      measured.push({state: 'saving', ...await page().evaluate(standing, [RULE, '.dialog-actions button'])});
    }, {ok: false, error: 'save refused'}, () => open(RULE).locator('button[aria-busy="true"]').waitFor({state: 'detached'}))],
  ]],
  ['mail-editor', async () => (await mailEditor()).click(), EDITOR, '.dialog-actions button', [
    ['basic'],
    ['connection', async () => {
      await open(EDITOR).getByLabel(say('邮箱账号')).fill('me@example.com');
      await toTab(EDITOR, '连接')();
      await open(EDITOR).getByLabel(say('IMAP 服务器')).fill('imap.example.com');
    }],
    ['OAuth2', () => open(EDITOR).getByRole('radio', {name: say('OAuth2 访问令牌（XOAUTH2）')}).click()],
    ['filters', toTab(EDITOR, '收取与筛选')],
    ['a missing field noted', async () => {
      await open(EDITOR).getByRole('button', {name: say('测试连接')}).click();
      await open(EDITOR).getByRole('alert').waitFor();
    }],
  ]],
  ['request-editor', async () => { await tab(1); await inTab('添加来源').click(); }, EDITOR, '.dialog-actions button', [
    ['basic'],
    ['merge switched', turn(EDITOR, '合并短时间内的消息')],
    ['filters', toTab(EDITOR, '消息筛选')],
  ]],
  ['notification-editor', async () => {
    await tab(2);
    await inTab('添加').click();
    await page().locator('.app-picker-option').first().waitFor();
  }, EDITOR, '.dialog-actions button', [
    ['apps'],
    ['speech', toTab(EDITOR, '播报设置')],
    ['merge switched', turn(EDITOR, '合并同一发件人的连续通知')],
    ['sender only', turn(EDITOR, '仅播报发件人')],
    ['filters', toTab(EDITOR, '筛选与 VIP')],
  ]],
  ['password', async () => { await settings(6); await named('设置密码').click(); }, PASSWORD, '.dialog-actions button', [
    ['empty'],
    ['a mismatch refused', async () => {
      await open(PASSWORD).getByLabel(say('设置密码')).fill('a-long-password');
      await open(PASSWORD).getByLabel(say('再次输入密码')).fill('another-password');
      await open(PASSWORD).getByRole('button', {name: say('保存')}).click();
      await open(PASSWORD).locator('.form-error').waitFor();
    }],
    ['refused', () => holding('configure_history_password', async () => {
      await open(PASSWORD).getByLabel(say('再次输入密码')).fill('a-long-password');
      await open(PASSWORD).getByRole('button', {name: say('保存')}).click();
      await open(PASSWORD).locator('button[aria-busy="true"]').waitFor();
      await settle();
      await page().waitForTimeout(250);
      measured.push({state: 'saving', ...await page().evaluate(standing, [PASSWORD, '.dialog-actions button'])});
    }, {ok: false, error: 'refused'}, () => open(PASSWORD).locator('.form-error').waitFor())],
  ]],
  ['mail-review', async () => {
    await tab(3);
    await page().locator('.mail-review-entry').getByRole('button', {name: say('历史邮件')}).click();
  }, REVIEW, `${REVIEW} > .dialog-actions > button`, [
    ['7 days'],
    ['custom', () => open(REVIEW).getByRole('radio', {name: say('自定义')}).click()],
    ['30 days, checked', async () => {
      await open(REVIEW).getByRole('radio', {name: say('近30天')}).click();
      await open(REVIEW).getByRole('button', {name: say('检查范围')}).click();
      await open(REVIEW).locator('.mail-review-status').waitFor();
    }],
    ['7 days again', async () => {
      await open(REVIEW).getByRole('radio', {name: say('近7天')}).click();
      await open(REVIEW).locator('.mail-review-status').waitFor({state: 'detached'});
    }],
  ]],
  ['reminder-editor', async () => { await go('reminders'); await named('新建提醒').click(); }, SHEET, '.reminder-editor-footer button', [
    ['once'],
    ['daily', choose(SHEET, '重复', '每天固定时刻')],
    ['daily, two times', () => open(SHEET).getByRole('button', {name: say('添加时刻')}).click()],
    ['interval, a count or a date', async () => {
      await choose(SHEET, '重复', '每隔一段时间')();
      await choose(SHEET, '重复到', '次数或截止时间，先到为止')();
    }],
  ]],
  ['mcp-manual-setup', async () => {
    await tab(0);
    await named('MCP 接入').click();
    await open(SHEET).locator('.agent-config > summary').click();
  }, SHEET, '.agent-config > button', [
    ['JSON'],
    ['Codex TOML', toTab(SHEET, 'Codex · TOML')],
  ]],
];
const measured = [];

// Walks every dialog of STATES at `width` × `height` in `lang`: the places
// of each in each of its states, a screenshot of each state under the build
// tree, and the places written to `standing-<width>-<lang>.json` there.
export async function walkStates(started, width, height, lang) {
  live = started;
  useLive(started);
  const shots = `${SHOTS}/dialogs`;
  mkdirSync(shots, {recursive: true});
  await setLook(lang, 'light');
  await page().setViewportSize({width, height});
  const places = {};
  for (const [name, reach, root, buttons, states] of STATES) {
    places[name] = [];
    try {
      await reach();
      await open(root).waitFor({timeout: 5000});
      for (const [state, step] of states) {
        measured.length = 0;
        await step?.();
        await settle();
        await page().waitForTimeout(250);  // a tab's or a check's change of height has run
        const file = `${name}-${state.replace(/\W+/g, '-')}-${width}-${lang}.png`;
        await page().screenshot({path: `${shots}/${file}`});
        // A state seen while a call is held (the save running) comes first.
        places[name].push(...measured, {state, ...await page().evaluate(standing, [root, buttons])});
      }
    } catch (error) {
      places[name].push({state: 'failed', error: String(error.message).split('\n')[0]});
    }
    try {
      await closeAll();
    } catch (error) {
      places[name].push({state: 'closing failed', error: String(error.message).split('\n')[0]});
    }
  }
  writeFileSync(`${shots}/standing-${width}-${lang}.json`, JSON.stringify(places, null, 1));
  return places;
}
