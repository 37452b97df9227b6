// Reminder plans as the view shows them (a schedule is {kind: once | daily
// | interval} with its fields beside the kind) and the form that edits them:
// schedule labels, the tabs, pending states, paging, the editor's starting
// values and the batch built from the form with its checks in order.
import {localInputValue} from '../frame-state.js';
import {absoluteTime} from '../texts/labels.js';
import {t} from '../texts/i18n.js';

export const PAGE_SIZE = 50;
export const MAX_TIMES = 24;
export const DEFAULT_ZONE = 'Asia/Shanghai';
const ENDED_STATUSES = new Set(['cancelled', 'skipped', 'expired']);

export function systemZone() {
  try { return Intl.DateTimeFormat().resolvedOptions().timeZone || DEFAULT_ZONE; } catch { return DEFAULT_ZONE; }
}

export function intervalLabel(minutes) {
  if (minutes % 1440 === 0) return t('每 {0} 天', [minutes / 1440]);
  if (minutes % 60 === 0) return t('每 {0} 小时', [minutes / 60]);
  return t('每 {0} 分钟', [minutes]);
}

export function scheduleLabel(schedule, zone = systemZone()) {
  if (schedule?.kind === 'daily') {
    const {times = [], timezone} = schedule;
    return timezone && timezone !== zone ? t('每天 {0}（{1}）', [times.join(' · '), timezone]) : t('每天 {0}', [times.join(' · ')]);
  }
  if (schedule?.kind === 'interval') return intervalLabel(schedule.every_minutes);
  return t('单次提醒');
}

const repeating = (schedule) => schedule?.kind === 'daily' || schedule?.kind === 'interval';

export const activePlans = (plans) => plans.filter((p) => !p.cancelled && p.next_at != null);
export const endedPlans = (plans) => plans.filter((p) => p.cancelled || p.next_at == null);
export const pendingItems = (items) => items.filter((r) => !r.handled && !r.deleted && !ENDED_STATUSES.has(r.status));

// The pending answer in one form: {items, total, next}.
export function pendingPage(answer) {
  if (Array.isArray(answer)) return {items: answer, total: null, next: null};
  return {items: answer?.items ?? [], total: Number.isFinite(answer?.total) ? answer.total : null, next: answer?.next ?? null};
}

// The offset to fetch again when a page beyond the first came back empty,
// else null.
export function fallbackOffset(offset, page) {
  if (offset === 0 || page.items.length > 0) return null;
  const last = Math.max(0, (Math.ceil((page.total ?? 0) / PAGE_SIZE) - 1) * PAGE_SIZE);
  return last === offset ? null : last;
}


// A plan row's second line (label parts) and its next column.
export function planDetail(plan) {
  let line = scheduleLabel(plan.schedule);
  if (plan.end?.count) line += ' · ' + t('已安排 {0} / {1} 次', [plan.emitted ?? 0, plan.end.count]);
  else if (repeating(plan.schedule) && !plan.end?.until) line += ' · ' + t('持续重复');
  return line;
}
export function planNext(plan) {
  if (plan.cancelled) return t('已取消');
  if (plan.next_at == null) return t('已安排完');
  if (plan.paused) return t('恢复后继续安排');
  return `${t('下次提醒')} ${absoluteTime(plan.next_at)}`;
}

// A pending reminder's state against the time of the last load.
export function pendingState(item, loadedAt) {
  if (item.status === 'completed') return t('已播报，待完成');
  const ready = item.ready_at == null ? null : new Date(item.ready_at).getTime();
  if (ready !== null && ready > loadedAt) return t('等待至 {0}', [absoluteTime(ready)]);
  return item.wait_reason ? t(item.wait_reason) : t('等待播报');
}

function intervalParts(minutes) {
  if (minutes % 1440 === 0) return {value: minutes / 1440, unit: 1440};
  if (minutes % 60 === 0) return {value: minutes / 60, unit: 60};
  return {value: minutes, unit: 1};
}

function endOfDayInAWeek(now) {
  const d = new Date(now + 7 * 86400000);
  d.setHours(23, 59, 0, 0);
  return localInputValue(d.getTime());
}

