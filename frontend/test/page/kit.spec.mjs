// The form kit in the live page: each component mounted on its own in a
// demo that keeps its state and logs its callbacks. Timers on playwright's
// clock.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, menuField} from './harness.mjs';

const live = livePage({clock: true});

// The demos, installed in the page once.
let installed = null;
const install = () => (installed ??= live.h.page.evaluate(async () => {
    const {html, render, useState} = await import('/vendor/htm/preact/standalone.mjs');
    const kit = Object.assign({}, ...(await Promise.all(['switch', 'tabs', 'button', 'datetime', 'dialogs', 'fields', 'menu']
      .map((name) => import(`/src/kit/${name}.js`)))));
    window.__i18n = await import('/src/texts/i18n.js');
    const log = (entry) => window.__kitLog.push(entry);
    const demos = {
      switch() {
        const [on, setOn] = useState(false);
        return html`<${kit.PreferenceRow} label="自动朗读" description="收到消息后朗读" checked=${on}
          onChange=${(value) => { log(value); setOn(value); }} />
          <${kit.Switch} label="不可用" checked=${false} disabled onChange=${() => log('disabled')} />`;
      },
      tabs() {
        const [tab, setTab] = useState('a');
        return html`<${kit.Tabs} label="正文语言" value=${tab} onChange=${setTab}
          tabs=${[{id: 'a', label: '译文', content: 'A'}, {id: 'b', label: '原文', content: 'B'}, {id: 'c', label: '其他', content: 'C'}]} />`;
      },
      icon() {
        return html`<div class="kit-scroll" style="padding: 60px; height: 200px; overflow: auto"><button type="button">之前</button>
          <${kit.Button} size="icon" variant="ghost" label="锁定客户端" onClick=${() => log('clicked')}>×<//>
          <div style="height: 400px"></div></div>`;
      },
      datetime({initial = '2024-02-10T18:30', dateOnly = false}) {
        const [value, setValue] = useState(initial);
        return html`<${kit.DateTimeField} label="提醒时间" value=${value} dateOnly=${dateOnly} min="2024-02-05" max="2024-03-03"
          onChange=${(next) => { log(next); setValue(next); }} /><output>${value}</output>`;
      },
      confirmation() {
        const [open, setOpen] = useState(true);
        const [busy, setBusy] = useState(false);
        window.__finishConfirmation = () => { setBusy(false); setOpen(false); };
        return html`<${kit.ConfirmationDialog} open=${open} busy=${busy} destructive title="Discard unsaved changes?"
          description="关闭后，刚才填写的内容将丢失。" label="放弃更改"
          onConfirm=${() => { log('confirm'); setBusy(true); }} onCancel=${() => { log('cancel'); setOpen(false); }} />`;
      },
      fields() {
        const [text, setText] = useState('');
        const [choice, setChoice] = useState('b');
        return html`<${kit.TextField} label="接口地址" value=${text} onInput=${setText} hint="只支持 https"
            actions=${html`<button type="button" onClick=${() => log('paste')}>粘贴</button>`} />
          <${kit.TextField} label="密钥" value="" actionsBeside actions=${html`<button type="button">测试</button>`} />
          <${kit.ChoiceList} label="字幕" wrap value=${choice} onChange=${(v) => { log(v); setChoice(v); }}
            options=${[{value: 'a', label: '总是'}, {value: 'b', label: '仅字幕'}, {value: 'c', label: '关闭'}]} />
          <${kit.MenuField} label="输出设备" value="default" onChange=${(v) => log(`device:${v}`)}
            options=${[{value: 'default', label: '系统输出'}, {value: 'usb', label: 'USB 耳机'}]} />`;
      },
      menu() {
        const [value, setValue] = useState('b');
        return html`<button type="button">之前</button>
          <${kit.MenuField} label="朗读语言" value=${value} onChange=${(v) => { log(v); setValue(v); }}
            options=${[{value: 'a', label: '中文'}, {value: 'b', label: '英文'}, {value: 'x', label: '日文', disabled: true},
              {value: 'c', label: '跟随消息'}]} /><button type="button">之后</button>`;
      },
      names({long = false}) {
        const [value, setValue] = useState('inbox');
        const options = [{value: 'inbox', label: 'Inbox'}, {value: 'archive', label: 'Archive of the messages kept for the quarterly compliance review'},
          {value: 'invoices', label: 'Invoices'}, {value: 'widgets', label: 'Widgets', disabled: true}, {value: 'work', label: 'Work'},
          {value: 'wiki', label: 'Wiki pages'}];
        if (long) options.push({value: 'long', label: `Everything ${'kept for the quarterly review '.repeat(8)}end`});
        return html`<div style="width: 160px"><${kit.MenuField} label="Mailbox" value=${value}
          onChange=${(v) => { log(v); setValue(v); }} options=${options} /></div>`;
      },
      held() {
        const [busy, setBusy] = useState(false);
        const [done, setDone] = useState(false);
        window.__finishHeld = () => setBusy(false);
        return html`<${kit.Button} busy=${busy} onClick=${() => { log('save'); setBusy(true); }}>保存<//>
          <${kit.Button} variant="outline" disabled=${done} onClick=${() => { log('once'); setDone(true); }}>只需一次<//>
          <button type="button">之后</button>`;
      },
      stepper() {
        const [value, setValue] = useState(1);
        return html`<${kit.NumberStepper} label="语速" value=${value} min=${0} max=${2} step=${0.5} precision=${1}
          onChange=${(v) => { log(v); setValue(v); }} /><output>${value}</output>`;
      },
      sheet() {
        const [open, setOpen] = useState(true);
        const [lines, setLines] = useState(1);
        window.__growSheet = () => setLines((n) => n + 6);
        return html`<${kit.InfoSheet} open=${open} title="朗读参数" description="调整后立即生效" onClose=${() => { log('close'); setOpen(false); }}>
          <${kit.DialogBody}>${Array.from({length: lines}, (_, i) => html`<p>第 ${i + 1} 行</p>`)}<//>
        <//>`;
      },
    };
    const root = document.createElement('div');
    root.id = 'kit-root';
    root.style.cssText = 'position: fixed; top: 80px; left: 240px; z-index: 5; padding: 16px; background: var(--bg)';
    document.body.append(root);
    window.__kitShow = (name, props = {}) => {
      window.__kitLog = [];
      render(null, root);
      render(html`<${demos[name]} ...${props} />`, root);
    };
  }));

