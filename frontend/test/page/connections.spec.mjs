// The connections view's request sources: added through the editor (created
// once, even when its first save fails), the token dialog whose example
// carries the token and passes the shell's syntax check, the enable switch
// and deletion after its confirmation.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {livePage} from './harness.mjs';

const live = livePage();
const sources = async () => (await live.h.call('get_snapshot')).value.sources.filter((s) => s.kind === 'webhook');

test('a request source is created once, shows its token with a ready request, is disabled and deleted', async () => {
  const {page} = live.h;
  await page.locator('.nav-link[data-page="connections"]').click();
  await page.getByRole('tab', {name: '外部请求'}).click();
  await page.locator('.connection-empty', {hasText: '还没有外部请求来源'}).getByRole('button', {name: '添加来源'}).click();
  const editor = page.locator('.mail-source-dialog');
  await editor.getByLabel('来源名称').fill("O'Brien 的构建机");
  // The first save is refused: the retry saves the same source again.
  let refused = false;
  live.h.refuseWith((cmd) => {
    if (cmd !== 'save_source' || refused) return null;
    refused = true;
    return {ok: false, error: 'action_failed: Action failed; inspect redacted service diagnostics'};
  });
  await editor.getByRole('button', {name: '保存'}).click();
  await page.locator('.toast:visible, [role="alert"]:visible').first().waitFor();
  assert.equal(await editor.isVisible(), true);
  await editor.getByRole('button', {name: '保存'}).click();
  const dialog = page.locator('.token-dialog');
  await dialog.waitFor();
  live.h.refuseWith(null);
  assert.equal(live.h.calls.filter((c) => c.cmd === 'create_source').length, 1);
  const token = live.h.calls.find((c) => c.cmd === 'create_source').reply.value.token;
  assert.equal(await dialog.locator('.token-value').textContent(), token);
  const example = await dialog.locator('.code-block').textContent();
  assert.ok(example.includes(token), example);
  assert.match(example, /^curl --fail-with-body 'http:\/\/127\.0\.0\.1:\d+\/v1\/speak' \\$/m);
  execFileSync('sh', ['-n', '-c', example]);
  await dialog.getByRole('button', {name: '已保存'}).click();
  await dialog.waitFor({state: 'detached'});

  const [made] = await sources();
  assert.equal(made.name, "O'Brien 的构建机");
  const row = page.locator(`.source-row[data-source="${made.id}"]`);
  await row.getByRole('switch', {name: `启用 ${made.name}`}).click();
  await row.locator('[role="switch"][aria-checked="false"]').waitFor();
  assert.equal((await sources())[0].enabled, false);

  // The token dialog again, from the row, with the same token.
  await row.getByRole('button', {name: `${made.name} 的令牌与示例`}).click();
  await page.locator('.token-dialog .token-value', {hasText: token}).waitFor();
  await page.locator('.token-dialog').getByRole('button', {name: '已保存'}).click();

  await row.getByRole('button', {name: `删除 ${made.name}`}).click();
  await page.getByRole('alertdialog', {name: `删除“${made.name}”？`}).getByRole('button', {name: '删除来源'}).click();
  await row.waitFor({state: 'detached'});
  assert.deepEqual(await sources(), []);
});

test('the chosen tab is remembered', async () => {
  const {page} = live.h;
  await page.getByRole('tab', {name: '短信'}).click();
  await page.locator('.nav-link[data-page="inbox"]').click();
  await page.locator('.nav-link[data-page="connections"]').click();
  assert.equal(await page.getByRole('tab', {name: '短信'}).getAttribute('aria-selected'), 'true');
});

test('the coding agents tab says when a hook client last reported', async () => {
  const {page} = live.h;
  await page.getByRole('tab', {name: '编程助手'}).click();
  const claude = page.locator('.agent-row[data-client="claude"]');
  await page.locator('.agent-status', {hasText: '尚未收到助手消息'}).waitFor();
  // The setup commands are not in this build: the panel says so.
  await page.locator('.agent-connections [role="alert"]', {hasText: '无法更新配置。请重新检测，或复制指令给 AI。'}).waitFor();
  assert.equal(await claude.locator('small').count(), 0);
  assert.equal(live.h.agentHook('claude', {hook_event_name: 'Stop', session_id: 'tab-1', turn_id: 't1', cwd: '/w/site'}), '{}\n');
  await claude.locator('small', {hasText: /^最近收到 /}).waitFor({timeout: 1000});
  await page.locator('.agent-status', {hasText: /^最近收到 /}).waitFor();
  assert.equal(await page.locator('.agent-row[data-client="codex"] small').count(), 0);
});

test('the notification switch saves reception, and the access the system reports is shown', async () => {
  const {page} = live.h;
  await page.getByRole('tab', {name: '系统通知'}).click();
  const before = (await live.h.call('get_snapshot')).value;
  const row = page.locator('.preference-row', {hasText: '接收系统通知'});
  await row.getByRole('switch').click();
  await row.locator(`[role="switch"][aria-checked="${before.settings.notifications_enabled ? 'false' : 'true'}"]`).waitFor();
  assert.equal((await live.h.call('get_snapshot')).value.settings.notifications_enabled, !before.settings.notifications_enabled);
  const access = before.diagnostics.notification_access;
  const limited = !(access?.available && access?.database !== false);
  assert.equal(await page.locator('.notification-access-alert:visible').count(), limited ? 1 : 0, JSON.stringify(access));
});
