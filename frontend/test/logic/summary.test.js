// The checks of the AI summary form.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {expectedRevision, originOf, saveRefusal, summaryChecks} from '../../src/settings/summary-checks.js';

const saved = {base_url: 'https://api.one.example/v1', model: 'm', fallback_enabled: false, fallback_base_url: '',
  fallback_model: '', fallback_reuse_key: true, credential_origin: 'https://api.one.example'};
const keyed = {secret_status: {summary: true, summary_fallback: false}, secret_origins: {}};

test('the origin of an address is scheme, host and port of http(s) only', () => {
  const cases = [['  https://a.example:8443/v1  ', 'https://a.example:8443'], ['http://127.0.0.1:9000/v1', 'http://127.0.0.1:9000'],
    ['ftp://a.example', null], ['not a url', null], ['', null], [undefined, null]];
  for (const [address, origin] of cases) assert.equal(originOf(address), origin, String(address));
});

test('a moved address needs a new key; a path change on the same host does not', () => {
  const cases = [
    [{base_url: 'https://api.two.example/v1'}, {}, keyed, '更换服务地址后，请填写新地址对应的 API Key 再保存。'],
    [{base_url: 'https://api.two.example/v1'}, {main: 'sk-new'}, keyed, null],
    [{base_url: 'https://api.one.example/v2'}, {}, keyed, null],
    // Managed outside: never asked.
    [{base_url: 'https://api.two.example/v1'}, {}, {...keyed, secret_origins: {summary: 'process_env'}}, null],
    [{fallback_enabled: true, fallback_reuse_key: false, fallback_base_url: 'https://fb.example/v1', fallback_model: 'f'},
      {}, keyed, '更换回退服务地址后，请填写新地址对应的回退模型 API Key 再保存。'],
    [{fallback_enabled: true, fallback_reuse_key: true, fallback_base_url: 'https://fb.example/v1', fallback_model: 'f'},
      {}, keyed, null],
  ];
  for (const [change, keys, snapshot, refusal] of cases) {
    const edited = {...saved, ...change};
    assert.equal(saveRefusal(summaryChecks(saved, edited, snapshot), edited, keys), refusal, JSON.stringify(change));
  }
});

test('a key bound to an older address warns before any edit', () => {
  const older = {...saved, credential_origin: 'https://old.example'};
  const checks = summaryChecks(older, older, keyed);
  assert.equal(checks.warning, true);
  assert.equal(saveRefusal(checks, older, {}), '更换服务地址后，请填写新地址对应的 API Key 再保存。');
  assert.equal(summaryChecks(saved, saved, keyed).warning, false);
});

test('the fallback is testable on its own key, or on the main key when reusing', () => {
  const on = {...saved, fallback_enabled: true, fallback_model: 'f'};
  const cases = [
    [on, keyed, true],
    [{...on, fallback_model: ' '}, keyed, false],
    [on, {...keyed, secret_status: {summary: false}}, false],
    [{...on, fallback_reuse_key: false}, keyed, false],
    [{...on, fallback_reuse_key: false}, {...keyed, secret_status: {summary: true, summary_fallback: true}}, true],
    [{...on, fallback_reuse_key: false, fallback_credential_origin: 'https://elsewhere.example'},
      {...keyed, secret_status: {summary: true, summary_fallback: true}}, false],
    [{...on, credential_origin: 'https://old.example'}, keyed, false],
  ];
  for (const [settings, snapshot, testable] of cases) {
    assert.equal(summaryChecks(settings, settings, snapshot).fallbackTestable, testable, JSON.stringify(settings));
  }
});

test('a save expects the newer revision unless the summary changed elsewhere', () => {
  const snapshot = (revision, summary) => ({settings_revision: revision, settings: {summary}});
  const cases = [
    [4, snapshot(7, saved), saved, 7],
    [9, snapshot(7, saved), saved, 9],
    [4, snapshot(7, {...saved, model: 'other'}), saved, 4],
    [undefined, snapshot(undefined, saved), saved, undefined],
    [undefined, snapshot(3, saved), saved, 3],
  ];
  for (const [base, snap, last, expected] of cases) assert.equal(expectedRevision(base, snap, last), expected);
});
