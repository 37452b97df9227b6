// The shortcut settings: the switch for the global shortcuts and one
// recording field per action. Recording takes the next valid combination;
// a combination another action holds is marked here and never sent, and
// the conflicts the service reports mark the action they name.
import {html, useEffect, useState} from '../../vendor/htm/preact/standalone.mjs';
import {shellPlatform} from '../bridge.js';
import {isTab} from '../focus-cycle.js';
import {Button, PlainButton} from '../kit/button.js';
import {Switch} from '../kit/switch.js';
import {errorText, t} from '../texts/i18n.js';
import {useWorkspace} from '../workspace.js';
import {SHORTCUT_ACTIONS, combinationOf, conflictNamed, duplicateFailure, modifierHint, shortcutSpoken, shortcutSymbols}
  from './shortcut-keys.js';

export function ShortcutsSection() {
  const {snapshot, perform, pending, writeSettings, baseNow} = useWorkspace();
  const shortcuts = snapshot.settings?.shortcuts ?? {};
  const enabled = shortcuts.enabled !== false;
  const [recording, setRecording] = useState(null);
  const [conflict, setConflict] = useState(null);
  const [error, setError] = useState(null);
  const [hint, setHint] = useState(null);
  const saving = pending.has('shortcut-save');
  const platform = snapshot.capabilities?.platform ?? shellPlatform();
  const modifiers = t(modifierHint(platform));

  const stop = () => { setRecording(null); setHint(null); };
  useEffect(() => {
    if (!recording) return undefined;
    const onKey = (event) => { if (event.key === 'Escape') stop(); };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [recording]);

  const save = async (action, patch) => {
    stop();
    setError(null);
    setConflict(null);
    const combination = action ? patch[action] : null;
    if (combination && SHORTCUT_ACTIONS.some((a) => a.id !== action && shortcuts[a.id] === combination)) {
      setConflict(action);
      return;
    }
    let failure = null;
    const base = baseNow();
    await perform('shortcut-save', async () => {
      try {
        return await writeSettings({shortcuts: patch}, base);
      } catch (caught) {
        failure = caught;
        throw caught;
      }
    });
    if (failure === null) return;
    const text = String(failure?.message ?? failure);
    const named = conflictNamed(text);
    if (named) setConflict(named);
    else if (combination && duplicateFailure(text)) setConflict(action);
    else setError(errorText(failure));
  };

  const start = (action) => {
    if (saving) return;
    setRecording(action);
    setHint(null);
    setError(null);
    setConflict(null);
  };
  const onKeyDown = (action, event) => {
    if (recording !== action) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      stop();
      return;
    }
    if (isTab(event) && !event.ctrlKey && !event.metaKey && !event.altKey) return;
    event.preventDefault();
    const found = combinationOf(event);
    if (found.ignored) return;
    if (found.refused) setHint(t('请使用 {0} 加字母、数字、方向键或功能键。', [modifiers]));
    else save(action, {[action]: found.text});
  };

  // The service's last registration error, unless a mark of this page stands.
  const reported = conflict ? null : snapshot.shortcut_error;
  const marked = conflict ?? conflictNamed(reported);
  const serviceError = reported && !conflictNamed(reported) ? t('无法启用全局快捷键，请重新打开开关。') : null;

  return html`<section class="shortcut-settings" aria-labelledby="shortcut-heading">
    <div class="shortcut-heading">
      <h2 id="shortcut-heading">${t('全局快捷键')}</h2>
      <${Switch} checked=${enabled} busy=${saving} labelledBy="shortcut-heading"
        onChange=${(on) => save(null, {enabled: on})} />
    </div>
    <p class="settings-section-intro">${enabled ? t('点击后按组合键，需包含 {0}。按 Esc 取消。', [modifiers])
      : t('全局快捷键已停用，仍可修改组合键。')}</p>
    ${(error || serviceError) && html`<p class="form-error" role="alert">${error ?? serviceError}</p>`}
    ${hint && html`<p class="hint shortcut-hint" role="status">${hint}</p>`}
    <div class="shortcut-settings-grid" data-enabled=${enabled ? 'true' : 'false'}>
      ${SHORTCUT_ACTIONS.map(({id, label}) => {
        const value = shortcuts[id] ?? null;
        const isRecording = recording === id;
        const name = t('录入{0}快捷键{1}', [t(label), value ? t('，当前 {0}', [shortcutSpoken(value, platform)]) : '']);
        return html`<div class="shortcut-setting-row" data-action=${id}>
          <span class="shortcut-label">${t(label)}</span>
          <${PlainButton} class="shortcut-box" aria-label=${name} disabled=${saving}
            data-recording=${isRecording ? 'true' : 'false'} data-conflict=${marked === id ? 'true' : 'false'}
            onClick=${() => start(id)} onBlur=${() => { if (isRecording) stop(); }}
            onKeyDown=${(event) => onKeyDown(id, event)}>
            ${isRecording ? html`<span class="shortcut-capture">${t('请按组合键，Esc 取消…')}</span>`
              : value ? html`<kbd>${shortcutSymbols(value, platform)}</kbd>`
              : html`<span class="shortcut-empty-idle">${t('未设置')}</span><span class="shortcut-empty-hint">${t('录入快捷键')}</span>`}
          <//>
          ${marked === id && html`<span class="shortcut-conflict">${t('已被占用')}</span>`}
          ${value && !isRecording && html`<${Button} size="icon-sm" variant="ghost" class="shortcut-clear"
            label=${t('清除{0}快捷键', [t(label)])} disabled=${saving} onClick=${() => save(id, {[id]: null})}>×<//>`}
        </div>`;
      })}
    </div>
  </section>`;
}
