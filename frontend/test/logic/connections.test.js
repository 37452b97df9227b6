// The connections view's rules: opening tab, API base, the speak request
// (checked by the shell itself), source badges and state lines, and the
// notification access text.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {setLanguage} from '../../src/texts/i18n.js';
import {apiBase, notificationAccess, openingTab, shellQuote, sourceBadges, sourceStateLine, speakExample}
  from '../../src/connections-state.js';

test('the opening tab', () => {
  const cases = [['mail-review', 'sms', 'mail'], ['webhook', 'sms', 'webhook'], ['', 'sms', 'sms'], [undefined, 'nonsense', 'agents'],
    ['voice', null, 'agents']];
  for (const [section, stored, tab] of cases) assert.equal(openingTab(section, stored), tab, `${section} ${stored}`);
});

test('the API base takes the bound port and the loopback address for a wildcard host', () => {
  const cases = [
    [{settings: {server: {host: '0.0.0.0', port: 8787}}, diagnostics: {api_bound: {host: '0.0.0.0', port: 9000}}}, 'http://127.0.0.1:9000'],
    [{settings: {server: {host: '127.0.0.1', port: 8787}}, diagnostics: {}}, 'http://127.0.0.1:8787'],
    [{settings: {server: {host: '127.0.0.2', port: 8787}}}, 'http://127.0.0.2:8787'],
  ];
  for (const [snapshot, base] of cases) assert.equal(apiBase(snapshot), base);
});

// What the shell makes of the example: each argument of the curl command.
function argumentsOf(command) {
  execFileSync('sh', ['-n', '-c', command]);
  const printed = execFileSync('sh', ['-c', command.replace(/^curl /, "printf '%s\\n' ")]).toString();
  return printed.split('\n').slice(0, -1);
}

test('the speak request survives the shell for any token', () => {
  const tokens = ['plain-token', "it's", "'''", 'a"b$c`d\\e', '\'; rm -rf / #'];
  for (const token of tokens) {
    const example = speakExample('http://127.0.0.1:8787', token, 'k-1');
    assert.equal(example.split('\n').length, 5);
    const args = argumentsOf(example.replace(/ \\\n/g, ' '));
    // The example with its line continuations is the same command.
    assert.deepEqual(argumentsOf(example), args);
    assert.deepEqual(args.slice(0, 8), ['--fail-with-body', 'http://127.0.0.1:8787/v1/speak', '-H', `Authorization: Bearer ${token}`,
      '-H', 'Idempotency-Key: k-1', '-H', 'Content-Type: application/json'], token);
    assert.deepEqual(JSON.parse(args[9]), {text: '代码已经整理完成了', ttl_seconds: 3600});
  }
  assert.equal(shellQuote("a'b"), "'a'\\''b'");
  setLanguage('en');
  try {
    assert.equal(JSON.parse(argumentsOf(speakExample('http://h:1', 't', 'k'))[9]).text, 'Code cleanup is complete.');
  } finally {
    setLanguage('zh');
  }
});

