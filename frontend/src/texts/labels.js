// The labels and formats every view shares: job status, presence and wait
// reasons; relative, absolute and clock times; job titles and texts; the
// greeting of the voice sample. All follow the page's current language.
import {currentLanguage, t, titlePrefixes, translateComposed, translateMessage} from './i18n.js';

export {sourceName} from './i18n.js';

export const currentLocale = () => (currentLanguage() === 'en' ? 'en-US' : 'zh-CN');

const STATUS = new Map([
  ['received', '已接收'], ['pending_summary', '等待整理'], ['collecting', '等待合并'], ['summarizing', '正在整理'],
  ['queued', '待播报'], ['preparing', '正在合成'], ['synthesizing', '正在合成'], ['playing', '播放中'],
  ['paused', '已暂停'], ['played', '已播报'], ['completed', '已播报'], ['skipped', '已跳过'], ['cancelled', '已取消'],
  ['failed', '失败'], ['interrupted', '已中断'], ['expired', '已过期'], ['filtered', '已过滤'],
]);

// A language by its code ("zh", "en"), named in the page's language; '' for
// any other code.
const LANGUAGE_NAMES = {zh: '中文', en: '英文'};
export const languageName = (code) => (Object.hasOwn(LANGUAGE_NAMES, code) ? t(LANGUAGE_NAMES[code]) : '');

export function statusLabel(status) {
  const label = STATUS.get(status);
  return label ? t(label) : String(status ?? '');
}

// Whether a job was heard: a playback of it (its own or a replay) ended with
// sound. A list row carries the counts of the history as its detail does.
const heard = (job) => job?.playback_history?.successes > 0;

// A job on screen as a caption, nothing heard: its own delivery, or a muted
// replay of it (`caption`, the job the snapshot shows as a caption, names
// the job it replays).
export function showsCaption(job, caption = null) {
  if (!job) return false;
  if (job.status === 'playing' && job.delivery_mode === 'subtitle_only') return true;
  return Boolean(caption?.replay_of) && caption.replay_of === job.id;
}

// A job delivered as captions only and not heard since.
export const captionsOnly = (job) => job?.delivery_mode === 'subtitle_only' && !heard(job);

// A job completed as captions only, never heard: its own delivery showed it
// without sound and no playback of it since was heard.
export const shownAsCaptions = (job) => job?.status === 'completed' && captionsOnly(job);

// A job's state as its row and its detail name it: a caption on screen, or
// one that was all the job had, is named so, other states by their status
// label.
export function jobStateLabel(job, caption = null) {
  if (showsCaption(job, caption)) return t('正在显示字幕');
  return shownAsCaptions(job) ? t('已显示字幕') : statusLabel(job?.status);
}

export const TERMINAL_STATUSES = new Set(['completed', 'failed', 'interrupted', 'skipped', 'expired', 'cancelled']);

const ACTION_STATUSES = new Set(['pending_summary', 'queued', 'synthesizing', 'playing', 'paused', 'failed', 'interrupted']);
export const needsAction = (job) => Boolean(job) && !job.handled && ACTION_STATUSES.has(job.status);

const PRESENCE = new Map([['unknown', '在场状态未知'], ['present', '在场'], ['away', '已离开'], ['locked', '屏幕已锁定']]);

// The label of a presence state; empty for a state without one.
export function presenceLabel(state) {
  const label = PRESENCE.get(state);
  return label ? t(label) : '';
}

