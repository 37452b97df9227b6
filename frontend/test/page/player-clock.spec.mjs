// The player bar's clock on playwright's clock, the page's timers firing
// only as the test moves that clock: a timer that fires late, a position
// that the service sent before the one shown and one far ahead of it. While
// one item plays the clock never goes back and shows every whole second,
// and its progress never shrinks. The positions are the recorded `playing`
// state over a live message (fixtures.mjs says why).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {FIXTURES, overlay} from './fixtures.mjs';
import {livePage, reread, until} from './harness.mjs';

const live = livePage({clock: true});
const page = () => live.h.page;
const LENGTH = 20000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('the clock passes every second in order through late timers and positions out of step', async () => {
  const made = await live.h.call('submit_speech', {text: '季度预算评审：请在周五之前把修订后的预算表发给财务部'});
  assert.equal(made.ok, true, JSON.stringify(made));
  const job = {id: made.value.id, title: '季度预算评审', status: 'playing', handled: false};
  let position = 0;
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_snapshot' && reply.ok ? {ok: true, value: overlay(reply.value,
    {playback: {...FIXTURES.playing.patch.playback, job_id: job.id, elapsed_ms: position, duration_ms: LENGTH}, jobs: [job]})}
    : reply));
  try {
    await reread(live.h);
    const meta = page().locator('.player-meta');
    await meta.filter({hasText: '正在播放 · 0:00 / 0:20'}).waitFor();
    // Every clock the bar draws, with its progress, in the order drawn.
    await page().evaluate(() => {
      window.__drawn = [];
      const note = () => {
        const text = document.querySelector('.player-meta')?.textContent ?? '';
        const progress = Number(document.querySelector('.player-track')?.getAttribute('aria-valuenow'));
        const last = window.__drawn.at(-1);
        if (!last || last.text !== text || last.progress !== progress) window.__drawn.push({text, progress});
      };
      note();
      new MutationObserver(note).observe(document.querySelector('.player-bar'),
        {subtree: true, childList: true, characterData: true, attributes: true});
    });
    const drawn = () => page().evaluate(() => window.__drawn);
    const clock = page().clock;
    await clock.pauseAt(await page().evaluate(() => Date.now() + 300));
    // A new position reaches the page: the change event's gathering wait
    // (on the page's clock), then the read (real time) and its drawing.
    const send = async (elapsed) => {
      position = elapsed;
      const asked = live.h.calls.length;
      await live.h.emit('tovu:changed', {resource: 'runtime'});
      await clock.runFor(100);
      await until(() => live.h.calls.slice(asked).some((c) => c.cmd === 'get_snapshot' && c.reply));
      await sleep(100);
    };
    await clock.runFor(1000);
    await clock.fastForward(2300);  // one timer, 1.3 s late
    for (let i = 0; i < 4; i += 1) await clock.runFor(250);
    await send(2500);  // sent before the clock shown (late on its way)
    await clock.runFor(1000);
    await send(9200);  // far ahead of it
    for (let i = 0; i < 40; i += 1) await clock.runFor(250);
    await send(LENGTH);
    for (let i = 0; i < 8; i += 1) await clock.runFor(250);
    const seen = await drawn();
    const seconds = seen.map(({text}) => {
      const match = /^正在播放 · 0:(\d\d) \/ 0:20$/.exec(text);
      assert.ok(match, text);
      return Number(match[1]);
    }).filter((second, i, all) => i === 0 || second !== all[i - 1]);
    assert.deepEqual(seconds, Array.from({length: 21}, (_, i) => i), JSON.stringify(seen));
    for (let i = 1; i < seen.length; i += 1) assert.ok(seen[i].progress >= seen[i - 1].progress, JSON.stringify(seen));
  } finally {
    await page().clock.resume();
    live.h.answerWith(null);
    await reread(live.h);
    assert.equal((await live.h.call('job_action', {id: job.id, action: 'skip'})).ok, true);
  }
});