async function show(name, props) {
  await install();
  await live.h.page.evaluate(([n, p]) => window.__kitShow(n, p), [name, props]);
}
const kitLog = () => live.h.page.evaluate(() => window.__kitLog);
const kitRoot = () => live.h.page.locator('#kit-root');

test('the switch row toggles by click and by the space key; a disabled switch does not', async () => {
  await show('switch');
  const toggle = kitRoot().getByRole('switch', {name: '自动朗读'});
  assert.equal(await toggle.getAttribute('aria-checked'), 'false');
  assert.equal(await toggle.getAttribute('aria-describedby') !== null, true);
  await toggle.click();
  assert.equal(await toggle.getAttribute('aria-checked'), 'true');
  await toggle.press(' ');
  assert.equal(await toggle.getAttribute('aria-checked'), 'false');
  await kitRoot().getByRole('switch', {name: '不可用'}).click({force: true});
  assert.deepEqual(await kitLog(), [true, false]);
});

test('tabs: one selected, every panel mounted, arrows, Home and End move round', async () => {
  await show('tabs');
  const selected = () => kitRoot().locator('[role="tab"][aria-selected="true"]').innerText();
  const visible = () => kitRoot().locator('[role="tabpanel"]:not([hidden])').innerText();
  assert.equal(await kitRoot().locator('[role="tabpanel"]').count(), 3);
  await kitRoot().getByRole('tab', {name: '原文'}).click();
  assert.deepEqual([await selected(), await visible()], ['原文', 'B']);
  const keys = [['ArrowRight', '其他'], ['ArrowRight', '译文'], ['ArrowLeft', '其他'], ['Home', '译文'], ['End', '其他']];
  for (const [key, expected] of keys) {
    await live.h.page.keyboard.press(key);
    assert.equal(await selected(), expected, key);
    assert.equal(await live.h.page.evaluate(() => document.activeElement.textContent), expected, key);
  }
  assert.equal(await visible(), 'C');
});

