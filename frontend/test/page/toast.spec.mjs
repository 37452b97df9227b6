// The feedback toast's own timing, on playwright's clock.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage} from './harness.mjs';

const live = livePage({clock: true});
const toast = () => live.h.page.locator('.feedback-toast');

// With `paused`, the page's time stands from the submission on and moves
// only when the test says so.
async function queueSentence({paused = false} = {}) {
  const page = live.h.page;
  await page.getByRole('button', {name: '说一句话'}).click();
  await page.locator('#speak-text').fill('你好');
  if (paused) await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  await page.getByRole('button', {name: '加入播报队列'}).click();
  await toast().filter({hasText: '已加入播报队列'}).waitFor();
}

test('a success notice closes by itself after 4 seconds', async () => {
  try {
    await queueSentence({paused: true});
    assert.equal(await toast().getAttribute('data-error'), 'false');
    await live.h.page.clock.runFor(3900);
    assert.equal(await toast().count(), 1);
    await live.h.page.clock.runFor(200);
    await toast().waitFor({state: 'detached'});
  } finally {
    await live.h.page.clock.resume();
  }
});

test('the pointer holds the notice; 3 seconds after it left the notice closes', async () => {
  try {
    await queueSentence();
    await toast().hover();
    await live.h.page.clock.pauseAt(await live.h.page.evaluate(() => Date.now() + 1000));
    await live.h.page.clock.runFor(10000);
    assert.equal(await toast().count(), 1);
    await live.h.page.mouse.move(5, 5);
    await live.h.page.clock.runFor(2900);
    assert.equal(await toast().count(), 1);
    await live.h.page.clock.runFor(200);
    await toast().waitFor({state: 'detached'});
  } finally {
    await live.h.page.clock.resume();
  }
});
