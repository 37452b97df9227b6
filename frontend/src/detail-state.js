// The message detail's rules, free of the page: the processing state (which
// the list rows show too), whether the message is finished or playing, the
// play button, the spoken text's label and the playback record line.
import {t, translateMessage} from './texts/i18n.js';
import {TERMINAL_STATUSES, absoluteTime, jobStateLabel, languageName, showsCaption, statusLabel, toDate, waitReasonLabel}
  from './texts/labels.js';

const ATTEMPTS = 3;
const TIMED_OUT = 'Provider request timed out; it was not automatically retried';

// A service error as the page shows it.
export function detailError(error) {
  if (error == null || error === '') return '';
  const text = String(error);
  return translateMessage(text === TIMED_OUT ? 'Provider request timed out' : text);
}

// A moment of the detail, written as the detail writes its other times.
const localTime = (ms) => (ms == null ? '' : absoluteTime(ms));

const secondsSince = (start, now) => {
  const at = typeof start === 'number' ? start : Date.parse(start ?? '');
  return Number.isFinite(at) ? Math.max(0, Math.floor((now - at) / 1000)) : 0;
};

// After the user asked `job` to play at `playedAt` (epoch milliseconds):
// {done} once it plays or has ended, {done, words} once it waits after all
// (the presence turned away as the play was accepted), saying why; null
// while neither has happened yet. A wait reason older than the play is not
// the play's.
export function playedOutcome(job, playback, playedAt) {
  if (!job) return null;
  if (playback?.job_id === job.id || TERMINAL_STATUSES.has(job.status) || job.handled) return {done: true};
  const at = toDate(job.updated_at)?.getTime() ?? 0;
  if (!job.wait_reason || at < playedAt) return null;
  return {done: true, words: t('暂未播放：{0}', [waitReasonLabel(job.wait_reason)])};
}

// {label, description, waiting, error, stopped, running, canRetry}, or null.
export function processingState(job, now = Date.now()) {
  if (!job) return null;
  const retry = job.summary_retry ?? {};
  const content = job.content ?? {};
  const state = (fields) => ({label: '', description: '', waiting: '', error: '', stopped: false, running: false,
    canRetry: false, ...fields});
  if (job.status === 'pending_summary' && job.summary_mode === 'timeline') {
    return state({label: t('正在整理返回简报'), description: t('整理完成后，将按消息时间连续播报；私密消息只提示应用和发件人。'), running: true});
  }
  if ((job.status === 'pending_summary' || job.status === 'failed') && retry.mail_reload_id) {
    return state({label: t('正在重新读取原文'), description: t('正在读取原文；成功后将在当前记录上重新整理。'), running: true});
  }
  if (job.status === 'pending_summary' && retry.attempt_id) {
    const stage = content.stage;
    const label = stage === 'classifying' ? t('正在检查邮件类型') : stage === 'compressing' ? t('正在精简播报') : t('正在整理');
    let description;
    if (stage === 'classifying') description = t('正在核实邮件用途；确认是推广邮件后会过滤播报，原文仍保留。');
    else if (stage === 'compressing') description = t('正在精简播报，保留金额、期限、否定与条件；不会重新读取或翻译全文。');
    else if (stage === 'extracting') {
      description = t('正在理解正文，等待内容服务返回（含排队与模型处理）；已缓存 {0} 个成功步骤。当前理解阶段已用时约 {1} 秒（单次服务请求上限 60 秒）。',
        [content.completed_steps ?? 0, secondsSince(content.stage_started_at ?? retry.started_at, now)]);
    } else if (stage === 'merging') description = t('正在合并已提取的事实，等待模型返回；已完成的片段已缓存。');
    else description = t('AI 正在整理（第 {0}/{1} 次尝试）', [retry.attempts ?? 1, ATTEMPTS]);
    return state({label, description, waiting: t('AI 正在整理消息'), running: true});
  }
  if (job.status === 'pending_summary' && job.error) {
    if (job.wait_reason === 'summary_retry_scheduled') {
      return state({label: t('等待重试'), description: t('等待自动重试（计划时间：{0}，最多 {1} 次尝试）。', [localTime(job.ready_at), ATTEMPTS]),
        waiting: t('等待自动重试'), error: detailError(job.error), canRetry: true});
    }
    return state({label: t('整理未完成'), description: t('整理未完成，消息已保留。可手动重试。'), waiting: t('可手动重试'),
      error: detailError(job.error), canRetry: true});
  }
  if (job.status === 'failed' && retry.failure_kind) {
    if (retry.failure_kind === 'mail_read') {
      return state({label: t('原文重读失败'), description: t('原文重读失败，未发起新的 AI 请求。原始消息已保留。'),
        waiting: t('可重试读取原文'), error: detailError(retry.mail_reload_error ?? job.error), stopped: true, canRetry: true});
    }
    let description;
    if (job.wait_reason === 'summary_retry_exhausted') description = t('已尝试 {0} 次，自动重试已停止。原始消息已保留，请手动重试。', [retry.attempts ?? ATTEMPTS]);
    else if (['authentication', 'configuration'].includes(retry.failure_kind)) description = t('自动整理已停止，请检查 AI 摘要设置后重试。');
    else description = t('内容整理未完成，已保留原文与成功步骤。请重试整理；无需因内容过长修改 AI 配置。');
    return state({label: t('整理失败'), description, waiting: t('可手动重试'), error: detailError(job.error), stopped: true, canRetry: true});
  }
  return null;
}

