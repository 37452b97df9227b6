// The inbox's and the history's rules over messages, free of the page: which
// messages a view shows (from the snapshot, or page by page from the
// service), the scope a selection belongs to, which batch actions a message
// allows, the source menu, the search excerpt, the empty texts and the line
// that sums up a batch, and why a queued message waits.
import {t, translateMessage} from './texts/i18n.js';
import {SERVICE_TITLED, TERMINAL_STATUSES, needsAction, sourceName, titlePrefixes, waitReasonLabel} from './texts/labels.js';
import {SENDER_LABEL, withSenderLabel} from './reading-text.js';

export const FINISHED_STATUSES = new Set(['completed', 'cancelled', 'skipped', 'expired']);
export const PAGE_SIZE = 50;
export const SEARCH_DELAY_MS = 200;

// A view: {history, filter ('pending'|'unhandled'|'all'), scope ('active'|
// 'archived'), source ('all' or an id), search (raw text)}.

// The selection and a pending batch belong to this key; a change clears them.
export const scopeKey = (view) => JSON.stringify([Boolean(view.history), view.filter, view.scope, view.source, view.search]);

// The chosen source id, or 'all' when it names no source of the snapshot.
export function chosenSource(sources, id) {
  if (!id || id === 'all') return 'all';
  return (sources ?? []).some((source) => source.id === id) ? id : 'all';
}

// How long a search text waits before it reaches the query: an emptied one
// goes at once.
export const searchDelay = (text) => (String(text ?? '').trim() === '' ? 0 : SEARCH_DELAY_MS);

// The `get_messages` query of a view, from `before` (absent on the first page).
export function messagesQuery(view, sources, search, before) {
  const query = {view: view.history ? 'history' : view.filter, archived: view.history ? view.scope === 'archived' : false};
  const source = chosenSource(sources, view.source);
  if (source !== 'all') query.source_id = source;
  const text = String(search ?? '').trim();
  if (text) query.search = text;
  if (before != null) query.before = before;
  query.limit = PAGE_SIZE;
  return query;
}

// A page merged into the list: a known id keeps its place and takes the new
// value, a new id is appended.
export function mergeById(items, page) {
  const merged = [...items];
  const at = new Map(merged.map((item, index) => [item.id, index]));
  for (const item of page) {
    if (at.has(item.id)) merged[at.get(item.id)] = item;
    else {
      at.set(item.id, merged.length);
      merged.push(item);
    }
  }
  return merged;
}

// Fetches pages from the start until `count` pages (at least one) have come,
// or the service has no further page. `fetchPage(before)` answers
// {items, next}. Gives {items, next, pages}.
export async function loadPages(fetchPage, count) {
  let items = [];
  let next = null;
  let pages = 0;
  let before = null;
  do {
    const page = await fetchPage(before);
    const got = page?.items ?? [];
    pages += 1;
    items = mergeById(items, got);
    next = page?.next ?? null;
    before = next;
    if (got.length === 0) next = null;
  } while (next != null && pages < Math.max(1, count));
  return {items, next, pages};
}

const searchText = (job, events) => [job.title, job.text, job.original_text, job.source_name,
  ...events.flatMap((event) => [event.title, event.body])].filter((part) => part != null).join(' ').toLowerCase();

const eventsOf = (job, snapshot) => {
  const ids = new Set(job.event_ids ?? []);
  return (snapshot.events ?? []).filter((event) => ids.has(event.id));
};

// The messages a view shows when the service has no paged listing: the
// snapshot's own jobs, filtered and newest first.
export function snapshotList(snapshot, view) {
  const source = chosenSource(snapshot.sources, view.source);
  const search = String(view.search ?? '').trim().toLowerCase();
  return (snapshot.jobs ?? []).filter((job) => {
    if (job.deleted) return false;
    if (view.history ? Boolean(job.archived) !== (view.scope === 'archived') : job.archived) return false;
    const events = eventsOf(job, snapshot);
    if (source !== 'all' && job.source_id !== source && !events.some((event) => event.source_id === source)) return false;
    if (view.history && !TERMINAL_STATUSES.has(job.status)) return false;
    if (!view.history && view.filter === 'pending' && !needsAction(job)) return false;
    if (!view.history && view.filter === 'unhandled' && job.handled) return false;
    return !search || searchText(job, events).includes(search);
  }).sort((a, b) => (b.created_at ?? 0) - (a.created_at ?? 0));
}

// Whether a message allows a batch action.
export function eligible(job, action) {
  if (!job || job.deleted) return false;
  if (action === 'handled') return !job.handled;
  if (action === 'skip') return !job.handled && !FINISHED_STATUSES.has(job.status);
  const settled = FINISHED_STATUSES.has(job.status) || job.status === 'failed' || job.status === 'interrupted' || job.handled;
  if (!settled) return false;
  if (action === 'archive') return !job.archived;
  if (action === 'restore') return Boolean(job.archived);
  return action === 'delete';
}

