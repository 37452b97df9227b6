// Every dialog and side sheet in a small window of 900 × 600 in English
// and Chinese (dialogs.mjs): each control within reach, nothing sideways,
// no stray tooltip; and the mailbox editor standing still through a test of
// its connection, here and in the desktop window's 1100 × 736, and while a
// field is edited after it.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, until} from './harness.mjs';
import {closeAll, everyDialog} from './dialogs.mjs';
import {page, setLook, tab} from './look.mjs';

const live = livePage();
everyDialog(live, 900, 600, ['en', 'zh']);

// The mailbox editor keeps one size on every tab, so that its top edge,
// its tabs and its buttons stay where they are as the tab changes. A test
// of the connection moves nothing, on either tab: the dialog's top edge
// and its buttons are where they were while the check runs and once its
// result shows, the room for those lines being kept; an edit that ends
// the result moves nothing either.
test('the mailbox editor stands still through a connection test, on either tab, and as an edit ends its result', async () => {
  await setLook('zh', 'light');
  const editor = page().locator('dialog.mail-source-dialog[open]');
  const buttons = editor.locator('.dialog-actions button');
  const standing = async () => ({top: Math.round((await editor.boundingBox()).y),
    buttons: (await buttons.evaluateAll((all) => all.map((el) => el.getBoundingClientRect())
      .map((box) => [box.left, box.top, box.width, box.height].map(Math.round))))});
  // A test whose answer waits until the check's progress has been seen.
  const tested = async () => {
    let answer;
    const held = new Promise((resolve) => { answer = resolve; });
    live.h.answerInstead((cmd) => (cmd === 'mail_setup' ? held : undefined));
    try {
      await editor.getByRole('button', {name: '测试连接'}).click();
      await editor.getByRole('status').filter({hasText: '正在只读验证'}).waitFor();
      const during = await standing();
      answer({ok: true, value: {success: false, message: 'IMAP login failed', activated: false}});
      await editor.locator('.mail-setup-result', {hasText: 'IMAP login failed'}).waitFor();
      return [during, await standing()];
    } finally {
      live.h.answerInstead(null);
    }
  };
  for (const [width, height] of [[900, 600], [1100, 736]]) {
    await page().setViewportSize({width, height});
    await tab(3);
    await page().locator('.connections-page .tab-panel:visible').getByRole('button', {name: '添加', exact: true}).click();
    await editor.waitFor();
    const opened = await editor.boundingBox();
    await editor.getByLabel('邮箱账号').fill('me@example.com');
    await editor.getByRole('tab', {name: '连接'}).click();
    await editor.getByLabel('IMAP 服务器').fill('imap.example.com');
    await editor.getByLabel('授权码或应用密码').fill('wrong');
    for (const name of ['基本设置', '连接']) {
      await editor.getByRole('tab', {name}).click();
      const before = await standing();
      assert.equal(before.top, Math.round(opened.y), `${name} at ${width} × ${height}`);
      const [during, after] = await tested();
      assert.deepEqual({during, after}, {during: before, after: before}, `${name} at ${width} × ${height}`);
      assert.ok(before.top >= 0 && (await editor.boundingBox()).y + (await editor.boundingBox()).height <= height - 24 + 1);
    }
    for (const name of ['取消', '测试连接', '保存并测试']) {
      const button = editor.getByRole('button', {name, exact: true});
      const seen = await button.evaluate((el) => {
        const box = el.getBoundingClientRect();
        return el.contains(document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2));
      });
      assert.ok(seen, `${name} is not seen`);
    }
    // Editing a field ends the result, but the editor stays where it is, so
    // that the next click lands where the user aimed.
    const password = editor.getByLabel('授权码或应用密码');
    const aimed = await password.boundingBox();
    const result = await standing();
    await password.fill('corrected');
    await until(async () => (await editor.locator('.mail-setup-result:visible').count()) === 0);
    assert.equal(await editor.getByRole('alert').count(), 0);
    // The editor's new height is placed before the next frame is drawn.
    await page().evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    assert.deepEqual(await password.boundingBox(), aimed);
    assert.deepEqual(await standing(), result);
    await editor.getByRole('tab', {name: '基本设置'}).click();
    assert.deepEqual(await standing(), result);
    await closeAll();
  }
  await page().setViewportSize({width: 900, height: 600});
});