const WAIT_REASONS = new Map([
  ['summary_queued_after_reload', '原文已更新，等待重新整理'], ['mail_refresh_in_progress', '正在重新读取原文'],
  ['summary_in_progress', 'AI 正在整理消息'], ['summary_retry_requested', '等待整理'],
  ['summary_retry_scheduled', '等待自动重试'], ['summary_retry_exhausted', '自动重试已停止，请手动重试'],
  ['summary_needs_attention', '请检查 AI 摘要设置后重试'], ['summary_holds_code', '含验证码，不播报'],
  ['identity_required', '等待本人身份确认'],
  ['identity_expired', '身份已过期，等待核验'], ['not_present', '等待本人回来'], ['away', '等待本人回来'],
  ['locked', '等待解锁'], ['unknown', '等待确认在场状态'], ['paused', '自动播报已暂停'], ['quiet', '勿扰中'],
  ['quiet_mode', '勿扰中'], ['dnd', '勿扰中'], ['camera_unavailable', '摄像头不可用'], ['summary_failed', '摘要失败'],
  ['minimax_key_missing', '请先配置 MiniMax API Key'], ['muted', '已静音'],
  ['private_verification_required', '等待在场确认'], ['automatic_disabled', '手动播报模式'],
  ['refreshing', '正在检查新消息'], ['awaiting_summary', '正在整理消息'], ['collecting', '等待同一会话消息合并'],
  ['source_disabled', '来源已暂停'], ['not_configured', '尚未配置'],
]);

// A job's wait reason: a known code by its label, any other text as a
// service text, none as nothing.
export function waitReasonLabel(reason) {
  if (reason == null || reason === '') return '';
  const label = WAIT_REASONS.get(reason);
  return label ? t(label) : translateMessage(String(reason));
}

// A number below 10^12 is seconds since the epoch, a larger one
// milliseconds; a text is parsed as a date. Null when unreadable.
export function toDate(value) {
  if (value == null || value === '') return null;
  let date;
  if (typeof value === 'number') date = new Date(value < 1e12 ? value * 1000 : value);
  else if (value instanceof Date) date = value;
  else date = new Date(String(value));
  return Number.isFinite(date.getTime()) ? date : null;
}

const formats = new Map();
function format(kind, make) {
  const key = `${currentLocale()}\u0000${kind}`;
  if (!formats.has(key)) formats.set(key, make(currentLocale()));
  return formats.get(key);
}

export function relativeTime(value, now = Date.now()) {
  const date = toDate(value);
  if (!date) return '—';
  const minutes = Math.floor((now - date.getTime()) / 60000);
  if (minutes < 1) return t('刚刚');
  const english = currentLanguage() === 'en';
  const relative = () => format('relative', (locale) => new Intl.RelativeTimeFormat(locale, {numeric: 'always'}));
  if (minutes < 60) return english ? relative().format(-minutes, 'minute') : t('{0} 分钟前', [minutes]);
  if (minutes < 1440) {
    const hours = Math.floor(minutes / 60);
    return english ? relative().format(-hours, 'hour') : t('{0} 小时前', [hours]);
  }
  return format('day', (locale) => new Intl.DateTimeFormat(locale, {month: 'short', day: 'numeric'})).format(date);
}

// The date and time of a moment, the one form of every view: the locale's
// date, two-digit month and day, and the time in 24-hour form.
export function absoluteTime(value) {
  const date = toDate(value);
  if (!date) return '—';
  return format('absolute', (locale) => new Intl.DateTimeFormat(locale, {
    year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit', hourCycle: 'h23',
  })).format(date);
}

// The hour and minute of a moment, two digits each, in 24-hour form.
export function hourMinute(value) {
  const date = toDate(value);
  if (!date) return '—';
  return format('hour-minute', (locale) => new Intl.DateTimeFormat(locale, {hour: '2-digit', minute: '2-digit', hourCycle: 'h23'}))
    .format(date);
}

// The hour, minute and second of a moment, two digits each, in the page's locale.
export function timeOfDay(value) {
  const date = toDate(value);
  if (!date) return '—';
  return format('time-of-day', (locale) => new Intl.DateTimeFormat(locale, {
    hour: '2-digit', minute: '2-digit', second: '2-digit', hourCycle: 'h23',
  })).format(date);
}