test('an icon button shows its label as a tooltip 300 ms after hover or keyboard focus, until it is pressed or scrolled', async () => {
  await show('icon');
  const page = live.h.page;
  // The installed clock still runs on its own: stand it still so that a
  // loaded machine cannot move it past the 300 ms between the steps.
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  const button = kitRoot().getByRole('button', {name: '锁定客户端'});
  const tip = page.getByRole('tooltip');
  await button.hover();
  await page.clock.runFor(250);
  assert.equal(await tip.count(), 0);
  await page.clock.runFor(100);
  await tip.waitFor();
  assert.equal(await tip.innerText(), '锁定客户端');
  assert.equal(await button.getAttribute('aria-describedby'), await tip.getAttribute('id'));
  const z = await tip.evaluate((element) => getComputedStyle(element).zIndex);
  assert.equal(z, '110');
  await page.mouse.move(0, 0);
  await tip.waitFor({state: 'detached'});
  // Focus reached from the keyboard shows it; focus given after a click
  // (a dialog opening under the pointer focuses its first control) not.
  await kitRoot().getByRole('button', {name: '之前'}).focus();
  await page.keyboard.press('Tab');
  await page.clock.runFor(350);
  await tip.waitFor();
  await page.keyboard.press('Escape');
  await tip.waitFor({state: 'detached'});
  await kitRoot().click({position: {x: 4, y: 4}});
  await button.focus();
  await page.clock.runFor(350);
  assert.equal(await tip.count(), 0);
  // A press of the trigger, and a scroll of the box it stands in, end it.
  await button.hover();
  await page.clock.runFor(350);
  await tip.waitFor();
  await page.mouse.down();
  await tip.waitFor({state: 'detached'});
  await page.mouse.up();
  await page.mouse.move(0, 0);
  await button.hover();
  await page.clock.runFor(350);
  await tip.waitFor();
  await kitRoot().locator('.kit-scroll').evaluate((box) => { box.scrollTop = 40; });
  await tip.waitFor({state: 'detached'});
  await page.clock.resume();
});

