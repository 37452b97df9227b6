// The MiniMax panel's rules: sites and endpoints, the secret of each
// endpoint and usable keys, the pronunciation dictionary and the voices.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {MINIMAX_CN_URL, MINIMAX_GLOBAL_URL, readRules, rulesFault, secretName, siteEndpoint, siteOf, usableKey,
  verifiedFor, voiceOptions} from '../../src/settings/minimax-rules.js';

const CUSTOM = 'https://relay.example/v1/t2a_v2';

test('sites by host; the endpoint of a site; the secret of an endpoint', () => {
  assert.deepEqual([MINIMAX_GLOBAL_URL, MINIMAX_CN_URL, CUSTOM, 'not a url'].map(siteOf), ['global', 'cn', 'custom', 'custom']);
  // On the standard mainland endpoint with a custom original endpoint.
  const speech = {base_url: MINIMAX_CN_URL, original_endpoint: CUSTOM};
  assert.deepEqual(['cn', 'global', 'custom'].map((s) => siteEndpoint(s, speech)), [MINIMAX_CN_URL, MINIMAX_GLOBAL_URL, CUSTOM]);
  assert.deepEqual([MINIMAX_CN_URL, MINIMAX_GLOBAL_URL, CUSTOM, 'https://other.example/v1'].map((e) => secretName(e, speech)),
    ['minimax_cn', 'minimax_global', 'minimax', 'minimax_custom']);
  // Without an original endpoint the current address is the original one.
  const plain = {base_url: MINIMAX_CN_URL};
  assert.deepEqual([siteEndpoint('cn', plain), secretName(MINIMAX_CN_URL, plain)], [MINIMAX_CN_URL, 'minimax']);
});

test('a usable key is configured for the target origin; a verified one lets a site apply at once', () => {
  const speech = {base_url: MINIMAX_CN_URL};
  const snap = (records, status = false) => ({settings: {speech}, minimax_credentials: records, secret_status: {minimax: status}});
  const global = {configured: true, verified: true, destination_origin: 'https://api.minimax.io', revision: 3};
  assert.equal(usableKey(MINIMAX_GLOBAL_URL, snap({minimax_global: global}), true), true);
  assert.equal(verifiedFor(MINIMAX_GLOBAL_URL, snap({minimax_global: global})), true);
  assert.equal(verifiedFor(MINIMAX_GLOBAL_URL, snap({minimax_global: {...global, verified: false}})), false);
  assert.equal(usableKey(MINIMAX_GLOBAL_URL, snap({minimax_global: {...global, destination_origin: 'https://x.example'}}), true), false);
  assert.equal(usableKey(MINIMAX_CN_URL, snap({}, true), false), true, 'no records: the secret status counts');
  assert.equal(usableKey(MINIMAX_CN_URL, snap({}, true), true), false, 'but not while switching');
  assert.equal(usableKey('ftp://x', snap({}, true), false), false);
});

test('the dictionary reads its older forms and refuses bad rows by number', () => {
  assert.deepEqual(readRules({tone: ['TOVU/Tovu', 'plain']}), [
    {word: 'TOVU', pronunciation: 'Tovu', scope: 'all'}, {word: 'plain', pronunciation: '', scope: 'all'}]);
  assert.deepEqual(readRules(['a/b/c']), [{word: 'a', pronunciation: 'b/c', scope: 'all'}]);
  assert.deepEqual(readRules({tone: ['x/y'], rules: [{word: 'w', pronunciation: 'p', scope: 'fr'}]}),
    [{word: 'w', pronunciation: 'p', scope: 'all'}]);
  assert.deepEqual(readRules({tone: [], rules: []}), []);
  const row = (word, pronunciation = 'p') => ({word, pronunciation, scope: 'all'});
  const message = '第 {0} 条请填写词语和发音；词语不能含 /，每条最多 512 字节。';
  assert.equal(rulesFault([row('a'), row('b')]), null);
  assert.deepEqual(rulesFault([row('a'), row('a/b')]), [message, [2]]);
  assert.deepEqual(rulesFault([row('  ')]), [message, [1]]);
  assert.deepEqual(rulesFault([row('a', 'b\u0007')]), [message, [1]]);
  assert.equal(rulesFault([row('字'.repeat(170))]), null, '170 × 3 bytes + "/p" = 512');
  assert.deepEqual(rulesFault([row('字'.repeat(171))]), [message, [1]]);
  assert.deepEqual(rulesFault(Array.from({length: 101}, () => row('a'))), ['发音词典最多添加 100 条。', []]);
});

test('voices: system voices of the language with an English id or a description', () => {
  const voices = [
    {id: 'English_Calm', name: 'Calm', description: [], kind: 'system', language: 'en'},
    {id: 'zh_1', name: ' 温柔女声 ', description: ['温柔', ' '], kind: 'system', language: 'zh'},
    {id: 'zh_2', name: '', description: ['清亮'], kind: 'system', language: 'zh'},
    {id: 'zh_3', name: '无描述', description: [], kind: 'system', language: 'zh'},
    {id: 'clone', name: 'Mine', description: ['x'], kind: 'cloned', language: 'zh'},
  ];
  assert.deepEqual(voiceOptions(voices, 'zh').map((o) => [o.value, o.label, o.lines]),
    [['zh_1', '温柔女声', ['温柔']], ['zh_2', null, ['清亮']]]);
  assert.deepEqual(voiceOptions(voices, 'en').map((o) => [o.value, o.label]), [['English_Calm', 'English_Calm']]);
});
