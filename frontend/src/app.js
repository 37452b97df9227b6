// The app frame: sidebar (navigation, presence), top bar (check and speak,
// say something, lock, mute), the page body (loading, lock screen, the
// page's view, the not-connected panel), the player bar, the
// remind-me-later picker and the confirmation dialog. Pages without their
// view yet show an empty panel with title and text.
import {html, useEffect, useRef, useState} from '../vendor/htm/preact/standalone.mjs';
import {desktopApi, shellPlatform} from './bridge.js';
import {CheckNotice} from './check-notice.js';
import {captionJob, idleTitle, isLocked, localInputValue, navCount, PICKER_RANGE_MS, pickerAccepts, playerState, presenceHint,
  presenceLabel, queueCounts} from './frame-state.js';
import {DateTimeField} from './kit/datetime.js';
import {Button, PlainButton} from './kit/button.js';
import {AboveDialogs, ConfirmationDialog, DiscardDialog, useModal, useTopModal} from './kit/dialogs.js';
import {Tooltip} from './kit/tooltip.js';
import {useWordCut} from './kit/word-cut.js';
import {useNavigation} from './navigation.js';
import {usePlayerClock} from './player-clock.js';
import {PAGES, safeStore} from './routes.js';
import {clockTime as clock, hourMinute, jobTitle, timeOfDay} from './texts/labels.js';
import {errorText, t, translateMessage} from './texts/i18n.js';
import {useTheme} from './theme.js';
import {useWorkspace} from './workspace.js';
import {SettingsPage} from './settings/page.js';
import {AutomationsPage} from './automations/page.js';
import {FirstRunGuide, useGuideShown} from './guide/guide.js';
import {RemindersPage} from './reminders/page.js';
import {InboxView} from './inbox.js';
import {ConnectionsView} from './connections.js';
import {WorkbenchView} from './workbench.js';
import {PixelCore} from './brand-mark.js';

const NO_SPEAK_BUTTONS = new Set(['reminders', 'workbench', 'connections']);
const SIDEBAR_KEY = 'tovu-sidebar-collapsed';

const isMuted = (settings) => Boolean(settings?.muted || settings?.muted_until);
const pageOf = (id) => PAGES.find((p) => p.id === id) ?? PAGES[1];

// Line icons, 24 units square, drawn in the current colour.
const ICON_PATHS = {
  workbench: 'M4 5h16v11H4zM9 20h6M12 16v4',
  inbox: 'M4 13l2-8h12l2 8v6H4zM4 13h5l1 2h4l1-2h5',
  history: 'M12 7v5l3 2M4 12a8 8 0 1 0 2.3-5.7M4 4v3h3',
  connections: 'M8 12h8M7 8a4 4 0 0 0 0 8M17 8a4 4 0 0 1 0 8',
  reminders: 'M6 16V11a6 6 0 0 1 12 0v5l2 2H4zM10 20h4',
  automations: 'M13 3L5 13h6l-1 8 8-10h-6z',
  settings: 'M12 9a3 3 0 1 0 0 6a3 3 0 1 0 0-6M12 3v3M12 18v3M3 12h3M18 12h3M5.6 5.6l2.1 2.1M16.3 16.3l2.1 2.1M5.6 18.4l2.1-2.1M16.3 7.7l2.1-2.1',
  present: 'M12 4a4 4 0 1 0 0 8a4 4 0 1 0 0-8M5 20a7 7 0 0 1 14 0',
  away: 'M12 4a4 4 0 1 0 0 8a4 4 0 1 0 0-8M5 20a7 7 0 0 1 9-6.7M16 16l4 4M20 16l-4 4',
  other: 'M12 4a4 4 0 1 0 0 8a4 4 0 1 0 0-8M5 20a7 7 0 0 1 14 0M12 15v2',
};
const Icon = ({name}) => html`<svg class="icon" width="18" height="18" viewBox="0 0 24 24" fill="none" stroke="currentColor"
  stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d=${ICON_PATHS[name]} /></svg>`;


const local = safeStore(() => localStorage);

