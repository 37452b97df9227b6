// The presence rules without a view: the permission report and its rows,
// the spacing of permission checks, camera frames, the playback mode and
// the idle time.

export const CHECK_SPACING_MS = 2000;
export const CHECK_EVERY_MS = 60000;

const STATUS_LABELS = {
  authorized: '已授权', denied: '未授权', restricted: '系统限制', not_determined: '未授权', unknown: '待核验',
  unavailable: '当前无法核验',
};
export const statusLabel = (status) => STATUS_LABELS[status] ?? STATUS_LABELS.unknown;

export function allGranted(report) {
  return Boolean(report) && report.camera === 'authorized' && report.accessibility === true &&
    report.input_monitoring === true && report.full_disk_access === 'authorized';
}

const bool = (value) => (value === true ? 'authorized' : 'denied');

const ROWS = [
  {key: 'camera', title: '摄像头', reason: '核验本人身份，图像仅在本机处理。', status: (r) => r.camera,
    request: 'request_camera', settings: 'open_camera_settings'},
  {key: 'accessibility', title: '辅助功能', reason: '读取可见通知，补充消息采集。', status: (r) => bool(r.accessibility),
    request: 'request_accessibility', settings: 'open_accessibility_settings'},
  {key: 'input_monitoring', title: '输入监控', reason: '感知键鼠活动，不记录输入内容。', status: (r) => bool(r.input_monitoring),
    request: 'request_input_monitoring', settings: 'open_input_monitoring_settings'},
  {key: 'full_disk_access', title: '完全磁盘访问', reason: '读取所选应用的系统通知和已启用的短信来源。',
    status: (r) => r.full_disk_access, request: 'open_full_disk_settings', settings: 'open_full_disk_settings'},
];

// The rows for `platform` (outside macOS only the camera, once the platform
// is known), each with its status from `report` ("unknown" without one).
export function permissionRows(report, platform) {
  const rows = platform && platform !== 'macos' ? ROWS.slice(0, 1) : ROWS;
  return rows.map((row) => ({...row, status: (report && row.status(report)) || 'unknown'}));
}

// A Windows camera the system checks only when it is used.
export const testableCamera = (row, platform) => row.key === 'camera' && platform === 'windows' &&
  !['denied', 'restricted', 'unavailable'].includes(row.status);

// The action a row's button runs.
export function rowAction(row) {
  if (row.key === 'camera' && (row.status === 'denied' || row.status === 'restricted')) return row.settings;
  return row.request;
}

// Whether the camera may be used: the report's status (else the presence
// record's), or on Windows anything the system has not refused.
export function cameraAuthorized(report, presence, platform) {
  const status = report?.camera ?? presence?.camera_permission;
  if (status === 'authorized') return true;
  return platform === 'windows' && !['denied', 'restricted', 'unavailable'].includes(status);
}

// The check's schedule: a check within `spacing` of the last start is put
// off to one timer; a forced check cancels that timer. `run` answers
// whether all is granted.
export function createCheckSchedule(run, {spacing = CHECK_SPACING_MS, now = () => Date.now(),
  setTimer = setTimeout, clearTimer = clearTimeout} = {}) {
  let running = null;
  let lastStart = -Infinity;
  let lastResult = false;
  let timer = null;
  const check = (force) => {
    if (running) return running;
    if (!force && now() - lastStart < spacing) {
      if (timer === null) {
        timer = setTimer(() => { timer = null; check(true); }, spacing - (now() - lastStart));
      }
      return Promise.resolve(lastResult);
    }
    if (timer !== null) {
      clearTimer(timer);
      timer = null;
    }
    lastStart = now();
    running = Promise.resolve().then(run).then((result) => { lastResult = result; return result; })
      .finally(() => { running = null; });
    return running;
  };
  check.cancel = () => {
    if (timer !== null) clearTimer(timer);
    timer = null;
  };
  return check;
}

export const FRAME_DELAY_MS = 250;
export const FRAME_STALL_MS = 5000;

// A data address of a JPEG or PNG image in base64 whose bytes begin as the
// type says.
const IMAGE = /^data:image\/(jpeg|png);base64,([A-Za-z0-9+/]+={0,2})$/;
export function validFrameImage(image) {
  const match = typeof image === 'string' ? IMAGE.exec(image) : null;
  if (!match) return false;
  return match[1] === 'jpeg' ? match[2].startsWith('/9j/') : match[2].startsWith('iVBORw0KGgo');
}

// What one frame answer does to a running preview: {stop: text} ends it,
// {show: image} shows a new image, {} keeps waiting.
export function frameStep(frame, lastSequence) {
  if (!frame || frame.active === false || frame.error) return {stop: frame?.error || '摄像头预览已停止'};
  if (frame.image && frame.sequence !== lastSequence) {
    return validFrameImage(frame.image) ? {show: frame.image} : {stop: '摄像头返回了无效画面'};
  }
  return {};
}

export const IDLE_MIN = 15;
export const IDLE_MAX = 3600;
export const MAX_SAMPLES = 5;

export function playbackMode(settings) {
  if (!settings?.presence_enabled) return 'manual';
  return settings.camera_assist_enabled ? 'camera' : 'activity';
}

// Whether a typed idle time is saved: a whole number in bounds that
// differs from the previous one.
export const idleAccepted = (value, previous) => Number.isInteger(value) && value >= IDLE_MIN && value <= IDLE_MAX &&
  value !== previous;
