// The mail review's rules, free of the page: which runs count as saved
// reviews and which is the latest, a run's status text, the planning
// dialog's range and its primary action, the record sheet's runs, and the
// result items' titles, badges, merging and body text.
import {currentLanguage, t} from './texts/i18n.js';
import {absoluteTime, sourceName} from './texts/labels.js';

export const POLL_MS = 2500;
export const MAX_RANGE_DAYS = 365;  // the end at most 365 days after the start: 366 days in all
export const CATEGORIES = [['all', '全部'], ['action', '需处理'], ['important', '重要状态'], ['low', '其他信息']];
const CATEGORY_LABEL = new Map(CATEGORIES.slice(1));

const count = (value) => (Number.isFinite(value) ? value : 0);
const RUNNING = new Set(['running', 'queued']);
export const isRunning = (run) => Boolean(run) && RUNNING.has(run.state);
export const isDone = (run) => Boolean(run) && count(run.failed) === 0 && count(run.completed) === count(run.total);

export function analysisStarted(run) {
  if (!run) return false;
  if (typeof run.analysis_started === 'boolean') return run.analysis_started;
  if ((run.attempt != null && run.attempt !== '') || run.summary_job || ['queued', 'running', 'interrupted'].includes(run.state)) return true;
  if (['completed', 'partial', 'failed', 'cancelled'].includes(run.state)) {
    return Boolean(run.model) || count(run.completed) > 0 || count(run.failed) > 0;
  }
  return false;
}

const updated = (run) => Number(run.updated_at ?? run.created_at ?? 0);

// The run the toolbar shows: running or queued first, then the latest
// update, then the greater id; only runs whose analysis started.
export function latestRun(runs) {
  const started = (runs ?? []).filter(analysisStarted);
  started.sort((a, b) => (isRunning(b) - isRunning(a)) || (updated(b) - updated(a)) || String(b.id).localeCompare(String(a.id)));
  return started[0] ?? null;
}

const SUMMARY = {completed: '{0}已播报', playing: '{0}播报中', queued: '{0}已加入待播', synthesizing: '{0}已加入待播',
  paused: '{0}已加入待播', pending_summary: '{0}已加入待播', failed: '播报失败', cancelled: '汇总已取消', skipped: '汇总已跳过',
  expired: '汇总已过期', cleared: '汇总已清理', filtered: '无需播报'};
const STATE = {completed: '结果就绪', partial: '部分失败', failed: '分析失败', cancelled: '已取消', interrupted: '已中断', ready: '待分析'};

export function runStatus(run) {
  if (run.state === 'ready' && analysisStarted(run)) return count(run.failed) > 0 ? t('待重试') : t('已有分析记录');
  if (isRunning(run)) {
    return `${run.state === 'queued' ? t('排队中') : t('分析中')} ${count(run.completed) + count(run.failed)}/${count(run.total)}`;
  }
  const prefix = count(run.failed) > 0 ? t('部分完成 · ') : '';
  if (run.summary_status) {
    const key = SUMMARY[run.summary_status];
    return prefix + (key ? t(key, [t('汇总')]) : t('已有汇总'));
  }
  return prefix + (STATE[run.state] ? t(STATE[run.state]) : String(run.state ?? ''));
}

