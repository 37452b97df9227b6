// The mail review ("历史邮件") of the connections view's mail tab: the
// toolbar entry with the latest review's state (polled while it runs), the
// planning dialog that checks a range and starts or reuses the analysis
// (a start keeps it open on the run's state as it goes), the record sheet
// of saved reviews with their results by category, and the inspection of
// one mail with its evidence, original and source details.
// Every load carries a sequence number: an older answer never overwrites a
// newer one.
import {html, useEffect, useRef, useState} from '../vendor/htm/preact/standalone.mjs';
import {desktopApi} from './bridge.js';
import {isTab} from './focus-cycle.js';
import {Button} from './kit/button.js';
import {useModal, usePinnedTop} from './kit/dialogs.js';
import {DateTimeField} from './kit/datetime.js';
import {ChoiceList} from './kit/fields.js';
import {MenuField} from './kit/menu.js';
import {Tabs} from './kit/tabs.js';
import {Tooltip} from './kit/tooltip.js';
import {CATEGORIES, POLL_MS, analysisStarted, analysisText, bodyNeedsLoad, currentRun, dayText, endBounds, isDone, isRunning,
  itemBadge, itemSender, itemTitle, latestRun, mergeItems, missingText, normaliseBody, pickStart, planDefaults,
  planStatus, presetRange, primaryAction, recordLine, recordRuns, retryOutcome, runLabel, runStatus, showsRunState,
  showsSummaryLink}
  from './mail-review-state.js';
import {mailDate, meaningfulDeadline} from './reading-text.js';
import {summaryReadiness} from './summary-readiness.js';
import {errorText, t} from './texts/i18n.js';
import {absoluteTime, currentLocale, sourceName} from './texts/labels.js';
import {useWorkspace} from './workspace.js';

// The draft the page keeps while the user visits the summary settings.
let keptDraft = null;
export const mailReviewDraft = () => keptDraft;
export const keepMailReviewDraft = (draft) => { keptDraft = draft; };

const today = () => dayText(new Date());
const shortDay = (day) => {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(day ?? ''));
  if (!match) return String(day ?? '');
  return new Intl.DateTimeFormat(currentLocale(), {month: 'short', day: 'numeric'})
    .format(new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3])));
};

// A load whose answers count only while they are the latest asked.
function useLatest() {
  const counter = useRef(0);
  return () => {
    const mine = ++counter.current;
    return () => mine === counter.current;
  };
}

// The configuration hint on the disabled start button.
function ConfigurationHint({label, missing, onConfigure}) {
  const [open, setOpen] = useState(false);
  const box = useRef(null);
  const trigger = useRef(null);
  const closing = useRef(null);
  const cancelClose = () => { clearTimeout(closing.current); closing.current = null; };
  const leave = () => {
    cancelClose();
    closing.current = setTimeout(() => { if (!box.current?.contains(document.activeElement)) setOpen(false); }, 180);
  };
  useEffect(() => cancelClose, []);
  const onKeyDown = (event) => {
    if (event.key === 'Escape' && open) {
      event.preventDefault();
      event.stopPropagation();
      setOpen(false);
      trigger.current?.focus();
    }
  };
  const onTriggerKey = (event) => {
    if (event.key === 'Enter' || event.key === ' ') { event.preventDefault(); setOpen(true); }
    if (isTab(event) && event.shiftKey) setOpen(false);
    if (isTab(event) && !event.shiftKey && open) {
      const next = box.current?.querySelector('.analysis-config-popover button');
      if (next) { event.preventDefault(); next.focus(); }
    }
  };
  const onPopoverKey = (event) => {
    if (isTab(event)) {
      setOpen(false);
      if (!event.shiftKey) {
        const close = box.current?.closest('dialog')?.querySelector('.dialog-close');
        if (close) { event.preventDefault(); close.focus(); }
      }
    }
  };
  return html`<span class="analysis-config" ref=${box} onMouseEnter=${() => { cancelClose(); setOpen(true); }}
    onMouseLeave=${leave} onKeyDown=${onKeyDown}>
    <button type="button" ref=${trigger} class="analysis-config-trigger" aria-expanded=${open ? 'true' : 'false'}
      onFocus=${() => setOpen(true)} onKeyDown=${onTriggerKey}>${t('{0}不可用，查看配置说明', [label])}</button>
    ${open && html`<div class="analysis-config-popover" role="dialog" aria-label=${t('AI 摘要配置说明')} onKeyDown=${onPopoverKey}>
      <strong>${t('尚未配置 AI 摘要')}</strong>
      <p>${missingText(missing)}</p>
      <${Button} size="sm" onClick=${onConfigure}>${t('前往配置')}<//>
    </div>`}
  </span>`;
}

