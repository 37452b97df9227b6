// Every dialog and side sheet at 1100 × 760 in English and Chinese
// (dialogs.mjs): each control within reach, nothing sideways, no stray
// tooltip; and a dialog keeping its top edge as its content changes.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, until} from './harness.mjs';
import {closeAll, everyDialog, walkStates} from './dialogs.mjs';
import {page, say, setLook, tab} from './look.mjs';

const live = livePage();
everyDialog(live, 1100, 760, ['en', 'zh']);

// Every dialog and sheet whose content changes while it is open (its tabs,
// a choice that shows more fields, a refusal, a saving state) keeps its
// box, its tab strip and its buttons where they stood in its first state,
// so that the next click lands where the user aimed.
test('every dialog keeps its box, tab strip and buttons through its tabs and states at 1100 × 760, in English and Chinese', async () => {
  const moved = [];
  try {
    for (const lang of ['en', 'zh']) {
      for (const [name, [first, ...rest]] of Object.entries(await walkStates(live, 1100, 760, lang))) {
        const {state, ...stood} = first;
        for (const {state: now, ...seen} of rest) {
          if (JSON.stringify(seen) !== JSON.stringify(stood)) moved.push(`${lang} ${name}: ${state} ${JSON.stringify(stood)} → ${now} ${JSON.stringify(seen)}`);
        }
        if (first.error) moved.push(`${lang} ${name}: ${first.error}`);
      }
    }
  } finally {
    await setLook('zh', 'light');
  }
  assert.deepEqual(moved, []);
});

// A dialog whose content grows or shrinks keeps its box where it opened,
// instead of centring itself again under the pointer.
test('the mail review dialog keeps its box as its status comes and goes', async () => {
  await setLook('zh', 'light');
  await page().setViewportSize({width: 1100, height: 760});
  await tab(3);
  await page().locator('.mail-review-entry').getByRole('button', {name: '历史邮件'}).click();
  const dialog = page().locator('dialog.mail-review-dialog[open]');
  const status = dialog.locator('.mail-review-status');
  await dialog.waitFor();
  const opened = await dialog.boundingBox();
  await dialog.getByRole('radio', {name: '近30天'}).click();
  await dialog.getByRole('button', {name: '检查范围'}).click();
  await status.waitFor();
  const grown = await dialog.boundingBox();
  await dialog.getByRole('radio', {name: '近7天'}).click();
  await status.waitFor({state: 'detached'});
  const shrunk = await dialog.boundingBox();
  assert.deepEqual([grown, shrunk], [opened, opened]);
  await closeAll();
});

// The source editors keep one size across their tabs: the dialog's top,
// its tab strip and its buttons stand where they stood on the first tab,
// in either language and theme, so that the next click lands where the
// user aimed.
test('the source editors keep their size, tab strip and buttons on every tab', async () => {
  const editor = page().locator('dialog.mail-source-dialog[open]');
  const standing = async () => ({
    dialog: await editor.evaluate((el) => [el.getBoundingClientRect().top, el.getBoundingClientRect().height].map(Math.round)),
    tabs: Math.round((await editor.locator('.tab-list').boundingBox()).y),
    buttons: await editor.locator('.dialog-actions button').evaluateAll((all) => all.map((el) => el.getBoundingClientRect())
      .map((box) => [box.top, box.bottom].map(Math.round))),
  });
  try {
    for (const [lang, theme] of [['zh', 'light'], ['en', 'dark']]) {
      await setLook(lang, theme);
      for (const [index, add, tabs] of [[3, '添加', ['基本设置', '连接', '收取与筛选']], [1, '添加来源', ['基本设置', '消息筛选']],
        [2, '添加', ['应用选择', '播报设置', '筛选与 VIP']]]) {
        await tab(index);
        await page().locator('.connections-page .tab-panel:visible').getByRole('button', {name: say(add), exact: true}).click();
        await editor.waitFor();
        if (index === 2) await editor.locator('.app-picker-option').first().waitFor();
        const first = await standing();
        for (const name of [...tabs.slice(1), tabs[0]]) {
          await editor.getByRole('tab', {name: say(name)}).click();
          await editor.getByRole('tab', {name: say(name), selected: true}).waitFor();
          assert.deepEqual(await standing(), first, `${lang} ${theme} ${tabs[0]} → ${name}`);
        }
        // Every button is seen whole, inside the window.
        for (const [top, bottom] of first.buttons) assert.ok(top >= 0 && bottom <= 760, `${lang} ${tabs[0]}: a button at ${top}`);
        await closeAll();
      }
    }
  } finally {
    await setLook('zh', 'light');
  }
});