test('the date-and-time field: its day from a month calendar within bounds, its time beside it', async () => {
  const page = live.h.page;
  await show('datetime');
  const day = kitRoot().locator('.datetime-day');
  assert.equal(await day.innerText(), '2024年2月10日');
  await day.click();
  const calendar = kitRoot().locator('.month-calendar');
  const shownMonth = () => calendar.locator('.calendar-grid').getAttribute('aria-label');
  assert.equal(await shownMonth(), '2024年2月');
  assert.equal(await calendar.locator('th').first().innerText(), '一');  // weeks from Monday
  assert.equal(await calendar.locator('[data-day="2024-02-04"]').isDisabled(), true);
  assert.equal(await calendar.locator('td[aria-selected="true"] button').innerText(), '10');
  if (process.env.TOVU_PAGE_SCREENSHOTS) await page.screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/zh-calendar.png`});
  // The keyboard moves by a day and a week from the chosen day.
  await calendar.locator('[data-day="2024-02-10"]').focus();
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.day), '2024-02-18');
  await page.keyboard.press('Enter');
  assert.equal(await kitRoot().locator('output').innerText(), '2024-02-18T18:30');  // the time kept
  assert.equal(await calendar.count(), 0);
  await day.click();
  await calendar.getByRole('button', {name: '下个月'}).click();
  assert.equal(await shownMonth(), '2024年3月');
  assert.deepEqual(await Promise.all(['2024-03-03', '2024-03-04'].map((d) => calendar.locator(`[data-day="${d}"]`).isDisabled())),
    [false, true]);
  await page.keyboard.press('Escape');
  assert.equal(await calendar.count(), 0);
  await kitRoot().getByLabel('提醒时间（时刻）').fill('07:05');
  assert.equal(await kitRoot().locator('output').innerText(), '2024-02-18T07:05');

  // Without a value: "选择日期", the month of today or of the nearer bound (today is past `max`), and a
  // chosen day takes 09:00; the date-only variant has no time.
  const fresh = [[{initial: ''}, '2024-03-01T09:00', 1], [{initial: '', dateOnly: true}, '2024-03-01', 0]];
  for (const [props, expected, timeInputs] of fresh) {
    await show('datetime', props);
    assert.equal(await day.innerText(), '选择日期');
    assert.equal(await kitRoot().locator('.datetime-time').count(), timeInputs);
    await day.click();
    assert.equal(await shownMonth(), '2024年3月');
    await calendar.locator('[data-day="2024-03-01"]').click();
    assert.equal(await kitRoot().locator('output').innerText(), expected);
  }
});

// The day in the form "MMM d, yyyy" of the page's language, a month and a
// year menu over the calendar, and the time in 24-hour form, whatever the
// browser's own locale.
test('the date field names its day and month in the page\'s language; its calendar has month and year menus', async () => {
  const cases = [
    ['zh', {day: '2024年2月10日', month: '月份：2月', year: '年份：2024年', months: ['1月', '2月', '3月'], years: ['2024年'], march: '2024年3月',
      time: '18:30', typed: '7:05', shown: '07:05', label: '提醒时间（时刻）'}],
    ['en', {day: 'Feb 10, 2024', month: 'Month: February', year: 'Year: 2024', months: ['January', 'February', 'March'], years: ['2024'],
      march: 'March 2024', time: '18:30', typed: '7:05 am', shown: '07:05', label: '提醒时间 (time)'}],
  ];
  await install();
  try {
    for (const [language, say] of cases) {
      await live.h.page.evaluate((l) => window.__i18n.setLanguage(l), language);
      await show('datetime');
      const day = kitRoot().locator('.datetime-day');
      assert.equal(await day.innerText(), say.day);
      const time = kitRoot().getByLabel(say.label);
      assert.equal(await time.inputValue(), say.time);
      await day.click();
      const calendar = kitRoot().locator('.month-calendar');
      const menu = (name, kind) => {
        const trigger = calendar.getByRole('button', {name, exact: true});
        const list = calendar.locator(`.calendar-${kind} .menu-list`);
        return {trigger, list, options: async () => {
          await trigger.click();
          const all = await list.getByRole('option').evaluateAll((o) => o.map((e) => [e.dataset.row, e.innerText,
            e.getAttribute('aria-disabled') === 'true']));
          await live.h.page.keyboard.press('Escape');
          await list.waitFor({state: 'detached'});
          return all;
        }};
      };
      const month = menu(say.month, 'month');
      const year = menu(say.year, 'year');
      // Twelve months are more than the list's room: it scrolls, each
      // month on a line of its own.
      await month.trigger.click();
      const [apart, scrolls] = await month.list.evaluate((list) => {
        const boxes = [...list.querySelectorAll('[role="option"]')].map((el) => el.getBoundingClientRect());
        return [boxes.every((box, i) => i === 0 || box.top >= boxes[i - 1].bottom - 0.5), list.scrollHeight > list.clientHeight];
      });
      assert.deepEqual([apart, scrolls], [true, true]);
      await live.h.page.keyboard.press('Escape');
      await month.list.waitFor({state: 'detached'});
      const months = await month.options();
      assert.deepEqual(months.slice(0, 3).map(([, text]) => text), say.months);
      assert.deepEqual((await year.options()).map(([, text]) => text), say.years);  // the bounds' years
      // Months wholly outside 2024-02-05..2024-03-03 cannot be chosen; Escape
      // closed the menu and left the calendar open.
      assert.deepEqual(months.filter(([, , off]) => !off).map(([value]) => value), ['1', '2']);
      assert.equal(await calendar.count(), 1);
      assert.equal(await month.trigger.innerText(), months[1][1]);
      await month.trigger.click();
      await month.list.locator('[data-row="2"]').click();
      assert.equal(await calendar.locator('.calendar-grid').getAttribute('aria-label'), say.march);
      await calendar.locator('[data-day="2024-03-02"]').click();
      assert.equal(await kitRoot().locator('output').innerText(), '2024-03-02T18:30');
      // The time typed in either form, shown again in the page's once left.
      await time.fill(say.typed);
      assert.equal(await kitRoot().locator('output').innerText(), '2024-03-02T07:05');
      await time.blur();
      assert.equal(await time.inputValue(), say.shown);
    }
  } finally {
    await live.h.page.evaluate(() => window.__i18n.setLanguage('zh'));
  }
});

test('in English the calendar starts its weeks on Sunday and names the month in English', async () => {
  await install();
  await live.h.page.evaluate(() => window.__i18n.setLanguage('en'));
  try {
    await show('datetime');
    assert.equal(await kitRoot().locator('.datetime-day').innerText(), 'Feb 10, 2024');
    await kitRoot().locator('.datetime-day').click();
    assert.equal(await kitRoot().locator('.calendar-grid').getAttribute('aria-label'), 'February 2024');
    assert.equal(await kitRoot().locator('th').first().innerText(), 'S');
    assert.equal(await kitRoot().getByLabel('提醒时间 (time)').count(), 1);
  } finally {
    await live.h.page.evaluate(() => window.__i18n.setLanguage('zh'));
  }
});

test('the confirmation dialog: translated texts, destructive and busy, no closing while busy', async () => {
  const page = live.h.page;
  await show('confirmation');
  const dialog = page.getByRole('alertdialog', {name: '放弃未保存的更改？'});
  await dialog.waitFor();
  assert.equal(await dialog.locator('.dialog-description').innerText(), '关闭后，刚才填写的内容将丢失。');
  const confirm = dialog.getByRole('button', {name: '放弃更改'});
  assert.match(await confirm.getAttribute('class'), /button-destructive/);
  await confirm.click();
  assert.equal(await confirm.getAttribute('aria-busy'), 'true');
  assert.equal(await confirm.isDisabled(), true);
  assert.equal(await dialog.getByRole('button', {name: '取消'}).isDisabled(), true);
  await page.keyboard.press('Escape');
  assert.equal(await dialog.isVisible(), true);
  await page.evaluate(() => window.__finishConfirmation());
  await dialog.waitFor({state: 'hidden'});
  // Not busy: Escape asks the caller, which closes it.
  await show('confirmation');
  await dialog.waitFor();
  await page.keyboard.press('Escape');
  await dialog.waitFor({state: 'hidden'});
  assert.deepEqual(await kitLog(), ['cancel']);
});

test('text fields with their actions, a choice list chosen by click and arrows, a menu field', async () => {
  await show('fields');
  const root = kitRoot();
  const address = root.getByLabel('接口地址');
  await address.fill('https://example.test');
  assert.equal(await root.locator('.input-with-action input').inputValue(), 'https://example.test');
  assert.equal(await root.locator('.input-with-action').getByRole('button', {name: '粘贴'}).count(), 1);
  assert.equal(await root.locator('.field-input-action').getByRole('button', {name: '测试'}).count(), 1);
  const hint = await address.getAttribute('aria-describedby');
  assert.equal(await root.locator(`#${hint}`).innerText(), '只支持 https');
  const group = root.getByRole('radiogroup', {name: '字幕'});
  assert.match(await group.getAttribute('class'), /wrapped-choice/);
  const checked = () => group.locator('[aria-checked="true"]').innerText();
  assert.equal(await checked(), '仅字幕');
  await group.getByRole('radio', {name: '关闭'}).click();
  await live.h.page.keyboard.press('ArrowRight');  // round to the first
  assert.equal(await checked(), '总是');
  await live.h.page.keyboard.press('ArrowLeft');
  assert.deepEqual([await checked(), await kitLog()], ['关闭', ['c', 'a', 'c']]);
  const device = menuField(root, '输出设备');
  assert.equal(await device.value(), 'default');
  await device.choose('usb');
  assert.equal((await kitLog()).at(-1), 'device:usb');
});

