// Routes, storage keys, setup steps and when a started step counts as done.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {credentialOrigin, initialRoute, openAiSpeechReady, rememberRoute, safeStore, setupStepDone, setupSteps}
  from '../../src/routes.js';

function memoryStore(entries = {}) {
  const map = new Map(Object.entries(entries));
  return {
    get: (key) => (map.has(key) ? map.get(key) : null),
    set: (key, value) => map.set(key, value),
    remove: (key) => map.delete(key),
    dump: () => Object.fromEntries(map),
  };
}

test('the initial route comes from the storage keys, the open guide first', () => {
  const cases = [
    [{}, {}, 'inbox'],
    [{'tovu-agent-home': '1'}, {}, 'workbench'],
    [{'tovu-agent-home': 'yes'}, {}, 'inbox'],
    [{'tovu-agent-home': '1'}, {'tovu-guide-open': '1'}, 'guide'],
    [{}, {'tovu-guide-open': 'true'}, 'inbox'],
  ];
  for (const [local, session, page] of cases) {
    assert.deepEqual(initialRoute(memoryStore(local), memoryStore(session)),
      {page, section: 'voice', key: 0, setup: null}, JSON.stringify([local, session]));
  }
});

test('navigating writes and removes the storage keys', () => {
  const start = () => [memoryStore({'tovu-agent-home': '1'}),
    memoryStore({'tovu-guide-open': '1', 'tovu-guide-step': 'voice'})];
  const cases = [
    ['workbench', 'voice', {'tovu-agent-home': '1'}, {}],
    ['connections', 'agents', {'tovu-agent-home': '1'}, {}],
    ['connections', 'choose', {'tovu-agent-home': '1'}, {}],
    ['inbox', 'job:42', {'tovu-agent-home': '1'}, {}],
    ['inbox', 'voice', {}, {}],
    ['history', 'voice', {'tovu-agent-home': '1'}, {}],
    ['guide', 'voice', {'tovu-agent-home': '1'}, {'tovu-guide-open': '1', 'tovu-guide-step': 'voice'}],
  ];
  for (const [page, section, local, session] of cases) {
    const [l, s] = start();
    rememberRoute(page, section, l, s);
    assert.deepEqual([l.dump(), s.dump()], [local, session], `${page} ${section}`);
  }
});

test('storage that fails reads as absent and ignores writes', () => {
  const broken = safeStore(() => { throw new Error('SecurityError'); });
  assert.equal(broken.get('tovu-agent-home'), null);
  assert.doesNotThrow(() => { broken.set('a', '1'); broken.remove('a'); });
  assert.equal(initialRoute(broken, broken).page, 'inbox');
});

const base = (over = {}) => ({
  settings: {presence_enabled: true, camera_assist_enabled: false, caption_mode: 'always',
    speech: {provider: 'minimax', openai: {}}, summary: {}, server: {enabled: true}, ...over.settings},
  presence: {enrolled: false, ...over.presence},
  onboarding: {...over.onboarding},
  secret_status: {...over.secret_status},
  secret_origins: {...over.secret_origins},
  diagnostics: {...over.diagnostics},
  agents: over.agents ?? [], sources: over.sources ?? [], jobs: over.jobs ?? [],
});
const step = (snapshot, id) => setupSteps(snapshot).find((s) => s.id === id);

test('the mode step is ready unless camera assistance lacks a readable identity', () => {
  const cases = [
    [{presence_enabled: false}, {}, true, '手动播报：由你决定播放时间'],
    [{}, {}, true, '默认根据键鼠活动自动播报，无需摄像头'],
    [{camera_assist_enabled: true}, {}, false, '摄像头辅助需要先录入本人身份'],
    [{camera_assist_enabled: true}, {enrolled: true}, true, '摄像头辅助：识别主人后保持在场'],
    [{camera_assist_enabled: true}, {enrolled: true, identity_storage_error: 'x'}, false, '摄像头辅助需要先录入本人身份'],
  ];
  for (const [settings, presence, completed, description] of cases) {
    const mode = step(base({settings, presence}), 'mode');
    assert.deepEqual([mode.completed, mode.description, mode.page, mode.section],
      [completed, description, 'settings', 'presence'], JSON.stringify([settings, presence]));
  }
});