function useCollapsed() {
  const [collapsed, setCollapsed] = useState(() => local.get(SIDEBAR_KEY) === 'true');
  const toggle = () => {
    const next = !collapsed;
    setCollapsed(next);
    local.set(SIDEBAR_KEY, String(next));
  };
  return [collapsed, toggle];
}

function Sidebar({page, navigate, collapsed, toggle}) {
  const {snapshot, preview, pending} = useWorkspace();
  const locked = isLocked(snapshot);
  const away = locked || Boolean(snapshot.disconnected);  // nothing to set: locked, or no service
  const status = snapshot.playback?.status;
  const markState = status === 'playing' ? 'playing'
    : status === 'synthesizing' || pending.has('presence:verify') || pending.has('presence:enroll') ? 'checking' : 'idle';
  const state = snapshot.presence?.state ?? 'unknown';
  const label = presenceLabel(snapshot, preview);
  const reason = translateMessage(snapshot.presence?.reason ?? '');
  const toPresence = () => navigate('settings', 'presence');
  return html`<aside class="app-sidebar" data-collapsed=${collapsed ? 'true' : 'false'}>
    <div class="brand"><${PixelCore} state=${markState} />${!collapsed && html`<span class="word-mark">TOVU</span>`}</div>
    <button class="sidebar-collapse" type="button" onClick=${toggle}
      aria-label=${collapsed ? t('展开侧栏') : t('收起侧栏')}>${collapsed ? '»' : '«'}</button>
    ${!locked && html`<nav class="sidebar-nav" aria-label=${t('主导航')}>
      ${PAGES.map((p) => html`
        ${p.id === 'automations' && html`<hr class="nav-separator" />`}
        <${Tooltip} text=${collapsed ? t(p.title) : ''} side="right">
          <button type="button" class="nav-link" data-page=${p.id} aria-current=${p.id === page ? 'page' : undefined}
            aria-label=${collapsed ? t(p.title) : undefined} onClick=${() => navigate(p.id)}>
            <${Icon} name=${p.id} />
            ${!collapsed && html`<span class="nav-label">${t(p.title)}</span>`}
            ${navCount(snapshot, p.id) > 0 && html`<span class="nav-count">${navCount(snapshot, p.id)}</span>`}
          </button></${Tooltip}>`)}
    </nav>`}
    ${collapsed
      ? html`<button type="button" class="presence-button" data-state=${state} disabled=${away} onClick=${toPresence}
          aria-label=${t('在场状态：{0}。{1}。打开在场检测设置', [label, reason])}>
          <${Icon} name=${state === 'present' || state === 'away' ? state : 'other'} /></button>`
      : html`<div class="presence">
          <${Tooltip} text=${reason}><span class="presence-indicator">
            <span class="status-dot" data-state=${state}></span><span class="presence-label">${label}</span>
          </span></${Tooltip}>
          <p class="presence-hint">${t(presenceHint(snapshot, preview))}</p>
          ${reason && html`<span class="sr-only" id="presence-reason">${reason}</span>`}
          <button type="button" class="presence-settings" disabled=${away} onClick=${toPresence}
            aria-describedby=${reason ? 'presence-reason' : undefined}>${t('在场检测设置')}</button>
        </div>`}
  </aside>`;
}

