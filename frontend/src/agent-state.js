// The coding-agent entries as the workbench and the agents view read them:
// client names, the event and delivery labels, the pending and recent
// lists with the client filter, the away summary and a project's name.
import {rowWait} from './inbox-list.js';
import {t} from './texts/i18n.js';
import {showsCaption, statusLabel} from './texts/labels.js';

export const STALE_MS = 900000;
export const AWAY_SUMMARY_MS = 3600000;

const CLIENTS = new Map([['claude', 'Claude Code'], ['codex', 'Codex'], ['cursor', 'Cursor'], ['gemini', 'Gemini CLI'],
  ['copilot', 'Copilot CLI'], ['open_code', 'OpenCode'], ['mcp', 'MCP'], ['tovu', 'TOVU']]);
export const clientName = (client) => CLIENTS.get(client) ?? String(client ?? '');

const KINDS = new Map([['permission', '请求授权'], ['answered', '已收到授权答复'], ['input', '请求输入'], ['started', '已开始本轮'],
  ['finished', '本轮已结束'], ['cancelled', '本轮已中止'], ['failed', '本轮出错'], ['ended', '会话已结束'], ['report', '主动汇报'],
  ['test', '本地字幕测试']]);

// The label of an event at time `now`: a request left pending for 15
// minutes asks the user to check where it stands.
export function eventLabel(entry, now) {
  if (entry.pending && entry.kind !== 'failed' && now - (entry.occurred_at ?? now) >= STALE_MS) return t('请核对当前状态');
  const label = KINDS.get(entry.kind);
  return label ? t(label) : String(entry.kind ?? '');
}

// What became of the message an event produced; a queued one says why it
// waits as its row in the queue does (`playback` the snapshot's).
export function deliveryLabel(entry, playback = null, now = Date.now()) {
  if (!entry.job_id || !entry.status) return t('仅记录');
  const subtitles = entry.delivery_mode === 'subtitle_only';
  if (entry.status === 'completed') return subtitles ? t('已显示字幕') : t('已播放');
  if (entry.error || entry.status === 'failed') return t('投递失败，请查看播报记录');
  if (showsCaption(entry)) return t('正在显示字幕');
  if (entry.status === 'queued') {
    const job = {id: entry.job_id, status: entry.status, wait_reason: entry.wait_reason, ready_at: entry.ready_at};
    return rowWait(job, playback, now) || t('已接收，等待投递');
  }
  return statusLabel(entry.status);
}

// The workbench's lists: {pending (snapshot order), recent (newest first),
// clients (of the recent entries, first appearance), shown (the recent
// entries of the chosen client, or all when it no longer appears)}.
export function workbenchLists(agents, chosenClient = null) {
  const entries = (agents ?? []).filter((entry) => entry.kind !== 'test');
  const pending = entries.filter((entry) => entry.pending);
  const recent = entries.filter((entry) => !entry.pending).sort((a, b) => (b.occurred_at ?? 0) - (a.occurred_at ?? 0));
  const clients = [...new Set(recent.map((entry) => entry.client))];
  const client = clients.includes(chosenClient) ? chosenClient : null;
  return {pending, recent, clients, client, shown: client ? recent.filter((entry) => entry.client === client) : recent};
}

// The away summary while it is less than an hour old, else null.
export function awaySummary(agentReturn, now) {
  if (!agentReturn || agentReturn.returned_at == null) return null;
  return now - agentReturn.returned_at < AWAY_SUMMARY_MS ? agentReturn : null;
}

// A project's name: its rule's alias, else the entry's project.
export function projectName(entry, settings) {
  const rule = (settings?.agents?.rules ?? []).find((r) => r.project_id === entry.project_id);
  return rule?.alias || entry.project || '';
}

// The short code beside a row: the first 6 characters of the project id,
// the same code the spoken announcement names the project by; an entry
// without one shows its session.
export const agentCode = (entry) => (entry.project_id ? String(entry.project_id).slice(0, 6) : entry.session ?? '');

// The public documentation page of each client for its hooks and its MCP
// servers, named in the copy instruction.
export const CLIENT_DOCS = {
  claude: {hook: 'https://docs.anthropic.com/en/docs/claude-code/hooks', mcp: 'https://docs.anthropic.com/en/docs/claude-code/mcp'},
  codex: {hook: 'https://github.com/openai/codex/blob/main/docs/config.md#notify',
    mcp: 'https://github.com/openai/codex/blob/main/docs/config.md#mcp_servers'},
  cursor: {hook: 'https://cursor.com/docs/agent/hooks', mcp: 'https://cursor.com/docs/context/mcp'},
};

