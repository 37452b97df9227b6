// Defects met by using the page, each held by a test against the live
// service: the token dialog after a new request source, the speak dialog's
// discard guard, the not-connected panel, the service's texts in English,
// the guide's camera row, the wording of titles and codes, a refusal
// without a text, the failed mail test as an alert, a queue row's cut
// source name, a row's tags beside its cut title, a muted caption named
// alike by its row, its detail and the player bar, the footnote of an
// item shown as captions, of a handled and of a finished one, the
// label and the count of an item shown as captions, a mute told as a
// notice, not an error, and the request guide's endpoints shown whole.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {existsSync} from 'node:fs';
import {livePage, reread, until} from './harness.mjs';
import {overlay} from './fixtures.mjs';

const live = livePage();
const page = () => live.h.page;
const nav = (name) => page().locator(`.nav-link[data-page="${name}"]`);
const toast = (text) => page().locator('.feedback-toast', {hasText: text});
const patched = (patch) => live.h.answerWith((cmd, args, reply) =>
  (cmd === 'get_snapshot' && reply.ok ? {ok: true, value: overlay(reply.value, typeof patch === 'function' ? patch(reply.value) : patch)} : reply));

// Each test starts on a fresh page, whatever the one before left open.
test.beforeEach(async () => {
  live.h.refuseWith(null);
  live.h.answerWith(null);
  await page().evaluate(() => sessionStorage.clear()).catch(() => {});
  await page().goto(live.h.url);
  await page().locator('.app-shell').waitFor();
});

async function language(lang) {
  assert.equal((await live.h.saveSettings({output_language: lang})).ok, true);
  await page().reload();
  await page().locator('.app-shell').waitFor();
}

test('a new request source is saved with a toast and its token dialog opens at once', async () => {
  await nav('connections').click();
  await page().getByRole('tab', {name: '外部请求'}).click();
  await page().locator('.connection-empty', {hasText: '还没有外部请求来源'}).getByRole('button', {name: '添加来源'}).click();
  const editor = page().locator('.mail-source-dialog');
  await editor.getByLabel('来源名称').pressSequentially('构建机');
  await editor.getByRole('button', {name: '保存', exact: true}).click();
  const dialog = page().locator('.token-dialog');
  await dialog.waitFor();
  await toast('消息来源已保存').waitFor();
  const made = live.h.calls.find((c) => c.cmd === 'create_source').reply.value;
  assert.equal(await dialog.locator('.token-value').textContent(), made.token);
  await dialog.getByRole('button', {name: '已保存'}).click();
  await dialog.waitFor({state: 'detached'});
  const saved = (await live.h.call('get_snapshot')).value.sources.find((s) => s.id === made.source.id);
  assert.equal((await live.h.call('delete_source', {id: saved.id, revision: saved.revision ?? 0})).ok, true);
});

// Each step waits for what it acts on: the dialog open (it opens after the
// frame is drawn, and keys typed before then go to the page) and the text
// the dialog holds drawn before Escape asks about it.
test('the speak dialog asks before Escape drops typed text, and a discarded draft is gone', async () => {
  await nav('inbox').click();
  await page().getByRole('button', {name: '说一句话'}).click();
  const speak = page().locator('dialog.speak-dialog');
  const area = page().locator('#speak-text');
  const submit = speak.getByRole('button', {name: '加入播报队列'});
  const opened = async () => {
    await speak.waitFor();
    await until(() => area.evaluate((el) => el.closest('dialog').open && document.activeElement === el));
  };
  await opened();
  await area.fill('Draft text');
  await until(async () => !(await submit.isDisabled()));
  await area.press('Escape');
  const discard = page().getByRole('alertdialog', {name: '放弃未保存的更改？'});
  await discard.waitFor();
  assert.equal(await speak.evaluate((d) => d.open), true);
  await discard.getByRole('button', {name: '继续编辑'}).click();
  await discard.waitFor({state: 'hidden'});
  assert.equal(await area.inputValue(), 'Draft text');
  // Cancel asks too; discarding closes and empties the dialog.
  await speak.getByRole('button', {name: '取消'}).click();
  await discard.getByRole('button', {name: '放弃更改'}).click();
  await until(async () => !(await speak.evaluate((d) => d.open)));
  await page().getByRole('button', {name: '说一句话'}).click();
  await opened();
  assert.equal(await area.inputValue(), '');
  await area.pressSequentially('Draft text');
  assert.equal(await area.inputValue(), 'Draft text');
  await area.fill('');
  await until(() => submit.isDisabled());
  await area.press('Escape');  // nothing typed: closes at once
  await until(async () => !(await speak.evaluate((d) => d.open)));
});

