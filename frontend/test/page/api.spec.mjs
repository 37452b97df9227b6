// The external-requests tab's local API card on recorded diagnostics (the
// API is not started here), the request guide sheet, the connection
// settings sheet, and a mail row's recorded credential states.
// Every address is on the loopback range; nothing is sent to them.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage} from './harness.mjs';
import {overlay} from './fixtures.mjs';

const live = livePage();

async function show(patch) {
  live.h.answerWith(patch ? (cmd, args, reply) =>
    (cmd === 'get_snapshot' && reply.ok ? {ok: true, value: overlay(reply.value, patch)} : reply) : null);
  await live.h.emit('tovu:changed', {resource: 'runtime'});
}

async function webhookTab() {
  const {page} = live.h;
  if (!(await page.locator('.connections-page').count())) await page.locator('.nav-link[data-page="connections"]').click();
  await page.getByRole('tab', {name: '外部请求'}).click();
  return page.locator('.connections-page .tab-panel:visible');
}

test('the local API card follows where the API listens', async () => {
  const tab = await webhookTab();
  const card = tab.locator('.connection-service-card');
  const port = (await live.h.call('get_snapshot')).value.settings.server.port;
  const cases = [
    [{diagnostics: {api_running: false, api_bound: null}, settings: {server: {enabled: false}}}, '本地接口已关闭',
      ['接口尚未监听，当前没有可用的接入地址。']],
    [{diagnostics: {api_running: false, api_bound: null}, settings: {server: {enabled: true}}}, '本地接口未就绪', []],
    [{diagnostics: {api_running: true, api_bound: {host: '127.0.0.1', port}, api_addresses: []},
      settings: {server: {enabled: true, host: '127.0.0.1', port}}}, '本地接口运行中', [`http://127.0.0.1:${port}`, '当前仅允许本机访问']],
    [{diagnostics: {api_running: true, api_bound: {host: '0.0.0.0', port}, api_addresses: []},
      settings: {server: {enabled: true, host: '0.0.0.0', port}}}, '本地接口运行中',
      ['当前监听：本机与网络接口', '已开启网络监听，但未找到可用的非回环 IPv4 地址，请检查网络连接。']],
    [{diagnostics: {api_running: true, api_bound: {host: '0.0.0.0', port},
      api_addresses: [{interface: 'lo:1', address: '127.0.0.2', url: `http://127.0.0.2:${port}`}], api_error: '端口已被占用'},
      settings: {server: {enabled: true, host: '0.0.0.0', port: port + 1}}}, '本地接口运行中',
      ['lo:1 · 127.0.0.2', `http://127.0.0.2:${port}`, '请选择对方设备可访问的地址。VPN 和防火墙可能影响连接。', '端口已被占用',
        '设置正在切换；上方显示当前实际监听地址。']],
  ];
  for (const [patch, title, texts] of cases) {
    await show(patch);
    await card.getByRole('heading', {name: title}).waitFor();
    let text = '';
    for (let i = 0; i < 200; i += 1) {
      text = await card.textContent();
      if (texts.every((expected) => text.includes(expected))) break;
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    for (const expected of texts) assert.ok(text.includes(expected), `${title}: ${expected} in ${text}`);
  }
  await show(null);
});

test('the request guide shows the endpoints and a speak example with a new key each time', async () => {
  const {page} = live.h;
  const tab = await webhookTab();
  const keyOf = async () => /Idempotency-Key: ([0-9a-f-]{36})/.exec(await page.locator('.info-sheet pre.code-block').textContent())[1];
  await show({diagnostics: {api_running: false}});
  await tab.locator('.connection-service-card h2', {hasText: /本地接口(未就绪|已关闭)/}).waitFor();
  await tab.getByRole('button', {name: '接入方式与调用示例'}).click();
  const sheet = page.getByRole('dialog', {name: '接入方式与调用示例'});
  await sheet.locator('.endpoint-list').waitFor();
  assert.equal(await sheet.locator('.endpoint-list li').count(), 4);
  assert.match(await sheet.textContent(), /接口尚未监听，当前仅显示配置示例。/);
  assert.match(await sheet.locator('pre').textContent(), /Authorization: Bearer <TOKEN>/);
  const first = await keyOf();
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  await show({diagnostics: {api_running: true, api_bound: {host: '127.0.0.1', port: 17000}}});
  await tab.locator('.connection-service-card h2', {hasText: '本地接口运行中'}).waitFor();
  await tab.getByRole('button', {name: '接入方式与调用示例'}).click();
  await sheet.locator('pre').waitFor();
  assert.notEqual(await keyOf(), first);
  assert.doesNotMatch(await sheet.textContent(), /接口尚未监听/);
  assert.match(await sheet.locator('pre').textContent(), /'http:\/\/127\.0\.0\.1:17000\/v1\/speak'/);  // the bound port
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  await show(null);
});

test('the connection settings sheet saves the port and guards unsaved changes', async () => {
  const {page} = live.h;
  const tab = await webhookTab();
  await tab.getByRole('button', {name: '连接设置'}).click();
  const sheet = page.getByRole('dialog', {name: '外部请求连接设置'});
  const port = (await live.h.call('get_snapshot')).value.settings.server.port;
  const next = port === 18787 ? 18788 : 18787;
  await sheet.getByLabel('端口').fill(String(next));
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  const discard = page.getByRole('alertdialog', {name: '放弃未保存的更改？'});
  await discard.getByRole('button', {name: '继续编辑'}).click();
  // The service answers a listener change once the listener runs there,
  // which this service without its API never does: the answer is recorded.
  live.h.refuseWith((cmd, args) => (cmd === 'update_settings' && args.patch?.server ? {ok: true, value: {}} : null));
  await sheet.getByRole('button', {name: '保存接口设置'}).click();
  await page.getByText('连接设置已保存').waitFor();
  assert.deepEqual(live.h.calls.filter((c) => c.cmd === 'update_settings').at(-1).args.patch, {server: {host: '127.0.0.1', port: next}});
  live.h.refuseWith(null);
  // The snapshot still holds the old port (the save was recorded): closing asks.
  await sheet.getByRole('button', {name: '关闭', exact: true}).click();
  await discard.getByRole('button', {name: '放弃更改'}).click();
  await sheet.waitFor({state: 'detached'});
});

test('a mail source whose stored password cannot be read offers to restore it', async () => {
  const {page} = live.h;
  const source = {id: 'mail-recorded', name: '工作邮箱', kind: 'mail', enabled: true, summary_enabled: true, revision: 1,
    token_hint: null, config: {password_configured: true, credential_unavailable: true}};
  live.h.answerWith((cmd, args, reply) => {
    if (cmd !== 'get_snapshot' || !reply.ok) return reply;
    const value = structuredClone(reply.value);
    value.sources = [...value.sources, source];
    return {ok: true, value};
  });
  live.h.refuseWith((cmd) => (cmd === 'authorize_secret' ? {ok: true, value: null} : null));
  await live.h.emit('tovu:changed', {resource: 'sources'});
  await page.getByRole('tab', {name: '邮箱'}).click();
  const row = page.locator('.source-row[data-source="mail-recorded"]');
  await row.waitFor();
  // This service keeps a configuration file: the legacy migration texts.
  await row.getByText('旧授权码待迁移，也可以在编辑中重新填写').waitFor();
  await row.getByText('请在编辑邮箱中验证连接并保存配置。').waitFor();
  await row.getByRole('button', {name: '迁移旧授权码'}).click();
  await page.getByText('旧授权码已迁移').waitFor();
  assert.deepEqual(live.h.calls.filter((c) => c.cmd === 'authorize_secret').at(-1).args, {name: 'mail:mail-recorded'});
  live.h.answerWith(null);
  live.h.refuseWith(null);
});
