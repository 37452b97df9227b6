// The OpenAI-compatible speech panel: the address (or the AI summary's,
// when reused), its key bound to that address, the model, the voice and
// speed of the current language's profile and the delivery instructions.
// Each field is saved when left, one save after another; the saved
// configuration can be tested and previewed once it is ready.
import {html, useEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {desktopApi} from '../bridge.js';
import {Button} from '../kit/button.js';
import {NumberStepper, TextField} from '../kit/fields.js';
import {MenuField} from '../kit/menu.js';
import {PreferenceRow} from '../kit/switch.js';
import {credentialOrigin, openAiSpeechReady} from '../routes.js';
import {t} from '../texts/i18n.js';
import {useWorkspace} from '../workspace.js';
import {originOf} from './summary-checks.js';
import {OPENAI_API_URL, OPENAI_PROFILE_DEFAULTS, openAiVoices, profileLanguage, realtimeRoute, shownSpeed, shownVoice,
  speedRange, takesInstructions} from './voice-rules.js';

const MANAGED = new Set(['env', 'process_env']);
const CUSTOM = '__custom__';
const INSTRUCTIONS_MAX = 500;


export function OpenAiPanel({preview}) {
  const {snapshot, perform, pending, writeSettings, baseNow} = useWorkspace();
  const settings = snapshot.settings ?? {};
  const openai = settings.speech?.openai ?? {};
  const language = profileLanguage(settings);
  const profile = {...OPENAI_PROFILE_DEFAULTS[language], ...(openai.profiles?.[language] ?? {})};
  const reuse = openai.reuse_summary_credentials === true;
  // Drafts: null follows what the service holds.
  const [addressDraft, setAddress] = useState(null);
  const address = addressDraft ?? openai.base_url ?? '';
  const [addressTouched, setAddressTouched] = useState(false);
  const [key, setKey] = useState('');
  const [modelDraft, setModel] = useState(null);
  const model = modelDraft ?? openai.model ?? '';
  const [custom, setCustom] = useState(null);  // the custom voice name while it is chosen
  const [instructionsDraft, setInstructions] = useState(null);
  const instructions = instructionsDraft ?? openai.instructions ?? '';
  const [changing, setChanging] = useState(0);  // credential saves queued
  const [queued, setQueued] = useState(0);
  const chain = useRef(Promise.resolve(true));
  // A rebuilt or left form drops its drafts: the focus leaving a field as it
  // is removed saves nothing.
  const removed = useRef(false);
  useEffect(() => () => { removed.current = true; }, []);
  const onLeave = (save) => () => { if (!removed.current) save(); };
  const revision = useRef(null);

  // Saves run one after another as `openai-tts-save`; each answers whether
  // it succeeded.
  const enqueue = (action, credentials = false) => {
    setQueued((n) => n + 1);
    if (credentials) setChanging((n) => n + 1);
    const run = chain.current.then(() => perform('openai-tts-save', action)).finally(() => {
      setQueued((n) => n - 1);
      if (credentials) setChanging((n) => n - 1);
    });
    chain.current = run.catch(() => false);
    return run;
  };
  // A typed draft is made on what the page showed at its first key.
  const drafted = useRef({});
  const typing = (name, set) => (value) => {
    if (drafted.current[name] === undefined) drafted.current[name] = baseNow();
    set(value);
  };
  const saveOpenAi = (patch, credentials = false, draft = null) => {
    const base = (draft && drafted.current[draft]) || baseNow();
    return enqueue(() => writeSettings({speech: {openai: patch}}, base), credentials).then((ok) => {
      if (ok && draft && drafted.current[draft] === base) delete drafted.current[draft];
      return ok;
    });
  };
  const saveProfile = (change) => saveOpenAi({profiles: {[language]: {...profile, ...change}}});

  const usedAddress = reuse ? settings.summary?.base_url ?? '' : address;
  const savedAddress = openai.base_url ?? '';
  const origin = credentialOrigin(usedAddress.trim());
  const realtime = realtimeRoute(usedAddress, model || openai.model);
  const voices = openAiVoices(realtime);
  const voice = shownVoice(profile.voice_id, realtime);
  const range = speedRange(realtime);
  const keyOrigin = snapshot.secret_origins?.tts_openai;
  const managed = MANAGED.has(keyOrigin);
  const saving = pending.has('openai-tts-save');

  const leaveAddress = () => {
    const trimmed = address.trim();
    setAddressTouched(true);
    if (originOf(trimmed) && trimmed !== savedAddress.trim()) {
      preview.drop();
      saveOpenAi({base_url: trimmed}, true, 'address').then((ok) => {
        if (ok) setAddress((current) => (current !== null && current.trim() === trimmed ? null : current));
      });
    }
  };
  const leaveKey = async () => {
    const typed = key.trim();
    const target = address.trim();
    if (!typed || !originOf(target) || managed) return;
    const base = revision.current ?? snapshot.secret_revisions?.tts_openai ?? 0;
    let answer = null;
    const saved = await enqueue(async () => {
      answer = await desktopApi.secret('tts_openai', typed, base, target);
      return answer;
    }, true);
    if (!saved) return;
    if (Number.isInteger(answer?.revision)) revision.current = answer.revision;
    setKey((current) => (current.trim() === typed ? '' : current));
  };
  const leaveModel = () => {
    const trimmed = model.trim();
    if (trimmed && trimmed !== (openai.model ?? '')) {
      saveOpenAi({model: trimmed}, false, 'model').then((ok) => {
        if (ok) setModel((current) => (current !== null && current.trim() === trimmed ? null : current));
      });
    }
  };
  const chooseVoice = (value) => {
    if (value === CUSTOM) {
      setCustom('');
      saveProfile({voice_id: ''});
      return;
    }
    setCustom(null);
    saveProfile({voice_id: value});
  };
  const leaveCustom = () => {
    const trimmed = (custom ?? '').trim();
    if (trimmed && trimmed !== profile.voice_id) saveProfile({voice_id: trimmed});
  };
  const leaveInstructions = () => {
    const trimmed = instructions.trim();
    if (trimmed !== (openai.instructions ?? '')) {
      saveOpenAi({instructions: trimmed}, false, 'instructions').then((ok) => {
        if (ok) setInstructions((current) => (current !== null && current.trim() === trimmed ? null : current));
      });
    }
  };

  const customShown = custom !== null || (profile.voice_id !== undefined && !voices.includes(voice));
  const mismatch = Boolean(origin) && (reuse
    ? Boolean(settings.summary?.credential_origin) && settings.summary.credential_origin !== origin
    : Boolean(openai.credential_origin) && openai.credential_origin !== origin);
  let message = null;
  if (!origin && (reuse || addressTouched || usedAddress === savedAddress)) message = t('请求地址无效');
  else if (!reuse && mismatch) message = t('服务地址已变更，旧 API Key 已停止发送到新地址，请填写并保存新地址对应的 API Key。');
  else if (reuse && mismatch) message = t('AI 摘要服务地址已变更，请先在“AI 摘要”中重新保存对应的新 API Key。');
  else if (reuse && !snapshot.secret_status?.summary) message = t('尚未配置 AI 摘要 API Key，请先在“AI 摘要”中填写。');
  const testable = openAiSpeechReady(snapshot) && Boolean(origin) && (reuse || address.trim() === savedAddress.trim())
    && !key.trim() && changing === 0;

  const play = () => preview.start('voice_preview_active', async () => {
    if (queued === 0) return true;
    return chain.current;
  });
  return html`<div class="settings-group-card openai-voice-panel">
    <${PreferenceRow} label=${t('复用 AI 摘要的接口与密钥')} checked=${reuse} busy=${pending.has('settings') || saving}
      description=${t('开启后直接使用“AI 摘要”中配置的接口地址与 API Key，适合 OpenAI 官方或兼容中转站。')}
      onChange=${(on) => { preview.drop(); saveOpenAi({reuse_summary_credentials: on}, true); }} />
    ${!reuse && html`
      <div class="blur-save" onfocusout=${onLeave(leaveAddress)}>
        <${TextField} label=${t('请求地址')} type="url" value=${address} placeholder=${OPENAI_API_URL}
          hint=${t('填写 OpenAI 官方地址或兼容 /v1/audio/speech 的服务地址。')} onInput=${typing('address', setAddress)} />
      </div>
      <div class="blur-save" onfocusout=${onLeave(leaveKey)}
        onKeyDown=${(event) => { if (event.key === 'Enter') { event.preventDefault(); leaveKey(); } }}>
        <${TextField} label="API Key" type="password" autoComplete="off" value=${key} disabled=${managed}
          placeholder=${snapshot.secret_status?.tts_openai ? t('已配置，留空保留现有密钥') : t('粘贴 API Key')}
          hint=${managed ? t('由外部配置管理，请修改配置后重启。') : undefined}
          onInput=${(value) => {
            if (!key && value) revision.current = Math.max(revision.current ?? 0, snapshot.secret_revisions?.tts_openai ?? 0);
            setKey(value);
          }} />
      </div>`}
    <div class="blur-save" onfocusout=${onLeave(leaveModel)}>
      <${TextField} label=${t('模型')} required value=${model} placeholder="gpt-realtime-2.1-mini" onInput=${typing('model', setModel)}
        hint=${t('OpenAI 官方使用 Realtime，旧语音模型自动切换。第三方请填写兼容的语音模型。')} />
    </div>
    <${MenuField} label=${t('内置音色')} value=${customShown ? CUSTOM : voice} onChange=${chooseVoice}
      options=${[...voices.map((v) => ({value: v, label: v})), {value: CUSTOM, label: t('自定义音色名称')}]} />
    ${customShown && html`<div class="blur-save" onfocusout=${onLeave(leaveCustom)}>
      <${TextField} label=${t('自定义音色名称')} required value=${custom ?? profile.voice_id ?? ''} onInput=${setCustom} />
    </div>`}
    <${NumberStepper} label=${t('语速')} value=${shownSpeed(profile.speed, realtime)} min=${range.min} max=${range.max}
      step=${0.05} precision=${2} onChange=${(speed) => saveProfile({speed})} />
    <p class="hint">${realtime ? t('Realtime 语速范围 0.25–1.5')
      : language === 'en' ? t('OpenAI 兼容语速范围 0.25–4.0，英文推荐 1.0') : t('OpenAI 兼容语速范围 0.25–4.0，中文推荐 1.1')}</p>
    ${takesInstructions(realtime, model || openai.model) && html`<div class="blur-save" onfocusout=${onLeave(leaveInstructions)}>
      <${TextField} label=${t('播报风格提示（可选）')} value=${instructions} maxLength=${INSTRUCTIONS_MAX}
        placeholder=${t('例如：语气温和、清晰克制，像桌面助理汇报。')} onInput=${typing('instructions', setInstructions)} />
    </div>`}
    ${message && html`<p class="form-error" role="alert">${message}</p>`}
    <div class="form-footer">
      <${Button} variant="outline" busy=${pending.has('test-openai-tts')}
        disabled=${!testable || Boolean(preview.running) || queued > 0}
        onClick=${() => perform('test-openai-tts', () => desktopApi.test('tts_openai'), t('OpenAI 兼容语音测试通过'))}>
        ${t('测试连接')}<//>
      <${Button} variant="outline" disabled=${!testable && !preview.running} onClick=${play}>
        ${preview.running ? t('停止试听') : t('播放试听')}<//>
    </div>
  </div>`;
}
