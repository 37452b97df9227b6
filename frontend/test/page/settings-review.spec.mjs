// The summary settings reached from the mail review (section
// `summary-review`): the settings page mounted in the frame's layout with
// the frame's way back, on the live service. The section stands centred in
// the content region, takes focus, is highlighted for 1600 ms, and
// "返回邮件回顾" goes back (held while the summary saves). Timers on
// playwright's clock.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, menuField} from './harness.mjs';

const live = livePage({clock: true});
const page = () => live.h.page;

// The settings page on `section`, in place of the frame; `back` says
// whether the frame holds a review draft (and so passes the way back).
const mount = (section, back = true) => page().evaluate(async ([section, back]) => {
  const {html, render, useRef} = await import('/vendor/htm/preact/standalone.mjs');
  const {SettingsPage} = await import('/src/settings/page.js');
  const {WorkspaceProvider} = await import('/src/workspace.js');
  const {ThemeProvider} = await import('/src/theme.js');
  window.__reviewLog = [];
  const log = (entry) => window.__reviewLog.push(entry);
  function Settings() {
    const leaveGuard = useRef(null);
    const navigation = {route: {page: 'settings', section, key: 1, setup: null}, leaveGuard,
      navigate: (...to) => log(['navigate', ...to]), cancelSetup: () => log(['cancelSetup'])};
    return html`<${SettingsPage} navigation=${navigation} onReturnToReview=${back ? () => log(['back']) : undefined} />`;
  }
  const root = document.getElementById('root');
  render(null, root);
  render(html`<${ThemeProvider}><${WorkspaceProvider}><div class="app-shell"><div></div><main class="app-main">
    <div class="page-body page-body-settings"><${Settings} /></div></main></div><//><//>`, root);
}, [section, back]);

const target = () => page().locator('#summary-settings-target');
const region = () => page().locator('.settings-content');
const backButton = () => page().getByRole('button', {name: '返回邮件回顾'});

test('arriving from the review centres, focuses and highlights the summary form, then goes back', async () => {
  await page().setViewportSize({width: 1100, height: 520});
  await page().clock.pauseAt(await page().evaluate(() => Date.now() + 1000));
  await mount('summary-review');
  await target().waitFor();
  assert.equal(await region().getAttribute('data-section'), 'summary');
  assert.equal(await page().locator('.settings-nav-entry[aria-current="page"]').getAttribute('data-section'), 'summary');
  assert.equal(await target().getAttribute('data-highlight'), null, 'not before the next frame');
  await page().clock.runFor(40);
  assert.equal(await target().getAttribute('data-highlight'), 'true');
  assert.equal(await page().evaluate(() => document.activeElement?.id), 'summary-settings-target');
  const placed = await page().evaluate(() => {
    const element = document.getElementById('summary-settings-target');
    const scroller = element.closest('.settings-content');
    const offset = Math.max(16, (scroller.clientHeight - element.offsetHeight) / 2);
    const top = element.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
    return {top, offset, scrolled: scroller.scrollTop, room: scroller.scrollHeight - scroller.clientHeight};
  });
  assert.ok(placed.scrolled > 0, JSON.stringify(placed));
  assert.ok(Math.abs(placed.top - placed.offset) <= 1, JSON.stringify(placed));
  await page().clock.runFor(1400);
  assert.equal(await target().getAttribute('data-highlight'), 'true');
  await page().clock.runFor(300);
  assert.equal(await target().getAttribute('data-highlight'), null);

  await backButton().click();
  assert.deepEqual(await page().evaluate(() => window.__reviewLog), [['back']]);
});

test('the way back waits while the summary saves', async () => {
  await mount('summary-review');
  await page().clock.runFor(40);
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  live.h.answerWith((cmd, args, reply) => (cmd === 'update_settings' ? held.then(() => reply) : reply));
  try {
    await page().locator('.summary-form').getByLabel('模型', {exact: true}).fill('review-model');
    await menuField(page().locator('.summary-form'), '摘要风格').choose('concise');
    await page().locator('.summary-form').getByRole('button', {name: '保存设置'}).click();
    await page().locator('.summary-form .summary-endpoint[inert]').waitFor({state: 'attached'});
    assert.equal(await backButton().isDisabled(), true);
    release();
    await page().locator('.summary-form .summary-endpoint:not([inert])').waitFor({state: 'attached'});
    assert.equal(await backButton().isDisabled(), false);
  } finally {
    live.h.answerWith(null);
    release();
  }
});

test('without a waiting review there is no way back; the plain summary section is not highlighted', async () => {
  for (const [section, back, highlight] of [['summary-review', false, 'true'], ['summary', true, null]]) {
    await mount(section, back);
    await target().waitFor();
    await page().clock.runFor(40);
    assert.equal(await backButton().count(), 0, section);
    assert.equal(await target().getAttribute('data-highlight'), highlight, section);
  }
});