function SpeakDialog({open, onClose}) {
  const {perform, pending} = useWorkspace();
  const [text, setText] = useState('');
  const [discarding, setDiscarding] = useState(false);
  const dialog = useRef(null);
  useModal(dialog, open);
  const close = () => {
    setText('');
    onClose();
  };
  // Closing with text entered asks first; never while the text is being sent.
  const requestClose = () => {
    if (pending.has('speak')) return;
    if (text.trim()) setDiscarding(true);
    else close();
  };
  const submit = async (event) => {
    event.preventDefault();
    const trimmed = text.trim();
    if (!trimmed) return;
    const done = await perform('speak', () => desktopApi.speak(trimmed), t('已加入播报队列'));
    if (done) close();
  };
  return html`<dialog ref=${dialog} class="speak-dialog" aria-labelledby="speak-title"
    onCancel=${(event) => { event.preventDefault(); requestClose(); }}>
    <form onSubmit=${submit}>
      <h2 id="speak-title">${t('让 TOVU 说一句话')}</h2>
      <p class="dialog-description">${t('文本会原样进入队列，不经过 AI 改写。')}</p>
      <label for="speak-text">${t('播报内容')}</label>
      <textarea id="speak-text" rows="5" maxlength="10000" required placeholder=${t('写下你希望 TOVU 说的话…')}
        value=${text} onInput=${(e) => setText(e.currentTarget.value)}></textarea>
      <p class="hint">${t('自动播放仍遵守在场、锁屏和勿扰规则。也可以在待播消息里手动播放。')}</p>
      <div class="dialog-actions">
        <button type="button" onClick=${requestClose}>${t('取消')}</button>
        <button type="submit" class="primary" disabled=${!text.trim()}>${t('加入播报队列')}</button>
      </div>
    </form>
    <${DiscardDialog} open=${discarding} onKeep=${() => setDiscarding(false)} onDiscard=${() => { setDiscarding(false); close(); }} />
  </dialog>`;
}

function MuteToggle() {
  const {snapshot, perform, pending} = useWorkspace();
  const muted = isMuted(snapshot.settings);
  return html`<${PlainButton} class="mute-toggle" aria-pressed=${muted}
    disabled=${pending.has('mute') || Boolean(snapshot.disconnected)}
    onClick=${() => perform('mute', () => desktopApi.setMuted(!muted))}>${muted ? t('恢复播报') : t('静音')}<//>`;
}

const LockIcon = () => html`<svg width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor"
  stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">
  <rect x="4" y="11" width="16" height="10" rx="2" /><path d="M8 11V7a4 4 0 0 1 8 0v4" /></svg>`;


