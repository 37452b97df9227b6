// The camera panel: the device choice and a live preview that asks the
// service for a frame 250 ms after each answer and ends on an error, an
// invalid image or a stream that stalls for 5 s.
import {html, useEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {desktopApi} from '../bridge.js';
import {Button} from '../kit/button.js';
import {MenuField} from '../kit/menu.js';
import {Tooltip} from '../kit/tooltip.js';
import {errorText, t, translateMessage} from '../texts/i18n.js';
import {FRAME_DELAY_MS, FRAME_STALL_MS, frameStep} from './rules.js';

// The device choices: the system default, each device (the default one
// marked) and a saved device that is not connected.
export function deviceOptions(devices, deviceId) {
  const options = [{value: 'default', label: t('跟随系统默认摄像头')},
    ...devices.map((d) => ({value: d.id, label: d.is_default ? `${d.name}${t('（系统默认）')}` : d.name}))];
  if (deviceId && deviceId !== 'default' && !devices.some((d) => d.id === deviceId)) {
    options.push({value: deviceId, label: t('已选摄像头（当前未连接）')});
  }
  return options;
}

export function CameraPanel({compact = false, deviceId, authorized, busy, onDeviceChange}) {
  const [devices, setDevices] = useState([]);
  const [listError, setListError] = useState('');
  const [loaded, setLoaded] = useState(false);
  const [session, setSession] = useState(null);
  const [starting, setStarting] = useState(false);
  const [image, setImage] = useState(null);
  const [error, setError] = useState('');
  const [changing, setChanging] = useState(false);
  const loads = useRef(0);
  const starts = useRef(0);
  const live = useRef({session: null, open: true, timer: null, lastSequence: null, lastFrameAt: 0});

  const load = async () => {
    const mine = ++loads.current;
    try {
      const list = await desktopApi.cameraDevices();
      if (mine !== loads.current || !live.current.open) return;
      setDevices(Array.isArray(list) ? list : []);
      setListError('');
    } catch (failure) {
      if (mine !== loads.current || !live.current.open) return;
      setDevices([]);
      setListError(errorText(failure));
    }
    setLoaded(true);
  };

  const stop = (reason) => {
    starts.current += 1;
    const current = live.current;
    clearTimeout(current.timer);
    current.timer = null;
    const id = current.session?.session_id;
    current.session = null;
    current.lastSequence = null;
    if (live.current.open) {
      setSession(null);
      setImage(null);
      setStarting(false);
      if (reason !== undefined) setError(reason);
    }
    if (id !== undefined) desktopApi.stopCamera(id).catch(() => {});
  };

  const poll = async (id) => {
    const current = live.current;
    if (current.session?.session_id !== id) return;
    let frame;
    try {
      frame = await desktopApi.cameraFrame(id);
    } catch (failure) {
      if (current.session?.session_id === id) stop(errorText(failure));
      return;
    }
    if (current.session?.session_id !== id) return;
    const step = frameStep(frame, current.lastSequence);
    if (step.stop) {
      stop(t(step.stop));
      return;
    }
    if (step.show) {
      current.lastSequence = frame.sequence;
      current.lastFrameAt = Date.now();
      setImage(step.show);
    } else if (Date.now() - current.lastFrameAt > FRAME_STALL_MS) {
      stop(t('未收到新的摄像头画面，请检查设备是否被占用或断开。'));
      return;
    }
    current.timer = setTimeout(() => poll(id), FRAME_DELAY_MS);
  };

  const startPreview = async () => {
    if (starting || live.current.session) return;
    const mine = ++starts.current;
    setStarting(true);
    setError('');
    let started;
    try {
      started = await desktopApi.startCamera();
    } catch (failure) {
      if (mine === starts.current && live.current.open) {
        setStarting(false);
        setError(errorText(failure));
      }
      return;
    }
    if (mine !== starts.current || !live.current.open) {
      if (started?.session_id !== undefined) desktopApi.stopCamera(started.session_id).catch(() => {});
      return;
    }
    live.current.session = started;
    live.current.lastFrameAt = Date.now();
    setSession(started);
    setStarting(false);
    poll(started.session_id);
  };

  useEffect(() => {
    live.current.open = true;
    load();
    const onVisible = () => { if (document.hidden) stop(); };
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      document.removeEventListener('visibilitychange', onVisible);
      stop();
      live.current.open = false;
    };
  }, []);

  const choose = async (value) => {
    stop();
    setChanging(true);
    try { await onDeviceChange?.(value); } finally { if (live.current.open) setChanging(false); }
  };

  const running = Boolean(session);
  const waiting = starting || (running && !image);
  let area;
  if (image) area = html`<img class="camera-image" src=${image} alt=${t('当前摄像头实时画面')} />`;
  else if (waiting) area = html`<p class="hint">${t('正在等待摄像头画面…')}</p>`;
  else area = html`<p class="hint">${compact ? t('摄像头预览') : t('点击「测试摄像头」查看画面')}</p>`;
  return html`<div class="camera-panel" data-compact=${compact ? 'true' : 'false'}>
    <div class="camera-devices">
      <${MenuField} label=${t('摄像头设备')} options=${deviceOptions(devices, deviceId)} value=${deviceId || 'default'}
        disabled=${busy || starting || changing} onChange=${choose} />
      <${Button} variant="outline" size="sm" onClick=${load}>${t('刷新设备')}<//>
    </div>
    ${loaded && !listError && devices.length === 0 && html`<p class="hint camera-empty">${t('未发现摄像头，请连接设备后刷新。')}</p>`}
    ${listError && html`<p class="form-error">${translateMessage(listError)}</p>`}
    <div class="camera-preview" role="img" aria-label=${t('摄像头实时预览')}>
      ${area}
      ${running && html`<${Tooltip} text=${t('正在使用：{0}', [session.device_name ?? ''])}>
        <span class="badge camera-live" tabindex="0">${session.device_name}</span><//>`}
    </div>
    <${Button} variant="outline" disabled=${!running && (!authorized || busy || changing || devices.length === 0 || starting)}
      onClick=${() => (running ? stop() : startPreview())}>${running ? t('停止预览') : t('测试摄像头')}<//>
    ${!compact && html`<p class="hint">${t('录入前请确保画面清晰且只有你一人。离开页面或锁屏后关闭预览。')}</p>`}
    ${error && html`<p class="form-error camera-error" role="alert">${translateMessage(error)}</p>`}
  </div>`;
}
