// The page-wide state store: the last snapshot, its refreshes (at start,
// after change events gathered for 100 ms, when the window shows again,
// after a lost connection, every 30 seconds) and the operations a user runs.
import {html, createContext, useCallback, useContext, useEffect, useMemo, useRef, useState}
  from '../vendor/htm/preact/standalone.mjs';
import {desktopApi, inShell} from './bridge.js';
import {lockedView, previewSnapshot} from './preview.js';
import {errorText, setLanguage, t} from './texts/i18n.js';

const WorkspaceContext = createContext(null);

export function useWorkspace() {
  const value = useContext(WorkspaceContext);
  if (!value) throw new Error('WorkspaceProvider is missing');
  return value;
}

// Expired mute and, unless the service pages its lists, expired failures.
function aged(snapshot, now = Date.now()) {
  const settings = snapshot.settings ?? {};
  let next = snapshot;
  if (settings.muted_until != null && settings.muted_until <= now) {
    next = {...next, settings: {...settings, muted_until: null}};
  }
  if (next.query_contract !== 'paged-v1' && Array.isArray(next.jobs)) {
    next = {...next, jobs: next.jobs.map((job) =>
      !job.handled && !job.deleted && job.expires_at != null && job.expires_at <= now &&
      (job.status === 'failed' || job.status === 'interrupted')
        ? {...job, status: 'expired', wait_reason: null} : job)};
  }
  return next;
}

export function WorkspaceProvider({children}) {
  const [snapshot, setSnapshot] = useState(previewSnapshot);
  const [loading, setLoading] = useState(true);
  const [ready, setReady] = useState(false);
  const [contentVersion, setContentVersion] = useState(0);
  const [pending, setPending] = useState(() => new Set());
  const [feedback, setFeedback] = useState(null);
  const [actionCompletion, setActionCompletion] = useState(null);
  const latest = useRef(0);
  const announceFlag = useRef(false);
  const lockEnabled = useRef(false);
  const windowHidden = useRef(false);
  const current = useRef(snapshot);
  const feedbackId = useRef(0);
  const sequence = useRef(0);
  const pendingKeys = useRef(new Set());
  const firstDrawn = useRef(false);
  current.current = snapshot;

  const show = useCallback((message, error, operation) => {
    feedbackId.current += 1;
    setFeedback({id: feedbackId.current, message, error: Boolean(error), operation: operation ?? null});
  }, []);

  const hideUnderLock = useCallback(() => {
    latest.current += 1;  // running refreshes are stale
    setSnapshot(lockedView(current.current));
    setReady(false);
    setLoading(true);
    setFeedback(null);
  }, []);

  const refresh = useCallback(async (announce = false) => {
    const call = ++latest.current;
    if (announce) announceFlag.current = true;
    try {
      const next = await desktopApi.snapshot();
      if (call !== latest.current) return true;
      lockEnabled.current = Boolean(next.history_lock?.enabled);
      if (lockEnabled.current && (windowHidden.current || document.hidden)) {
        setSnapshot(lockedView(next));
        setReady(false);
        return false;
      }
      setLanguage(next.settings?.output_language ?? 'zh');
      setSnapshot(aged(next));
      if (announceFlag.current) {
        setContentVersion((v) => v + 1);
        announceFlag.current = false;
      }
      setReady(true);
      return true;
    } catch (error) {
      if (call !== latest.current) return false;
      setSnapshot(lockedView(current.current));
      setReady(false);
      show(t('无法读取本机状态：{0}', [errorText(error)]), true);
      return false;
    } finally {
      if (call === latest.current) {
        setLoading(false);
        if (!firstDrawn.current) {
          firstDrawn.current = true;
          requestAnimationFrame(() => performance.mark('tovu:first-snapshot'));  // after the frame drew it
        }
      }
    }
  }, [show]);

  const perform = useCallback(async (key, action, success) => {
    if (pendingKeys.current.has(key)) return false;
    pendingKeys.current.add(key);
    setPending(new Set(pendingKeys.current));
    setFeedback((f) => (f && f.error && f.operation === key ? f : null));
    try {
      const result = await action();
      const refreshed = await refresh(true);
      if (refreshed) {
        sequence.current += 1;
        setActionCompletion({key, sequence: sequence.current});
        const message = typeof success === 'function' ? success(result) : success;
        if (message) show(message, false, key); else setFeedback(null);
      }
      return true;
    } catch (error) {
      if (inShell()) desktopApi.reportFailure(key).catch(() => {});
      show(errorText(error), true, key);
      return false;
    } finally {
      pendingKeys.current.delete(key);
      setPending(new Set(pendingKeys.current));
    }
  }, [refresh, show]);

  const saveSettings = useCallback((patch, success) =>
    perform('settings', () => desktopApi.settings(patch), success), [perform]);

  useEffect(() => {
    let timer = null;
    let gathered = false;
    const visibility = (hidden) => {
      if (hidden) {
        if (lockEnabled.current) hideUnderLock();
      } else {
        refresh(false);
      }
    };
    const onDocument = () => visibility(document.hidden || windowHidden.current);
    document.addEventListener('visibilitychange', onDocument);
    const stop = desktopApi.onChanged((payload) => {
      if (payload && 'window_visible' in payload) {
        windowHidden.current = payload.window_visible === false;
        visibility(windowHidden.current || document.hidden);
        return;
      }
      if (payload && payload.connection_lost) {
        setSnapshot(lockedView(current.current));
        setReady(false);
        refresh(false);
        return;
      }
      if (!payload || payload.resource !== 'runtime') gathered = true;
      if (!timer) {
        timer = setTimeout(() => {
          timer = null;
          const announce = gathered;
          gathered = false;
          refresh(announce);
        }, 100);
      }
    });
    const stopQuit = desktopApi.onQuitFailed((payload) => show(t('无法退出 TOVU，请重试：{0}', [errorText(payload)]), true));
    refresh(false);
    const every = inShell() ? setInterval(() => refresh(false), 30000) : null;
    return () => {
      stop();
      stopQuit();
      document.removeEventListener('visibilitychange', onDocument);
      if (timer) clearTimeout(timer);
      if (every) clearInterval(every);
    };
  }, [refresh, show, hideUnderLock]);

  const value = useMemo(() => ({
    snapshot, loading, ready, contentVersion, pending, feedback, actionCompletion, preview: !inShell(),
    refresh, perform, saveSettings, dismissFeedback: () => setFeedback(null),
  }), [snapshot, loading, ready, contentVersion, pending, feedback, actionCompletion, refresh, perform, saveSettings]);
  return html`<${WorkspaceContext.Provider} value=${value}>${children}<//>`;
}
