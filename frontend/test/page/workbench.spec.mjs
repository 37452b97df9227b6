// The workbench on agent entries laid over the live snapshot (the service
// here has no agent client): a pending approval that ages into "check the
// current status" on the view's own clock, the client filter, the away
// summary, and a message link into the history.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage} from './harness.mjs';
import {overlay} from './fixtures.mjs';

const live = livePage({clock: true});

async function show(patch) {
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_snapshot' && reply.ok ? {ok: true, value: overlay(reply.value, patch)} : reply));
  await live.h.emit('tovu:changed', {resource: 'agents'});
  await live.h.page.clock.runFor(150);
}
const now = () => live.h.page.evaluate(() => Date.now());
const entry = (over) => ({client: 'codex', project_id: 'abcdef0123', project: 'demo', session: 's-1', pending: false,
  can_focus: false, job_id: null, status: null, delivery_mode: null, error: null, wait_reason: null, ...over});

test('the live snapshot carries agent entries', async () => {
  assert.ok(Array.isArray((await live.h.call('get_snapshot')).value.agents));
});

test('an empty workbench offers to connect a coding agent', async () => {
  const {page} = live.h;
  await page.locator('.nav-link[data-page="workbench"]').click();
  await page.locator('.work-empty', {hasText: '暂无助手动态'}).waitFor();
  await page.getByRole('button', {name: '连接编程助手'}).click();
  assert.equal(await page.getByRole('tab', {name: '编程助手'}).getAttribute('aria-selected'), 'true');
  await page.locator('.nav-link[data-page="workbench"]').click();
});

test('an agent hook event shows in the workbench within a second', async () => {
  const {page} = live.h;
  assert.equal(live.h.agentHook('claude', {hook_event_name: 'Stop', session_id: 'live-1', turn_id: 't1', cwd: '/w/site'}), '{}\n');
  const started = Date.now();
  await page.locator('.work-recent .work-row[data-kind="finished"]', {hasText: 'site'}).waitFor({timeout: 1000});
  assert.ok(Date.now() - started <= 1000);
  const [made] = (await live.h.call('get_snapshot')).value.agents;
  assert.equal(await page.locator(`.work-row[data-agent="${made.id}"] .work-label`).textContent(), '本轮已结束');
});

test('a pending approval turns into "check the current status" after 15 minutes without a new snapshot', async () => {
  const {page} = live.h;
  const at = await now();
  await show({agents: [entry({id: 'p', kind: 'permission', pending: true, occurred_at: at})], counts: {agent_pending: 1}});
  const label = page.locator('.work-row[data-agent="p"] .work-label');
  await label.filter({hasText: '请求授权'}).waitFor();
  assert.equal(await page.locator('.work-count').textContent(), '1');
  // Snapshot reads are held: the label ages on the view's own clock.
  const release = live.h.holdSnapshots();
  try {
    await page.clock.runFor(15 * 60000 - 31000);
    assert.equal(await label.textContent(), '请求授权');
    await page.clock.runFor(31000 + 30000);
    await label.filter({hasText: '请核对当前状态'}).waitFor();
  } finally {
    release();
  }
});

test('the client filter, the away summary and the message link', async () => {
  const {page} = live.h;
  const at = await now();
  await show({
    agent_return: {returned_at: at - 60000, total: 3, pending: 1},
    agents: [entry({id: 'p', kind: 'input', pending: true, occurred_at: at}),
      entry({id: 'a', kind: 'finished', occurred_at: at - 1000, job_id: 'job-1', status: 'completed'}),
      entry({id: 'b', kind: 'started', client: 'claude', occurred_at: at - 2000})],
  });
  await page.locator('.work-attention', {hasText: '离开期间有 3 条会话动态，其中还有 1 条待确认。'}).waitFor();
  assert.equal(await page.locator('.work-row[data-agent="a"] .work-delivery').textContent(), '已播放');
  const filter = page.getByRole('group', {name: '筛选客户端'});
  await filter.getByRole('button', {name: 'Claude Code'}).click();
  assert.deepEqual(await page.locator('.work-recent .work-row').evaluateAll((l) => l.map((r) => r.dataset.agent)), ['b']);
  // The chosen client leaves the list: every recent entry shows again, without a filter.
  await show({agents: [entry({id: 'a', kind: 'finished', occurred_at: at - 1000, job_id: 'job-1', status: 'completed'})]});
  await page.locator('.work-attention', {hasText: '暂无待处理请求'}).waitFor();
  assert.deepEqual(await page.locator('.work-recent .work-row').evaluateAll((l) => l.map((r) => r.dataset.agent)), ['a']);
  assert.equal(await page.getByRole('group', {name: '筛选客户端'}).count(), 0);
  await page.getByRole('button', {name: '查看消息：demo'}).click();
  await page.locator('.inbox-view.history-view[data-section="job:job-1"]').waitFor();
  live.h.answerWith(null);
});