// Escape in the open calendar closes the calendar alone: the dialog stays
// with the range chosen so far, and the focus goes back to the day's
// button; the next Escape closes the dialog.
test('Escape in the mail review\'s open calendar closes only the calendar, and the chosen range stays', async () => {
  const dialog = page().locator('dialog.mail-review-dialog[open]');
  const calendar = page().locator('.datetime-popover .month-calendar');
  try {
    for (const [lang, theme] of [['zh', 'light'], ['en', 'dark']]) {
      await setLook(lang, theme);
      await tab(3);
      await page().locator('.mail-review-entry').getByRole('button', {name: say('历史邮件')}).click();
      await dialog.waitFor();
      await dialog.getByRole('radio', {name: say('自定义')}).click();
      const day = dialog.locator('.datetime-field', {hasText: say('开始日期')}).locator('.datetime-day');
      await day.click();
      await calendar.locator('.calendar-day:not([disabled])').first().click();
      await calendar.waitFor({state: 'detached'});
      const chosen = await dialog.locator('.datetime-day').allTextContents();
      for (const where of ['day button', 'calendar']) {
        await day.click();
        await calendar.waitFor();
        if (where === 'calendar') await calendar.locator('.calendar-day[tabindex="0"]').focus();
        await page().keyboard.press('Escape');
        await calendar.waitFor({state: 'detached'});
        assert.equal(await dialog.count(), 1, `${lang}: Escape in the ${where} closed the dialog`);
        assert.deepEqual(await dialog.locator('.datetime-day').allTextContents(), chosen, `${lang} ${where}`);
        assert.equal(await dialog.getByRole('radio', {name: say('自定义')}).isChecked(), true);
        assert.equal(await day.evaluate((el) => el === document.activeElement), true, `${lang} ${where}: focus`);
      }
      await page().keyboard.press('Escape');
      await dialog.waitFor({state: 'detached'});
    }
  } finally {
    await closeAll();
    await setLook('zh', 'light');
  }
});

// The custom range's calendar stands on the window, not inside the dialog
// that would cut it: every day of the month is within reach without
// scrolling the dialog, here and in the desktop window's 1100 × 736, and
// the month's buttons keep their places from one month to the next.
test('the mail review\'s date picker shows its whole month within the window, and its buttons stay put', async () => {
  const dialog = page().locator('dialog.mail-review-dialog[open]');
  const calendar = dialog.locator('.month-calendar');
  try {
    for (const lang of ['en', 'zh']) {
      await setLook(lang, 'light');
      for (const [width, height] of [[1100, 760], [1100, 736]]) {
        await page().setViewportSize({width, height});
        await tab(3);
        await page().locator('.mail-review-entry').getByRole('button', {name: say('历史邮件')}).click();
        await dialog.waitFor();
        await dialog.getByRole('radio', {name: say('自定义')}).click();
        await dialog.locator('.datetime-field', {hasText: say('开始日期')}).locator('.datetime-day').click();
        await calendar.waitFor();
        const reach = () => calendar.evaluate((box) => {
          const days = [...box.querySelectorAll('.calendar-day')];
          const out = days.filter((day) => {
            const at = day.getBoundingClientRect();
            return !day.contains(document.elementFromPoint(at.left + at.width / 2, at.top + at.height / 2));
          }).map((day) => day.dataset.day);
          const holder = box.closest('dialog');
          return {days: days.length, out, scrolled: holder.scrollTop};
        });
        const where = `${lang} ${width} × ${height}`;
        assert.deepEqual(await reach(), {days: 42, out: [], scrolled: 0}, where);
        for (const name of [say('上个月'), say('下个月'), say('下个月')]) {
          const step = calendar.getByRole('button', {name});
          const before = await step.boundingBox();
          await step.click();
          assert.deepEqual(await step.boundingBox(), before, `${where}: ${name}`);
          assert.deepEqual(await reach(), {days: 42, out: [], scrolled: 0}, `${where}: after ${name}`);
        }
        await closeAll();
      }
    }
  } finally {
    await page().setViewportSize({width: 1100, height: 760});
    await setLook('zh', 'light');
  }
});
