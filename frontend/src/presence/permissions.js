// The system-permission report the page keeps fresh (PermissionsProvider:
// read at start, on focus, when the document shows, every 60 s inside the
// shell and after each permission action, never twice within 2 s) and the
// permission list built on it.
import {html, createContext, useCallback, useContext, useEffect, useMemo, useRef, useState}
  from '../../vendor/htm/preact/standalone.mjs';
import {desktopApi, inShell} from '../bridge.js';
import {Button} from '../kit/button.js';
import {errorText, sentence, t, translateMessage} from '../texts/i18n.js';
import {allGranted, createCheckSchedule, CHECK_EVERY_MS, permissionRows, rowAction, statusLabel, testableCamera}
  from './rules.js';

const PermissionsContext = createContext(null);

export function usePermissions() {
  const value = useContext(PermissionsContext);
  if (!value) throw new Error('PermissionsProvider is missing');
  return value;
}

export function PermissionsProvider({children}) {
  const preview = !inShell();
  const [report, setReport] = useState(null);
  const [checking, setChecking] = useState(!preview);
  const [refreshing, setRefreshing] = useState(false);
  const [entering, setEntering] = useState(false);
  const [checked, setChecked] = useState(false);
  const [accepted, setAccepted] = useState(false);
  const [error, setError] = useState('');
  const [pendingAction, setPendingAction] = useState(null);
  const first = useRef(true);
  const mounted = useRef(true);
  const acting = useRef(false);

  const schedule = useMemo(() => createCheckSchedule(async () => {
    if (!first.current) setChecking(true);
    try {
      // The two re-checks run beside the read; their outcome does not count.
      desktopApi.recheckNotifications().catch(() => {});
      desktopApi.recheckSms().catch(() => {});
      const next = await desktopApi.permissions();
      if (!mounted.current) return allGranted(next);
      setReport(next);
      setError('');
      const granted = allGranted(next);
      if (first.current || !granted) setAccepted(granted);
      return granted;
    } catch (failure) {
      if (mounted.current) {
        setReport(null);
        setAccepted(false);
        setError(sentence(t('无法读取系统授权状态：{0}', [errorText(failure)])));
      }
      return false;
    } finally {
      first.current = false;
      if (mounted.current) {
        setChecking(false);
        setChecked(true);
      }
    }
  }), []);
  const check = useCallback((force = false) => (preview ? Promise.resolve(false) : schedule(force)), [preview, schedule]);

  useEffect(() => {
    mounted.current = true;
    if (preview) return () => { mounted.current = false; };
    check(false);
    const onFocus = () => check(false);
    const onVisible = () => { if (!document.hidden) check(false); };
    window.addEventListener('focus', onFocus);
    document.addEventListener('visibilitychange', onVisible);
    const every = setInterval(() => { if (!document.hidden) check(false); }, CHECK_EVERY_MS);
    return () => {
      mounted.current = false;
      schedule.cancel();
      window.removeEventListener('focus', onFocus);
      document.removeEventListener('visibilitychange', onVisible);
      clearInterval(every);
    };
  }, [preview, check, schedule]);

  const refresh = useCallback(async () => {
    setRefreshing(true);
    try { return await check(true); } finally { if (mounted.current) setRefreshing(false); }
  }, [check]);

  const enter = useCallback(async () => {
    setEntering(true);
    try {
      const granted = await check(true);
      if (mounted.current) setAccepted(granted);
      return granted;
    } finally { if (mounted.current) setEntering(false); }
  }, [check]);

  const request = useCallback(async (action) => {
    if (preview || acting.current) return;
    acting.current = true;
    setPendingAction(action);
    try {
      await desktopApi.presence(action);
      if (action === 'request_accessibility') await desktopApi.presence('open_accessibility_settings');
      if (action === 'request_input_monitoring') await desktopApi.presence('open_input_monitoring_settings');
      await check(true);
    } catch (failure) {
      if (mounted.current) setError(errorText(failure));
    } finally {
      acting.current = false;
      if (mounted.current) setPendingAction(null);
    }
  }, [preview, check]);

  const value = useMemo(() => ({
    report, checking, refreshing, entering, checked, preview, accepted, allGranted: !preview && allGranted(report),
    error, pendingAction, refresh, request, enter,
  }), [report, checking, refreshing, entering, checked, preview, accepted, error, pendingAction, refresh, request, enter]);
  return html`<${PermissionsContext.Provider} value=${value}>${children}<//>`;
}