function TopBar({page, openSpeak, requestLeave}) {
  const {snapshot, perform, pending} = useWorkspace();
  const current = pageOf(page);
  const locked = isLocked(snapshot);
  const busy = pending.has('check-and-speak') || Boolean(snapshot.refresh?.running);
  const offline = Boolean(snapshot.disconnected);  // no service to check with or speak through
  const lock = () => requestLeave(() => perform('history-lock', () => desktopApi.lockHistory()));
  return html`<header class="topbar">
    <div class="page-title">
      ${locked
        ? html`<h1>TOVU</h1><p>${t('客户端已锁定，声音服务继续运行。')}</p>`
        : html`<h1 tabindex="-1">${t(current.title)}</h1><p class="sr-only">${t(current.description)}</p>`}
    </div>
    <div class="top-actions">
      ${!NO_SPEAK_BUTTONS.has(page) && html`<${PlainButton} class="primary" aria-busy=${busy} disabled=${busy || offline}
        onClick=${() => perform('check-and-speak', () => desktopApi.checkAndSpeak())}>${t('检查并播报')}<//>`}
      ${!locked && !NO_SPEAK_BUTTONS.has(page) && html`<button type="button" disabled=${offline} onClick=${openSpeak}>${t('说一句话')}</button>`}
      ${!locked && snapshot.history_lock?.enabled && html`<${Button} variant="ghost" size="icon" class="lock-button"
        label=${t('锁定客户端')} disabled=${pending.has('history-lock') || pending.has('summary-save')} onClick=${lock}>
        <${LockIcon} /><//>`}
      <${MuteToggle} />
    </div>
  </header>`;
}


function PlayerBar({navigate}) {
  const {snapshot, perform, pending} = useWorkspace();
  const {playback, active, current, job} = playerState(snapshot);
  const settings = snapshot.settings ?? {};
  const locked = isLocked(snapshot);
  const playing = playback.status === 'playing';
  const busy = pending.has('player');
  const elapsed = usePlayerClock(playback);
  let meta;
  if (playback.status === 'synthesizing') {
    meta = t('正在生成语音…');
  } else if (active) {
    meta = `${playing ? t('正在播放') : t('已暂停')} · ${clock(elapsed)}` +
      (playback.duration_ms ? ` / ${clock(playback.duration_ms)}` : '');
  } else {
    const counts = queueCounts(snapshot);
    const parts = [];
    if (!current && captionJob(snapshot)) parts.push(html`<span>${t('正在显示字幕')}</span>`);
    if (counts.queued > 0) parts.push(html`<span>${t('{0} 条消息等待播报', [counts.queued])}</span>`);
    if (counts.failed > 0) parts.push(html`<span class="player-error">${t('{0} 条需重试', [counts.failed])}</span>`);
    if (counts.interrupted > 0) parts.push(html`<span>${t('{0} 条已中断', [counts.interrupted])}</span>`);
    meta = parts.length ? parts.flatMap((part, i) => (i ? [' · ', part] : [part])) : t('没有正在播放的消息');
  }
  const progress = active && playback.duration_ms ? Math.min(100, (elapsed * 100) / playback.duration_ms) : 0;
  const act = (action) => perform('player', () => desktopApi.player(action));
  // The title, cut at a word when it is too long; a screen reader hears
  // what plays, and each change of it once (never the clock).
  const title = current ? (job ? jobTitle(job, snapshot.sources ?? []) : 'TOVU') : t(...idleTitle(snapshot, hourMinute));
  const titleBox = useWordCut(title);
  const state = {playing: '正在播放：{0}', paused: '已暂停：{0}', synthesizing: '正在生成语音：{0}'}[playback.status];
  const spoken = current && state ? t(state, [title]) : title;
  return html`<section class="player-bar" aria-label=${t('播放控制')}>
    <${Button} variant="outline" class="player-toggle" disabled=${!active} busy=${busy}
      onClick=${() => act(playing ? 'pause' : 'resume')}>${playing ? t('暂停播放') : t('继续播放')}<//>
    <div class="player-text">
      <div class="player-title">
        ${playing && html`<span class="voice-meter" aria-hidden="true">${[0, 1, 2, 3, 4].map(() => html`<i></i>`)}</span>`}
        <span class="player-title-text" ref=${titleBox} aria-hidden="true" title=${title}></span>
      </div>
      <div class="player-meta">${meta}</div>
      <p class="sr-only player-spoken" aria-live="polite" aria-atomic="true">${spoken}</p>
      ${active && html`<div class="player-track" role="progressbar" aria-label=${t('播放进度')} aria-valuemin="0"
        aria-valuemax="100" aria-valuenow=${Math.round(progress)}><span style=${{width: progress + '%'}}></span></div>`}
    </div>
    <${PlainButton} disabled=${!current || busy} onClick=${() => act('stop')}>${t('停止播放')}<//>
    <${PlainButton} disabled=${!current || busy} onClick=${() => act('skip')}>${t('跳过当前消息')}<//>
    <${Tooltip} text=${t('设置声音与输出设备')}>
      <button type="button" class="player-device" disabled=${locked || Boolean(snapshot.disconnected)} onClick=${() => navigate('settings', 'voice')}>
        ${settings.output_device === 'default' ? t('系统输出') : t('音频输出')}</button></${Tooltip}>
  </section>`;
}

function LockScreen() {
  const {snapshot, refresh} = useWorkspace();
  const [password, setPassword] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const field = useRef(null);
  useEffect(() => field.current?.focus(), []);
  const attempt = async (unlock) => {
    if (busy) return;
    setBusy(true);
    try {
      await unlock();
    } catch (failure) {
      desktopApi.reportFailure('history-unlock').catch(() => {});
      setError(errorText(failure));
      return;
    } finally {
      setBusy(false);
    }
    setPassword('');
    setError('');
    if (!(await refresh())) setError(t('已验证，但未能刷新工作区，请重试。'));
  };
  const submit = (event) => {
    event.preventDefault();
    if (password) attempt(() => desktopApi.unlockHistory(password));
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
      <input id="unlock-password" ref=${field} type="password" required value=${password}
        onInput=${(e) => setPassword(e.currentTarget.value)} />
      <${PlainButton} type="submit" class="primary" disabled=${!password || busy}>${t('解锁客户端')}<//>
      ${face && html`<${PlainButton} disabled=${busy}
        onClick=${() => attempt(() => desktopApi.unlockHistoryFace())}>${t('通过摄像头解锁')}<//>`}
    </form>
  </section>`;
}

// Until the guide and the queue view exist, the queue's page offers the
// setup steps while setup is not finished.
function SetupPanel({steps, startSetup}) {
  const {saveSettings, pending} = useWorkspace();
  const open = steps.findIndex((step) => !step.completed && step.id !== 'sources');
  const remaining = steps.some((step) => !step.completed);
  return html`<section class="setup-panel empty-panel">
    <h2>${t('设置消息播报')}</h2>
    <p>${t('选择消息来源和声音，设置什么时候播报。')}</p>
    <ol class="setup-steps">
      ${steps.map((step, index) => html`<li>
        <button type="button" class="setup-step" data-step=${step.id} data-completed=${step.completed ? 'true' : 'false'}
          onClick=${() => startSetup(index)}>
          <span class="setup-mark" aria-hidden="true">${step.completed ? '✓' : index + 1}</span>
          <span><strong>${t(step.title)}</strong><br /><small>${t(step.description)}</small></span>
        </button></li>`)}
    </ol>
    <div class="dialog-actions">
      ${open >= 0 && html`<button type="button" class="primary" onClick=${() => startSetup(open)}>${t('继续配置')}</button>`}
      <${PlainButton} disabled=${pending.has('settings')} onClick=${() => saveSettings({onboarding_completed: true})}>
        ${remaining ? t('先查看待播消息') : t('完成设置，查看待播消息')}<//>
    </div>
  </section>`;
}

// How TOVU is started again where it runs: its launcher, or the command.
const START_AGAIN = {macos: '要再次启动 TOVU，请在“应用程序”中打开 TOVU，或在终端运行 {0}。'};
const START_COMMAND = 'tovu service start';

// The not-connected panel: the cause of the last failed read above its
// text, how TOVU is started again, and a reconnect that shows it is trying.
function NotConnected() {
  const {snapshot, connectionError, refresh} = useWorkspace();
  const [before, after] = t(START_AGAIN[snapshot.capabilities?.platform ?? shellPlatform()]
    ?? '要再次启动 TOVU，请在应用菜单中打开 TOVU，或在终端运行 {0}。').split('{0}');
  const [trying, setTrying] = useState(false);
  const reconnect = async () => {
    setTrying(true);
    try {
      await refresh();
    } finally {
      setTrying(false);
    }
  };
  return html`<div class="empty-panel not-connected" role="alert">
    <span class="alert-icon" aria-hidden="true">!</span>
    <h2>${t('暂时无法连接本机服务')}</h2>
    ${connectionError && html`<p class="connection-error">${connectionError.text}</p>
      <p class="hint">${t('最近一次尝试：{0}', [timeOfDay(connectionError.at)])}</p>`}
    <p>${t('配置和消息尚未读取。可以重试连接，右下角的提示会保留具体原因。')}</p>
    <p class="start-again">${before}<code>${START_COMMAND}</code>${after}</p>
    <${Button} busy=${trying} onClick=${reconnect}>${t('重新连接')}<//>
  </div>`;
}

function Body({page, navigation, onBlockingChange}) {
  const {snapshot, loading, ready} = useWorkspace();
  if (loading) return html`<div class="skeleton" aria-busy="true"><span class="skeleton-bar"></span><span></span><span></span>
    <span class="sr-only">${t('正在读取本机状态')}</span></div>`;
  if (ready && isLocked(snapshot)) return html`<${LockScreen} />`;
  if (!ready) return html`<${NotConnected} />`;
  const guide = navigation.route.page === 'guide' || snapshot.settings?.onboarding_completed !== true;
  if (page === 'inbox' && guide && !navigation.route.section.startsWith('job:')) {
    return html`<${SetupPanel} steps=${navigation.steps} startSetup=${navigation.startSetup} />`;
  }
  if (page === 'settings') {
    return html`<${SettingsPage} navigation=${navigation}
      onReturnToReview=${navigation.review.draft ? navigation.review.back : undefined} />`;
  }
  if (page === 'automations') return html`<${AutomationsPage} />`;
  if (page === 'reminders') return html`<${RemindersPage} />`;
  if (page === 'inbox' || page === 'history') {
    const section = navigation.route.section;
    return html`<${InboxView} history=${page === 'history'} navigate=${navigation.navigate} section=${section}
      initialId=${section.startsWith('job:') ? section.slice(4) : null} />`;
  }
  if (page === 'connections') {
    return html`<${ConnectionsView} section=${navigation.route.section} onBlockingChange=${onBlockingChange}
      reviewReturn=${navigation.review}
      navigate=${navigation.navigate} />`;
  }
  if (page === 'workbench') return html`<${WorkbenchView} navigate=${navigation.navigate} />`;
  const current = pageOf(page);
  return html`<div class="empty-panel" data-page=${page} data-section=${navigation.route.section}>
    <h2>${t(current.title)}</h2>
    <p>${t(current.description)}</p>
    <p class="hint">${t('这一页即将开放。')}</p>
  </div>`;
}

// The caption's "remind me later": one dialog per request token.
function RemindLaterPicker() {
  const {snapshot, ready, perform, pending} = useWorkspace();
  const request = Array.isArray(snapshot.caption_time_picker) ? snapshot.caption_time_picker : null;
  const shown = ready && !isLocked(snapshot) && request !== null;
  return shown ? html`<${PickerDialog} key=${request[1]} jobId=${request[0]} token=${request[1]}
    perform=${perform} busy=${pending.has('caption-time')} />` : null;
}

function PickerDialog({jobId, token, perform, busy}) {
  const dialog = useRef(null);
  const [openedAt] = useState(() => Date.now());
  const [value, setValue] = useState(() => localInputValue(openedAt + 30 * 60000));
  const chosen = new Date(value).getTime();
  useModal(dialog, true);
  const send = (answer) => perform('caption-time', () => desktopApi.job(jobId, `caption-time:${token}:${answer}`));
  const cancel = (event) => {
    event?.preventDefault();
    if (!busy) send('cancel');
  };
  const submit = (event) => {
    event.preventDefault();
    if (pickerAccepts(chosen, openedAt)) send(String(chosen));
  };
  return html`<dialog ref=${dialog} class="remind-later" aria-labelledby="remind-later-title" onCancel=${cancel}>
    <form onSubmit=${submit}>
      <h2 id="remind-later-title">${t('稍后提醒我')}</h2>
      <${DateTimeField} label=${t('指定日期和时间')} value=${value} onChange=${setValue}
        min=${localInputValue(openedAt).slice(0, 10)} max=${localInputValue(openedAt + PICKER_RANGE_MS).slice(0, 10)} />
      <div class="dialog-actions">
        <${PlainButton} disabled=${busy} onClick=${cancel}>${t('取消')}<//>
        <${PlainButton} type="submit" class="primary" disabled=${busy || !pickerAccepts(chosen, openedAt)}>${t('确定')}<//>
      </div>
    </form>
  </dialog>`;
}

// The width the toast needs beside a dialog: its own and its margin.
const TOAST_ROOM = 420;

// The one feedback toast: it closes by itself after 4 s (an error after 5 s);
// the pointer over it or the focus inside it holds it, and 3 s after both
// left it closes. Nothing shows while the client is locked. It stands above
// every dialog and keeps clear of the dialog's controls: on the backdrop at
// the lower left where the dialog leaves room there (a sheet at the right),
// else at the top, over the dialog's margin or title, never over its buttons.
function Feedback() {
  const {snapshot, feedback, dismissFeedback} = useWorkspace();
  const modal = useTopModal();
  const place = !modal ? 'page' : modal.getBoundingClientRect().left >= TOAST_ROOM ? 'beside' : 'top';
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
  if (!feedback || isLocked(snapshot)) return html`<${AboveDialogs} />`;
  return html`<${AboveDialogs}><div class="feedback-viewport" data-place=${place} role="region" aria-label=${t('操作提示')}>
    <div class="feedback-toast" data-error=${feedback.error ? 'true' : 'false'} role=${feedback.error ? 'alert' : 'status'}
      onMouseEnter=${() => hold('pointer', true)} onMouseLeave=${() => hold('pointer', false)}
      onfocusin=${() => hold('focus', true)} onfocusout=${() => hold('focus', false)}>
      <span>${translateMessage(feedback.message)}</span>
      <button type="button" aria-label=${t('关闭提示')} onClick=${dismissFeedback}>×</button>
    </div>
  </div><//>`;
}

