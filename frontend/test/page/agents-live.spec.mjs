// The agents tab on the real agent tool setup: page_host's manage_mcp works
// on a folder laid out as an installed package and an account's home (the
// user's own Claude Code settings with a hook of theirs, a Cursor server
// file with a server of theirs, Cursor in the home's Applications), and
// agent_control on the live service. The page registers `tovu mcp` with
// Cursor and installs the Claude Code hooks, the next refresh reports both
// installed, removing them leaves the files byte for byte as they were
// apart from the backups, and the test action makes a test announcement.
import {after, test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {livePage, until} from './harness.mjs';

const root = mkdtempSync(join(tmpdir(), 'tv-agents-'));
const home = join(root, 'home');
const tool = join(root, 'TOVU.app/Contents/MacOS/tovu');
const put = (path, bytes, mode = 0o644) => {
  mkdirSync(dirname(path), {recursive: true});
  writeFileSync(path, bytes, {mode});
};
// The JSON writing form the setup rewrites files in: keys sorted, two
// spaces, no final line break; a file already in it comes back unchanged.
const sorted = (value) => {
  if (Array.isArray(value)) return value.map(sorted);
  if (value === null || typeof value !== 'object') return value;
  return Object.fromEntries(Object.keys(value).sort().map((key) => [key, sorted(value[key])]));
};
const writingForm = (value) => JSON.stringify(sorted(value), null, 2);
const userHook = {hooks: [{command: '/usr/local/bin/notify-done', type: 'command'}]};
const settingsBytes = writingForm({env: {EDITOR: 'vim'}, hooks: {Stop: [userHook]}, model: 'opus',
  permissions: {allow: ['Bash(ls:*)'], deny: []}});
const serversBytes = writingForm({mcpServers: {memory: {args: ['-y', 'server-memory'], command: 'npx'}}});
const settingsFile = join(home, '.claude/settings.json');
const serversFile = join(home, '.cursor/mcp.json');
put(tool, '#!/bin/sh\nexit 0\n', 0o755);
mkdirSync(join(root, 'bin'));
mkdirSync(join(home, 'Applications/Cursor.app'), {recursive: true});
put(settingsFile, settingsBytes);
put(serversFile, serversBytes);
after(() => rmSync(root, {recursive: true, force: true}));

const live = livePage({host: ['--agent-home', root]});
const read = (path) => readFileSync(path, 'utf8');
const sentSince = (from, cmd) => live.h.calls.slice(from).filter((c) => c.cmd === cmd && c.reply);

async function agentsTab() {
  const {page} = live.h;
  await page.locator('.nav-link[data-page="connections"]').click();
  await page.getByRole('tab', {name: '编程助手'}).click();
  const panel = page.locator('.agent-connections');
  await panel.locator('.agent-row[data-client="claude"]').getByText(/未接入|已配置/).waitFor();
  return panel;
}

test('the setup registers Cursor and installs the Claude Code hooks, and removing both restores the files', async () => {
  const {page} = live.h;
  const panel = await agentsTab();
  const row = (client) => panel.locator(`.agent-row[data-client="${client}"]`);
  await row('claude').getByText('未接入').waitFor();
  await panel.getByRole('button', {name: 'MCP 接入'}).click();
  const sheet = page.getByRole('dialog', {name: 'MCP 接入'});
  const line = (client) => sheet.locator(`.agent-line[data-client="${client}"]`);
  await line('cursor').getByRole('button', {name: '安装到 Cursor'}).click();
  await line('cursor').getByText('已配置，重启客户端后在新对话中使用').waitFor();
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  await row('claude').getByRole('button', {name: '一键接入'}).click();
  await row('claude').getByText('已接入。请重启客户端，按提示确认信任。').waitFor();

  // What the two changes wrote: Cursor's server beside the user's, and the
  // report's preview entry after the user's own handlers in every event.
  const servers = JSON.parse(read(serversFile));
  assert.deepEqual(servers.mcpServers, {...JSON.parse(serversBytes).mcpServers, tovu: {args: ['mcp'], command: tool}});
  const installedBytes = read(settingsFile);
  const settings = JSON.parse(installedBytes);
  const {hooks: userHooks, ...userSettings} = JSON.parse(settingsBytes);
  assert.deepEqual({...settings, hooks: undefined}, {...userSettings, hooks: undefined});

  // The next refresh reports both installed.
  const from = live.h.calls.length;
  await panel.getByRole('button', {name: '重新检测'}).click();
  await until(() => sentSince(from, 'manage_mcp').length > 0);
  const [refresh] = sentSince(from, 'manage_mcp');
  assert.deepEqual(refresh.args, {});
  assert.equal(refresh.reply.value.cursor, 'installed');
  const claude = refresh.reply.value.hooks.claude;
  assert.equal(claude.status, 'installed');
  assert.equal(claude.path, settingsFile);
  assert.deepEqual(Object.keys(settings.hooks).sort(), [...claude.events].sort());
  for (const event of claude.events) {
    const mine = event === 'Stop' ? [userHook] : [];
    assert.deepEqual(settings.hooks[event], [...mine, ...claude.preview[event]], event);
  }
  assert.deepEqual(userHooks, {Stop: [userHook]});
  await row('claude').getByText('已配置').waitFor();
  await panel.getByRole('button', {name: 'MCP 接入'}).click();
  await line('cursor').getByText('已配置 ✓').waitFor();

  // Removing both.
  await line('cursor').getByRole('button', {name: '从 Cursor 移除 TOVU'}).click();
  await line('cursor').getByRole('button', {name: '确认移除'}).click();
  await line('cursor').getByText('已移除，重启客户端后生效').waitFor();
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  await row('claude').getByRole('button', {name: '移除'}).click();
  await page.getByRole('alertdialog', {name: '移除 Claude Code 的自动提醒？'}).getByRole('button', {name: '移除'}).click();
  await row('claude').getByText('已移除自动提醒。重启客户端后生效。').waitFor();
  await row('claude').getByRole('button', {name: '一键接入'}).waitFor();

  // The files as they were, private now; beside the settings one backup per
  // change, each holding the bytes it replaced; none for Cursor's file.
  assert.equal(read(settingsFile), settingsBytes);
  assert.equal(read(serversFile), serversBytes);
  for (const file of [settingsFile, serversFile]) assert.equal(statSync(file).mode & 0o777, 0o600, file);
  assert.deepEqual(readdirSync(join(home, '.cursor')), ['mcp.json']);
  const backups = readdirSync(join(home, '.claude')).filter((name) => name !== 'settings.json');
  assert.equal(backups.length, 2);
  for (const name of backups) assert.match(name, /^\.tovu-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\.bak$/);
  assert.deepEqual(backups.map((name) => read(join(home, '.claude', name))).sort(), [installedBytes, settingsBytes].sort());
});

test('the test action makes a test announcement the service lists', async () => {
  const {page} = live.h;
  const panel = await agentsTab();
  await panel.getByRole('button', {name: '测试与诊断'}).click();
  const sheet = page.getByRole('dialog', {name: '测试与诊断'});
  await sheet.getByText('尚未测试').waitFor();
  const from = live.h.calls.length;
  await sheet.getByRole('button', {name: '测试桌面字幕'}).click();
  await until(() => sentSince(from, 'agent_control').length > 0);
  const [made] = sentSince(from, 'agent_control');
  assert.deepEqual(made.args, {change: {action: 'test'}});
  assert.equal(made.reply.ok, true);
  const jobId = made.reply.value.job_id;
  assert.match(jobId, /^[0-9a-f-]{36}$/);
  let entry;
  await until(async () => {
    const snapshot = await live.h.call('get_snapshot');
    entry = snapshot.value.agent_checks.find((e) => e.job_id === jobId);
    return entry !== undefined;
  });
  assert.equal(entry.kind, 'test');
  assert.equal(entry.client, 'tovu');
  await until(async () => !(await sheet.locator('.agent-diagnostics').textContent()).includes('尚未测试'));
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
});
