// The page's own controls, type and sentences where the browser's would
// show: the rule editor's line for a script not yet chosen, the review
// dialog's mailbox choice in the page's own list, and a detail's last
// failure ended as a sentence; in both languages and both themes.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, until} from './harness.mjs';
import {TEXTS} from '../../src/texts/table.js';

const live = livePage();
const SHOTS = process.env.TOVU_PAGE_SCREENSHOTS;
const shot = async (name) => { if (SHOTS) await live.h.page.screenshot({path: `${SHOTS}/${name}.png`}); };
const SIZES = [[1100, 760], [1000, 680]];

async function look(language, theme) {
  assert.equal((await live.h.saveSettings({output_language: language, theme})).ok, true);
  await live.h.page.waitForFunction(([l, dark]) => document.documentElement.lang === (l === 'en' ? 'en-US' : 'zh-CN')
    && document.documentElement.classList.contains('dark') === dark, [language, theme === 'dark']);
}
async function go(pageId) {
  const {page} = live.h;
  await page.locator(`.nav-link[data-page="${pageId}"]`).click();
  await page.locator(`.nav-link[data-page="${pageId}"][aria-current="page"]`).waitFor();
}
const ENGLISH = new Map(TEXTS);
const say = (language, zh) => (language === 'en' ? ENGLISH.get(zh) ?? zh : zh);

test('the rule editor says in the page\'s own type that no script is chosen yet', async () => {
  const {page} = live.h;
  try {
    for (const language of ['zh', 'en']) {
      for (const theme of ['light', 'dark']) {
        await look(language, theme);
        await go('automations');
        await page.getByRole('button', {name: say(language, '创建第一条规则')}).click();
        const editor = page.locator('dialog.automation-editor');
        const empty = editor.getByText(language === 'en' ? 'No script or program chosen' : '尚未选择文件', {exact: true});
        await empty.waitFor();
        const [font, bodyFont, color, muted] = await empty.evaluate((el) => [getComputedStyle(el).fontFamily,
          getComputedStyle(document.body).fontFamily, getComputedStyle(el).color,
          getComputedStyle(document.querySelector('.hint') ?? el).color]);
        assert.equal(font, bodyFont, `${language}: the page's type, not a monospace one`);
        assert.equal(color, muted, `${language}, ${theme}: drawn as a hint`);
        for (const [width, height] of SIZES) {
          await page.setViewportSize({width, height});
          await shot(`own-rule-editor-${language}-${theme}-${width}`);
        }
        await page.setViewportSize({width: 1100, height: 760});
        await page.keyboard.press('Escape');
        await editor.waitFor({state: 'detached'});
      }
    }
  } finally {
    await look('zh', 'light');
  }
});

test('the review dialog\'s mailbox choice opens the page\'s own list, which the keys work', async () => {
  const {page} = live.h;
  for (const name of ['工作邮箱', 'Personal mail']) assert.equal((await live.h.call('create_source', {name, kind: 'mail'})).ok, true);
  try {
    for (const language of ['zh', 'en']) {
      for (const theme of ['light', 'dark']) {
        await look(language, theme);
        await go('connections');
        await page.getByRole('tab', {name: say(language, '邮箱')}).click();
        await page.locator('.mail-review-entry button').first().click();
        const dialog = page.locator('dialog.mail-review-dialog[open]');
        const trigger = dialog.getByRole('button', {name: say(language, '邮箱')});
        await trigger.click();
        const list = dialog.getByRole('listbox');
        const options = list.getByRole('option');
        await until(() => options.first().evaluate((el) => el === document.activeElement));
        const names = await options.allTextContents();
        assert.deepEqual([...names].sort(), ['Personal mail', '工作邮箱']);
        assert.equal(await trigger.textContent(), names[0], 'the first mailbox is the chosen one');
        // The chosen option is drawn in the page's colours, not the system's.
        const [chosen, selected] = await options.first().evaluate((el) => [getComputedStyle(el).backgroundColor,
          getComputedStyle(document.body).getPropertyValue('--selected').trim()]);
        const probe = await page.evaluate((value) => {
          const el = document.createElement('span');
          el.style.backgroundColor = value;
          document.body.append(el);
          const color = getComputedStyle(el).backgroundColor;
          el.remove();
          return color;
        }, selected);
        assert.equal(chosen, probe, `${language}, ${theme}: the chosen option in the page's colour`);
        for (const [width, height] of SIZES) {
          await page.setViewportSize({width, height});
          await shot(`own-mailbox-menu-${language}-${theme}-${width}`);
        }
        await page.setViewportSize({width: 1100, height: 760});
        // Escape closes the list, not the dialog; it opens again on the
        // chosen one; Down and Enter choose.
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('Escape');
        await list.waitFor({state: 'detached'});
        assert.equal(await dialog.count(), 1);
        assert.equal(await trigger.evaluate((el) => el === document.activeElement), true);
        await page.keyboard.press('ArrowDown');
        await until(() => options.first().evaluate((el) => el === document.activeElement));
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('Enter');
        await list.waitFor({state: 'detached'});
        await until(async () => (await trigger.textContent()) === names[1]);
        // A press outside it closes it too.
        await trigger.click();
        await list.waitFor();
        await dialog.locator('.dialog-description').click();
        await list.waitFor({state: 'detached'});
        await page.keyboard.press('Escape');
        await dialog.waitFor({state: 'detached'});
      }
    }
  } finally {
    await look('zh', 'light');
  }
});

test('a detail\'s last failure ends as a sentence in either language', async () => {
  const {page} = live.h;
  const job = await live.h.call('submit_speech', {text: '季度账单已出：本月应付 1,280 元，请在 15 日前完成支付。'});
  assert.equal(job.ok, true);
  const id = job.value.id;
  // A summary that failed on a malformed answer, as the service keeps it.
  const failed = (value) => {
    if (Array.isArray(value)) return value.map(failed);
    if (!value || typeof value !== 'object') return value;
    const copy = Object.fromEntries(Object.entries(value).map(([k, v]) => [k, failed(v)]));
    return copy.id === id ? {...copy, status: 'pending_summary', error: 'AI结果格式无效，可重试', summary_mode: 'ai'} : copy;
  };
  live.h.answerWith((cmd, args, reply) => (reply?.ok ? {ok: true, value: failed(reply.value)} : reply));
  const shown = {zh: '上次失败：AI结果格式无效，可重试。', en: 'Last failure: The AI result was malformed. You can retry.'};
  try {
    for (const language of ['zh', 'en']) {
      await look(language, 'light');
      await go('inbox');
      await page.locator(`.message-row-wrapper[data-job="${id}"] .message-row`).click();
      const line = page.locator('.detail-alert p');
      await line.waitFor();
      assert.equal(await line.textContent(), shown[language]);
      for (const [width, height] of SIZES) {
        await page.setViewportSize({width, height});
        if (width <= 1000) await page.locator(`.message-row-wrapper[data-job="${id}"] .message-row`).click();
        await page.locator('.detail-alert p').last().waitFor();
        await shot(`own-last-failure-${language}-${width}`);
        if (width <= 1000) await page.keyboard.press('Escape');
      }
      await page.setViewportSize({width: 1100, height: 760});
    }
  } finally {
    live.h.answerWith(null);
    await look('zh', 'light');
  }
});
