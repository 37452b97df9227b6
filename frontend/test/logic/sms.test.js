// The SMS panel's rules: the read state, the counters line, the Messages
// notification overlap, the checks of a new topic, the chain of topic
// saves on revisions, and the summary readiness they depend on.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {setLanguage} from '../../src/texts/i18n.js';
import {conflictingSources, countsLine, createTopicSaves, smsReadState, topicProblem} from '../../src/sms-state.js';
import {summaryReadiness} from '../../src/summary-readiness.js';

test('the read state, first match', () => {
  setLanguage('zh');
  const cases = [
    [{available: true, status: 'watching'}, true, '等待新短信', false],
    [{available: true, status: 'needs_ai'}, false, '读取权限可用', false],
    [{available: false, status: 'permission_required'}, true, '需要允许读取短信', true],
    [{status: 'not_found'}, false, '尚未找到信息存储', false],
    [{status: 'unsupported_schema'}, false, '当前信息格式暂不支持', false],
    [{status: 'read_error'}, false, '暂时无法读取短信', false],
    [{status: 'unchecked'}, false, '正在检查读取权限', false],
    [undefined, false, '正在检查读取权限', false],
  ];
  for (const [sms, waiting, title, permission] of cases) {
    const state = smsReadState(sms, waiting);
    assert.equal(state.title, title, JSON.stringify(sms));
    assert.equal(state.permission, permission, JSON.stringify(sms));
  }
  setLanguage('en');
  assert.equal(smsReadState({status: 'permission_required'}, false).title, 'Allow SMS access');
  setLanguage('zh');
});

test('on Linux a store not found says that text messages are not available there', () => {
  for (const [lang, linux, mac] of [
    ['zh', '此系统不提供短信：短信读取自 macOS「信息」的存储，这里没有该存储。', '先在 Mac「信息」中开启 iPhone 短信同步。'],
    ['en', 'Text messages are not available on this system: they are read from the macOS Messages store, which does not exist here.',
      'First enable iPhone message sync in Messages on your Mac.'],
  ]) {
    setLanguage(lang);
    // Whatever the probe answered short of a readable store: there is none to wait for.
    for (const status of ['not_found', 'unchecked', 'read_error', undefined]) {
      assert.deepEqual(smsReadState({status}, false, 'linux').detail, linux, String(status));
      assert.equal(smsReadState({status}, false, 'linux').permission, false);
    }
    assert.equal(smsReadState({status: 'not_found'}, false, 'macos').detail, mac);
    assert.equal(smsReadState({status: 'not_found'}, false).detail, mac);
  }
  setLanguage('zh');
});

test('the counters line counts absent counters as 0, and is absent without counters', () => {
  assert.equal(countsLine({excluded: 3, classified: 2, failed: 1}), '本来源累计：已过滤 3 · 已分类 2 · 不支持格式 0 · 分类未完成 1');
  assert.equal(countsLine(undefined), null);
});

test('only enabled Messages notification sources overlap with the SMS source', () => {
  const sources = [
    {id: 'a', kind: 'notification', enabled: true, config: {bundle_id: 'com.apple.MobileSMS'}},
    {id: 'b', kind: 'notification', enabled: false, config: {bundle_id: 'com.apple.MobileSMS'}},
    {id: 'c', kind: 'notification', enabled: true, config: {bundle_id: 'com.tencent.xinwechat'}},
    {id: 'd', kind: 'sms', enabled: true, config: {bundle_id: 'com.apple.MobileSMS'}},
  ];
  assert.deepEqual(conflictingSources(sources).map((s) => s.id), ['a']);
});

test('a new topic is refused when too long, with a control character, a case-folded duplicate, or the 51st', () => {
  const fifty = Array.from({length: 50}, (_, i) => `主题${i}`);
  const cases = [
    ['   ', [], ''],
    ['小额扣款', [], null],
    ['  小额扣款  ', [], null],
    ['扣'.repeat(66), [], null],  // 198 bytes
    ['扣'.repeat(67), [], '主题过长或包含换行，请简短描述。'],  // 201 bytes
    ['a'.repeat(200), [], null],
    ['a'.repeat(201), [], '主题过长或包含换行，请简短描述。'],
    ['两行\n主题', [], '主题过长或包含换行，请简短描述。'],
    ['制表\t符', [], '主题过长或包含换行，请简短描述。'],
    ['Bank Alerts', ['bank alerts'], '这个主题已添加。'],
    ['新主题', fifty, '最多添加 50 个主题。'],
    ['主题3', fifty, '这个主题已添加。'],
  ];
  for (const [text, topics, problem] of cases) assert.equal(topicProblem(text, topics), problem, text);
});