test('without the service the panel names the cause above its text, reconnects visibly and the frame drops stale state', async () => {
  const cause = 'Service is stopped or unavailable; no automatic start was attempted';
  const shown = '本机服务未运行或不可用，未尝试自动启动';  // the cause in the page's language
  patched({presence: {state: 'present'}});
  await reread(live.h);
  await page().locator('.presence-indicator, .app-sidebar', {hasText: '在场'}).first().waitFor();
  let held = null;
  live.h.refuseWith((cmd) => {
    if (cmd !== 'get_snapshot') return null;
    return held ? held.then(() => ({ok: false, error: cause})) : {ok: false, error: cause};
  });
  try {
    await live.h.emit('tovu:changed', {resource: 'runtime'});
    const panel = page().locator('.empty-panel', {hasText: '暂时无法连接本机服务'});
    await panel.waitFor();
    await panel.locator('.connection-error', {hasText: shown}).waitFor();
    // The cause stands above the text that points to it.
    const [errorTop, textTop] = await Promise.all([panel.locator('.connection-error').boundingBox(),
      panel.getByText('右下角的提示会保留具体原因').boundingBox()]);
    assert.ok(errorTop.y < textTop.y);
    // The sidebar and the player no longer tell the last known state.
    assert.equal(await page().locator('.app-sidebar').getByText('在场', {exact: true}).count(), 0);
    assert.equal(await page().locator('.player-title', {hasText: 'TOVU 随时待命'}).count(), 0);
    await page().locator('.player-title', {hasText: '暂时无法连接本机服务'}).waitFor();
    // Reconnect shows that it tries, then the attempt's time.
    let release;
    held = new Promise((resolve) => { release = resolve; });
    const button = panel.getByRole('button', {name: '重新连接'});
    await button.click();
    await until(async () => (await button.getAttribute('aria-busy')) === 'true');
    await new Promise((resolve) => setTimeout(resolve, 1100));
    release();
    held = null;
    await until(async () => (await button.getAttribute('aria-busy')) === null);
    await panel.locator('.connection-error', {hasText: shown}).waitFor();
    assert.match(await panel.locator('.hint').textContent(), /^最近一次尝试：/);
    live.h.refuseWith(null);
    await button.click();
    await panel.waitFor({state: 'detached'});
  } finally {
    live.h.refuseWith(null);
    live.h.answerWith(null);
  }
  await reread(live.h);
});

// The panel's text points to the notice where it stands: the toast at the
// lower right of the window, in either language.
test('without the service the panel points to the notice at the lower right, in either language', async () => {
  const cause = 'Service is stopped or unavailable; no automatic start was attempted';
  const cases = [['zh', '配置和消息尚未读取。可以重试连接，右下角的提示会保留具体原因。'],
    ['en', 'Settings and messages have not loaded. Retry the connection; the notice at the lower right retains the specific error.']];
  try {
    for (const [language, text] of cases) {
      assert.equal((await live.h.saveSettings({output_language: language})).ok, true);
      await page().reload();
      await page().locator('.app-shell').waitFor();
      live.h.refuseWith((cmd) => (cmd === 'get_snapshot' ? {ok: false, error: cause} : null));
      await live.h.emit('tovu:changed', {resource: 'runtime'});
      const panel = page().locator('.not-connected');
      await panel.getByText(text, {exact: true}).waitFor();
      const [notice, box] = await Promise.all([page().locator('.feedback-toast[data-error="true"]').boundingBox(), panel.boundingBox()]);
      const view = page().viewportSize();
      assert.ok(notice.x > view.width / 2 && notice.y > box.y + box.height, JSON.stringify([notice, box]));
      live.h.refuseWith(null);
    }
  } finally {
    live.h.refuseWith(null);
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
  }
});

// Ctrl+A selects the text of the field it is pressed in, and nothing
// elsewhere (where the browser would select all the text of the page).
test('Ctrl+A outside a text field selects nothing; in a field it selects the field\'s text', async () => {
  const selected = () => page().evaluate(() => String(getSelection()));
  await page().locator('.page-title h1').click();
  await page().keyboard.press('Control+a');
  assert.equal(await selected(), '');
  await nav('history').focus();
  await page().keyboard.press('Control+a');
  assert.equal(await selected(), '');
  const search = page().locator('.inbox-search input, input[type="search"]').first();
  await search.fill('电费提醒');
  await search.press('Control+a');
  assert.deepEqual(await search.evaluate((e) => [e.selectionStart, e.selectionEnd]), [0, 4]);
  await search.press('Backspace');
  assert.equal(await search.inputValue(), '');
});

test('a refusal without a text shows the general failure, never "null"', async () => {
  live.h.refuseWith((cmd) => (cmd === 'set_muted' ? {ok: false, error: null} : null));
  try {
    await page().getByRole('button', {name: '静音'}).click();
    await toast('操作没有完成，请稍后重试。').waitFor();
    assert.equal(await toast('null').count(), 0);
  } finally {
    live.h.refuseWith(null);
  }
});

