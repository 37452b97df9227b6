// The message detail: one message's state, what is or will be spoken, its
// actions with its playback record and hints under them (so that they come
// and go without moving the buttons), the received messages behind it and,
// in the history, archive, restore and delete. Loads by id and revision when the
// service offers paged listing, else reads the snapshot.
import {html, useCallback, useEffect, useRef, useState} from '../vendor/htm/preact/standalone.mjs';
import {desktopApi} from './bridge.js';
import {eventBody, happening, isFinished, isNotificationMessage, missingBody, notificationReading, playButton, playOriginal,
  playbackRecord, processingInfo, processingState, recoverOffered, senderOfBody, senderOnly, spokenLabel, stateBadge, unfinishedReplay} from './detail-state.js';
import {captionJob} from './frame-state.js';
import {mergeById} from './inbox-list.js';
import {Button} from './kit/button.js';
import {useKeptFocus} from './kit/kept-focus.js';
import {BodyBlock, MailReader, NotificationReader, ReadingPoints, revealEvent} from './reading-panes.js';
import {mailDate, sourceText} from './reading-text.js';
import {errorText, sentence, t, translateMessage} from './texts/i18n.js';
import {absoluteTime, cutTitle, jobText, jobTitle, shownAsCaptions, sourceName, waitReasonLabel} from './texts/labels.js';
import {useWorkspace} from './workspace.js';

// The detail answer for `id`, reloaded on each change event; a new answer
// with the same revision keeps the pages of text and events loaded so far.
function useDetail(id, enabled) {
  const {contentVersion} = useWorkspace();
  const [state, setState] = useState({detail: null, error: null, loadedFor: null});
  const [retry, setRetry] = useState(0);
  const sequence = useRef(0);
  useEffect(() => {
    if (!enabled || !id) return;
    const mine = ++sequence.current;
    desktopApi.messageDetail(id).then((answer) => {
      if (mine !== sequence.current) return;
      setState((s) => {
        const shown = s.loadedFor === id ? s.detail : null;
        if (shown && answer && shown.revision === answer.revision) {
          return {detail: {...answer, job: {...answer.job, original_text: shown.job.original_text,
            mail_presentations: shown.job.mail_presentations}, events: mergeById(answer.events ?? [], shown.events ?? []),
          events_next: shown.events_next, original_next: shown.original_next}, error: null, loadedFor: id};
        }
        return {detail: answer, error: null, loadedFor: id};
      });
    }, (error) => {
      if (mine === sequence.current) setState({detail: null, error: errorText(error), loadedFor: id});
    });
  }, [id, enabled, contentVersion, retry]);
  const [more, setMore] = useState({busy: false, error: null});
  const loadMore = useCallback(async (kind) => {
    const detail = state.detail;
    if (!detail || more.busy) return;
    setMore({busy: true, error: null});
    try {
      if (kind === 'text') {
        const page = await desktopApi.messageText(id, detail.original_next, detail.revision);
        setState((s) => ({...s, detail: {...s.detail, job: {...s.detail.job,
          original_text: `${s.detail.job.original_text ?? ''}${page?.text ?? ''}`}, original_next: page?.next ?? null}}));
      } else {
        const page = await desktopApi.messageEvents(id, detail.events_next, detail.revision);
        setState((s) => ({...s, detail: {...s.detail, events: mergeById(s.detail.events ?? [], page?.events ?? []),
          job: {...s.detail.job, mail_presentations: mergePresentations(s.detail.job.mail_presentations, page?.presentations)},
          events_next: page?.next ?? null}}));
      }
      setMore({busy: false, error: null});
    } catch (error) {
      setMore({busy: false, error: errorText(error)});
    }
  }, [id, state.detail, more.busy]);
  const loading = enabled && Boolean(id) && state.loadedFor !== id && !state.error;
  return {...(state.loadedFor === id ? state : {detail: null, error: null}), loading, retry: () => setRetry((n) => n + 1),
    loadMore, more};
}

// Presentations merged by event id (one without an id under "single").
export function mergePresentations(shown, more) {
  const merged = new Map((shown ?? []).map((p) => [p.event_id ?? 'single', p]));
  for (const p of more ?? []) merged.set(p.event_id ?? 'single', p);
  return [...merged.values()];
}

// The per-detail reading state: tabs, evidence bodies, re-read mail, read
// errors and notes, and events fetched by evidence lookups, per event id.
function useReading() {
  const [reading, setReading] = useState({tabs: {}, evidence: {}, reread: {}, errors: {}, notes: {}, extra: []});
  const put = (field, id, value) => setReading((r) => ({...r, [field]: {...r[field], [id]: value}}));
  return {reading, put, addEvent: (event) => setReading((r) => (r.extra.some((e) => e.id === event.id) ? r
    : {...r, extra: [...r.extra, event]}))};
}

