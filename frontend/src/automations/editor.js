// The rule editor: a dialog with the basic tab (name, trigger, source, the
// script picker) and the advanced tab (program path, fixed arguments,
// timeout). An invalid field opens its tab; closing with changes asks first.
// As the source editor, it keeps one size whichever tab shows and whatever
// it tells, so that its tabs, its switch and its buttons stand still: the
// chosen tab's box fills the room above the switch, and a note takes its
// room from that box while it shows.
import {html, useLayoutEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {desktopApi} from '../bridge.js';
import {Button} from '../kit/button.js';
import {DiscardDialog, useModal, usePinnedTop} from '../kit/dialogs.js';
import {TextField} from '../kit/fields.js';
import {MenuField} from '../kit/menu.js';
import {PreferenceRow} from '../kit/switch.js';
import {Tabs} from '../kit/tabs.js';
import {t} from '../texts/i18n.js';
import {sourceName} from '../texts/labels.js';
import {useWorkspace} from '../workspace.js';
import {TRIGGERS, argumentLines, newRule} from './runs.js';

const lastComponent = (path) => String(path).split('/').filter(Boolean).pop() || t('自动化');

export function AutomationEditor({rule: initial, sources, onClose}) {
  const {perform, pending} = useWorkspace();
  const dialog = useRef(null);
  const form = useRef(null);
  const [start] = useState(() => ({...newRule(), ...(initial ?? {})}));
  const [rule, setRule] = useState(start);
  const [argsText, setArgsText] = useState(() => (start.args ?? []).join('\n'));
  const [tab, setTab] = useState('basic');
  const [invalid, setInvalid] = useState(false);
  const [discarding, setDiscarding] = useState(false);
  useModal(dialog, true);
  usePinnedTop(dialog, true);
  // It opens with the focus in the name, so that a name typed at once is kept.
  useLayoutEffect(() => { form.current?.querySelector('[data-tab="basic"] input')?.focus(); }, []);
  const set = (patch) => setRule((current) => ({...current, ...patch}));
  const changed = JSON.stringify(rule) !== JSON.stringify(start) || argsText !== (start.args ?? []).join('\n');
  const saving = pending.has('automation-save');
  const close = () => {
    if (saving) return;
    if (changed) setDiscarding(true);
    else onClose();
  };
  const choose = () => perform('choose-script', () => desktopApi.chooseScript(), (result) => {
    if (result?.path) set({executable: result.path, ...(rule.name.trim() ? {} : {name: lastComponent(result.path)})});
    return null;
  });
  const submit = async (event) => {
    event.preventDefault();
    const bad = form.current.querySelector(':invalid');
    if (bad) {
      setTab(bad.closest('[data-tab]')?.dataset.tab ?? tab);
      setInvalid(true);
      requestAnimationFrame(() => bad.focus());
      return;
    }
    setInvalid(false);
    const sent = {...rule, args: argumentLines(argsText), timeout_seconds: Number(rule.timeout_seconds),
      source_id: rule.trigger === 'presence.returned' ? null : rule.source_id};
    const done = await perform('automation-save', () => desktopApi.automation(sent), t('自动化已保存'));
    if (done) onClose(true);
  };
  const sourceOptions = [{value: 'all', label: t('所有来源')},
    ...sources.map((s) => ({value: s.id, label: sourceName(s.name ?? s.id)}))];
  const basic = html`<div data-tab="basic" class="form-columns">
    <${TextField} label=${t('名称')} required maxLength=${80} placeholder=${t('例如：播报完成后更新工作灯')}
      value=${rule.name} onInput=${(name) => set({name})} />
    <${MenuField} label=${t('触发事件')} value=${rule.trigger}
      options=${TRIGGERS.map((trigger) => ({value: trigger.id, label: t(trigger.label)}))}
      onChange=${(trigger) => set(trigger === 'presence.returned' ? {trigger, source_id: null} : {trigger})} />
    ${rule.trigger !== 'presence.returned' && html`<${MenuField} label=${t('限定来源')}
      value=${rule.source_id ?? 'all'} options=${sourceOptions}
      onChange=${(value) => set({source_id: value === 'all' ? null : value})} />`}
    <div class="script-picker">
      <${Button} variant="outline" busy=${pending.has('choose-script')} onClick=${choose}>${t('选择脚本或程序')}<//>
      ${rule.executable ? html`<code class="script-path">${rule.executable}</code>`
        : html`<span class="script-path-empty">${t('尚未选择文件')}</span>`}
    </div>
  </div>`;
  const advanced = html`<div data-tab="advanced" class="advanced-fields">
    <${TextField} label=${t('手动填写程序路径')} required pattern="/.*" placeholder="/absolute/path/to/script"
      hint=${t('脚本需要可执行权限和正确的解释器声明；不会自动交给 Shell 解析。')}
      value=${rule.executable} onInput=${(executable) => set({executable})} />
    <label class="field-label" for="automation-args">${t('固定参数')}</label>
    <textarea id="automation-args" rows="3" placeholder=${t('每行一个参数，可留空')} value=${argsText}
      aria-describedby="automation-args-hint" onInput=${(event) => setArgsText(event.currentTarget.value)}></textarea>
    <p class="hint" id="automation-args-hint">${t('参数按原值传入，不执行变量替换或命令插值。')}</p>
    <label class="field-label" for="automation-timeout">${t('最长执行时间（秒）')}</label>
    <input id="automation-timeout" type="number" min="1" max="120" step="1" required value=${rule.timeout_seconds}
      onInput=${(event) => set({timeout_seconds: event.currentTarget.value})} />
  </div>`;
  return html`<dialog ref=${dialog} class="mail-source-dialog automation-editor steady-dialog" aria-labelledby="automation-editor-title"
    onCancel=${(event) => { event.preventDefault(); close(); }}>
    <form ref=${form} class="dialog-form" noValidate onSubmit=${submit}>
      <h2 id="automation-editor-title">${initial?.id ? t('编辑自动化') : t('添加自动化')}</h2>
      <p class="dialog-description">${t('在指定事件发生时执行固定程序，消息内容通过 JSON 标准输入传入。')}</p>
      <div class="editor-tabs"><${Tabs} label=${t('自动化设置')} value=${tab} onChange=${setTab} stacked tabs=${[
        {id: 'basic', label: t('基本设置'), content: basic},
        {id: 'advanced', label: t('参数与高级设置'), content: advanced}]} /></div>
      <div class="dialog-status">
        ${invalid && html`<p class="form-error" role="alert">${t('请检查当前页中未填写或超出范围的项目。')}</p>`}
      </div>
      <${PreferenceRow} label=${t('启用这条自动化')} description=${t('开启后符合条件的事件会自动运行此程序。')}
        checked=${Boolean(rule.enabled)} onChange=${(enabled) => set({enabled})} />
      <div class="dialog-actions">
        <${Button} variant="outline" disabled=${saving} onClick=${close}>${t('取消')}<//>
        <${Button} type="submit" busy=${saving} disabled=${!rule.executable.trim()}>${t('保存自动化')}<//>
      </div>
    </form>
    <${DiscardDialog} open=${discarding} onKeep=${() => setDiscarding(false)} onDiscard=${() => onClose()} />
  </dialog>`;
}
