// The coding-agent entries: labels at a given time, delivery, the
// workbench's lists and client filter, the away summary and names.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {agentCode, awaySummary, clientName, deliveryLabel, eventLabel, projectName, workbenchLists} from '../../src/agent-state.js';
import {setLanguage} from '../../src/texts/i18n.js';

const NOW = 1_800_000_000_000;

test('a pending request reads as stale after 15 minutes, a failure never', () => {
  const cases = [
    [{kind: 'permission', pending: true, occurred_at: NOW - 899_999}, '请求授权'],
    [{kind: 'permission', pending: true, occurred_at: NOW - 900_000}, '请核对当前状态'],
    [{kind: 'input', pending: true, occurred_at: NOW - 3_600_000}, '请核对当前状态'],
    [{kind: 'failed', pending: true, occurred_at: NOW - 3_600_000}, '本轮出错'],
    [{kind: 'permission', pending: false, occurred_at: NOW - 3_600_000}, '请求授权'],
    [{kind: 'report', occurred_at: NOW}, '主动汇报'],
    [{kind: 'test', occurred_at: NOW}, '本地字幕测试'],
  ];
  for (const [entry, label] of cases) assert.equal(eventLabel(entry, NOW), label, JSON.stringify(entry));
});

test('the delivery label', () => {
  const cases = [
    [{}, '仅记录'], [{job_id: 'j'}, '仅记录'],
    [{job_id: 'j', status: 'completed'}, '已播放'], [{job_id: 'j', status: 'completed', delivery_mode: 'subtitle_only'}, '已显示字幕'],
    [{job_id: 'j', status: 'queued', error: 'x'}, '投递失败，请查看播报记录'], [{job_id: 'j', status: 'failed'}, '投递失败，请查看播报记录'],
    [{job_id: 'j', status: 'playing', delivery_mode: 'subtitle_only'}, '正在显示字幕'],
    [{job_id: 'j', status: 'queued'}, '已接收，等待投递'], [{job_id: 'j', status: 'queued', wait_reason: '勿扰中'}, '勿扰中'],
    [{job_id: 'j', status: 'playing'}, '播放中'],
  ];
  for (const [entry, label] of cases) assert.equal(deliveryLabel(entry), label, JSON.stringify(entry));
});

// A queued request says why it waits as its row in the queue does.
test('a queued request names what it waits for', () => {
  const approval = {kind: 'permission', pending: true, job_id: 'approval', status: 'queued', ready_at: NOW - 10};
  const cases = [
    [approval, {job_id: 'other', status: 'playing'}, '等当前播报结束后播报', 'Plays after the current item'],
    [approval, {job_id: 'other', status: 'paused'}, '等当前播报结束后播报', 'Plays after the current item'],
    [{...approval, ready_at: NOW + 1500}, {job_id: null, status: 'idle'}, '稍后播报', 'Plays in a moment'],
    [approval, {job_id: null, status: 'idle'}, '已接收，等待投递', 'Received, waiting for delivery'],
    [approval, {job_id: 'approval', status: 'playing'}, '已接收，等待投递', 'Received, waiting for delivery'],
    [{...approval, wait_reason: 'paused'}, {job_id: 'other', status: 'playing'}, '自动播报已暂停', 'Automatic speech is paused'],
    [{...approval, status: 'playing'}, {job_id: 'other', status: 'playing'}, '播放中', 'Playing'],
  ];
  try {
    for (const [entry, playback, zh, en] of cases) {
      setLanguage('zh');
      assert.equal(deliveryLabel(entry, playback, NOW), zh, JSON.stringify([entry, playback]));
      setLanguage('en');
      assert.equal(deliveryLabel(entry, playback, NOW), en, JSON.stringify([entry, playback]));
    }
  } finally {
    setLanguage('zh');
  }
});

test('the workbench lists and the client filter', () => {
  const agents = [
    {id: 'p2', pending: true, occurred_at: 5, client: 'codex'}, {id: 'p1', pending: true, occurred_at: 9, client: 'claude'},
    {id: 'old', occurred_at: 1, client: 'claude'}, {id: 'new', occurred_at: 8, client: 'codex'},
    {id: 'mid', occurred_at: 4, client: 'claude'}, {id: 't', kind: 'test', occurred_at: 10, client: 'tovu'},
  ];
  const ids = (list) => list.map((entry) => entry.id);
  const all = workbenchLists(agents);
  assert.deepEqual([ids(all.pending), ids(all.recent), all.clients, ids(all.shown)],
    [['p2', 'p1'], ['new', 'mid', 'old'], ['codex', 'claude'], ['new', 'mid', 'old']]);
  assert.deepEqual(ids(workbenchLists(agents, 'claude').shown), ['mid', 'old']);
  // A chosen client that no longer appears shows every client again.
  const gone = workbenchLists(agents.filter((entry) => entry.client !== 'claude' || entry.pending), 'claude');
  assert.deepEqual([gone.client, ids(gone.shown)], [null, ['new']]);
});

