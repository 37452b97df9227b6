// The coding agents' projects with their alert rules: each project seen in
// an agent event or named by a rule, its route, "restore default" and the
// project sheet (alias and route). Rules are saved on the settings
// revision they were read at, so a change elsewhere meanwhile is refused.
// The settings page mounts it (`AgentProjects`).
import {html, useState} from '../vendor/htm/preact/standalone.mjs';
import {aliasValid, projectList, rulesAfter} from './agent-state.js';
import {desktopApi, inShell} from './bridge.js';
import {Button} from './kit/button.js';
import {DiscardDialog, InfoSheet} from './kit/dialogs.js';
import {ChoiceList} from './kit/fields.js';
import {t} from './texts/i18n.js';
import {useWorkspace} from './workspace.js';

export const ROUTES = [['normal', '跟随全局设置'], ['captions', '仅使用字幕'], ['permissions', '只提醒授权请求'], ['quiet', '仅记录']];
const routeLabel = (route) => t((ROUTES.find(([id]) => id === route) ?? ROUTES[0])[1]);

export function ProjectSheet({project, onClose}) {
  const {snapshot, perform, pending} = useWorkspace();
  const [taken] = useState(() => ({rules: snapshot.settings?.agents?.rules ?? [], revision: snapshot.settings_revision}));
  const start = {alias: project.rule?.alias ?? '', route: project.rule?.route ?? 'normal'};
  const [draft, setDraft] = useState(start);
  const [discarding, setDiscarding] = useState(false);
  const [round, setRound] = useState(0);  // the sheet closes itself; keeping the edit opens it again
  const changed = draft.alias !== start.alias || draft.route !== start.route;
  const valid = aliasValid(draft.alias);
  const close = () => (changed ? setDiscarding(true) : onClose());
  const save = async () => {
    const rules = rulesAfter(taken.rules, project.id, draft.alias, draft.route);
    const done = await perform('agent-rule', () => desktopApi.settings({agents: {rules}}, taken.revision), t('项目设置已保存'));
    if (done) onClose();
  };
  return html`<${InfoSheet} key=${round} open=${!discarding} title=${t('项目提醒')} description=${`${project.name} · ${String(project.id).slice(0, 6)}`}
    onClose=${close}>
    <div class="info-sheet-body">
      <div class="text-field"><label class="field-label" for="project-alias">${t('项目别名')}</label>
        <input id="project-alias" value=${draft.alias} maxlength="48" placeholder=${t('留空使用默认名称')}
          onInput=${(e) => setDraft((d) => ({...d, alias: e.currentTarget.value}))} />
        <p class="hint">${valid ? t('别名会用于自动提醒。使用云语音时，请避免填写敏感信息。') : t('请使用短名称，不要填写文件路径。')}</p></div>
      <${ChoiceList} label=${t('自动提醒方式')} value=${draft.route} onChange=${(route) => setDraft((d) => ({...d, route}))}
        options=${ROUTES.map(([value, label]) => ({value, label: t(label)}))} />
      <p class="hint">${t('应用于此项目之后的 Hook 事件。助手主动发送的原文仍单独投递。')}</p>
      <div class="dialog-actions">
        <${Button} busy=${pending.has('agent-rule')} disabled=${!changed || !valid || !inShell()} onClick=${save}>${t('保存')}<//>
      </div>
    </div>
  <//>
  <${DiscardDialog} open=${discarding} onKeep=${() => { setDiscarding(false); setRound((n) => n + 1); }}
    onDiscard=${() => { setDiscarding(false); onClose(); }} />`;
}

export function AgentProjects({onOpenChange}) {
  const {snapshot, confirm} = useWorkspace();
  const [editing, setEditing] = useState(null);
  const rules = snapshot.settings?.agents?.rules ?? [];
  const projects = projectList(snapshot.agent_checks ?? snapshot.agents ?? [], rules);
  const open = (project) => {
    setEditing(project);
    onOpenChange?.(project != null);
  };
  const restore = (project) => confirm({title: t('恢复 {0} 的默认提醒？', [project.name]),
    description: t('将移除此项目的规则和别名，后续消息跟随全局播报设置。'), label: t('恢复默认'),
    onConfirm: () => desktopApi.settings({agents: {rules: rules.filter((r) => r.project_id !== project.id)}}, snapshot.settings_revision)});
  return html`<section class="agent-projects">
    <h2 class="settings-group-title">${t('项目提醒')}</h2>
    ${projects.length === 0 ? html`<p class="hint">${t('编程助手首次发送提醒后，项目会显示在这里。')}</p>`
      : html`<ul class="agent-lines">${projects.map((project) => html`<li class="agent-row" data-project=${project.id} key=${project.id}>
          <div class="agent-copy"><strong>${project.name}</strong>
            <p>${String(project.id).slice(0, 6)}${project.rule?.alias && project.rule.alias !== project.name ? ` · ${project.rule.alias}` : ''}</p></div>
          <div class="agent-meta"><span>${routeLabel(project.rule?.route)}</span></div>
          <div class="agent-actions">
            ${project.rule && html`<${Button} variant="ghost" size="sm" onClick=${() => restore(project)}>${t('恢复默认')}<//>`}
            <${Button} variant="outline" size="sm" onClick=${() => open(project)}>${t('编辑')}<//>
          </div>
        </li>`)}</ul>`}
    ${editing && html`<${ProjectSheet} project=${editing} onClose=${() => open(null)} />`}
  </section>`;
}
