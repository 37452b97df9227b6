// Content that goes on beyond its box shows that it does, in the desktop
// window at its least size (1000 × 680, its web view 1000 × 656) and at its
// usual one (1100 × 760, web view 1100 × 736), in English and Chinese: a
// box that holds more than it shows draws a scroll bar, no empty room is
// kept below a box that cuts its cards or its fields, a box scrolls only
// over what its chosen tab holds, the rule editor's switch keeps one
// place across its tabs, and no title of the sidebar nor placeholder of an
// editor is cut.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage} from './harness.mjs';
import {TEXTS} from '../../src/texts/table.js';

const live = livePage();
const page = () => live.h.page;
const ENGLISH = new Map(TEXTS);
const SIZES = [[1000, 656], [1100, 736]];

// Each language and window size in turn, the page reloaded in it.
async function everyLook(check) {
  try {
    for (const lang of ['en', 'zh']) {
      assert.equal((await live.h.saveSettings({output_language: lang})).ok, true);
      for (const [width, height] of SIZES) {
        await page().setViewportSize({width, height});
        await page().reload();
        await page().locator('.app-shell').waitFor();
        await check({say: (zh) => (lang === 'en' ? ENGLISH.get(zh) : zh), at: `${lang} ${width} × ${height}`});
      }
    }
  } finally {
    await page().setViewportSize({width: 1100, height: 760});
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
    await page().reload();
  }
}

const go = async (pageId) => {
  await page().locator(`.nav-link[data-page="${pageId}"]`).click();
  await page().locator(`.nav-link[data-page="${pageId}"][aria-current="page"]`).waitFor();
};
// The source editor of the connections tab `index` (3 mailboxes, 1 request
// sources, 2 notification sources), opened by its add button `add`.
const openSourceEditor = async (say, index = 3, add = '添加') => {
  await go('connections');
  await page().getByRole('tab').nth(index).click();
  await page().locator('.connections-page .tab-panel:visible').getByRole('button', {name: say(add), exact: true}).click();
  const editor = page().locator('dialog.mail-source-dialog[open]');
  await editor.waitFor();
  return editor;
};
const openMailEditor = (say) => openSourceEditor(say);
const openSummary = async () => {
  await go('settings');
  await page().locator('.settings-nav-entry[data-section="summary"]').click();
  await page().locator('.summary-form').waitFor();
};
const openRuleEditor = async (say) => {
  await go('automations');
  await page().locator('.content-page').getByRole('button', {name: say('添加规则'), exact: true}).click();
  const editor = page().locator('dialog.automation-editor[open]');
  await editor.waitFor();
  return editor;
};
const close = async (editor, say) => {
  await editor.getByRole('button', {name: say('取消'), exact: true}).click();
  await editor.waitFor({state: 'detached'});
};

// In the page: the boxes (of the open dialog, else of the page) that hold
// more than they show and draw no scroll bar of the page's own. The desktop
// web view draws its own bars as overlays, seen only while the pointer is
// over the box or it scrolls; a bar the page draws stands there while the
// box overflows (this browser runs without bars of its own).
function unbarred() {
  const root = [...document.querySelectorAll('dialog[open]')].at(-1) ?? document.body;
  const scrolls = (style, axis) => /auto|scroll/.test(style[`overflow${axis}`]);
  const bar = (el, side) => parseFloat(getComputedStyle(el, '::-webkit-scrollbar')[side]) > 0;
  return [root, ...root.querySelectorAll('*')]
    .filter((el) => !el.matches('input, select') && el.checkVisibility({visibilityProperty: true}))
    .filter((el) => {
      const style = getComputedStyle(el);
      return (scrolls(style, 'Y') && el.scrollHeight > el.clientHeight + 1 && !bar(el, 'width'))
        || (scrolls(style, 'X') && el.scrollWidth > el.clientWidth + 1 && !bar(el, 'height'));
    })
    .map((el) => `${el.tagName.toLowerCase()}.${[...el.classList].join('.')} ${el.scrollHeight}/${el.clientHeight}px`);
}

// The mailbox editor on each of its tabs ("Folders and filters" holds more
// than the least window shows), the AI summary settings and the rule editor
// on each of its tabs.
test('every box that holds more than it shows draws its scroll bar', async () => {
  const found = [];
  let overflowing = 0;
  const look = async (where) => {
    found.push(...(await page().evaluate(unbarred)).map((box) => `${where}: ${box}`));
    overflowing += await page().evaluate(() => [...document.querySelectorAll('.tab-panels, .settings-content')]
      .filter((el) => el.checkVisibility() && el.scrollHeight > el.clientHeight + 1).length);
  };
  await everyLook(async ({say, at}) => {
    const mail = await openMailEditor(say);
    for (let i = 0; i < await mail.getByRole('tab').count(); i += 1) {
      await mail.getByRole('tab').nth(i).click();
      await look(`${at}, mailbox editor tab ${i}`);
    }
    await close(mail, say);
    await openSummary();
    await look(`${at}, AI summary settings`);
    const rule = await openRuleEditor(say);
    for (let i = 0; i < await rule.getByRole('tab').count(); i += 1) {
      await rule.getByRole('tab').nth(i).click();
      await look(`${at}, rule editor tab ${i}`);
    }
    await close(rule, say);
  });
  assert.ok(overflowing >= 5, `boxes that overflow were seen: ${overflowing}`);
  assert.deepEqual(found, []);
});

