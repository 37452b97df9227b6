// The MiniMax panel in states this service cannot make, on snapshots the
// test rewrites (the calls that would reach the vendor answered by the
// test): a verified key of the international site applies the site at once
// without a test; an unverified one waits for the test; the site fixed by
// the environment; an unreadable key restored; the parameters sheet's
// discard question (its close button; Chromium may close a sheet on a repeated
// Escape without asking).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, reread, until} from './harness.mjs';

const live = livePage();
const page = () => live.h.page;
const panel = () => page().locator('.minimax-panel');
const site = (name) => panel().getByRole('group', {name: '账号站点'}).getByRole('button', {name});
const callsOf = (from, cmd) => live.h.calls.slice(from).filter((c) => c.cmd === cmd);
const GLOBAL = 'https://api.minimax.io/v1/t2a_v2';
const CN = 'https://api.minimaxi.com/v1/t2a_v2';

// Every snapshot the page reads passes through `change(value)`.
async function withSnapshot(change, body) {
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_snapshot' && reply.ok ? {...reply, value: change(structuredClone(reply.value))} : reply));
  // Nothing may reach the vendor's sites: the voice list and tests answer here.
  live.h.answerInstead((cmd) => (cmd === 'get_available_voices' ? {ok: true, value: []} : undefined));
  try {
    await reread(live.h);
    await body();
  } finally {
    live.h.answerWith(null);
    live.h.answerInstead(null);
  }
}
const open = async () => {
  await page().locator('.nav-link[data-page="history"]').click();
  await page().locator('.nav-link[data-page="settings"]').click();
  await page().locator('.settings-nav-entry[data-section="voice"]').click();
  await panel().waitFor();
};
const credential = (extra) => ({configured: true, verified: true, destination_origin: 'https://api.minimax.io',
  origin: 'keychain', revision: 4, ...extra});

test('a verified key of another site applies it at once; an unverified one waits for its test', async () => {
  const saved = await live.h.saveSettings({speech: {provider: 'minimax', base_url: CN}});
  assert.equal(saved.ok, true, saved.error);
  let record = credential();
  await withSnapshot((s) => ({...s, minimax_credentials: {...s.minimax_credentials, minimax_global: record}}), async () => {
    await open();
    const applied = [];
    live.h.answerInstead((cmd, args) => {
      if (cmd === 'get_available_voices') return {ok: true, value: []};
      if (cmd === 'update_settings' && args.patch.speech?.base_url) {
        applied.push(args);
        return {ok: true, value: null};
      }
      return undefined;
    });
    const from = live.h.calls.length;
    const revision = (await live.h.call('get_snapshot')).value.settings_revision;
    await site('国际站').click();
    await until(() => applied.length === 1);
    assert.deepEqual(applied[0], {patch: {speech: {original_endpoint: CN, base_url: GLOBAL}}, expected_revision: revision});
    assert.deepEqual(callsOf(from, 'test_connection'), [], 'no test for a verified key');
    // The service still holds the mainland site: the switch has ended.
    await until(async () => (await site('国内站').getAttribute('aria-pressed')) === 'true');

    record = credential({verified: false});
    await reread(live.h);
    await site('国际站').click();
    await panel().getByText('密钥使用地址：https://api.minimax.io').waitFor();
    assert.equal(applied.length, 1, 'an unverified key is not applied');
    assert.equal(await panel().getByRole('button', {name: '测试连接'}).isEnabled(), true, 'the usable key can be tested');
    await site('国内站').click();
    await until(async () => (await site('国内站').getAttribute('aria-pressed')) === 'true');
  });
});