function PlanningDialog({sources, runs, draft, onDraftChange, onClose, onPlanned, reload}) {
  const {snapshot} = useWorkspace();
  const dialog = useRef(null);
  useModal(dialog, true);
  usePinnedTop(dialog, true);
  const now = today();
  const [plan, setPlan] = useState(() => planDefaults(draft, sources, now));
  const [reused, setReused] = useState(Boolean(draft?.reused));
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  // The run this dialog started, as it stood then: the dialog stays open
  // and says what became of it, as the loads of the entry bring it.
  const [launched, setLaunched] = useState(null);
  const outcome = useRef({});
  const readiness = summaryReadiness(snapshot);
  useEffect(() => onDraftChange?.({...plan, reused}), [plan, reused]);
  const change = (fields) => {
    setPlan((p) => ({...p, ...fields, selected: null, planned: null}));
    setReused(false);
    setLaunched(null);
    setError('');
  };
  const setPreset = (preset) => (preset === 'custom' ? change({preset}) : change({preset, ...presetRange(Number(preset), now)}));
  const run = currentRun(plan, runs);
  const finish = (result) => {
    outcome.current = result;
    dialog.current?.close();
  };
  const act = async (work) => {
    if (busy) return;
    setBusy(true);
    setError('');
    try {
      await work();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };
  const check = () => act(async () => {
    const planned = await desktopApi.planMailReview(plan.source, plan.from, plan.through);
    setPlan((p) => ({...p, selected: planned.id, planned}));
    setReused(Boolean(planned.reused));
    onPlanned(planned);
  });
  const primary = primaryAction(run, reused, readiness.ready);
  const runPrimary = () => {
    switch (primary.action) {
      case 'plan': return check();
      case 'details': return finish({details: run});
      case 'enqueue': return act(async () => { await desktopApi.enqueueMailReviewSummary(run.id); reload(); finish({}); });
      case 'reuse': return act(async () => {
        const reusedRun = await desktopApi.reuseMailReviewResults(run.id);
        setPlan((p) => ({...p, planned: reusedRun, selected: reusedRun.id}));
        onPlanned(reusedRun);
        finish({details: reusedRun});
      });
      default: return act(async () => { await desktopApi.startMailReview(run.id); setLaunched(run); reload(); });
    }
  };
  const bounds = endBounds(plan.from, now);
  const done = isDone(run);
  const started = analysisStarted(run);
  const retried = run ? retryOutcome(run, launched) : '';
  return html`<dialog ref=${dialog} class="mail-review-dialog steady-dialog" aria-labelledby="mail-review-title"
    onClose=${() => onClose(outcome.current, {...plan, reused})}>
    <header class="sheet-header">
      <h2 id="mail-review-title">${t('历史邮件')}</h2>
      <${Button} variant="ghost" size="icon-sm" class="dialog-close" label=${t('关闭')} onClick=${() => finish({})}>×<//>
    </header>
    <p class="dialog-description">${t('选择范围，检查新邮件或复用已有结果。')}</p>
    <div class="mail-review-body">
    ${sources.length === 0
      ? html`<p class="hint">${t('请先添加并验证邮箱。')}</p>`
      : html`<div class="dialog-form">
        <${MenuField} label=${t('邮箱')} value=${plan.source} onChange=${(source) => change({source})}
          options=${sources.map((source) => ({value: source.id, label: sourceName(source.name)}))} />
        <${ChoiceList} label=${t('日期范围')} value=${plan.preset} onChange=${setPreset}
          options=${[{value: '7', label: t('近7天')}, {value: '30', label: t('近30天')}, {value: 'custom', label: t('自定义')}]} />
        <div class="mail-review-range">
          <${DateTimeField} dateOnly label=${t('开始日期')} value=${plan.from} max=${now}
            onChange=${(from) => change({preset: 'custom', ...pickStart(from, plan.through)})} />
          <${DateTimeField} dateOnly label=${t('结束日期')} value=${plan.through} min=${bounds.min} max=${bounds.max}
            onChange=${(through) => change({preset: 'custom', through})} />
        </div>
        <p class="hint">${t('包含结束当天，最多366天。检查不调用 AI；已有结果会复用并补齐汇总。')}</p>
      </div>`}
    ${run && html`<div class="mail-review-status" role="status">
      ${showsRunState(run, launched) && html`<p class="mail-review-started">${runStatus(run)}</p>`}
      ${retried && html`<p class="mail-review-retried">${retried}</p>`}
      <p>${planStatus(run, reused)}</p>
      <div class="dialog-actions">
        ${!done && started && html`<${Button} variant="outline" size="sm" onClick=${() => finish({details: run})}>${t('查看结果')}<//>`}
        <${Button} variant="outline" size="sm" disabled=${busy} onClick=${check}>${t('重新检查')}<//>
      </div>
      ${run.summary_job && html`<p class="hint">${runStatus(run)}${t('，不会自动重复播报。')}</p>`}
      ${!done && !isRunning(run) && html`<p class="hint">${t('待分析邮件的片段会发送给已配置的 AI 服务，成功结果汇总加入待播。')}</p>`}
    </div>`}
    </div>
    ${(error || run?.error) && html`<p class="review-action-error" role="alert">${error || errorText(run.error)}</p>`}
    <div class="dialog-actions">
      <${Button} busy=${busy} disabled=${primary.disabled || !plan.source} onClick=${runPrimary}>${primary.label}<//>
      ${primary.hint && html`<${ConfigurationHint} label=${primary.label} missing=${readiness.missing}
        onConfigure=${() => finish({configure: true})} />`}
    </div>
  </dialog>`;
}

// The paged results of one run in one category.
function ResultList({run, onInspect, restoreTo}) {
  const [category, setCategory] = useState('all');
  const [items, setItems] = useState([]);
  const [next, setNext] = useState(null);
  const [error, setError] = useState('');
  const [loading, setLoading] = useState(false);
  const pages = useRef(new Map());  // run id + category -> pages loaded
  const latest = useLatest();
  const scope = `${run.id}:${category}`;
  const fetchPages = async (count, from, base) => {
    const current = latest();
    setLoading(true);
    let merged = base;
    let before = from;
    let loaded = 0;
    let cursor = null;
    try {
      do {
        const page = await desktopApi.mailReviewItems(run.id, before, category === 'all' ? null : category);
        if (!current()) return;
        const got = page?.items ?? [];
        merged = mergeItems(merged, got);
        loaded += 1;
        cursor = got.length === 0 ? null : page?.next ?? null;
        before = cursor;
      } while (cursor != null && loaded < count);
      setItems(merged);
      setNext(cursor);
      setError('');
      return loaded;
    } catch (failure) {
      if (current()) setError(errorText(failure));
      return 0;
    } finally {
      if (current()) setLoading(false);
    }
  };
  const shownScope = useRef(scope);  // the scope `items` belong to
  const reload = async () => {
    const count = Math.max(1, pages.current.get(scope) ?? 1);
    const base = shownScope.current === scope ? items : [];
    const loaded = await fetchPages(count, null, base);
    if (loaded) {
      shownScope.current = scope;
      pages.current.set(scope, Math.max(1, loaded));
    }
  };
  useEffect(() => { reload(); }, [scope, run.completed, run.failed, run.state]);
  const more = async () => {
    const loaded = await fetchPages(1, next, items);
    if (loaded) pages.current.set(scope, (pages.current.get(scope) ?? 1) + 1);
  };
  const list = useRef(null);
  useEffect(() => {
    if (!restoreTo) return;
    if (list.current) list.current.scrollTop = restoreTo.scroll;
    list.current?.querySelector(`[data-mail-inspect="${CSS.escape(restoreTo.opener)}"]`)?.focus();
  }, [restoreTo]);
  const open = (item, tab) => onInspect(item, tab, `${item.key}:${tab}`, list.current?.scrollTop ?? 0, setItems);
  return html`<div class="mail-results" ref=${list}>
    <div class="mail-results-toolbar">
      <${ChoiceList} label=${t('分类')} value=${category} onChange=${setCategory}
        options=${CATEGORIES.map(([value, label]) => ({value, label: t(label)}))} />
      <${Button} variant="outline" size="sm" busy=${loading} onClick=${reload}>${t('刷新结果')}<//>
    </div>
    ${error && html`<p class="review-action-error" role="alert">${error}</p>`}
    ${items.length === 0 && !loading && !error && html`<p class="hint">${(run.total ?? 0) === 0 ? t('这个范围内没有邮件。')
      : t('暂无可展示的该分类结果。营销邮件已隐藏；未分析邮件会在分析后显示。')}</p>`}
    <ul>${items.map((item) => html`<li key=${item.key} class="mail-result" data-key=${item.key}>
      <div class="mail-result-heading"><strong>${itemTitle(item)}</strong> <span class="badge">${itemBadge(item)}</span></div>
      <p class="mail-result-meta">${itemSender(item)} · ${mailDate((item.message ?? item.header)?.date)}</p>
      ${item.analysis && html`<div class="mail-result-analysis">
        ${item.analysis.basis === 'headers' && html`<p class="hint">${t('正文不可用 · 仅标题与发件人分析')}</p>`}
        ${analysisText(item, 'summary') && html`<p class="mail-result-summary">${analysisText(item, 'summary')}</p>`}
        ${item.analysis.basis !== 'headers' && meaningfulDeadline(analysisText(item, 'deadline'))
          && html`<p class="mail-result-deadline">${t('截止：')}${analysisText(item, 'deadline')}</p>`}
      </div>`}
      ${item.error && html`<p class="review-action-error">${errorText(item.error)}</p>`}
      ${item.reminded_at ? html`<p class="hint">${t('已播报：{0}', [absoluteTime(item.reminded_at)])}</p>`
        : item.notification_job && html`<p class="hint">${t('已有实时提醒记录')}</p>`}
      <div class="dialog-actions">
        ${item.analysis && html`<${Button} variant="outline" size="sm" data-mail-inspect=${`${item.key}:evidence`}
          onClick=${() => open(item, 'evidence')}>${t('判断依据')}<//>`}
        <${Button} variant="outline" size="sm" data-mail-inspect=${`${item.key}:original`}
          onClick=${() => open(item, 'original')}>${t('查看原文')}<//>
      </div>
    </li>`)}</ul>
    ${next != null && html`<${Button} variant="outline" busy=${loading} onClick=${more}>${t('加载更多')}<//>`}
  </div>`;
}

function BodyPane({item, loading, failure, onLoad}) {
  const state = item.body_state ?? 'not_loaded';
  let content;
  if (loading) {
    content = html`<p class="hint" role="status">${state === 'expired' ? t('本地正文已清理，正在从邮箱重新读取…') : t('正在只读加载正文…')}</p>`;
  } else if (failure || state === 'failed') {
    content = html`<p class="review-action-error" role="alert">${t('原文加载失败：')}${failure || errorText(item.body_error ?? '')}</p>
      <${Button} variant="outline" size="sm" onClick=${onLoad}>${t('重试加载正文')}<//>`;
  } else if (state === 'missing') content = html`<p class="hint">${t('邮件已从服务器移除，无法加载正文。')}</p>`;
  else if (state === 'no_text') content = html`<p class="hint">${t('此邮件没有可读取的文本正文，可能仅包含附件；未读取附件。')}</p>`;
  else if (state === 'unreadable') content = html`<p class="hint">${t('正文编码暂不受支持，请在邮箱客户端查看原邮件。')}</p>`;
  else if (item.message) {
    const body = normaliseBody(item.message.body);
    content = body ? html`<pre class="code-block mail-original">${body}</pre>` : html`<p class="hint">${t('此邮件正文为空。')}</p>`;
  } else {
    content = html`<p class="hint">${t('正文尚未加载。')}</p><${Button} variant="outline" size="sm" onClick=${onLoad}>${t('加载正文')}<//>`;
  }
  return html`<div class="detail-original">${content}
    <p class="hint">${t('只读显示受限文本片段，不加载附件或远程图片；此操作不调用 AI。')}</p></div>`;
}