// The AI summary settings scroll in their whole height: the save bar stands
// on the bottom edge over the cards that pass under it, and keeps no empty
// room under its buttons for a note that is not there.
test('the AI summary settings keep no empty room under the save bar that cuts their cards', async () => {
  const rooms = [];
  await everyLook(async ({at}) => {
    await openSummary();
    rooms.push(await page().locator('.settings-content').evaluate((box, where) => {
      box.scrollTop = 0;
      const edge = box.getBoundingClientRect().bottom;
      const drawn = [...box.querySelectorAll('.summary-footer > *')].filter((el) => el.checkVisibility({visibilityProperty: true}));
      const lowest = Math.max(...drawn.map((el) => el.getBoundingClientRect().bottom));
      return {where, cut: box.scrollHeight > box.clientHeight + 1, room: Math.round(edge - lowest) <= 24 ? 'small' : Math.round(edge - lowest)};
    }, at));
  });
  assert.deepEqual(rooms, rooms.map(({where}) => ({where, cut: true, room: 'small'})));
});

// The installed applications the notification source editor offers (this
// machine's list may be empty).
const APPS = [{bundle_id: 'org.gnome.Calendar', name: '日历'}, {bundle_id: 'org.mozilla.Thunderbird', name: 'Thunderbird'}];

// In the page: the chosen tab's box of the open editor and what stands
// below it (the rule editor's switch, else the buttons): the room between
// them, and whether the box scrolls over more than its chosen tab holds.
function tabBox() {
  const dialog = [...document.querySelectorAll('dialog[open]')].at(-1);
  const box = dialog.querySelector('.tab-panels');
  box.scrollTop = 0;
  const edge = box.getBoundingClientRect().bottom;
  const below = dialog.querySelector('.dialog-form > .preference-row') ?? dialog.querySelector('.dialog-form > .dialog-actions');
  const shown = [...box.querySelectorAll('.tab-panel:not([hidden]) *')].filter((el) => el.checkVisibility());
  const fieldsEnd = Math.max(...shown.map((el) => el.getBoundingClientRect().bottom));
  return {room: Math.round(below.getBoundingClientRect().top - edge),
    scrolls: box.scrollHeight > box.clientHeight + 1, cuts: fieldsEnd > edge + 1};
}

// The mailbox, request source, notification source and rule editors on
// each of their tabs: the tab's box reaches down to the buttons (or to the
// rule editor's switch over them), and it scrolls, showing its bar, only
// where the chosen tab's own fields go on beyond it, never over the room of
// a longer tab that is not shown.
test('each editor\'s tab box reaches down to its buttons and scrolls only over the chosen tab', async () => {
  live.h.refuseWith((cmd) => (cmd === 'get_notification_apps' ? {ok: true, value: APPS} : null));
  const seen = [];
  try {
    await everyLook(async ({say, at}) => {
      const editors = [['mailbox', () => openSourceEditor(say)], ['request source', () => openSourceEditor(say, 1, '添加来源')],
        ['notification source', () => openSourceEditor(say, 2)], ['rule', () => openRuleEditor(say)]];
      for (const [name, open] of editors) {
        const editor = await open();
        for (let i = 0; i < await editor.getByRole('tab').count(); i += 1) {
          await editor.getByRole('tab').nth(i).click();
          const {room, scrolls, cuts} = await editor.evaluate(tabBox);
          let scroll = 'as the tab needs';
          if (scrolls !== cuts) scroll = scrolls ? 'with nothing of the tab to scroll to' : 'cut without scrolling';
          seen.push({where: `${at}, ${name} editor tab ${i}`, room: room <= 16 ? 'small' : room, scroll});
        }
        await close(editor, say);
      }
    });
  } finally {
    live.h.refuseWith(null);
  }
  assert.deepEqual(seen, seen.map(({where}) => ({where, room: 'small', scroll: 'as the tab needs'})));
});

