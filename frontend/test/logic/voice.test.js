// The voice section's rules: the Realtime route, voices and speeds, the
// output device choices and the write queue.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {createWriteQueue, deviceOptions, openAiVoices, realtimeRoute, shownProvider, shownSpeed, shownVoice,
  speedRange, takesInstructions} from '../../src/settings/voice-rules.js';

test('the Realtime route is the OpenAI origin with one of its own speech models', () => {
  const cases = [
    ['https://api.openai.com/v1', 'gpt-realtime-2.1-mini', true], ['https://api.openai.com/v1/', ' tts-1 ', true],
    ['https://api.openai.com', 'tts-1-hd', true], ['https://api.openai.com/v1', 'gpt-4o-mini-tts', true],
    ['https://api.openai.com/v1', 'gpt-4o-mini-tts-2025-12-15', true], ['https://api.openai.com/v1', 'gpt-4o-mini-tts-2024-01-01', false],
    ['https://api.openai.com/v1', 'tts-1x', false], ['https://relay.example/v1', 'tts-1', false],
    ['http://127.0.0.1:9/v1', 'tts-1', false], ['', 'tts-1', true],  // an empty address is the OpenAI API
  ];
  for (const [address, model, expected] of cases) assert.equal(realtimeRoute(address, model), expected, `${address} ${model}`);
});

test('voices, stand-ins, speeds and instructions by route', () => {
  assert.ok(openAiVoices(true).includes('cedar') && !openAiVoices(true).includes('onyx'));
  assert.ok(openAiVoices(false).includes('onyx') && !openAiVoices(false).includes('cedar'));
  assert.deepEqual(['onyx', 'nova', 'fable', 'coral'].map((v) => shownVoice(v, true)), ['cedar', 'marin', 'marin', 'coral']);
  assert.deepEqual(['onyx', 'nova'].map((v) => shownVoice(v, false)), ['onyx', 'nova']);
  assert.deepEqual([speedRange(true), speedRange(false)], [{min: 0.25, max: 1.5}, {min: 0.25, max: 4}]);
  assert.deepEqual([shownSpeed(2, true), shownSpeed(2, false), shownSpeed(1.1, true)], [1.5, 2, 1.1]);
  assert.deepEqual([takesInstructions(true, 'tts-1'), takesInstructions(false, 'my-4o-mini-tts'), takesInstructions(false, 'tts-1')],
    [true, true, false]);
  assert.deepEqual(['system', 'openai', 'minimax', 'elevenlabs', undefined].map(shownProvider),
    ['system', 'openai', 'minimax', 'minimax', 'minimax']);
});

test('device choices: the default first, the list without its own default, a missing saved device kept', () => {
  const devices = [{id: 'default', name: 'Default'}, {id: 'usb', name: 'USB 耳机'}];
  assert.deepEqual(deviceOptions(devices, 'usb').map((o) => [o.value, o.label]),
    [['default', '跟随系统默认设备'], ['usb', 'USB 耳机']]);
  assert.deepEqual(deviceOptions(devices, 'gone').map((o) => [o.value, o.label]),
    [['default', '跟随系统默认设备'], ['usb', 'USB 耳机'], ['gone', '已选设备（暂未检测到）']]);
  assert.deepEqual(deviceOptions(null, '').map((o) => o.value), ['default']);
});

test('the write queue runs writes one at a time in order; only the latest write of a field sets its error', async () => {
  const log = [];
  const gates = [];
  const execute = (action) => new Promise((resolve) => gates.push(() => resolve(action())));
  const states = [];
  const queue = createWriteQueue(execute, (s) => states.push(s));
  const first = queue.write('output', () => { log.push('output 1'); return {ok: false, error: '设备忙'}; });
  const second = queue.write('voice', () => { log.push('voice'); return {ok: true}; }, () => log.push('voice follow-up'));
  const third = queue.write('output', () => { log.push('output 2'); return {ok: false}; });
  assert.equal(queue.state().inFlight, 3);
  await new Promise((r) => setTimeout(r, 0));
  assert.equal(gates.length, 1, 'one write at a time');
  for (let i = 0; i < 3; i += 1) {
    while (gates.length <= i) await new Promise((r) => setTimeout(r, 0));
    gates[i]();
  }
  assert.deepEqual(await Promise.all([first, second, third]), [false, true, false]);
  assert.deepEqual(log, ['output 1', 'voice', 'voice follow-up', 'output 2']);
  // The first output failure was overtaken by the second write of the field.
  assert.deepEqual(states.map((s) => s.errors.output ?? null).slice(3), [null, null, '保存未完成，请重试。']);
  assert.deepEqual(queue.state(), {inFlight: 0, errors: {output: '保存未完成，请重试。'}});
  const fourth = queue.write('output', () => ({ok: true}));
  while (gates.length < 4) await new Promise((r) => setTimeout(r, 0));
  gates[3]();
  assert.equal(await fourth, true);
  assert.deepEqual(queue.state(), {inFlight: 0, errors: {}});
  // A thrown write counts as a failure with its message, and the queue goes on.
  const thrown = createWriteQueue(async (action) => action());
  assert.equal(await thrown.write('key', () => { throw new Error('密钥被拒绝'); }), false);
  assert.equal(await thrown.write('voice', () => ({ok: true})), true);
  assert.deepEqual(thrown.state(), {inFlight: 0, errors: {key: '密钥被拒绝'}});
  thrown.discard();
  assert.deepEqual(thrown.state().errors, {});
});