test('the away summary lasts an hour; names and codes', () => {
  assert.deepEqual(awaySummary({returned_at: NOW - 3_599_999, total: 2}, NOW), {returned_at: NOW - 3_599_999, total: 2});
  assert.equal(awaySummary({returned_at: NOW - 3_600_000, total: 2}, NOW), null);
  assert.equal(awaySummary(null, NOW), null);
  const settings = {agents: {rules: [{project_id: 'abcdef123', alias: '前端'}, {project_id: 'x', alias: ''}]}};
  assert.equal(projectName({project_id: 'abcdef123', project: 'web'}, settings), '前端');
  assert.equal(projectName({project_id: 'x', project: 'tools'}, settings), 'tools');
  assert.equal(agentCode({kind: 'report', project_id: 'abcdef123', session: 's1'}), 'abcdef');
  // A signal shows the project code its spoken announcement names, not the session.
  assert.equal(agentCode({kind: 'finished', project_id: 'abcdef123', session: 's1'}), 'abcdef');
  assert.equal(agentCode({kind: 'finished', project_id: '', session: 's1'}), 's1');
  assert.deepEqual(['claude', 'open_code', 'other'].map(clientName), ['Claude Code', 'OpenCode', 'other']);
});

test('the manual MCP configuration and the copy instruction', async () => {
  const {copyInstruction, mcpConfigText} = await import('../../src/agent-state.js');
  assert.equal(mcpConfigText('json', null), JSON.stringify({mcpServers: {tovu: {command: 'tovu', args: ['mcp']}}}, null, 2));
  assert.equal(mcpConfigText('codex', {command: '/opt/tovu/bin/tovu', args: ['mcp', '--quiet']}),
    '[mcp_servers.tovu]\ncommand = "/opt/tovu/bin/tovu"\nargs = ["mcp","--quiet"]');
  const parts = (text) => text.split('\n');
  const hookless = copyInstruction('cursor', 'hook', null);
  assert.match(parts(hookless)[0], /为本机的 Cursor 配置 TOVU 的 Hooks/);
  assert.match(parts(hookless)[1], /^https:\/\//);
  const data = (text) => JSON.parse(text.split('\n').slice(3, -1).join('\n'));
  assert.deepEqual(data(hookless), {command: 'tovu', args: ['hook', 'cursor'], stdin: 'JSON', events: ['stop', 'sessionEnd']});
  assert.deepEqual(data(copyInstruction('claude', 'hook', null)).events.slice(-2),
    ['StopFailure', 'Notification (elicitation_dialog, elicitation_url_dialog, agent_needs_input only)']);
  assert.deepEqual(data(copyInstruction('codex', 'hook', {hooks: {codex: {path: '/h/.codex/hooks.json', preview: {Stop: []}}}})),
    {path: '/h/.codex/hooks.json', hooks: {Stop: []}});
  assert.deepEqual(data(copyInstruction('codex', 'mcp', {command: 'tovu', args: ['mcp'], codex_config: '/h/.codex/config.toml'})),
    {name: 'tovu', command: 'tovu', args: ['mcp'], path: '/h/.codex/config.toml'});
  assert.deepEqual(data(copyInstruction('claude', 'mcp', {codex_config: '/h/.codex/config.toml'})), {name: 'tovu', command: 'tovu', args: ['mcp']});
});

test('MCP client state lines', async () => {
  const {mcpStateLine} = await import('../../src/agent-state.js');
  const status = {codex: 'installed', claude: 'missing', cursor: 'missing'};
  const cases = [
    ['codex', {status}, '已配置'],
    ['claude', {status}, '未检测到命令行工具'],
    ['cursor', {status}, '未检测到客户端'],
    ['codex', {status, confirming: true}, '从该客户端移除 TOVU？'],
    ['codex', {status, changed: 'removed'}, '已移除，重启客户端后生效'],
    ['codex', {status, changed: 'installed'}, '已配置，重启客户端后在新对话中使用'],
    ['codex', {status: null, readFailed: true}, '需手动接入'],
    ['codex', {status, offered: false}, '需手动接入'],
    ['codex', {status: null}, '检测中…'],
    ['codex', {status: {codex: 'launcher'}}, '当前启动器不支持自动安装'],
  ];
  for (const [client, state, expected] of cases) assert.equal(mcpStateLine(client, state), expected, JSON.stringify(state));
});

test('project rules: listing, saving and the alias check', async () => {
  const {aliasValid, projectList, rulesAfter} = await import('../../src/agent-state.js');
  const events = [{kind: 'finished', project_id: 'p1abcdefgh', project: 'api'}, {kind: 'report', project_id: 'p9', project: 'r'},
    {kind: 'permission', project_id: 'p1abcdefgh', project: 'api'}, {kind: 'test', project_id: 'p8'}];
  const rules = [{project_id: 'p1abcdefgh', alias: '接口', route: 'quiet'}, {project_id: 'p2zyxwvuts', alias: '', route: 'captions'}];
  assert.deepEqual(projectList(events, rules).map((p) => [p.id, p.name, p.rule?.route ?? null]),
    [['p1abcdefgh', 'api', 'quiet'], ['p2zyxwvuts', 'p2zyxw', 'captions']]);
  assert.deepEqual(rulesAfter(rules, 'p1abcdefgh', '  ', 'normal'), [rules[1]]);  // an empty rule is removed, not stored
  assert.deepEqual(rulesAfter(rules, 'p1abcdefgh', ' 新名 ', 'normal').at(-1), {project_id: 'p1abcdefgh', alias: '新名', route: 'normal'});
  assert.deepEqual(rulesAfter([], 'p3', '', 'permissions'), [{project_id: 'p3', alias: '', route: 'permissions'}]);
  for (const [alias, valid] of [['短名', true], ['a/b', false], ['a\\b', false], ['x'.repeat(48), true], ['x'.repeat(49), false]]) {
    assert.equal(aliasValid(alias), valid, alias);
  }
});
