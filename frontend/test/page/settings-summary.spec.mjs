// The AI summary settings against a live service: an address moved to
// another host without a key is refused, saved with a key bound to the new
// address, two saves in a row on the returned revision, the leave guard,
// and both configuration tests against page_host's loopback chat service.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, menuField, until} from './harness.mjs';
import {TEXTS} from '../../src/texts/table.js';

const live = livePage({fakes: ['chat']});
const page = () => live.h.page;
const snapshot = async () => (await live.h.call('get_snapshot')).value;
const form = () => page().locator('.summary-form');
const writes = (from) => live.h.calls.slice(from).filter((c) => c.cmd === 'update_settings' || c.cmd === 'save_secret_revision');
const open = async () => {
  await page().locator('.nav-link[data-page="history"]').click();
  await page().locator('.nav-link[data-page="settings"]').click();
  await page().locator('.settings-nav-entry[data-section="summary"]').click();
  await form().waitFor();
};
const save = () => form().getByRole('button', {name: '保存设置'}).click();

test('a new host needs a key; with one both are saved, the key bound to the new address', async () => {
  await open();
  if (process.env.TOVU_PAGE_SCREENSHOTS) await page().screenshot({path: `${process.env.TOVU_PAGE_SCREENSHOTS}/zh-settings-summary.png`});
  await form().getByLabel('模型', {exact: true}).fill('gpt-test');
  await form().getByLabel('服务地址', {exact: true}).fill('http://127.0.0.1:9/v1');
  const from = live.h.calls.length;
  await save();
  await form().getByText('更换服务地址后，请填写新地址对应的 API Key 再保存。').waitFor();
  assert.deepEqual(writes(from), []);
  await form().getByLabel('API Key', {exact: true}).fill('sk-loopback');
  await save();
  await page().locator('.feedback-toast', {hasText: '摘要设置已保存'}).waitFor();
  const [settings, secret] = writes(from);
  assert.equal(settings.args.patch.summary.base_url, 'http://127.0.0.1:9/v1');
  assert.deepEqual([secret.args.name, secret.args.value, secret.args.expected_origin],
    ['summary', 'sk-loopback', 'http://127.0.0.1:9/v1']);
  const after = await snapshot();
  assert.equal(after.settings.summary.model, 'gpt-test');
  assert.equal(after.secret_status.summary, true);
  assert.equal(await form().getByLabel('API Key', {exact: true}).inputValue(), '');
  assert.equal(await form().getByLabel('API Key', {exact: true}).getAttribute('placeholder'), '已配置，留空保留现有密钥');
});

test('two saves in a row send the revision the first one returned; a path change keeps the key', async () => {
  await open();
  const from = live.h.calls.length;
  await form().getByLabel('服务地址', {exact: true}).fill('http://127.0.0.1:9/v2');
  await save();
  await page().locator('.feedback-toast', {hasText: '摘要设置已保存'}).waitFor();
  await menuField(form(), '摘要风格').choose('detailed');
  await save();
  await page().locator('.feedback-toast', {hasText: '摘要设置已保存'}).last().waitFor();
  for (let i = 0; i < 100 && writes(from).filter((c) => c.reply).length < 2; i += 1) await new Promise((r) => setTimeout(r, 20));
  const [first, second] = writes(from);
  assert.equal(first.reply.ok, true);
  assert.equal(second.reply.ok, true, JSON.stringify(second.reply));
  assert.equal(second.args.expected_revision, first.args.expected_revision + 1);
  assert.deepEqual(writes(from).map((c) => c.cmd), ['update_settings', 'update_settings']);
  assert.equal((await snapshot()).settings.summary.style, 'detailed');
});

