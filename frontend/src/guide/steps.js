// The first-run guide's steps, where a guide starts and what is ready: the
// stored step (local for a first run, the session for a revisit; the older
// digits "0", "1" and "2" are the steps 1, 3 and 4), the mode and voice
// readiness and the patch a finish saves.
import {openAiSpeechReady} from '../routes.js';

export const FIRST_RUN_STEP_KEY = 'tovu-first-run-step';
export const REVISIT_STEP_KEY = 'tovu-guide-step';
export const INTRO_MS = 4400;
export const STEP_OUT_MS = 125;
export const FINISH_OUT_MS = 260;

export const STEPS = [
  {id: 'agents', label: '编程助手', heading: '连接编程助手'},
  {id: 'voice', label: '声音', heading: '选择声音'},
  {id: 'permissions', label: '权限', heading: '系统权限'},
  {id: 'presence', label: '播报模式', heading: '选择播报模式'},
  {id: 'sources', label: '提醒与消息', heading: '设置提醒或接入消息'},
];
const LEGACY = {0: 1, 1: 3, 2: 4};

export function modeReady(snapshot) {
  const settings = snapshot.settings ?? {};
  const presence = snapshot.presence ?? {};
  return !settings.presence_enabled || !settings.camera_assist_enabled ||
    Boolean(presence.enrolled && !presence.identity_storage_error);
}

export function voiceReady(snapshot) {
  const provider = snapshot.settings?.speech?.provider;
  if (provider === 'openai') return openAiSpeechReady(snapshot);
  if (provider === 'system') return true;
  return Boolean(snapshot.secret_status?.minimax);
}

// The step index a guide opens at, from the stored value.
export function initialStep(stored, revisiting, ready) {
  let index = -1;
  if (stored !== null && stored !== undefined) {
    if (Object.hasOwn(LEGACY, stored)) index = LEGACY[stored];
    else index = STEPS.findIndex((step) => step.id === stored);
  }
  if (index < 0) return revisiting ? 1 : 0;
  return index === 4 && !ready ? 3 : index;
}

// What a finish saves: nothing on a revisit without a quick mode.
export function finishPatch(revisiting, quick) {
  if (revisiting && !quick) return null;
  const patch = {onboarding_completed: true};
  if (quick === 'only') patch.caption_mode = 'only';
  if (quick === 'system') Object.assign(patch, {caption_mode: 'when_muted_or_unavailable', speech: {provider: 'system'}});
  return patch;
}

// The intro's brand-mark pixel i: where it flies in from (units from the
// mark's centre, on its own side), its delay and its duration.
export function pixelFlight(i, column) {
  const side = column < 8 ? -1 : 1;
  return {dx: side * (36 + ((i * 37) % 112)), dy: 23 * Math.sin(i * 1.8), delay: 210 + ((i * 131) % 520), duration: 1030};
}