test('a failed mail test is an alert apart from a passed one; the spinner sits on the button that runs', async () => {
  const answers = {};
  live.h.refuseWith((cmd) => answers[cmd]);
  try {
    await nav('connections').click();
    await page().getByRole('tab', {name: '邮箱'}).click();
    await page().locator('.connections-page .tab-panel:visible').getByRole('button', {name: '添加'}).click();
    const editor = page().locator('dialog.mail-source-dialog');
    await editor.getByLabel('邮箱账号').fill('me@example.com');
    // The dialog's top edge stays where it opened, and it keeps its size
    // from one tab to the next.
    const top = async () => (await editor.boundingBox()).y;
    const opened = await top();
    const tall = (await editor.boundingBox()).height;
    await editor.getByRole('tab', {name: '连接'}).click();
    assert.equal((await editor.boundingBox()).height, tall);
    assert.ok(Math.abs((await top()) - opened) <= 1, `top moved from ${opened} to ${await top()}`);
    // A new mailbox has no password to keep; the server and port come first.
    assert.equal(await editor.getByText('留空保留现有授权码', {exact: false}).count(), 0);
    const labels = await editor.locator('[data-form-section="connection"] .field-label').allTextContents();
    assert.deepEqual(labels.slice(0, 2), ['IMAP 服务器', 'TLS 端口']);
    await editor.getByLabel('IMAP 服务器').fill('imap.example.com');
    await editor.getByLabel('授权码或应用密码').fill('wrong');
    let answer;
    answers.mail_setup = new Promise((resolve) => { answer = resolve; });
    await editor.getByRole('button', {name: '测试连接'}).click();
    await until(async () => (await editor.getByRole('button', {name: '测试连接'}).getAttribute('aria-busy')) === 'true');
    assert.equal(await editor.getByRole('button', {name: '保存并测试'}).getAttribute('aria-busy'), null);
    answer({ok: true, value: {success: false, message: 'IMAP 认证：服务器拒绝认证，请检查账号、专用授权码及 IMAP 是否已启用',
      activated: false}});
    const failed = editor.locator('.mail-setup-result[data-error="true"]');
    await failed.waitFor();
    assert.ok(Math.abs((await top()) - opened) <= 1);
    assert.equal(await failed.getAttribute('role'), 'alert');
    const failedColour = await failed.evaluate((e) => getComputedStyle(e).color);
    answers.mail_setup = {ok: true, value: {success: true, message: 'ok', activated: false}};
    await editor.getByRole('button', {name: '测试连接'}).click();
    const passed = editor.locator('.mail-setup-result[data-error="false"]');
    await passed.waitFor();
    assert.notEqual(await passed.evaluate((e) => getComputedStyle(e).color), failedColour);
    await editor.getByRole('button', {name: '取消'}).click();
    await page().getByRole('alertdialog', {name: '放弃未保存的更改？'}).getByRole('button', {name: '放弃更改'}).click();
    await editor.waitFor({state: 'detached'});
  } finally {
    live.h.refuseWith(null);
  }
});

test('the guide does not call a missing camera granted', async () => {
  if (existsSync('/dev/video0')) return;  // this machine has a camera
  await nav('settings').click();
  await page().getByRole('button', {name: '打开配置引导'}).click();
  await page().locator('.setup-page[data-step="voice"]').waitFor();
  await page().locator('.minimax-panel').getByRole('button', {name: /跳过试听|下一步/}).click();
  const camera = page().locator('.permission-row[data-permission="camera"]');
  await camera.waitFor();
  assert.notEqual(await camera.getAttribute('data-status'), 'authorized');
  assert.equal(await camera.locator('.permission-granted').count(), 0);
  await page().locator('.setup-identity').getByRole('button', {name: '返回应用'}).click();
  await page().locator('.app-shell').waitFor();
});

test('an agent signal shows the project code its announcement names', async () => {
  assert.equal(live.h.agentHook('claude', {hook_event_name: 'Stop', session_id: '13c6b81a-live', turn_id: 't1', cwd: '/w/site'}), '{}\n');
  await nav('workbench').click();
  const row = page().locator('.work-row[data-kind="finished"]', {hasText: 'site'});
  await row.waitFor();
  const made = (await live.h.call('get_snapshot')).value.agents.find((a) => a.kind === 'finished');
  assert.equal(await row.locator('.agent-code').textContent(), String(made.project_id).slice(0, 6));
});

