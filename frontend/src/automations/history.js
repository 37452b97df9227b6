// A run's detail (read from the service when the snapshot pages its lists)
// and the sheet of the whole run history: pages loaded with their cursor and
// merged by id, one load at a time, a failed load repeated by "重试".
import {html, useEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {desktopApi} from '../bridge.js';
import {Button} from '../kit/button.js';
import {InfoSheet} from '../kit/dialogs.js';
import {focusFirst} from '../kit/focus-rule.js';
import {useRovingRows} from '../kit/roving.js';
import {absoluteTime} from '../texts/labels.js';
import {t} from '../texts/i18n.js';
import {useWorkspace} from '../workspace.js';
import {byRunOrder, runDetailText, runState} from './runs.js';

export function RunBadge({run}) {
  const state = runState(run);
  return html`<span class="run-badge" data-badge=${state.badge}>${t(state.label)}</span>`;
}

// The run itself, again on each change and on a retry, when the service
// pages its lists; else the copy given.
export function RunDetail({run}) {
  const {snapshot, contentVersion} = useWorkspace();
  const paged = snapshot.query_contract === 'paged-v1';
  const [read, setRead] = useState({run: null, failed: false});
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    if (!paged) return undefined;
    let live = true;
    setRead((current) => ({run: current.run, failed: false}));
    desktopApi.automationRun(run.id).then(
      (fetched) => { if (live) setRead({run: fetched, failed: false}); },
      () => { if (live) setRead((current) => ({run: current.run, failed: true})); });
    return () => { live = false; };
  }, [paged, run.id, contentVersion, attempt]);
  if (!paged) return html`<pre class="code-block run-detail">${runDetailText(run)}</pre>`;
  if (read.failed) {
    return html`<div class="run-detail-failed" role="alert"><p>${t('无法读取执行历史，请重试。')}</p>
      <${Button} size="sm" onClick=${() => setAttempt((n) => n + 1)}>${t('重试')}<//></div>`;
  }
  if (!read.run) return html`<p class="hint" role="status">${t('正在读取执行记录…')}</p>`;
  return html`<pre class="code-block run-detail">${runDetailText(read.run)}</pre>`;
}

const mergeById = (list, items) => {
  const byId = new Map(list.map((run) => [run.id, run]));
  for (const run of items) byId.set(run.id, run);
  return [...byId.values()];
};

export function RunHistory({open, onClose}) {
  const {snapshot} = useWorkspace();
  const [runs, setRuns] = useState([]);
  const [cursor, setCursor] = useState(null);
  const [loading, setLoading] = useState(false);
  const [failed, setFailed] = useState(null);  // the request to repeat
  const [chosen, setChosen] = useState(null);
  const list = useRef(null);
  const detail = useRef(null);
  const scroll = useRef(0);
  const running = useRef(false);
  const load = async (from, replace) => {
    if (running.current) return;
    running.current = true;
    setLoading(true);
    setFailed(null);
    try {
      const page = await desktopApi.automationRuns(from);
      const items = Array.isArray(page?.items) ? page.items : [];
      setRuns((current) => (replace ? mergeById([], items) : mergeById(current, items)));
      setCursor(page?.next_cursor ?? null);
    } catch {
      setFailed({from, replace});
    } finally {
      running.current = false;
      setLoading(false);
    }
  };
  useEffect(() => { if (open) load(null, true); }, [open]);
  const copies = new Map((snapshot.automation_runs ?? []).map((run) => [run.id, run]));
  const shown = runs.map((run) => copies.get(run.id) ?? run).sort(byRunOrder);
  // The rows' detail buttons are one Tab stop.
  const rows = useRovingRows({keys: shown.map((run) => run.id)});
  const back = () => {
    const id = chosen.id;
    setChosen(null);
    requestAnimationFrame(() => {
      if (list.current) list.current.scrollTop = scroll.current;
      list.current?.querySelector(`[data-run-detail="${id}"] button`)?.focus();
    });
  };
  // The run's details take the list's place, and the focus with them.
  const choose = (run, event) => {
    scroll.current = list.current?.scrollTop ?? 0;
    setChosen(run);
    focusFirst(() => detail.current, event.currentTarget);
  };
  return html`<${InfoSheet} open=${open} onClose=${onClose} title=${t('全部执行历史')}
    description=${t('按开始执行时间倒序排列；仅显示保留期限内的记录。')}>
    <div class="info-sheet-body run-history">
      ${chosen ? html`<div class="run-history-detail" ref=${detail}>
          <${Button} variant="link" onClick=${back}>${t('返回执行历史')}<//>
          <h3>${chosen.rule_name}</h3><${RunBadge} run=${chosen} /><${RunDetail} run=${chosen} />
        </div>`
        : html`<div class="run-history-list" ref=${list} ...${rows.listProps}>
          ${shown.length === 0 && !loading && !failed && html`<p class="hint">${t('暂无执行记录。')}</p>`}
          ${shown.map((run) => html`<div class="source-row run-row" data-run-detail=${run.id}>
            <div class="source-row-copy"><strong>${run.rule_name}</strong>
              <span class="hint">${absoluteTime(run.started_at)}</span></div>
            <${RunBadge} run=${run} />
            <${Button} variant="outline" size="sm" data-row=${run.id} tabindex=${rows.rowTabIndex(run.id)}
              onClick=${(event) => choose(run, event)}>${t('详情')}<//>
          </div>`)}
          ${failed && html`<p class="form-error" role="alert">${t('无法读取执行历史，请重试。')}</p>`}
          <div class="form-footer">
            ${(cursor || failed) && html`<${Button} variant="outline" busy=${loading}
              onClick=${() => (failed ? load(failed.from, failed.replace) : load(cursor, false))}>
              ${failed ? t('重试') : t('加载更多')}<//>`}
            <${Button} variant="ghost" disabled=${loading} onClick=${() => load(null, true)}>${t('刷新')}<//>
          </div>
        </div>`}
    </div>
  <//>`;
}
