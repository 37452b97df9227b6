// The check notice: after a message check ends, its outcome from the
// snapshot's `refresh`, expanded for 6 s after `completed_at`, then kept
// collapsed only when a source failed. "查看结果" opens the latest results,
// one entry per source; after errors the check can be run again.
import {html, useEffect, useRef, useState} from '../vendor/htm/preact/standalone.mjs';
import {desktopApi} from './bridge.js';
import {Button} from './kit/button.js';
import {useModal} from './kit/dialogs.js';
import {t, translateMessage} from './texts/i18n.js';
import {sourceName, toDate} from './texts/labels.js';
import {useWorkspace} from './workspace.js';

export const EXPANDED_MS = 6000;

// The finished check the notice tells of, or null.
export function finishedCheck(snapshot) {
  const refresh = snapshot?.refresh;
  if (!refresh || snapshot.history_lock?.locked || refresh.running || !refresh.id) return null;
  const completed = toDate(refresh.completed_at);
  const results = Object.entries(refresh.results ?? {});
  if (!completed || results.length === 0) return null;
  const errors = new Set(Array.isArray(refresh.errors) ? refresh.errors : []);
  return {id: refresh.id, completedAt: completed.getTime(), results, errors};
}

function ResultsDialog({open, check, onClose}) {
  const {snapshot, perform, pending} = useWorkspace();
  const dialog = useRef(null);
  useModal(dialog, open);
  const sources = snapshot.sources ?? [];
  const busy = pending.has('check-and-speak') || Boolean(snapshot.refresh?.running);
  return html`<dialog ref=${dialog} class="check-results-dialog" aria-labelledby="check-results-title"
    aria-describedby="check-results-description" onClose=${onClose}>
    <h2 id="check-results-title">${t('最近检查结果')}</h2>
    <p class="dialog-description" id="check-results-description">${t('这里只显示消息来源的检查结果；AI 整理进度请查看对应消息。')}</p>
    ${check && html`<ul class="check-results">${check.results.map(([id, text]) => html`
      <li class=${check.errors.has(id) ? 'result-error' : undefined} data-source=${id}>
        <strong>${sourceName(sources.find((source) => source.id === id)?.name ?? id)}</strong>
        <div>${translateMessage(String(text ?? ''))}</div>
      </li>`)}</ul>`}
    <div class="dialog-actions">
      ${check && check.errors.size > 0 && html`<${Button} variant="default" busy=${busy}
        onClick=${() => perform('check-and-speak', () => desktopApi.checkAndSpeak())}>${t('重新检查并播报')}<//>`}
      <${Button} variant="outline" onClick=${onClose}>${t('关闭')}<//>
    </div>
  </dialog>`;
}

export function CheckNotice() {
  const {snapshot} = useWorkspace();
  const check = finishedCheck(snapshot);
  const [dismissed, setDismissed] = useState(null);
  const [viewing, setViewing] = useState(false);
  const [, setTick] = useState(0);
  const shown = useRef(null);  // the check the dialog shows
  if (check) shown.current = check;
  const remaining = check ? check.completedAt + EXPANDED_MS - Date.now() : 0;
  useEffect(() => {  // redraw when the expanded time runs out
    if (remaining <= 0) return undefined;
    const timer = setTimeout(() => setTick((n) => n + 1), remaining + 1);
    return () => clearTimeout(timer);
  }, [check?.id, check?.completedAt]);
  const locked = Boolean(snapshot.history_lock?.locked);
  useEffect(() => { if (locked) setViewing(false); }, [locked]);
  const expanded = remaining > 0;
  const failed = check ? check.errors.size > 0 : false;
  const visible = check && dismissed !== check.id && (expanded || failed);
  const heading = failed ? t('部分检查未完成') : t('消息检查完成');
  return html`
    ${visible && html`<div class="refresh-notice" role="status" data-expanded=${expanded ? 'true' : 'false'}
      data-errors=${failed ? 'true' : 'false'}>
      <span class=${expanded ? 'refresh-notice-title' : 'sr-only'}>${heading}</span>
      <${Button} variant=${expanded ? 'outline' : 'ghost'} size="sm" onClick=${() => setViewing(true)}>${t('查看结果')}<//>
      <${Button} variant="ghost" size="icon-sm" label=${t('关闭检查提示')} onClick=${() => setDismissed(check.id)}>×<//>
    </div>`}
    <${ResultsDialog} open=${viewing && !locked} check=${shown.current} onClose=${() => setViewing(false)} />`;
}
