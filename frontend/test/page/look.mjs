// The views of the page for the look tests: how to reach each from the
// frame, what leaves its box, faint texts, axe-core's findings, and the
// test of every view in one language (look-zh and look-en run it).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdirSync, readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {BINARY_DIR} from './harness.mjs';
import {TEXTS} from '../../src/texts/table.js';

// The live page of the spec file in which these run (harness.mjs, livePage).
let live = null;
export const useLive = (started) => { live = started; };
export const SHOTS = process.env.TOVU_PAGE_SCREENSHOTS ?? `${BINARY_DIR}/page-screenshots`;
const AXE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const ENGLISH = new Map(TEXTS);
const SIZES = [[1100, 760], [1440, 900]];
let language = 'zh';
export const say = (zh) => (language === 'en' ? ENGLISH.get(zh) ?? zh : zh);
const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
// A button's name that begins with the text of `zh` before its first placeholder.
const named = (zh) => new RegExp(`^${escape(say(zh).split('{0}')[0])}`);

export const page = () => live.h.page;
export const settle = () => page().evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

export async function go(pageId) {
  // The guide stands in the frame's place: it is left first.
  if (await page().locator('.setup-window').count()) {
    await page().getByRole('button', {name: say('返回应用')}).click();
    await page().locator('.setup-window').waitFor({state: 'detached'});
  }
  await page().locator(`.nav-link[data-page="${pageId}"]`).click();
  await page().locator(`.nav-link[data-page="${pageId}"][aria-current="page"]`).waitFor();
}
export async function tab(index) {
  await go('connections');
  await page().getByRole('tab').nth(index).click();
}
async function settings(index) {
  await go('settings');
  await page().locator('.settings-nav-entry').nth(index).click();
}
export const closeDialogs = () => page().keyboard.press('Escape');

// The guide, opened again from the general settings (its intro skipped),
// on the step `id`.
async function guideStep(id) {
  if (!(await page().locator('.setup-window').count())) {
    await settings(0);
    await page().getByRole('button', {name: say('打开配置引导')}).click();
    await page().getByRole('button', {name: say('跳过动画')}).click();
  }
  const ids = ['agents', 'voice', 'permissions', 'presence', 'sources'];
  for (let tries = 0; tries < 8; tries += 1) {
    const at = await page().locator('.setup-page').getAttribute('data-step');
    if (at === id) break;
    // Back, or on: the guide's next button, or the voice form's own.
    const labels = ids.indexOf(id) < ids.indexOf(at) ? ['上一步'] : ['自定义设置', '跳过试听', '下一步'];
    await page().locator('.setup-main button')
      .filter({hasText: new RegExp(`^(${labels.map((label) => escape(say(label))).join('|')})$`)}).last().click();
    await page().locator(`.setup-page:not([data-step="${at}"]):not([data-leaving])`).waitFor();
  }
  // Its entrance has ended (the faint-text check counts opacity).
  await page().locator('.setup-page').evaluate((el) => Promise.all(el.getAnimations({subtree: true}).map((a) => a.finished)));
}

// Each view: how to reach it from the frame, and the element it fills.
const VIEWS = [
  ['workbench', () => go('workbench'), '.workbench-view'],
  ['inbox', async () => {
    await go('inbox');
    await page().locator('.message-row').first().click();
  }, '.inbox-view'],
  ['history', async () => {
    await go('history');
    await page().locator('.message-row').first().click();
  }, '.inbox-view'],
  ['connections-agents', () => tab(0), '.connections-page'],
  ['connections-webhook', () => tab(1), '.connections-page'],
  ['connections-notification', () => tab(2), '.connections-page'],
  ['connections-mail', () => tab(3), '.connections-page'],
  ['connections-sms', () => tab(4), '.connections-page'],
  ['source-editor', async () => {
    await tab(1);
    await page().getByRole('button', {name: named('编辑 {0}')}).first().click();
  }, 'dialog[open]'],
  ['token-dialog', async () => {
    await tab(1);
    await page().getByRole('button', {name: say('令牌与示例')}).first().click();
    await page().locator('.token-value').waitFor();
  }, 'dialog.token-dialog[open]'],
  ['mail-review', async () => {
    await tab(3);
    await page().locator('.mail-review-entry button').first().click();
  }, 'dialog.mail-review-dialog[open]'],
  ['reminders', () => go('reminders'), '.reminders-page'],
  ['automations', () => go('automations'), '.automations-page'],
  ['speak-dialog', async () => {
    await go('inbox');
    await page().getByRole('button', {name: say('说一句话')}).click();
  }, 'dialog.speak-dialog[open]'],
  ['output-and-captions', async () => {
    await settings(1);
    await page().getByRole('button', {name: say('输出与字幕')}).click();
  }, 'dialog.info-sheet[open]'],
  ...['general', 'voice', 'summary', 'presence', 'quiet', 'shortcuts', 'privacy', 'projects']
    .map((section, index) => [`settings-${section}`, () => settings(index), '.settings-layout']),
  ['mail-editor', async () => {
    await tab(3);
    await page().getByRole('button', {name: say('添加'), exact: true}).click();
  }, 'dialog.mail-source-dialog[open]'],
  ['rule-editor', async () => {
    await go('automations');
    await page().getByRole('button', {name: say('添加规则')}).click();
  }, 'dialog.automation-editor[open]'],
  ['reminder-editor', async () => {
    await go('reminders');
    await page().getByRole('button', {name: say('新建提醒')}).click();
  }, 'dialog.info-sheet[open]'],
  ['date-calendar', async () => {
    await go('reminders');
    await page().getByRole('button', {name: say('新建提醒')}).click();
    await page().locator('dialog.info-sheet[open] .datetime-day').first().click();
  }, '.month-calendar'],
  ['calendar-sheet', async () => {
    await settings(4);
    await page().locator('button', {hasText: say('日历与会议提醒')}).click();
  }, 'dialog.info-sheet[open]'],
  ...['agents', 'voice', 'permissions', 'presence', 'sources']
    .map((step) => [`guide-${step}`, () => guideStep(step), `.setup-page[data-step="${step}"]`]),
];

