// The app frame: sidebar navigation, top bar (check and speak, say
// something, mute, lock), the page body, the player bar, the lock screen.
// Pages without their view yet show an empty panel with title and text.
import {html, useEffect, useRef, useState} from '../vendor/htm/preact/standalone.mjs';
import {desktopApi} from './bridge.js';
import {CheckNotice} from './check-notice.js';
import {useModal} from './kit/dialogs.js';
import {clockTime as clock} from './texts/labels.js';
import {errorText, t, translateMessage} from './texts/i18n.js';
import {useTheme} from './theme.js';
import {useWorkspace} from './workspace.js';

export const PAGES = [
  {id: 'workbench', title: '工作台', description: '查看需要你处理的请求和最近的编程助手动态。'},
  {id: 'inbox', title: '待播消息', description: '让 TOVU 把新消息和离开期间的事情说给你听。'},
  {id: 'history', title: '播报记录', description: '每次提醒，都有迹可循。'},
  {id: 'connections', title: '接入', description: '把你关心的消息，汇集到同一个地方。'},
  {id: 'reminders', title: '提醒', description: '记下一件事，在合适的时候提醒你。'},
  {id: 'automations', title: '自动化', description: '消息到达之后，交给你熟悉的工具。'},
  {id: 'settings', title: '设置', description: '调整声音、在场感知与提醒习惯。'},
];
const NO_SPEAK_BUTTONS = new Set(['reminders', 'workbench', 'connections']);

const isMuted = (settings) => Boolean(settings?.muted || settings?.muted_until);
const locked = (snapshot) => Boolean(snapshot.history_lock?.locked);

function Sidebar({page, navigate}) {
  const {snapshot, preview} = useWorkspace();
  const [collapsed, setCollapsed] = useState(() => {
    try { return localStorage.getItem('tovu-sidebar-collapsed') === 'true'; } catch { return false; }
  });
  const toggle = () => {
    const next = !collapsed;
    setCollapsed(next);
    try { localStorage.setItem('tovu-sidebar-collapsed', String(next)); } catch { /* storage unavailable */ }
  };
  const counts = snapshot.counts ?? {};
  const countOf = (id) => (id === 'inbox' ? counts.unspoken ?? 0 : id === 'workbench' ? counts.agent_pending ?? 0 : 0);
  const presence = snapshot.presence ?? {};
  const hint = preview ? t('本机功能尚未连接') : snapshot.settings?.paused ? t('自动播报已暂停') : '';
  return html`<aside class=${'sidebar' + (collapsed ? ' collapsed' : '')}>
    <div class="brand">TOVU</div>
    <button class="sidebar-collapse" type="button" onClick=${toggle}
      aria-label=${collapsed ? t('展开侧栏') : t('收起侧栏')}>${collapsed ? '»' : '«'}</button>
    ${!locked(snapshot) && html`<nav class="sidebar-nav" aria-label=${t('主导航')}>
      ${PAGES.map((p) => html`
        ${p.id === 'automations' && html`<hr class="nav-separator" />`}
        <button type="button" class="nav-link" data-page=${p.id} aria-current=${p.id === page ? 'page' : undefined}
          title=${collapsed ? t(p.title) : undefined} onClick=${() => navigate(p.id)}>
          <span class="nav-label">${t(p.title)}</span>
          ${countOf(p.id) > 0 && html`<span class="nav-count">${countOf(p.id)}</span>`}
        </button>`)}
    </nav>`}
    ${!collapsed && html`<div class="presence">
      <span class="status-dot" data-state=${presence.state ?? 'unknown'}></span>
      <span>${preview ? t('界面预览') : t('等待检测')}</span>
      ${hint && html`<p class="presence-hint">${hint}</p>`}
    </div>`}
  </aside>`;
}