test('in English the service\'s own texts, titles and key names read in English', async () => {
  await language('en');
  try {
    // The manual source's name and the original's title prefix.
    await nav('inbox').click();
    await page().getByRole('button', {name: 'Say something'}).click();
    await page().locator('#speak-text').fill('Hello from the test');
    await page().getByRole('button', {name: 'Add to queue'}).click();
    await nav('inbox').click();
    const row = page().locator('.message-row-source', {hasText: 'Manual playback'}).first();
    await row.waitFor();
    assert.equal(await page().locator('.message-row-source', {hasText: '手动播报'}).count(), 0);
    // A reminder's detail: its header and its original's line; the source menu.
    const at = Date.now() + 3 * 3600000;
    assert.equal((await live.h.call('create_reminder', {text: 'Call the office', at})).ok, true);
    await page().locator('.message-row', {hasText: 'Call the office'}).click();
    await page().locator('.message-detail .page-subtitle', {hasText: /^Manual playback · /}).waitFor();
    await page().locator('.message-detail .detail-label', {hasText: /^Manual playback · /}).first().waitFor();
    await page().locator('.inbox-source-trigger').click();
    await page().locator('.source-filter-menu [role="option"]', {hasText: 'Manual playback'}).waitFor();
    assert.equal(await page().locator('.inbox-view', {hasText: '手动播报'}).count(), 0);
    await page().locator('.inbox-source-trigger').click();

    const mail = {id: 'mail-1', name: 'Work', kind: 'mail', enabled: true, summary_enabled: true, revision: 1, token_hint: null,
      config: {password_configured: true, host: 'imap.example.com', username: 'me@example.com'}};
    live.h.answerWith((cmd, args, reply) => {
      if (!reply.ok) return reply;
      if (cmd === 'get_snapshot') {
        return {ok: true, value: overlay(reply.value, {sources: [...reply.value.sources, mail],
          diagnostics: {mail: {'mail-1': '已连接，等待新邮件'}, api_error: '无法监听 127.0.0.1:17654：Address already in use'},
          onboarding: {mail_tested: {'mail-1': true}}})};
      }
      if (cmd === 'get_messages') {
        // An original played by hand carries the "原文 · " prefix the service gives it.
        const items = reply.value.items.map((job, i) => (i === 0 ? {...job, title: '原文 · Deploy finished'} : job));
        return {ok: true, value: {...reply.value, items}};
      }
      return reply;
    });
    await page().reload();
    await page().locator('.app-shell').waitFor();
    await page().locator('.message-row', {hasText: 'Original · Deploy finished'}).first().waitFor();
    await nav('connections').click();
    await page().getByRole('tab', {name: 'Mail'}).click();
    await page().locator('.source-row', {hasText: 'Connected; waiting for new mail'}).waitFor();
    // The row's badges stand side by side, also in the small window.
    await page().setViewportSize({width: 1000, height: 680});
    const badges = await page().locator('.source-row', {hasText: 'Work'}).locator('.badge').evaluateAll((all) =>
      all.map((el) => [el.textContent, Math.round(el.getBoundingClientRect().top)]));
    await page().setViewportSize({width: 1100, height: 760});
    assert.deepEqual(badges.map(([text]) => text), ['Ready', 'AI summary']);
    assert.equal(badges[0][1], badges[1][1], 'one line');
    await page().getByRole('button', {name: 'Add', exact: true}).click();
    await page().getByRole('heading', {name: 'Add mailbox'}).waitFor();
    await page().locator('dialog.mail-source-dialog').getByRole('button', {name: 'Cancel'}).click();
    await page().getByRole('tab', {name: 'External requests'}).click();
    await page().getByText('Cannot listen on 127.0.0.1:17654: Address already in use.', {exact: true}).waitFor();
    live.h.answerWith(null);

    // The add-source title, and the token dialog's close button.
    await page().locator('.connection-empty').getByRole('button', {name: 'Add source'}).click();
    await page().getByRole('heading', {name: 'Add request source'}).waitFor();
    await page().locator('dialog.mail-source-dialog').getByLabel('Source name').fill('Build box');
    await page().locator('dialog.mail-source-dialog').getByRole('button', {name: 'Save', exact: true}).click();
    await page().locator('.token-dialog').getByRole('button', {name: 'I\'ve saved it'}).click();

    // The shortcut keys by their names on Linux.
    await nav('settings').click();
    await page().locator('.settings-nav-entry[data-section="shortcuts"]').click();
    await page().getByText('Ctrl, Alt or Super', {exact: false}).first().waitFor();
    assert.equal(await page().getByText('⌃, ⌘ or ⌥', {exact: false}).count(), 0);
    await page().locator('kbd', {hasText: 'Ctrl+Alt+Shift+O'}).first().waitFor();
  } finally {
    live.h.answerWith(null);
    await language('zh');
  }
});

// A queue row's source name that does not fit is cut with a whole "…": the
// name alone is the box that is cut, not the box that holds the icon too
// (the desktop web view clips the ellipsis of such a box).
test('a queue row\'s cut source name is the only box that is cut, and it ends in an ellipsis', async () => {
  await language('en');
  try {
    const made = await live.h.call('submit_speech', {text: 'A notification from the build server about the nightly run'});
    assert.equal(made.ok, true, JSON.stringify(made));
    const id = made.value.id;
    // A fixed day of two digits: the row's date takes the same width on any
    // day the test runs, so that the name is cut whatever today is.
    const notification = (job) => (job.id !== id ? job
      : {...job, kind: 'event', summary_mode: 'notification_sender', priority: 'urgent', created_at: Date.UTC(2026, 11, 30, 12)});
    live.h.answerWith((cmd, args, reply) => {
      if (!reply.ok) return reply;
      if (cmd === 'get_snapshot') return {ok: true, value: {...reply.value, jobs: (reply.value.jobs ?? []).map(notification)}};
      if (cmd === 'get_messages') return {ok: true, value: {...reply.value, items: (reply.value.items ?? []).map(notification)}};
      return reply;
    });
    await page().reload();
    await nav('inbox').click();
    await page().getByRole('button', {name: 'Select multiple'}).click();
    const source = page().locator(`.message-row-wrapper[data-job="${id}"] .message-row-source`);
    await source.filter({hasText: 'System notifications'}).waitFor();
    const cut = await source.evaluate((label) => [label, ...label.querySelectorAll('*')]
      .filter((box) => box.scrollWidth > box.clientWidth + 1)
      .map((box) => ({holds: box.children.length, ending: getComputedStyle(box).textOverflow, text: box.textContent.trim()})));
    assert.deepEqual(cut, [{holds: 0, ending: 'ellipsis', text: 'System notifications'}]);
  } finally {
    live.h.answerWith(null);
    await language('zh');
  }
});