test('the environment fixes the site; an unreadable key offers the restore, which reloads the voices', async () => {
  await withSnapshot((s) => ({...s,
    configuration: null,
    secret_origins: {...s.secret_origins, minimax: 'unavailable'},
    secret_status: {...s.secret_status, minimax: true},
    minimax_credentials: {...s.minimax_credentials, minimax: {configured: true, verified: false,
      destination_origin: 'https://api.minimaxi.com', origin: 'unavailable', revision: 2}},
  }), async () => {
    await open();
    assert.equal(await panel().getByLabel('API Key').getAttribute('placeholder'), '已保存的密钥暂不可读');
    const restore = panel().getByRole('button', {name: '恢复系统凭据库访问'});
    const from = live.h.calls.length;
    live.h.answerInstead((cmd, args) => {
      if (cmd === 'get_available_voices') return {ok: true, value: []};
      if (cmd === 'authorize_secret') return {ok: true, value: null};
      return undefined;
    });
    await restore.click();
    await until(() => callsOf(from, 'authorize_secret').length === 1 && callsOf(from, 'get_available_voices').length >= 1);
    assert.deepEqual(callsOf(from, 'authorize_secret')[0].args, {name: 'minimax'});
  });
  // With a configuration file the same key is migrated instead.
  await withSnapshot((s) => ({...s, configuration: {...(s.configuration ?? {}), overrides: []},
    secret_origins: {...s.secret_origins, minimax: 'legacy_pending'},
    minimax_credentials: {...s.minimax_credentials, minimax: {configured: true, verified: false,
      destination_origin: 'https://api.minimaxi.com', origin: 'legacy_pending', revision: 2}},
  }), async () => {
    await open();
    await panel().getByRole('button', {name: '迁移旧密钥'}).waitFor();
    assert.equal(await panel().getByRole('button', {name: '恢复系统凭据库访问'}).count(), 0);
  });
  await withSnapshot((s) => ({...s, configuration: {...(s.configuration ?? {}), overrides: [{variable: 'TOVU_MINIMAX_BASE_URL'}]}}), async () => {
    await open();
    await panel().getByText('站点由 TOVU_MINIMAX_BASE_URL 指定。').waitFor();
    assert.equal(await site('国际站').isDisabled(), true);
    assert.equal(await site('国内站').isDisabled(), true);
  });
});

test('closing the parameters sheet with changes asks first; keeping edits keeps the sheet', async () => {
  await withSnapshot((s) => s, async () => {
    await open();
    await panel().getByRole('button', {name: '声音参数'}).click();
    const sheet = page().locator('dialog.info-sheet[open]');
    await sheet.getByRole('spinbutton', {name: '音调'}).fill('5');
    await sheet.getByRole('button', {name: '取消'}).click();
    const question = page().locator('dialog.confirmation-dialog[open]');
    await question.getByRole('button', {name: '继续编辑'}).click();
    assert.equal(await sheet.getByRole('spinbutton', {name: '音调'}).inputValue(), '5');
    await sheet.locator('.sheet-header').getByRole('button', {name: '关闭', exact: true}).click();
    await question.getByRole('button', {name: '放弃更改'}).click();
    await until(async () => (await page().locator('dialog.info-sheet[open]').count()) === 0);
    assert.notEqual((await live.h.call('get_snapshot')).value.settings.speech.pitch, 5);
  });
});

test('a failed sample shows its error and offers a retry; an ended one offers nothing', async () => {
  let job = {id: 'sample-job', status: 'failed', error: 'Speech synthesis failed'};
  await withSnapshot((s) => ({...s, jobs: [...(s.jobs ?? []), job], onboarding: {...s.onboarding, sample_job_id: job.id}}), async () => {
    await open();
    await panel().getByRole('button', {name: '试听一句话'}).click();
    const status = page().locator('dialog.info-sheet[open]').getByRole('status', {name: '当前试听状态'});
    await status.locator('.status-label.destructive').waitFor();
    const from = live.h.calls.length;
    live.h.answerInstead((cmd, args) => {
      if (cmd === 'get_available_voices') return {ok: true, value: []};
      if (cmd === 'job_action') return {ok: true, value: null};
      return undefined;
    });
    await status.getByRole('button', {name: '重试试听'}).click();
    await until(() => callsOf(from, 'job_action').length === 1);
    assert.deepEqual(callsOf(from, 'job_action')[0].args, {id: 'sample-job', action: 'retry'});
    assert.equal(await status.getByRole('button', {name: '现在播放'}).count(), 0);
    job = {id: 'sample-job', status: 'expired'};
    await reread(live.h);
    await status.getByText('试听已过期。').waitFor();
    assert.equal(await status.getByRole('button').count(), 0);
  });
});