test('unsaved changes hold the section; the test runs on the saved configuration', async () => {
  await open();
  await form().getByLabel('模型', {exact: true}).fill('changed');
  await form().getByText('更改未保存，测试仍使用已保存的配置。').waitFor();
  await page().locator('.settings-nav-entry[data-section="general"]').click();
  const question = page().locator('dialog.confirmation-dialog[open]');
  assert.match(await question.innerText(), /离开后，本次对 AI 摘要设置的更改将丢失。/);
  await question.getByRole('button', {name: '继续编辑'}).click();
  live.h.answerWith((cmd, args, reply) => (cmd === 'test_connection' ? {ok: true, value: {ok: true}} : reply));
  try {
    const from = live.h.calls.length;
    await form().getByRole('button', {name: '测试配置'}).click();
    await page().locator('.feedback-toast', {hasText: '配置测试成功'}).waitFor();
    assert.deepEqual(live.h.calls.slice(from).find((c) => c.cmd === 'test_connection').args, {kind: 'summary', source_id: null});
  } finally {
    live.h.answerWith(null);
  }
  // The saved address still points at a closed port: the service's own
  // failure is shown, nothing reports success.
  const from = live.h.calls.length;
  await form().getByRole('button', {name: '测试配置'}).click();
  await until(() => live.h.calls.slice(from).some((c) => c.cmd === 'test_connection' && c.reply));
  assert.equal(live.h.calls.slice(from).find((c) => c.cmd === 'test_connection').reply.ok, false);
  await page().locator('.settings-nav-entry[data-section="general"]').click();
  await question.getByRole('button', {name: '放弃更改'}).click();
  await page().locator('.general-preferences').waitFor();
});

// What the service's summary test accepts: a summary naming its test record.
const GOOD_SUMMARY = JSON.stringify({summary: '测试记录已收到。', source_ids: ['tovu-connection-test']});

test('the saved configuration answers both tests against the loopback chat service', async () => {
  const chat = live.h.fakes.chat;
  await open();
  await form().getByLabel('模型', {exact: true}).fill('loop-model');
  await form().getByLabel('服务地址', {exact: true}).fill(chat);
  await form().getByLabel('API Key', {exact: true}).fill('sk-live');
  await form().getByRole('switch', {name: '启用故障回退模型'}).click();
  await form().getByLabel('回退模型', {exact: true}).fill('loop-backup');
  await save();
  await page().locator('.feedback-toast', {hasText: '摘要设置已保存'}).last().waitFor();
  await until(async () => (await snapshot()).settings.summary.fallback_model === 'loop-backup');

  await live.h.fake('chat', {answer: {completion: GOOD_SUMMARY}});
  await form().getByRole('button', {name: '测试配置'}).click();
  await page().locator('.feedback-toast', {hasText: '配置测试成功'}).waitFor();
  await live.h.fake('chat', {answer: {completion: GOOD_SUMMARY}});
  await form().getByRole('button', {name: '测试回退模型'}).click();
  await page().locator('.feedback-toast', {hasText: '回退模型测试成功'}).waitFor();
  const asked = await live.h.fake('chat', {requests: true});
  assert.deepEqual(asked.map((r) => [r.method, r.target, r.authorization, JSON.parse(r.body).model]), [
    ['POST', '/v1/chat/completions', 'Bearer sk-live', 'loop-model'],
    ['POST', '/v1/chat/completions', 'Bearer sk-live', 'loop-backup']]);

  // An answer that is not a summary of the test record fails the test.
  await live.h.fake('chat', {answer: {completion: JSON.stringify({summary: '别的', source_ids: ['other']})}});
  const from = live.h.calls.length;
  await form().getByRole('button', {name: '测试配置'}).click();
  await until(() => live.h.calls.slice(from).some((c) => c.cmd === 'test_connection' && c.reply));
  assert.equal(live.h.calls.slice(from).find((c) => c.cmd === 'test_connection').reply.ok, false);
  assert.equal(await page().locator('.feedback-toast', {hasText: '配置测试成功'}).count(), 0);
  // The test's own fixed words reach the page under their code and read translated.
  assert.match(live.h.calls.slice(from).find((c) => c.cmd === 'test_connection').reply.error, /^connection_test_failed: Summary /);
  await page().locator('.feedback-toast[data-error="true"]', {hasText: '摘要引用了缺失或未知的来源事件 ID'}).waitFor();
  assert.equal(await page().locator('.feedback-toast', {hasText: 'action_failed'}).count(), 0);
});

