// The feedback toast's own timing, on playwright's clock.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage} from './harness.mjs';

const live = livePage({clock: true});
// The clock also runs on its own while the test waits for the page, so
// each check keeps a margin of a second before its deadline.
const toast = () => live.h.page.locator('.feedback-toast');

async function queueSentence() {
  const page = live.h.page;
  await page.getByRole('button', {name: '说一句话'}).click();
  await page.locator('#speak-text').fill('你好');
  await page.getByRole('button', {name: '加入播报队列'}).click();
  await toast().filter({hasText: '已加入播报队列'}).waitFor();
}

test('a success notice closes by itself after 4 seconds', async () => {
  await queueSentence();
  assert.equal(await toast().getAttribute('data-error'), 'false');
  await live.h.page.clock.runFor(3000);
  assert.equal(await toast().count(), 1);
  await live.h.page.clock.runFor(1100);
  await toast().waitFor({state: 'detached'});
});

test('the pointer holds the notice; 3 seconds after it left the notice closes', async () => {
  await queueSentence();
  await toast().hover();
  await live.h.page.clock.runFor(10000);
  assert.equal(await toast().count(), 1);
  await live.h.page.mouse.move(5, 5);
  await live.h.page.clock.runFor(2000);
  assert.equal(await toast().count(), 1);
  await live.h.page.clock.runFor(1100);
  await toast().waitFor({state: 'detached'});
});