const ROW_ICONS = {
  camera: 'M4 8h3l2-2h6l2 2h3v10H4zM12 10a3 3 0 1 0 0 6a3 3 0 1 0 0-6',
  accessibility: 'M12 4a2 2 0 1 0 0 4a2 2 0 1 0 0-4M5 9l7 2 7-2M12 11v4l-3 5M12 15l3 5',
  input_monitoring: 'M4 8h16v9H4zM7 11h1M10 11h1M13 11h1M16 11h1M8 14h8',
  full_disk_access: 'M4 6h16v12H4zM4 10h16M8 14h2',
};

function badgeOf(row, {preview, guided, firstCheck}) {
  if (preview) return '预览 · 未核验';
  if (guided && row.status !== 'restricted' && row.status !== 'unavailable') return null;
  if (firstCheck) return '正在检查';
  if (row.key === 'full_disk_access' && row.status === 'denied') return '后台访问受限';
  return statusLabel(row.status);
}

function rowText(row, guided, platform) {
  if (guided && row.key === 'full_disk_access' && row.status === 'denied') return '用于通知和短信。当前后台访问受限。';
  if (testableCamera(row, platform)) return '可在“在场感知”中测试，系统届时会检查权限。';
  return row.reason;
}

// The permission list (`permission-list`) for `platform`; `guided` is the
// guide's variant.
export function PermissionList({platform, guided = false}) {
  const state = usePermissions();
  const rows = permissionRows(state.report, platform);
  const firstCheck = state.checking && !state.checked;
  return html`<div class="permission-list" data-guided=${guided ? 'true' : undefined}>
    ${(state.refreshing || (state.checking && state.checked)) && html`<p class="hint" role="status">${t('正在重新检查权限…')}</p>`}
    ${rows.map((row) => {
      const granted = row.status === 'authorized' && !state.preview;
      const badge = granted ? null : badgeOf(row, {preview: state.preview, guided, firstCheck});
      const title = t(row.title);
      const detail = !guided && !granted && row.key === 'full_disk_access' && state.report?.full_disk_detail
        ? (row.status === 'denied'
          ? t('当前后台服务无法访问受保护文件。如果系统开关已打开，请核对授权的 TOVU 版本并重启其后台服务。')
          : translateMessage(state.report.full_disk_detail))
        : null;
      let action;
      if (granted) {
        action = html`<span class="permission-granted" aria-label=${t('{0}已授权', [title])}>✓ ${t('已授权')}</span>`;
      } else if (testableCamera(row, platform)) {
        action = html`<span class="badge">${t('可直接测试')}</span>`;
      } else {
        const name = rowAction(row);
        const opens = name.startsWith('open_');
        action = html`<${Button} variant="outline" size="sm" busy=${state.pendingAction === name}
          disabled=${state.preview || row.status === 'unavailable' || state.pendingAction !== null}
          label=${opens ? t('打开{0}设置', [title]) : t('授权{0}', [title])}
          onClick=${() => state.request(name)}>${opens ? t('打开设置') : t('授权')}<//>`;
      }
      return html`<div class="permission-row" data-permission=${row.key} data-status=${row.status}>
        <svg class="icon" width="20" height="20" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8"
          stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d=${ROW_ICONS[row.key]} /></svg>
        <div class="permission-text">
          <div class="permission-title">${title}${badge && html` <span class="badge" data-badge>${t(badge)}</span>`}</div>
          <p class="hint">${translateMessage(rowText(row, guided, platform))}</p>
          ${detail && html`<p class="hint permission-detail">${detail}</p>`}
        </div>
        <div class="permission-action">${action}</div>
      </div>`;
    })}
  </div>`;
}
