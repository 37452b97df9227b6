// The presence rules: permission rows and statuses, the spacing of
// permission checks, camera frames, the playback mode and the idle time.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {allGranted, cameraAuthorized, createCheckSchedule, frameStep, idleAccepted, permissionRows, playbackMode,
  rowAction, statusLabel, testableCamera, validFrameImage} from '../../src/presence/rules.js';

const GRANTED = {camera: 'authorized', accessibility: true, input_monitoring: true, full_disk_access: 'authorized'};

test('permission rows follow the platform and the report', () => {
  assert.deepEqual(permissionRows(null, 'macos').map((r) => [r.key, r.status]), [['camera', 'unknown'],
    ['accessibility', 'unknown'], ['input_monitoring', 'unknown'], ['full_disk_access', 'unknown']]);
  assert.deepEqual(permissionRows(null, null).length, 4);  // an unknown platform shows every row
  for (const platform of ['linux', 'windows']) {
    assert.deepEqual(permissionRows(GRANTED, platform).map((r) => r.key), ['camera'], platform);
  }
  const report = {camera: 'denied', accessibility: false, input_monitoring: true, full_disk_access: 'restricted'};
  assert.deepEqual(permissionRows(report, 'macos').map((r) => [r.status, rowAction(r)]), [
    ['denied', 'open_camera_settings'], ['denied', 'request_accessibility'],
    ['authorized', 'request_input_monitoring'], ['restricted', 'open_full_disk_settings']]);
  const cases = [['not_determined', 'request_camera'], ['restricted', 'open_camera_settings'], ['unknown', 'request_camera']];
  for (const [camera, action] of cases) {
    assert.equal(rowAction(permissionRows({...GRANTED, camera}, 'macos')[0]), action, camera);
  }
  assert.deepEqual(['authorized', 'denied', 'restricted', 'not_determined', 'unknown', 'unavailable', 'odd'].map(statusLabel),
    ['已授权', '未授权', '系统限制', '未授权', '待核验', '当前无法核验', '待核验']);
  assert.equal(allGranted(GRANTED), true);
  for (const key of Object.keys(GRANTED)) {
    assert.equal(allGranted({...GRANTED, [key]: key.endsWith('access') || key === 'camera' ? 'denied' : false}), false, key);
  }
  assert.equal(allGranted(null), false);
});

test('a Windows camera the system has not refused is ready to test and counts as authorized', () => {
  const cases = [
    // status, platform, testable, authorized
    ['not_determined', 'windows', true, true], ['unknown', 'windows', true, true], ['denied', 'windows', false, false],
    ['restricted', 'windows', false, false], ['unavailable', 'windows', false, false], ['authorized', 'macos', false, true],
    ['not_determined', 'macos', false, false], ['unknown', 'linux', false, false],
  ];
  for (const [status, platform, testable, authorized] of cases) {
    const [row] = permissionRows({...GRANTED, camera: status}, platform);
    assert.equal(testableCamera(row, platform), testable, `${status} ${platform}`);
    assert.equal(cameraAuthorized({camera: status}, null, platform), authorized, `${status} ${platform}`);
  }
  // Without a report the presence record's permission counts.
  assert.equal(cameraAuthorized(null, {camera_permission: 'authorized'}, 'macos'), true);
  assert.equal(cameraAuthorized(null, {camera_permission: 'denied'}, 'macos'), false);
});

// A clock and timers under the test's hand.
function manual() {
  let now = 0;
  const timers = new Map();
  let next = 1;
  return {
    now: () => now,
    setTimer: (fn, ms) => { timers.set(next, {fn, at: now + ms}); return next++; },
    clearTimer: (id) => timers.delete(id),
    timers,
    advance(ms) {
      now += ms;
      for (const [id, timer] of [...timers]) if (timer.at <= now) { timers.delete(id); timer.fn(); }
    },
  };
}

test('checks within 2 s of the last start are put off to one timer; a forced check cancels it', async () => {
  const clock = manual();
  let reads = 0;
  const check = createCheckSchedule(async () => { reads += 1; return reads > 1; }, clock);
  assert.equal(await check(false), false);
  clock.advance(500);
  assert.equal(await check(false), false);  // the last result, no read
  clock.advance(500);
  await check(false);
  assert.equal(reads, 1);
  assert.equal(clock.timers.size, 1);
  clock.advance(1000);  // 2 s after the first start
  await new Promise((resolve) => setImmediate(resolve));
  assert.equal(reads, 2);
  assert.equal(clock.timers.size, 0);
  clock.advance(100);
  await check(false);
  assert.equal(clock.timers.size, 1);
  assert.equal(await check(true), true);  // forced: reads now, the timer is gone
  assert.equal(reads, 3);
  assert.equal(clock.timers.size, 0);
});

test('a running check is joined', async () => {
  let release;
  let reads = 0;
  const check = createCheckSchedule(() => { reads += 1; return new Promise((resolve) => { release = resolve; }); });
  const one = check(true);
  const two = check(true);
  await new Promise((resolve) => setImmediate(resolve));
  release(true);
  assert.deepEqual(await Promise.all([one, two]), [true, true]);
  assert.equal(reads, 1);
});

test('camera frames: only JPEG or PNG data addresses are shown; inactive frames and errors stop', () => {
  const jpeg = 'data:image/jpeg;base64,/9j/4AAQSkZJRg==';
  const png = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUg==';
  const images = [
    [jpeg, true], [png, true], ['data:image/gif;base64,R0lGODlhAQABAAAAACw=', false],
    ['data:image/jpeg;base64,iVBORw0KGgoAAAANSUhEUg==', false],  // PNG bytes under a JPEG type
    ['data:image/jpeg,/9j/4AAQ', false], ['https://example.org/a.jpg', false], ['data:image/jpeg;base64,/9j/ 4AA', false],
    [null, false],
  ];
  for (const [image, valid] of images) assert.equal(validFrameImage(image), valid, String(image));
  const steps = [
    [{active: true, image: jpeg, sequence: 2}, 1, {show: jpeg}],
    [{active: true, image: jpeg, sequence: 2}, 2, {}],
    [{active: true, image: null, sequence: 3}, 2, {}],
    [{active: true, image: 'data:image/gif;base64,R0lGODlh', sequence: 3}, 2, {stop: '摄像头返回了无效画面'}],
    [{active: false, image: jpeg, sequence: 4}, 2, {stop: '摄像头预览已停止'}],
    [{active: true, error: 'Camera busy', image: jpeg, sequence: 4}, 2, {stop: 'Camera busy'}],
    [null, 2, {stop: '摄像头预览已停止'}],
  ];
  for (const [frame, last, expected] of steps) assert.deepEqual(frameStep(frame, last), expected, JSON.stringify(frame));
});

test('playback mode and the idle time that is saved', () => {
  assert.equal(playbackMode({presence_enabled: false, camera_assist_enabled: true}), 'manual');
  assert.equal(playbackMode({presence_enabled: true, camera_assist_enabled: true}), 'camera');
  assert.equal(playbackMode({presence_enabled: true, camera_assist_enabled: false}), 'activity');
  assert.equal(playbackMode(undefined), 'manual');
  const cases = [[14, false], [15, true], [3600, true], [3601, false], [30.5, false], [NaN, false], [120, false]];
  for (const [value, saved] of cases) assert.equal(idleAccepted(value, 120), saved, String(value));
});