export function MessageDetail({id, job: listed, history = false, paged, onAction, narrow = false}) {
  const {snapshot, pending, ready, confirm, perform} = useWorkspace();
  const loaded = useDetail(id, paged && ready && !snapshot.history_lock?.locked);
  const {reading, put, addEvent} = useReading();
  const root = useRef(null);
  useKeptFocus(root, '.detail-actions, .detail-record-actions');
  if (paged && loaded.loading) return html`<div class="message-detail" aria-busy="true"><p>${t('正在读取消息详情…')}</p></div>`;
  if (paged && loaded.error) {
    return html`<div class="message-detail" role="alert"><p>${loaded.error}</p>
      <${Button} variant="outline" onClick=${loaded.retry}>${t('重试')}<//></div>`;
  }
  const job = paged ? loaded.detail?.job : listed;
  if (!job) return null;
  const sources = snapshot.sources ?? [];
  const ids = new Set(job.event_ids ?? []);
  const base = paged ? loaded.detail?.events ?? [] : (snapshot.events ?? []).filter((event) => ids.has(event.id));
  const events = [...base, ...reading.extra.filter((extra) => !base.some((event) => event.id === extra.id))]
    .sort((a, b) => (a.created_at ?? 0) - (b.created_at ?? 0));
  const playback = snapshot.playback ?? {};
  const busy = pending.has(`job:${job.id}`) || pending.has('job-batch') || pending.has(`mail-recover:${job.id}`);
  const processing = processingState(job);
  const finished = isFinished(job);
  const members = (job.event_ids ?? []).length;
  const record = playbackRecord(job.playback_history);
  const caption = captionJob(snapshot);
  const badge = stateBadge(job, caption, playback);
  const play = playButton({job, events, sources, playback, caption, presenceLocked: Boolean(snapshot.presence?.locked), busy});
  const original = playOriginal({job, events, sources, playback, presenceLocked: Boolean(snapshot.presence?.locked), busy});
  const speechParts = job.speech?.parts ?? [];
  const canRetry = job.status === 'failed' || (job.status === 'interrupted' && speechParts.length > 0) || processing?.canRetry;
  const run = (action) => onAction(job.id, action);
  const playingOther = Boolean(playback.job_id) && playback.job_id !== job.id;
  const alertText = processing ? processing.description : job.error ? translateMessage(String(job.error)) : waitReasonLabel(job.wait_reason);
  // A failure is an error; a state the message waits in (a mute the user
  // chose among them) is a notice.
  const alertTone = processing?.stopped || (!processing && job.error) ? 'destructive' : '';
  const remove = () => confirm({title: t('删除这条播报记录？'),
    description: `${t('删除“')}${jobTitle(job, sources)}${t('”及其关联播放记录，无法在界面恢复；进行中的重播会停止。其他消息不受影响，原邮件不会因此重新入队。')}`,
    cancelLabel: t('保留记录'), label: t('删除这条记录'), destructive: true, onConfirm: () => run('delete')});
  const language = snapshot.settings?.output_language ?? 'zh';
  const sameLanguage = job.output_language === language;
  const onlySender = senderOnly(job, events, sources);
  const notification = isNotificationMessage(job, events, sources);
  const content = job.content ?? {};
  const presentations = job.mail_presentations ?? [];
  const presentationOf = (event) => (!sameLanguage ? null : presentations.find((p) => p.event_id === event.id) ??
    (events.length === 1 ? presentations.find((p) => p.event_id == null) ?? null : null));
  const evidence = async (eventId) => {
    let answer = null;
    const done = await perform(`evidence:${eventId}`, async () => { answer = await desktopApi.summaryEvidence(job.id, eventId); });
    if (!done || !answer) return;
    put('evidence', eventId, answer.body ?? '');
    if (!events.some((event) => event.id === eventId) && answer.id != null) addEvent(answer);
    put('tabs', eventId, 'original');
    requestAnimationFrame(() => revealEvent(root.current, eventId));
  };
  const prepare = (retry) => perform(`reading:${job.id}`, () => desktopApi.prepareReading(job.id, retry));
  const reread = async (eventId) => {
    put('errors', eventId, null);
    put('notes', eventId, null);
    let answer = null;
    let failure = null;
    await perform(`mail-original:${eventId}`, async () => {
      try {
        answer = await desktopApi.mailOriginal(job.id, eventId);
      } catch (error) {
        failure = errorText(error);
      }
    });
    if (failure) put('errors', eventId, failure);
    else if (answer) {
      put('reread', eventId, answer);
      put('notes', eventId, t('原文已重新读取；本操作不会重新整理或播报。'));
    }
  };
  const recover = async (eventId) => {
    put('errors', eventId, null);
    put('notes', eventId, null);
    let answer = null;
    let failure = null;
    await perform(`mail-recover:${job.id}`, async () => {
      try {
        answer = await desktopApi.recoverMailSummary(job.id, eventId);
      } catch (error) {
        failure = errorText(error);
      }
    });
    if (failure) put('errors', eventId, failure);
    else if (answer) {
      if (answer.body != null || answer.from != null) put('reread', eventId, answer);
      put('notes', eventId, t('原文已更新，已在当前记录上安排重新整理。'));
    }
  };
  const mailActions = (event, body) => {
    if (event.source_kind !== 'mail' || !event.mail_identity) return null;
    const reading1 = pending.has(`mail-original:${event.id}`);
    const label = reading.errors[event.id] ? t('重试读取原文') : missingBody(body, null) ? t('重新读取') : t('重新读取邮件原文');
    return html`<div class="detail-actions reading-mail-actions">
      <${Button} variant="outline" size="sm" busy=${reading1} onClick=${() => reread(event.id)}>${label}<//>
      ${recoverOffered(job, history) && html`<${Button} variant="outline" size="sm" busy=${pending.has(`mail-recover:${job.id}`)}
        disabled=${busy || processing?.running || reading1} onClick=${() => recover(event.id)}>${t('重新读取并重试整理')}<//>`}
    </div>`;
  };
  const info = processingInfo(job);
  const heading = jobTitle(job, sources, {whole: true});
  const completedTimes = job.playback_history?.completed_times ?? [];

  return html`<article class="message-detail" data-job=${job.id} ref=${root}>
    <div class="detail-heading">
      <span class="badge" data-tone=${badge.tone}>${badge.label}</span>
      ${members > 1 && html`<span class="badge">${t('已合并 · {0} 条', [members])}</span>`}
      ${job.archived && html`<span class="badge">${t('已归档')}</span>`}
      ${job.handled && html`<span class="badge">${t('已处理')}</span>`}
      <h2 class="message-detail-title" tabindex="-1"
        data-continued=${heading !== jobTitle(job, sources) ? 'true' : undefined}>${heading}</h2>
      <p class="page-subtitle">${job.source_name && !notification ? `${sourceName(job.source_name)} · ` : ''}${absoluteTime(job.created_at)}</p>
    </div>
    ${job.status === 'expired' && job.error && html`<details class="detail-expired"><summary>${t('查看过期前的错误记录')}</summary>
      <p>${translateMessage(String(job.error))}</p></details>`}
    ${job.status !== 'expired' && alertText && html`<div role=${alertTone ? 'alert' : 'status'} class="detail-alert"
      data-tone=${alertTone}>${alertText}
      ${processing?.error && html`<p>${sentence(t('上次失败：{0}', [processing.error]))}</p>`}</div>`}
    <p class="detail-label">${spokenLabel(job)}</p>
    <div class="detail-content">${jobText(job, job.text) || (processing?.running ? t('正在整理消息，请稍候。') : processing?.canRetry
      ? t('尚未生成摘要，原始消息已保留。') : job.status === 'pending_summary' ? t('消息正在等待合并与整理。')
      : job.wait_reason === 'summary_holds_code' ? t('不生成摘要：消息含验证码。') : t('尚未生成摘要。'))}</div>
    <div class="detail-actions">
      ${canRetry
        ? html`<${Button} busy=${busy} disabled=${processing?.running} onClick=${() => run('retry')}>
            ${speechParts.length ? t('继续未完成片段') : processing ? t('重试整理') : t('重试')}<//>`
        : processing?.running
          ? html`<${Button} disabled=${true}>${t('正在整理')}<span class="spinner" aria-hidden="true"></span><//>`
          : !(narrow && playback.job_id === job.id) && html`<${Button} disabled=${play.disabled} title=${play.tooltip || undefined}
              onClick=${() => run(play.action)}>${play.label}<//>`}
      ${original && html`<${Button} variant="outline" disabled=${original.disabled} onClick=${() => run('play_original')}>
        ${t('播放原文')}<//>`}
      <${Button} variant="outline" disabled=${busy} onClick=${() => run(job.handled ? 'unhandled' : 'handled')}>
        ${job.handled ? t('标记未处理') : t('标记已处理')}<//>
      ${!finished && html`<${Button} variant="outline" disabled=${busy} onClick=${() => run('skip')}>${t('跳过')}<//>`}
    </div>
    ${(record || completedTimes.length > 0 || playingOther) && html`<div class="detail-playback-record">
      ${record && html`<p class="reading-play-history">${record}</p>`}
      ${record && unfinishedReplay(job) && html`<p class="hint">${job.playback_history?.active_error
        ? translateMessage(String(job.playback_history.active_error)) : t('上次重播尚未完成，可继续重播；已完成片段会保留。')}</p>`}
      ${completedTimes.length > 0 && html`<details class="reading-play-times"><summary>${t('播放时间记录')}</summary>
        <ul>${completedTimes.map((at, i) => html`<li key=${i}>${absoluteTime(at)}</li>`)}</ul></details>`}
      ${playingOther && html`<p class="hint">${t('切换消息前，请先停止当前播放。')}</p>`}
    </div>`}
    ${!onlySender && content.stage === 'ready' && sameLanguage && html`<${ReadingPoints} content=${content} language=${language}
      events=${events} onPrepare=${prepare} preparing=${pending.has(`reading:${job.id}`)} onEvidence=${evidence}
      evidenceBusy=${(eventId) => pending.has(`evidence:${eventId}`)} />`}
    ${job.kind !== 'speak' && html`<section class="reading-sources">
      ${notificationReading(job, events, sources)
        ? html`<${NotificationReader} events=${events.map((event) => ({...event, body: eventBody(event, reading.evidence[event.id], reading.reread[event.id])}))}
            fallback=${job.original_text} showIdentity=${!notification}
            paging=${paged && {sources: loaded.detail?.events_next != null, busy: loaded.more.busy, load: () => loaded.loadMore('events')}} />`
        : events.length === 0
          ? html`<${BodyBlock} text=${jobText(job, job.original_text) || t('原始消息已按保留期限清理。')} label=${t('原始消息')} />`
          : events.map((event) => {
            const body = eventBody(event, reading.evidence[event.id], reading.reread[event.id]);
            if (event.source_kind === 'notification') {
              return html`<${NotificationReader} key=${event.id} events=${[{...event, body}]} showIdentity=${true} />`;
            }
            const again = reading.reread[event.id];
            return html`<${MailReader} key=${`${event.id}:${content.input_key ?? ''}`} event=${event} sourceText=${sourceText(body)}
              title=${again?.subject || cutTitle(event.title, [event.body])} sender=${again?.from || senderOfBody(body)}
              date=${again?.date ? mailDate(again.date) : event.mail_date ? mailDate(event.mail_date) : absoluteTime(event.created_at)}
              presentation=${presentationOf(event)} content=${content} language=${language} multiple=${events.length > 1}
              actions=${mailActions(event, body)} missing=${missingBody(body, reading.errors[event.id])}
              readError=${reading.errors[event.id]} readNote=${reading.notes[event.id]}
              onRetryTranslation=${() => perform(`translation:${job.id}`, () => desktopApi.retryTranslation(job.id))}
              retryBusy=${pending.has(`translation:${job.id}`)} tab=${reading.tabs[event.id] ?? 'translation'}
              onTab=${(tab) => put('tabs', event.id, tab)} />`;
          })}
      ${paged && !notificationReading(job, events, sources) && loaded.detail?.events_next != null && html`<${Button} variant="outline"
        disabled=${loaded.more.busy} onClick=${() => loaded.loadMore('events')}>${t('加载更多原始消息')}<//>`}
      ${paged && loaded.detail?.original_next != null && html`<${Button} variant="outline" disabled=${loaded.more.busy}
        onClick=${() => loaded.loadMore('text')}>${t('加载更多原文')}<//>`}
      ${loaded.more.error && html`<p role="alert">${loaded.more.error}</p>`}
    </section>`}
    ${info && html`<section class="reading-processing" aria-label=${t('处理信息')}>
      <p class="detail-label">${t('处理信息')}</p>
      ${info.map((line, i) => html`<p key=${i}>${line}</p>`)}
    </section>`}
    ${history && html`<section class="detail-record-actions" aria-label=${t('记录管理')}>
      <${Button} variant="outline" disabled=${busy} onClick=${() => run(job.archived ? 'restore' : 'archive')}>
        ${job.archived ? t('恢复') : t('归档')}<//>
      <${Button} variant="destructive" disabled=${busy} onClick=${remove}>${t('删除')}<//>
    </section>`}
    ${!job.handled && html`<p class="detail-footnote">${shownAsCaptions(job) && !happening(job, playback, caption)
      ? t('这条消息以字幕显示，没有播放声音。显示完毕不代表事情已处理，确认处理完后，请单独标记“已处理”。')
      : t('播报完成只代表声音播放完毕。确认事情处理完后，请单独标记“已处理”。')}
      ${job.expires_at != null && !finished && html`<br />${absoluteTime(job.expires_at)}${t('后不再自动播报。')}`}</p>`}
  </article>`;
}
