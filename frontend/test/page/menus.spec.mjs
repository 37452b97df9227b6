// The menus of the page show whole names: the review's mailbox menu and the
// rule editor's source menu hold a long mailbox name, and each list is as
// wide as its longest entry (at least as its button), in a window of
// 1000×680 and of 1100×760, in either language; nothing in it is cut.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, menuField, reread} from './harness.mjs';

const live = livePage();
const page = () => live.h.page;
const LONG = 'Archive of the messages kept for the quarterly compliance review';

// The open list of `menu`: its width, its button's, the window's, the
// options cut or on more than one line, and the widest option's own width.
const measure = (menu) => menu.list.evaluate((list) => {
  const options = [...list.querySelectorAll('[role="option"]')];
  const widest = Math.max(...options.map((option) => {
    const probe = option.cloneNode(true);
    probe.style.cssText = 'position: fixed; width: max-content; white-space: nowrap; visibility: hidden';
    option.parentElement.append(probe);
    const width = probe.getBoundingClientRect().width;
    probe.remove();
    return width;
  }));
  const box = list.getBoundingClientRect();
  const style = getComputedStyle(list);
  const inner = box.width - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight)
    - parseFloat(style.borderLeftWidth) - parseFloat(style.borderRightWidth);
  return {width: box.width, left: box.left, right: box.right, inner, widest, window: innerWidth,
    trigger: document.querySelector('[aria-expanded="true"]').getBoundingClientRect().width,
    cut: options.filter((o) => o.scrollWidth > o.clientWidth + 1).map((o) => o.textContent),
    lines: options.filter((o) => o.getClientRects().length !== 1 || o.getBoundingClientRect().height > 40).map((o) => o.textContent)};
});

function holdsWhole(box, what) {
  assert.deepEqual(box.cut, [], `${what}: no entry is cut`);
  assert.deepEqual(box.lines, [], `${what}: every entry on one line, the window having room`);
  assert.ok(box.inner + 1 >= box.widest, `${what}: the list (${box.inner}) holds its widest entry (${box.widest})`);
  assert.ok(box.width + 0.5 >= box.trigger, `${what}: at least as wide as its button`);
  assert.ok(box.width <= Math.max(box.trigger, box.widest + 40), `${what}: no wider than its entries need (${box.width})`);
  assert.ok(box.left >= 7 && box.right <= box.window - 7, `${what}: inside the window`);
}

test('the review\'s mailbox menu and the rule editor\'s source menu hold a long name whole', async () => {
  for (const name of [LONG, '工作邮箱']) {
    const made = await live.h.call('create_source', {name, kind: 'mail'});
    assert.equal(made.ok, true, JSON.stringify(made));
  }
  for (const [width, height] of [[1000, 680], [1100, 760]]) {
    await page().setViewportSize({width, height});
    for (const lang of ['zh', 'en']) {
      assert.equal((await live.h.saveSettings({output_language: lang})).ok, true);
      await page().waitForFunction((l) => document.documentElement.lang === (l === 'en' ? 'en-US' : 'zh-CN'), lang);
      const say = (zh, en) => (lang === 'en' ? en : zh);
      await reread(live.h);
      await page().locator('.nav-link[data-page="connections"]').click();
      await page().getByRole('tab', {name: say('邮箱', 'Mail'), exact: true}).click();
      await page().getByRole('button', {name: say('历史邮件', 'Historical email')}).click();
      const review = page().locator('dialog.mail-review-dialog');
      const mailbox = menuField(review, say('邮箱', 'Mail'));
      await mailbox.choose({label: LONG});
      await mailbox.trigger.click();
      holdsWhole(await measure(mailbox), `${lang} ${width}: the review's mailbox menu`);
      if (process.env.TOVU_PAGE_SCREENSHOTS) {
        await page().screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/${lang}-${width}-review-mailbox-menu.png`});
      }
      await page().keyboard.press('Escape');
      await review.getByRole('button', {name: say('关闭', 'Close')}).first().click();
      await review.waitFor({state: 'detached'});

      await page().locator('.nav-link[data-page="automations"]').click();
      await page().getByRole('button', {name: say('添加规则', 'Add rule')}).click();
      const editor = page().locator('dialog.automation-editor');
      await menuField(editor, say('触发事件', 'Trigger')).choose('message.received');
      const source = menuField(editor, say('限定来源', 'Source'));
      await source.trigger.click();
      holdsWhole(await measure(source), `${lang} ${width}: the rule editor's source menu`);
      await page().keyboard.press('Escape');
      await editor.getByRole('button', {name: say('取消', 'Cancel')}).click();
      const discard = page().locator('dialog.confirmation-dialog[open]');
      if (await discard.count()) await discard.getByRole('button', {name: say('放弃更改', 'Discard changes')}).click();
      await editor.waitFor({state: 'detached'});
    }
  }
  await page().setViewportSize({width: 1100, height: 760});
  assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
});
