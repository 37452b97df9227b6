// The inbox and the speech history: one view over the messages, with the
// state filter or the history scope, the source menu, the search, batch
// selection and the selected message beside the list (in a side sheet when
// the window is narrow). Lists from the snapshot, or page by page when the
// service offers paged listing.
import {html, useCallback, useEffect, useMemo, useRef, useState} from '../vendor/htm/preact/standalone.mjs';
import {desktopApi} from './bridge.js';
import {happening, playedOutcome, stateBadge} from './detail-state.js';
import {captionJob} from './frame-state.js';
import {batchActions, batchSummary, chosenSource, eligible, emptyState, leavesView, loadPages,
  mergeById, messagesQuery, nextSelection, rowWait, scopeKey, searchDelay, searchPreview, snapshotList, sourceGroups} from './inbox-list.js';
import {Button} from './kit/button.js';
import {InfoSheet} from './kit/dialogs.js';
import {useRadioKeys} from './kit/fields.js';
import {Menu} from './kit/menu.js';
import {useRovingRows} from './kit/roving.js';
import {SourceIcon} from './line-icons.js';
import {MessageDetail} from './message-detail.js';
import {usePlayerClock} from './player-clock.js';
import {withSenderLabel} from './reading-text.js';
import {errorText, t} from './texts/i18n.js';
import {captionsOnly, clockTime, jobText, jobTitle, relativeTime, sourceName} from './texts/labels.js';
import {useWorkspace} from './workspace.js';

const NARROW = '(max-width: 1000px)';

function useNarrow() {
  const query = typeof matchMedia === 'function' ? matchMedia(NARROW) : null;
  const [narrow, setNarrow] = useState(() => Boolean(query?.matches));
  useEffect(() => {
    if (!query) return undefined;
    const change = () => setNarrow(query.matches);
    query.addEventListener('change', change);
    return () => query.removeEventListener('change', change);
  }, []);
  return narrow;
}

// The trimmed search as it reaches the query: after 200 ms of no typing, or
// at once when emptied.
function useDebounced(raw) {
  const [value, setValue] = useState(() => String(raw ?? '').trim());
  useEffect(() => {
    const next = String(raw ?? '').trim();
    const delay = searchDelay(next);
    if (delay === 0) {
      setValue(next);
      return undefined;
    }
    const timer = setTimeout(() => setValue(next), delay);
    return () => clearTimeout(timer);
  }, [raw]);
  return value;
}

// The paged list: reloads as many pages as were loaded whenever the query,
// the enabling or the service's content changes; answers of an older load
// are dropped.
function usePagedMessages(enabled, query) {
  const {contentVersion} = useWorkspace();
  const [state, setState] = useState({items: [], next: null, pages: 0, error: null, loadedFor: null});
  const sequence = useRef(0);
  const pages = useRef(0);
  const key = JSON.stringify(query);
  const lastKey = useRef(key);
  if (lastKey.current !== key) {
    lastKey.current = key;
    pages.current = 0;
  }
  const fetchPage = useCallback((before) => desktopApi.messages({...query, ...(before == null ? {} : {before})}), [key]);

  const reload = useCallback(async () => {
    const mine = ++sequence.current;
    try {
      const got = await loadPages(fetchPage, pages.current);
      if (mine !== sequence.current) return;
      pages.current = got.pages;
      setState({items: got.items, next: got.next, pages: got.pages, error: null, loadedFor: key});
    } catch (error) {
      if (mine !== sequence.current) return;
      setState({items: [], next: null, pages: 0, error: errorText(error), loadedFor: key});
    }
  }, [fetchPage, key]);

  const loadMore = useCallback(async () => {
    if (state.next == null) return;
    const mine = ++sequence.current;
    try {
      const page = await fetchPage(state.next);
      if (mine !== sequence.current) return;
      const got = page?.items ?? [];
      pages.current += 1;
      setState((s) => ({...s, items: mergeById(s.items, got), next: got.length ? page?.next ?? null : null, error: null}));
    } catch (error) {
      if (mine === sequence.current) setState((s) => ({...s, error: errorText(error)}));
    }
  }, [fetchPage, state.next]);

  const dismiss = useCallback((id) => {
    sequence.current += 1;
    setState((s) => ({...s, items: s.items.filter((item) => item.id !== id)}));
  }, []);

  useEffect(() => {
    if (!enabled) {
      sequence.current += 1;
      setState({items: [], next: null, pages: 0, error: null, loadedFor: null});
      return;
    }
    reload();
  }, [enabled, key, contentVersion]);

  const loading = enabled && state.loadedFor !== key && !state.error;
  return {items: enabled ? state.items : [], next: state.next, error: state.error, loading, reload, loadMore, dismiss};
}

