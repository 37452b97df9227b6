// The reminders view: plans and the reminders waiting to be handled, in
// three tabs, loaded together when the view opens, every 5 s while the page
// shows, when it shows again and on every change; the editors open from
// its toolbar and from each plan.
import {html, useCallback, useEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {desktopApi} from '../bridge.js';
import {Button} from '../kit/button.js';
import {Tabs} from '../kit/tabs.js';
import {errorText, t} from '../texts/i18n.js';
import {absoluteTime} from '../texts/labels.js';
import {useWorkspace} from '../workspace.js';
import {ReminderEditor} from './editor.js';
import {activePlans, endedPlans, fallbackOffset, PAGE_SIZE, pendingItems, pendingPage, pendingState,
  planDetail, planNext} from './plans.js';

export const RELOAD_MS = 5000;

const Symbol = ({path}) => html`<svg class="reminder-row-symbol" width="18" height="18" viewBox="0 0 24 24" fill="none"
  stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d=${path} /></svg>`;
const PLAN_PATH = 'M12 7v5l3 2M12 3a9 9 0 1 0 0 18a9 9 0 1 0 0-18';
const BELL_PATH = 'M6 16V11a6 6 0 0 1 12 0v5l2 2H4zM10 20h4';

const EMPTY = {
  plans: ['还没有提醒计划', '可以只提醒一次，也可以按天或按间隔重复。'],
  pending: ['没有待处理的提醒', '提醒播报后，仍可标记完成或延后。'],
  ended: ['还没有结束的计划', '取消或安排完全部次数的计划会保留在这里。'],
};

function useReminderData(contentVersion) {
  const [data, setData] = useState({plans: [], page: {items: [], total: null, next: null}, loadedAt: Date.now()});
  const [offset, setOffset] = useState(0);
  const [error, setError] = useState('');
  const latest = useRef(0);
  const load = useCallback(async (at = offset) => {
    const mine = ++latest.current;
    try {
      const [plans, answer] = await Promise.all([desktopApi.reminderPlans(), desktopApi.reminders(at, PAGE_SIZE)]);
      if (mine !== latest.current) return;
      const page = pendingPage(answer);
      const back = fallbackOffset(at, page);
      if (back !== null) {
        setOffset(back);
        load(back);
        return;
      }
      setData({plans: Array.isArray(plans) ? plans : [], page, loadedAt: Date.now()});
      setError('');
    } catch (failure) {
      if (mine === latest.current) setError(errorText(failure));
    }
  }, [offset]);
  useEffect(() => { load(offset); }, [offset, contentVersion]);
  useEffect(() => {
    const every = setInterval(() => { if (!document.hidden) load(); }, RELOAD_MS);
    const onVisible = () => { if (!document.hidden) load(); };
    document.addEventListener('visibilitychange', onVisible);
    return () => { clearInterval(every); document.removeEventListener('visibilitychange', onVisible); };
  }, [load]);
  return {...data, offset, setOffset, error, load};
}

function PlanRow({plan, ended, onEdit, reload}) {
  const {perform, pending, confirm} = useWorkspace();
  const key = `plan:${plan.id}`;
  const act = (action) => perform(key, async () => { await desktopApi.reminderPlanAction(plan.id, action); await reload(); });
  const cancel = () => confirm({title: t('取消后续提醒？'),
    description: t('这会停止此计划的后续安排。已产生的当次提醒仍可在“待处理”中完成或延后。'), label: t('取消后续提醒'), destructive: true,
    onConfirm: async () => { await desktopApi.reminderPlanAction(plan.id, 'cancel'); await reload(); }});
  return html`<li class=${'reminder-row' + (plan.paused ? ' is-paused' : '')} data-plan=${plan.id}>
    <${Symbol} path=${PLAN_PATH} />
    <div class="reminder-row-main">
      <strong>${plan.title}</strong>${plan.paused && html` <span class="reminder-paused-label">${t('已暂停')}</span>`}
      <p class="hint">${planDetail(plan)}</p>
      ${plan.end?.until && html`<p class="hint">${t('结束于 {0}', [absoluteTime(plan.end.until)])}</p>`}
    </div>
    <div class="reminder-next">${planNext(plan)}</div>
    ${!ended && html`<div class="reminder-row-buttons">
      <${Button} variant="outline" size="sm" label=${t('编辑 {0}', [plan.title])} onClick=${(e) => onEdit(plan, e.currentTarget)}>${t('编辑')}<//>
      <${Button} variant="outline" size="sm" busy=${pending.has(key)} label=${t(plan.paused ? '恢复 {0}' : '暂停 {0}', [plan.title])}
        onClick=${() => act(plan.paused ? 'resume' : 'pause')}>${plan.paused ? t('恢复') : t('暂停')}<//>
      <${Button} variant="ghost" size="sm" label=${t('取消 {0} 的后续提醒', [plan.title])} onClick=${cancel}>${t('取消')}<//>
    </div>`}
  </li>`;
}

function PendingRow({item, loadedAt, reload}) {
  const {perform, pending} = useWorkspace();
  const key = `reminder:${item.id}`;
  const act = (action) => perform(key, async () => { await desktopApi.job(item.id, action); await reload(); });
  return html`<li class="reminder-row" data-reminder=${item.id}>
    <${Symbol} path=${BELL_PATH} />
    <div class="reminder-row-main"><strong>${item.title || item.text}</strong>
      <p class="hint">${pendingState(item, loadedAt)}</p></div>
    <div class="reminder-row-buttons">
      <${Button} variant="outline" size="sm" disabled=${pending.has(key)} onClick=${() => act('snooze')}>${t('10 分钟后')}<//>
      <${Button} size="sm" disabled=${pending.has(key)} onClick=${() => act('handled')}>${t('已完成')}<//>
    </div>
  </li>`;
}

export function RemindersPage() {
  const {contentVersion} = useWorkspace();
  const {plans, page, loadedAt, offset, setOffset, error, load} = useReminderData(contentVersion);
  const [tab, setTab] = useState('plans');
  const [editor, setEditor] = useState(null);  // {mode, plan, opener}
  const [rulesOpen, setRulesOpen] = useState(false);
  const active = activePlans(plans);
  const ended = endedPlans(plans);
  const waiting = pendingItems(page.items);
  const counts = {plans: active.length, pending: page.total ?? waiting.length, ended: ended.length};
  const label = (text, count) => (count > 0 ? `${t(text)} ${count}` : t(text));
  const open = (mode, plan, opener) => setEditor({mode, plan: plan ?? null, opener: opener ?? null});
  const closeEditor = () => {
    const opener = editor?.opener;
    setEditor(null);
    requestAnimationFrame(() => ((opener && opener.isConnected) ? opener : document.querySelector('.reminder-create'))?.focus());
  };
  const reload = () => load();
  let body;
  const list = tab === 'plans' ? active : tab === 'ended' ? ended : waiting;
  if (list.length === 0) {
    const [title, text] = EMPTY[tab];
    body = html`<div class="reminder-empty empty-panel"><h2>${t(title)}</h2><p>${t(text)}</p>
      ${tab === 'plans' && html`<${Button} onClick=${(e) => open('form', null, e.currentTarget)}>${t('创建第一项提醒')}<//>`}</div>`;
  } else if (tab === 'pending') {
    body = html`<ul class="reminder-list">${waiting.map((item) => html`<${PendingRow} key=${item.id} item=${item}
      loadedAt=${loadedAt} reload=${reload} />`)}</ul>`;
  } else {
    body = html`<ul class="reminder-list">${list.map((plan) => html`<${PlanRow} key=${plan.id} plan=${plan}
      ended=${tab === 'ended'} reload=${reload} onEdit=${(p, opener) => open('form', p, opener)} />`)}</ul>`;
  }
  const paging = tab === 'pending' && (offset > 0 || page.next != null);
  return html`<div class="content-page reminders-page">
    <div class="reminder-toolbar">
      <${Tabs} label=${t('提醒视图')} value=${tab} onChange=${setTab} tabs=${[
        {id: 'plans', label: label('提醒计划', counts.plans)}, {id: 'pending', label: label('待处理', counts.pending)},
        {id: 'ended', label: label('已结束', counts.ended)}]} />
      <div class="reminder-create-actions">
        <span class="reminder-rules">
          <${Button} variant="ghost" size="sm" aria-expanded=${rulesOpen} onClick=${() => setRulesOpen(!rulesOpen)}>${t('提醒规则')}<//>
          ${rulesOpen && html`<p class="popover hint" role="note">${t('静音、离开或电脑休眠时保留待播提醒，恢复后继续。延后只影响当次，不改变重复计划。')}</p>`}
        </span>
        <${Button} variant="outline" onClick=${(e) => open('ai', null, e.currentTarget)}>${t('一句话创建')}<//>
        <${Button} class="reminder-create" onClick=${(e) => open('form', null, e.currentTarget)}>${t('新建提醒')}<//>
      </div>
    </div>
    ${error && html`<p class="alert" role="alert">${error}</p>`}
    ${body}
    ${paging && html`<div class="reminder-paging form-footer">
      <${Button} variant="outline" size="sm" disabled=${offset === 0}
        onClick=${() => setOffset(Math.max(0, offset - PAGE_SIZE))}>${t('上一页')}<//>
      <span>${offset + 1}–${offset + waiting.length}${page.total != null ? ` / ${page.total}` : ''}</span>
      <${Button} variant="outline" size="sm" disabled=${page.next == null}
        onClick=${() => setOffset(page.next)}>${t('下一页')}<//>
    </div>`}
    ${editor && html`<${ReminderEditor} mode=${editor.mode} plan=${editor.plan} onClose=${closeEditor} onSaved=${reload} />`}
  </div>`;
}