// Why an open message waits, in the row: its own wait reason; else, for a
// queued message while another one is spoken, that it comes after it (the
// speaker does not switch to a priority message in the middle); else, for
// one whose time has not come (an approval request waits a moment before it
// is spoken), that it comes shortly. Empty when nothing holds it.
export function rowWait(job, playback, now = Date.now()) {
  if (!job || job.handled) return '';
  if (job.wait_reason) return waitReasonLabel(job.wait_reason);
  if (job.status !== 'queued') return '';
  if (playback?.job_id && playback.job_id !== job.id) return t('等当前播报结束后播报');
  if (Number(job.ready_at) > now) return t('稍后播报');
  return '';
}

// The batch actions of a view, in the tool bar's order.
export const batchActions = (view) => (view.history ? [view.scope === 'archived' ? 'restore' : 'archive', 'delete'] : ['handled', 'skip']);

// Whether an action takes the message out of the view it was taken in.
export function leavesView(action, view) {
  if (view.history) return ['delete', 'archive', 'restore', 'retry'].includes(action);
  return (action === 'handled' && view.filter !== 'all') || (action === 'skip' && view.filter === 'pending');
}

// The message the selection moves to when `id` leaves `list`: the one after
// it, else the one before it, else none.
export function nextSelection(list, id) {
  const index = list.findIndex((item) => item.id === id);
  if (index < 0) return null;
  return list[index + 1]?.id ?? list[index - 1]?.id ?? null;
}

// What an excerpt reads of a record or a received message: its parts apart,
// " · " between them, a title the text begins with (one made from the
// text's start) and empty parts left out; as the service builds its own.
const SEPARATOR = ' · ';
function excerptParts(title, ...rest) {
  const parts = rest.filter((part) => part != null && part !== '').map(String);
  const heading = String(title ?? '');
  if (heading && !parts.some((part) => part.startsWith(heading))) parts.unshift(heading);
  return parts.join(SEPARATOR);
}

// Cuts at the edges of words of spaced scripts (a letter or digit below the
// CJK blocks on both sides of a cut splits a word), moved by at most
// WORD_REACH characters and never past the hit; white space and the parts'
// separator are dropped at a cut.
const WORD_REACH = 20;
const inWord = (c) => c.codePointAt(0) < 0x2e80 && /[\p{L}\p{N}]/u.test(c);
const betweenWords = (c) => /\s/u.test(c) || c === '·';
const splitsWord = (chars, at) => at > 0 && at < chars.length && inWord(chars[at - 1]) && inWord(chars[at]);
function startAtWord(chars, at, hit) {
  let start = at;
  if (splitsWord(chars, at)) {
    let after = at;
    while (after < hit && after - at <= WORD_REACH && splitsWord(chars, after)) after += 1;
    let before = at;
    while (at - before <= WORD_REACH && splitsWord(chars, before)) before -= 1;
    const ends = !splitsWord(chars, after);
    const begins = !splitsWord(chars, before);
    if (ends && (!begins || after - at < at - before)) start = after;
    else if (begins) start = before;
  }
  while (start < hit && betweenWords(chars[start])) start += 1;
  return start;
}
function endAtWord(chars, at, hitEnd) {
  let end = at;
  while (end > hitEnd && at - end <= WORD_REACH && splitsWord(chars, end)) end -= 1;
  if (splitsWord(chars, end)) end = at;
  while (end > hitEnd && betweenWords(chars[end - 1])) end -= 1;
  return end;
}

// The hit of a search in `job`: {label (its key), text}, or null.
function excerptOf(job, events, query) {
  const needle = String(query ?? '').trim().toLowerCase();
  if (!needle) return null;
  const holds = (parts) => parts.filter((part) => part != null).join(' ').toLowerCase().includes(needle);
  const inEvent = (events ?? []).map((event) => [event.title, event.body]).find(holds);
  const record = [job.title, job.text, job.original_text, job.source_name];
  if (!inEvent && !holds(record)) return null;
  const label = inEvent ? '原始消息命中' : '记录命中';
  const text = excerptParts(...(inEvent ?? record));
  // Cut by characters, not by UTF-16 units; a hit across two parts shows
  // from the start.
  const chars = [...text];
  const hay = text.toLowerCase();
  const unit = hay.indexOf(needle);
  const hit = unit < 0 ? 0 : [...hay.slice(0, unit)].length;
  const hitEnd = hit + [...needle].length;
  const from = startAtWord(chars, Math.max(0, hit - 30), hit);
  const to = endAtWord(chars, Math.min(chars.length, hitEnd + 60), hitEnd);
  return {label, text: (from > 0 ? '…' : '') + chars.slice(from, to).join('') + (to < chars.length ? '…' : '')};
}

// The excerpt shown for a search hit: {label, text}, or null without a hit.
export function localExcerpt(job, events, query) {
  const hit = excerptOf(job, events, query);
  return hit && {label: t(hit.label), text: hit.text};
}