const FILTERS = [['pending', '待播'], ['unhandled', '未处理'], ['all', '全部']];
const SCOPES = [['active', '播报记录'], ['archived', '已归档']];
const BATCH_LABELS = new Map([['handled', '批量标记已处理'], ['skip', '批量跳过'], ['archive', '批量归档'],
  ['restore', '批量恢复'], ['delete', '批量删除']]);

// One Tab stop; the arrow keys move the choice.
function Segment({label, options, value, onChange, disabled}) {
  const radios = useRadioKeys(options.map(([id]) => id), value, onChange);
  return html`<div class="reading-segment" role="radiogroup" aria-label=${label} ...${radios.groupProps}>
    ${options.map(([id, text], i) => html`<button type="button" role="radio" aria-checked=${value === id ? 'true' : 'false'}
      data-value=${id} tabindex=${radios.tabIndex(i)} disabled=${disabled} onClick=${() => onChange(id)}>${t(text)}</button>`)}
  </div>`;
}

// "全部来源", then the groups; a source that is off is marked so.
function SourceMenu({sources, value, onChange, disabled}) {
  const chosen = (sources ?? []).find((source) => source.id === value);
  const shown = chosen ? sourceName(chosen.name) : t('全部来源');
  const groups = [{label: null, options: [{value: 'all', label: t('全部来源')}]},
    ...sourceGroups(sources).map((group) => ({label: group.label, options: group.sources.map((source) => ({value: source.id,
      label: html`${sourceName(source.name)}${!source.enabled && html` <small>${t('已停用')}</small>`}`}))}))];
  return html`<${Menu} class="inbox-source" groups=${groups} value=${chosen ? chosen.id : 'all'}
    onChange=${onChange} disabled=${disabled} shown=${shown} listClass="source-filter-menu"
    trigger=${{class: 'inbox-source-trigger', 'aria-label': t('按来源筛选：{0}', [shown])}} />`;
}

const isNotification = (job, sources) => job.kind === 'event' && (job.summary_mode === 'notification_sender' ||
  (sources ?? []).some((source) => source.id === job.source_id && source.kind === 'notification'));

function RowContent({job, snapshot, view, history}) {
  const sources = snapshot.sources ?? [];
  const source = sources.find((s) => s.id === job.source_id);
  const members = job.member_count ?? (job.event_ids ?? []).length;
  const caption = captionJob(snapshot);
  const {label: badge, tone} = stateBadge(job, caption, snapshot.playback);
  const search = String(view.search ?? '').trim();
  let preview = null;
  if (search) {
    const ids = new Set(job.event_ids ?? []);
    preview = searchPreview(job, (snapshot.events ?? []).filter((event) => ids.has(event.id)), search);
  } else if (!history) {
    preview = withSenderLabel(jobText(job, job.text || job.original_text || '')) || null;
  }
  const wait = history ? '' : rowWait(job, snapshot.playback);
  // A mail review's spoken summary belongs to the mail, whatever its source record.
  const iconKind = job.kind === 'mail_review' ? 'mail' : source?.kind ?? 'webhook';
  return html`
    <span class="message-row-meta">
      <span class="message-row-source" data-kind=${iconKind}><${SourceIcon} kind=${iconKind} /><span
        class="message-row-source-name">${isNotification(job, sources) ? t('系统通知') : sourceName(job.source_name)}</span></span>
      ${job.priority === 'urgent' && html`<span class="priority-flag">${t('优先')}</span>`}
      <span class="badge" data-tone=${tone}>${badge}</span>
      <time>${relativeTime(job.created_at)}</time>
    </span>
    <span class="message-row-title"><span class="message-row-title-text">${jobTitle(job, sources, {whole: true})}</span>
      ${captionsOnly(job) && happening(job, snapshot.playback, caption) !== 'sound' && html` <small>${t('纯字幕')}</small>`}
      ${members > 1 && html` <small title=${t('已合并 · {0} 条原始消息', [members])}>${t('{0} 条', [members])}</small>`}
      ${job.handled && html` <small>${t('已处理')}</small>`}</span>
    ${preview && html`<span class="message-row-preview">${preview}</span>`}
    ${wait && wait !== badge && html`<span class="message-row-hint">${wait}</span>`}`;
}