// The rule editor's switch ("Enable this automation", below the tabs)
// belongs to the whole rule: it stands in one place whichever tab shows,
// right over the buttons, and the chosen tab's box reaches down to it, so
// that no blank room opens between the fields and the switch; the box, the
// tab strip and the buttons stay where they are.
test('the rule editor\'s switch keeps one place across its tabs, right over its buttons', async () => {
  await everyLook(async ({say, at}) => {
    const editor = await openRuleEditor(say);
    const standing = [];
    for (let i = 0; i < await editor.getByRole('tab').count(); i += 1) {
      await editor.getByRole('tab').nth(i).click();
      standing.push(await editor.evaluate((dialog) => {
        const y = (selector) => Math.round(dialog.querySelector(selector).getBoundingClientRect().top);
        const row = dialog.querySelector('.dialog-form > .preference-row').getBoundingClientRect();
        const box = dialog.getBoundingClientRect();
        return {box: [Math.round(box.top), Math.round(box.height)], tabs: y('.tab-list'), switch: Math.round(row.top),
          buttons: y('.dialog-actions'), over: Math.round(y('.dialog-actions') - row.bottom) <= 16,
          reached: Math.round(row.top - dialog.querySelector('.tab-panels').getBoundingClientRect().bottom) <= 16};
      }));
    }
    assert.deepEqual(standing.slice(1), standing.slice(0, -1), `${at}: box, tabs, switch and buttons`);
    assert.deepEqual(standing[0], {...standing[0], over: true, reached: true}, at);
    await close(editor, say);
  });
});

// The room the desktop web view's text may take beyond this browser's: it
// sets the same words up to a few pixels wider.
const SPARE = 4;

// Every page's title in the sidebar stands whole, set in the chosen item's
// bold, with room to spare.
test('every sidebar title is whole, in the chosen item\'s bold too', async () => {
  const cut = [];
  await everyLook(async ({at}) => {
    await page().evaluate(() => document.fonts.ready);
    cut.push(...(await page().locator('.nav-label').evaluateAll((labels, spare) => labels.map((label) => {
      label.style.fontWeight = '600';
      const range = document.createRange();
      range.selectNodeContents(label);
      const needs = range.getBoundingClientRect().width;
      label.style.fontWeight = '';
      return needs + spare > label.clientWidth ? `${label.textContent}: ${needs.toFixed(1)}px in ${label.clientWidth}px` : null;
    }).filter(Boolean), SPARE)).map((line) => `${at}: ${line}`));
  });
  assert.deepEqual(cut, []);
});

// In the page: the placeholders of the open dialog's text fields that do not
// fit in their field (a text field cuts its placeholder where its box ends).
function cutPlaceholders(spare) {
  const dialog = [...document.querySelectorAll('dialog[open]')].at(-1);
  const measure = document.createElement('canvas').getContext('2d');
  return [...dialog.querySelectorAll('input[placeholder]')].filter((field) => field.placeholder && field.checkVisibility())
    .map((field) => {
      const style = getComputedStyle(field);
      const text = getComputedStyle(field, '::placeholder');
      measure.font = `${text.fontStyle} ${text.fontWeight} ${text.fontSize} ${text.fontFamily}`;
      const room = field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      const needs = measure.measureText(field.placeholder).width;
      return needs + spare > room ? `"${field.placeholder}": ${needs.toFixed(0)}px in ${room.toFixed(0)}px` : null;
    }).filter(Boolean);
}

// The placeholders of the mailbox, request source and notification source
// editors on each of their tabs, of the rule editor and of the reminder
// editor fit in their fields.
test('no editor\'s placeholder is cut', async () => {
  live.h.refuseWith((cmd) => (cmd === 'get_notification_apps' ? {ok: true, value: APPS} : null));
  const cut = [];
  const look = async (where) => cut.push(...(await page().evaluate(cutPlaceholders, SPARE)).map((line) => `${where}: ${line}`));
  try {
    await everyLook(async ({say, at}) => {
      const editors = [['mailbox', () => openSourceEditor(say)], ['request source', () => openSourceEditor(say, 1, '添加来源')],
        ['notification source', () => openSourceEditor(say, 2)], ['rule', () => openRuleEditor(say)]];
      for (const [name, open] of editors) {
        const editor = await open();
        for (let i = 0; i < await editor.getByRole('tab').count(); i += 1) {
          await editor.getByRole('tab').nth(i).click();
          await look(`${at}, ${name} editor tab ${i}`);
        }
        await close(editor, say);
      }
      await go('reminders');
      await page().getByRole('button', {name: say('新建提醒'), exact: true}).click();
      await page().locator('dialog.info-sheet[open] .reminder-editor').waitFor();
      await look(`${at}, reminder editor`);
      await page().locator('dialog.info-sheet[open]').getByRole('button', {name: say('关闭'), exact: true}).click();
      await page().locator('dialog.info-sheet[open]').waitFor({state: 'detached'});
    });
  } finally {
    live.h.refuseWith(null);
  }
  assert.deepEqual(cut, []);
});