const HIT_LINES = new Map([['记录命中', '记录命中：{0}'], ['原始消息命中', '原始消息命中：{0}']]);

// An excerpt whose parts read as the list and the detail show a mail's
// sender line: a part that begins with one has its label in the page's
// language; where the excerpt's cut left only the label's end, that end is
// dropped.
function withSenderLabels(text) {
  const cut = text.startsWith('…');
  let rest = cut ? text.slice(1) : text;
  const end = [...SENDER_LABEL].findIndex((_, i) => i > 0 && rest.startsWith(SENDER_LABEL.slice(i)));
  if (cut && end > 0) rest = rest.slice(SENDER_LABEL.length - end);
  return (cut ? '…' : '') + rest.split(SEPARATOR).map(withSenderLabel).join(SEPARATOR);
}

// A message's search hit as its row shows it, or null: the label and the
// service's excerpt of the record, else the page's own excerpt. A record's
// text begins with its title, which reads as the title shows it (a mail
// review's or a briefing's title the service's text in the page's
// language, another title's prefixes so), and ends in its source's name,
// which reads as the page shows that name; a mail's sender line in either
// reads in the page's language.
export function searchPreview(job, events, query) {
  const hit = job.search_excerpt ? {label: '记录命中', text: String(job.search_excerpt)} : excerptOf(job, events, query);
  if (!hit) return null;
  const name = String(job.source_name ?? '');
  const shown = sourceName(name);
  let {text} = hit;
  if (hit.label === '记录命中') {
    const title = String(job.title ?? '');
    if (SERVICE_TITLED.has(job.kind) && title && text.startsWith(title)) text = translateMessage(title) + text.slice(title.length);
    const {head, rest} = titlePrefixes(text);
    text = head + rest;
    if (name && shown !== name) {
      if (text === name) text = shown;
      else if (text.endsWith(`${SEPARATOR}${name}`)) text = text.slice(0, text.length - name.length) + shown;
    }
  }
  return t(HIT_LINES.get(hit.label), [withSenderLabels(text)]);
}

const GROUPS = [['notification', '系统通知'], ['mail', '邮箱'], ['webhook', '外部请求'], ['local', '本机']];
const groupOf = (kind) => (kind === 'sms' ? 'local' : kind);

// The source menu: groups in a fixed order, each with its sources enabled
// first, then by name; empty groups are left out.
export function sourceGroups(sources) {
  const byName = (a, b) => (Boolean(b.enabled) - Boolean(a.enabled)) || String(a.name ?? '').localeCompare(String(b.name ?? ''));
  return GROUPS.map(([kind, label]) => ({kind, label: t(label),
    sources: (sources ?? []).filter((source) => groupOf(source.kind) === kind).sort(byName)}))
    .filter((group) => group.sources.length > 0);
}

// The empty list's {title, hint, button}; `button` is the action's key or null.
export function emptyState(view, sources) {
  if (String(view.search ?? '').trim()) return {title: t('没有找到匹配的消息'), hint: t('换个关键词或清空搜索。'), button: 'clear-search'};
  if (chosenSource(sources, view.source) !== 'all') {
    return {title: t('此来源没有符合条件的消息'), hint: t('切换来源，或查看全部来源。'), button: 'all-sources'};
  }
  if (view.history && view.scope === 'archived') {
    return {title: t('还没有归档记录'), hint: t('在播报记录中归档的消息会显示在这里。'), button: 'active-scope'};
  }
  if (view.history) return {title: t('还没有播报记录'), hint: t('这里会显示已播、失败和中断的消息。'), button: null};
  if (view.filter === 'unhandled') return {title: t('没有未处理的消息'), hint: t('切换到“全部”可查看已处理的消息。'), button: 'all'};
  const hint = (sources ?? []).some((source) => source.enabled)
    ? t('新消息会自动出现在这里。') : t('连接通知、邮箱或外部应用后，新的消息会出现在这里。');
  return {title: view.filter === 'pending' ? t('现在没有待播消息') : t('还没有消息'), hint, button: 'connections'};
}

const ACTION_NAMES = new Map([['handled', '标记已处理'], ['skip', '跳过'], ['archive', '归档'], ['restore', '恢复'], ['delete', '删除']]);

// The result of a batch from its outcomes [{id, title, error}] (error unset
// on success): {line, failed (ids, still selected), failures (the first 3 as
// shown)}.
export function batchSummary(action, outcomes) {
  const failed = outcomes.filter((outcome) => outcome.error != null);
  const line = t('{0}：{1} 条成功，{2} 条失败。{3}', [t(ACTION_NAMES.get(action) ?? action), outcomes.length - failed.length,
    failed.length, failed.length ? t('失败记录仍被选中，可检查后重试。') : '']).trim();
  const failures = failed.slice(0, 3).map((outcome) => `${outcome.title || t('记录')}: ${translateMessage(String(outcome.error))}`);
  return {line, failed: failed.map((outcome) => outcome.id), failures};
}