const SHOWN_PLAYBACK = new Set(['playing', 'paused', 'synthesizing']);
// The actions that play a message by hand.
const PLAYS = new Set(['play', 'replay', 'play_original']);

// The narrow sheet's tools: the mute toggle and, while something plays, the
// playback strip.
function SheetTools({items}) {
  const {snapshot, perform, pending} = useWorkspace();
  const muted = Boolean(snapshot.settings?.muted || snapshot.settings?.muted_until);
  const playback = snapshot.playback ?? {};
  const elapsed = usePlayerClock(playback);
  const playing = [...items, ...(snapshot.jobs ?? [])].find((job) => job.id === playback.job_id);
  const player = (action) => perform('player', () => desktopApi.player(action));
  return html`<div class="sheet-tools">
    <${Button} variant="outline" size="sm" disabled=${pending.has('mute')}
      onClick=${() => perform('mute', () => desktopApi.setMuted(!muted))}>${muted ? t('恢复播报') : t('静音')}<//>
    ${SHOWN_PLAYBACK.has(playback.status) && html`<div class="detail-playback">
      <span>${playback.status === 'synthesizing' ? t('正在生成语音…')
        : `${playback.status === 'paused' ? t('已暂停') : t('正在播放')} ${clockTime(elapsed)}`}</span>
      ${playing && html`<strong>${jobTitle(playing, snapshot.sources ?? [])}</strong>`}
      <${Button} variant="ghost" size="sm" disabled=${pending.has('player')}
        onClick=${() => player(playback.status === 'paused' ? 'resume' : 'pause')}>
        ${playback.status === 'paused' ? t('继续播放') : t('暂停播放')}<//>
      <${Button} variant="ghost" size="sm" disabled=${pending.has('player')} onClick=${() => player('stop')}>${t('停止播放')}<//>
    </div>`}
  </div>`;
}