function Inspection({run, item: first, tab: firstTab, onBack, onItem}) {
  const [item, setItem] = useState(first);
  const [tab, setTab] = useState(firstTab);
  const [loading, setLoading] = useState(false);
  const [failure, setFailure] = useState('');
  const heading = useRef(null);
  useEffect(() => heading.current?.focus(), []);
  const load = async () => {
    if (loading) return;
    setLoading(true);
    setFailure('');
    try {
      const loaded = await desktopApi.mailReviewBody(run.id, item.uid);
      setItem(loaded);
      onItem(loaded);
    } catch (error) {
      setFailure(errorText(error));
    } finally {
      setLoading(false);
    }
  };
  useEffect(() => { if (tab === 'original' && bodyNeedsLoad(item) && !failure) load(); }, [tab]);
  const presentation = item.analysis?.presentation ?? {};
  const reason = analysisText(item, 'reason');
  const evidence = analysisText(item, 'evidence');
  const mail = item.message ?? item.header ?? {};
  return html`<div class="mail-inspection">
    <${Button} variant="link" onClick=${onBack}>${t('返回结果列表')}<//>
    <h3 tabindex="-1" ref=${heading}>${itemTitle(item)}</h3>
    <p class="mail-result-meta">${itemSender(item)} · ${mailDate(mail.date)}</p>
    ${presentation.body && html`<section><h4>${t('邮件译文')}</h4><p class="mail-translation">${presentation.body}</p>
      <p class="hint">${t('译文基于可读取的正文片段，原文保留供核对。')}</p></section>`}
    <${Tabs} label=${t('邮件详情内容')} value=${tab} onChange=${setTab} tabs=${[
      {id: 'evidence', label: t('判断依据'), content: html`<div class="review-evidence-content">
        ${reason || evidence
          ? html`${reason && html`<p>${reason}</p>`}
              ${evidence && html`<blockquote>${evidence}</blockquote>`}`
          : html`<p class="hint">${t('暂无分析依据。')}</p>`}</div>`},
      {id: 'original', label: t('邮件原文'), content: html`<${BodyPane} item=${item} loading=${loading} failure=${failure} onLoad=${load} />`},
      {id: 'reference', label: t('来源信息'), content: html`<div class="mail-reference">
        <p>${[run.account_label || sourceName(run.source_name), run.mailbox, `UIDVALIDITY ${run.uid_validity ?? ''}`, `UID ${item.uid ?? ''}`].join(' · ')}</p>
        <p>${t('原始时间：')}${mail.date || t('未提供')}</p></div>`},
    ]} />
  </div>`;
}