test('client and event icons, the quiet wave, and a focus that cannot reach the terminal', async () => {
  const {page} = live.h;
  await page.locator('.nav-link[data-page="workbench"]').click();
  const at = await now();
  await show({agents: [entry({id: 'c', kind: 'finished', client: 'cursor', occurred_at: at - 1000, can_focus: true}),
    entry({id: 't', kind: 'report', client: 'tovu', occurred_at: at - 2000}),
    entry({id: 'x', kind: 'started', client: 'codex', occurred_at: at - 3000})]});
  await page.locator('.work-row[data-agent="c"]').waitFor();
  assert.equal(await page.locator('.work-row[data-agent="c"] .work-client svg[data-icon="cursor"]').count(), 1);
  assert.equal(await page.locator('.work-row[data-agent="t"] .work-client .pixel-core').count(), 1);
  assert.equal(await page.locator('.work-row[data-agent="x"] .work-client *').count(), 0);
  assert.equal(await page.locator('.work-row[data-agent="x"] .work-label svg[data-icon="started"]').count(), 1);
  // Nothing waits: the wave of 37 columns.
  assert.equal(await page.locator('.work-attention .work-wave i').count(), 37);
  live.h.refuseWith((cmd, args) => (cmd === 'agent_control' && args.change?.action === 'focus'
    ? {ok: false, error: 'Check iTerm2 session and Automation access'} : null));
  try {
    await page.locator('.work-row[data-agent="c"]').getByRole('button', {name: 'iTerm2'}).click();
    await page.locator('.feedback-toast', {hasText: '无法返回会话。请检查原终端是否仍在运行，以及 TOVU 是否有自动化权限。'}).waitFor();
  } finally {
    live.h.refuseWith(null);
  }
  // With a request waiting, no wave.
  await show({agents: [entry({id: 'p', kind: 'permission', pending: true, occurred_at: at})]});
  await page.locator('.work-row[data-agent="p"]').waitFor();
  assert.equal(await page.locator('.work-wave').count(), 0);
  live.h.answerWith(null);
  await live.h.emit('tovu:changed', {resource: 'agents'});
  await page.clock.runFor(150);
});

test('dismissing a live approval request goes to the service, and the row follows its answer', async () => {
  const {page} = live.h;
  await page.locator('.nav-link[data-page="workbench"]').click();
  live.h.agentHook('claude', {hook_event_name: 'PermissionRequest', session_id: 'live-2', cwd: '/w/shop', tool_name: 'Bash'});
  const row = page.locator('.work-attention .work-row[data-kind="permission"]', {hasText: 'shop'});
  await row.waitFor({timeout: 5000});
  const id = await row.getAttribute('data-agent');
  await row.getByRole('button', {name: '收起提醒'}).click();
  const sent = () => live.h.calls.find((c) => c.cmd === 'agent_control' && c.args.change?.action === 'dismiss' && c.reply);
  for (let i = 0; i < 200 && !sent(); i += 1) await new Promise((resolve) => setTimeout(resolve, 20));
  assert.deepEqual(sent().args.change, {action: 'dismiss', id});
  if (sent().reply.ok) {
    await page.locator('.feedback-toast', {hasText: '已从工作台收起，原会话不受影响'}).waitFor();
    await page.locator(`.work-attention .work-row[data-agent="${id}"]`).waitFor({state: 'detached'});
  } else {
    // Refused (the service's agent control is not wired here): the request stays.
    await page.locator('.feedback-toast', {hasText: String(sent().reply.error)}).waitFor();
    assert.equal(await page.locator(`.work-attention .work-row[data-agent="${id}"]`).count(), 1);
  }
});

