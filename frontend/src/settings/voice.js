// The voice and caption settings: the speech provider and its panel, the
// output sheet (device, ducking, the headphone rule, the caption mode),
// the captions-only state and the quota alert. Every change is written at
// once; the page keeps only drafts of what is being typed. The output
// device (and the MiniMax panel's voice, key and parameters) go through
// one write queue.
import {html, useEffect, useLayoutEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {desktopApi} from '../bridge.js';
import {Button} from '../kit/button.js';
import {InfoSheet} from '../kit/dialogs.js';
import {MenuField} from '../kit/menu.js';
import {PreferenceRow} from '../kit/switch.js';
import {errorText, t, translateMessage} from '../texts/i18n.js';
import {useWorkspace} from '../workspace.js';
import {MinimaxPanel} from './minimax.js';
import {usePreview, useWriteQueue} from './voice-hooks.js';
import {OpenAiPanel} from './voice-openai.js';
import {CAPTION_MODES, PROVIDERS, deviceOptions, shownProvider} from './voice-rules.js';

function OutputSheet({open, onClose, onRequestClose, queue, chosen, choose}) {
  const {snapshot, saveSettings, pending} = useWorkspace();
  const settings = snapshot.settings ?? {};
  const platform = snapshot.capabilities?.platform;
  const [devices, setDevices] = useState(null);
  const [failure, setFailure] = useState(null);
  useEffect(() => {
    if (!open) return;
    setFailure(null);
    desktopApi.outputDevices().then(setDevices, (error) => setFailure(errorText(error)));
  }, [open]);
  const saving = pending.has('settings');
  const device = chosen ?? settings.output_device ?? 'default';
  const native = platform === 'macos' || platform === 'windows';
  return html`<${InfoSheet} open=${open} title=${t('输出与字幕')} description=${t('选择播放设备和字幕模式。更改会自动保存。')}
    onClose=${onClose} onRequestClose=${onRequestClose}>
    <div class="settings-group-card output-settings">
      <h3 class="settings-group-title">${t('输出与播报')}</h3>
      <${MenuField} label=${t('输出设备')} value=${device} disabled=${pending.has('test-minimax')}
        options=${deviceOptions(devices, device).map((o) => ({value: o.value, label: o.known ? t(o.label) : o.label}))}
        onChange=${choose} />
      ${failure && html`<p class="form-error" role="alert">${t('设备列表未能读取：')}${failure}</p>`}
      ${queue.errors.output && html`<p class="form-error" role="alert">${t('输出设备')}${t('未保存：')}${queue.errors.output}</p>`}
      ${(native || platform === 'linux') && html`<${PreferenceRow} label=${t('播报时降低其他媒体音量')}
        description=${t('播报暂停或结束时恢复原音量。')} checked=${settings.duck_other_audio === true} disabled=${saving}
        onChange=${(duck_other_audio) => saveSettings({duck_other_audio})} />`}
      <${PreferenceRow} label=${t('仅在接入耳机或外接音频时自动播报')} checked=${settings.require_headphones === true}
        disabled=${saving} onChange=${(require_headphones) => saveSettings({require_headphones})}
        description=${native ? t('耳机断开或切回扬声器时暂停，重连后补播。')
          : t('请先在上方“输出设备”明确选择你的耳机；选择系统默认输出时将保守暂缓自动播报，耳机断开后自动积累消息。')} />
    </div>
    <div class="settings-group-card caption-settings">
      <h3 class="settings-group-title">${t('桌面字幕')}</h3>
      <${MenuField} label=${t('字幕显示模式')} value=${settings.caption_mode ?? 'always'} disabled=${saving}
        options=${CAPTION_MODES.map((m) => ({value: m.value, label: t(m.label)}))}
        onChange=${(caption_mode) => saveSettings({caption_mode})} />
      <p class="hint">${t('字幕不会打断输入。锁屏、离开或定时勿扰时不显示。')}</p>
    </div>
  <//>`;
}

function SystemPanel({preview}) {
  const {snapshot, pending} = useWorkspace();
  const only = snapshot.settings?.caption_mode === 'only';
  return html`<div class="settings-group-card system-voice-panel">
    <p class="settings-section-intro">${t('使用系统自带的中英文声音，无需 API Key。缺少相应语言包时可改用字幕。')}</p>
    <${Button} variant="outline" disabled=${pending.has('settings') || only} onClick=${() => preview.start()}>
      ${preview.running ? t('停止试听') : t('试听系统语音')}<//>
  </div>`;
}

function VoiceForm({guideStep, guided, onContinue, queue, retryOutput, forgetOutput}) {
  const {snapshot, saveSettings, pending} = useWorkspace();
  const settings = snapshot.settings ?? {};
  const provider = shownProvider(settings.speech?.provider);
  const systemPreview = usePreview('system-preview');
  const openaiPreview = usePreview('openai-preview');
  const heading = useRef(null);
  // Focus lands in the same commit that draws the heading, so nothing in
  // between is left holding it.
  useLayoutEffect(() => {
    if (guideStep === 'voice') heading.current?.focus();
  }, [guideStep]);
  const busy = ['settings', 'voice-write', 'test-minimax', 'openai-tts-save', 'openai-preview', 'system-preview',
    'voice-preview'].some((key) => pending.has(key)) || queue.inFlight > 0;
  const only = settings.caption_mode === 'only';
  let panel = null;
  if (only) {
    panel = html`<div class="settings-group-card captions-only">
      <p class="hint">${t('正在使用纯字幕模式。消息不会发送给语音服务。')}</p>
      <${Button} variant="outline" disabled=${pending.has('settings')}
        onClick=${() => saveSettings({caption_mode: 'always'})}>${t('启用语音与字幕')}<//>
    </div>`;
  } else if (provider === 'system') {
    panel = html`<${SystemPanel} preview=${systemPreview} />`;
  } else if (provider === 'openai') {
    panel = html`<${OpenAiPanel} preview=${openaiPreview} />`;
  } else {
    panel = html`<${MinimaxPanel} queue=${queue} guideStep=${guideStep} guided=${guided} onContinue=${onContinue}
      retryOutput=${retryOutput} forgetOutput=${forgetOutput} />`;
  }
  return html`<div class="settings-group-stack">
    <div class="settings-group-card speech-provider">
      <h3 class="settings-group-title" tabindex="-1" ref=${heading}>${t('语音合成服务')}</h3>
      <div class="provider-row" role="group" aria-label=${t('语音服务商')}>
        ${PROVIDERS.map((p) => html`<${Button} variant=${p.value === provider ? 'default' : 'outline'} size="sm"
          aria-pressed=${p.value === provider ? 'true' : 'false'} disabled=${busy}
          onClick=${() => p.value !== provider && saveSettings({speech: {provider: p.value}})}>${t(p.label)}<//>`)}
      </div>
    </div>
    ${panel}
  </div>`;
}

// `guided` is the first-run guide's variant (no heading or output sheet;
// the MiniMax panel previews instead of testing), `onContinue` its next step.
export function VoiceSection({guideStep = null, guided = false, onContinue}) {
  const {snapshot, writeSettings, baseNow} = useWorkspace();
  const speech = snapshot.settings?.speech ?? {};
  const queue = useWriteQueue();
  const [sheet, setSheet] = useState(false);
  const [chosenDevice, setChosenDevice] = useState(null);
  const openSheet = (open) => {
    if (queue.inFlight > 0) return false;
    setSheet(open);
    return true;
  };
  const writeOutput = (output_device) => {
    setChosenDevice(output_device);
    const base = baseNow();
    queue.write('output', () => writeSettings({output_device}, base));
  };
  const billing = snapshot.tts_billing_blocked;
  const rebuild = `${speech.base_url ?? ''}\n${speech.original_endpoint ?? ''}`;
  // The form is rebuilt when the endpoint changes; outside the guide it
  // keeps its last height until the new form has drawn, so the page does
  // not jump.
  const frame = useRef(null);
  const lastHeight = useRef(0);
  const lastBuild = useRef(rebuild);
  const kept = useRef(null);
  const [, redraw] = useState(0);
  if (lastBuild.current !== rebuild) {
    lastBuild.current = rebuild;
    kept.current = guided ? null : lastHeight.current;
  }
  useEffect(() => {
    if (frame.current && kept.current === null) lastHeight.current = frame.current.offsetHeight;
  });
  useEffect(() => {
    if (kept.current === null) return undefined;
    const id = requestAnimationFrame(() => {
      kept.current = null;
      redraw((n) => n + 1);
    });
    return () => cancelAnimationFrame(id);
  }, [rebuild]);
  return html`<section class="voice-settings">
    ${!guided && html`<div class="voice-settings-heading">
      <h2>${t('声音与字幕')}</h2>
      <${Button} variant="outline" size="sm" onClick=${() => openSheet(true)}>${t('输出与字幕')}<//>
    </div>`}
    ${billing && html`<div class="alert alert-destructive" role="alert">
      <strong>${t('语音服务额度不足')}</strong>
      <p>${translateMessage(String(billing))}${t(' 充值、更换密钥或切换语音服务商后测试连接即可恢复语音播报。')}</p>
    </div>`}
    <div class="voice-form-frame" ref=${frame} style=${kept.current ? `min-height: ${kept.current}px` : undefined}>
    <${VoiceForm} key=${rebuild} guideStep=${guideStep} guided=${guided} onContinue=${onContinue} queue=${queue}
      retryOutput=${() => writeOutput(chosenDevice ?? snapshot.settings?.output_device ?? 'default')}
      forgetOutput=${() => setChosenDevice(null)} />
    </div>
    <${OutputSheet} open=${sheet} queue=${queue} chosen=${chosenDevice} choose=${writeOutput}
      onRequestClose=${() => openSheet(false)} onClose=${() => setSheet(false)} />
  </section>`;
}