test('source badges and state lines', () => {
  const ready = {settings: {server: {enabled: true}, notifications_enabled: true},
    diagnostics: {api_running: true, notification_access: {available: true}}};
  const badges = [
    [{kind: 'webhook', enabled: true, token_hint: 'abcd'}, ready, ['已就绪']],
    [{kind: 'webhook', enabled: false, token_hint: 'abcd', summary_enabled: true}, ready, ['AI 摘要']],
    [{kind: 'notification', enabled: true, config: {bundle_id: 'b', sender_only: true}, summary_enabled: true}, ready, ['可接收', '仅播报发件人']],
    [{kind: 'notification', enabled: true, config: {bundle_id: 'b'}}, ready, ['可接收', '仅收录，不自动播报']],
    [{kind: 'notification', enabled: true, config: {}, summary_enabled: true}, ready, ['AI 摘要']],
  ];
  for (const [source, snapshot, expected] of badges) assert.deepEqual(sourceBadges(source, snapshot), expected, JSON.stringify(source));
  const lines = [
    [{kind: 'mail', enabled: true, config: {credential_unavailable: true}}, {configuration: {}}, '旧授权码待迁移，也可以在编辑中重新填写'],
    [{kind: 'mail', enabled: true, config: {credential_unavailable: true}}, {}, '系统凭据库暂不可读，无需重新填写授权码'],
    [{kind: 'mail', enabled: false, config: {}}, {}, '已停用'],
    [{id: 'm', kind: 'mail', enabled: true, config: {}}, {diagnostics: {mail: {m: '同步失败'}}}, '同步失败'],
    [{kind: 'mail', enabled: true, config: {password_configured: true}}, {}, '已配置，等待同步'],
    [{kind: 'mail', enabled: true, config: {}}, {}, '等待填写邮箱授权码'],
    [{kind: 'notification', config: {bundle_id: 'com.example'}}, {}, 'com.example'],
    [{kind: 'notification', config: {}}, {}, '未配置应用'],
    [{kind: 'webhook', config: {}}, {}, '尚未收到请求'],
  ];
  for (const [source, snapshot, line] of lines) assert.equal(sourceStateLine(source, snapshot), line, JSON.stringify(source));
  assert.match(sourceStateLine({kind: 'webhook', config: {last_received_at: Date.UTC(2026, 4, 1)}}, {}), /^最近接收：2026/);
});

// A mailbox's connection failure ends as a sentence in either language.
test('an IMAP failure in a source row ends with a full stop', () => {
  const failed = (text) => sourceStateLine({id: 'm', kind: 'mail', enabled: true, config: {}}, {diagnostics: {mail: {m: text}}});
  const cases = [
    ['zh', 'IMAP 认证：服务器拒绝认证，请检查账号、专用授权码及 IMAP 是否已启用',
      'IMAP 认证：服务器拒绝认证，请检查账号、专用授权码及 IMAP 是否已启用。'],
    ['en', 'IMAP 认证：服务器拒绝认证，请检查账号、专用授权码及 IMAP 是否已启用',
      'IMAP Authentication: The server refused authentication. Check the account, the app-specific code and that IMAP is enabled.'],
    ['en', 'IMAP DNS 解析失败，请检查服务器地址和网络', 'IMAP DNS lookup failed. Check the server address and network.'],
  ];
  try {
    for (const [language, text, line] of cases) {
      setLanguage(language);
      assert.equal(failed(text), line, `${language} ${text}`);
    }
  } finally {
    setLanguage('zh');
  }
});

test('the notification access text', () => {
  const cases = [
    [{available: true, database: true}, null],
    [{available: false, status: 'not_found'}, ['通知读取尚未可用', '未找到通知数据库，可能与系统版本或尚未生成通知历史有关。', false]],
    [{available: true, database: false, database_status: 'permission_required', status: 'readable'},
      ['通知读取范围有限', '请在系统设置中允许 TOVU 完全磁盘访问，然后退出并重新打开应用。', true]],
    [{available: false, status: 'error', accessibility: true},
      ['通知读取尚未可用', '通知存储暂时无法读取，应用会自动检查。 可尝试读取可见横幅。', false]],
    [{available: false, status: 'banner_only', accessibility: true}, ['通知读取尚未可用', '目前仅能尝试读取可见横幅，通知历史暂不可用。', false]],
    [{available: false, status: 'odd'}, ['通知读取尚未可用', '应用会自动检查通知读取能力。', false]],
    [undefined, ['通知读取尚未可用', '应用会自动检查通知读取能力。', false]],
  ];
  for (const [access, expected] of cases) {
    const got = notificationAccess(access);
    assert.deepEqual(got && [got.title, got.text, got.settings], expected, JSON.stringify(access));
  }
});

