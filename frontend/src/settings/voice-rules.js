// The rules of the voice section that need no page: providers and caption
// modes, the OpenAI voices of each route and the speed range, the output
// device choices, and the write queue that runs the section's writes one
// at a time with an error per field.
import {credentialOrigin} from '../routes.js';

export const OPENAI_API_URL = 'https://api.openai.com/v1';
const OPENAI_ORIGIN = 'https://api.openai.com';

export const PROVIDERS = [
  {value: 'system', label: '系统语音'}, {value: 'minimax', label: 'MiniMax'}, {value: 'openai', label: 'OpenAI 兼容'}];

// An unknown provider is shown as MiniMax.
export const shownProvider = (provider) => (PROVIDERS.some((p) => p.value === provider) ? provider : 'minimax');

export const CAPTION_MODES = [
  {value: 'only', label: '仅显示字幕，不合成语音'},
  {value: 'always', label: '始终开启（播报同步显示，静音或欠费时显示纯字幕）'},
  {value: 'when_muted_or_unavailable', label: '静音、会议或语音不可用时显示纯字幕'},
  {value: 'billing_fallback_only', label: '仅在语音欠费或额度不足时显示纯字幕'},
  {value: 'off', label: '关闭'},
];

export const REALTIME_VOICES = ['alloy', 'ash', 'ballad', 'coral', 'echo', 'sage', 'shimmer', 'verse', 'marin', 'cedar'];
export const COMPATIBLE_VOICES = ['alloy', 'ash', 'ballad', 'coral', 'echo', 'fable', 'nova', 'onyx', 'sage', 'shimmer',
  'verse'];
const REALTIME_MODELS = /^(gpt-realtime-2\.1-mini|gpt-4o-mini-tts(-2025-03-20|-2025-12-15)?|tts-1|tts-1-hd)$/;
const REALTIME_STAND_INS = {onyx: 'cedar', nova: 'marin', fable: 'marin'};

export const OPENAI_PROFILE_DEFAULTS = {zh: {voice_id: 'coral', speed: 1.1}, en: {voice_id: 'onyx', speed: 1}};

export const profileLanguage = (settings) => (settings?.output_language === 'en' ? 'en' : 'zh');

// The official Realtime route: the OpenAI API origin with one of its own
// speech models.
export function realtimeRoute(address, model) {
  return credentialOrigin(address) === OPENAI_ORIGIN && REALTIME_MODELS.test(String(model ?? '').trim());
}

export function openAiVoices(realtime) {
  return realtime ? REALTIME_VOICES : COMPATIBLE_VOICES;
}

// The voice the picker shows for a saved one.
export function shownVoice(voice, realtime) {
  return realtime && REALTIME_STAND_INS[voice] ? REALTIME_STAND_INS[voice] : voice;
}

export function speedRange(realtime) {
  return realtime ? {min: 0.25, max: 1.5} : {min: 0.25, max: 4};
}

export const shownSpeed = (speed, realtime) => Math.min(Number(speed), speedRange(realtime).max);

// Delivery instructions apply on the Realtime route and to "4o-mini-tts"
// models.
export const takesInstructions = (realtime, model) => realtime || String(model ?? '').includes('4o-mini-tts');

// The output device choices: the system default, the listed devices (but
// their own "default"), and a saved device missing from the list.
export function deviceOptions(devices, saved) {
  const options = [{value: 'default', label: '跟随系统默认设备', known: true}];
  for (const device of Array.isArray(devices) ? devices : []) {
    if (!device || device.id === 'default') continue;
    options.push({value: device.id, label: device.name ?? device.id, known: false});
  }
  const chosen = saved || 'default';
  if (!options.some((o) => o.value === chosen)) options.push({value: chosen, label: '已选设备（暂未检测到）', known: true});
  return options;
}

export const INCOMPLETE = '保存未完成，请重试。';

// The write queue. `execute(action)` runs one write and answers
// {ok, error}; `changed(state)` hears {inFlight, errors} after each step.
// A write of a field (`voice`, `output`, `key`, `parameters`) waits for
// every earlier write; when it ends and no later write of that field was
// started, it clears the field's error on success or sets it on failure.
// A success runs the write's follow-up.
export function createWriteQueue(execute, changed = () => {}) {
  let tail = Promise.resolve();
  let inFlight = 0;
  const numbers = {};
  let errors = {};
  const state = () => ({inFlight, errors: {...errors}});
  const write = (field, action, followUp) => {
    const number = (numbers[field] ?? 0) + 1;
    numbers[field] = number;
    inFlight += 1;
    changed(state());
    const run = tail.then(async () => {
      let outcome;
      try {
        outcome = await execute(action);
      } catch (error) {
        outcome = {ok: false, error: error?.message};
      }
      inFlight -= 1;
      if (numbers[field] === number) {
        const next = {...errors};
        if (outcome.ok) delete next[field]; else next[field] = outcome.error || INCOMPLETE;
        errors = next;
      }
      if (outcome.ok) followUp?.();
      changed(state());
      return outcome.ok;
    });
    tail = run;
    return run;
  };
  const discard = () => {
    errors = {};
    changed(state());
  };
  return {write, discard, state};
}