// The state badge that a message's row and its detail show alike: the
// processing label, else what happens to it now (its sound or a caption of
// it, `caption` being the snapshot's caption job), else the label of its
// state; and its tone.
export function stateBadge(job, caption = null, playback = null) {
  const sounding = happening(job, playback, caption) === 'sound';
  const label = processingState(job)?.label || (sounding ? statusLabel(playback.status) : jobStateLabel(job, caption));
  const tone = job?.status === 'failed' ? 'destructive'
    : sounding || ['playing', 'paused'].includes(job?.status) || showsCaption(job, caption) ? 'secondary' : '';
  return {label, tone};
}

export const isFinished = (job) => TERMINAL_STATUSES.has(job?.status) || Boolean(job?.handled);

const PLAYING = new Set(['playing', 'synthesizing', 'paused']);
export const isPlayingThis = (job, playback) => Boolean(job) && playback?.job_id === job.id && PLAYING.has(playback?.status);
// What happens to a message now, which every view of it names alike:
// 'caption' while a caption of it is on screen without sound, 'sound' while
// a playback of it plays, is paused or is being prepared, else ''.
export function happening(job, playback = null, caption = null) {
  if (showsCaption(job, caption)) return 'caption';
  return isPlayingThis(job, playback) ? 'sound' : '';
}
export const unfinishedReplay = (job) => ['failed', 'interrupted', 'cancelled', 'queued'].includes(job?.playback_history?.active_state);

// Whether the message comes from, or was made from, a notification source
// that announces senders only.
export function senderOnly(job, events, sources) {
  const ids = new Set([job?.source_id, ...(events ?? []).map((event) => event.source_id)]);
  return (sources ?? []).some((source) => ids.has(source.id) && source.kind === 'notification' && source.config?.sender_only === true);
}

// The play button: {action, label, disabled, tooltip}. A caption of the
// message on screen (`caption`, the snapshot's caption job) holds it as
// sound would, and the button says the caption shows.
export function playButton({job, events = [], sources = [], playback = {}, caption = null, presenceLocked = false,
  busy = false}) {
  const finished = isFinished(job);
  const action = finished ? 'replay' : 'play';
  const now = happening(job, playback, caption);
  const blockedBySender = senderOnly(job, events, sources) && !['notification_sender', 'timeline'].includes(job.summary_mode);
  const disabled = busy || blockedBySender || Boolean(playback?.job_id) || now !== '' || presenceLocked ||
    !String(job.text ?? '').trim() || ['playing', 'pending_summary', 'synthesizing'].includes(job.status);
  const pick = (replaying, playing) => t(finished ? replaying : playing);
  let label;
  if (now === 'caption') label = t('正在显示字幕');
  else if (now === 'sound') {
    if (playback.status === 'synthesizing') label = pick('正在准备重播', '正在准备语音');
    else if (playback.status === 'paused') label = pick('重播已暂停', '播放已暂停');
    else label = pick('正在重播', '正在播放');
  } else if (finished && unfinishedReplay(job)) label = t('继续重播');
  else label = finished ? t('重新播放') : t('现在播放');
  return {action, label, disabled, tooltip: blockedBySender ? t('此应用仅播报发件人，不朗读正文。') : ''};
}

// Whether "play the received text" is offered (kind `event` only) and
// whether it is disabled.
export function playOriginal({job, events = [], sources = [], playback = {}, presenceLocked = false, busy = false}) {
  if (job?.kind !== 'event') return null;
  const received = job.original_available ?? Boolean(String(job.original_text ?? '').trim());
  return {disabled: senderOnly(job, events, sources) || busy || Boolean(playback?.job_id) || presenceLocked || !received ||
    ['playing', 'synthesizing'].includes(job.status)};
}

