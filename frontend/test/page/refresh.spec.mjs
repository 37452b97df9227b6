// The workspace's refresh model and failure reports against a live service.
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {start} from './harness.mjs';

let h;
before(async () => {
  h = await start();
  await h.open();
  await h.page.locator('.page-title h1', {hasText: '待播消息'}).waitFor();
});
after(async () => {
  if (h) {
    assert.deepEqual(await h.cspViolations(), []);
    await h.stop();
  }
});

const snapshots = () => h.calls.filter((c) => c.cmd === 'get_snapshot').length;
const settle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('ten change events within 100 ms make one refresh', async () => {
  await settle(300);
  const before = snapshots();
  await h.page.evaluate(() => {
    for (let i = 0; i < 10; i += 1) window.__TOVU_SHELL__._emit('tovu:changed', {resource: 'jobs'});
  });
  await settle(600);
  assert.equal(snapshots(), before + 1);
});

test('a lost connection refreshes at once', async () => {
  const before = snapshots();
  await h.emit('tovu:changed', {connection_lost: true});
  await settle(300);
  assert.equal(snapshots(), before + 1);
  await h.page.locator('.empty-panel[data-page="inbox"]').waitFor();
});

test('a failed operation is reported by its name and "unknown" only', async () => {
  assert.equal((await h.call('configure_history_password', {password: 'correct horse'})).ok, true);
  await h.page.reload();
  await h.page.getByRole('button', {name: '锁定客户端'}).click();
  await h.page.locator('#unlock-password').fill('wrong horse');
  await h.page.getByRole('button', {name: '解锁客户端'}).click();
  await h.page.locator('.lock-screen .alert').waitFor();
  const reports = h.calls.filter((c) => c.cmd === 'report_operation_failure');
  assert.deepEqual(reports.map((c) => c.args), [{operation: 'history-unlock', category: 'unknown'}]);
});

test('hiding the window under the lock drops personal items before the next frame', async () => {
  await h.page.locator('#unlock-password').fill('correct horse');
  await h.page.getByRole('button', {name: '解锁客户端'}).click();
  await h.page.locator('.sidebar-nav').waitFor();
  const hidden = await h.page.evaluate(() => new Promise((resolve) => {
    window.__TOVU_SHELL__._emit('tovu:changed', {window_visible: false});
    requestAnimationFrame(() => resolve({
      nav: document.querySelector('.sidebar-nav') !== null,
      locked: document.querySelector('.lock-screen') !== null,
    }));
  }));
  assert.deepEqual(hidden, {nav: false, locked: true});
});

test('outside the shell the page is a preview and refuses commands', async () => {
  const preview = await start({shell: false});
  try {
    await preview.page.goto(preview.url);
    await preview.page.locator('.preview-banner').waitFor();
    await preview.page.getByRole('button', {name: '静音'}).click();
    await preview.page.locator('.toast.error', {hasText: '当前为界面预览。请在 TOVU 桌面应用中执行此操作。'}).waitFor();
    assert.deepEqual(preview.calls, []);
    assert.deepEqual(await preview.page.evaluate(() => document.documentElement.lang), 'zh-CN');
  } finally {
    await preview.stop();
  }
});