function SpeakDialog({open, onClose}) {
  const {perform} = useWorkspace();
  const [text, setText] = useState('');
  const dialog = useRef(null);
  useModal(dialog, open);
  const submit = async (event) => {
    event.preventDefault();
    const trimmed = text.trim();
    if (!trimmed) return;
    const done = await perform('speak', () => desktopApi.submitSpeech(trimmed), t('已加入播报队列'));
    if (done) {
      setText('');
      onClose();
    }
  };
  return html`<dialog ref=${dialog} class="speak-dialog" aria-labelledby="speak-title" onClose=${onClose}>
    <form onSubmit=${submit}>
      <h2 id="speak-title">${t('让 TOVU 说一句话')}</h2>
      <p class="dialog-description">${t('文本会原样进入队列，不经过 AI 改写。')}</p>
      <label for="speak-text">${t('播报内容')}</label>
      <textarea id="speak-text" rows="5" maxlength="10000" required placeholder=${t('写下你希望 TOVU 说的话…')}
        value=${text} onInput=${(e) => setText(e.currentTarget.value)}></textarea>
      <p class="hint">${t('自动播放仍遵守在场、锁屏和勿扰规则。也可以在待播消息里手动播放。')}</p>
      <div class="dialog-actions">
        <button type="button" onClick=${onClose}>${t('取消')}</button>
        <button type="submit" class="primary" disabled=${!text.trim()}>${t('加入播报队列')}</button>
      </div>
    </form>
  </dialog>`;
}

function MuteToggle() {
  const {snapshot, perform, pending} = useWorkspace();
  const muted = isMuted(snapshot.settings);
  return html`<button type="button" class="mute-toggle" aria-pressed=${muted} disabled=${pending.has('mute')}
    onClick=${() => perform('mute', () => desktopApi.setMuted(!muted))}>${muted ? t('恢复播报') : t('静音')}</button>`;
}

const LockIcon = () => html`<svg width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor"
  stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">
  <rect x="4" y="11" width="16" height="10" rx="2" /><path d="M8 11V7a4 4 0 0 1 8 0v4" /></svg>`;

function TopBar({page, openSpeak}) {
  const {snapshot, perform, pending} = useWorkspace();
  const current = PAGES.find((p) => p.id === page);
  const isLocked = locked(snapshot);
  const busy = pending.has('check-and-speak') || Boolean(snapshot.refresh?.running);
  return html`<header class="top-bar">
    <div class="page-title">
      ${isLocked
        ? html`<h1>TOVU</h1><p>${t('客户端已锁定，声音服务继续运行。')}</p>`
        : html`<h1>${t(current.title)}</h1><p class="sr-only">${t(current.description)}</p>`}
    </div>
    <div class="top-actions">
      ${!NO_SPEAK_BUTTONS.has(page) && html`<button type="button" class="primary" aria-busy=${busy} disabled=${busy}
        onClick=${() => perform('check-and-speak', () => desktopApi.checkAndSpeak())}>${t('检查并播报')}</button>`}
      ${!isLocked && !NO_SPEAK_BUTTONS.has(page) && html`<button type="button" onClick=${openSpeak}>${t('说一句话')}</button>`}
      ${!isLocked && html`<${MuteToggle} />`}
      ${!isLocked && snapshot.history_lock?.enabled && html`<button type="button" class="lock-button"
        aria-label=${t('锁定客户端')} title=${t('锁定客户端')} disabled=${pending.has('history-lock')}
        onClick=${() => perform('history-lock', () => desktopApi.lockHistory())}><${LockIcon} /></button>`}
    </div>
  </header>`;
}