test('returning to a session and dismissing an alert, on recorded agent replies', async () => {
  const {page} = live.h;
  const at = await now();
  await page.locator('.nav-link[data-page="workbench"]').click();
  await show({agents: [entry({id: 'q', kind: 'permission', pending: true, can_focus: true, occurred_at: at})]});
  const row = page.locator('.work-row[data-agent="q"]');
  await row.waitFor();
  // The focus fails as it does when the terminal is gone.
  live.h.refuseWith((cmd, args) => (cmd === 'agent_control' && args.change?.action === 'focus'
    ? {ok: false, error: 'Check iTerm2 session and Automation access'}
    : cmd === 'agent_control' ? {ok: true, value: null} : null));
  await row.getByRole('button', {name: 'iTerm2'}).click();
  await page.getByText('无法返回会话。请检查原终端是否仍在运行，以及 TOVU 是否有自动化权限。').waitFor();
  await row.getByRole('button', {name: '收起提醒'}).click();
  await page.getByText('已从工作台收起，原会话不受影响').waitFor();
  const sent = live.h.calls.filter((c) => c.cmd === 'agent_control').map((c) => c.args.change);
  assert.deepEqual(sent.slice(-2), [{action: 'focus', id: 'q'}, {action: 'dismiss', id: 'q'}]);
  live.h.refuseWith(null);
  live.h.answerWith(null);
});

test('with nothing pending the attention section shows its 37-column wave', async () => {
  const {page} = live.h;
  const at = await now();
  await show({agents: [entry({id: 'w', kind: 'finished', occurred_at: at})]});
  await page.locator('.work-attention[data-pending="false"] .work-wave').waitFor();
  assert.equal(await page.locator('.work-wave i').count(), 37);
  live.h.answerWith(null);
});

test('a client without an icon of its own leaves no empty slot before the project name', async () => {
  const {page} = live.h;
  const at = await now();
  await show({agents: [entry({id: 'plain', kind: 'finished', occurred_at: at}),
    entry({id: 'iconed', client: 'cursor', kind: 'finished', occurred_at: at - 1000})]});
  await page.locator('.nav-link[data-page="workbench"]').click();
  const row = (id) => page.locator(`.work-row[data-agent="${id}"]`);
  await row('plain').waitFor();
  assert.equal(await row('plain').locator('.work-client').count(), 0);
  assert.equal(await row('iconed').locator('.work-client svg').count(), 1);
  const offset = (id) => row(id).evaluate((li) => li.querySelector('.work-identity strong').getBoundingClientRect().left -
    li.querySelector('.work-identity').getBoundingClientRect().left);
  assert.equal(await offset('plain'), 0);
  assert.equal(await offset('iconed'), 28);  // the 20-pixel icon and its 8-pixel gap
  live.h.answerWith(null);
});

// A request whose message waits says why, as its row in the queue does.
test('an approval queued behind a playing item says why it waits', async () => {
  const {page} = live.h;
  const at = await now();
  const approval = entry({id: 'behind', kind: 'permission', pending: true, occurred_at: at - 1000, job_id: 'job-behind',
    status: 'queued', ready_at: at - 500});
  const cases = [
    [{job_id: 'job-playing', status: 'playing', elapsed_ms: 1000, duration_ms: 9000}, at - 500, '等当前播报结束后播报'],
    [{job_id: null, status: 'idle', elapsed_ms: 0, duration_ms: null}, at + 60000, '稍后播报'],
    [{job_id: null, status: 'idle', elapsed_ms: 0, duration_ms: null}, at - 500, '已接收，等待投递'],
  ];
  try {
    await page.locator('.nav-link[data-page="workbench"]').click();
    for (const [playback, readyAt, label] of cases) {
      await show({agents: [{...approval, ready_at: readyAt}], playback});
      await page.locator('.work-row[data-agent="behind"] .work-delivery', {hasText: label}).waitFor({timeout: 5000});
    }
  } finally {
    live.h.answerWith(null);
  }
});
