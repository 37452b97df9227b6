// The agents tab's setup on recorded `manage_mcp` and `agent_control`
// replies (the agent setup commands answer an interim text in this build),
// in the report's shape: hook rows installed and removed, a client's hook
// configuration, the copy instruction, the MCP setup sheet with its manual
// configuration and tools, the alert and MCP permission preferences saved
// live, and the test sheet.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage} from './harness.mjs';
import {overlay} from './fixtures.mjs';

const live = livePage();
const hook = (status) => ({events: ['Stop'], path: '/home/u/.claude/settings.json', preview: {Stop: [{command: 'tovu hook claude'}]},
  status});
let report = null;
const answers = new Map();
const sent = (cmd) => live.h.calls.filter((c) => c.cmd === cmd);

function reset() {
  report = {command: '/usr/bin/tovu', args: ['mcp'], hooks: {claude: hook('installed'), codex: {...hook('available'),
    path: '/home/u/.codex/hooks.json'}, cursor: {...hook('invalid'), path: '/home/u/.cursor/hooks.json'}},
  codex_config: '/home/u/.codex/config.toml', codex: 'installed', claude: 'available', cursor: 'missing'};
}

test.beforeEach(async () => {
  reset();
  await live.h.page.context().grantPermissions(['clipboard-read', 'clipboard-write'], {origin: new URL(live.h.url).origin});
  live.h.refuseWith((cmd, args) => {
    if (answers.has(cmd)) {
      const made = answers.get(cmd);
      return typeof made === 'function' ? made(args) : made;
    }
    if (cmd !== 'manage_mcp') return null;
    if (args.hook) report = {...report, hooks: {...report.hooks, [args.hook.client]: {...report.hooks[args.hook.client],
      status: args.hook.install ? 'installed' : 'available'}}};
    if (args.change) report = {...report, [args.change.client]: args.change.install ? 'installed' : 'available'};
    return {ok: true, value: report};
  });
});

async function agentsTab() {
  const {page} = live.h;
  await page.locator('.nav-link[data-page="connections"]').click();
  await page.getByRole('tab', {name: '编程助手'}).click();
  await page.locator('.agent-row[data-client="claude"]', {hasText: '已配置'}).waitFor();
  return page.locator('.agent-connections');
}

test('hook rows install, remove, show their configuration and copy the instruction', async () => {
  const {page} = live.h;
  const panel = await agentsTab();
  const row = (client) => panel.locator(`.agent-row[data-client="${client}"]`);
  assert.match(await row('codex').textContent(), /未接入/);
  assert.match(await row('cursor').textContent(), /配置不可读/);
  await row('claude').getByRole('button', {name: '移除'}).click();
  const confirmation = page.getByRole('alertdialog', {name: '移除 Claude Code 的自动提醒？'});
  await confirmation.getByRole('button', {name: '移除'}).click();
  await row('claude').getByText('已移除自动提醒。重启客户端后生效。').waitFor();
  await row('claude').getByRole('button', {name: '一键接入'}).waitFor();
  await row('codex').getByRole('button', {name: '一键接入'}).click();
  await row('codex').getByText('已接入。请重启客户端，按提示确认信任。').waitFor();
  assert.deepEqual(sent('manage_mcp').filter((c) => c.args.hook).map((c) => c.args.hook),
    [{client: 'claude', install: false}, {client: 'codex', install: true}]);

  await row('cursor').getByRole('button', {name: '查看 Cursor 的配置'}).click();
  const sheet = page.getByRole('dialog', {name: 'Cursor 自动提醒'});
  await sheet.getByText('/home/u/.cursor/hooks.json').waitFor();
  assert.deepEqual(JSON.parse(await sheet.locator('pre').textContent()), {Stop: [{command: 'tovu hook claude'}]});
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  await row('cursor').getByRole('button', {name: '复制给 AI：Cursor 的 AI 配置指令'}).click();
  await row('cursor').locator('button', {hasText: '已复制'}).waitFor();
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  assert.match(copied, /^请根据官方文档，为本机的 Cursor 配置 TOVU 的 Hooks。/);
  assert.match(copied, /"path": "\/home\/u\/\.cursor\/hooks\.json"/);

  // A failed change clears the status and shows the error line.
  answers.set('manage_mcp', {ok: false, error: 'action_failed: Action failed; inspect redacted service diagnostics'});
  await row('claude').getByRole('button', {name: '一键接入'}).click();
  await panel.getByText('无法更新配置。请重新检测，或复制指令给 AI。').waitFor();
  answers.delete('manage_mcp');
});