// The label over the spoken text.
export function spokenLabel(job) {
  const mode = job?.summary_mode;
  if (mode === 'timeline') return t('返回简报 · 按时间播报');
  if (mode === 'notification_sender') return t('仅播报发件人');
  if (job?.kind === 'speak') return t('播报文本');
  if (mode === 'ai') {
    const language = languageName(job.output_language);
    return t('消息摘要 · AI 整理{0}', [language ? ` · ${language}` : '']);
  }
  if (mode === 'original') return t('原文播报 · 未启用 AI 整理');
  if (mode === 'fallback') return t('原文播报 · 整理未完成，已回退');
  if (mode === 'filtered') return t('已过滤的播报内容');
  return t('播报内容');
}

// The playback record line, or '' when there is nothing to say: how often
// the message was heard and how often shown as captions without sound.
export function playbackRecord(history) {
  const h = history ?? {};
  const successes = h.successes ?? 0;
  const captions = h.captions ?? 0;
  if (!(successes > 0 || captions > 0 || h.earlier_unknown || h.active_state)) return '';
  const parts = [];
  if (h.earlier_unknown && successes === 0) parts.push(t('早期播报次数未记录'));
  else if (h.earlier_unknown) parts.push(t('已记录 {0} 次成功播报，更早次数未知。', [successes]));
  else if (successes > 0 || captions === 0) parts.push(t('已播报 {0} 次', [successes]));
  if (captions > 0) parts.push(t('已显示字幕 {0} 次', [captions]));
  if (h.last_success != null) parts.push(`${t('最近播报：')}${localTime(h.last_success)}`);
  return parts.join(' · ');
}


// A notification message: an event from a notification source, announced by
// sender, or whose events are all notifications.
export function isNotificationMessage(job, events, sources) {
  if (job?.kind !== 'event') return false;
  const source = (sources ?? []).find((s) => s.id === job.source_id);
  if (source?.kind === 'notification' || job.summary_mode === 'notification_sender') return true;
  return (events ?? []).length > 0 && events.every((event) => event.source_kind === 'notification');
}

// Whether the received text reads as notifications (a notification message,
// or a briefing made only of notifications).
export function notificationReading(job, events, sources) {
  if (isNotificationMessage(job, events, sources)) return true;
  return job?.kind === 'briefing' && (events ?? []).length > 0 && events.every((event) => event.source_kind === 'notification');
}

// An event's body: the one fetched as evidence, else a re-read mail, else
// the event's own.
export function eventBody(event, evidence, reread) {
  if (evidence != null) return evidence;
  if (reread) return `发件人：${reread.from ?? ''}\n${reread.body ?? ''}`;
  return event?.body ?? '';
}

// Whether a body is missing or unreadable.
export function missingBody(body, readError) {
  const text = String(body ?? '');
  return !text.trim() || text.includes('[No readable') || text.includes('[Text body could not') || Boolean(readError);
}

// The sender named on the body's first "发件人：" line, else ''.
export function senderOfBody(body) {
  const first = String(body ?? '').split('\n', 1)[0];
  return first.startsWith('发件人：') ? first.slice('发件人：'.length).trim() : '';
}

// Whether "reload and organise again" is offered: outside the history, not
// handled, nothing but welcome parts spoken yet, an event or briefing that
// is pending, failed or queued.
export function recoverOffered(job, history) {
  if (history || !job || job.handled) return false;
  if (!['event', 'briefing'].includes(job.kind) || !['pending_summary', 'failed', 'queued'].includes(job.status)) return false;
  const parts = job.speech?.parts ?? [];
  const next = Number(job.speech?.next ?? 0);
  return parts.slice(0, next).every((part) => part?.welcome === true);
}

// The processing information lines, or null when there is none to give.
export function processingInfo(job) {
  const content = job?.content;
  if (!content) return null;
  const parts = job.speech?.parts ?? [];
  const coverage = (content.coverage ?? []).filter((entry) => entry && (entry.complete === false || (entry.notes ?? []).length));
  if (!(content.extended || coverage.length || parts.length > 1)) return null;
  const lines = [];
  if (content.extended) lines.push(t('简报按完整句子分段播报，超过默认时长目标。'));
  for (const entry of coverage) {
    const said = [];
    if (entry.complete === false) said.push(t('部分正文未覆盖，请核对原文；未声称完整处理。'));
    said.push(...(entry.notes ?? []).map((note) => translateMessage(String(note))));
    lines.push(said.join('；'));
  }
  if (parts.length > 1) lines.push(t('语音片段：已完成 {0}/{1}；恢复时继续未完成片段。', [job.speech?.next ?? 0, parts.length]));
  return lines;
}