// The menu field by the keyboard alone: the list takes the focus on the
// chosen option as it opens, the arrows pass over an option that cannot be
// chosen, Enter chooses and Escape closes, each giving the focus back to
// the trigger; Tab goes on from the trigger.
test('a menu field\'s list is reached by the arrows as it opens, and the focus comes back to its trigger', async () => {
  const page = live.h.page;
  await show('menu');
  const menu = menuField(kitRoot(), '朗读语言');
  const focused = () => page.evaluate(() => {
    const el = document.activeElement;
    return el?.matches('.menu-trigger') ? 'trigger' : el?.getAttribute('role') === 'option' ? `option:${el.dataset.row}` : el?.textContent;
  });
  await menu.trigger.focus();
  for (const opening of ['Enter', 'ArrowDown', ' ']) {
    await page.keyboard.press(opening);
    assert.equal(await focused(), 'option:b', `${opening} opens on the chosen option`);
    await page.keyboard.press('Escape');
    await menu.list.waitFor({state: 'detached'});
    assert.equal(await focused(), 'trigger', `Escape after ${opening}`);
  }
  await page.keyboard.press('Enter');
  await page.keyboard.press('ArrowDown');
  assert.equal(await focused(), 'option:c', 'the option that cannot be chosen is passed over');
  await page.keyboard.press('Enter');
  await menu.list.waitFor({state: 'detached'});
  assert.deepEqual([await focused(), await menu.value(), await kitLog()], ['trigger', 'c', ['c']]);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Home');
  assert.equal(await focused(), 'option:a');
  await page.keyboard.press('Tab');
  await menu.list.waitFor({state: 'detached'});
  assert.equal(await focused(), '之后', 'Tab goes on from the trigger');
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('End');
  assert.equal(await menu.list.count(), 0, 'End on the closed trigger opens nothing');
  // A click opens it too, and a press outside it closes it.
  await menu.trigger.click();
  assert.equal(await focused(), 'option:c');
  await kitRoot().getByRole('button', {name: '之前'}).click();
  await menu.list.waitFor({state: 'detached'});
  assert.deepEqual(await kitLog(), ['c']);
});