test('the MCP setup sheet installs, removes after asking, and offers the manual configuration', async () => {
  const {page} = live.h;
  const panel = await agentsTab();
  await panel.getByRole('button', {name: 'MCP 接入'}).click();
  const sheet = page.getByRole('dialog', {name: 'MCP 接入'});
  const line = (client) => sheet.locator(`.agent-line[data-client="${client}"]`);
  await line('codex').getByText('已配置 ✓').waitFor();
  assert.match(await line('claude').textContent(), /未配置/);
  assert.match(await line('cursor').textContent(), /未检测到客户端/);
  await line('cursor').getByRole('button', {name: '复制给 AI：Cursor 的 AI 配置指令'}).waitFor();
  // A client outside available and installed: the manual configuration.
  await sheet.getByText('手动配置').click();
  assert.deepEqual(JSON.parse(await sheet.locator('.agent-config .tab-panel:visible pre').textContent()),
    {mcpServers: {tovu: {command: '/usr/bin/tovu', args: ['mcp']}}});
  await sheet.getByRole('tab', {name: 'Codex · TOML'}).click();
  await sheet.getByText('配置预览 · /home/u/.codex/config.toml').waitFor();
  assert.equal(await sheet.locator('.agent-config .tab-panel:visible pre').textContent(),
    '[mcp_servers.tovu]\ncommand = "/usr/bin/tovu"\nargs = ["mcp"]');

  await line('claude').getByRole('button', {name: '安装到 Claude Code'}).click();
  await line('claude').getByText('已配置，重启客户端后在新对话中使用').waitFor();
  await line('codex').getByRole('button', {name: '从 Codex 移除 TOVU'}).click();
  await line('codex').getByText('从该客户端移除 TOVU？').waitFor();
  await line('codex').getByRole('button', {name: '确认移除'}).click();
  await line('codex').getByText('已移除，重启客户端后生效').waitFor();
  assert.deepEqual(sent('manage_mcp').filter((c) => c.args.change).map((c) => c.args.change),
    [{client: 'claude', install: true}, {client: 'codex', install: false}]);
  answers.set('manage_mcp', (args) => (args.change ? {ok: false, error: 'action_failed: x'} : {ok: true, value: report}));
  await line('claude').getByRole('button', {name: '从 Claude Code 移除 TOVU'}).click();
  await line('claude').getByRole('button', {name: '确认移除'}).click();
  await sheet.getByText('未能确认配置变更。请重新检测，或复制指令给 AI。').waitFor();
  answers.delete('manage_mcp');
  assert.equal(await sheet.locator('.agent-tools li').count(), 6);
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
});

test('alert preferences save at once; a history lock turns the MCP permissions off', async () => {
  const {page} = live.h;
  const panel = await agentsTab();
  await panel.getByRole('button', {name: '提醒与权限'}).click();
  const sheet = page.getByRole('dialog', {name: '提示方式与 MCP 权限'});
  const toggle = sheet.getByRole('switch', {name: '播报轮次结束'});
  const before = await toggle.getAttribute('aria-checked');
  await toggle.click();
  await sheet.getByRole('switch', {name: '播报轮次结束', checked: before !== 'true'}).waitFor();
  const saved = (await live.h.call('get_snapshot')).value.settings.agents.announce_completion;
  assert.equal(saved, before !== 'true');
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();

  live.h.answerWith((cmd, args, reply) => (cmd === 'get_snapshot' && reply.ok
    ? {ok: true, value: overlay(reply.value, {history_lock: {enabled: true}, settings: {agents: {mcp_presence: true}}})} : reply));
  await live.h.emit('tovu:changed', {resource: 'settings'});
  await panel.getByRole('button', {name: '提醒与权限'}).click();
  await sheet.getByText('已设置历史密码，MCP 仅可使用 tovu_speak。解锁桌面应用不会向其他客户端授权。').waitFor();
  const presence = sheet.getByRole('switch', {name: '查询在场和播放状态'});
  assert.equal(await presence.getAttribute('aria-checked'), 'false');
  assert.equal(await presence.isDisabled(), true);
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  await panel.getByRole('button', {name: 'MCP 接入'}).click();
  const mcp = page.getByRole('dialog', {name: 'MCP 接入'});
  await mcp.locator('.agent-tools').waitFor();
  assert.deepEqual(await mcp.locator('.agent-tools code').allTextContents(), ['tovu_speak']);
  await mcp.getByRole('button', {name: '关闭', exact: true}).click();
  live.h.answerWith(null);
  await live.h.emit('tovu:changed', {resource: 'settings'});
});

test('the test sheet runs the local caption test', async () => {
  const {page} = live.h;
  const panel = await agentsTab();
  await panel.getByRole('button', {name: '测试与诊断'}).click();
  const sheet = page.getByRole('dialog', {name: '测试与诊断'});
  await sheet.getByText('请调用 tovu_speak，内容为「已收到编程助手的测试」。').waitFor();
  answers.set('agent_control', {ok: true, value: null});
  await sheet.getByRole('button', {name: '测试桌面字幕'}).click();
  await page.waitForFunction(() => true);
  for (let i = 0; i < 100 && sent('agent_control').length === 0; i += 1) await new Promise((r) => setTimeout(r, 10));
  assert.deepEqual(sent('agent_control').at(-1).args, {change: {action: 'test'}});
  answers.delete('agent_control');
  assert.match(await sheet.locator('.agent-diagnostics').textContent(), /MCP 汇报尚未收到请求/);
  // The test action has finished (its end clears the notices shown so far)
  // before the copy shows its own.
  await sheet.locator('button[aria-busy="true"]').waitFor({state: 'detached'});
  await sheet.getByRole('button', {name: '复制指令'}).click();
  await page.getByText('已复制').first().waitFor();
  await sheet.getByRole('button', {name: '查看工作台'}).click();
  await page.locator('.nav-link[data-page="workbench"][aria-current="page"]').waitFor();
});