// What leaves its box inside `root`: elements whose content is wider than
// they are (but for ellipsis cuts and the few boxes made to scroll
// sideways), and elements past the window's right edge.
function overflows(root) {
  const found = [];
  const sideways = 'pre, .code-block, .tab-list, textarea, input, select';
  const sidewaysScroller = (el) => el.matches(sideways) && /auto|scroll/.test(getComputedStyle(el).overflowX);
  for (const el of document.querySelector(root).querySelectorAll('*')) {
    if (el.closest('.sr-only, svg, [aria-hidden="true"]') || el.matches('option, script, style')) continue;
    const box = el.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) continue;
    const style = getComputedStyle(el);
    if (style.visibility === 'hidden') continue;
    const cut = style.textOverflow === 'ellipsis' && style.overflowX === 'hidden';
    const name = `${el.tagName.toLowerCase()}.${[...el.classList].join('.')} "${el.textContent.trim().slice(0, 40)}"`;
    if (style.display !== 'inline' && !cut && !el.matches(sideways) && el.scrollWidth > el.clientWidth + 1) {
      found.push(`${name}: content ${el.scrollWidth}px in ${el.clientWidth}px`);
    }
    let up = el.parentElement;
    while (up && !sidewaysScroller(up)) up = up.parentElement;
    if (!up && box.right > innerWidth + 1) found.push(`${name}: right edge ${Math.round(box.right)} past ${innerWidth}`);
  }
  return found;
}

// Texts the contrast rule of axe passes over: placeholders and the labels
// of disabled buttons, each against the background it is drawn on (its
// opacity and that of its ancestors counted), below 4.5:1.
function faintTexts(root) {
  const rgba = (text) => {
    const [r, g, b, a = 1] = text.match(/[\d.]+/g).map(Number);
    return {r, g, b, a};
  };
  const over = (top, below) => ({r: top.r * top.a + below.r * (1 - top.a), g: top.g * top.a + below.g * (1 - top.a),
    b: top.b * top.a + below.b * (1 - top.a), a: 1});
  const background = (el) => {
    const layers = [];
    for (let at = el; at; at = at.parentElement) {
      const color = rgba(getComputedStyle(at).backgroundColor);
      if (color.a > 0) layers.push(color);
      if (color.a === 1) break;
    }
    return layers.reduceRight((below, top) => over(top, below), {r: 255, g: 255, b: 255, a: 1});
  };
  const opacity = (el) => {
    let value = 1;
    for (let at = el; at; at = at.parentElement) value *= Number(getComputedStyle(at).opacity);
    return value;
  };
  const luminance = ({r, g, b}) => [r, g, b].map((v) => v / 255)
    .map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4))
    .reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
  const ratio = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  const found = [];
  const check = (el, color, what) => {
    const below = background(el);
    const text = over({...color, a: color.a * opacity(el)}, below);
    const measured = ratio(text, below);
    if (measured < 4.5) found.push(`${what} "${(el.placeholder || el.textContent).trim().slice(0, 30)}": ${measured.toFixed(2)}:1`);
  };
  const scope = document.querySelector(root).closest('dialog') ?? document;
  for (const el of scope.querySelectorAll('input[placeholder], textarea[placeholder]')) {
    if (el.getClientRects().length && el.placeholder) check(el, rgba(getComputedStyle(el, '::placeholder').color), 'placeholder');
  }
  for (const el of scope.querySelectorAll('button:disabled')) {
    if (el.getClientRects().length && el.textContent.trim()) check(el, rgba(getComputedStyle(el).color), 'disabled button');
  }
  return found;
}