// The grid is one Tab stop that takes the focus as the calendar opens, on
// the chosen day; the keys move within 2024-02-05..2024-03-03, passing over
// the days that cannot be chosen, which are marked so; Enter or Space
// chooses and Escape does not, and either gives the focus back to the field.
test('the calendar\'s days are chosen by the keyboard alone, within its bounds', async () => {
  const page = live.h.page;
  const cases = [
    // [language, keys, the focused day after each]
    ['zh', [['Home', '2024-02-05'], ['End', '2024-02-11'], ['ArrowLeft', '2024-02-10'], ['ArrowUp', '2024-02-05'],
      ['ArrowLeft', '2024-02-05'], ['ArrowUp', '2024-02-05'], ['PageDown', '2024-03-03'], ['ArrowRight', '2024-03-03'],
      ['ArrowDown', '2024-03-03'], ['PageUp', '2024-02-05'], ['ArrowDown', '2024-02-12'], ['ArrowRight', '2024-02-13']]],
    // Weeks from Sunday: the week of the 10th begins on a day before the bounds.
    ['en', [['Home', '2024-02-05'], ['End', '2024-02-10'], ['ArrowRight', '2024-02-11'], ['End', '2024-02-17'],
      ['Home', '2024-02-11']]],
  ];
  await install();
  try {
    for (const [language, keys] of cases) {
      await page.evaluate((l) => window.__i18n.setLanguage(l), language);
      await show('datetime');
      const day = kitRoot().locator('.datetime-day');
      const calendar = kitRoot().locator('.month-calendar');
      const focusedDay = () => page.evaluate(() => document.activeElement?.dataset?.day ?? document.activeElement?.className);
      await day.focus();
      await page.keyboard.press('Enter');
      await calendar.waitFor();
      assert.equal(await focusedDay(), '2024-02-10', `${language}: the chosen day has the focus`);
      for (const [key, expected] of keys) {
        await page.keyboard.press(key);
        assert.equal(await focusedDay(), expected, `${language}: ${key}`);
        assert.deepEqual(await calendar.locator('.calendar-day[tabindex="0"]').evaluateAll((all) => all.map((b) => b.dataset.day)),
          [expected], `${language}: the one Tab stop follows`);
      }
      // A day that cannot be chosen says so.
      const closed = calendar.locator('td:has([data-day="2024-02-04"])');
      if (await closed.count()) {
        assert.equal(await closed.getAttribute('aria-disabled'), 'true');
        assert.equal(await closed.locator('button').isDisabled(), true);
      }
      assert.equal(await calendar.locator('td:has([data-day="2024-02-13"])').getAttribute('aria-disabled'), null);
      // Escape chooses nothing; the focus is back on the field.
      await page.keyboard.press('Escape');
      await calendar.waitFor({state: 'detached'});
      assert.equal(await focusedDay(), 'datetime-day');
      assert.equal(await kitRoot().locator('output').innerText(), '2024-02-10T18:30');
      // Enter and Space choose the focused day, keeping the time.
      for (const [key, move, chosen] of [['Enter', 'ArrowRight', '2024-02-11T18:30'], [' ', 'ArrowDown', '2024-02-18T18:30']]) {
        await page.keyboard.press('Enter');
        await calendar.waitFor();
        await page.keyboard.press(move);
        await page.keyboard.press(key);
        await calendar.waitFor({state: 'detached'});
        assert.equal(await kitRoot().locator('output').innerText(), chosen, `${language}: ${JSON.stringify(key)} chooses`);
        assert.equal(await focusedDay(), 'datetime-day', `${language}: the focus is back on the field after ${JSON.stringify(key)}`);
      }
    }
    // Without a value the focus opens on the nearest bound (today is past it).
    await page.evaluate(() => window.__i18n.setLanguage('zh'));
    await show('datetime', {initial: ''});
    await kitRoot().locator('.datetime-day').focus();
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement?.dataset?.day), '2024-03-03');
    // A month chosen from the menu whose day cannot be chosen: the Tab stop
    // is the nearest one that can.
    await show('datetime', {initial: '2024-02-28T09:00'});
    await kitRoot().locator('.datetime-day').click();
    await kitRoot().locator('.calendar-month .menu-trigger').click();
    await kitRoot().locator('.calendar-month [role="option"][data-row="2"]').click();
    assert.deepEqual(await kitRoot().locator('.calendar-day[tabindex="0"]').evaluateAll((all) => all.map((b) => b.dataset.day)),
      ['2024-03-03']);
  } finally {
    await page.evaluate(() => window.__i18n.setLanguage('zh'));
  }
});

