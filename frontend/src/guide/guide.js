// The first-run guide: a full-window walk through coding agents, voice,
// permissions, the playback mode and reminders or sources, after a short
// intro (none when the system asks for reduced motion). The frame shows it
// instead of itself while setup is not done, on the route `guide` and while
// the guide finishes (`useGuideShown`).
import {html, useEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {PixelCore} from '../brand-mark.js';
import {shellPlatform} from '../bridge.js';
import {isLocked} from '../frame-state.js';
import {Button, PlainButton} from '../kit/button.js';
import {focusHeading} from '../kit/focus-rule.js';
import {PermissionList, usePermissions} from '../presence/permissions.js';
import {PresenceSection} from '../presence/section.js';
import {VoiceSection} from '../settings/voice.js';
import {safeStore} from '../routes.js';
import {t, translateMessage} from '../texts/i18n.js';
import {useWorkspace} from '../workspace.js';
import {FINISH_OUT_MS, FIRST_RUN_STEP_KEY, finishPatch, initialStep, INTRO_MS, modeReady, REVISIT_STEP_KEY, STEP_OUT_MS,
  STEPS, voiceReady} from './steps.js';
import {GlowSurface, IntroMark} from './intro.js';

const agentConnected = (snapshot) => (snapshot.agents ?? []).some((entry) => entry.kind !== 'test');

const local = safeStore(() => localStorage);
const session = safeStore(() => sessionStorage);

// The guide reports its finishing to the frame, which keeps showing it.
let finishingNow = false;
const finishingListeners = new Set();
function setFinishing(on) {
  finishingNow = on;
  finishingListeners.forEach((listener) => listener(on));
}

export function useGuideShown({snapshot, ready}, route) {
  const [finishing, setState] = useState(finishingNow);
  useEffect(() => {
    finishingListeners.add(setState);
    return () => { finishingListeners.delete(setState); };
  }, []);
  if (!ready || isLocked(snapshot)) return false;
  return snapshot.settings?.onboarding_completed === false || route.page === 'guide' || finishing;
}

const reducedQuery = () => window.matchMedia('(prefers-reduced-motion: reduce)');
function useReducedMotion() {
  const [reduced, setReduced] = useState(() => reducedQuery().matches);
  useEffect(() => {
    const query = reducedQuery();
    const change = () => setReduced(query.matches);
    query.addEventListener('change', change);
    return () => query.removeEventListener('change', change);
  }, []);
  return reduced;
}

const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function FirstRunGuide({revisiting, navigation}) {
  const {snapshot, pending, saveSettings} = useWorkspace();
  const permissions = usePermissions();
  const reduced = useReducedMotion();
  const ready = modeReady(snapshot);
  const store = revisiting ? session : local;
  const storeKey = revisiting ? REVISIT_STEP_KEY : FIRST_RUN_STEP_KEY;
  const [step, setStep] = useState(() => initialStep(store.get(storeKey), revisiting, ready));
  const [intro, setIntro] = useState(() => !reduced);
  const [leaving, setLeaving] = useState(null);  // 'forward' | 'back' while the page fades out
  const [direction, setDirection] = useState(null);
  const [finishing, setFinishingState] = useState(false);
  const [fading, setFading] = useState(false);
  const heading = useRef(null);
  const animating = leaving !== null;
  const busy = finishing || pending.size > 0 || permissions.pendingAction !== null;
  const platform = snapshot.capabilities?.platform ?? shellPlatform();

  // The intro ends by itself, at its skip button, on a resize or when
  // reduced motion is asked.
  useEffect(() => {
    if (!intro) return undefined;
    if (reduced) { setIntro(false); return undefined; }
    const end = () => setIntro(false);
    const timer = setTimeout(end, INTRO_MS);
    window.addEventListener('resize', end);
    return () => { clearTimeout(timer); window.removeEventListener('resize', end); };
  }, [intro, reduced]);
  useEffect(() => { if (!intro) heading.current?.focus(); }, [intro, step]);

  const go = async (target) => {
    if (busy || animating || target === step || target < 0 || target >= STEPS.length) return;
    if (target === 4 && !ready) return;
    const way = target > step ? 'forward' : 'back';
    if (!reduced) {
      setLeaving(way);
      await wait(STEP_OUT_MS);
      setLeaving(null);
    }
    setDirection(way);
    setStep(target);
    store.set(storeKey, STEPS[target].id);
  };

  const finish = async (destination, quick) => {
    if (!ready) {
      go(3);
      return;
    }
    if (busy || animating || finishing) return;
    setFinishingState(true);
    setFinishing(true);
    try {
      const patch = finishPatch(revisiting, quick);
      if (patch && !(await saveSettings(patch))) return;
      if (!reduced) {
        setFading(true);
        await wait(FINISH_OUT_MS);
      }
      local.remove(FIRST_RUN_STEP_KEY);
      if (quick) navigation.navigate('connections', 'agents');
      else navigation.navigate(destination);
      focusHeading();
    } finally {
      setFading(false);
      setFinishingState(false);
      setFinishing(false);
    }
  };

  const current = STEPS[step];
  const next = () => go(step + 1);
  let nextLabel = t('下一步');
  if (step === 0) nextLabel = t('自定义设置');
  else if (step === 1 && !voiceReady(snapshot)) nextLabel = t('跳过试听');
  // The voice form's own footer moves on from the voice step (its preview
  // and skip buttons): the guide's next button would repeat it.
  const ownNext = step === 1 && snapshot.settings?.caption_mode !== 'only' &&
    !['openai', 'system'].includes(snapshot.settings?.speech?.provider);
  // A step passed by choosing something else is not done: the agents step
  // only once an agent has reported.
  const done = (id, i) => i < step && (id !== 'agents' || agentConnected(snapshot));
  const playing = snapshot.playback?.status === 'playing';

  return html`<div class="setup-window" data-intro=${intro ? 'true' : undefined} data-finishing=${fading ? 'true' : undefined}
    style=${{'--setup-duration': `${INTRO_MS}ms`}}>
    ${intro && html`<${GlowSurface} duration=${INTRO_MS} />
      <div class="setup-intro-caption" aria-live="polite">
        <h1>${t('你好，我是 TOVU')}</h1><p>${t('离开时暂缓播报，回来后继续。')}</p>
      </div>
      <${IntroMark} duration=${INTRO_MS} />
      <button type="button" class="setup-skip" onClick=${() => setIntro(false)}>${t('跳过动画')}</button>`}
    <div class="setup-layout" inert=${intro ? true : undefined}>
      <aside class="setup-identity">
        <div class="setup-brand"><${PixelCore} state=${playing ? 'playing' : 'idle'} /><span class="word-mark">TOVU</span></div>
        <ol class="setup-steps" aria-label=${t('配置步骤')}>
          ${STEPS.map((s, i) => html`<li data-step=${s.id} aria-current=${i === step ? 'step' : undefined}
            data-passed=${done(s.id, i) ? 'true' : undefined}>
            <span class="setup-mark" aria-hidden="true">${done(s.id, i) ? '✓' : i + 1}</span>${t(s.label)}</li>`)}
        </ol>
        ${revisiting && html`<${Button} variant="outline" disabled=${busy}
          onClick=${() => { navigation.navigate('settings'); focusHeading(); }}>${t('返回应用')}<//>`}
      </aside>
      <div class="setup-main">
        <section class="setup-page" key=${current.id} data-step=${current.id} data-direction=${direction ?? undefined}
          data-leaving=${leaving ?? undefined} aria-labelledby="setup-heading">
          <h2 id="setup-heading" tabindex="-1" ref=${heading}>${t(current.heading)}</h2>
          ${current.id === 'agents' && html`<p class="hint">${t('助手需要确认时，用字幕或语音提醒你。')}</p>
            <div class="setup-choices">
              <${PlainButton} class="setup-choice" disabled=${busy} onClick=${() => finish('connections', 'only')}>
                <strong>${t('仅使用字幕')}</strong><small>${t('无需语音服务')}</small><//>
              <${PlainButton} class="setup-choice" disabled=${busy} onClick=${() => finish('connections', 'system')}>
                <strong>${t('使用系统语音')}</strong><small>${t('用本机声音播报，静音时显示字幕')}</small><//>
            </div>
            <p class="hint">${t('接入编程助手无需相机和通知权限。')}</p>`}
          ${current.id === 'voice' && html`<p class="hint">${t('选择语音服务并试听，也可以稍后在设置中配置。')}</p>
            <${VoiceSection} guided guideStep="voice" onContinue=${next} />`}
          ${current.id === 'permissions' && html`<p class="hint">${platform === 'windows'
            ? t('按需授权，也可以稍后在设置中开启。') : t('这些权限都可以跳过。只用个人提醒，无需开启摄像头或完全磁盘访问。')}</p>
            ${permissions.error && html`<p class="alert" role="alert">${translateMessage(permissions.error)}</p>`}
            <${PermissionList} platform=${platform} guided />`}
          ${current.id === 'presence' && html`<${PresenceSection} guided />`}
          ${current.id === 'sources' && html`<div class="setup-choices">
            <${PlainButton} class="setup-choice" disabled=${busy} onClick=${() => finish('reminders')}>
              <strong>${t('使用个人提醒')}</strong><//>
            <${PlainButton} class="setup-choice" disabled=${busy} onClick=${() => finish('connections')}>
              <strong>${t('接入消息来源')}</strong><//>
          </div>`}
        </section>
        <div class="setup-actions">
          ${step >= 1 && html`<${Button} variant="outline" disabled=${busy} onClick=${() => go(step - 1)}>${t('上一步')}<//>`}
          ${step === 0 && html`<${Button} variant="ghost" disabled=${busy} onClick=${() => finish('workbench')}>${t('稍后接入')}<//>`}
          ${step < 4 && !ownNext && html`<${Button} variant=${step === 0 ? 'outline' : 'default'}
            disabled=${busy || (step === 3 && !ready)} onClick=${next}>${nextLabel}<//>`}
          ${step === 4 && html`<${Button} disabled=${busy} onClick=${() => finish('inbox')}>${t('完成引导')}<//>`}
        </div>
      </div>
    </div>
  </div>`;
}