// Keeps the theme in step with the service; a theme only this page stored
// is handed to the service once.
function useServiceTheme() {
  const {snapshot, perform} = useWorkspace();
  const {theme, setTheme} = useTheme();
  const adopted = useRef(false);
  useEffect(() => {
    if (!snapshot.configuration) return;
    if (snapshot.configuration.client_theme_pending && !isLocked(snapshot)) {
      if (adopted.current) return;
      adopted.current = true;
      perform('theme-migration', () => desktopApi.adoptTheme(theme, snapshot.settings_revision));
    } else if (snapshot.settings?.theme && snapshot.settings.theme !== theme) {
      setTheme(snapshot.settings.theme);
    }
  }, [snapshot, theme, setTheme, perform]);
}

// The workspace's one confirmation, in the kit's dialog: busy while the
// operation `confirm` runs.
function WorkspaceConfirmation() {
  const {confirmation, closeConfirmation, executeConfirmation, pending} = useWorkspace();
  return html`<${ConfirmationDialog} open=${Boolean(confirmation)} title=${confirmation?.title ?? ''}
    description=${confirmation?.description} label=${confirmation?.label ?? ''} cancelLabel=${confirmation?.cancelLabel}
    destructive=${Boolean(confirmation?.destructive)} busy=${pending.has('confirm')}
    onConfirm=${executeConfirmation} onCancel=${closeConfirmation} />`;
}