test('speech in the system voice counts in the usage sheet', async () => {
  assert.equal((await live.h.saveSettings({speech: {provider: 'system'}})).ok, true);
  try {
    // A preview of the system voice: one synthesis, whatever the audio output then does.
    await live.h.call('test_connection', {kind: 'voice_preview_active', source_id: crypto.randomUUID()});
    await until(async () => ((await live.h.call('get_snapshot')).value.usage_7d.tts_requests ?? 0) > 0);
    await nav('settings').click();
    await page().locator('.settings-nav-entry[data-section="privacy"]').click();
    await page().getByRole('button', {name: '查看统计'}).click();
    const tile = page().locator('.usage-tile', {hasText: '语音合成'});
    await tile.waitFor();
    assert.equal(await page().getByText('最近 7 天暂无调用记录。').count(), 0);
    assert.match(await tile.textContent(), /1 次/);
  } finally {
    assert.equal((await live.h.saveSettings({speech: {provider: 'minimax'}})).ok, true);
  }
});

// A title the service cut from a longer text (its first 44 characters)
// goes on with the text as far as the room of its box goes: a list row cuts
// it with an ellipsis at the row's edge, the detail heading after three
// lines; at the window's least size and its usual one.
test('a title the service cut from a longer text uses the room of its row and of the detail heading', async () => {
  const text = 'The recording of Monday\'s all-hands was played at on-site screens in every office; ' +
    'the replay link and the slides are in the team folder until Friday.';
  const made = await live.h.call('submit_speech', {text});
  assert.equal(made.ok, true, JSON.stringify(made));
  const title = Array.from(text).slice(0, 44).join('');
  assert.equal((await live.h.call('get_message_detail', {id: made.value.id})).value.job.title, title);
  const shown = [];
  try {
    for (const [width, height] of [[1000, 656], [1100, 736]]) {
      await page().setViewportSize({width, height});
      await nav('history').click();
      await nav('inbox').click();
      const row = page().locator(`.message-row-wrapper[data-job="${made.value.id}"]`);
      const line = row.locator('.message-row-title-text');
      await line.waitFor();
      shown.push({at: width, row: await line.evaluate((box) => ({text: box.textContent,
        cutAtItsEdge: box.scrollWidth > box.clientWidth && getComputedStyle(box).textOverflow === 'ellipsis'}))});
      await row.locator('.message-row').click();
      const heading = page().locator(`.message-detail[data-job="${made.value.id}"] .message-detail-title:visible`);
      await heading.waitFor();
      shown.push({at: width, heading: await heading.evaluate((box) => ({text: box.textContent,
        lines: Math.round(box.clientHeight / parseFloat(getComputedStyle(box).lineHeight))}))});
      if (width === 1000) {
        await page().locator('dialog[open]').getByRole('button', {name: '关闭', exact: true}).click();
        await heading.waitFor({state: 'hidden'});
      }
    }
  } finally {
    await page().setViewportSize({width: 1100, height: 760});
  }
  // The text takes more than three lines of the heading at either width.
  const expected = [1000, 1100].flatMap((at) => [{at, row: {text, cutAtItsEdge: true}}, {at, heading: {text, lines: 3}}]);
  assert.deepEqual(shown, expected);
});

test('a title made of a mail\'s sender line reads in the page\'s language, whole where its text is at hand', async () => {
  // The content the mail reader makes of a mail without a subject.
  const text = '发件人：Alice Chen <alice@example.test>\nReminder: the report is due on Friday.';
  const made = await live.h.call('submit_speech', {text});
  assert.equal(made.ok, true, JSON.stringify(made));
  const stored = (await live.h.call('get_message_detail', {id: made.value.id})).value.job.title;
  assert.equal(stored, Array.from(text).slice(0, 44).join(''));
  const shown = {zh: '发件人：Alice Chen <alice@example.test> Reminder: the report is due on Friday.',
    en: 'From: Alice Chen <alice@example.test> Reminder: the report is due on Friday.'};
  try {
    for (const lang of ['en', 'zh']) {
      await language(lang);
      await nav('inbox').click();
      const row = page().locator(`.message-row-wrapper[data-job="${made.value.id}"]`);
      await row.waitFor();
      assert.equal((await row.locator('.message-row-title').textContent()).trim(), shown[lang], lang);
      await row.locator('.message-row').click();
      const heading = page().locator(`.message-detail[data-job="${made.value.id}"] .message-detail-title`);
      await heading.waitFor();
      assert.equal(await heading.textContent(), shown[lang], lang);
    }
  } finally {
    await language('zh');
  }
});