test('the voice step says the first thing that applies', () => {
  const openai = (over) => ({speech: {provider: 'openai', openai: {base_url: 'https://api.openai.com/v1', ...over}}});
  const cases = [
    [{settings: {caption_mode: 'only'}, onboarding: {voice_tested: false}}, true, '仅显示字幕，不合成语音'],
    [{onboarding: {voice_tested: true}}, true, '当前声音配置已通过连接测试'],
    [{settings: {speech: {provider: 'system'}}}, false, '使用系统声音，无需 API Key'],
    [{settings: openai({}), secret_status: {tts_openai: true}}, false, '已填写密钥，请测试已保存的声音配置'],
    [{settings: openai({}), secret_status: {}}, false, '请配置 OpenAI 兼容语音服务'],
    [{secret_origins: {minimax: 'unavailable'}, secret_status: {minimax: true}}, false, '已保存的密钥暂不可读，请恢复凭据访问'],
    [{secret_status: {minimax: true}}, false, '已填写密钥，请测试已保存的声音配置'],
    [{}, false, '填写 MiniMax 密钥，保存并测试连接'],
  ];
  for (const [over, completed, description] of cases) {
    const voice = step(base(over), 'voice');
    assert.deepEqual([voice.completed, voice.description], [completed, description], JSON.stringify(over));
  }
});

test('OpenAI speech is ready with a secret for a safe address of the credentials in use', () => {
  const origins = [
    [undefined, 'https://api.openai.com'], ['https://example.com/v1', 'https://example.com'],
    ['http://localhost:8080/v1', 'http://localhost:8080'], ['http://[::1]/v1', 'http://[::1]'],
    ['http://example.com/v1', null], ['https://user:pw@example.com', null], ['https://example.com/#x', null],
    ['not an address', null],
  ];
  for (const [address, origin] of origins) assert.equal(credentialOrigin(address), origin, String(address));
  const snapshot = (openai, summary, secrets) => ({settings: {speech: {openai}, summary}, secret_status: secrets});
  const cases = [
    [snapshot({}, {}, {tts_openai: true}), true],
    [snapshot({credential_origin: 'https://other.example'}, {}, {tts_openai: true}), false],
    [snapshot({credential_origin: 'https://api.openai.com'}, {}, {tts_openai: true}), true],
    [snapshot({reuse_summary_credentials: true}, {base_url: 'https://s.example/v1'}, {tts_openai: true}), false],
    [snapshot({reuse_summary_credentials: true}, {base_url: 'https://s.example/v1'}, {summary: true}), true],
    [snapshot({base_url: 'http://example.com'}, {}, {tts_openai: true}), false],
  ];
  for (const [s, ready] of cases) assert.equal(openAiSpeechReady(s), ready, JSON.stringify(s.settings));
});

test('the sample step follows the caption mode', () => {
  const cases = [
    [{}, ['听听第一句问候', false, '播放一段试听；等待原因会显示在声音设置中', 'settings', 'voice']],
    [{onboarding: {sample_completed: true}}, ['听听第一句问候', true, '试听任务已完整播放，请确认实际听感', 'settings', 'voice']],
    [{settings: {caption_mode: 'only'}}, ['测试桌面字幕', false, '在接入页发送一条本地测试', 'connections', 'agents']],
    [{settings: {caption_mode: 'only'}, agents: [{kind: 'test', status: 'completed'}]},
      ['测试桌面字幕', true, '已显示字幕', 'connections', 'agents']],
  ];
  for (const [over, expected] of cases) {
    const sample = step(base(over), 'sample');
    assert.deepEqual([sample.title, sample.completed, sample.description, sample.page, sample.section], expected,
      JSON.stringify(over));
  }
});