function RecordSheet({runs, opened, onClose, onViewSummary, reload}) {
  const sheet = useRef(null);
  useModal(sheet, true);
  const shown = recordRuns(runs, opened);
  const [chosen, setChosen] = useState(opened?.id ?? shown[0]?.id ?? null);
  const run = shown.find((r) => r.id === chosen) ?? shown[0] ?? null;
  const [replaying, setReplaying] = useState(false);
  const [error, setError] = useState('');
  const [inspecting, setInspecting] = useState(null);  // {item, tab, opener, scroll, update}
  const [restore, setRestore] = useState(null);
  const requestIds = useRef(new Map());  // run id -> the replay's request id until it succeeds
  const replay = async () => {
    if (replaying) return;
    const key = requestIds.current.get(run.id) ?? crypto.randomUUID();
    requestIds.current.set(run.id, key);
    setReplaying(true);
    setError('');
    try {
      await desktopApi.replayMailReviewSummary(run.id, key);
      requestIds.current.delete(run.id);
      reload();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setReplaying(false);
    }
  };
  const spoken = run?.summary_status === 'completed';
  return html`<dialog ref=${sheet} class="info-sheet info-sheet-wide" aria-labelledby="mail-record-title" onClose=${onClose}>
    <header class="sheet-header">
      <h2 id="mail-record-title">${t('历史邮件')}</h2>
      <${Button} variant="ghost" size="icon-sm" label=${t('关闭')} onClick=${() => sheet.current?.close()}>×<//>
    </header>
    <p class="dialog-description">${t('查看已保存的回顾结果，不会重新分析。')}</p>
    ${run && html`<div class="sheet-body">
      ${!inspecting && html`<${MenuField} label=${t('回顾记录')} value=${run.id} onChange=${(id) => { setChosen(id); setError(''); }}
        options=${shown.map((r) => ({value: r.id, label: runLabel(r)}))} />
      <div class="mail-review-line">
        <span>${recordLine(run)}</span>
        ${showsSummaryLink(run) && html`<${Button} variant="link" size="sm" onClick=${() => onViewSummary(run.summary_job)}>${t('查看汇总消息')}<//>`}
        ${spoken && html`<${Button} variant="outline" size="sm" busy=${replaying} onClick=${replay}>${t('再次播报')}<//>`}
      </div>
      ${(run.header_only ?? 0) > 0 && html`<p class="hint">${t('{0} 封仅依据标题和发件人。', [run.header_only])}</p>`}
      ${isRunning(run) && html`<progress class="mail-review-progress" aria-label=${t('详情分析进度')}
        max=${Math.max(1, run.total ?? 0)} value=${(run.completed ?? 0) + (run.failed ?? 0)}></progress>`}
      ${spoken && html`<p class="hint">${t('再次播报会使用已有结果，加入队列并遵守当前播报规则。')}</p>`}
      ${!run.summary_job && run.can_summarize && html`<p class="hint">${t('尚无汇总；在“历史邮件”中检查相同范围即可复用结果并补齐。')}</p>`}
      ${(error || run.error) && html`<p class="review-action-error" role="alert">${error || errorText(run.error)}</p>`}`}
      ${inspecting && html`<${Inspection} key=${inspecting.opener} run=${run} item=${inspecting.item} tab=${inspecting.tab}
        onItem=${(loaded) => inspecting.update((items) => mergeItems(items, [loaded]))}
        onBack=${() => { setRestore({opener: inspecting.opener, scroll: inspecting.scroll}); setInspecting(null); }} />`}
      <div hidden=${Boolean(inspecting)}>
        <${ResultList} key=${run.id} run=${run} restoreTo=${restore}
          onInspect=${(item, tab, opener, scroll, update) => setInspecting({item, tab, opener, scroll, update})} />
      </div>
    </div>`}
  </dialog>`;
}

// The toolbar entry of the mail tab.
export function MailReviewEntry({sources, openOnMount = false, onConfigure, onViewSummary, onOpenChange}) {
  const [runs, setRuns] = useState([]);
  const [loadError, setLoadError] = useState(null);
  const [planning, setPlanning] = useState(() => (openOnMount ? {draft: keptDraft} : null));
  const [record, setRecord] = useState(null);  // {opened}
  const opener = useRef(null);
  const latest = useLatest();
  const load = async () => {
    const current = latest();
    try {
      const answer = await desktopApi.mailReviews();
      if (!current()) return;
      setRuns(Array.isArray(answer) ? answer : []);
      setLoadError(null);
    } catch (error) {
      if (current()) setLoadError(errorText(error));
    }
  };
  useEffect(() => { load(); }, []);
  const shown = latestRun(runs);
  const polling = isRunning(shown);
  useEffect(() => {
    if (!polling) return undefined;
    const every = setInterval(() => { if (!document.hidden) load(); }, POLL_MS);
    return () => clearInterval(every);
  }, [polling]);
  // The summary's status is the service's word at the last load: when its
  // job changes in the snapshot (its playback started or ended), load again.
  const {snapshot} = useWorkspace();
  const summaryId = shown?.summary_job ?? null;
  const summaryJob = summaryId ? (snapshot.jobs ?? []).find((job) => job.id === summaryId) : null;
  const summaryPlaying = Boolean(summaryId) && snapshot.playback?.job_id === summaryId && snapshot.playback?.status === 'playing';
  const summaryMoment = summaryId ? `${summaryId}:${summaryJob?.status ?? ''}:${summaryPlaying}` : '';
  const lastMoment = useRef('');
  useEffect(() => {
    const before = lastMoment.current;
    lastMoment.current = summaryMoment;
    if (before && summaryMoment && before !== summaryMoment) load();
  }, [summaryMoment]);
  useEffect(() => onOpenChange?.(Boolean(planning || record)), [planning, record]);
  const planned = (run) => {
    if (analysisStarted(run)) setRuns((list) => [run, ...list.filter((r) => r.id !== run.id)]);
    load();
  };
  const cancel = async () => {
    try { await desktopApi.cancelMailReview(shown.id); } catch (error) { setLoadError(errorText(error)); }
    load();
  };
  const tooltip = shown ? `${sourceName(shown.source_name)} · ${shortDay(shown.from)}—${shortDay(shown.through)}` : '';
  const closed = (result, draft) => {
    setPlanning(null);
    if (!result.configure) keptDraft = null;
    if (result.configure) {
      keptDraft = draft;
      onConfigure?.(draft);
      return;
    }
    if (result.details && analysisStarted(result.details)) setRecord({opened: result.details});
    else opener.current?.focus();
  };
  return html`<div class="mail-review-entry">
    ${loadError && !shown
      ? html`<span class="hint" title=${loadError}>${t('状态暂不可用')}</span>`
      : shown && html`<span class="mail-review-state">${runStatus(shown)}</span>
        <${Tooltip} text=${tooltip}><${Button} variant="link" size="sm" onClick=${() => setRecord({opened: shown})}>${t('详情')}<//><//>
        ${polling && html`<${Button} variant="ghost" size="sm" onClick=${cancel}>${t('取消分析')}<//>`}`}
    <${Button} variant="outline" size="sm" onClick=${(e) => { opener.current = e.currentTarget; setPlanning({draft: keptDraft}); }}>${t('历史邮件')}<//>
    ${planning && html`<${PlanningDialog} sources=${sources} runs=${runs} draft=${planning.draft} reload=${load}
      onDraftChange=${(draft) => { keptDraft = draft; }} onPlanned=${planned} onClose=${closed} />`}
    ${record && html`<${RecordSheet} runs=${runs} opened=${record.opened} reload=${load} onViewSummary=${onViewSummary}
      onClose=${() => { setRecord(null); opener.current?.focus(); }} />`}
  </div>`;
}
