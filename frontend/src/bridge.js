// desktopApi: the page's only way to the service, through the shell's
// bridge `window.__TOVU_SHELL__`. Without the shell (a plain browser) the
// page is a preview: `snapshot` answers the preview snapshot and every other
// call fails with the preview text.
import {previewSnapshot} from './preview.js';

const PREVIEW_REFUSAL = '当前为界面预览。请在 TOVU 桌面应用中执行此操作。';

const shell = () => (typeof window !== 'undefined' ? window.__TOVU_SHELL__ : undefined);
export const inShell = () => Boolean(shell());
export const shellPlatform = () => shell()?.platform ?? null;

function call(name, args) {
  const bridge = shell();
  if (!bridge) return Promise.reject(PREVIEW_REFUSAL);
  return bridge.invoke(name, args ?? {});
}

// Keys given only when the caller gave a value.
function given(args) {
  return Object.fromEntries(Object.entries(args).filter(([, value]) => value !== undefined));
}

function withJobDetailRule(snapshot) {
  if (snapshot && Array.isArray(snapshot.jobs)) {
    snapshot.jobs = snapshot.jobs.map((job) =>
      job && job.detail_loaded === false ? {...job, original_text: '', event_ids: []} : job);
  }
  return snapshot;
}

function listen(event, handler) {
  const bridge = shell();
  if (!bridge) return () => {};
  return bridge.listen(event, ({payload}) => handler(payload));
}

export const desktopApi = {
  snapshot: () => (inShell() ? call('get_snapshot').then(withJobDetailRule) : Promise.resolve(previewSnapshot())),
  settings: (patch, expectedRevision) => call('update_settings', given({patch, expected_revision: expectedRevision})),
  adoptTheme: (theme, expectedRevision) => call('adopt_legacy_theme', {theme, expected_revision: expectedRevision}),
  setMuted: (muted) => call('set_muted', {muted}),
  checkAndSpeak: () => call('check_and_speak'),
  submitSpeech: (text) => call('submit_speech', {text}),
  playerAction: (action) => call('player_action', {action}),
  lockHistory: () => call('lock_history'),
  unlockHistory: (password) => call('unlock_history', {password}),
  unlockHistoryFace: () => call('unlock_history_face'),
  setDockPreference: (showInDock) => call('set_dock_preference', {show_in_dock: showInDock}),
  setDockVisibility: (visible) => {
    const bridge = shell();
    return bridge ? Promise.resolve(bridge.set_dock_visible(visible)) : Promise.reject(PREVIEW_REFUSAL);
  },
  // The error text itself never leaves the page.
  reportFailure: (key) => call('report_operation_failure', {operation: String(key).split(':')[0], category: 'unknown'}),
  onChanged: (handler) => listen('tovu:changed', handler),
  onQuitFailed: (handler) => listen('tovu:quit-failed', handler),
};
