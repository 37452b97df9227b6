// The MiniMax panel of the voice section: the account site (applied only
// once a verified key exists for it), the key of the current endpoint or
// the candidate key of the site being switched to, the voice of the current
// language, the voice parameters with the pronunciation dictionary, the
// connection test, the preview and the audition sentence. The voice, key
// and parameters are written through the section's write queue.
import {html, useEffect, useLayoutEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {desktopApi, shellPlatform} from '../bridge.js';
import {Button} from '../kit/button.js';
import {DiscardDialog, InfoSheet} from '../kit/dialogs.js';
import {NumberStepper, TextField} from '../kit/fields.js';
import {MenuField} from '../kit/menu.js';
import {errorText, t, translateMessage} from '../texts/i18n.js';
import {greeting, languageName, statusLabel, waitReasonLabel} from '../texts/labels.js';
import {useWorkspace} from '../workspace.js';
import {MINIMAX_CONSOLE, MINIMAX_PROFILE_DEFAULTS, RULES_MAX, keyOrigin, managedKey, originOf, originalEndpoint,
  readRules, rulesFault, sampleActive, sampleText, savedVoiceName, secretName, secretRevision, siteEndpoint, siteOf,
  storedRules, unreadableKey, usableKey, verifiedFor, voiceOptions} from './minimax-rules.js';
import {usePreview} from './voice-hooks.js';
import {profileLanguage} from './voice-rules.js';

// The sample job of the setup, as the snapshot lists it.
const sampleJob = (snapshot) => {
  const id = snapshot.onboarding?.sample_job_id;
  return id ? (snapshot.jobs ?? []).find((job) => job.id === id) ?? null : null;
};

const SITES = [{id: 'cn', label: '国内站'}, {id: 'global', label: '国际站'}, {id: 'custom', label: '自定义'}];
const FIELD_NAMES = {key: '密钥', voice: '音色', output: '输出设备'};

// One line of pasted text, or null.
const singleLine = (text) => {
  const trimmed = String(text ?? '').trim();
  return trimmed && !/[\r\n]/.test(trimmed) ? trimmed : null;
};

function VoicePicker({language, usable, queue, disabled, reloads, onRefresh, choice, setChoice}) {
  const {snapshot, writeSettings, baseNow} = useWorkspace();
  const speech = snapshot.settings?.speech ?? {};
  const [voices, setVoices] = useState(null);
  const [failure, setFailure] = useState(null);
  const [loading, setLoading] = useState(false);
  const refresh = useRef(false);
  useEffect(() => {
    if (!usable) return;
    let live = true;
    setLoading(true);
    setFailure(null);
    desktopApi.voices(refresh.current).then((list) => { if (live) setVoices(list); },
      (error) => { if (live) setFailure(errorText(error)); }).finally(() => { if (live) setLoading(false); });
    refresh.current = false;
    return () => { live = false; };
  }, [usable, reloads]);
  const options = voiceOptions(voices, language).map((o) => ({value: o.value,
    label: [o.label ?? t('未命名音色 {0}', [o.position]), ...o.lines].join(' · ')}));
  const value = choice ?? speech.voice_id ?? '';
  const listed = options.some((o) => o.value === value);
  let shown = options;
  if (!value) shown = [{value: '', label: t('请选择音色')}, ...options];
  else if (!listed) {
    const name = t(savedVoiceName(value));
    const text = loading || failure || !usable ? t('{0}（待核验）', [name]) : t('当前音色不符合筛选条件');
    shown = [{value, label: text}, ...options];
  }
  let status = null;
  if (!usable) status = t('保存 API Key 后加载可用音色。');
  else if (failure) status = t('音色加载失败：{0}。当前选择已保留。', [failure]);
  else if (voices && options.length === 0) status = t('没有可用的当前语言音色，已保留原设置。');
  else if (voices && value && !listed) status = t('当前音色不在此语言的列表中，请重新选择。');
  const choose = (voice_id) => {
    setChoice(voice_id);
    const base = baseNow();
    queue.write('voice', () => writeSettings({speech: {voice_id}}, base), () => setChoice(null));
  };
  return html`<div class="voice-picker">
    <${MenuField} label=${t('音色')} value=${value} options=${shown} onChange=${choose}
      disabled=${disabled || loading || options.length === 0} />
    <div class="form-footer">
      <${Button} variant="link" size="sm" disabled=${!usable || loading}
        onClick=${() => { refresh.current = true; onRefresh(); }}>${t('刷新音色')}<//>
    </div>
    ${status && html`<p class="hint">${status}</p>`}
  </div>`;
}

function ParametersSheet({open, onClose, queue, language, reload}) {
  const {snapshot} = useWorkspace();
  const speech = snapshot.settings?.speech ?? {};
  const other = language === 'zh' ? 'en' : 'zh';
  const start = () => ({
    base_url: speech.base_url ?? '', model: speech.model ?? '', volume: speech.volume ?? 1,
    profiles: {
      [language]: {voice_id: speech.voice_id, speed: speech.speed ?? MINIMAX_PROFILE_DEFAULTS[language].speed,
        pitch: speech.pitch ?? MINIMAX_PROFILE_DEFAULTS[language].pitch},
      [other]: {...MINIMAX_PROFILE_DEFAULTS[other], ...(speech.profiles?.[other] ?? {})},
    },
    rules: readRules(speech.pronunciation_dict),
    revision: snapshot.settings_revision,
  });
  const [draft, setDraft] = useState(start);
  const [first, setFirst] = useState(null);
  const [fault, setFault] = useState(null);
  const [asking, setAsking] = useState(false);
  // Reset as the sheet opens, before a key or a paste can reach it: a
  // later effect would overwrite what was typed at once.
  useLayoutEffect(() => {
    if (!open) return;
    const fresh = start();
    setDraft(fresh);
    setFirst(JSON.stringify(fresh));
    setFault(null);
  }, [open]);
  const changed = JSON.stringify(draft) !== first;
  const set = (patch) => { setFault(null); setDraft((d) => ({...d, ...patch})); };
  const setProfile = (patch) => set({profiles: {...draft.profiles, [language]: {...draft.profiles[language], ...patch}}});
  const setRule = (i, patch) => set({rules: draft.rules.map((r, j) => (j === i ? {...r, ...patch} : r))});
  const profile = draft.profiles[language];
  const requestClose = () => {
    if (queue.inFlight > 0) return;
    if (changed) setAsking(true); else onClose();
  };
  const submit = async (event) => {
    event.preventDefault();
    const problem = rulesFault(draft.rules);
    if (problem) {
      setFault(t(problem[0], problem[1]));
      return;
    }
    const patch = {speech: {base_url: draft.base_url.trim(), model: draft.model.trim(), speed: profile.speed,
      pitch: profile.pitch, volume: draft.volume, profiles: draft.profiles,
      pronunciation_dict: {tone: [], rules: storedRules(draft.rules)}}};
    const ok = await queue.write('parameters', () => desktopApi.settings(patch, draft.revision));
    if (ok) {
      onClose();
      reload();
    } else {
      setFault(t('保存未完成，草稿已保留，请重试。'));
    }
  };
  return html`<${InfoSheet} open=${open} title=${t('声音参数')} onRequestClose=${requestClose} onClose=${onClose}>
    <p class="sr-only">${t('调整合成效果与发音。')}</p>
    <form class="minimax-parameters" onSubmit=${submit}>
      <${TextField} label=${t('请求地址')} type="url" required value=${draft.base_url} onInput=${(base_url) => set({base_url})} />
      <${TextField} label=${t('模型')} required value=${draft.model} onInput=${(model) => set({model})} />
      <${NumberStepper} label=${t('语速')} value=${profile.speed} min=${0.5} max=${2} step=${0.05} precision=${2}
        onChange=${(speed) => setProfile({speed})} />
      <p class="hint">${language === 'en' ? t('英文推荐 1.0，不显急促') : t('中文推荐 1.1，自然不拖沓')}</p>
      <${NumberStepper} label=${t('音调')} value=${profile.pitch} min=${-12} max=${12} step=${1}
        onChange=${(pitch) => setProfile({pitch})} />
      <p class="hint">${language === 'en' ? t('英文推荐 -2，更显沉稳') : t('中文推荐 0，负数更低沉')}</p>
      <${NumberStepper} label=${t('播放音量')} value=${draft.volume} min=${0} max=${1} step=${0.1} precision=${1}
        onChange=${(volume) => set({volume})} />
      <p class="hint">${t('0 为静音，1 为最大音量')}</p>
      <div class="pronunciation-editor">
        <h3 class="settings-group-title">${t('发音词典')}</h3>
        ${draft.rules.length === 0 && html`<p class="hint">${t('为词语指定读法，默认中英文通用，可按需限定单一语言。')}</p>`}
        ${draft.rules.map((rule, i) => html`<div class="pronunciation-row">
          <${TextField} label=${t('词语 {0}', [i + 1])} placeholder="TOVU" value=${rule.word} onInput=${(word) => setRule(i, {word})} />
          <${TextField} label=${t('发音 {0}', [i + 1])} placeholder="Tovu" value=${rule.pronunciation}
            onInput=${(pronunciation) => setRule(i, {pronunciation})} />
          <${MenuField} label=${t('范围 {0}', [i + 1])} value=${rule.scope} onChange=${(scope) => setRule(i, {scope})}
            options=${[{value: 'all', label: t('通用')}, {value: 'zh', label: t('仅中文')}, {value: 'en', label: t('仅英文')}]} />
          <${Button} variant="ghost" size="sm" label=${t('删除词语 {0}', [i + 1])}
            onClick=${() => set({rules: draft.rules.filter((_, j) => j !== i)})}>×<//>
        </div>`)}
        <${Button} variant="outline" size="sm" disabled=${draft.rules.length >= RULES_MAX}
          onClick=${() => set({rules: [...draft.rules, {word: '', pronunciation: '', scope: 'all'}]})}>${t('添加词语')}<//>
      </div>
      ${fault && html`<p class="form-error" role="alert">${fault}</p>`}
      <div class="form-footer">
        <${Button} variant="outline" onClick=${requestClose}>${t('取消')}<//>
        <${Button} type="submit" busy=${queue.inFlight > 0}>${t('保存声音参数')}<//>
      </div>
    </form>
    <${DiscardDialog} open=${asking} onKeep=${() => setAsking(false)} onDiscard=${() => { setAsking(false); onClose(); }} />
  <//>`;
}

function SampleStatus() {
  const {snapshot, perform, pending} = useWorkspace();
  const onboarding = snapshot.onboarding ?? {};
  const job = sampleJob(snapshot);
  if (!job) {
    return onboarding.sample_completed ? html`<p class="sample-status" aria-label=${t('当前试听状态')}>${t('已完成试听。')}</p>` : null;
  }
  const key = `sample:${job.id}`;
  const done = ['completed', 'cancelled', 'skipped', 'expired'].includes(job.status);
  const text = job.error ? translateMessage(job.error) : waitReasonLabel(job.wait_reason) || t(sampleText(job.status));
  const locked = Boolean(snapshot.history_lock?.locked);
  return html`<div class="sample-status" role="status" aria-label=${t('当前试听状态')}>
    <p><strong>${t('这次试听')}</strong> <span class=${job.error ? 'status-label destructive' : 'status-label'}>${statusLabel(job.status)}</span></p>
    <p>${text}</p>
    ${!done && html`<div class="form-footer">
      ${job.status === 'failed'
        ? html`<${Button} variant="outline" size="sm" disabled=${pending.has(key)}
            onClick=${() => perform(key, () => desktopApi.job(job.id, 'retry'))}>${t('重试试听')}<//>`
        : html`<${Button} variant="outline" size="sm"
            disabled=${pending.has(key) || locked || ['playing', 'synthesizing', 'waiting_summary'].includes(job.status)}
            onClick=${() => perform(key, () => desktopApi.job(job.id, 'play'))}>${t('现在播放')}<//>`}
      <${Button} variant="outline" size="sm" disabled=${pending.has(key)}
        onClick=${() => perform(key, () => desktopApi.job(job.id, 'skip'))}>${t('结束试听')}<//>
    </div>`}
  </div>`;
}

function AuditionSheet({open, onClose, usable, unsaved, blocked}) {
  const {snapshot, perform, pending} = useWorkspace();
  const settings = snapshot.settings ?? {};
  const opening = () => (profileLanguage(settings) === 'en' ? 'Hello. This is TOVU. Your voice preview is ready.'
    : greeting(String(settings.salutation ?? '').trim() || '先生'));
  const [text, setText] = useState(opening);
  useLayoutEffect(() => { if (open) setText(opening()); }, [open]);
  const active = sampleActive(sampleJob(snapshot));
  const queue = () => {
    if (blocked) return;
    perform('sample', () => desktopApi.sample(text.trim()), t('试听已加入队列'));
  };
  return html`<${InfoSheet} open=${open} title=${t('试听一句话')} description=${t('试听会消耗 MiniMax 语音用量，并遵守当前播报规则。')}
    onClose=${onClose}>
    <label class="field-label" for="audition-text">${t('试听文本')}</label>
    <textarea id="audition-text" rows="5" maxlength="2000" value=${text} onInput=${(e) => setText(e.currentTarget.value)} />
    ${!usable && html`<${Button} variant="link" onClick=${onClose}>${t('先配置 MiniMax 语音服务')}<//>`}
    ${unsaved && html`<p class="hint">${t('请先完成保存，再试听。')}</p>`}
    <${SampleStatus} />
    <div class="form-footer">
      <${Button} variant="outline" onClick=${onClose}>${t('关闭试听')}<//>
      <${Button} busy=${pending.has('sample')} disabled=${active || unsaved || !text.trim() || !usable} onClick=${queue}>
        ${active ? t('试听已在队列中') : t('加入试听队列')}<//>
    </div>
  <//>`;
}

export function MinimaxPanel({queue, guideStep, guided = false, onContinue, retryOutput, forgetOutput}) {
  const {snapshot, perform, pending, writeSettings} = useWorkspace();
  const settings = snapshot.settings ?? {};
  const speech = settings.speech ?? {};
  const language = profileLanguage(settings);
  const applied = siteOf(speech.base_url);
  const originalSite = siteOf(originalEndpoint(speech));
  const [selected, setSelected] = useState(null);
  const site = selected ?? applied;
  const switching = site !== applied;
  const target = switching ? siteEndpoint(site, speech) : speech.base_url ?? '';
  const targetName = secretName(target, speech);
  const usable = usableKey(target, snapshot, switching);
  const origin = keyOrigin(target, snapshot, switching);
  const managed = managedKey(origin);
  const [key, setKey] = useState('');
  const [pasted, setPasted] = useState(false);
  const [pasteError, setPasteError] = useState(null);
  const keyBase = useRef(null);
  const savingKey = useRef(null);
  const candidateSave = useRef(null);
  const [sheet, setSheet] = useState(guideStep === 'sample' ? 'audition' : null);
  const [reloads, setReloads] = useState(0);
  const [voiceChoice, setVoiceChoice] = useState(null);
  const reload = () => setReloads((n) => n + 1);
  const preview = usePreview('voice-preview');
  const fixed = (snapshot.configuration?.overrides ?? []).some((o) => (o?.variable ?? o) === 'TOVU_MINIMAX_BASE_URL');
  const inFlight = queue.inFlight > 0;
  const errors = queue.errors;
  const anyError = Object.keys(errors).length > 0;
  const languageSaving = pending.has('app-language');
  const unsaved = inFlight || languageSaving || key.trim() !== '' || anyError || sheet === 'parameters';
  const busyTest = pending.has('test-minimax');
  const busySite = pending.has('minimax-site');

  const typeKey = (value) => {
    if (!key && value) {
      const known = secretRevision(switching ? targetName : secretName(speech.base_url ?? '', speech), snapshot);
      keyBase.current = Math.max(keyBase.current ?? 0, known);
    }
    setPasteError(null);
    setKey(value);
  };
  const saveKey = async (text = key) => {
    const typed = String(text).trim();
    if (!typed || managed || savingKey.current === typed) return true;
    savingKey.current = typed;
    const name = secretName(speech.base_url ?? '', speech);
    let answer = null;
    const ok = await queue.write('key', async () => {
      answer = await desktopApi.secret(name, typed, keyBase.current ?? secretRevision(name, snapshot), speech.base_url);
      return answer;
    }, () => {
      if (Number.isInteger(answer?.revision)) keyBase.current = answer.revision;
      setKey((current) => (current.trim() === typed ? '' : current));
      setPasted(false);
      reload();
    });
    savingKey.current = null;
    return ok;
  };
  // The candidate key of the site being switched to, saved once.
  const saveCandidate = async () => {
    const typed = key.trim();
    if (!typed) return true;
    if (candidateSave.current) return candidateSave.current;
    const revision = keyBase.current ?? secretRevision(targetName, snapshot);
    candidateSave.current = perform('minimax-site-key', () => desktopApi.secret(targetName, typed, revision, target))
      .then((ok) => {
        if (ok) {
          setKey('');
          setPasted(false);
        }
        candidateSave.current = null;
        return ok;
      });
    return candidateSave.current;
  };
  const saveTyped = (text) => (switching ? saveCandidate() : saveKey(text));
  // A rebuilt or left form drops its drafts: the focus leaving a field as it
  // is removed saves nothing.
  const removed = useRef(false);
  useEffect(() => () => { removed.current = true; }, []);

  const applySite = (chosen, revision) => perform('minimax-site', () => desktopApi.settings({speech: {
    original_endpoint: originalEndpoint(speech), base_url: siteEndpoint(chosen, speech)}}, revision));
  const selectSite = async (chosen) => {
    if (switching && !(await saveCandidate())) return;
    setKey('');
    setPasted(false);
    keyBase.current = null;
    if (chosen === applied) {
      setSelected(null);
      return;
    }
    setSelected(chosen);
    const endpoint = siteEndpoint(chosen, speech);
    if (verifiedFor(endpoint, snapshot)) {
      if (await applySite(chosen, snapshot.settings_revision)) setSelected(null);
    }
  };
  const testSite = async () => {
    if (busySite || fixed) return;
    if (!(await saveCandidate())) return;
    const revision = snapshot.settings_revision;
    const kind = site === originalSite ? 'minimax_original' : `minimax_${site}`;
    const ok = await perform('minimax-site', async () => {
      await desktopApi.test(kind);
      return desktopApi.settings({speech: {original_endpoint: originalEndpoint(speech), base_url: siteEndpoint(site, speech)}},
        revision);
    }, t('声音配置测试通过'));
    if (ok) setSelected(null);
  };
  // The preview: the active configuration, or the site being switched to
  // (applied when the preview ends unstopped). A sample still waiting in
  // the queue is skipped first.
  const playPreview = () => {
    if (preview.running) return preview.stop();
    const revision = snapshot.settings_revision;
    const kind = !switching ? 'voice_preview_active'
      : `voice_preview_${site === originalSite ? 'original' : site}`;
    const chosen = site;
    return preview.start(kind, async () => {
      if (switching && !(await saveCandidate())) return false;
      const job = sampleJob(snapshot);
      if (sampleActive(job)) await desktopApi.job(job.id, 'skip').catch(() => {});
      return true;
    }, async (stopped, ok) => {
      if (!switching || stopped || !ok) return;
      if (await applySite(chosen, revision)) setSelected(null);
    });
  };
  const next = async () => {
    if (switching && !(await saveCandidate())) return;
    onContinue?.();
  };
  const testActive = () => {
    if (inFlight || key.trim() || anyError) return;
    perform('test-minimax', () => desktopApi.test('minimax'), t('声音配置测试通过'));
  };
  const paste = async () => {
    setPasteError(null);
    if (shellPlatform() === 'macos') {
      try {
        await desktopApi.pasteIntoKeyField();
      } catch {
        setPasteError(t('粘贴未完成，可按 ⌘V。'));
      }
      return;
    }
    let text;
    try {
      text = await navigator.clipboard.readText();
    } catch {
      setPasteError(t('粘贴未完成，请使用粘贴快捷键。'));
      return;
    }
    takePasted(text);
  };
  const takePasted = (text) => {
    const line = singleLine(text);
    if (!line) {
      setPasteError(t('请只复制一行 API Key。'));
      return;
    }
    typeKey(line);
    setPasted(true);
    saveTyped(line);
  };
  const openSide = (name) => {
    if (inFlight) return;
    setSheet(name);
  };
  const closeSide = () => {
    if (inFlight) return;
    setSheet(null);
  };

  const placeholder = unreadableKey(origin) ? t('已保存的密钥暂不可读') : usable ? t('已配置，留空不修改') : t('粘贴 API Key');
  const keyHint = managed ? t('由外部配置管理，请修改配置后重启。') : switching ? undefined
    : guided ? (key.trim() && !pasted ? t('按回车保存') : undefined) : t('输入后离开此框即可保存。');
  const targetOrigin = originOf(target);
  const restore = targetName === 'minimax' && !switching && unreadableKey(origin);
  const mainDisabled = switching ? !(preview.running || key.trim() || usable)
    : unsaved || sheet !== null || !usable;
  const showSites = originalSite === 'custom' || applied === 'custom' ? SITES : SITES.slice(0, 2);
  const sitesDisabled = fixed || inFlight || key.trim() !== '' || busyTest || busySite || Boolean(preview.running)
    || languageSaving;
  return html`<div class="settings-group-card minimax-panel">
    <div class="site-row" role="group" aria-label=${t('账号站点')}>
      ${showSites.map((s) => html`<${Button} variant=${s.id === site ? 'default' : 'outline'} size="sm"
        aria-pressed=${s.id === site ? 'true' : 'false'} disabled=${sitesDisabled} onClick=${() => selectSite(s.id)}>
        ${t(s.label)}<//>`)}
    </div>
    ${fixed && html`<p class="hint">${t('站点由 TOVU_MINIMAX_BASE_URL 指定。')}</p>`}
    ${!switching && !guided && html`
      <${VoicePicker} language=${language} usable=${usable} queue=${queue} reloads=${reloads} onRefresh=${reload}
        choice=${voiceChoice} setChoice=${setVoiceChoice}
        disabled=${inFlight || languageSaving || busyTest || key.trim() !== '' || Boolean(errors.key)} />
      <p class="voice-profile-line">${t('{0}参数：语速 {1} · 音调 {2}', [languageName(language),
        speech.speed ?? '', speech.pitch ?? ''])}</p>
      <${Button} variant="outline" size="sm" disabled=${inFlight || languageSaving} onClick=${() => openSide('parameters')}>
        ${t('声音参数')}<//>`}
    <div class="key-field" onfocusout=${() => { if (!pasted && !removed.current) saveTyped(); }}
      onKeyDown=${(event) => { if (event.key === 'Enter') { event.preventDefault(); saveTyped(); } }}
      onPaste=${(event) => { event.preventDefault(); takePasted(event.clipboardData?.getData('text')); }}>
      <${TextField} label="API Key" type="password" autoComplete="off" value=${key} onInput=${typeKey}
        placeholder=${placeholder} hint=${keyHint}
        disabled=${managed || busyTest || busySite || pending.has('minimax-site-key') || languageSaving}
        actions=${html`<${Button} variant="ghost" size="xs" disabled=${inFlight || managed} onClick=${paste}>${t('粘贴')}<//>`} />
      ${pasteError && html`<p class="form-error" role="alert">${pasteError}</p>`}
      ${site !== 'custom' && html`<${Button} variant="link" size="sm" label=${t('获取密钥（在默认浏览器中打开 MiniMax 控制台）')}
        onClick=${() => perform('minimax-console', () => desktopApi.openExternalLink(MINIMAX_CONSOLE[site]))}>${t('获取密钥')}<//>`}
      <p class="hint key-destination">${!targetOrigin ? t('服务地址无效')
        : usable ? t('密钥使用地址：{0}', [targetOrigin]) : t('请提供用于 {0} 的 API Key。', [targetOrigin])}</p>
      ${restore && html`<${Button} variant="outline" size="sm" busy=${pending.has('secret:minimax')}
        onClick=${async () => {
          if (await perform('secret:minimax', () => desktopApi.authorizeSecret('minimax'))) reload();
        }}>${snapshot.configuration ? t('迁移旧密钥') : t('恢复系统凭据库访问')}<//>`}
    </div>
    ${!switching && (inFlight && !pasted || anyError) && html`<div class="voice-save-status">
      ${inFlight && !pasted && html`<p>${t('正在保存声音设置…')}</p>`}
      ${Object.entries(errors).filter(([field]) => field !== 'parameters').map(([field, error]) => html`<p class="form-error">
        ${t(FIELD_NAMES[field])}${t('未保存：')}${error}
        <${Button} variant="link" size="sm" disabled=${inFlight} onClick=${() => {
          if (field === 'key') saveKey();
          else if (field === 'output') retryOutput?.();
          else if (field === 'voice') {
            const voice_id = voiceChoice ?? speech.voice_id;
            queue.write('voice', () => writeSettings({speech: {voice_id}}), () => setVoiceChoice(null));
          }
        }}>${t('重试')}<//></p>`)}
      ${anyError && html`<${Button} variant="outline" size="sm" disabled=${inFlight} onClick=${() => {
        setKey('');
        setPasted(false);
        setVoiceChoice(null);
        forgetOutput?.();
        queue.discard();
        reload();
      }}>${t('放弃未保存的更改')}<//>`}
    </div>`}
    <div class="form-footer">
      ${guided
        ? html`<${Button} busy=${busySite} disabled=${switching ? mainDisabled : !preview.running && mainDisabled}
            onClick=${playPreview}>${preview.running ? t('停止试听') : t('播放试听')}<//>
          <${Button} variant="outline" disabled=${pending.size > 0 || (!switching && inFlight)} onClick=${next}>
            ${snapshot.onboarding?.sample_completed ? t('下一步') : t('跳过试听')}<//>`
        : switching
        ? html`<${Button} busy=${busySite} disabled=${mainDisabled} onClick=${testSite}>${t('测试连接')}<//>`
        : html`<${Button} busy=${busyTest} disabled=${mainDisabled} onClick=${testActive}>${t('测试连接')}<//>
          <${Button} variant="outline" onClick=${() => openSide('audition')}>${t('试听一句话')}<//>`}
    </div>
    ${!switching && unsaved && sheet === null && !pasted && html`<p class="hint">${t('请先完成保存，再测试。')}</p>`}
    <p class="hint">${guided ? t('试听会消耗 MiniMax 语音用量。') : t('测试会消耗 MiniMax 语音用量。')}</p>
    <${ParametersSheet} open=${sheet === 'parameters'} onClose=${closeSide} queue=${queue} language=${language} reload=${reload} />
    <${AuditionSheet} open=${sheet === 'audition'} onClose=${closeSide} usable=${usable} unsaved=${unsaved}
      blocked=${inFlight || key.trim() !== '' || anyError} />
  </div>`;
}
