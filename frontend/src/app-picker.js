// The application picker of a notification source: the installed
// applications from the service, searched by name, bundle id, pinyin and
// initials, best match first. Editing picks one application; a new source
// toggles several. Applications of other notification sources are marked
// and cannot be picked.
import {html, useEffect, useMemo, useState} from '../vendor/htm/preact/standalone.mjs';
import {desktopApi} from './bridge.js';
import {pinyinTranscriber, rankApps} from './app-search.js';
import {Button} from './kit/button.js';
import {useRovingRows} from './kit/roving.js';
import {CheckIcon} from './line-icons.js';
import {t} from './texts/i18n.js';
import {currentLocale} from './texts/labels.js';

// The pinyin library is loaded when a picker first opens, not with the page.
let transcriber = null;
const loadTranscriber = () => (transcriber ??= import('../vendor/pinyin-pro/index.mjs')
  .then(({pinyin}) => pinyinTranscriber(pinyin)));
const PNG = 'data:image/png;base64,';

function AppIcon({icon}) {
  const [broken, setBroken] = useState(false);
  if (typeof icon === 'string' && icon.startsWith(PNG) && !broken) {
    return html`<img class="app-picker-icon" src=${icon} alt="" onError=${() => setBroken(true)} />`;
  }
  return html`<span class="app-picker-icon app-picker-generic" aria-hidden="true"></span>`;
}

// `taken`: bundle ids of other notification sources; `selected`: the
// chosen bundle ids; `onPick(app)` for an edit, `onToggle(bundleId)` for a
// new source.
export function AppPicker({editing, taken, selected, onPick, onToggle}) {
  const [state, setState] = useState({apps: [], loading: true, failed: false});
  const [query, setQuery] = useState('');
  const [round, setRound] = useState(0);
  const [transcribe, setTranscribe] = useState(null);
  useEffect(() => {
    let live = true;
    loadTranscriber().then((made) => { if (live) setTranscribe(() => made); }, () => {});
    return () => { live = false; };
  }, []);
  useEffect(() => {
    let live = true;
    setState((s) => ({...s, loading: true, failed: false}));
    desktopApi.notificationApps().then((apps) => {
      if (live) setState({apps: Array.isArray(apps) ? apps : [], loading: false, failed: false});
    }, () => {
      if (live) setState((s) => ({...s, loading: false, failed: true}));
    });
    return () => { live = false; };
  }, [round]);
  const shown = useMemo(() => rankApps(state.apps, query, transcribe, currentLocale()), [state.apps, query, transcribe]);
  const chosen = state.apps.filter((app) => selected.includes(app.bundle_id));
  const isTaken = (app) => taken.includes(app.bundle_id) && !selected.includes(app.bundle_id);
  const pick = (app) => (editing ? onPick(app) : onToggle(app.bundle_id));
  // The list is one Tab stop; Enter or Space picks the focused application.
  const rows = useRovingRows({keys: shown.filter((app) => !isTaken(app)).map((app) => app.bundle_id),
    current: selected[0] ?? null});
  return html`<div class="app-picker">
    <label class="field-label" for="app-picker-search">${t('搜索应用')}</label>
    <input id="app-picker-search" type="search" value=${query} placeholder=${t('搜索名称、拼音或首字母')}
      onInput=${(e) => setQuery(e.currentTarget.value)} />
    ${state.failed && html`<p role="alert">${t('无法读取系统应用列表，请重试。')}
      <${Button} variant="outline" size="xs" onClick=${() => setRound((n) => n + 1)}>${t('重新读取应用列表')}<//></p>`}
    ${state.loading && state.apps.length === 0 && html`<p class="hint" role="status">${t('正在读取应用列表…')}</p>`}
    ${!state.loading && !state.failed && shown.length === 0 && html`<p class="hint">${t('没有找到应用，请换个名称搜索，或确认应用已安装。')}</p>`}
    <ul class="app-picker-list" role="listbox" aria-label=${t('应用选择')} aria-multiselectable=${editing ? 'false' : 'true'}
      ...${rows.listProps}>
      ${shown.map((app) => {
        const off = isTaken(app);
        const isSelected = selected.includes(app.bundle_id);
        return html`<li key=${app.bundle_id} role="option" class="app-picker-option" data-bundle=${app.bundle_id}
          data-row=${app.bundle_id} aria-selected=${isSelected ? 'true' : 'false'} aria-disabled=${off ? 'true' : undefined}
          tabindex=${rows.rowTabIndex(app.bundle_id)}
          onClick=${() => { if (!off) pick(app); }}
          onKeyDown=${(e) => { if (!off && (e.key === 'Enter' || e.key === ' ')) { e.preventDefault(); pick(app); } }}>
          <${AppIcon} icon=${app.icon} /><span>${app.name}</span>${off && html`<span class="badge">${t('已添加')}</span>`}
          ${isSelected && html`<span class="app-picker-check"><${CheckIcon} /></span>`}
        </li>`;
      })}
    </ul>
    ${editing
      ? chosen[0] && html`<p class="hint">${t('已选择：')}${chosen[0].name}</p>`
      : html`<p class="hint">${t('已选择 {0} 个应用，可多选。', [selected.length])}</p>`}
  </div>`;
}
