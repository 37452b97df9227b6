// The page-wide state store: the last snapshot, its refreshes (at start,
// after change events gathered for 100 ms, when the window shows again,
// after a lost connection, every 30 seconds), the operations a user runs,
// the one feedback message, the one confirmation dialog and the Dock icon.
import {html, createContext, useCallback, useContext, useEffect, useMemo, useRef, useState}
  from '../vendor/htm/preact/standalone.mjs';
import {desktopApi, inShell} from './bridge.js';
import {createPreferenceSaves, isPreferencePatch} from './preferences.js';
import {aged, disconnectedView, lockedView, previewSnapshot} from './preview.js';
import {advanceBase, isConflict, revisionFor, settingsBase, withOwnSaves, writtenValues} from './settings-base.js';
import {errorText, sentence, setLanguage, t} from './texts/i18n.js';

const WorkspaceContext = createContext(null);

export function useWorkspace() {
  const value = useContext(WorkspaceContext);
  if (!value) throw new Error('WorkspaceProvider is missing');
  return value;
}

export function WorkspaceProvider({children}) {
  const [stored, setStored] = useState(previewSnapshot);  // before the preference overlay
  const [overlayTick, setOverlayTick] = useState(0);
  const [loading, setLoading] = useState(true);
  const [ready, setReady] = useState(false);
  const [contentVersion, setContentVersion] = useState(0);
  const [pending, setPending] = useState(() => new Set());
  const [feedback, setFeedback] = useState(null);
  const [actionCompletion, setActionCompletion] = useState(null);
  const [confirmation, setConfirmation] = useState(null);
  // Why the last snapshot read failed and when ({text, at}); null once one succeeds.
  const [connectionError, setConnectionError] = useState(null);
  const latest = useRef(0);
  const reading = useRef(0);  // snapshot reads not yet answered
  const failedWith = useRef(null);  // the text of the last failed read, null after a success
  const announceFlag = useRef(false);
  const lockEnabled = useRef(false);
  const windowHidden = useRef(false);
  const current = useRef(stored);
  const feedbackId = useRef(0);
  const sequence = useRef(0);
  const pendingKeys = useRef(new Set());
  const context = useRef({name: null, counter: 0});
  const mounted = useRef(true);
  const firstDrawn = useRef(false);
  const bases = useRef(new Set());  // the settings bases of the open forms
  const ownSaves = useRef([]);  // this page's latest settings saves, {from, to, values}
  current.current = stored;

  const show = useCallback((message, error, operation) => {
    feedbackId.current += 1;
    setFeedback({id: feedbackId.current, message, error: Boolean(error), operation: operation ?? null});
  }, []);
  const markPending = useCallback((key, on) => {
    if (on) pendingKeys.current.add(key); else pendingKeys.current.delete(key);
    setPending(new Set(pendingKeys.current));
  }, []);
  const contextNow = () => context.current.counter;
  const sameContext = (noted) => mounted.current && noted === context.current.counter;

  const setFeedbackContext = useCallback((name) => {
    if (name === context.current.name) return;
    context.current = {name, counter: context.current.counter + 1};
    setFeedback(null);
  }, []);

  const hideUnderLock = useCallback(() => {
    latest.current += 1;  // running refreshes are stale
    setStored(lockedView(current.current));
    setReady(false);
    setLoading(true);
    setConfirmation(null);
    setFeedback(null);
  }, []);

  const preferences = useRef(null);

  // A settings write of `patch` made on `base` (settings-base.js; what the
  // page shows now when none is given), which moves the base on when it
  // succeeds; answers the saved settings.
  const writeSettings = useCallback(async (patch, base = settingsBase(current.current)) => {
    const shown = current.current;
    const made = withOwnSaves(base, ownSaves.current);
    const revision = revisionFor(made, shown, patch);
    const saved = await desktopApi.settings(patch, revision);
    const values = writtenValues(patch, saved);
    advanceBase(base, revision, revision === made.revision ? made.settings : shown.settings ?? {}, values);
    if (Number.isInteger(revision)) ownSaves.current = [...ownSaves.current.slice(-15), {from: revision, to: revision + 1, values}];
    return saved;
  }, []);
  const baseNow = useCallback(() => settingsBase(current.current), []);
  const keepBase = useCallback((base, on) => {
    if (on) bases.current.add(base); else bases.current.delete(base);
  }, []);

  // `background`: a retry nobody asked for, which tells a failure only when
  // its cause is new.
  const readSnapshot = useCallback(async (noted, announce, background = false) => {
    const call = ++latest.current;
    if (announce) announceFlag.current = true;
    reading.current += 1;
    try {
      const next = await desktopApi.snapshot();
      if (call !== latest.current || !mounted.current) return true;
      lockEnabled.current = Boolean(next.history_lock?.enabled);
      if (lockEnabled.current && (windowHidden.current || document.hidden)) {
        setStored(lockedView(next));
        setReady(false);
        return false;
      }
      preferences.current.confirm(next.settings);
      // What the page's own saves wrote, as the snapshot at their revision shows it.
      for (const base of bases.current) {
        if (base.revision === next.settings_revision && next.settings) base.settings = next.settings;
      }
      for (const save of ownSaves.current) {
        if (save.to === next.settings_revision && next.settings) {
          for (const key of Object.keys(save.values)) if (key in next.settings) save.values[key] = next.settings[key];
        }
      }
      setLanguage(next.settings?.output_language ?? 'zh');
      setStored(aged(next));
      setConnectionError(null);
      failedWith.current = null;
      if (announceFlag.current) {
        setContentVersion((v) => v + 1);
        announceFlag.current = false;
      }
      setReady(true);
      return true;
    } catch (error) {
      if (call !== latest.current || !mounted.current) return false;
      setStored(disconnectedView(current.current));
      setReady(false);
      setConfirmation(null);
      const text = errorText(error);
      setConnectionError({text, at: Date.now()});
      const repeated = background && failedWith.current === text;
      failedWith.current = text;
      if (sameContext(noted) && !repeated) show(sentence(t('无法读取本机状态：{0}', [text])), true);
      return false;
    } finally {
      reading.current -= 1;
      if (call === latest.current && mounted.current) {
        setLoading(false);
        if (!firstDrawn.current) {
          firstDrawn.current = true;
          requestAnimationFrame(() => performance.mark('tovu:first-snapshot'));  // after the frame drew it
        }
      }
    }
  }, [show]);
  // A refresh overtaken by a later one answers at once without drawing; the
  // later one draws. `newest` lets an action wait for what is drawn.
  const newest = useRef(null);
  const refresh = useCallback((noted = contextNow(), announce = true, background = false) => {
    const run = readSnapshot(noted, announce, background);
    newest.current = run;
    return run;
  }, [readSnapshot]);

  if (!preferences.current) {
    preferences.current = createPreferenceSaves({
      save: (patch, base) => writeSettings(patch, base),
      refresh: () => refresh(undefined, false),
      changed: () => setOverlayTick((n) => n + 1),
      busy: (on) => markPending('preferences', on),
      succeeded: (message) => show(message, false, 'preferences'),
      failed: (error) => {
        if (inShell()) desktopApi.reportFailure('preferences').catch(() => {});
        show(isConflict(error) ? errorText(error) : sentence(t('偏好未保存，已恢复原值：{0}', [errorText(error)])), true,
          'preferences');
      },
    });
  }

  const perform = useCallback(async (key, action, success) => {
    if (pendingKeys.current.has(key)) return false;
    const noted = contextNow();
    setFeedback((f) => (f && f.error && f.operation === key ? f : null));
    markPending(key, true);
    try {
      let result;
      try {
        result = await action();
      } catch (error) {
        if (inShell()) desktopApi.reportFailure(key).catch(() => {});
        if (sameContext(noted)) show(errorText(error), true, key);
        return false;
      }
      // The action stays pending until the page shows its outcome: when a
      // change event's refresh overtook the action's own, until that one
      // has drawn, so that no control is offered in its old state.
      let shown = refresh(noted, true);
      let refreshed = await shown;
      while (newest.current !== shown) {
        shown = newest.current;
        refreshed = await shown;
      }
      if (refreshed && sameContext(noted)) {
        sequence.current += 1;
        setActionCompletion({key, sequence: sequence.current});
        const message = typeof success === 'function' ? success(result) : success;
        if (message) show(message, false, key); else setFeedback(null);
      }
      return true;
    } finally {
      markPending(key, false);
    }
  }, [refresh, show, markPending]);

  // `base`: what the edit was made on (useSettingsBase), else what the page shows now.
  const saveSettings = useCallback((patch, success, base = settingsBase(current.current)) => {
    if (isPreferencePatch(patch)) {
      const noted = contextNow();
      return preferences.current.save(patch, success, () => sameContext(noted), base);
    }
    return perform('settings', () => writeSettings(patch, base), success);
  }, [perform, writeSettings]);

  const closeConfirmation = useCallback(() => setConfirmation(null), []);
  const executeConfirmation = useCallback(async () => {
    if (!confirmation) return false;
    const done = await perform('confirm', () => Promise.resolve().then(confirmation.onConfirm), confirmation.success);
    if (done) setConfirmation(null);
    return done;
  }, [confirmation, perform]);

  useEffect(() => {
    mounted.current = true;
    let timer = null;
    let gathered = false;
    const visibility = (hidden) => {
      if (hidden) {
        if (lockEnabled.current) hideUnderLock();
      } else {
        refresh(undefined, false);
      }
    };
    const onDocument = () => visibility(document.hidden || windowHidden.current);
    document.addEventListener('visibilitychange', onDocument);
    const onChanged = (payload) => {
      if (payload && 'window_visible' in payload) {
        windowHidden.current = payload.window_visible === false;
        visibility(windowHidden.current || document.hidden);
        return;
      }
      // The shell says so every second while the service is away, and a
      // read then waits seconds for its answer: the page shows at once
      // that it is not connected, and starts a read only when none is on
      // its way, so that one ends and tells why.
      if (payload && payload.connection_lost) {
        setStored(disconnectedView(current.current));
        setReady(false);
        setLoading(false);
        setConnectionError((known) => known ?? {text: t('尚未连接本机服务，正在重试'), at: Date.now()});
        if (reading.current === 0) refresh(undefined, false, true);
        return;
      }
      if (!payload || payload.resource !== 'runtime') gathered = true;
      if (!timer) {
        timer = setTimeout(() => {
          timer = null;
          const announce = gathered;
          gathered = false;
          refresh(undefined, announce);
        }, 100);
      }
    };
    // The first refresh waits for the listener's registration.
    let stop = () => {};
    Promise.resolve().then(() => desktopApi.onChanged(onChanged)).then((remove) => {
      if (typeof remove === 'function') stop = remove;
      if (mounted.current) refresh(undefined, false);
    }, (error) => {
      if (!mounted.current) return;
      refresh(undefined, false);
      show(sentence(t('状态监听未连接：{0}', [errorText(error)])), true);
    });
    const stopQuit = desktopApi.onQuitFailed((payload) => show(sentence(t('无法退出 TOVU，请重试：{0}', [errorText(payload)])), true));
    const every = inShell() ? setInterval(() => refresh(undefined, false, true), 30000) : null;
    return () => {
      mounted.current = false;
      stop();
      stopQuit();
      document.removeEventListener('visibilitychange', onDocument);
      if (timer) clearTimeout(timer);
      if (every) clearInterval(every);
    };
  }, [refresh, show, hideUnderLock]);

  const snapshot = useMemo(() => {
    const settings = preferences.current.apply(stored.settings);
    return settings === stored.settings ? stored : {...stored, settings};
  }, [stored, overlayTick]);

  useDockIcon(snapshot, ready, show);

  const value = useMemo(() => ({
    snapshot, loading, ready, contentVersion, pending, feedback, actionCompletion, confirmation, preview: !inShell(),
    connectionError, refresh, perform, saveSettings, writeSettings, baseNow, keepBase, setFeedbackContext,
    closeConfirmation, executeConfirmation,
    confirm: (request) => setConfirmation(request),
    // A word of the page's own, outside an operation's outcome.
    tell: (message) => show(message, false, null),
    dismissFeedback: () => setFeedback(null),
  }), [snapshot, loading, ready, contentVersion, pending, feedback, actionCompletion, confirmation, connectionError,
    refresh, perform, saveSettings, writeSettings, baseNow, keepBase, setFeedbackContext, closeConfirmation,
    executeConfirmation]);
  return html`<${WorkspaceContext.Provider} value=${value}>${children}<//>`;
}

// The settings base of a form (settings-base.js): what the page showed when
// the form opened, moved on by the form's own saves; `reset()` takes what
// the page shows now (a form that reloads or discards its edits).
export function useSettingsBase() {
  const {baseNow, keepBase} = useWorkspace();
  const [base] = useState(() => {
    const made = baseNow();
    made.reset = () => Object.assign(made, baseNow());
    return made;
  });
  useEffect(() => {
    keepBase(base, true);
    return () => keepBase(base, false);
  }, [base, keepBase]);
  return base;
}

// On macOS the Dock icon follows `show_in_dock`: set once when the value is
// first known, then at each change.
function useDockIcon(snapshot, ready, show) {
  const applied = useRef(undefined);
  const wanted = snapshot.settings?.show_in_dock;
  const active = ready && snapshot.capabilities?.platform === 'macos' && typeof wanted === 'boolean';
  useEffect(() => {
    if (!active || applied.current === wanted) return;
    applied.current = wanted;
    desktopApi.setDockVisibility(wanted).catch((error) => show(sentence(t('无法更新 Dock 图标：{0}', [errorText(error)])), true));
  }, [active, wanted, show]);
}