function PlayerBar() {
  const {snapshot, perform, pending} = useWorkspace();
  const playback = snapshot.playback ?? {};
  const settings = snapshot.settings ?? {};
  const counts = snapshot.counts ?? {};
  const active = playback.status === 'playing' || playback.status === 'paused';
  const hasItem = Boolean(playback.job_id);
  const job = hasItem && !locked(snapshot) ? (snapshot.jobs ?? []).find((j) => j.id === playback.job_id) : null;
  let title = 'TOVU';
  if (hasItem) title = job?.title ?? 'TOVU';
  else if (settings.muted) title = t('TOVU 已静音');
  else if (settings.muted_until) {
    const until = new Intl.DateTimeFormat(undefined, {hour: '2-digit', minute: '2-digit'}).format(new Date(settings.muted_until));
    title = t('临时静音至 {0}', [until]);
  } else if (settings.paused) title = t('自动播报已暂停');
  else if (settings.quiet) title = t('勿扰中，消息会替你留好');
  let meta;
  if (playback.status === 'synthesizing') meta = t('正在生成语音…');
  else if (active) {
    meta = `${playback.status === 'playing' ? t('正在播放') : t('已暂停')} · ${clock(playback.elapsed_ms)}` +
      (playback.duration_ms ? ` / ${clock(playback.duration_ms)}` : '');
  } else {
    const parts = [];
    if (counts.queued > 0) parts.push(t('{0} 条消息等待播报', [counts.queued]));
    if (counts.failed > 0) parts.push(t('{0} 条需重试', [counts.failed]));
    if (counts.interrupted > 0) parts.push(t('{0} 条已中断', [counts.interrupted]));
    meta = parts.length ? parts.join(' · ') : t('没有正在播放的消息');
  }
  const progress = active && playback.duration_ms ? Math.min(100, (playback.elapsed_ms * 100) / playback.duration_ms) : 0;
  const act = (action) => perform('player', () => desktopApi.playerAction(action));
  return html`<section class="player-bar" aria-label=${t('播放控制')}>
    <button type="button" disabled=${!active || pending.has('player')}
      onClick=${() => act(playback.status === 'playing' ? 'pause' : 'resume')}>
      ${playback.status === 'playing' ? t('暂停播放') : t('继续播放')}</button>
    <div class="player-text">
      <div class="player-title">${title}</div>
      <div class="player-meta">${meta}</div>
      ${active && html`<div class="player-track" role="progressbar" aria-label=${t('播放进度')} aria-valuemin="0"
        aria-valuemax="100" aria-valuenow=${Math.round(progress)}><span style=${{width: progress + '%'}}></span></div>`}
    </div>
    <button type="button" disabled=${!hasItem} onClick=${() => act('stop')}>${t('停止播放')}</button>
    <button type="button" disabled=${!hasItem} onClick=${() => act('skip')}>${t('跳过当前消息')}</button>
    <span class="player-device" title=${t('设置声音与输出设备')}>
      ${settings.output_device === 'default' || !settings.output_device ? t('系统输出') : t('音频输出')}</span>
  </section>`;
}

function LockScreen() {
  const {snapshot, perform, pending} = useWorkspace();
  const [password, setPassword] = useState('');
  const [error, setError] = useState('');
  const busy = pending.has('history-unlock');
  const attempt = async (unlock) => {
    let failure = '';
    const done = await perform('history-unlock', () => unlock().catch((e) => {
      failure = errorText(e);
      throw e;
    }));
    setError(done ? '' : failure);
    if (done) setPassword('');
  };
  const submit = (event) => {
    event.preventDefault();
    attempt(() => desktopApi.unlockHistory(password));
  };
  const face = snapshot.presence?.enrolled && snapshot.capabilities?.history_face_unlock !== false;
  const alert = error || snapshot.history_lock?.error;
  return html`<section class="lock-screen" aria-label=${t('客户端已锁定')}>
    <${LockIcon} />
    <h2>${t('解锁 TOVU')}</h2>
    <p>${t('解锁后查看消息和设置。接收消息与自动播报仍按当前规则运行。')}</p>
    ${alert && html`<p class="alert" role="alert">${translateMessage(alert)}</p>`}
    <form onSubmit=${submit}>
      <label for="unlock-password">${t('TOVU 密码')}</label>
      <input id="unlock-password" type="password" required autofocus value=${password}
        onInput=${(e) => setPassword(e.currentTarget.value)} />
      <button type="submit" class="primary" disabled=${!password || busy}>${t('解锁客户端')}</button>
      ${face && html`<button type="button" disabled=${busy}
        onClick=${() => attempt(() => desktopApi.unlockHistoryFace())}>${t('通过摄像头解锁')}</button>`}
    </form>
  </section>`;
}

