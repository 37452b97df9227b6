// What the frame shows of a snapshot: presence label and hint, queue counts,
// the player's titles and clock and the bounds of the remind-me-later picker. The
// presence label is drawn text; the other texts are table keys, translated
// where they are drawn.
import {t} from './texts/i18n.js';
import {needsAction, presenceLabel as statePresenceLabel, showsCaption} from './texts/labels.js';

const QUEUED = new Set(['pending_summary', 'queued', 'synthesizing']);

export const isLocked = (snapshot) => Boolean(snapshot.history_lock?.locked);

export function presenceLabel(snapshot, preview) {
  if (preview) return t('界面预览');
  return statePresenceLabel(snapshot.presence?.state) || t('等待检测');
}

export function presenceHint(snapshot, preview) {
  const settings = snapshot.settings ?? {};
  if (preview || snapshot.disconnected) return '本机功能尚未连接';
  if (settings.paused) return '自动播报已暂停';
  if (settings.presence_enabled) return settings.camera_assist_enabled ? '摄像头辅助感知' : '根据键鼠活动播报';
  return '手动播报模式';
}

// The sidebar's count of a page, or 0.
export function navCount(snapshot, page) {
  const counts = snapshot.counts;
  if (page === 'inbox') return counts?.unspoken ?? (snapshot.jobs ?? []).filter(needsAction).length;
  if (page === 'workbench') {
    const agents = Array.isArray(snapshot.agents) ? snapshot.agents : [];
    return counts?.agent_pending ?? agents.filter((a) => a.status === 'pending').length;
  }
  return 0;
}

export function queueCounts(snapshot) {
  if (isLocked(snapshot)) return {queued: 0, failed: 0, interrupted: 0};
  const counts = snapshot.counts;
  if (counts) return {queued: counts.queued ?? 0, failed: counts.failed ?? 0, interrupted: counts.interrupted ?? 0};
  const open = (snapshot.jobs ?? []).filter((job) =>
    !job.handled && !job.deleted && !job.archived && !job.replay_of);
  const count = (test) => open.filter(test).length;
  return {
    queued: count((job) => QUEUED.has(job.status)),
    failed: count((job) => job.status === 'failed'),
    interrupted: count((job) => job.status === 'interrupted'),
  };
}

// The player's title without a current item: [key, values].
export function idleTitle(snapshot, clockOf) {
  const settings = snapshot.settings ?? {};
  const counts = queueCounts(snapshot);
  if (snapshot.disconnected) return ['暂时无法连接本机服务'];
  if (settings.muted) return ['TOVU 已静音'];
  if (settings.muted_until) return ['临时静音至 {0}', [clockOf(settings.muted_until)]];
  if (settings.paused) return ['自动播报已暂停'];
  if (settings.quiet) return ['勿扰中，消息会替你留好'];
  if (counts.failed > 0 || counts.interrupted > 0) return ['有消息未播完'];
  if (counts.queued > 0) {
    if (!settings.presence_enabled) return ['手动播报模式'];
    return [snapshot.presence?.state === 'away' ? '等待本人回来' : '播报队列'];
  }
  return ['TOVU 随时待命'];
}

// Playback: whether it is active, whether a current item exists, and that
// item's job when the page may show it (never while locked).
export function playerState(snapshot) {
  const playback = snapshot.playback ?? {};
  const active = playback.status === 'playing' || playback.status === 'paused';
  const current = Boolean(playback.job_id) || active;
  const job = current && playback.job_id && !isLocked(snapshot)
    ? (snapshot.jobs ?? []).find((j) => j.id === playback.job_id) ?? null : null;
  return {playback, active, current, job};
}

// The job on screen as a caption while nothing is heard, or null: the bar
// names it as its row and its detail do.
export function captionJob(snapshot) {
  if (isLocked(snapshot)) return null;
  return (snapshot.jobs ?? []).find((job) => showsCaption(job) && !job.handled && !job.deleted) ?? null;
}

export const PICKER_RANGE_MS = 31622400000;  // 366 days

// A chosen time the picker accepts: after it opened, at most 366 days on.
export const pickerAccepts = (chosen, openedAt) =>
  Number.isFinite(chosen) && chosen > openedAt && chosen - openedAt <= PICKER_RANGE_MS;