export function InboxView({history = false, navigate, section, initialId = null}) {
  const workspace = useWorkspace();
  const {snapshot, pending, perform, refresh, ready, confirm, tell} = workspace;
  const narrow = useNarrow();
  const [filter, setFilter] = useState(initialId ? 'all' : 'pending');
  const [scope, setScope] = useState('active');
  const [source, setSource] = useState('all');
  const [search, setSearch] = useState('');
  const [selectedId, setSelectedId] = useState(initialId);
  const [sheetOpen, setSheetOpen] = useState(Boolean(initialId));
  const [selecting, setSelecting] = useState(false);
  const [selected, setSelected] = useState({key: null, ids: []});
  const [result, setResult] = useState(null);
  const view = {history, filter, scope, source, search};
  const key = scopeKey(view);
  const debounced = useDebounced(search);
  const paged = snapshot.query_contract === 'paged-v1';
  const enabled = paged && ready && !snapshot.history_lock?.locked;
  const query = messagesQuery(view, snapshot.sources, debounced);
  const list = usePagedMessages(enabled, query);
  const items = paged ? list.items : snapshotList(snapshot, view);
  const batchRunning = pending.has('job-batch');
  const chosen = selected.key === key ? selected.ids : [];

  const lastKey = useRef(key);
  useEffect(() => {
    if (lastKey.current === key) return;
    lastKey.current = key;
    setSelected({key, ids: []});
    if (paged) {
      setSelectedId(null);
      setSheetOpen(false);
    }
  }, [key]);

  const detailJob = useMemo(() => {
    if (paged) return selectedId ?? (narrow ? null : items[0]?.id ?? null);
    const inList = items.find((job) => job.id === selectedId);
    if (inList) return inList.id;
    if ((selectedId && selectedId === initialId) || narrow) return null;
    return items[0]?.id ?? null;
  }, [paged, selectedId, narrow, items, initialId]);
  const detail = items.find((job) => job.id === detailJob) ?? (snapshot.jobs ?? []).find((job) => job.id === detailJob);

  // The message `id` of the detail left `list` (the list as it was): the
  // selection moves to the message after it, else the one before it (none
  // in the narrow layout or in selection mode), the sheet closes, and the
  // focus goes to the row now at that place, else to the search field: in
  // the narrow layout as the closing sheet's return target, otherwise only
  // when it was inside the detail (`fromDetail`).
  const leave = (id, list, fromDetail) => {
    const next = nextSelection(list, id);
    setSelectedId(narrow || selecting ? null : next);
    setSheetOpen(false);
    const target = (next && document.querySelector(`.message-row-wrapper[data-job="${CSS.escape(next)}"] ${
      selecting ? '.message-row-select' : '.message-row'}`)) || document.getElementById(searchId);
    const focus = () => setTimeout(() => target?.isConnected && target.focus(), 0);
    if (!narrow) {
      if (fromDetail) focus();
      return;
    }
    opener.current = target;
    // A sheet that closed as its message left the list gives it no more.
    if (fromDetail && !document.querySelector('.inbox-view dialog.info-sheet[open]')) focus();
  };

  // A message played by hand stays in the view while it plays and leaves it
  // once it has been spoken (the queue holds what waits): then the
  // selection and the focus move as after an action that takes it out, the
  // focus when it was in the detail or on nothing.
  const played = useRef(null);
  const shownBefore = useRef({id: null, list: []});
  useEffect(() => {
    const before = shownBefore.current;
    shownBefore.current = {id: detailJob, list: items};
    const id = played.current;
    if (!id) return;
    if (before.id !== id) {
      played.current = null;
      return;
    }
    if (!before.list.some((job) => job.id === id) || items.some((job) => job.id === id)) return;
    played.current = null;
    const active = document.activeElement;
    leave(id, before.list, !active || active === document.body || Boolean(active.closest?.('.message-detail')));
  });

  // A message played by hand in place that goes back to waiting says why,
  // once; it is watched until it plays, ends or waits.
  const asked = useRef(null);  // {id, at}
  useEffect(() => {
    const watched = asked.current;
    // Said once the play's own outcome has been shown.
    if (!watched || pending.has(`job:${watched.id}`)) return;
    const job = [...items, ...(snapshot.jobs ?? [])].find((item) => item.id === watched.id);
    const outcome = playedOutcome(job, snapshot.playback, watched.at);
    if (!outcome?.done) return;
    asked.current = null;
    if (outcome.words) tell(outcome.words);
  });

  // One message action; moves the selection when the message leaves the view.
  const act = async (id, action) => {
    const fromDetail = Boolean(document.activeElement?.closest?.('.message-detail'));
    const at = Date.now();
    await desktopApi.job(id, action);
    if (action === 'play') asked.current = {id, at};
    if (!leavesView(action, view)) {
      if (PLAYS.has(action) && id === detailJob) played.current = id;
      return;
    }
    if (paged) list.dismiss(id);
    if (id === detailJob) leave(id, items, fromDetail);
  };

  const runBatch = (action) => perform('job-batch', async () => {
    const outcomes = [];
    for (const id of [...new Set(chosen)]) {
      const job = items.find((item) => item.id === id);
      try {
        await act(id, action);
        outcomes.push({id});
      } catch (error) {
        outcomes.push({id, title: job ? jobTitle(job, snapshot.sources ?? []) : '', error: errorText(error)});
      }
    }
    const summary = batchSummary(action, outcomes);
    setSelected({key, ids: summary.failed});
    setResult({key, ...summary});
    if (summary.failed.length) {
      await refresh();
      throw new Error(summary.line);
    }
  });

  const actOne = (id, action) => perform(`job:${id}`, () => act(id, action));
  const detailPane = detailJob && html`<${MessageDetail} key=${detailJob} id=${detailJob} job=${detail} history=${history}
    paged=${paged} narrow=${narrow} onAction=${actOne} />`;

  const startBatch = (action) => {
    if (action !== 'delete') return runBatch(action);
    const count = chosen.length;
    confirm({title: t('删除选中的 {0} 条记录？', [count]),
      description: t('删除本次选中的记录及其关联播放记录，不包含筛选外记录。关联重播会停止；原始邮件不会重新入队，界面无法恢复。'),
      cancelLabel: t('保留记录'), label: t('删除选中的 {0} 条记录', [count]), destructive: true,
      onConfirm: () => runBatch('delete')});
  };

  const toggleSelecting = () => {
    setSelecting(!selecting);
    setSelected({key, ids: []});
    setResult(null);
  };
  const toggle = (id) => setSelected({key, ids: chosen.includes(id) ? chosen.filter((x) => x !== id) : [...chosen, id]});
  const allChosen = items.length > 0 && items.every((job) => chosen.includes(job.id));
  const someChosen = !allChosen && items.some((job) => chosen.includes(job.id));
  const opener = useRef(null);  // the element that opened the sheet, focused again when it closes
  const open = (id) => {
    setSelectedId(id);
    if (narrow) {
      opener.current = document.activeElement;
      setSheetOpen(true);
    }
  };
  // An opened sheet puts focus on its title.
  const sheetShown = narrow && sheetOpen && Boolean(detail);
  useEffect(() => {
    if (!sheetShown) return;
    const title = document.querySelector('.inbox-view dialog.info-sheet[open] .sheet-header h2');
    if (!title) return;
    title.tabIndex = -1;
    title.focus();
  }, [sheetShown]);
  const closeSheet = () => {
    setSheetOpen(false);
    const back = opener.current;
    if (back?.isConnected) setTimeout(() => back.focus(), 0);
  };

  // The list is one Tab stop; Enter opens the focused row.
  const rows = useRovingRows({keys: items.map((job) => job.id), current: detailJob, onOpen: open});

  const empty = emptyState(view, snapshot.sources);
  const emptyAction = {
    'clear-search': [t('清空搜索'), () => setSearch('')], 'all-sources': [t('查看全部来源'), () => setSource('all')],
    'active-scope': [t('查看播报记录'), () => setScope('active')], all: [t('查看全部'), () => setFilter('all')],
    connections: [t('管理消息接入'), () => navigate?.('connections')],
  }[empty.button];
  const searchId = `search-${history ? 'history' : 'inbox'}`;

  let panel = null;
  if (items.length === 0) {
    if (paged && list.loading) panel = html`<div class="empty-panel" aria-busy="true"><p>${t('正在读取消息…')}</p></div>`;
    else if (paged && list.error) {
      panel = html`<div class="empty-panel" role="alert"><p>${list.error}</p>
        <${Button} variant="outline" onClick=${list.reload}>${t('重试')}<//></div>`;
    } else if (paged && list.next != null) {
      panel = html`<div class="empty-panel"><${Button} variant="outline" onClick=${list.loadMore}>${t('继续查找消息')}<//></div>`;
    } else {
      panel = html`<div class="empty-panel"><h2>${empty.title}</h2><p>${empty.hint}</p>
        ${emptyAction && html`<${Button} variant="outline" onClick=${emptyAction[1]}>${emptyAction[0]}<//>`}</div>`;
    }
  }

  return html`<section class=${history ? 'inbox-view history-view' : 'inbox-view'} data-section=${section}>
    <div class="inbox-tools">
      ${history
        ? html`<${Segment} label=${t('记录范围')} options=${SCOPES} value=${scope} onChange=${setScope} disabled=${batchRunning} />`
        : html`<${Segment} label=${t('消息筛选')} options=${FILTERS} value=${filter} onChange=${setFilter} disabled=${batchRunning} />`}
      <${SourceMenu} sources=${snapshot.sources} value=${chosenSource(snapshot.sources, source)} onChange=${setSource}
        disabled=${batchRunning} />
      <div class="inbox-search">
        <label class="sr-only" for=${searchId}>${t('搜索消息')}</label>
        <input id=${searchId} type="search" maxlength="256" placeholder=${t('搜索消息或来源…')} value=${search}
          disabled=${batchRunning} onInput=${(e) => setSearch(e.currentTarget.value)} />
      </div>
      <${Button} variant="outline" size="sm" disabled=${batchRunning} onClick=${toggleSelecting}>
        ${selecting ? t('退出选择') : t('批量选择')}<//>
    </div>
    ${selecting && html`<div class="batch-tools">
      <label><input type="checkbox" checked=${allChosen} indeterminate=${someChosen}
        onChange=${() => setSelected({key, ids: allChosen ? [] : items.map((job) => job.id)})} />
        ${t('全选当前展示结果（{0} 条）', [items.length])}</label>
      ${batchActions(view).map((action) => html`<${Button} variant=${action === 'delete' ? 'destructive' : 'secondary'} size="sm"
        data-action=${action} disabled=${batchRunning || chosen.length === 0 ||
          chosen.some((id) => !eligible(items.find((job) => job.id === id), action) || pending.has(`job:${id}`))}
        onClick=${() => startBatch(action)}>${t(BATCH_LABELS.get(action))}<//>`)}
      ${batchRunning && html`<span role="status">${t('正在逐条处理…')}</span>`}
      ${result && result.key === key && html`<div class="batch-result" role="status"><p>${result.line}</p>
        ${result.failures.length > 0 && html`<ul>${result.failures.map((line) => html`<li>${line}</li>`)}</ul>`}</div>`}
    </div>`}
    ${panel ?? html`<div class="inbox-split">
      <div class="message-list" ...${rows.listProps}>
        <p class="message-list-caption">${history ? t('播报记录') : t('消息')} ${t('{0} 条', [items.length])}</p>
        ${items.map((job) => {
          const title = jobTitle(job, snapshot.sources ?? []);
          return html`<div class="message-row-wrapper" key=${job.id} data-job=${job.id}
            data-current=${job.id === detailJob ? 'true' : 'false'} data-selected=${chosen.includes(job.id) ? 'true' : 'false'}>
            ${selecting
              ? html`<label class=${history ? 'message-row message-row-history' : 'message-row'}>
                  <input type="checkbox" class="message-row-select" aria-label=${t('选择记录：{0}', [title])}
                    data-row=${job.id} tabindex=${rows.rowTabIndex(job.id)} checked=${chosen.includes(job.id)}
                    onChange=${() => toggle(job.id)} />
                  <${RowContent} job=${job} snapshot=${snapshot} view=${{...view, search: debounced}} history=${history} />
                  <button type="button" class="message-row-open" aria-label=${t('查看详情：{0}', [title])}
                    tabindex="-1" onClick=${() => open(job.id)}>›</button></label>`
              : html`<button type="button" class=${history ? 'message-row message-row-history' : 'message-row'}
                  data-row=${job.id} tabindex=${rows.rowTabIndex(job.id)} onClick=${() => open(job.id)}>
                  <${RowContent} job=${job} snapshot=${snapshot} view=${{...view, search: debounced}} history=${history} /></button>`}
          </div>`;
        })}
        ${paged && list.next != null && html`<${Button} variant="outline" onClick=${list.loadMore}>${t('加载更多')}<//>`}
        ${paged && list.error && html`<p role="alert">${list.error} <${Button} variant="link" onClick=${list.reload}>${t('重试')}<//></p>`}
      </div>
      ${!narrow && html`<div class="desktop-detail">${detailPane}</div>`}
    </div>`}
    ${narrow && html`<${InfoSheet} open=${sheetOpen && Boolean(detail)} title=${t('消息详情')}
      description=${t('查看原文、播放或标记处理。')} onClose=${closeSheet}>
      <${SheetTools} items=${items} /><div class="mobile-detail-sheet">${detailPane}</div><//>`}
  </section>`;
}
