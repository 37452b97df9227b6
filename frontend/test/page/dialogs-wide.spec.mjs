// Every dialog and side sheet at 1100 × 760 in English and Chinese
// (dialogs.mjs): each control within reach, nothing sideways, no stray
// tooltip; and a dialog keeping its top edge as its content changes.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, until} from './harness.mjs';
import {closeAll, everyDialog} from './dialogs.mjs';
import {page, setLook, tab} from './look.mjs';

everyDialog(livePage(), 1100, 760, ['en', 'zh']);

// A dialog whose content grows or shrinks keeps its top edge where it
// opened, instead of centring itself again under the pointer.
test('the mail review dialog keeps its top edge as its status comes and goes', async () => {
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
  assert.ok(grown.height > shrunk.height + 20, JSON.stringify([opened, grown, shrunk]));
  for (const box of [grown, shrunk]) assert.ok(Math.abs(box.y - opened.y) <= 1, `top ${box.y}, opened at ${opened.y}`);
  await closeAll();
});
