// desktopApi: the page's only way to the service, through the shell's
// bridge `window.__TOVU_SHELL__`. Without the shell (a plain browser) the
// page is a preview: reads answer the preview data and every other call
// fails with the preview text.
import {previewSnapshot} from './preview.js';

const PREVIEW_REFUSAL = '当前为界面预览。请在 TOVU 桌面应用中执行此操作。';

const shell = () => (typeof window !== 'undefined' ? window.__TOVU_SHELL__ : undefined);
export const inShell = () => Boolean(shell());
export const shellPlatform = () => shell()?.platform ?? null;

// Calls `name`; outside the shell answers `fallback()` when there is one.
function call(name, args, fallback) {
  const bridge = shell();
  if (!bridge) return fallback ? Promise.resolve(fallback()) : Promise.reject(PREVIEW_REFUSAL);
  return bridge.invoke(name, args ?? {});
}

// Keys given only when the caller gave a value.
function given(args) {
  return Object.fromEntries(Object.entries(args).filter(([, value]) => value !== undefined));
}

// An item whose detail is not loaded is kept without its text and events.
const withoutUnloadedDetail = (item) =>
  (item && item.detail_loaded === false ? {...item, original_text: '', event_ids: []} : item);

function detailRule(holder, key) {
  if (holder && Array.isArray(holder[key])) holder[key] = holder[key].map(withoutUnloadedDetail);
  return holder;
}

// Reminder drafts the service could not accept fail with its reason.
function validated(result) {
  if (result && typeof result.validation_error === 'string' && result.validation_error !== '') {
    throw result.validation_error;
  }
  return result;
}

function listen(event, handler) {
  const bridge = shell();
  if (!bridge) return () => {};
  return bridge.listen(event, ({payload}) => handler(payload));
}