test('the sources step is done by a real agent or a usable source', () => {
  const on = {enabled: true};
  const cases = [
    [{}, false],
    [{agents: [{kind: 'test'}]}, false],
    [{agents: [{kind: 'codex'}]}, true],
    [{sources: [{...on, kind: 'webhook', token_hint: 'ab'}], diagnostics: {api_running: true}}, true],
    [{sources: [{kind: 'webhook', token_hint: 'ab'}], diagnostics: {api_running: true}}, false],
    [{sources: [{...on, kind: 'webhook', token_hint: 'ab'}], diagnostics: {api_running: false}}, false],
    [{sources: [{...on, kind: 'webhook', token_hint: 'ab'}], settings: {server: {enabled: false}},
      diagnostics: {api_running: true}}, false],
    [{sources: [{...on, kind: 'sms'}], diagnostics: {sms: {status: 'watching'}}}, true],
    [{sources: [{...on, kind: 'sms'}], diagnostics: {sms: {status: 'denied'}}}, false],
    [{sources: [{...on, id: 'm', kind: 'mail', config: {password_configured: true}}], onboarding: {mail_tested: {m: true}}}, true],
    [{sources: [{...on, id: 'm', kind: 'mail', config: {password_configured: true}}], onboarding: {mail_tested: {}}}, false],
    [{sources: [{...on, kind: 'notification', config: {bundle_id: 'a.b'}}], settings: {notifications_enabled: true},
      diagnostics: {notification_access: {available: true}}}, true],
    [{sources: [{...on, kind: 'notification', config: {bundle_id: 'a.b'}}], settings: {notifications_enabled: false},
      diagnostics: {notification_access: {available: true}}}, false],
    [{sources: [{...on, kind: 'calendar'}]}, false],
  ];
  for (const [over, completed] of cases) {
    const sources = step(base(over), 'sources');
    assert.equal(sources.completed, completed, JSON.stringify(over));
    assert.equal(sources.description,
      completed ? '已有可用来源；可继续添加其他应用或邮箱' : '使用个人提醒可以跳过。要接收其他应用的消息，再添加来源。');
  }
});

test('a step already complete at the start counts only after a fitting operation', () => {
  const done = (id, completed, setup, over, completion) =>
    setupStepDone({id, completed}, setup, base(over), completion);
  const fresh = {initiallyComplete: false, sequence: 3, sampleJobId: null};
  const already = {initiallyComplete: true, sequence: 3, sampleJobId: 'j1'};
  const cases = [
    ['mode', false, fresh, {}, null, false],
    ['mode', true, fresh, {}, null, true],
    ['mode', true, already, {}, null, false],
    ['mode', true, already, {}, {key: 'settings', sequence: 3}, false],
    ['mode', true, already, {}, {key: 'settings', sequence: 4}, true],
    ['mode', true, already, {}, {key: 'presence:enroll', sequence: 4}, true],
    ['mode', true, already, {}, {key: 'mute', sequence: 4}, false],
    ['voice', true, already, {}, {key: 'test-minimax', sequence: 5}, true],
    ['voice', true, already, {}, {key: 'settings', sequence: 5}, false],
    ['sources', true, already, {}, {key: 'source:abc', sequence: 5}, true],
    ['sources', true, already, {}, {key: 'source-save', sequence: 5}, true],
    ['sample', true, already, {onboarding: {sample_job_id: 'j1'}, jobs: [{id: 'j1', status: 'completed'}]}, null, false],
    ['sample', true, already, {onboarding: {sample_job_id: 'j2'}, jobs: [{id: 'j2', status: 'playing'}]}, null, false],
    ['sample', true, already, {onboarding: {sample_job_id: 'j2'}, jobs: [{id: 'j2', status: 'completed'}]}, null, true],
  ];
  for (const [id, completed, setup, over, completion, expected] of cases) {
    assert.equal(done(id, completed, setup, over, completion), expected,
      JSON.stringify([id, completed, setup.initiallyComplete, completion, over.onboarding]));
  }
});