// Day arithmetic on local "yyyy-MM-dd" dates (the calendar's form; the
// calendar module itself needs the page).
const pad = (n) => String(n).padStart(2, '0');
export const dayText = (date) => `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
export function addDays(day, days) {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(day ?? ''));
  if (!match) return day;
  return dayText(new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]) + days));
}

export const presetRange = (days, today) => ({from: addDays(today, -(days - 1)), through: today});

// The dialog's starting values: the draft's, else the first mailbox and
// the last 7 days.
export function planDefaults(draft, sources, today) {
  const ids = (sources ?? []).map((source) => source.id);
  const source = draft?.source && ids.includes(draft.source) ? draft.source : ids[0] ?? '';
  if (draft?.from && draft?.through) {
    return {source, preset: draft.preset ?? 'custom', from: draft.from, through: draft.through,
      selected: draft.selected ?? null, planned: draft.planned ?? null};
  }
  return {source, preset: '7', ...presetRange(7, today), selected: null, planned: null};
}

// The end picker's bounds for a start.
export const endBounds = (from, today) => {
  const last = addDays(from, MAX_RANGE_DAYS);
  return {min: from, max: last < today ? last : today};
};

// A new start: an end before it, or more than 365 days after it, moves to it.
export function pickStart(from, through) {
  return {from, through: through < from || through > addDays(from, MAX_RANGE_DAYS) ? from : through};
}

// The dialog's run: the chosen one (from the loaded runs, else the planned
// one) when it covers the dialog's mailbox and range.
export function currentRun(plan, runs) {
  if (!plan.selected) return null;
  const run = (runs ?? []).find((r) => r.id === plan.selected) ?? (plan.planned?.id === plan.selected ? plan.planned : null);
  if (!run || run.source_id !== plan.source || run.from !== plan.from || run.through !== plan.through) return null;
  return run;
}

// Whether the dialog says how the run stands: one it started, or one that
// was cancelled, until a summary of it says more.
export const showsRunState = (run, launched) =>
  Boolean(run) && !run.summary_job && (launched?.id === run.id || run.state === 'cancelled');

// The dialog's status line for a run: its counts add up to the range's
// mails, those not tried yet named too.
export function planStatus(run, reused) {
  if (reused && isDone(run)) return t('没有新增邮件，已复用上次结果');
  if (count(run.total) === 0) return t('这个范围内没有邮件。');
  const untried = Math.max(0, count(run.total) - count(run.completed) - count(run.failed));
  const retry = count(run.failed) > 0 ? t(' · {0} 封待重试', [count(run.failed)]) : '';
  const rest = untried > 0 ? t(' · {0} 封尚未尝试', [untried]) : '';
  return t('{0} 封邮件 · {1} 封已有结果{2}', [count(run.total), count(run.completed), retry + rest]);
}

// What a retry did, once the attempt it started has ended: `before` is the
// run as it stood when the retry was asked for. A retry is a start of the
// unfinished items that the service took as a later start of the run
// (`retry`); empty while it goes on, for a first start and for a cancelled
// run, whose status says so.
export function retryOutcome(run, before) {
  if (!before || run.id !== before.id || count(before.failed) === 0 || run.retry !== true) return '';
  if (isRunning(run) || run.attempt === before.attempt || run.state === 'cancelled') return '';
  const gained = Math.max(0, count(run.completed) - count(before.completed));
  return t('重试结束 · 新增结果 {0} 封 · 仍失败 {1} 封', [gained, count(run.failed)]);
}

// The dialog's primary button: {action, label, disabled, hint (the
// configuration hint beside it)}. Actions: plan, details, enqueue, reuse, start.
export function primaryAction(run, reused, ready) {
  if (!run) return {action: 'plan', label: t('检查范围')};
  if (isRunning(run)) return {action: 'details', label: t('查看进度')};
  if (run.can_summarize && !run.summary_job) return {action: 'enqueue', label: t('复用结果并加入待播')};
  const started = analysisStarted(run);
  if (isDone(run) && count(run.total) > 0 && !started) return {action: 'reuse', label: t('复用已有结果')};
  if (isDone(run)) {
    return {action: 'details', label: reused ? t('查看已有结果') : t('查看结果'), disabled: count(run.total) === 0 || !started};
  }
  if (ready) return {action: 'start', label: count(run.failed) > 0 ? t('重试未完成项') : t('开始 AI 分析')};
  return {action: 'start', label: t('开始 AI 分析'), disabled: true, hint: true};
}

const MISSING = {service: '有效服务地址', model: '模型', key: '可用密钥'};
export const missingText = (missing) =>
  t('缺少：') + (missing ?? []).map((item) => t(MISSING[item] ?? '摘要配置')).join(currentLanguage() === 'en' ? ', ' : '、') + t('。配置后可继续当前回顾。');

// The record sheet's runs: those whose analysis started, the opened run
// first when it is not among them.
export function recordRuns(runs, opened) {
  const started = (runs ?? []).filter(analysisStarted);
  if (opened && analysisStarted(opened)
    && !started.some((run) => run.id === opened.id || (opened.scope_id && run.scope_id === opened.scope_id))) {
    return [opened, ...started];
  }
  return started;
}

export const runLabel = (run) => t('{0} · {1}—{2} · {3} 封 · {4}',
  [sourceName(run.source_name), run.from ?? '', run.through ?? '', count(run.total), absoluteTime(run.created_at)]);

// The record sheet's line under the choice.
export function recordLine(run) {
  let line = `${runStatus(run)} ${t('· 已处理 {0}/{1} 封', [count(run.completed) + count(run.failed), count(run.total)])}`;
  if (count(run.failed) > 0) line += t(' · {0} 封失败', [count(run.failed)]);
  return line;
}

export const showsSummaryLink = (run) => Boolean(run.summary_job) && !['cleared', 'filtered'].includes(run.summary_status);

// Items merged by key; an item reloaded as loaded keeps a body already fetched.
export function mergeItems(items, page) {
  const merged = [...items];
  const at = new Map(merged.map((item, index) => [item.key, index]));
  for (const item of page ?? []) {
    if (!at.has(item.key)) {
      at.set(item.key, merged.length);
      merged.push(item);
      continue;
    }
    const known = merged[at.get(item.key)];
    const body = known.message?.body;
    merged[at.get(item.key)] = item.body_state === 'loaded' && body != null && item.message?.body == null
      ? {...item, message: {...known.message, ...(item.header ?? {}), ...(item.message ?? {}), body}} : item;
  }
  return merged;
}

const mailOf = (item) => item.message ?? item.header ?? null;

export function itemTitle(item) {
  const mail = mailOf(item);
  if (mail) return item.analysis?.presentation?.title || String(mail.subject ?? '').trim() || t('无主题');
  if (item.body_state === 'missing' || item.state === 'missing') return t('邮件已从服务器移除');
  if (item.body_state === 'expired' || item.state === 'expired') return t('标题已按保留规则清理');
  if (item.state === 'unreadable') return t('标题无法读取');
  return t('标题暂不可读');
}

export function itemBadge(item) {
  if (item.state === 'working') return t('分析中');
  if (item.analysis) {
    return item.analysis.purpose?.kind === 'verification_code' ? t('历史验证码') : t(CATEGORY_LABEL.get(item.analysis.category) ?? '其他信息');
  }
  if (item.state === 'expired') return t('内容已清理');
  if (item.state === 'failed') return t('待重试');
  if (item.state === 'unreadable') return t('无法读取');
  return t('待分析');
}

// A field of an item's analysis: the service keeps the summary, reason,
// evidence and deadline beside the presentation (title, sender, body);
// a presentation's own value comes first.
export function analysisText(item, key) {
  const analysis = item.analysis ?? {};
  const value = analysis.presentation?.[key] || analysis[key];
  return typeof value === 'string' ? value : '';
}

export const itemSender = (item) => item.analysis?.presentation?.sender || mailOf(item)?.from || t('发件人未提供');

// Whether opening the original fetches the body.
export const bodyNeedsLoad = (item) => !item.message || ['expired', 'failed', 'not_loaded'].includes(item.body_state ?? 'not_loaded');

// A body for reading: CR LF and CR become LF, blank lines empty, leading
// empty lines dropped, runs of empty lines one, a final empty line dropped.
export function normaliseBody(text) {
  const lines = String(text ?? '').replace(/\r\n?/g, '\n').split('\n').map((line) => (line.trim() === '' ? '' : line));
  const kept = [];
  for (const line of lines) {
    if (line === '' && (kept.length === 0 || kept.at(-1) === '')) continue;
    kept.push(line);
  }
  if (kept.at(-1) === '') kept.pop();
  return kept.join('\n');
}
