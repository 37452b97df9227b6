// The notification tab against a service with its workers on a session bus
// of its own, with a notification server on it (python3-dbusmock), and an
// application installed as a desktop entry: once reception is on, a banner
// sent there becomes a message of the application's source, and the tab
// says, in both languages, that this system reads the banners on the
// session bus, as `tovu service status` says the collection is ready.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {spawn, execFileSync} from 'node:child_process';
import {existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {BINARY_DIR, livePage, until} from './harness.mjs';

const APP = 'org.example.chat';
const bus = {dir: null, daemon: null, server: null, env: {}};

const gdbus = (...args) => execFileSync('/usr/bin/gdbus', ['call', '--session', '--dest', 'org.freedesktop.Notifications',
  '--object-path', '/org/freedesktop/Notifications', '--method', ...args], {env: {...process.env, ...bus.env}, stdio: 'pipe'});
const answers = () => {
  try {
    gdbus('org.freedesktop.DBus.Peer.Ping');
    return true;
  } catch {
    return false;
  }
};
// A banner as `notify-send` shows it: the application's desktop entry in the hints.
const notify = (summary, body) => gdbus('org.freedesktop.Notifications.Notify', 'Chat', '0', '', summary, body, '[]',
  `{"desktop-entry": <"${APP}">}`, '5000');

before(async () => {
  bus.dir = mkdtempSync(join(tmpdir(), 'tv-bus-'));
  // The application is installed as a desktop entry of its own.
  bus.env.XDG_DATA_HOME = join(bus.dir, 'share');
  mkdirSync(join(bus.env.XDG_DATA_HOME, 'applications'), {recursive: true});
  writeFileSync(join(bus.env.XDG_DATA_HOME, 'applications', `${APP}.desktop`),
    '[Desktop Entry]\nType=Application\nName=Example Chat\nExec=/bin/true\n');
  const socket = join(bus.dir, 'bus');
  bus.env.DBUS_SESSION_BUS_ADDRESS = `unix:path=${socket}`;
  bus.daemon = spawn('/usr/bin/dbus-daemon', ['--session', '--nofork', '--nopidfile', `--address=${bus.env.DBUS_SESSION_BUS_ADDRESS}`],
    {stdio: 'ignore'});
  await until(() => existsSync(socket));
  bus.server = spawn('/usr/bin/python3', ['-m', 'dbusmock', '--template', 'notification_daemon'],
    {stdio: 'ignore', env: {...process.env, ...bus.env}});
  await until(answers, 400);
});

const live = livePage({workers: true, env: bus.env});

after(async () => {
  for (const child of [bus.server, bus.daemon]) {
    if (child && child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      await new Promise((resolve) => child.once('exit', resolve));
    }
  }
  if (bus.dir) rmSync(bus.dir, {recursive: true, force: true});
});

const status = () => JSON.parse(execFileSync(join(BINARY_DIR, 'tovu'), ['--data-dir', live.h.data, 'service', 'status']).toString());
const messages = () => JSON.parse(execFileSync(join(BINARY_DIR, 'tovu'), ['--data-dir', live.h.data, 'messages', 'list']).toString()).items;
const snapshot = async () => (await live.h.call('get_snapshot')).value;

test('on Linux the notification tab says, in a user\'s words, that the desktop\'s pop-ups are read, as the status says, in both languages', async () => {
  const {page} = live.h;
  assert.equal((await snapshot()).capabilities.platform, 'linux');
  assert.equal((await live.h.call('save_notification_apps', {bundle_ids: [APP]})).ok, true);
  assert.equal((await live.h.saveSettings({notifications_enabled: true})).ok, true);
  // A pass with reception on has collected: only banners, no history.
  await until(async () => (await snapshot()).diagnostics.notification_access?.last_collection?.checked_at > 0, 800);
  const access = (await snapshot()).diagnostics.notification_access;
  assert.equal(access.available, true, JSON.stringify(access));
  assert.equal(access.database_status, 'not_found', JSON.stringify(access));
  assert.equal(status().capabilities.notification_collection.state, 'ready');

  // A banner becomes a message of the application's source.
  notify('Alice', 'Lunch at noon?');
  await until(() => messages().some((job) => job.title === 'Alice' && job.source_name === 'Example Chat'), 800);

  const alert = page.locator('.notification-access-alert');
  const texts = [
    ['zh', '系统通知', '通知来自桌面上弹出的通知',
      '此系统不保存可读取的通知记录：TOVU 读取桌面上弹出的通知，只收到 TOVU 运行期间弹出的通知。'],
    ['en', 'System notifications', 'Notifications come from the pop-ups on your desktop',
      'This system keeps no notification history: TOVU reads the notifications that pop up on your desktop, so it only receives those shown while TOVU is running.'],
  ];
  try {
    for (const [language, tab, title, text] of texts) {
      assert.equal((await live.h.saveSettings({output_language: language})).ok, true);
      await page.reload();
      await page.locator('.app-shell').waitFor();
      await page.locator('.nav-link[data-page="connections"]').click();
      await page.getByRole('tab', {name: tab, exact: true}).click();
      await alert.locator('strong', {hasText: title}).waitFor();
      assert.equal(await alert.locator('p').textContent(), text, language);
      assert.equal(await alert.getByRole('button').count(), 0, language);
      if (process.env.TOVU_PAGE_SCREENSHOTS) {
        await page.screenshot({path: join(process.env.TOVU_PAGE_SCREENSHOTS, `notifications-linux-${language}.png`)});
      }
    }
  } finally {
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
  }
  assert.equal(status().capabilities.notification_collection.state, 'ready');
});