// Minutes, a colon and two-digit seconds of a duration in milliseconds.
export function clockTime(ms) {
  const seconds = Math.max(0, Math.floor((Number(ms) || 0) / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

const BATCH_WORDS = ['合并摘要', '等待整理'];
const SERVICE_TEXT = '服务短信';

// The service titles an item that has none with the first 44 characters
// of its content. A mail's content begins with "发件人：", the sender and a
// line break, so a mail without a subject is titled with that label, which
// the page shows in its language.
const GENERATED_TITLE = 44;
const SENDER_LINE = '发件人：';
// The most of a text a title shown whole takes: more than any row's width.
const TITLE_ROOM = 300;

// `title` as views show it: with an ellipsis when it is that cut of one of
// `texts`, which goes on after it, or a mail's sender line cut off at 44
// characters where `texts` do not hold the whole content (a list row has
// none); a mail's sender line with its label in the page's language and
// its line break as a space. With `whole`, for a view that cuts the title
// itself where its room ends (a list row, the detail heading), a title cut
// from one of `texts` goes on with that text, up to TITLE_ROOM characters,
// line breaks read as spaces.
export function cutTitle(title, texts, whole = false) {
  const shown = String(title ?? '');
  const long = Array.from(shown).length === GENERATED_TITLE;
  const given = texts.filter((text) => typeof text === 'string');
  const senderLine = shown.startsWith(SENDER_LINE) &&
    (shown.includes('\n') || long || given.some((text) => text.startsWith(shown)));
  const longer = long ? given.find((text) => text.length > shown.length && text.startsWith(shown)) : undefined;
  const cut = long && (longer !== undefined || (senderLine && !given.includes(shown)));
  const taken = whole && longer !== undefined ? Array.from(longer).slice(0, TITLE_ROOM).join('').replace(/\s*\n\s*/g, ' ') : shown;
  const text = senderLine ? t(SENDER_LINE) + taken.slice(SENDER_LINE.length).replace(/\s*\n\s*/g, ' ').trimEnd() : taken;
  return cut && taken === shown ? `${text}…` : text;
}

export {titlePrefixes};

// The kinds of job whose title is a text of the service's own, which the
// page shows in its language.
export const SERVICE_TITLED = new Set(['mail_review', 'briefing']);

// The title a view shows for `job`; `sources` tells a notification source;
// `whole` as for cutTitle.
export function jobTitle(job, sources = [], {whole = false} = {}) {
  if (!job) return '';
  const presentations = Array.isArray(job.mail_presentations) ? job.mail_presentations : [];
  let title;
  if (job.kind !== 'briefing' && presentations.length === 1 && job.output_language === currentLanguage() &&
      presentations[0].title) {
    title = presentations[0].title;
  } else if (SERVICE_TITLED.has(job.kind)) {
    title = translateMessage(job.title ?? '');
  } else {
    const {head, rest} = titlePrefixes(cutTitle(job.title, [job.original_text, job.text], whole));
    // The title behind the prefixes, as the item's own shows.
    title = head + (head ? cutTitle(rest, []) : rest);
    if (job.kind === 'webhook_batch') {
      const word = BATCH_WORDS.find((w) => title.endsWith(` · ${w}`));
      if (word) title = title.slice(0, title.length - word.length) + t(word);
    }
    // A service text message's title ends in the service's word for it.
    if (title.endsWith(` · ${SERVICE_TEXT}`)) title = title.slice(0, title.length - SERVICE_TEXT.length) + t(SERVICE_TEXT);
    if (!title) title = t('直接播报');
  }
  const source = sources.find((s) => s.id === job.source_id);
  const fromNotifications = job.summary_mode === 'notification_sender' || source?.kind === 'notification';
  if (job.kind === 'event' && fromNotifications && job.source_name && job.source_name !== title) {
    return `${job.source_name} · ${title}`;
  }
  return title;
}

// A text of `job` as views show it; every job's but a mail review's as it
// is. The service composes a review's spoken summary and detail of its own
// sentences around what the AI wrote in the review's language: they read in
// the page's language when the review was made in it, else in the review's
// language throughout, as the AI's words cannot be translated here.
export const reviewLanguage = (job) => (job?.output_language === 'en' ? 'en' : 'zh');
export const jobText = (job, text) => (job?.kind === 'mail_review'
  ? translateComposed(text ?? '', reviewLanguage(job)) : text);

// The greeting of the voice sample, with the salutation when there is one.
export function greeting(salutation) {
  const name = String(salutation ?? '').trim();
  const separator = currentLanguage() === 'en' ? ', ' : '，';
  return t('晚上好{0}。我是 TOVU。新的消息已经整理好了，我们先处理最重要的一件。', [name ? separator + name : '']);
}
