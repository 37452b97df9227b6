// The presence settings and the permission list against a live service:
// the playback mode, the idle time and the briefing live; permission
// reports of another platform, cameras, frames and identity results on
// recorded replies (this service has no camera and answers for Linux).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {existsSync} from 'node:fs';
import {livePage, menuField, reread, until} from './harness.mjs';

const live = livePage();
const page = () => live.h.page;
const settings = async () => (await live.h.call('get_snapshot')).value.settings;
const shoot = (name) => (process.env.TOVU_PAGE_SCREENSHOTS
  ? page().screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/${name}.png`}) : null);
const toast = (text) => page().locator('.feedback-toast', {hasText: text}).waitFor();
const open = async (section) => {
  await reread(live.h);
  await page().locator('.nav-link[data-page="history"]').click();
  await page().locator('.nav-link[data-page="settings"]').click();
  await page().locator(`.settings-nav-entry[data-section="${section}"]`).click();
};
// Recorded replies by command over the live ones; `snapshot` lays a patch
// over the live snapshot.
const record = ({snapshot, ...answers}) => live.h.answerWith((cmd, args, reply) => {
  if (cmd === 'get_snapshot' && snapshot && reply.ok) return {...reply, value: {...reply.value, ...snapshot(reply.value)}};
  if (cmd in answers) return answers[cmd](args, reply);
  return reply;
});
const ok = (value) => () => ({ok: true, value});
// A permission check the page runs now (or within 2 s): the window gains focus.
const recheck = async () => {
  const from = live.h.calls.length;
  await page().evaluate(() => window.dispatchEvent(new Event('focus')));
  await until(() => live.h.calls.slice(from).some((c) => c.cmd === 'get_permissions' && c.reply), 400);
  await page().evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
};
const macos = (value) => ({capabilities: {...value.capabilities, platform: 'macos'}});

test('the playback mode, the idle time and the daily briefing save their keys', async () => {
  await open('presence');
  const section = page().locator('.presence-settings-section');
  await section.waitFor();
  await shoot('zh-settings-presence');
  const mode = section.getByRole('radiogroup', {name: '播报模式'});
  // This service offers no camera assistance.
  assert.deepEqual(await mode.getByRole('radio').allInnerTexts(), ['键鼠活动 · 自动播报', '手动播报']);
  await mode.getByRole('radio', {name: '手动播报'}).click();
  await until(async () => (await settings()).presence_enabled === false);
  // The saved mode reaches the page a moment after the store.
  await until(async () => (await section.getByLabel('空闲多久后视为离开（秒）', {exact: true}).count()) === 0);
  await mode.getByRole('radio', {name: '键鼠活动 · 自动播报'}).click();
  await until(async () => (await settings()).presence_enabled === true);
  assert.equal((await settings()).camera_assist_enabled, false);

  const idle = section.getByLabel('空闲多久后视为离开（秒）', {exact: true});
  for (const refused of ['14', '3601', '30.5']) {
    await idle.fill(refused);
    assert.equal(await idle.inputValue(), refused);
  }
  await idle.fill('15');
  await until(async () => (await settings()).idle_seconds === 15);
  await idle.fill('3600');
  await until(async () => (await settings()).idle_seconds === 3600);
  const updates = live.h.calls.filter((c) => c.cmd === 'update_settings' && 'idle_seconds' in c.args.patch);
  assert.deepEqual(updates.map((c) => c.args.patch.idle_seconds), [15, 3600]);

  const was = (await settings()).morning_briefing_enabled;
  await section.getByRole('switch', {name: '每日简报'}).click();
  await until(async () => (await settings()).morning_briefing_enabled === !was);
});

test('on Linux the permission sheet lists the camera only, with the live report', async () => {
  await open('privacy');
  await page().getByRole('button', {name: '系统权限'}).click();
  const sheet = page().locator('dialog.info-sheet[open]');
  await sheet.locator('.permission-row').first().waitFor();
  assert.deepEqual(await sheet.locator('.permission-row').evaluateAll((rows) => rows.map((r) => r.dataset.permission)),
    ['camera']);
  // The live report: without a capture node there is no camera to grant.
  if (existsSync('/dev/video0')) await sheet.getByLabel('摄像头已授权').waitFor();
  else await sheet.locator('.permission-row[data-permission="camera"][data-status="unavailable"]').waitFor();
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
});

test('recorded macOS reports: granted, denied and restricted rows, actions and the read failure', async () => {
  const report = {camera: 'denied', accessibility: false, input_monitoring: true, full_disk_access: 'denied',
    full_disk_detail: 'Protected files unreadable'};
  record({snapshot: macos, get_permissions: () => ({ok: true, value: report}), presence_action: ok({outcome: 'requested'})});
  await open('privacy');
  await recheck();
  await page().getByRole('button', {name: '系统权限'}).click();
  const sheet = page().locator('dialog.info-sheet[open]');
  const row = (key) => sheet.locator(`.permission-row[data-permission="${key}"]`);
  await until(async () => (await sheet.locator('.permission-row').count()) === 4);
  await shoot('zh-settings-permissions');
  assert.equal(await row('camera').locator('[data-badge]').innerText(), '未授权');
  assert.equal(await row('full_disk_access').locator('[data-badge]').innerText(), '后台访问受限');
  await row('full_disk_access').getByText('当前后台服务无法访问受保护文件。', {exact: false}).waitFor();
  await row('input_monitoring').getByLabel('输入监控已授权').waitFor();
  // A denied camera opens the settings; accessibility asks, then opens its settings.
  await row('camera').getByRole('button', {name: '打开摄像头设置'}).waitFor();
  const from = live.h.calls.length;
  await row('accessibility').getByRole('button', {name: '授权辅助功能'}).click();
  await until(() => live.h.calls.slice(from).some((c) => c.cmd === 'get_permissions' && c.reply));
  assert.deepEqual(live.h.calls.slice(from).filter((c) => c.cmd === 'presence_action').map((c) => c.args.action),
    ['request_accessibility', 'open_accessibility_settings']);

  // Restricted: the badge, the button and the detail through the text table.
  report.camera = 'restricted';
  report.full_disk_access = 'unavailable';
  await recheck();
  await until(async () => (await row('camera').locator('[data-badge]').innerText()) === '系统限制');
  await row('camera').getByRole('button', {name: '打开摄像头设置'}).waitFor();
  assert.equal(await row('full_disk_access').locator('[data-badge]').innerText(), '当前无法核验');
  assert.equal(await row('full_disk_access').getByRole('button', {name: '打开完全磁盘访问设置'}).isDisabled(), true);
  await row('full_disk_access').getByText('Protected files unreadable').waitFor();

  Object.assign(report, {camera: 'authorized', accessibility: true, input_monitoring: true, full_disk_access: 'authorized'});
  await recheck();
  await until(async () => (await sheet.locator('.permission-granted').count()) === 4);
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();

  record({snapshot: macos, get_permissions: () => ({ok: false, error: 'bridge offline'})});
  await recheck();
  await page().getByRole('alert').filter({hasText: '无法读取系统授权状态：bridge offline'}).waitFor();
  live.h.answerWith(null);
  await recheck();
  await until(async () => (await page().locator('.permission-error').count()) === 0);
});

const JPEG = 'data:image/jpeg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAEBAQ==';
const cameraOn = (presence = {}) => (value) => ({
  capabilities: {...value.capabilities, platform: 'macos', camera_assist: true},
  settings: {...value.settings, presence_enabled: true, camera_assist_enabled: true, camera_device_id: 'cam-gone'},
  presence: {...value.presence, camera_permission: 'authorized', ...presence},
});

test('recorded cameras and frames: a valid image, an image of another type, a stalled stream', async () => {
  let frames = [];
  const stopped = [];
  record({
    snapshot: cameraOn(),
    get_permissions: ok({camera: 'authorized', accessibility: true, input_monitoring: true, full_disk_access: 'authorized'}),
    get_camera_devices: ok([{id: 'cam-1', name: 'Desk Camera', is_default: true}, {id: 'cam-2', name: 'USB', is_default: false}]),
    start_camera_preview: ok({session_id: 'preview-1', device_name: 'Desk Camera'}),
    get_camera_frame: () => ({ok: true, value: frames.length > 1 ? frames.shift() : frames[0]}),
    stop_camera_preview: (args) => { stopped.push(args.session_id); return {ok: true, value: null}; },
  });
  await open('presence');
  // The recorded report, not the live one (this machine has no capture node).
  await recheck();
  const panel = page().locator('.camera-panel');
  await panel.waitFor();
  const device = menuField(panel, '摄像头设备');
  await until(async () => (await device.options()).length === 4);
  assert.deepEqual((await device.options()).map((o) => o.label),
    ['跟随系统默认摄像头', 'Desk Camera（系统默认）', 'USB', '已选摄像头（当前未连接）']);
  assert.equal(await device.value(), 'cam-gone');

  frames = [{active: true, image: JPEG, sequence: 1, error: null}];
  await panel.getByRole('button', {name: '测试摄像头'}).click();
  await panel.locator('img.camera-image').waitFor();
  assert.equal(await panel.locator('img.camera-image').getAttribute('src'), JPEG);
  await panel.locator('.camera-live', {hasText: 'Desk Camera'}).waitFor();
  await shoot('zh-settings-presence-camera');
  frames = [{active: true, image: 'data:image/gif;base64,R0lGODlhAQABAAAAACw=', sequence: 2, error: null}];
  await panel.locator('.camera-error', {hasText: '摄像头返回了无效画面'}).waitFor();
  assert.equal(await panel.locator('img.camera-image').count(), 0);
  await until(() => stopped.includes('preview-1'));

  // The same sequence for more than 5 s.
  frames = [{active: true, image: JPEG, sequence: 7, error: null}];
  await panel.getByRole('button', {name: '测试摄像头'}).click();
  await panel.locator('img.camera-image').waitFor();
  await panel.locator('.camera-error', {hasText: '未收到新的摄像头画面，请检查设备是否被占用或断开。'}).waitFor({timeout: 9000});
  assert.equal(stopped.length, 2);

  // A frame that reports its end.
  frames = [{active: false, image: null, sequence: 0, error: null}];
  await panel.getByRole('button', {name: '测试摄像头'}).click();
  await panel.locator('.camera-error', {hasText: '摄像头预览已停止'}).waitFor();
  live.h.answerWith(null);
});

test('recorded identity results: outcomes, a verification not applied and five samples', async () => {
  let result = {outcome: 'no_face', detail: '未检测到人脸'};
  const presence = {enrolled: false, identity_samples: 0};
  record({
    snapshot: cameraOn(presence),
    get_permissions: ok({camera: 'authorized', accessibility: true, input_monitoring: true, full_disk_access: 'authorized'}),
    get_camera_devices: ok([]),
    presence_action: () => ({ok: true, value: result}),
  });
  await open('presence');
  const section = page().locator('.presence-settings-section');
  await section.locator('.camera-empty', {hasText: '未发现摄像头，请连接设备后刷新。'}).waitFor();
  assert.equal(await section.getByRole('button', {name: '测试摄像头'}).isDisabled(), true);
  await section.getByText('尚未录入身份').waitFor();
  await section.getByRole('button', {name: '录入本人身份'}).click();
  await page().locator('.feedback-toast[data-error="true"]', {hasText: '未检测到人脸'}).waitFor();

  result = {outcome: 'enrolled', detail: ''};
  await section.getByRole('button', {name: '录入本人身份'}).click();
  await toast('本人身份已成功录入');
  Object.assign(presence, {enrolled: true, identity_samples: 2});
  await reread(live.h);
  await section.getByText('已录入本人身份 · 2 组角度').waitFor();

  result = {outcome: 'owner', applied: false};
  await section.getByRole('button', {name: '立即核验'}).click();
  await toast('身份匹配；在场状态已变化，请重新核验。');
  result = {outcome: 'owner', applied: true};
  await section.getByRole('button', {name: '立即核验'}).click();
  await toast('本人身份核验通过');
  result = {outcome: 'updated'};
  await section.getByRole('button', {name: '补充当前角度'}).click();
  await toast('当前角度样本已补充');
  const actions = live.h.calls.filter((c) => c.cmd === 'presence_action').map((c) => c.args.action);
  assert.deepEqual(actions.slice(-5), ['enroll', 'enroll', 'verify', 'verify', 'enroll_add']);

  presence.identity_samples = 5;
  await reread(live.h);
  await section.getByText('已录入本人身份 · 5 组角度').waitFor();
  assert.equal(await section.getByRole('button', {name: '补充当前角度'}).isDisabled(), true);

  // Removing asks first, then forgets.
  result = null;
  await section.getByRole('button', {name: '移除身份'}).click();
  await page().getByRole('alertdialog', {name: '移除本人身份？'}).getByRole('button', {name: '移除身份'}).click();
  await until(() => live.h.calls.some((c) => c.cmd === 'presence_action' && c.args.action === 'forget'));

  Object.assign(presence, {identity_storage_error: 'keychain locked'});
  await reread(live.h);
  await section.getByText('身份档案暂不可读').waitFor();
  await section.getByText('需要恢复身份档案访问').waitFor();
  assert.equal(await section.getByRole('button', {name: '立即核验'}).isDisabled(), true);
  await section.getByRole('button', {name: '恢复身份档案访问'}).waitFor();
  live.h.answerWith(null);
});