// A row's tags (captions only, the merged count, handled) stand whole beside
// its title, which alone is cut, whichever language makes it the longer,
// in the queue and in the history. The caption delivery and the merge are
// recorded on a live message: a caption needs the desktop caption panel
// (a display), the count is what a source's merge window leaves.
test('a queue and a history row keep their tags whole beside a cut title, in both languages', async () => {
  const title = 'Quarterly budget review: send the revised department spreadsheets to finance before Friday';
  const made = await live.h.call('submit_speech', {text: title});
  assert.equal(made.ok, true, JSON.stringify(made));
  const id = made.value.id;
  for (const action of ['skip', 'handled']) assert.equal((await live.h.call('job_action', {id, action})).ok, true, action);
  const delivered = (job) => (job.id !== id ? job : {...job, delivery_mode: 'subtitle_only', member_count: 3});
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_messages' && reply.ok
    ? {ok: true, value: {...reply.value, items: (reply.value.items ?? []).map(delivered)}} : reply));
  const tags = {zh: ['纯字幕', '3 条', '已处理'], en: ['Captions only', '3 items', 'Handled']};
  const all = {zh: '全部', en: 'All'};
  try {
    for (const lang of ['en', 'zh']) {
      await language(lang);
      for (const view of ['inbox', 'history']) {
        await nav(view).click();
        if (view === 'inbox') await page().getByRole('radio', {name: all[lang]}).click();
        const line = page().locator(`.message-row-wrapper[data-job="${id}"] .message-row-title`);
        await line.waitFor();
        const shown = await line.evaluate((box) => {
          const edge = box.getBoundingClientRect();
          return {
            tags: [...box.querySelectorAll('small')].map((tag) => {
              const at = tag.getBoundingClientRect();
              return {text: tag.textContent.trim(), whole: at.left >= edge.left - 0.5 && at.right <= edge.right + 0.5};
            }),
            cut: [box, ...box.querySelectorAll('*')].filter((part) => part.scrollWidth > part.clientWidth + 1)
              .map((part) => ({holds: part.children.length, ending: getComputedStyle(part).textOverflow})),
          };
        });
        assert.deepEqual(shown, {tags: tags[lang].map((text) => ({text, whole: true})), cut: [{holds: 0, ending: 'ellipsis'}]},
          `${lang} ${view}`);
      }
    }
  } finally {
    live.h.answerWith(null);
    await language('zh');
  }
});

// An item shown as captions, without sound, does not say in its detail that
// its audio finished playing.
test('a caption-only item in the history says it was shown as captions, in either language', async () => {
  const made = await live.h.call('submit_speech', {text: 'The build finished while the sound was muted'});
  assert.equal(made.ok, true, JSON.stringify(made));
  const id = made.value.id;
  assert.equal((await live.h.call('job_action', {id, action: 'skip'})).ok, true);
  const spoken = await live.h.call('submit_speech', {text: 'The build finished with the sound on'});
  assert.equal(spoken.ok, true, JSON.stringify(spoken));
  assert.equal((await live.h.call('job_action', {id: spoken.value.id, action: 'skip'})).ok, true);
  // The delivery that showed it as captions (none runs here): completed so.
  const captioned = (job) => (job?.id === id ? {...job, status: 'completed', delivery_mode: 'subtitle_only'} : job);
  live.h.answerWith((cmd, args, reply) => {
    if (!reply.ok) return reply;
    if (cmd === 'get_messages') return {ok: true, value: {...reply.value, items: reply.value.items.map(captioned)}};
    if (cmd === 'get_message_detail') return {ok: true, value: {...reply.value, job: captioned(reply.value.job)}};
    return reply;
  });
  const footnotes = {
    zh: ['这条消息以字幕显示，没有播放声音。', '播报完成只代表声音播放完毕。'],
    en: ['This message was shown as captions, without sound.', 'Completed speech means the audio finished playing'],
  };
  try {
    for (const lang of ['en', 'zh']) {
      await language(lang);
      await nav('history').click();
      const [captions, sound] = footnotes[lang];
      for (const [job, says, lacks] of [[id, captions, sound], [spoken.value.id, sound, captions]]) {
        await page().locator(`.message-row-wrapper[data-job="${job}"] .message-row`).click();
        const footnote = page().locator(`.message-detail[data-job="${job}"] .detail-footnote`);
        await footnote.waitFor();
        const text = await footnote.textContent();
        assert.ok(text.includes(says), `${lang}: ${text}`);
        assert.ok(!text.includes(lacks), `${lang}: ${text}`);
      }
    }
  } finally {
    live.h.answerWith(null);
    await language('zh');
  }
});

// The footnote says that a finished playback is not a handled matter, and
// until when the message is spoken automatically: the first only until the
// message is handled, the second only while it can still be spoken so.
// The expiry is the one a request with a lifetime carries (laid over here).
test('a detail\'s footnote leaves out the handled hint once handled and the expiry once finished, in either language', async () => {
  const ids = {};
  for (const name of ['waiting', 'handled', 'skipped']) {
    const made = await live.h.call('submit_speech', {text: `Footnote check: ${name}`});
    assert.equal(made.ok, true, JSON.stringify(made));
    ids[name] = made.value.id;
  }
  assert.equal((await live.h.call('job_action', {id: ids.handled, action: 'handled'})).ok, true);
  assert.equal((await live.h.call('job_action', {id: ids.skipped, action: 'skip'})).ok, true);
  const expiring = (job) => (Object.values(ids).includes(job?.id) ? {...job, expires_at: Date.now() + 3600000} : job);
  live.h.answerWith((cmd, args, reply) => {
    if (!reply.ok) return reply;
    if (cmd === 'get_messages') return {ok: true, value: {...reply.value, items: reply.value.items.map(expiring)}};
    if (cmd === 'get_message_detail') return {ok: true, value: {...reply.value, job: expiring(reply.value.job)}};
    return reply;
  });
  const said = {
    zh: {hint: '请单独标记“已处理”', expiry: '后不再自动播报。', all: '全部'},
    en: {hint: 'Mark it handled separately', expiry: 'onward, it is no longer spoken automatically.', all: 'All'},
  };
  // [view, item, the hint shown, the expiry shown]
  const cases = [['inbox', 'waiting', true, true], ['inbox', 'handled', false, false], ['history', 'skipped', true, false]];
  try {
    for (const lang of ['en', 'zh']) {
      await language(lang);
      for (const [view, name, hint, expiry] of cases) {
        await nav(view).click();
        if (view === 'inbox') await page().getByRole('radio', {name: said[lang].all}).click();
        await page().locator(`.message-row-wrapper[data-job="${ids[name]}"] .message-row`).click();
        const detail = page().locator(`.message-detail[data-job="${ids[name]}"]`);
        await detail.locator('.detail-actions').first().waitFor();
        const text = (await detail.locator('.detail-footnote').allTextContents()).join('');
        assert.deepEqual([text.includes(said[lang].hint), text.includes(said[lang].expiry)], [hint, expiry], `${lang} ${name}: ${text}`);
      }
    }
  } finally {
    live.h.answerWith(null);
    await language('zh');
  }
});