// A moment as the value of a local date-and-time field (YYYY-MM-DDTHH:mm).
export function localInputValue(ms) {
  const d = new Date(ms);
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}T${two(d.getHours())}:${two(d.getMinutes())}`;
}

// The player's clock: the position of the item that plays, counted on from
// the last position the service gave while it plays, still while it is
// paused, never past the item's length. An anchor is the service's position
// and the moment (performance.now()) the page had it.
export function clockAnchor(playback, at) {
  return {
    elapsed: Math.max(0, Number(playback?.elapsed_ms) || 0),
    duration: Math.max(0, Number(playback?.duration_ms) || 0),
    playing: playback?.status === 'playing',
    at,
  };
}

export function elapsedAt(anchor, now) {
  const elapsed = anchor.elapsed + (anchor.playing ? Math.max(0, now - anchor.at) : 0);
  return anchor.duration ? Math.min(elapsed, anchor.duration) : elapsed;
}

// Milliseconds until the estimate reaches the second after `second` (by
// default the one it is in), or null while it stands.
export function untilNextSecond(anchor, now, second = Math.floor(elapsedAt(anchor, now) / 1000)) {
  if (!anchor.playing) return null;
  const elapsed = elapsedAt(anchor, now);
  if (anchor.duration && elapsed >= anchor.duration) return null;
  let next = (second + 1) * 1000;
  if (anchor.duration) next = Math.min(next, anchor.duration);
  return Math.max(0, next - elapsed);
}

// The clock as shown: a whole second that, while one item plays, never goes
// back and passes through every second, however late the page's timers fire
// and whatever order the service's positions come in. When the estimate
// falls behind it (a position that was late on its way) the second stands
// until the estimate passes it; when the estimate runs ahead (a timer that
// fired late, a position that came early) it steps on one second at a
// time, each shown at least CLOCK_STEP_MS, until it has caught up. Another
// item starts it afresh: another job, a part of another length, or a
// record that stopped playing in between (the next part is prepared); so
// does a pause whose position stands more than a second behind it.
export const CLOCK_STEP_MS = 250;

const isActive = (playback) => playback?.status === 'playing' || playback?.status === 'paused';

// The shown clock after the service's record `playback` came at `now`.
export function followClock(clock, playback, now) {
  const anchor = clockAnchor(playback, now);
  const active = isActive(playback);
  const job = playback?.job_id ?? null;
  const second = Math.floor(elapsedAt(anchor, now) / 1000);
  // A pause stands where the service says: a position more than a second
  // behind the shown one is where it stands, not a late one.
  const moved = playback?.status === 'paused' && Boolean(clock) && second < clock.second - 1;
  const same = Boolean(clock?.active) && active && clock.job === job && !moved &&
    (!clock.anchor.duration || clock.anchor.duration === anchor.duration);
  if (!same) return {job, active, anchor, second, since: now};
  return stepClock({...clock, anchor}, now);
}

// The shown clock at `now`: at most one second on.
export function stepClock(clock, now) {
  const reached = Math.floor(elapsedAt(clock.anchor, now) / 1000);
  if (reached <= clock.second || now - clock.since < CLOCK_STEP_MS) return clock;
  return {...clock, second: clock.second + 1, since: now};
}

// Milliseconds until the shown clock may step on, or null while it stands.
export function clockWait(clock, now) {
  const hold = Math.max(0, clock.since + CLOCK_STEP_MS - now);
  if (Math.floor(elapsedAt(clock.anchor, now) / 1000) > clock.second) return hold;
  const next = untilNextSecond(clock.anchor, now, clock.second);
  return next === null ? null : Math.max(next, hold);
}

export const shownElapsed = (clock) => clock.second * 1000;

// The shown clock over time, on `timers` ({now, set, clear}, the browser's
// performance.now, setTimeout and clearTimeout): `follow(playback)` takes
// each record the page receives, the clock steps on by its own timer, and
// `onStep()` hears of each step it takes by itself. `elapsed()` is the
// shown value; `stop()` ends the timer.
export function playerClock(timers, onStep) {
  let clock = null;
  let timer = null;
  const arm = () => {
    timers.clear(timer);
    timer = null;
    const wait = clockWait(clock, timers.now());
    if (wait === null) return;
    timer = timers.set(() => {
      timer = null;
      const before = clock;
      clock = stepClock(before, timers.now());
      arm();
      if (clock !== before) onStep();
    }, wait);
  };
  return {
    follow(playback) {
      clock = followClock(clock, playback, timers.now());
      arm();
    },
    elapsed: () => (clock ? shownElapsed(clock) : 0),
    stop() {
      timers.clear(timer);
      timer = null;
    },
  };
}