// The form's starting values for `plan` (null for a new one).
export function startingForm(plan, now = Date.now(), zone = systemZone()) {
  const schedule = plan?.schedule ?? {};
  const kind = schedule.kind === 'daily' || schedule.kind === 'interval' ? schedule.kind : 'once';
  let start;
  if (kind === 'daily') start = `${schedule.starts_on}T09:00`;
  else if (schedule.at || schedule.start_at) start = localInputValue(new Date(schedule.at ?? schedule.start_at).getTime());
  else start = localInputValue(now + 30 * 60000);
  const {value, unit} = intervalParts(kind === 'interval' ? schedule.every_minutes : 120);
  const end = plan?.end ?? {};
  let endMode = 'never';
  if (end.count && end.until) endMode = 'both';
  else if (end.count) endMode = 'count';
  else if (end.until) endMode = 'until';
  return {
    timezone: kind === 'daily' ? schedule.timezone : zone,
    title: plan?.title ?? '',
    text: plan && plan.text !== plan.title ? plan.text ?? '' : '',
    kind, start,
    times: kind === 'daily' ? [...schedule.times] : ['09:00'],
    every: String(value), unit,
    endMode,
    count: String(end.count ?? 7),
    until: end.until ? localInputValue(new Date(end.until).getTime()) : endOfDayInAWeek(now),
  };
}

const wholeAtLeastOne = (text) => /^\s*\d+\s*$/.test(String(text)) && Number(text) >= 1;

// A local "yyyy-MM-ddTHH:mm" as ISO-8601 UTC, or null.
export function localToIso(value) {
  if (!/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}$/.test(String(value ?? ''))) return null;
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? null : date.toISOString();
}

// The batch of the form, or {error} with the first failed check's text.
export function buildBatch(form, batchId, editing = null) {
  const repeats = form.kind !== 'once';
  const counted = repeats && (form.endMode === 'count' || form.endMode === 'both');
  if (form.kind === 'interval' && !wholeAtLeastOne(form.every)) return {error: '请输入大于 0 的整数间隔'};
  if (counted && !wholeAtLeastOne(form.count)) return {error: '总次数必须为大于 0 的整数'};
  if (editing && counted && Number(form.count) <= (editing.emitted ?? 0)) {
    return {error: t('总次数必须大于已安排的 {0} 次', [editing.emitted ?? 0])};
  }
  if (form.kind === 'daily' && !/^\d{4}-\d{2}-\d{2}/.test(form.start ?? '')) return {error: '请填写有效的开始日期'};
  let schedule;
  if (form.kind === 'daily') {
    schedule = {kind: 'daily', timezone: form.timezone, starts_on: form.start.slice(0, 10), times: [...form.times]};
  } else if (form.kind === 'interval') {
    const startAt = localToIso(form.start);
    if (!startAt) return {error: '请填写有效的开始时间'};
    schedule = {kind: 'interval', start_at: startAt, every_minutes: Number(form.every) * form.unit};
  } else {
    const at = localToIso(form.start);
    if (!at) return {error: '请填写有效的提醒时间'};
    schedule = {kind: 'once', at};
  }
  let end;
  if (repeats && form.endMode !== 'never') {
    end = {};
    if (counted) end.count = Number(form.count);
    if (form.endMode === 'until' || form.endMode === 'both') {
      const until = localToIso(form.until);
      if (!until) return {error: '请填写有效的结束时间'};
      end.until = until;
    }
  }
  const title = form.title.trim();
  const plan = {key: editing?.key ?? 'manual', title, text: form.text.trim() || title, schedule};
  if (end) plan.end = end;
  return {batch: {version: 1, batch_id: batchId, plans: [plan]}};
}

// The preview entry's end line.
export function previewEnd(plan) {
  if (plan.end?.count) return t('共 {0} 次提醒', [plan.end.count]);
  if (plan.end?.until) return t('结束于 {0}', [absoluteTime(plan.end.until)]);
  return repeating(plan.schedule) ? t('一直重复，未设置结束时间') : t('只提醒一次');
}