// An item that was only shown as captions is named so in its row and its
// detail, not "Spoken", and its detail counts the showings (its own and a
// muted "Play again"), never "Played 0 times". The showings are the
// service's record of the item (a caption needs the desktop panel, a
// display); an item heard since by a replay is spoken again.
test('a caption-only item is labelled shown as captions and its detail counts what was shown, in either language', async () => {
  const made = await live.h.call('submit_speech', {text: 'The nightly backup finished while muted'});
  assert.equal(made.ok, true, JSON.stringify(made));
  const id = made.value.id;
  assert.equal((await live.h.call('job_action', {id, action: 'skip'})).ok, true);
  let history = {successes: 0, earlier_unknown: false, last_success: null, completed_times: [], active_state: null,
    active_error: null, captions: 2};
  const captioned = (job) => (job?.id === id ? {...job, status: 'completed', delivery_mode: 'subtitle_only', playback_history: history} : job);
  live.h.answerWith((cmd, args, reply) => {
    if (!reply.ok) return reply;
    if (cmd === 'get_messages') return {ok: true, value: {...reply.value, items: reply.value.items.map(captioned)}};
    if (cmd === 'get_message_detail') return {ok: true, value: {...reply.value, job: captioned(reply.value.job)}};
    return reply;
  });
  const texts = {zh: ['已显示字幕', '已显示字幕 2 次', '已播报'], en: ['Captions shown', 'Shown as captions 2 times', 'Spoken']};
  try {
    for (const lang of ['en', 'zh']) {
      await language(lang);
      await nav('history').click();
      const row = page().locator(`.message-row-wrapper[data-job="${id}"]`);
      await row.locator('.message-row').click();
      const detail = page().locator(`.message-detail[data-job="${id}"]`);
      await detail.locator('.reading-play-history').waitFor();
      const [badge, record, spoken] = texts[lang];
      assert.deepEqual({
        row: await row.locator('.message-row-meta .badge').innerText(),
        detail: await detail.locator('.detail-heading .badge').first().innerText(),
        record: await detail.locator('.reading-play-history').innerText(),
      }, {row: badge, detail: badge, record}, lang);
      // Heard since: spoken, and both counted.
      history = {...history, successes: 1};
      await live.h.emit('tovu:changed', {resource: 'jobs'});
      await until(async () => (await detail.locator('.detail-heading .badge').first().innerText()) === spoken);
      assert.equal(await detail.locator('.reading-play-history').innerText(),
        lang === 'en' ? 'Played 1 time · Shown as captions 2 times' : '已播报 1 次 · 已显示字幕 2 次');
      history = {...history, successes: 0};
    }
  } finally {
    live.h.answerWith(null);
    await language('zh');
  }
});

// A message on screen as a caption while TOVU is muted: its row, its detail
// and the player bar name it alike, where the row and the detail said
// "Playing" and the bar "Nothing is playing". The caption is recorded on a
// live message (it needs the desktop caption panel, a display); the
// service's snapshot names its job as here.
test('a muted message shown as a caption reads alike in its row, its detail and the player bar', async () => {
  const made = await live.h.call('submit_speech', {text: 'The release notes are ready for review'});
  assert.equal(made.ok, true, JSON.stringify(made));
  const id = made.value.id;
  const caption = (job) => (job.id !== id ? job
    : {...job, status: 'playing', delivery_mode: 'subtitle_only', wait_reason: '当前静音，已切换为纯字幕显示'});
  live.h.answerWith((cmd, args, reply) => {
    if (!reply.ok) return reply;
    if (cmd === 'get_snapshot') {
      // Its row, and the queue without it (it left the queue to be shown).
      const row = {id, title: made.value.title, status: 'playing', delivery_mode: 'subtitle_only', handled: false, deleted: false};
      const counts = {...reply.value.counts, queued: Math.max(0, (reply.value.counts?.queued ?? 1) - 1)};
      return {ok: true, value: {...reply.value, counts, jobs: [...(reply.value.jobs ?? []).filter((job) => job.id !== id), row]}};
    }
    if (cmd === 'get_messages') return {ok: true, value: {...reply.value, items: (reply.value.items ?? []).map(caption)}};
    if (cmd === 'get_message_detail' && args.id === id) return {ok: true, value: {...reply.value, job: caption(reply.value.job)}};
    return reply;
  });
  assert.equal((await live.h.call('set_muted', {muted: true})).ok, true);
  const named = {zh: ['正在显示字幕', 'TOVU 已静音'], en: ['Showing captions', 'TOVU is muted']};
  try {
    for (const lang of ['en', 'zh']) {
      await language(lang);
      await nav('inbox').click();
      const row = page().locator(`.message-row-wrapper[data-job="${id}"]`);
      await row.locator('.message-row').click();
      const detail = page().locator(`.message-detail[data-job="${id}"]`);
      await detail.waitFor();
      const [state, title] = named[lang];
      assert.deepEqual({
        row: await row.locator('.message-row-meta .badge').innerText(),
        detail: await detail.locator('.detail-heading .badge').first().innerText(),
        // The bar's line begins with it; the queue's counts may follow.
        bar: [await page().locator('.player-title').innerText(), (await page().locator('.player-meta').innerText()).split(' · ')[0]],
      }, {row: state, detail: state, bar: [title, state]}, lang);
    }
  } finally {
    live.h.answerWith(null);
    assert.equal((await live.h.call('set_muted', {muted: false})).ok, true);
    assert.equal((await live.h.call('job_action', {id, action: 'skip'})).ok, true);
    await language('zh');
  }
});

