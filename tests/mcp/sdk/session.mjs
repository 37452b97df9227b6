// The MCP SDK's own client as a coding agent would run it against `tovu mcp`.
//
//   node session.mjs running|stopped TOVU DATA_DIR
//
// "running": the service of DATA_DIR is up with the default preferences;
// the session grants the three tool families itself and calls every tool.
// "stopped": the service's control files are in place but nothing answers.
// Exits 0 when every check holds; a failed check is reported on stderr.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { CallToolResultSchema } from '@modelcontextprotocol/sdk/types.js';

const [mode, tovu, dataDir] = process.argv.slice(2);

// One `tovu --data-dir D ...` command and its JSON answer.
function cli(args, input) {
  const output = execFileSync(tovu, ['--data-dir', dataDir, ...args], { input, encoding: 'utf8' });
  return JSON.parse(output);
}

// The tool's result, checked against the SDK's schema; its first text as JSON.
async function call(client, name, args) {
  const result = await client.callTool({ name, arguments: args });
  CallToolResultSchema.parse(result);
  return { result, value: JSON.parse(result.content[0].text) };
}

async function names(client) {
  return (await client.listTools()).tools.map((tool) => tool.name);
}

async function session(check) {
  const errors = [];
  const client = new Client({ name: 'claude-code', version: '2.0.0' });
  client.onerror = (error) => errors.push(error);
  const transport = new StdioClientTransport({
    command: tovu,
    args: ['--data-dir', dataDir, 'mcp'],
    stderr: 'pipe',
  });
  let stderr = '';
  transport.stderr.on('data', (chunk) => (stderr += chunk));
  await client.connect(transport);
  // The child itself, to read its exit status (the SDK is pinned, so this
  // field of its transport stays where it is).
  const child = transport._process;
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  assert.deepEqual(client.getServerVersion(), { name: 'tovu-desktop', version: '0.1.0-beta.4' });
  assert.deepEqual(client.getServerCapabilities(), { tools: {} });
  assert.deepEqual(await client.ping(), {});

  await check(client);

  await client.close();
  assert.deepEqual(await exited, { code: 0, signal: null });
  assert.equal(stderr, '');
  // An answer to the initialized notification would have shown up here.
  assert.deepEqual(errors, []);
}

async function running(client) {
  assert.deepEqual(await names(client), ['tovu_speak']);

  const before = cli(['settings', 'get']);
  cli(['settings', 'update', '--params-stdin', '--expected-revision', String(before.revision),
    '--request-key', 'mcp-session-grant'],
  JSON.stringify({ patch: { agents: { mcp_reminders: true, mcp_presence: true, mcp_playback: true } } }));
  assert.deepEqual(await names(client), ['tovu_speak', 'tovu_create_reminder', 'tovu_list_reminders',
    'tovu_presence_status', 'tovu_playback_control', 'tovu_reminder_action']);

  const spoken = await call(client, 'tovu_speak', { text: '  Build finished  ', project: 'site' });
  assert.equal(spoken.result.isError, false, spoken.result.content[0].text);
  const jobId = spoken.value.job_id;
  assert.equal(typeof jobId, 'string');

  // A month ahead, written at +08:00 with microseconds that are dropped.
  const due = Date.now() + 30 * 24 * 3600 * 1000;
  const at = `${new Date(due + 8 * 3600 * 1000).toISOString().slice(0, 23)}456+08:00`;
  const reminder = { text: 'Stand up', at, idempotency_key: 'stand-up-1' };
  const created = await call(client, 'tovu_create_reminder', reminder);
  assert.equal(created.result.isError, false, created.result.content[0].text);
  const again = await call(client, 'tovu_create_reminder', reminder);
  assert.equal(again.result.isError, false, again.result.content[0].text);
  assert.equal(again.value.operation.id, created.value.operation.id);

  const listed = await call(client, 'tovu_list_reminders', {});
  assert.equal(listed.result.isError, false);
  const mine = listed.value.filter((item) => item.text === 'Stand up');
  assert.equal(mine.length, 1, listed.result.content[0].text);
  assert.deepEqual(Object.keys(mine[0]).sort(), ['id', 'ready_at', 'status', 'text']);
  assert.equal(mine[0].ready_at, due);
  const page = JSON.parse(listed.result.content[1].text);
  assert.deepEqual(Object.keys(page), ['next', 'plan_total', 'plans', 'total']);
  assert.deepEqual(listed.result.structuredContent.items, listed.value);

  const presence = await call(client, 'tovu_presence_status', {});
  assert.equal(presence.result.isError, false);
  assert.deepEqual(Object.keys(presence.value), ['caption_mode', 'counts', 'mute', 'playback', 'presence']);
  assert.equal(presence.value.mute, false);
  assert.ok(presence.value.counts.queued >= 2, presence.result.content[0].text);

  const muted = await call(client, 'tovu_playback_control', { action: 'mute' });
  assert.equal(muted.result.isError, false, muted.result.content[0].text);
  assert.equal(cli(['settings', 'get']).settings.muted, true);
  assert.equal((await call(client, 'tovu_presence_status', {})).value.mute, true);

  const handled = await call(client, 'tovu_reminder_action', { id: mine[0].id, action: 'cancel' });
  assert.equal(handled.result.isError, false, handled.result.content[0].text);
  const after = await call(client, 'tovu_list_reminders', { limit: 100 });
  assert.equal(after.value.filter((item) => item.id === mine[0].id).length, 0, after.result.content[0].text);

  for (const [name, args, message] of [
    ['tovu_create_reminder', { text: 'tea', at: 'soon' }, 'invalid at timestamp'],
    ['tovu_create_reminder', { text: 'tea' }, 'at is required'],
    ['tovu_speak', { text: '   ' }, 'text is required'],
    ['tovu_reminder_action', { id: mine[0].id, action: 'Snooze' },
      'Valid reminder id and action (snooze/handled/cancel) are required'],
    ['tovu_playback_control', { action: 'play' }, 'Unsupported playback action'],
    ['tovu_speak', { text: 'hi', idempotency_key: 'a\tb' },
      'idempotency_key must be 1-80 characters without control characters'],
  ]) {
    const refused = await call(client, name, args);
    assert.equal(refused.result.isError, true, name);
    assert.deepEqual(refused.value, { error: message });
  }

  // The spoken text waits as Claude Code's report.
  const workspace = cli(['call', 'workspace.get']);
  const report = workspace.agents.find((agent) => agent.job_id === jobId);
  assert.ok(report, JSON.stringify(workspace.agents));
  assert.equal(report.client, 'claude');
  assert.equal(report.kind, 'report');
  assert.equal(report.project, 'site');
  const job = cli(['call', 'messages.list']).items.find((item) => item.id === jobId);
  assert.ok(job);
  assert.equal(job.text, 'Build finished');
  assert.equal(job.status, 'queued');
}

async function stopped(client) {
  assert.deepEqual(await names(client), ['tovu_speak']);
  const spoken = await call(client, 'tovu_speak', { text: 'hello' });
  assert.equal(spoken.result.isError, true);
  assert.deepEqual(spoken.value, { error: 'Service is stopped or unavailable; no automatic start was attempted' });
}

try {
  await session(mode === 'running' ? running : stopped);
} catch (error) {
  process.stderr.write(`${error.stack ?? error}\n`);
  process.exit(1);
}