function Body({page}) {
  const {snapshot, loading, ready, refresh} = useWorkspace();
  if (locked(snapshot)) return html`<${LockScreen} />`;
  if (loading) return html`<div class="skeleton" aria-busy="true"><span class="sr-only">${t('正在读取本机状态')}</span></div>`;
  if (!ready) {
    return html`<div class="empty-panel" role="alert">
      <h2>${t('暂时无法连接本机服务')}</h2>
      <p>${t('配置和消息尚未读取。可以重试连接，上方提示会保留具体原因。')}</p>
      <button type="button" onClick=${() => refresh(false)}>${t('重新连接')}</button>
    </div>`;
  }
  const current = PAGES.find((p) => p.id === page);
  return html`<div class="empty-panel" data-page=${page}>
    <h2>${t(current.title)}</h2>
    <p>${t(current.description)}</p>
    <p class="hint">${t('这一页即将开放。')}</p>
  </div>`;
}

// The one feedback toast: it closes by itself after 4 s (an error after 5 s);
// the pointer over it or the focus inside it holds it, and 3 s after both
// left it closes. Nothing shows while the client is locked.
function Feedback() {
  const {snapshot, feedback, dismissFeedback} = useWorkspace();
  const timer = useRef(null);
  const held = useRef({pointer: false, focus: false});
  const stop = () => {
    clearTimeout(timer.current);
    timer.current = null;
  };
  const run = (ms) => {
    stop();
    timer.current = setTimeout(dismissFeedback, ms);
  };
  useEffect(() => {
    if (!feedback) return stop;
    held.current = {pointer: false, focus: false};
    run(feedback.error ? 5000 : 4000);
    return stop;
  }, [feedback?.id]);
  const hold = (what, on) => {
    held.current = {...held.current, [what]: on};
    if (on) stop();
    else if (!held.current.pointer && !held.current.focus) run(3000);
  };
  if (!feedback || locked(snapshot)) return null;
  return html`<div class="feedback-viewport" role="region" aria-label=${t('操作提示')}>
    <div class="feedback-toast" data-error=${feedback.error ? 'true' : 'false'} role=${feedback.error ? 'alert' : 'status'}
      onMouseEnter=${() => hold('pointer', true)} onMouseLeave=${() => hold('pointer', false)}
      onFocusIn=${() => hold('focus', true)} onFocusOut=${() => hold('focus', false)}>
      <span>${translateMessage(feedback.message)}</span>
      <button type="button" aria-label=${t('关闭提示')} onClick=${dismissFeedback}>×</button>
    </div>
  </div>`;
}

// Keeps the theme in step with the service; a theme only this page stored
// is handed to the service once.
function useServiceTheme() {
  const {snapshot, perform} = useWorkspace();
  const {theme, setTheme} = useTheme();
  const adopted = useRef(false);
  useEffect(() => {
    if (!snapshot.configuration) return;
    if (snapshot.configuration.client_theme_pending && !locked(snapshot)) {
      if (adopted.current) return;
      adopted.current = true;
      perform('theme-migration', () => desktopApi.adoptTheme(theme, snapshot.settings_revision));
    } else if (snapshot.settings?.theme && snapshot.settings.theme !== theme) {
      setTheme(snapshot.settings.theme);
    }
  }, [snapshot, theme, setTheme, perform]);
}

export function AppFrame() {
  const {preview} = useWorkspace();
  useServiceTheme();
  const [page, setPage] = useState('inbox');
  const [speaking, setSpeaking] = useState(false);
  return html`<div class="app-shell">
    <a class="sr-skip" href="#main-content">${t('跳到主要内容')}</a>
    <${Sidebar} page=${page} navigate=${setPage} />
    <main class="app-main" id="main-content">
      <${TopBar} page=${page} openSpeak=${() => setSpeaking(true)} />
      ${preview && html`<div class="preview-banner">${t('界面预览 · 本机通知、摄像头和语音服务尚未连接，请在桌面应用中使用。')}</div>`}
      <div class=${'page-body' + (page === 'settings' ? ' page-body-settings' : '')}><${Body} page=${page} /></div>
      <${PlayerBar} />
    </main>
    <${SpeakDialog} open=${speaking} onClose=${() => setSpeaking(false)} />
    <${Feedback} />
    <${CheckNotice} />
  </div>`;
}
