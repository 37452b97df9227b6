// Routes and the sidebar against a live service: pages and sections, the
// remembered start page, feedback kept to its page, the collapsed sidebar,
// the presence indicator and the setup steps.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage} from './harness.mjs';

const live = livePage();
const page = () => live.h.page;
const title = () => page().locator('.page-title h1').innerText();
const nav = (id) => page().locator(`.nav-link[data-page="${id}"]`).click();
const stored = () => page().evaluate(() => ({
  home: localStorage.getItem('tovu-agent-home'), guide: sessionStorage.getItem('tovu-guide-open'),
  step: sessionStorage.getItem('tovu-guide-step'),
}));

test('each page has its title, section and current entry', async () => {
  const cases = [['settings', '设置', 'general'], ['history', '播报记录', 'voice'], ['connections', '接入', 'voice']];
  for (const [id, text, section] of cases) {
    await nav(id);
    assert.equal(await title(), text);
    assert.equal(await page().locator('.empty-panel').getAttribute('data-section'), section);
    assert.equal(await page().locator('.nav-link[aria-current="page"]').getAttribute('data-page'), id);
    assert.equal(await page().locator('.page-body-settings').count(), id === 'settings' ? 1 : 0);
  }
  // No check-and-speak or speak buttons on the connections page.
  assert.equal(await page().getByRole('button', {name: '检查并播报'}).count(), 0);
  await nav('inbox');
  assert.equal(await page().getByRole('button', {name: '说一句话'}).count(), 1);
});

test('the output button opens the voice settings', async () => {
  await page().locator('.player-device').click();
  assert.equal(await title(), '设置');
  assert.equal(await page().locator('.empty-panel').getAttribute('data-section'), 'voice');
});

test('the workbench is remembered for the next start, the open guide wins over it', async () => {
  await nav('workbench');
  assert.deepEqual(await stored(), {home: '1', guide: null, step: null});
  await page().reload();
  await page().locator('.page-title h1', {hasText: '工作台'}).waitFor();
  await page().evaluate(() => { sessionStorage.setItem('tovu-guide-open', '1'); sessionStorage.setItem('tovu-guide-step', 'voice'); });
  await page().reload();
  // The guide's place: the queue with the setup steps.
  await page().locator('.setup-panel').waitFor();
  await nav('history');
  assert.deepEqual(await stored(), {home: '1', guide: null, step: null});
  await nav('inbox');
  assert.deepEqual(await stored(), {home: null, guide: null, step: null});
  await page().reload();
  await page().locator('.page-title h1', {hasText: '待播消息'}).waitFor();
});

test('feedback of a page disappears when the page changes', async () => {
  // A stale revision fails: an error toast on the queue page.
  live.h.answerWith((cmd, args, reply) => (cmd === 'check_and_speak' ? {ok: false, error: 'action_failed: boom'} : reply));
  try {
    await page().getByRole('button', {name: '检查并播报'}).click();
    await page().locator('.feedback-toast[data-error="true"]').waitFor();
  } finally {
    live.h.answerWith(null);
  }
  await nav('history');
  await page().locator('.feedback-toast').waitFor({state: 'detached'});
  // A failure that arrives after the page changed shows nothing.
  let failed = false;
  live.h.answerWith((cmd, args, reply) => (cmd === 'check_and_speak'
    ? new Promise((resolve) => setTimeout(() => { failed = true; resolve({ok: false, error: 'action_failed: late'}); }, 800))
    : reply));
  try {
    await page().getByRole('button', {name: '检查并播报'}).click();
    await nav('settings');
    while (!failed) await new Promise((resolve) => setTimeout(resolve, 20));
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await page().locator('.feedback-toast').count(), 0);
  } finally {
    live.h.answerWith(null);
  }
  await nav('inbox');
});

test('the collapsed sidebar keeps labels as tooltips and is remembered', async () => {
  await page().getByRole('button', {name: '收起侧栏'}).click();
  assert.equal(await page().evaluate(() => localStorage.getItem('tovu-sidebar-collapsed')), 'true');
  await page().reload();
  const settings = page().getByRole('button', {name: '设置', exact: true});
  await settings.waitFor();
  assert.equal(await page().locator('.nav-label').count(), 0);
  const tip = page().getByRole('tooltip', {name: '设置', exact: true});
  assert.equal(await tip.count(), 0);
  await settings.hover();
  await tip.waitFor();
  assert.equal(await settings.getAttribute('aria-describedby'), await tip.getAttribute('id'));
  // One presence button instead of the indicator, naming the state.
  const presence = page().locator('.presence-button');
  assert.match(await presence.getAttribute('aria-label'), /^在场状态：.+。.*。打开在场检测设置$/);
  await presence.click();
  assert.equal(await page().locator('.empty-panel').getAttribute('data-section'), 'presence');
  await page().getByRole('button', {name: '展开侧栏'}).click();
  await nav('inbox');
});

test('the presence indicator shows the label and the hint of the settings', async () => {
  const snapshot = (await live.h.call('get_snapshot')).value;
  const labels = {unknown: '在场状态未知', present: '在场', away: '已离开', locked: '屏幕已锁定'};
  const label = labels[snapshot.presence.state] ?? '等待检测';
  assert.equal(await page().locator('.presence-label').innerText(), label);
  assert.equal(await page().locator('.status-dot').first().getAttribute('data-state'), snapshot.presence.state);
  assert.equal((await live.h.saveSettings({presence_enabled: false})).ok, true);
  await page().locator('.presence-hint', {hasText: '手动播报模式'}).waitFor();
  assert.equal((await live.h.saveSettings({presence_enabled: true})).ok, true);
  await page().locator('.presence-hint', {hasText: '根据键鼠活动播报'}).waitFor();
  await page().locator('.player-title', {hasText: 'TOVU 随时待命'}).waitFor();
});

test('a started setup step opens its section and waits for a fitting operation', async () => {
  assert.equal((await live.h.saveSettings({onboarding_completed: false})).ok, true);
  await page().locator('.setup-panel').waitFor();
  assert.equal(await page().locator('.setup-step').count(), 4);
  // Presence by activity: the mode step is already complete.
  assert.equal(await page().locator('.setup-step[data-step="mode"]').getAttribute('data-completed'), 'true');
  await page().locator('.setup-step[data-step="mode"]').click();
  assert.equal(await title(), '设置');
  assert.equal(await page().locator('.empty-panel').getAttribute('data-section'), 'presence');
  // Muting is no operation of this step: the page stays.
  await page().getByRole('button', {name: '静音'}).click();
  await page().getByRole('button', {name: '恢复播报'}).click();
  await page().getByRole('button', {name: '静音'}).waitFor();
  assert.equal(await title(), '设置');
  await nav('inbox');
  await page().getByRole('button', {name: '先查看待播消息'}).click();
  await page().locator('.empty-panel[data-page="inbox"]').waitFor();
  assert.equal((await live.h.call('get_snapshot')).value.settings.onboarding_completed, true);
});
