// The snapshot the page shows before the first refresh, and as the whole
// state in a plain browser; what stays of a snapshot under the history
// lock; and the ageing of a snapshot as it is stored.
const SECRETS = ['minimax', 'tts_openai', 'summary', 'summary_fallback', 'calendar_ics'];
const MINIMAX_CN_URL = 'https://api.minimaxi.com/v1/t2a_v2';
const OPENAI_BASE_URL = 'https://api.openai.com/v1';

export function previewSnapshot() {
  return {
    history_lock: {enabled: false, locked: false},
    refresh: {running: false, results: []},
    sources: [], jobs: [], events: [], automations: [], automation_runs: [],
    playback: {job_id: null, status: 'idle', elapsed_ms: 0, duration_ms: null},
    calendar_ics_host: null,
    secret_status: Object.fromEntries(SECRETS.map((name) => [name, false])),
    secret_origins: Object.fromEntries(SECRETS.map((name) => [name, 'missing'])),
    presence: {
      state: 'unknown', identity_valid: false, identity_expires_at: null, last_verified_at: null,
      reason: '浏览器预览不连接本机服务', locked: false, idle_seconds: 0, camera_permission: 'unknown',
      camera_busy: false, accessibility: false, input_monitoring: false, enrolled: false,
    },
    diagnostics: {api_running: false, api_error: null, notification_access: [], mail: [], env_loaded: false, env_path: null},
    capabilities: {},
    settings: {
      output_language: 'zh', theme: 'system', show_in_dock: true, salutation: '先生',
      agents: {include_project: false, announce_completion: true, mcp_reminders: false, mcp_playback: false,
        mcp_presence: false, rules: []},
      speech: {
        provider: 'minimax', base_url: MINIMAX_CN_URL, model: 'speech-2.8-hd', voice_id: 'Chinese (Mandarin)_Gentleman',
        speed: 1.1, pitch: -1, volume: 1, pronunciation_dict: {tone: ['TOVU/Tovu']},
        profiles: {zh: {voice_id: 'Chinese (Mandarin)_Gentleman', speed: 1.1, pitch: -1},
          en: {voice_id: 'English_Trustworthy_Man', speed: 1, pitch: -1}},
        openai: {base_url: OPENAI_BASE_URL, model: 'gpt-realtime-2.1-mini', reuse_summary_credentials: false,
          instructions: '', profiles: {zh: {voice: 'coral', speed: 1.1}, en: {voice: 'onyx', speed: 1}}},
      },
      summary: {base_url: OPENAI_BASE_URL, model: '', style: 'standard', fallback_enabled: false, fallback_base_url: '',
        fallback_model: '', fallback_reuse_key: true},
      server: {enabled: true, host: '127.0.0.1'},
      notifications_enabled: false, presence_enabled: true, camera_assist_enabled: false, muted: false, muted_until: null,
      shortcuts: {enabled: true, check_and_speak: 'Control+Alt+Shift+O', toggle_mute: 'Control+Alt+Shift+M',
        toggle_pause: 'Control+Alt+Shift+P', skip_current: 'Control+Alt+Shift+Right', replay_last: 'Control+Alt+Shift+Left'},
      paused: false, quiet: false, quiet_schedule_enabled: false, quiet_start: '23:00', quiet_end: '08:00',
      pause_during_meetings: true, pause_during_camera: true, respect_system_focus: false, require_headphones: false,
      calendar_enabled: false, calendar_ics_url: '', calendar_meeting_guard: true, calendar_pre_meeting_minutes: 5,
      morning_briefing_enabled: false, retention_days: 7, merge_window_seconds: 5, idle_seconds: 120,
      identity_ttl_seconds: 300, away_poll_seconds: 60, duck_other_audio: false, caption_mode: 'always',
      output_device: 'default', camera_device_id: 'default', onboarding_completed: false, autostart: false,
    },
  };
}

// What stays of a snapshot while the history lock hides it.
export function lockedView(snapshot) {
  const settings = {...snapshot.settings};
  delete settings.agents;
  const lock = snapshot.history_lock ?? {};
  return {
    ...snapshot,
    agents: [], agent_checks: [], jobs: [], events: [], sources: [], automations: [], automation_runs: [],
    agent_return: null,
    settings,
    history_lock: {...lock, locked: Boolean(lock.enabled || lock.locked)},
    ...(snapshot.counts ? {counts: {unspoken: 0, queued: 0, total: 0}} : {}),
    refresh: {running: false, results: []},
  };
}

// What stays of a snapshot once the service cannot be reached: the locked
// view, without the presence and playback the service last reported (they
// are no longer known).
export function disconnectedView(snapshot) {
  const view = lockedView(snapshot);
  return {
    ...view,
    disconnected: true,
    presence: {...(view.presence ?? {}), state: 'unknown', reason: ''},
    playback: {job_id: null, status: 'idle', elapsed_ms: 0, duration_ms: null},
  };
}

// Expired mute and, unless the service pages its lists, expired failures.
export function aged(snapshot, now = Date.now()) {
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