test('on Linux a notification history not found says that the desktop\'s pop-ups are read, in both languages', () => {
  // The records the service gives there: the bus lets TOVU watch, or not.
  const watched = {available: true, status: 'banner_only', database: false, database_status: 'not_found', accessibility: true};
  const unwatched = {available: false, status: 'not_found', database: false, database_status: 'not_found', accessibility: false};
  const texts = {
    zh: [['通知来自桌面上弹出的通知', '此系统不保存可读取的通知记录：TOVU 读取桌面上弹出的通知，只收到 TOVU 运行期间弹出的通知。'],
      ['通知读取尚未可用', '无法监听会话总线上的通知横幅：没有会话总线，或它不允许 TOVU 监听。应用会自动检查。'],
      ['通知读取范围有限', '未找到通知数据库，可能与系统版本或尚未生成通知历史有关。 可尝试读取可见横幅。']],
    en: [['Notifications come from the pop-ups on your desktop',
      'This system keeps no notification history: TOVU reads the notifications that pop up on your desktop, so it only receives those shown while TOVU is running.'],
    ['Notification reading is not available yet',
      'The banners on the session bus cannot be watched: there is no session bus, or it does not let TOVU listen. The app checks again automatically.'],
    ['Notification reading is limited',
      'The notification database was not found. This may depend on the system version or on no notification history existing yet. Visible banners may be readable.']],
  };
  try {
    for (const [language, [linux, bus, mac]] of Object.entries(texts)) {
      setLanguage(language);
      const got = (access, platform) => {
        const alert = notificationAccess(access, platform);
        return alert && [alert.title, alert.text, alert.settings];
      };
      assert.deepEqual(got(watched, 'linux'), [...linux, false], language);
      assert.deepEqual(got(unwatched, 'linux'), [...bus, false], language);
      // The macOS form, and a platform not known, keep the database's words.
      assert.deepEqual(got(watched, 'macos'), [...mac, false], language);
      assert.deepEqual(got(watched), [...mac, false], language);
      // A history that is readable, or one that failed for its own reasons, is no Linux matter.
      assert.equal(got({available: true, database: true}, 'linux'), null);
      assert.equal(got({...watched, database_status: 'read_error'}, 'linux')[0], mac[0], language);
    }
  } finally {
    setLanguage('zh');
  }
});

test('the local API card', async () => {
  const {apiCard, mailUntested} = await import('../../src/connections-state.js');
  const snapshot = (server, diagnostics) => ({settings: {server}, diagnostics});
  const running = apiCard(snapshot({enabled: true, host: '127.0.0.1', port: 8787},
    {api_running: true, api_bound: {host: '127.0.0.1', port: 8787}, api_addresses: [], api_error: null}));
  assert.deepEqual(running, {title: '本地接口运行中', running: true, local: 'http://127.0.0.1:8787', wildcard: false, addresses: [],
    error: '', switching: false});
  const moving = apiCard(snapshot({enabled: true, host: '0.0.0.0', port: 9000},
    {api_running: true, api_bound: {host: '0.0.0.0', port: 8787}, api_addresses: [], api_error: 'bind failed'}));
  assert.deepEqual([moving.local, moving.wildcard, moving.switching, moving.error], ['http://127.0.0.1:8787', true, true, 'bind failed.']);
  // The service's words end as a sentence.
  assert.equal(apiCard(snapshot({enabled: true}, {api_running: false,
    api_error: '无法监听 127.0.0.1:17654：Address already in use'})).error, '无法监听 127.0.0.1:17654：Address already in use.');
  assert.equal(apiCard(snapshot({enabled: true}, {api_running: false})).title, '本地接口未就绪');
  assert.equal(apiCard(snapshot({enabled: false}, {api_running: false})).title, '本地接口已关闭');
  assert.equal(apiCard(snapshot({enabled: true}, {api_running: false, api_bound: null})).local, null);
  const mail = {id: 'm', kind: 'mail', enabled: true};
  assert.equal(mailUntested(mail, {onboarding: {mail_tested: {}}}), true);
  assert.equal(mailUntested(mail, {onboarding: {mail_tested: {m: true}}}), false);
  assert.equal(mailUntested({...mail, enabled: false}, {}), false);
});