// axe-core's findings over the whole window, of every impact: each rule
// with its nodes (at most three named).
async function axeProblems() {
  await page().evaluate(AXE);
  const result = await page().evaluate(() => window.axe.run(document, {resultTypes: ['violations']}));
  return result.violations.map((v) => `${v.id} (${v.impact}, ${v.nodes.length} nodes): ${v.nodes.slice(0, 3)
    .map((n) => n.target.join(' ') + ' ' + ([...n.any, ...n.all, ...n.none][0]?.message ?? '')).join(' | ')}`);
}

export async function setLook(lang, theme) {
  language = lang;
  const saved = await live.h.saveSettings({output_language: lang, theme});
  assert.equal(saved.ok, true, JSON.stringify(saved));
  await page().waitForFunction(([l, dark]) => document.documentElement.lang === (l === 'en' ? 'en-US' : 'zh-CN')
    && document.documentElement.classList.contains('dark') === dark, [lang, theme === 'dark']);
}

// Sources, messages (one of them in the history), agent events, a reminder
// and an automation for the views to show.
export async function seedViews() {
  const h = live.h;
  const made = await h.call('create_source', {name: 'Build server', kind: 'webhook'});
  assert.equal(made.ok, true, JSON.stringify(made));
  assert.equal((await h.call('create_source', {name: '工作邮箱', kind: 'mail'})).ok, true);
  for (const text of ['部署完成：构建服务的第 1824 次构建已通过全部检查，可以发布到生产环境。',
    'A very long message title that keeps going well past the width of any list row in the queue view',
    '提醒：下午三点与设计团队评审新版本的界面']) {
    assert.equal((await h.call('submit_speech', {text})).ok, true);
  }
  // A skipped message leaves the queue for the history.
  const skipped = await h.call('submit_speech', {text: '昨天的日程汇总：三项会议，两项待办已完成'});
  assert.equal((await h.call('job_action', {id: skipped.value.id, action: 'skip'})).ok, true);
  h.agentHook('claude', {hook_event_name: 'Stop', session_id: 'look-1', turn_id: 't1', cwd: '/work/site'});
  h.agentHook('codex', {hook_event_name: 'Stop', session_id: 'look-3', turn_id: 't1', cwd: '/work/billing'});
  h.agentHook('codex', {hook_event_name: 'PermissionRequest', session_id: 'look-2', cwd: '/work/shop', tool_name: 'Bash'});
  const at = Date.now() + 3 * 3600000;
  assert.equal((await h.call('create_reminder', {text: '给妈妈打电话，问问周末回家吃饭的安排', at})).ok, true);
  assert.equal((await h.call('save_automation', {rule: {id: '', name: '更新工作灯', trigger: 'presence.returned',
    source_id: null, enabled: true, executable: '/bin/true', args: [], timeout_seconds: 30}})).ok, true);
  await page().reload();
  await page().locator('.message-row').first().waitFor();
}

// The test of every view in `lang`, light and dark.
export function everyView(lang) {
  for (const theme of ['light', 'dark']) {
    test(`every view in ${lang}, ${theme}: nothing leaves its box, and axe finds nothing`, async () => {
    mkdirSync(SHOTS, {recursive: true});
    await setLook(lang, theme);
    const problems = [];
    for (const [width, height] of SIZES) {
      await page().setViewportSize({width, height});
      for (const [name, open, root] of VIEWS) {
        try {
          await open();
          await page().locator(root).first().waitFor({timeout: 5000});
          await settle();
          await page().screenshot({path: `${SHOTS}/${name}-${width}-${lang}-${theme}.png`});
          for (const line of await page().evaluate(overflows, root)) problems.push(`${name} ${width}: ${line}`);
          if (width === 1100) {
            for (const line of await page().evaluate(faintTexts, root)) problems.push(`${name}: ${line}`);
            for (const line of await axeProblems()) problems.push(`${name} axe: ${line}`);
          }
        } catch (error) {
          problems.push(`${name} ${width}: ${String(error.message).split('\n')[0]}`);
        }
        // A calendar inside a sheet closes first, then the sheet.
        for (let tries = 0; tries < 3 && await page().locator('dialog[open]').count(); tries += 1) await closeDialogs();
      }
    }
    assert.deepEqual(problems, []);
  });
}
}