// The save bar stays on the bottom edge of the scrolling settings: at every
// scroll position nothing of the cards shows between it and that edge, no
// card lies across its top, and a field the focus reaches is not under it.
test('the save bar stands on the bottom edge; the cards pass under it and the focus never lands beneath it', async () => {
  await open();
  await form().getByRole('switch', {name: '启用故障回退模型'}).click();  // a longer form
  const content = page().locator('.settings-content');
  const bar = form().locator('.summary-footer');
  try {
    for (const [width, height] of [[1100, 760], [900, 600]]) {
      await page().setViewportSize({width, height});
      const end = await content.evaluate((el) => el.scrollHeight - el.clientHeight);
      assert.ok(end > 0, `the settings scroll at ${width}`);
      for (let top = 0; top <= end + 20; top += 20) {
        const found = await content.evaluate((el, at) => {
          el.scrollTop = at;
          const edge = el.getBoundingClientRect().bottom - el.clientTop;
          const footer = el.querySelector('.summary-footer').getBoundingClientRect();
          const problems = [];
          if (Math.abs(footer.bottom - edge) > 1) problems.push(`the bar ends ${Math.round(edge - footer.bottom)}px above the edge`);
          // What shows at the bar's left and middle just above the edge.
          for (const x of [footer.left + 4, footer.left + footer.width / 2]) {
            const hit = document.elementFromPoint(x, edge - 3);
            if (!hit?.closest('.summary-footer')) problems.push(`${hit?.className} shows under the bar`);
          }
          return problems.map((p) => `${at}: ${p}`);
        }, Math.min(top, end));
        assert.deepEqual(found, [], `${width} × ${height}`);
      }
      await content.evaluate((el) => { el.scrollTop = 0; });
      await form().getByLabel('服务地址', {exact: true}).focus();
      for (let i = 0; i < 12; i += 1) {
        await page().keyboard.press('Tab');
        const covered = await page().evaluate(() => {
          const el = document.activeElement;
          if (!el.closest('.summary-form') || el.closest('.summary-footer')) return null;
          const box = el.getBoundingClientRect();
          const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
          return hit === el || el.contains(hit) ? null : `${el.tagName} ${el.getAttribute('aria-label') ?? el.id} under ${hit?.className}`;
        });
        assert.equal(covered, null, `${width} × ${height}`);
      }
    }
  } finally {
    await page().setViewportSize({width: 1100, height: 760});
    await form().getByRole('switch', {name: '启用故障回退模型'}).click();
  }
});

test('the save button stands still as an edit leaves the form unsaved and a save ends it', async () => {
  await open();
  const button = form().getByRole('button', {name: '保存设置'});
  const model = form().getByLabel('模型', {exact: true});
  const saved = await model.inputValue();
  try {
    for (const [width, height] of [[1100, 760], [900, 600]]) {
      await page().setViewportSize({width, height});
      const top = async () => (await button.boundingBox()).y;
      const clean = await top();
      await model.fill(`${saved}-${width}`);
      await form().getByText('更改未保存，测试仍使用已保存的配置。').waitFor();
      assert.ok(Math.abs((await top()) - clean) < 0.5, `unsaved at ${width}: ${await top()} against ${clean}`);
      await model.press('Enter');  // saves where it stands (a click would scroll the button into view)
      await page().locator('.feedback-toast', {hasText: '摘要设置已保存'}).last().waitFor();
      await form().getByText('更改未保存，测试仍使用已保存的配置。').waitFor({state: 'hidden'});
      assert.ok(Math.abs((await top()) - clean) < 0.5, `saved at ${width}: ${await top()} against ${clean}`);
    }
  } finally {
    await page().setViewportSize({width: 1100, height: 760});
  }
});

