// A coding agent's project alert rule set from the workbench against the
// live service: an alias and route saved on the revision the sheet was
// opened at, an empty rule removed instead of stored, a path refused as an
// alias, and a settings change in between refused as a conflict.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage} from './harness.mjs';

const live = livePage();
const rules = async () => (await live.h.call('get_snapshot')).value.settings.agents.rules;

test('project rules are saved, removed when empty, and refused after a change elsewhere', async () => {
  const {page} = live.h;
  assert.equal(live.h.agentHook('claude', {hook_event_name: 'Stop', session_id: 'p-1', turn_id: 't1', cwd: '/w/billing'}), '{}\n');
  await page.locator('.nav-link[data-page="workbench"]').click();
  const row = page.locator('.work-row', {hasText: 'billing'});
  await row.waitFor();
  const projectId = (await live.h.call('get_snapshot')).value.agents[0].project_id;

  await row.getByRole('button', {name: '设置 billing 的项目提醒'}).click();
  const sheet = page.getByRole('dialog', {name: '项目提醒'});
  const save = sheet.getByRole('button', {name: '保存'});
  assert.equal(await save.isDisabled(), true);  // nothing changed yet
  await sheet.getByLabel('项目别名').fill('a/b');
  await sheet.getByText('请使用短名称，不要填写文件路径。').waitFor();
  assert.equal(await save.isDisabled(), true);
  await sheet.getByLabel('项目别名').fill('账单');
  await sheet.getByRole('radio', {name: '仅记录'}).click();
  await save.click();
  await page.getByText('项目设置已保存').waitFor();
  await sheet.waitFor({state: 'detached'});
  assert.deepEqual(await rules(), [{project_id: projectId, alias: '账单', route: 'quiet'}]);

  // Back to an empty alias and the global route: the rule goes.
  await page.locator('.work-row', {hasText: '账单'}).getByRole('button', {name: '设置 账单 的项目提醒'}).click();
  await sheet.getByLabel('项目别名').fill('');
  await sheet.getByRole('radio', {name: '跟随全局设置'}).click();
  await save.click();
  await sheet.waitFor({state: 'detached'});
  assert.deepEqual(await rules(), []);

  // A settings change after the sheet opened: the save is refused.
  await page.locator('.work-row', {hasText: 'billing'}).getByRole('button', {name: '设置 billing 的项目提醒'}).click();
  await sheet.getByLabel('项目别名').fill('账单');
  assert.equal((await live.h.saveSettings({agents: {announce_completion: true}})).ok, true);
  await save.click();
  await page.getByText('配置已在其他窗口或命令中更新。请重新打开编辑项后核对再保存，当前草稿仍保留。').waitFor();
  assert.deepEqual(await rules(), []);
  const discard = page.getByRole('alertdialog', {name: '放弃未保存的更改？'});
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  await discard.getByRole('button', {name: '继续编辑'}).click();
  assert.equal(await sheet.getByLabel('项目别名').inputValue(), '账单');  // the draft is kept
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  await discard.getByRole('button', {name: '放弃更改'}).click();
  await sheet.waitFor({state: 'detached'});
});
