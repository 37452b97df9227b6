// Every dialog and side sheet in a small window of 900 × 600 in English
// and Chinese (dialogs.mjs): each control within reach, nothing sideways,
// no stray tooltip; and the mailbox editor moving up only as far as its
// test result needs, standing still while a field is edited after it.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, until} from './harness.mjs';
import {closeAll, everyDialog} from './dialogs.mjs';
import {page, setLook, tab} from './look.mjs';

everyDialog(livePage(), 900, 600, ['en', 'zh']);

// The mailbox editor grows downwards from where it opened; a result line
// that would push its buttons past the window's bottom moves it up as far
// as needed, and it comes back down when it shrinks again.
test('the mailbox editor moves up only as far as its test result needs, and back when it shrinks', async () => {
  await setLook('zh', 'light');
  await page().setViewportSize({width: 900, height: 600});
  await tab(3);
  await page().locator('.connections-page .tab-panel:visible').getByRole('button', {name: '添加', exact: true}).click();
  const editor = page().locator('dialog.mail-source-dialog[open]');
  await editor.waitFor();
  const opened = await editor.boundingBox();
  await editor.getByLabel('邮箱账号').fill('me@example.com');
  await editor.getByRole('tab', {name: '连接'}).click();
  await editor.getByLabel('IMAP 服务器').fill('imap.example.com');
  await editor.getByLabel('授权码或应用密码').fill('wrong');
  await editor.getByRole('button', {name: '测试连接'}).click();
  await editor.locator('.mail-setup-result').waitFor();
  const tested = await editor.boundingBox();
  assert.ok(tested.y < opened.y, `the editor stayed at ${tested.y}`);
  assert.ok(tested.y >= 0 && tested.y + tested.height <= 600 - 24 + 1, JSON.stringify(tested));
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
  await password.fill('corrected');
  await until(async () => (await editor.locator('.mail-setup-result:visible').count()) === 0);
  assert.equal(await editor.getByRole('alert').count(), 0);
  // The editor's new height is placed before the next frame is drawn.
  await page().evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  assert.deepEqual(await password.boundingBox(), aimed);
  await editor.getByRole('tab', {name: '基本设置'}).click();
  await until(async () => Math.abs((await editor.boundingBox()).y - opened.y) <= 1);
  await closeAll();
});