// A list as wide as its longest option, at least as its trigger, and at
// most the window's width less its edges; an option longer still wraps,
// whole on the screen and to assistive technology.
test('a menu\'s list shows its options whole, as wide as the longest up to the window', async () => {
  const page = live.h.page;
  const measure = () => page.locator('.menu-list').evaluate((list) => {
    const options = [...list.querySelectorAll('[role="option"]')];
    const line = parseFloat(getComputedStyle(options[0]).lineHeight) || 20;
    return {width: list.getBoundingClientRect().width, right: list.getBoundingClientRect().right, window: innerWidth,
      trigger: document.querySelector('#kit-root .menu-trigger').getBoundingClientRect().width,
      cut: options.filter((o) => o.scrollWidth > o.clientWidth + 1).map((o) => o.dataset.row),
      wrapped: options.filter((o) => o.getBoundingClientRect().height > line * 1.5 + 12).map((o) => o.dataset.row),
      named: options.map((o) => o.textContent)};
  });
  for (const long of [false, true]) {
    await show('names', {long});
    const menu = menuField(kitRoot(), 'Mailbox');
    await menu.trigger.click();
    await menu.list.waitFor();
    const box = await measure();
    assert.deepEqual(box.cut, [], `${long}: no option is cut`);
    assert.ok(box.width >= box.trigger, `${long}: at least as wide as its trigger`);
    assert.ok(box.right <= box.window - 7, `${long}: inside the window`);
    if (long) {
      assert.equal(Math.round(box.width), box.window - 16, 'the window\'s width less its edges');
      assert.deepEqual(box.wrapped, ['long']);
      assert.match(box.named.at(-1), /^Everything (kept for the quarterly review ){8}end$/);
    } else {
      assert.ok(box.width > 400 && box.width < 600, `as wide as the longest name (${box.width})`);
      assert.deepEqual(box.wrapped, []);
    }
    await page.keyboard.press('Escape');
    await menu.list.waitFor({state: 'detached'});
  }
});

// Typed letters reach the first option that begins with them, as in the
// platform's lists; the same letter again goes on to the next, an option
// that cannot be chosen is passed over, and a pause starts a new prefix.
test('typed letters move within an open menu', async () => {
  const page = live.h.page;
  await show('names');
  const menu = menuField(kitRoot(), 'Mailbox');
  const focused = () => page.evaluate(() => document.activeElement?.dataset?.row);
  await menu.trigger.focus();
  await page.keyboard.press('Enter');
  assert.equal(await focused(), 'inbox');
  // Runs of letters, each after a pause of more than a second.
  const runs = [[['i', 'invoices'], ['i', 'inbox'], ['n', 'inbox']], [['w', 'work'], ['i', 'wiki'], ['k', 'wiki'], ['x', 'wiki']],
    [['A', 'archive']], [['w', 'work']]];
  for (const run of runs) {
    for (const [key, expected] of run) {
      await page.keyboard.press(key);
      assert.equal(await focused(), expected, `after ${run.map(([k]) => k).join('')}`);
    }
    await page.waitForTimeout(1100);  // kit/menu.js TYPE_AHEAD_MS and more
  }
  await page.keyboard.press('Enter');
  await menu.list.waitFor({state: 'detached'});
  assert.deepEqual(await kitLog(), ['work']);
});

