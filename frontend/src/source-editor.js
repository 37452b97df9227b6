// The source editor for a request (webhook) source: name, merging, enable
// and AI summary. A new source is created once per editor, so that a retry
// after a failed save saves the same source again; the creation token goes
// to `onToken` once the dialog has closed.
import {html, useRef, useState} from '../vendor/htm/preact/standalone.mjs';
import {desktopApi} from './bridge.js';
import {Button} from './kit/button.js';
import {DiscardDialog, useModal} from './kit/dialogs.js';
import {NumberStepper, TextField} from './kit/fields.js';
import {PreferenceRow} from './kit/switch.js';
import {t} from './texts/i18n.js';
import {useWorkspace} from './workspace.js';

const startOf = (source) => ({
  name: source?.name ?? '', enabled: source?.enabled ?? true, summary: source?.summary_enabled ?? false,
  merge: source?.config?.debounce_enabled === true, wait: source?.config?.debounce_seconds ?? 5,
});

export function RequestSourceEditor({source, onClose, onToken}) {
  const {perform, pending} = useWorkspace();
  const dialog = useRef(null);
  useModal(dialog, true);
  const [start] = useState(() => startOf(source));
  const [form, setForm] = useState(start);
  const [discarding, setDiscarding] = useState(false);
  const created = useRef(null);  // {source, token} of this editor's create_source
  const set = (key) => (value) => setForm((f) => ({...f, [key]: value}));
  const changed = JSON.stringify(form) !== JSON.stringify(start);
  const close = () => (changed ? setDiscarding(true) : onClose());

  const save = async (event) => {
    event.preventDefault();
    let token = null;
    const done = await perform('source-save', async () => {
      let base = source ?? created.current?.source;
      if (!base) {
        const made = await desktopApi.createSource(form.name.trim(), 'webhook');
        created.current = {source: made.source, token: made.token};
        base = made.source;
      }
      token = created.current?.token ?? null;
      await desktopApi.saveSource({...base, name: form.name.trim(), enabled: form.enabled, sensitivity: 'normal',
        summary_enabled: form.summary, config: {...(base.config ?? {}), include_keywords: base.config?.include_keywords ?? [],
          exclude_keywords: base.config?.exclude_keywords ?? [], urgent_keywords: base.config?.urgent_keywords ?? [],
          vip_senders: base.config?.vip_senders ?? [], muted_senders: base.config?.muted_senders ?? [],
          vip_bypass_quiet: base.config?.vip_bypass_quiet === true, debounce_enabled: form.merge, debounce_seconds: form.wait}});
    }, t('消息来源已保存'));
    if (!done) return;
    onClose();
    if (token) onToken?.(token);
  };

  return html`<dialog ref=${dialog} class="mail-source-dialog" aria-labelledby="source-editor-title"
    onCancel=${(e) => { e.preventDefault(); close(); }}>
    <h2 id="source-editor-title">${source ? t('编辑{0}', [t('外部请求')]) : t('添加{0}', [t('外部请求')])}</h2>
    <p class="dialog-description">${t('为外部请求来源创建独立入口和访问令牌。')}</p>
    <form class="dialog-form" data-form-section="basic" onSubmit=${save}>
      <${TextField} label=${t('来源名称')} value=${form.name} onInput=${set('name')} placeholder=${t('例如：TOVU Agent')} required />
      <${PreferenceRow} label=${t('合并短时间内的消息')} checked=${form.merge} onChange=${set('merge')} />
      ${form.merge && html`<${NumberStepper} label=${t('等待后续消息（秒）')} value=${form.wait} onChange=${set('wait')} min=${1} max=${60} />`}
      <${PreferenceRow} label=${t('启用这个来源')} checked=${form.enabled} onChange=${set('enabled')} />
      <${PreferenceRow} label=${t('使用 AI 整理消息')} checked=${form.summary} onChange=${set('summary')}
        description=${form.merge ? t('把合并消息整理成短摘要；失败时保留原文并等待重试，不自动朗读正文。')
          : t('把此来源的消息整理成短摘要；关闭时只保留消息。直接说话请求保持原话。')} />
      <div class="dialog-actions">
        <${Button} variant="outline" onClick=${close}>${t('取消')}<//>
        <${Button} type="submit" busy=${pending.has('source-save')} disabled=${!form.name.trim()}>${t('保存')}<//>
      </div>
    </form>
    <${DiscardDialog} open=${discarding} onKeep=${() => setDiscarding(false)} onDiscard=${() => { setDiscarding(false); onClose(); }} />
  </dialog>`;
}
