// The feedback toast's own timing, on playwright's clock.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage} from './harness.mjs';

const live = livePage({clock: true});
const toast = () => live.h.page.locator('.feedback-toast');

async function queueSentence() {
  const page = live.h.page;
  await page.getByRole('button', {name: '说一句话'}).click();
  await page.locator('#speak-text').fill('你好');
  await page.getByRole('button', {name: '加入播报队列'}).click();
  await toast().filter({hasText: '已加入播报队列'}).waitFor();
}

// From here on the page's time stands still and moves only when the test
// says so (a loaded machine cannot eat the margins); `body` runs so.
async function onStillClock(body) {
  const page = live.h.page;
  // The page's effects run after a frame (or a timer when no frame comes):
  // the ones the last steps scheduled run before the clock stops, or they
  // would wait for it.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 150))));
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  try {
    await body();
  } finally {
    await page.clock.resume();
  }
}

// The toast is still there 100 ms before `ms` and gone 100 ms after.
async function closesAfter(ms) {
  await live.h.page.clock.runFor(ms - 100);
  assert.equal(await toast().count(), 1);
  await live.h.page.clock.runFor(200);
  await toast().waitFor({state: 'detached'});
}

test('a success notice closes by itself after 4 seconds', async () => {
  const page = live.h.page;
  await page.getByRole('button', {name: '说一句话'}).click();
  await page.locator('#speak-text').fill('你好');
  await onStillClock(async () => {
    await page.getByRole('button', {name: '加入播报队列'}).click();
    await toast().filter({hasText: '已加入播报队列'}).waitFor();
    assert.equal(await toast().getAttribute('data-error'), 'false');
    await closesAfter(4000);
  });
});

test('the pointer holds the notice; 3 seconds after it left the notice closes', async () => {
  await queueSentence();
  await toast().hover();
  await onStillClock(async () => {
    await live.h.page.clock.runFor(10000);
    assert.equal(await toast().count(), 1);
    await live.h.page.mouse.move(5, 5);
    await closesAfter(3000);
  });
});

test('the focus inside the notice holds it; 3 seconds after it left the notice closes', async () => {
  await queueSentence();
  await live.h.page.mouse.move(5, 5);
  await toast().getByRole('button', {name: '关闭提示'}).focus();
  await onStillClock(async () => {
    await live.h.page.clock.runFor(10000);
    assert.equal(await toast().count(), 1);
    await live.h.page.evaluate(() => document.activeElement.blur());
    await closesAfter(3000);
  });
});