// A stand-in service: each save answers in the order asked, on the revision it
// holds; a stale revision is a conflict.
function fakeService(revision) {
  const sent = [];
  const waiting = [];
  const service = {
    sent, revision, conflictNext: false,
    save: (topics, rev) => new Promise((resolve, reject) => {
      sent.push({topics, revision: rev});
      waiting.push(() => {
        if (service.conflictNext || rev !== service.revision) {
          service.conflictNext = false;
          reject('configuration_conflict: Configuration changed; reload before saving');
        } else {
          service.revision += 1;
          resolve({revision: service.revision, config: {exclude_keywords: topics}});
        }
      });
    }),
    answer: async () => {
      while (waiting.length === 0) await new Promise((r) => setTimeout(r, 1));
      waiting.shift()();
      await new Promise((r) => setTimeout(r, 1));
    },
  };
  return service;
}

test('two quick removals save in order, the second on the revision the first returned', async () => {
  const service = fakeService(7);
  const saves = createTopicSaves(service.save);
  saves.state.revision = 7;
  saves.save(['b', 'c']);
  const last = saves.save(['c']);
  assert.equal(saves.state.inFlight, 2);
  await new Promise((r) => setTimeout(r, 5));
  assert.equal(service.sent.length, 1, 'the second waits for the first');
  await service.answer();
  await service.answer();
  await last;
  assert.deepEqual(service.sent, [{topics: ['b', 'c'], revision: 7}, {topics: ['c'], revision: 8}]);
  assert.deepEqual([saves.state.revision, saves.state.inFlight, saves.state.failed], [9, 0, false]);
});

test('only the latest save decides: a conflict on the second offers the reload, another failure the retry', async () => {
  const service = fakeService(1);
  const saves = createTopicSaves(service.save);
  saves.state.revision = 1;
  saves.save(['a']);
  const last = saves.save([]);
  service.conflictNext = false;
  await service.answer();
  service.conflictNext = true;
  await service.answer();
  await last;
  assert.deepEqual([saves.state.failed, saves.state.conflict], [true, true]);
  saves.reset(5);
  assert.deepEqual([saves.state.failed, saves.state.conflict, saves.state.revision], [false, false, 5]);

  // A failing first save is overruled by a second that succeeds.
  const outcomes = [() => Promise.reject('action_failed: x'), () => Promise.resolve({revision: 3})];
  const chain = createTopicSaves(() => outcomes.shift()());
  chain.save(['x']);
  await chain.save(['x', 'y']);
  assert.deepEqual([chain.state.failed, chain.state.revision], [false, 3]);

  // A failure without a conflict: the retry, and an empty failure is still a failure.
  const plain = createTopicSaves(() => Promise.reject(null));
  await plain.save(['z']);
  assert.deepEqual([plain.state.failed, plain.state.conflict, plain.state.error], [true, false, null]);
});

test('summary readiness: the service\'s answer first, else service, model and key in order', () => {
  const cases = [
    [{summary_readiness: {ready: false, missing: ['model', 'key']}}, false, ['model', 'key']],
    [{summary_readiness: {ready: true, missing: []}}, true, []],
    [{settings: {summary: {base_url: 'ftp://x', model: ' '}}, secret_status: {}}, false, ['service', 'model', 'key']],
    [{settings: {summary: {base_url: 'https://api.example.test/v1', model: 'm'}}, secret_status: {summary: true}}, true, []],
    [{settings: {summary: {base_url: 'http://', model: 'm'}}, secret_status: {summary: true}}, false, ['service']],
  ];
  for (const [snapshot, ready, missing] of cases) assert.deepEqual(summaryReadiness(snapshot), {ready, missing}, JSON.stringify(snapshot));
});
