// The coding-agent entries as the workbench and the agents view read them:
// client names, the event and delivery labels, the pending and recent
// lists with the client filter, the away summary and a project's name.
import {t, translateMessage} from './texts/i18n.js';
import {statusLabel} from './texts/labels.js';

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

// What became of the message an event produced.
export function deliveryLabel(entry) {
  if (!entry.job_id || !entry.status) return t('仅记录');
  const subtitles = entry.delivery_mode === 'subtitle_only';
  if (entry.status === 'completed') return subtitles ? t('已显示字幕') : t('已播放');
  if (entry.error || entry.status === 'failed') return t('投递失败，请查看播报记录');
  if (entry.status === 'playing' && subtitles) return t('正在显示字幕');
  if (entry.status === 'queued') return entry.wait_reason ? translateMessage(String(entry.wait_reason)) : t('已接收，等待投递');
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

// The short code beside a row: a report's project id, else the session.
export const agentCode = (entry) => (entry.kind === 'report' ? String(entry.project_id ?? '').slice(0, 6) : entry.session ?? '');
