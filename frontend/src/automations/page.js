// The automations page: the rules (trigger and source, program, the enable
// switch, deletion through the workspace's confirmation) and the latest run
// with its detail in a side sheet.
import {html, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {desktopApi} from '../bridge.js';
import {Button} from '../kit/button.js';
import {InfoSheet} from '../kit/dialogs.js';
import {giveBack} from '../kit/focus-rule.js';
import {Switch} from '../kit/switch.js';
import {absoluteTime, sourceName as shownName} from '../texts/labels.js';
import {t} from '../texts/i18n.js';
import {useWorkspace} from '../workspace.js';
import {AutomationEditor} from './editor.js';
import {RunBadge, RunDetail, RunHistory} from './history.js';
import {byRunOrder, triggerLabel} from './runs.js';

function sourceName(rule, sources) {
  if (rule.source_id == null) return t('所有来源');
  const source = sources.find((s) => s.id === rule.source_id);
  return source ? shownName(source.name ?? source.id) : t('来源已删除');
}

function RuleRow({rule, sources, onEdit}) {
  const {perform, pending, confirm} = useWorkspace();
  const key = `automation:${rule.id}`;
  const remove = () => confirm({
    title: t('删除“{0}”？', [rule.name]),
    description: '此规则将停止触发，已经发生的执行记录按数据保留规则处理。',
    label: '删除规则', destructive: true,
    onConfirm: () => desktopApi.deleteAutomation(rule.id, rule.revision ?? 0),
  });
  return html`<div class="source-row automation-row" data-rule=${rule.id}>
    <span class="source-row-icon" data-kind="automation" aria-hidden="true"></span>
    <div class="source-row-copy">
      <strong>${rule.name}</strong>
      <span class="hint">${triggerLabel(rule.trigger)} · ${sourceName(rule, sources)}</span>
      <code>${rule.executable}</code>
    </div>
    <div class="source-row-actions">
      <${Switch} checked=${Boolean(rule.enabled)} label=${t('启用 {0}', [rule.name])} busy=${pending.has(key)}
        onChange=${(on) => perform(key, () => desktopApi.automation({...rule, enabled: on}))} />
      <${Button} variant="ghost" size="sm" label=${t('编辑 {0}', [rule.name])}
        onClick=${(event) => onEdit(rule, event.currentTarget)}>${t('编辑')}<//>
      <${Button} variant="ghost" size="sm" label=${t('删除 {0}', [rule.name])} onClick=${remove}>${t('删除')}<//>
    </div>
  </div>`;
}

function LatestRun({run}) {
  const [open, setOpen] = useState(false);
  const [history, setHistory] = useState(false);
  return html`<section class="latest-run" aria-labelledby="latest-run-title">
    <h2 id="latest-run-title">${t('最近一次执行')}</h2>
    <div class="source-row run-row" data-run-detail=${run.id}>
      <div class="source-row-copy"><strong>${run.rule_name}</strong>
        <span class="hint">${absoluteTime(run.started_at)}</span></div>
      <${RunBadge} run=${run} />
      <${Button} variant="outline" size="sm" onClick=${() => setOpen(true)}>${t('详情')}<//>
    </div>
    <${Button} variant="link" onClick=${() => setHistory(true)}>${t('查看全部')}<//>
    <${RunHistory} open=${history} onClose=${() => setHistory(false)} />
    <${InfoSheet} open=${open} onClose=${() => setOpen(false)}
      title=${`${run.rule_name} · ${absoluteTime(run.started_at)}`}>
      <div class="info-sheet-body"><${RunBadge} run=${run} />${open && html`<${RunDetail} run=${run} />`}</div>
    <//>
  </section>`;
}

export function AutomationsPage() {
  const {snapshot} = useWorkspace();
  const rules = Array.isArray(snapshot.automations) ? snapshot.automations : [];
  const sources = Array.isArray(snapshot.sources) ? snapshot.sources : [];
  const runs = Array.isArray(snapshot.automation_runs) ? [...snapshot.automation_runs].sort(byRunOrder) : [];
  const [editing, setEditing] = useState(null);  // {rule, key}
  const opener = useRef(null);
  const edit = (rule, from) => {
    opener.current = from;
    setEditing({rule, key: Date.now()});
  };
  // However it closes (saved, cancelled, its changes discarded), the focus
  // goes back to the button that opened it.
  const closeEditor = () => {
    setEditing(null);
    giveBack(opener.current);
  };
  return html`<div class="content-page automations-page">
    <header class="automations-intro">
      <h2>${t('让消息带动下一步')}</h2>
      <p>${t('收到消息或播报结束时，自动运行指定的本机程序。')}</p>
      <${Button} data-opener="add-rule" onClick=${(event) => edit(null, event.currentTarget)}>${t('添加规则')}<//>
      <p class="hint">${t('只运行固定的程序路径与参数。原始消息、摘要或 AI 回复均不会被当作命令执行。')}</p>
    </header>
    ${rules.length === 0
      ? html`<div class="empty-panel automations-empty"><h3>${t('还没有自动化规则')}</h3>
          <p>${t('例如，收到消息时更新状态灯，或播报完成后运行自己的脚本。')}</p>
          <${Button} data-opener="add-rule" onClick=${(event) => edit(null, event.currentTarget)}>${t('创建第一条规则')}<//></div>`
      : html`<div class="automation-rules">${rules.map((rule) => html`<${RuleRow} key=${rule.id} rule=${rule}
          sources=${sources} onEdit=${edit} />`)}</div>`}
    ${editing && html`<${AutomationEditor} key=${editing.key} rule=${editing.rule} sources=${sources} onClose=${closeEditor} />`}
    ${runs.length > 0 && html`<${LatestRun} key=${runs[0].id} run=${runs[0]} />`}
  </div>`;
}