const mcpCommand = (status) => ({command: status?.command || 'tovu', args: Array.isArray(status?.args) ? status.args : ['mcp']});

// The manual MCP configuration in `format` ('json' or 'codex').
export function mcpConfigText(format, status) {
  const {command, args} = mcpCommand(status);
  if (format === 'codex') return ['[mcp_servers.tovu]', `command = ${JSON.stringify(command)}`, `args = ${JSON.stringify(args)}`].join('\n');
  return JSON.stringify({mcpServers: {tovu: {command, args}}}, null, 2);
}

const HOOK_EVENTS = ['UserPromptSubmit', 'PermissionRequest', 'Stop', 'Interrupt', 'SessionEnd'];

// The instruction a local AI assistant gets to set up `client` by hand,
// for its hooks (`kind` 'hook') or its MCP entry ('mcp').
export function copyInstruction(client, kind, status) {
  let data;
  if (kind === 'hook') {
    const hook = status?.hooks?.[client];
    if (hook && (hook.path || hook.preview)) data = {path: hook.path, hooks: hook.preview};
    else {
      const events = client === 'cursor' ? ['stop', 'sessionEnd'] : client === 'claude'
        ? [...HOOK_EVENTS, 'StopFailure', 'Notification (elicitation_dialog, elicitation_url_dialog, agent_needs_input only)'] : HOOK_EVENTS;
      data = {command: 'tovu', args: ['hook', client], stdin: 'JSON', events};
    }
  } else {
    data = {name: 'tovu', ...mcpCommand(status)};
    if (client === 'codex' && status?.codex_config) data.path = status.codex_config;
  }
  return [
    t('请根据官方文档，为本机的 {0} 配置 TOVU 的 {1}。先检查客户端版本、实际配置位置和 TOVU 命令路径。',
      [clientName(client), kind === 'hook' ? 'Hooks' : 'MCP']),
    CLIENT_DOCS[client]?.[kind] ?? '',
    t('以下是待合并的配置数据。仅修改 TOVU 相关项，先备份，保留其他配置，避免重复注册。遇到冲突或需要额外权限时先问我。不要输出密钥、读取对话内容或自动批准操作。'),
    JSON.stringify(data, null, 2),
    t('完成后检查配置是否生效，并告诉我是否需要重启或确认信任。'),
  ].join('\n');
}

const MCP_STATES = new Map([['available', '未配置'], ['installed', '已配置'], ['manual', '已接入，保留现有设置'],
  ['custom', '已有同名配置，需合并'], ['invalid', '无法读取配置，请检查文件格式和权限'], ['launcher', '当前启动器不支持自动安装']]);

// The state line of an MCP client in the setup sheet.
export function mcpStateLine(client, {status, offered = true, readFailed = false, confirming = false, changed = null}) {
  if (confirming) return t('从该客户端移除 TOVU？');
  if (changed === 'installed') return t('已配置，重启客户端后在新对话中使用');
  if (changed === 'removed') return t('已移除，重启客户端后生效');
  if (!offered || (readFailed && !status)) return t('需手动接入');
  const state = status?.[client];
  if (state === 'missing') return client === 'cursor' ? t('未检测到客户端') : t('未检测到命令行工具');
  return MCP_STATES.has(state) ? t(MCP_STATES.get(state)) : t('检测中…');
}

// The projects of the alert rules: those of agent events (not tests or
// reports), then those of rules not yet listed; each {id, name, rule}.
export function projectList(events, rules) {
  const listed = new Map();
  for (const event of events ?? []) {
    if (event.kind === 'test' || event.kind === 'report' || !event.project_id || listed.has(event.project_id)) continue;
    listed.set(event.project_id, {id: event.project_id, name: event.project || String(event.project_id).slice(0, 6)});
  }
  for (const rule of rules ?? []) {
    if (!listed.has(rule.project_id)) listed.set(rule.project_id, {id: rule.project_id, name: rule.alias || String(rule.project_id).slice(0, 6)});
  }
  return [...listed.values()].map((project) => ({...project, rule: (rules ?? []).find((r) => r.project_id === project.id) ?? null}));
}

// The rules after saving a project's alias and route: its rule removed,
// and added again unless the alias is blank and the route `normal`.
export function rulesAfter(rules, projectId, alias, route) {
  const kept = (rules ?? []).filter((rule) => rule.project_id !== projectId);
  const trimmed = String(alias ?? '').trim();
  if (trimmed || route !== 'normal') kept.push({project_id: projectId, alias: trimmed, route});
  return kept;
}

// Whether an alias may be saved: no path separators, at most 48 characters.
export const aliasValid = (alias) => !/[/\\]/.test(alias ?? '') && [...String(alias ?? '')].length <= 48;
