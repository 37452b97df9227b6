// Theme and salutation saves: shown at once, saved one after another, put
// back when a save fails unless a later one replaced the value.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {createPreferenceSaves, isPreferencePatch} from '../../src/preferences.js';

// A service whose answers the test releases one by one.
function harness() {
  const log = [];
  const calls = [];
  const saves = createPreferenceSaves({
    save: (patch) => new Promise((resolve, reject) => calls.push({patch, resolve, reject})),
    refresh: async () => { log.push('refresh'); return true; },
    changed: () => {},
    busy: (on) => log.push(on ? 'busy' : 'idle'),
    succeeded: (message) => log.push(`ok ${message}`),
    failed: (error) => log.push(`failed ${error}`),
  });
  saves.confirm({theme: 'system', salutation: '先生'});
  const shown = () => saves.apply({theme: 'system', salutation: '先生', muted: false}).salutation;
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  return {saves, calls, log, shown, settle};
}

test('a preference patch holds only theme and salutation', () => {
  const cases = [[{theme: 'dark'}, true], [{salutation: 'x', theme: 'light'}, true], [{}, false], [null, false],
    [{theme: 'dark', muted: true}, false], [{output_language: 'en'}, false]];
  for (const [patch, expected] of cases) assert.equal(isPreferencePatch(patch), expected, JSON.stringify(patch));
});

test('two quick salutation saves, the first failing: the second shows throughout and no error', async () => {
  const {saves, calls, log, shown, settle} = harness();
  const first = saves.save({salutation: '老板'}, 'saved');
  const second = saves.save({salutation: '老师'}, 'saved');
  assert.equal(shown(), '老师');
  await settle();
  assert.equal(calls.length, 1, 'the second waits for the first');
  calls[0].reject('称呼最多 40 个字符，不能包含换行或控制字符');
  assert.equal(await first, false);
  assert.equal(shown(), '老师');
  await settle();
  assert.deepEqual(calls.map((c) => c.patch), [{salutation: '老板'}, {salutation: '老师'}]);
  calls[1].resolve({theme: 'system', salutation: '老师'});
  assert.equal(await second, true);
  await settle();
  assert.equal(shown(), '老师');
  assert.deepEqual(log, ['busy', 'refresh', 'ok saved', 'idle']);
});

test('a failed save puts the confirmed value back and says so; a superseded one stays quiet', async () => {
  const {saves, calls, log, shown, settle} = harness();
  const save = saves.save({salutation: '老板'});
  assert.equal(shown(), '老板');
  await settle();
  calls[0].reject('busy');
  assert.equal(await save, false);
  assert.equal(shown(), '先生');
  await settle();
  assert.deepEqual(log, ['busy', 'failed busy', 'idle']);

  // The first succeeds but a later save exists: only the last may say so.
  const a = saves.save({salutation: '甲'}, 'saved');
  const b = saves.save({salutation: '乙'});
  await settle();
  calls[1].resolve({salutation: '甲'});
  await a;
  assert.equal(shown(), '乙');
  await settle();
  calls[2].resolve({salutation: '乙'});
  await b;
  await settle();
  assert.deepEqual(log.slice(3), ['busy', 'refresh', 'refresh', 'idle']);
  assert.equal(shown(), '乙');
});

test('feedback that is no longer due is not shown', async () => {
  const {saves, calls, log, settle} = harness();
  const save = saves.save({theme: 'dark'}, 'saved', () => false);
  await settle();
  calls[0].reject('no');
  await save;
  const next = saves.save({theme: 'dark'}, 'saved', () => false);
  await settle();
  calls[1].resolve({theme: 'dark'});
  await next;
  await settle();
  assert.deepEqual(log, ['busy', 'idle', 'busy', 'refresh', 'idle']);
});