test('the number stepper commits what is typed, rounds when left and steps within its bounds', async () => {
  const page = live.h.page;
  await show('stepper');
  const input = kitRoot().getByRole('spinbutton', {name: '语速'});
  await input.fill('');
  await input.pressSequentially('1.26');
  assert.deepEqual(await kitLog(), [1, 1, 1.2, 1.26]);
  await page.keyboard.press('Tab');
  assert.equal(await input.inputValue(), '1.3');
  const increase = kitRoot().getByRole('button', {name: '增加语速'});
  const decrease = kitRoot().getByRole('button', {name: '减少语速'});
  await increase.click();
  await increase.click();  // 2.3 is past the maximum: 2
  assert.deepEqual([await input.inputValue(), await increase.isDisabled()], ['2', true]);
  for (let i = 0; i < 4; i += 1) await decrease.click();
  assert.deepEqual([await input.inputValue(), await decrease.isDisabled()], ['0', true]);
  // Text that is no number is not committed and goes back when left.
  await input.fill('快');
  await page.keyboard.press('Tab');
  assert.deepEqual([await input.inputValue(), (await kitLog()).at(-1)], ['0', 0]);
});

// A button that turns busy or disabled under the focus keeps it, named
// unavailable and deaf to presses, and is disabled once the focus left.
test('a button that works, or has nothing left to do, keeps the focus until it leaves', async () => {
  const page = live.h.page;
  await show('held');
  const save = kitRoot().getByRole('button', {name: '保存'});
  const once = kitRoot().getByRole('button', {name: '只需一次'});
  const state = (button) => button.evaluate((el) => [document.activeElement === el, el.getAttribute('aria-disabled'),
    el.getAttribute('aria-busy'), el.disabled]);
  await save.focus();
  await page.keyboard.press('Enter');
  assert.deepEqual(await state(save), [true, 'true', 'true', false]);
  await page.keyboard.press('Enter');
  await save.click({force: true});
  await page.evaluate(() => window.__finishHeld());
  await page.evaluate(() => new Promise(requestAnimationFrame));
  assert.deepEqual(await state(save), [true, null, null, false]);
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  assert.deepEqual(await state(once), [true, 'true', null, false]);
  await page.keyboard.press(' ');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), '之后');
  assert.deepEqual(await state(once), [false, null, null, true]);
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement.textContent.trim()), '保存');
  assert.deepEqual(await kitLog(), ['save', 'once']);
});

test('the side sheet stands at the right; its body grows in 220 ms unless motion is reduced', async () => {
  const page = live.h.page;
  const animations = () => page.locator('.info-sheet .dialog-body').evaluate((element) =>
    element.getAnimations().map((animation) => animation.effect.getTiming().duration));
  for (const [motion, expected] of [['no-preference', [220]], ['reduce', []]]) {
    await page.emulateMedia({reducedMotion: motion});
    await show('sheet');
    const sheet = page.getByRole('dialog', {name: '朗读参数'});
    await sheet.waitFor();
    const box = await sheet.boundingBox();
    assert.equal(Math.round(box.x + box.width), 1100, motion);
    await page.waitForTimeout(50);
    await page.evaluate(() => window.__growSheet());
    await page.waitForFunction(() => document.querySelectorAll('.info-sheet .dialog-body p').length === 7);
    await page.waitForTimeout(50);
    assert.deepEqual(await animations(), expected, motion);
    await sheet.getByRole('button', {name: '关闭', exact: true}).click();
    await sheet.waitFor({state: 'hidden'});
    await page.waitForFunction(() => window.__kitLog.length > 0);  // the close event comes in a task of its own
    await page.waitForTimeout(50);
    assert.deepEqual(await kitLog(), ['close'], motion);
  }
  await page.emulateMedia({reducedMotion: null});
});
