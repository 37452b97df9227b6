// The general settings: the way into the setup guide, the app language
// (one save at a time, a failed one kept on screen until retried or
// discarded), the salutation (which holds the page while unsaved), the
// appearance, the Dock icon and start at login.
import {html, useEffect, useState} from '../../vendor/htm/preact/standalone.mjs';
import {Button} from '../kit/button.js';
import {ChoiceList, TextField} from '../kit/fields.js';
import {PreferenceRow} from '../kit/switch.js';
import {errorText, sentence, t} from '../texts/i18n.js';
import {useTheme} from '../theme.js';
import {useSettingsBase, useWorkspace} from '../workspace.js';

export const SALUTATION_MAX = 40;

function useLanguageSave() {
  const {snapshot, perform, pending, writeSettings} = useWorkspace();
  const saved = snapshot.settings?.output_language === 'en' ? 'en' : 'zh';
  const [chosen, setChosen] = useState(null);
  const [failure, setFailure] = useState(null);
  const save = async (language) => {
    setChosen(language);
    setFailure(null);
    let error = null;
    const done = await perform('app-language', async () => {
      try {
        return await writeSettings({output_language: language});
      } catch (caught) {
        error = caught;
        throw caught;
      }
    });
    if (done) setChosen(null);
    else if (error !== null) setFailure(errorText(error) || t('保存未完成，请重试。'));
  };
  return {
    shown: chosen ?? saved, failure, saving: pending.has('app-language'),
    disabled: pending.has('app-language') || pending.has('test-minimax'),
    save, retry: () => save(chosen ?? saved), discard: () => { setChosen(null); setFailure(null); },
  };
}

function AppLanguage() {
  const language = useLanguageSave();
  return html`<div class="app-language-setting">
    <${ChoiceList} label=${t('应用语言')} value=${language.shown} disabled=${language.disabled}
      options=${[{value: 'zh', label: '中文'}, {value: 'en', label: 'English'}]}
      onChange=${(value) => { if (value !== language.shown) language.save(value); }} />
    <p class="hint">${t('同时用于界面、AI 摘要和语音播报。')}</p>
    ${language.saving && html`<p class="hint" role="status">${t('正在保存语言设置…')}</p>`}
    ${language.failure && html`<div class="voice-save-error" role="alert">
      <p>${sentence(t('语言未保存：{0}', [language.failure]))}</p>
      <${Button} size="sm" disabled=${language.disabled} onClick=${language.retry}>${t('重试')}<//>
      <${Button} size="sm" variant="outline" disabled=${language.disabled} onClick=${language.discard}>
        ${t('放弃未保存的更改')}<//>
    </div>`}
  </div>`;
}

export function GeneralSection({hold, onOpenGuide}) {
  const {snapshot, saveSettings, pending} = useWorkspace();
  const {theme: localTheme, setTheme} = useTheme();
  const settings = snapshot.settings ?? {};
  const savedSalutation = settings.salutation ?? '';
  const [salutation, setSalutation] = useState(savedSalutation);
  const base = useSettingsBase();
  const unsaved = salutation.trim() !== savedSalutation;
  const saving = pending.has('settings') || pending.has('preferences');
  useEffect(() => {
    hold({holds: () => unsaved, message: '离开后，未保存的称呼将丢失。', discard: () => {
      setSalutation(savedSalutation);
      base.reset();
    }});
  }, [hold, unsaved, savedSalutation]);
  const byConfiguration = Boolean(snapshot.configuration);
  const theme = byConfiguration ? settings.theme ?? 'system' : localTheme;
  const chooseTheme = (value) => (byConfiguration ? saveSettings({theme: value}) : setTheme(value));
  const submit = (event) => {
    event.preventDefault();
    const trimmed = salutation.trim();
    setSalutation(trimmed);
    saveSettings({salutation: trimmed}, t('称呼已保存'), base);
  };
  return html`<section class="general-preferences" aria-labelledby="general-heading">
    <h2 id="general-heading">${t('通用设置')}</h2>
    <${Button} variant="outline" disabled=${saving} onClick=${onOpenGuide}>${t('打开配置引导')}<//>
    <${AppLanguage} />
    <form class="salutation-form" onSubmit=${submit}>
      <${TextField} label=${t('称呼')} value=${salutation} onInput=${setSalutation} maxLength=${SALUTATION_MAX}
        placeholder=${t('例如：先生')} hint=${t('用于问候，可留空。')} />
      <${Button} type="submit" disabled=${saving || !unsaved}>${t('保存称呼')}<//>
    </form>
    <${ChoiceList} label=${t('外观')} value=${theme} onChange=${chooseTheme}
      options=${[{value: 'system', label: t('跟随系统')}, {value: 'light', label: t('浅色')}, {value: 'dark', label: t('深色')}]} />
    ${snapshot.capabilities?.platform === 'macos' && html`<${PreferenceRow} label=${t('在 Dock 中显示')}
      description=${t('关闭后，打开主窗口时仍会在 Dock 显示，关闭窗口隐藏到菜单栏后自动从 Dock 隐藏。')}
      checked=${settings.show_in_dock !== false} busy=${saving}
      onChange=${(on) => saveSettings({show_in_dock: on})} />`}
    <${PreferenceRow} label=${t('登录时启动')} checked=${Boolean(settings.autostart)} busy=${saving}
      onChange=${(on) => saveSettings({autostart: on})} />
  </section>`;
}
