// desktopApi: each method calls its command with its exact arguments; the
// preview answers its fallbacks or refuses; the detail and validation rules.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {desktopApi} from '../../src/bridge.js';

const REFUSAL = '当前为界面预览。请在 TOVU 桌面应用中执行此操作。';

// A shell whose invoke records the call and answers `answer(name, args)`.
function withShell(answer = () => null) {
  const calls = [];
  globalThis.window = {__TOVU_SHELL__: {
    platform: 'linux',
    invoke: (name, args) => { calls.push([name, args]); return Promise.resolve(answer(name, args)); },
    listen: (event, handler) => { calls.push(['listen', event]); handler({payload: {resource: 'jobs'}}); return () => {}; },
  }};
  return calls;
}
const withoutShell = () => { globalThis.window = {}; };
const methodName = (method) => /\.(\w+)\(/.exec(method.toString())[1];

const CASES = [
  [(api) => api.settings({theme: 'dark'}), 'update_settings', {patch: {theme: 'dark'}}],
  [(api) => api.settings({theme: 'dark'}, 7), 'update_settings', {patch: {theme: 'dark'}, expected_revision: 7}],
  [(api) => api.clearOverride('TOVU_X', 3), 'clear_environment_override', {variable: 'TOVU_X', expected_revision: 3}],
  [(api) => api.adoptTheme('dark', 4), 'adopt_legacy_theme', {theme: 'dark', expected_revision: 4}],
  [(api) => api.setDockVisibility(false), 'set_dock_preference', {show_in_dock: false}],
  [(api) => api.setMuted(false), 'set_muted', {muted: false}],
  [(api) => api.checkAndSpeak(), 'check_and_speak', {}],
  [(api) => api.reportFailure('presence:enroll'), 'report_operation_failure', {operation: 'presence', category: 'unknown'}],
  [(api) => api.secret('minimax', 'k'), 'save_secret_revision', {name: 'minimax', value: 'k', revision: 0}],
  [(api) => api.secret('minimax', 'k', 2, 'https://a'), 'save_secret_revision',
    {name: 'minimax', value: 'k', revision: 2, expected_origin: 'https://a'}],
  [(api) => api.removeSecret('summary'), 'remove_secret_revision', {name: 'summary', revision: 0}],
  [(api) => api.authorizeSecret('summary'), 'authorize_secret', {name: 'summary'}],
  [(api) => api.migrateCredentials(), 'migrate_legacy_credentials', {}],
  [(api) => api.permissions(), 'get_permissions', {}],
  [(api) => api.presence('verify'), 'presence_action', {action: 'verify'}],
  [(api) => api.verifyIdentity('enroll'), 'presence_action', {action: 'enroll'}],
  [(api) => api.cameraDevices(), 'get_camera_devices', {}],
  [(api) => api.startCamera(), 'start_camera_preview', {}],
  [(api) => api.cameraFrame('s1'), 'get_camera_frame', {session_id: 's1'}],
  [(api) => api.stopCamera('s1'), 'stop_camera_preview', {session_id: 's1'}],
  [(api) => api.configureHistoryPassword('pw'), 'configure_history_password', {password: 'pw'}],
  [(api) => api.unlockHistory('pw'), 'unlock_history', {password: 'pw'}],
  [(api) => api.unlockHistoryFace(), 'unlock_history_face', {}],
  [(api) => api.lockHistory(), 'lock_history', {}],
  [(api) => api.clearHistory(), 'clear_history', {}],
  [(api) => api.speak('你好'), 'submit_speech', {text: '你好'}],
  [(api) => api.sample('你好'), 'submit_sample', {text: '你好'}],
  [(api) => api.job('j', 'play'), 'job_action', {id: 'j', action: 'play'}],
  [(api) => api.player('skip'), 'player_action', {action: 'skip'}],
  [(api) => api.voices(), 'get_available_voices', {}],
  [(api) => api.voices(true), 'get_available_voices', {refresh: true}],
  [(api) => api.outputDevices(), 'get_output_devices', {}],
  [(api) => api.test('minimax'), 'test_connection', {kind: 'minimax', source_id: null}],
  [(api) => api.test('mail', 's'), 'test_connection', {kind: 'mail', source_id: 's'}],
  [(api) => api.pasteIntoKeyField(), 'paste_into_key_field', {}],
  [(api) => api.openExternalLink('https://x'), 'open_external_link', {url: 'https://x'}],
  [(api) => api.openMinimaxConsole(), 'open_minimax_console', {}],
  [(api) => api.openLogs(), 'open_logs_folder', {}],
  [(api) => api.openConfig(), 'open_config_folder', {}],
  [(api) => api.chooseScript(), 'choose_script', {}],
  [(api) => api.createSource('Mail', 'mail'), 'create_source', {name: 'Mail', kind: 'mail'}],
  [(api) => api.saveSource({id: 's'}), 'save_source', {source: {id: 's'}}],
  [(api) => api.sourceToken('s'), 'get_source_token', {id: 's'}],
  [(api) => api.rotateToken('s', 2), 'rotate_source_token', {id: 's', revision: 2}],
  [(api) => api.deleteSource('s', 2), 'delete_source', {id: 's', revision: 2}],
  [(api) => api.recheckSms(), 'recheck_sms', {}],
  [(api) => api.saveSmsTopics('s', ['a'], 1), 'save_sms_topics', {source_id: 's', topics: ['a'], revision: 1}],
  [(api) => api.notificationApps(), 'get_notification_apps', {}],
  [(api) => api.saveNotificationApps(['a.b'], 's', 1, {x: 1}), 'save_notification_apps',
    {bundle_ids: ['a.b'], source_id: 's', revision: 1, options: {x: 1}}],
  [(api) => api.recheckNotifications(), 'recheck_notifications', {}],
  [(api) => api.mailSetup({a: 1}, 'pw', true), 'mail_setup', {draft: {a: 1}, password: 'pw', save: true}],
  [(api) => api.mailReviews(), 'get_mail_reviews', {}],
  [(api) => api.mailReviewItems('r'), 'get_mail_review_items', {id: 'r', before: null, category: null}],
  [(api) => api.planMailReview('s', 1, 2), 'plan_mail_review', {source_id: 's', from: 1, through: 2}],
  [(api) => api.startMailReview('r'), 'start_mail_review', {id: 'r'}],
  [(api) => api.cancelMailReview('r'), 'cancel_mail_review', {id: 'r'}],
  [(api) => api.enqueueMailReviewSummary('r'), 'enqueue_mail_review_summary', {id: 'r'}],
  [(api) => api.replayMailReviewSummary('r', 'q'), 'replay_mail_review_summary', {id: 'r', request_id: 'q'}],
  [(api) => api.reuseMailReviewResults('r'), 'reuse_mail_review_results', {id: 'r'}],
  [(api) => api.mailReviewBody('r', 9), 'get_mail_review_body', {id: 'r', uid: 9}],
  [(api) => api.mailOriginal('j', 'e'), 'get_mail_original', {job_id: 'j', event_id: 'e'}],
  [(api) => api.recoverMailSummary('j', 'e'), 'recover_mail_summary', {job_id: 'j', event_id: 'e'}],
  [(api) => api.summaryEvidence('j', 'e'), 'get_summary_evidence', {id: 'j', event_id: 'e'}],
  [(api) => api.messages({limit: 5}), 'get_messages', {query: {limit: 5}}],
  [(api) => api.messageDetail('m'), 'get_message_detail', {id: 'm'}],
  [(api) => api.messageEvents('m', 0, 1), 'get_message_events', {id: 'm', offset: 0, revision: 1}],
  [(api) => api.messageText('m', 10, 1), 'get_message_text', {id: 'm', offset: 10, revision: 1}],
  [(api) => api.prepareReading('m'), 'prepare_reading_points', {id: 'm', retry: false}],
  [(api) => api.retryTranslation('m'), 'retry_full_translation', {id: 'm'}],
  [(api) => api.reminders(), 'get_reminders', {offset: 0, limit: 50}],
  [(api) => api.createReminder('x', 5), 'create_reminder', {text: 'x', at: 5}],
  [(api) => api.reminderPlans(), 'get_reminder_plans', {}],
  [(api) => api.draftReminders('x', null, 'Asia/Shanghai', 'b'), 'preview_reminders_from_text',
    {text: 'x', clarification: null, timezone: 'Asia/Shanghai', batch_id: 'b'}],
  [(api) => api.previewReminderBatch({a: 1}), 'preview_reminder_batch', {batch: {a: 1}}],
  [(api) => api.createReminderBatch({a: 1}), 'create_reminder_batch', {batch: {a: 1}}],
  [(api) => api.updateReminderPlan('p', {a: 1}, 3), 'update_reminder_plan', {id: 'p', plan: {a: 1}, revision: 3}],
  [(api) => api.reminderPlanAction('p', 'pause'), 'reminder_plan_action', {id: 'p', action: 'pause'}],
  [(api) => api.automation({id: 'a'}), 'save_automation', {rule: {id: 'a'}}],
  [(api) => api.deleteAutomation('a', 1), 'delete_automation', {id: 'a', revision: 1}],
  [(api) => api.automationRun('r'), 'get_automation_run', {id: 'r'}],
  [(api) => api.automationRuns(), 'get_automation_runs', {cursor: null}],
  [(api) => api.manageMcp({add: 1}), 'manage_mcp', {change: {add: 1}}],
  [(api) => api.manageHook({h: 1}), 'manage_mcp', {hook: {h: 1}}],
  [(api) => api.agent({c: 1}), 'agent_control', {change: {c: 1}}],
];

test('each method calls its command with exactly its arguments', async () => {
  const calls = withShell();
  for (const [method, name, args] of CASES) {
    calls.length = 0;
    await method(desktopApi);
    assert.deepEqual(calls, [[name, args]], method.toString());
  }
});

test('every command the page calls is a command of the GUI', () => {
  const table = readFileSync(new URL('../../../src/app/commands/table.cpp', import.meta.url), 'utf8');
  const known = new Set([...table.matchAll(/^\s+\w+\("([a-z_]+)"/gm)].map((m) => m[1]));
  assert.equal(known.size, 81);
  const unknown = CASES.map(([, name]) => name).filter((name) => !known.has(name));
  assert.deepEqual(unknown, []);
  // Every method is in the table above (the snapshot and listeners below).
  const tested = new Set([...CASES.map(([method]) => methodName(method)), 'snapshot', 'onChanged', 'onQuitFailed']);
  assert.deepEqual(Object.keys(desktopApi).filter((name) => !tested.has(name)), []);
});

test('items without their detail lose text and events; a validation error fails', async () => {
  const partial = {id: 'a', detail_loaded: false, original_text: 'secret', event_ids: ['e']};
  const full = {id: 'b', detail_loaded: true, original_text: 'kept', event_ids: ['f']};
  withShell((name) => {
    if (name === 'get_snapshot') return {jobs: [partial, full]};
    if (name === 'get_messages') return {items: [partial, full], next: null};
    if (name === 'preview_reminders_from_text') return {validation_error: '请选择未来一年内的提醒时间'};
    if (name === 'preview_reminder_batch') return {validation_error: '', items: []};
    return null;
  });
  const stripped = {...partial, original_text: '', event_ids: []};
  assert.deepEqual((await desktopApi.snapshot()).jobs, [stripped, full]);
  assert.deepEqual((await desktopApi.messages({})).items, [stripped, full]);
  await assert.rejects(desktopApi.draftReminders('x', null, 'UTC', 'b'), (e) => e === '请选择未来一年内的提醒时间');
  const payloads = [];
  desktopApi.onChanged((payload) => payloads.push(payload));
  assert.deepEqual(payloads, [{resource: 'jobs'}]);
  assert.deepEqual(await desktopApi.previewReminderBatch({}), {validation_error: '', items: []});
});

test('outside the shell reads answer the preview and everything else refuses', async () => {
  withoutShell();
  assert.equal((await desktopApi.snapshot()).presence.reason, '浏览器预览不连接本机服务');
  assert.deepEqual(await desktopApi.outputDevices(), []);
  assert.deepEqual(await desktopApi.mailReviews(), []);
  assert.deepEqual(await desktopApi.mailReviewItems('r'), {items: [], next: null});
  assert.deepEqual(await desktopApi.automationRuns(), {items: [], next_cursor: null});
  const fallbacks = new Set(['outputDevices', 'mailReviews', 'mailReviewItems', 'automationRuns']);
  for (const [method] of CASES) {
    const name = methodName(method);
    if (fallbacks.has(name)) continue;
    await assert.rejects(method(desktopApi), (e) => e === REFUSAL, name);
  }
  let heard = false;
  const stop = desktopApi.onChanged(() => { heard = true; });
  assert.equal(typeof stop, 'function');
  stop();
  assert.equal(heard, false);
});
