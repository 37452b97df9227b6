// The workspace's refresh model and failure reports against a live service.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, start} from './harness.mjs';

const live = livePage();

const snapshots = (h = live.h) => h.calls.filter((c) => c.cmd === 'get_snapshot').length;
const settle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('ten change events within 100 ms make one refresh', async () => {
  // On playwright's clock, held still: the gathering wait ends when the test
  // moves the clock, and the refresh every 30 s stays away. The page's own
  // snapshot reads are counted as it makes them.
  const h = await start();
  try {
    await h.page.clock.install();
    await h.open();
    await h.page.locator('.page-title h1', {hasText: '待播消息'}).waitFor();
    h.holdEvents(true);
    await h.page.evaluate(() => {
      const handler = window.webkit.messageHandlers.tovu;
      const post = handler.postMessage;
      window.__snapshotReads = 0;
      window.__snapshotsOpen = 0;
      handler.postMessage = (message) => {
        const answer = post(message);
        if (message.cmd === 'get_snapshot') {
          window.__snapshotReads += 1;
          window.__snapshotsOpen += 1;
          const done = () => { window.__snapshotsOpen -= 1; };
          Promise.resolve(answer).then(done, done);
        }
        return answer;
      };
    });
    const count = () => h.page.evaluate(() => [window.__snapshotReads, window.__snapshotsOpen]);
    // The page's own start-up reads (and any a timer the clock's jump ran
    // makes) are answered and nothing new is asked for 300 ms of real time:
    // only then does counting begin.
    const quiet = async () => {
      let last = await count();
      for (let stable = 0, polls = 0; stable < 300; stable += 50, polls += 1) {
        assert.ok(polls < 200, 'the page kept reading its snapshot');
        await settle(50);
        const now = await count();
        if (now[1] !== 0 || now[0] !== last[0]) stable = -50;
        last = now;
      }
      return last[0];
    };
    await quiet();
    await h.page.clock.pauseAt(await h.page.evaluate(() => Date.now() + 1000));
    const base = await quiet();
    const reads = async () => (await count())[0] - base;
    const emit = (n) => h.page.evaluate((times) => {
      for (let i = 0; i < times; i += 1) window.__TOVU_SHELL__._emit('tovu:changed', {resource: 'jobs'});
    }, n);
    await emit(5);
    await h.page.clock.runFor(50);
    await emit(5);
    assert.equal(await reads(), 0);
    await h.page.clock.runFor(50);
    assert.equal(await reads(), 1);
    await h.page.clock.runFor(5000);
    assert.equal(await reads(), 1);
    // A later event makes the next.
    await emit(1);
    await h.page.clock.runFor(100);
    assert.equal(await reads(), 2);
  } finally {
    await h.stop();
  }
});

test('a lost connection refreshes at once', async () => {
  live.h.holdEvents(true);
  const before = snapshots();
  await live.h.emit('tovu:changed', {connection_lost: true});
  await settle(300);
  assert.equal(snapshots(), before + 1);
  await live.h.page.locator('.inbox-view').waitFor();
  live.h.holdEvents(false);
});

test('a failed operation is reported by its name and "unknown" only', async () => {
  assert.equal((await live.h.call('configure_history_password', {password: 'correct horse'})).ok, true);
  await live.h.page.reload();
  await live.h.page.getByRole('button', {name: '锁定客户端'}).click();
  await live.h.page.locator('#unlock-password').fill('wrong horse');
  await live.h.page.getByRole('button', {name: '解锁客户端'}).click();
  await live.h.page.locator('.lock-screen .alert').waitFor();
  const reports = live.h.calls.filter((c) => c.cmd === 'report_operation_failure');
  assert.deepEqual(reports.map((c) => c.args), [{operation: 'history-unlock', category: 'unknown'}]);
});

test('hiding the window under the lock drops personal items before the next frame', async () => {
  await live.h.page.locator('#unlock-password').fill('correct horse');
  await live.h.page.getByRole('button', {name: '解锁客户端'}).click();
  await live.h.page.locator('.sidebar-nav').waitFor();
  const hidden = await live.h.page.evaluate(() => new Promise((resolve) => {
    window.__TOVU_SHELL__._emit('tovu:changed', {window_visible: false});
    requestAnimationFrame(() => resolve({
      nav: document.querySelector('.sidebar-nav') !== null,
      loading: document.querySelector('.skeleton') !== null,
    }));
  }));
  assert.deepEqual(hidden, {nav: false, loading: true});
});

test('outside the shell the page is a preview and refuses commands', async () => {
  const preview = await start({shell: false});
  try {
    await preview.page.goto(preview.url);
    // The preview snapshot has not finished setup: the guide, whose saves are refused.
    await preview.page.locator('.setup-window').waitFor();
    await preview.page.getByRole('button', {name: '跳过动画'}).click();
    await preview.page.getByRole('button', {name: /使用系统语音/}).click();
    await preview.page.locator('.feedback-toast[data-error="true"]', {hasText: '当前为界面预览。请在 TOVU 桌面应用中执行此操作。'}).waitFor();
    await preview.page.locator('.setup-page[data-step="agents"]').waitFor();
    await preview.page.getByRole('button', {name: '自定义设置'}).click();
    await preview.page.locator('.minimax-panel').getByRole('button', {name: '跳过试听'}).click();
    const camera = preview.page.locator('.permission-row[data-permission="camera"]');
    assert.equal(await camera.locator('[data-badge]').innerText(), '预览 · 未核验');
    assert.equal(await camera.getByRole('button', {name: '授权摄像头'}).isDisabled(), true);
    assert.deepEqual(preview.calls, []);
    assert.deepEqual(await preview.page.evaluate(() => document.documentElement.lang), 'zh-CN');
  } finally {
    await preview.stop();
  }
});