// A mute the user chose is a state, told in the detail as a notice in the
// page's own colours, where a failure stays a red alert; in both themes
// and both languages. The mute's caption notice is laid over a waiting
// message (the caption needs the service's delivery to run).
test('a muted state is a neutral notice in the detail and a failure an alert, in both themes and languages', async () => {
  const muted = await live.h.call('submit_speech', {text: 'The report is ready while muted'});
  const failed = await live.h.call('submit_speech', {text: 'The report could not be organized'});
  assert.equal(muted.ok && failed.ok, true, JSON.stringify([muted, failed]));
  const laid = (job) => (job?.id === muted.value.id ? {...job, wait_reason: '当前静音或处于防打扰保护，已切换为纯字幕显示'}
    : job?.id === failed.value.id ? {...job, status: 'failed', error: 'AI整理失败'} : job);
  live.h.answerWith((cmd, args, reply) => {
    if (!reply.ok) return reply;
    if (cmd === 'get_messages') return {ok: true, value: {...reply.value, items: reply.value.items.map(laid)}};
    if (cmd === 'get_message_detail') return {ok: true, value: {...reply.value, job: laid(reply.value.job)}};
    return reply;
  });
  const notices = {en: 'Muted or interruption protection is on; switched to captions only', zh: '当前静音或处于防打扰保护，已切换为纯字幕显示'};
  try {
    for (const theme of ['light', 'dark']) {
      for (const lang of ['en', 'zh']) {
        assert.equal((await live.h.saveSettings({theme})).ok, true);
        await language(lang);
        await nav('inbox').click();
        await page().getByRole('radio', {name: lang === 'en' ? 'All' : '全部'}).click();
        const look = async (id) => {
          await page().locator(`.message-row-wrapper[data-job="${id}"] .message-row`).click();
          const alert = page().locator(`.message-detail[data-job="${id}"] .detail-alert`);
          await alert.waitFor();
          return alert.evaluate((el) => {
            const probe = (name) => {
              const span = document.createElement('span');
              span.style.color = `var(${name})`;
              document.body.append(span);
              const color = getComputedStyle(span).color;
              span.remove();
              return color;
            };
            const style = getComputedStyle(el);
            return {role: el.getAttribute('role'), text: el.innerText, color: style.color, background: style.backgroundColor,
              foreground: probe('--foreground'), destructive: probe('--destructive'), muted: probe('--muted')};
          });
        };
        const notice = await look(muted.value.id);
        assert.deepEqual([notice.role, notice.text, notice.color, notice.background],
          ['status', notices[lang], notice.foreground, notice.muted], `${theme} ${lang}: ${JSON.stringify(notice)}`);
        const error = await look(failed.value.id);
        assert.deepEqual([error.role, error.color], ['alert', error.destructive], `${theme} ${lang}: ${JSON.stringify(error)}`);
      }
    }
  } finally {
    live.h.answerWith(null);
    assert.equal((await live.h.saveSettings({theme: 'light'})).ok, true);
    await language('zh');
    for (const made of [muted, failed]) await live.h.call('job_action', {id: made.value.id, action: 'skip'});
  }
});

// The request guide lists its four endpoints for the user to read: each
// stands whole in both languages, its description wrapping beside it.
test('the request guide shows each endpoint whole, in either language', async () => {
  const paths = ['POST /v1/speak', 'POST /v1/events', 'GET /v1/jobs/{id}', 'POST /v1/jobs/{id}/cancel'];
  try {
    for (const lang of ['en', 'zh']) {
      await language(lang);
      await nav('connections').click();
      await page().getByRole('tab', {name: lang === 'en' ? 'External requests' : '外部请求'}).click();
      await page().getByRole('button', {name: lang === 'en' ? 'Integration and examples' : '接入方式与调用示例'}).click();
      const rows = page().locator('.endpoint-list .endpoint-row');
      await rows.first().waitFor();
      const shown = await rows.evaluateAll((items) => items.map((item) => {
        const code = item.querySelector('code');
        const text = item.querySelector('span');
        const within = (el) => el.scrollWidth <= el.clientWidth && el.getBoundingClientRect().right <= item.getBoundingClientRect().right + 0.5;
        return [code.innerText, within(code), within(text)];
      }));
      assert.deepEqual(shown, paths.map((path) => [path, true, true]), lang);
      await page().keyboard.press('Escape');
    }
  } finally {
    await language('zh');
  }
});