// From the first set-up (no key, no model) a save makes the configuration
// testable, and the hidden note under the buttons becomes the other one;
// the save button stands where it was all the same, in either language.
test('from the first set-up the save button stands still through the first save, in both languages', async () => {
  const ENGLISH = new Map(TEXTS);
  const firstSetUp = async () => {
    const now = await snapshot();
    const removed = await live.h.call('remove_secret_revision', {name: 'summary', revision: now.secret_revisions?.summary ?? 0});
    assert.equal(removed.ok, true, JSON.stringify(removed));
    const saved = await live.h.saveSettings({summary: {...now.settings.summary, model: '', fallback_enabled: false}});
    assert.equal(saved.ok, true, JSON.stringify(saved));
  };
  try {
    for (const lang of ['en', 'zh']) {
      const say = (zh) => (lang === 'en' ? ENGLISH.get(zh) : zh);
      await firstSetUp();
      assert.equal((await live.h.saveSettings({output_language: lang})).ok, true);
      await page().reload();
      await open();
      const button = form().getByRole('button', {name: say('保存设置')});
      const top = async () => (await button.boundingBox()).y;
      const clean = await top();
      const model = form().getByLabel(say('模型'), {exact: true});
      await model.fill('gpt-first');
      await form().getByLabel('API Key', {exact: true}).fill('sk-first');
      await form().getByText(say('更改未保存，请先保存再测试。')).waitFor();
      const unsaved = await top();
      await model.press('Enter');
      await page().locator('.feedback-toast', {hasText: say('摘要设置已保存')}).last().waitFor();
      await until(async () => (await snapshot()).secret_status?.summary === true);
      await form().getByText(say('更改未保存，请先保存再测试。')).waitFor({state: 'hidden'});
      assert.deepEqual({unsaved, saved: await top()}, {unsaved: clean, saved: clean}, lang);
    }
  } finally {
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
    await page().reload();
  }
});

// With nothing to save the form offers no save: the button is disabled and
// drawn as a control that cannot act, not in the primary colour, until an
// edit leaves something to save, and again once the edit is undone; as the
// other settings forms do. Both languages, both themes.
test('with nothing to save the save button is disabled and not drawn as the primary action', async () => {
  const ENGLISH = new Map(TEXTS);
  const look = (button) => button.evaluate((el) => {
    const token = (name) => {
      const probe = document.createElement('div');
      probe.style.background = `var(${name})`;
      document.body.append(probe);
      const colour = getComputedStyle(probe).backgroundColor;
      probe.remove();
      return colour;
    };
    const fill = getComputedStyle(el).backgroundColor;
    return {disabled: el.disabled, fill: fill === token('--primary') ? 'primary' : fill === token('--muted') ? 'muted' : fill};
  });
  const before = (await snapshot()).settings.theme;
  try {
    for (const lang of ['en', 'zh']) {
      for (const theme of ['light', 'dark']) {
        const say = (zh) => (lang === 'en' ? ENGLISH.get(zh) : zh);
        assert.equal((await live.h.saveSettings({output_language: lang, theme})).ok, true);
        await page().reload();
        await open();
        assert.equal(await page().evaluate(() => document.documentElement.classList.contains('dark')), theme === 'dark');
        const button = form().getByRole('button', {name: say('保存设置')});
        const what = `${lang} ${theme}`;
        assert.deepEqual(await look(button), {disabled: true, fill: 'muted'}, what);
        const model = form().getByLabel(say('模型'), {exact: true});
        const saved = await model.inputValue();
        await model.fill(`${saved}-edited`);
        assert.deepEqual(await look(button), {disabled: false, fill: 'primary'}, what);
        await model.fill(saved);
        assert.deepEqual(await look(button), {disabled: true, fill: 'muted'}, what);
      }
    }
  } finally {
    assert.equal((await live.h.saveSettings({output_language: 'zh', theme: before})).ok, true);
    await page().reload();
  }
});