export const desktopApi = {
  // Snapshot and settings
  snapshot: () => call('get_snapshot', {}, previewSnapshot).then((s) => detailRule(s, 'jobs')),
  settings: (patch, expectedRevision) => call('update_settings', given({patch, expected_revision: expectedRevision})),
  clearOverride: (variable, expectedRevision) =>
    call('clear_environment_override', {variable, expected_revision: expectedRevision}),
  adoptTheme: (theme, expectedRevision) => call('adopt_legacy_theme', {theme, expected_revision: expectedRevision}),
  setDockVisibility: (show) => call('set_dock_preference', {show_in_dock: show}),
  setMuted: (muted) => call('set_muted', {muted}),
  checkAndSpeak: () => call('check_and_speak'),
  // The error text itself never leaves the page.
  reportFailure: (key) => call('report_operation_failure', {operation: String(key).split(':')[0], category: 'unknown'}),
  // Secrets
  secret: (name, value, revision = 0, expectedOrigin) =>
    call('save_secret_revision', given({name, value, revision, expected_origin: expectedOrigin})),
  removeSecret: (name, revision = 0, expectedOrigin) =>
    call('remove_secret_revision', given({name, revision, expected_origin: expectedOrigin})),
  authorizeSecret: (name) => call('authorize_secret', {name}),
  migrateCredentials: () => call('migrate_legacy_credentials'),
  // Presence, permissions and camera
  permissions: () => call('get_permissions'),
  presence: (action) => call('presence_action', {action}),
  verifyIdentity: (action) => call('presence_action', {action}),
  cameraDevices: () => call('get_camera_devices'),
  startCamera: () => call('start_camera_preview'),
  cameraFrame: (sessionId) => call('get_camera_frame', {session_id: sessionId}),
  stopCamera: (sessionId) => call('stop_camera_preview', {session_id: sessionId}),
  // History lock
  configureHistoryPassword: (password) => call('configure_history_password', {password}),
  unlockHistory: (password) => call('unlock_history', {password}),
  unlockHistoryFace: () => call('unlock_history_face'),
  lockHistory: () => call('lock_history'),
  clearHistory: () => call('clear_history'),
  // Speech and playback
  speak: (text) => call('submit_speech', {text}),
  sample: (text) => call('submit_sample', {text}),
  job: (id, action) => call('job_action', {id, action}),
  player: (action) => call('player_action', {action}),
  voices: (refresh = false) => call('get_available_voices', refresh ? {refresh: true} : {}),
  outputDevices: () => call('get_output_devices', {}, () => []),
  test: (kind, sourceId = null) => call('test_connection', {kind, source_id: sourceId}),
  // Local desktop work
  pasteIntoKeyField: () => call('paste_into_key_field'),
  openExternalLink: (url) => call('open_external_link', {url}),
  openMinimaxConsole: () => call('open_minimax_console'),
  openLogs: () => call('open_logs_folder'),
  openConfig: () => call('open_config_folder'),
  chooseScript: () => call('choose_script'),
  // Sources and tokens
  createSource: (name, kind) => call('create_source', {name, kind}),
  saveSource: (source) => call('save_source', {source}),
  sourceToken: (id) => call('get_source_token', {id}),
  rotateToken: (id, revision) => call('rotate_source_token', {id, revision}),
  deleteSource: (id, revision) => call('delete_source', {id, revision}),
  recheckSms: () => call('recheck_sms'),
  saveSmsTopics: (sourceId, topics, revision) => call('save_sms_topics', {source_id: sourceId, topics, revision}),
  notificationApps: () => call('get_notification_apps'),
  saveNotificationApps: (bundleIds, sourceId, revision, options) =>
    call('save_notification_apps', {bundle_ids: bundleIds, source_id: sourceId, revision, options}),
  recheckNotifications: () => call('recheck_notifications'),
  // Mail setup and review
  mailSetup: (draft, password, save) => call('mail_setup', {draft, password, save}),
  mailReviews: () => call('get_mail_reviews', {}, () => []),
  mailReviewItems: (id, before = null, category = null) =>
    call('get_mail_review_items', {id, before, category}, () => ({items: [], next: null})),
  planMailReview: (sourceId, from, through) => call('plan_mail_review', {source_id: sourceId, from, through}),
  startMailReview: (id) => call('start_mail_review', {id}),
  cancelMailReview: (id) => call('cancel_mail_review', {id}),
  enqueueMailReviewSummary: (id) => call('enqueue_mail_review_summary', {id}),
  replayMailReviewSummary: (id, requestId) => call('replay_mail_review_summary', {id, request_id: requestId}),
  reuseMailReviewResults: (id) => call('reuse_mail_review_results', {id}),
  mailReviewBody: (id, uid) => call('get_mail_review_body', {id, uid}),
  mailOriginal: (jobId, eventId) => call('get_mail_original', {job_id: jobId, event_id: eventId}),
  recoverMailSummary: (jobId, eventId) => call('recover_mail_summary', {job_id: jobId, event_id: eventId}),
  summaryEvidence: (id, eventId) => call('get_summary_evidence', {id, event_id: eventId}),
  // Messages
  messages: (query) => call('get_messages', {query}).then((page) => detailRule(page, 'items')),
  messageDetail: (id) => call('get_message_detail', {id}),
  messageEvents: (id, offset, revision) => call('get_message_events', {id, offset, revision}),
  messageText: (id, offset, revision) => call('get_message_text', {id, offset, revision}),
  prepareReading: (id, retry = false) => call('prepare_reading_points', {id, retry}),
  retryTranslation: (id) => call('retry_full_translation', {id}),
  // Reminders
  reminders: (offset = 0, limit = 50) => call('get_reminders', {offset, limit}),
  createReminder: (text, at) => call('create_reminder', {text, at}),
  reminderPlans: () => call('get_reminder_plans'),
  draftReminders: (text, clarification, timezone, batchId) =>
    call('preview_reminders_from_text', {text, clarification, timezone, batch_id: batchId}).then(validated),
  previewReminderBatch: (batch) => call('preview_reminder_batch', {batch}).then(validated),
  createReminderBatch: (batch) => call('create_reminder_batch', {batch}),
  updateReminderPlan: (id, plan, revision) => call('update_reminder_plan', {id, plan, revision}).then(validated),
  reminderPlanAction: (id, action) => call('reminder_plan_action', {id, action}),
  // Automations
  automation: (rule) => call('save_automation', {rule}),
  deleteAutomation: (id, revision) => call('delete_automation', {id, revision}),
  automationRun: (id) => call('get_automation_run', {id}),
  automationRuns: (cursor = null) =>
    call('get_automation_runs', {cursor}, () => ({items: previewSnapshot().automation_runs, next_cursor: null})),
  // Agents
  manageMcp: (change) => call('manage_mcp', {change}),
  manageHook: (hook) => call('manage_mcp', {hook}),
  agent: (change) => call('agent_control', {change}),
  // Page events
  onChanged: (handler) => listen('tovu:changed', handler),
  onQuitFailed: (handler) => listen('tovu:quit-failed', handler),
};