export function AppFrame() {
  const workspace = useWorkspace();
  const {snapshot, pending, actionCompletion, confirmation, preview, setFeedbackContext} = workspace;
  useServiceTheme();
  const [viewBlocking, setViewBlocking] = useState(false);  // a view's own dialog or sheet is open
  const navigation = useNavigation(snapshot, pending, actionCompletion, Boolean(confirmation) || viewBlocking);
  const {route, navigate, requestLeave} = navigation;
  const page = route.page === 'guide' ? 'inbox' : route.page;
  const [collapsed, toggle] = useCollapsed();
  const [speaking, setSpeaking] = useState(false);
  const locked = isLocked(snapshot);
  useEffect(() => setFeedbackContext(route.page), [route.page, setFeedbackContext]);
  const guideShown = useGuideShown(workspace, route);
  if (guideShown) return html`<${FirstRunGuide} revisiting=${snapshot.settings?.onboarding_completed === true} navigation=${navigation} /><${WorkspaceConfirmation} /><${Feedback} />`;
  return html`<div class="app-shell" data-collapsed=${collapsed ? 'true' : 'false'}>
    <a class="sr-skip" href="#main-content">${t('跳到主要内容')}</a>
    <${Sidebar} page=${page} navigate=${navigate} collapsed=${collapsed} toggle=${toggle} />
    <main class="app-main" id="main-content">
      <${TopBar} page=${page} openSpeak=${() => setSpeaking(true)} requestLeave=${requestLeave} />
      ${preview && html`<div class="preview-banner">${t('界面预览 · 本机通知、摄像头和语音服务尚未连接，请在桌面应用中使用。')}</div>`}
      <div class=${'page-body' + (page === 'settings' && !locked ? ' page-body-settings' : '')}>
        <${Body} key=${route.key} page=${page} navigation=${navigation} onBlockingChange=${setViewBlocking} /></div>
      <${PlayerBar} navigate=${navigate} />
    </main>
    ${!locked && html`<${SpeakDialog} open=${speaking} onClose=${() => setSpeaking(false)} />`}
    ${!locked && html`<${WorkspaceConfirmation} />`}
    <${RemindLaterPicker} />
    <${Feedback} />
    <${CheckNotice} />
  </div>`;
}

