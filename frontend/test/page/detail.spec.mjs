// The message detail in the history: a skipped message archived, restored
// and deleted after its confirmation; the playback hints that leave its
// buttons in place; a search excerpt that reads a mail's sender line as
// the detail does; the summary's language named in the page's language.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, until} from './harness.mjs';

const live = livePage();

test('a history record is archived, restored and deleted after its confirmation', async () => {
  const {page} = live.h;
  const made = await live.h.call('submit_speech', {text: '归档与删除测试'});
  assert.equal(made.ok, true, JSON.stringify(made));
  const id = made.value.id;
  assert.equal((await live.h.call('job_action', {id, action: 'skip'})).ok, true);
  await page.locator('.nav-link[data-page="history"]').click();
  const detail = page.locator(`.message-detail[data-job="${id}"]`);
  await detail.waitFor();
  assert.equal(await detail.locator('.detail-label').first().textContent(), '播报文本');
  await detail.getByRole('button', {name: '归档'}).click();
  await page.locator('.empty-panel', {hasText: '还没有播报记录'}).waitFor();
  await page.getByRole('radio', {name: '已归档'}).click();
  await detail.waitFor();
  await detail.getByRole('button', {name: '恢复'}).click();
  await page.locator('.empty-panel', {hasText: '还没有归档记录'}).waitFor();
  await page.getByRole('radio', {name: '播报记录'}).click();
  await detail.getByRole('button', {name: '删除'}).click();
  const dialog = page.getByRole('alertdialog', {name: '删除这条播报记录？'});
  await dialog.waitFor();
  // Kept: nothing is sent.
  await dialog.getByRole('button', {name: '保留记录'}).click();
  assert.equal(live.h.calls.some((c) => c.cmd === 'job_action' && c.args.action === 'delete'), false);
  await detail.getByRole('button', {name: '删除'}).click();
  await dialog.getByRole('button', {name: '删除这条记录'}).click();
  await page.locator('.empty-panel', {hasText: '还没有播报记录'}).waitFor();
  const detailAnswer = await live.h.call('get_message_detail', {id});
  assert.equal(detailAnswer.ok === false || detailAnswer.value?.job?.deleted === true, true, JSON.stringify(detailAnswer).slice(0, 300));
});

// The playback hints and the record come and go below the actions, never
// moving them: a message playing elsewhere ("Stop the current playback
// before switching messages") and a replay asked for by "Play again" (its
// record and its unfinished-replay hint) leave the buttons where the user
// aimed, in either language.
test('a playback hint or record in the detail does not move its buttons', async () => {
  const {page} = live.h;
  const other = await live.h.call('submit_speech', {text: 'Another message that keeps playing'});
  const made = await live.h.call('submit_speech', {text: 'A message whose buttons stay put'});
  assert.equal(made.ok && other.ok, true, JSON.stringify([made, other]));
  const id = made.value.id;
  assert.equal((await live.h.call('job_action', {id, action: 'skip'})).ok, true);
  const detail = page.locator(`.message-detail[data-job="${id}"]`);
  // Their row's place: a new label (the replay's "Continue replay") may
  // widen a button, never move the row.
  const buttons = () => detail.locator('.detail-actions button').evaluateAll((all) => all.map((el) => el.getBoundingClientRect())
    .map((box, i) => (i === 0 ? [box.left, box.top] : [box.top]).map(Math.round)));
  const texts = {zh: ['切换消息前，请先停止当前播放。', '重新播放', '上次重播尚未完成，可继续重播；已完成片段会保留。'],
    en: ['Stop the current playback before switching messages.', 'Play again',
      'The last replay is unfinished. Continue it with completed parts retained.']};
  try {
    for (const lang of ['zh', 'en']) {
      assert.equal((await live.h.saveSettings({output_language: lang})).ok, true);
      await page.locator('.nav-link[data-page="history"]').click();
      await page.locator(`.message-row-wrapper[data-job="${id}"] .message-row`).click();
      const [elsewhere, again, unfinished] = texts[lang];
      await detail.getByRole('button', {name: again}).waitFor();
      const still = await buttons();
      live.h.answerWith((cmd, args, reply) => (cmd === 'get_snapshot' && reply.ok
        ? {ok: true, value: {...reply.value, playback: {...reply.value.playback, job_id: other.value.id, status: 'playing'}}} : reply));
      await live.h.emit('tovu:changed', {resource: 'runtime'});
      await detail.getByText(elsewhere).waitFor();
      assert.deepEqual(await buttons(), still, `${lang}: another message plays`);
      live.h.answerWith(null);
      await live.h.emit('tovu:changed', {resource: 'runtime'});
      await detail.getByText(elsewhere).waitFor({state: 'detached'});
      if (lang === 'en') {
        // Played again: the replay waits here (no workers), and says so.
        await detail.getByRole('button', {name: again}).click();
        await detail.getByText(unfinished).waitFor();
        assert.deepEqual(await buttons(), still, `${lang}: a replay was asked for`);
      }
    }
  } finally {
    live.h.answerWith(null);
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
  }
});

// A mail's sender line ("发件人：" and the sender, the first line of a
// mail's text) in a History search excerpt reads in the page's language, as
// the list and the detail show it: in the service's excerpt of a text that
// begins with one, in the excerpt of a mail's own text, where it follows the
// subject (recorded: no mail reaches the service here, whose excerpt of a
// mail is its subject, its text and its mailbox's name), and where the
// excerpt's cut left only the end of its label.
test('a History search excerpt reads a mail\'s sender line in the page\'s language', async () => {
  const {page} = live.h;
  const body = '发件人：Support <support@example.com>\nYour invoice for March is ready.';
  const made = {};
  for (const [key, text] of [['sender', body], ['mail', 'Invoice due'],
    // "ledger" 30 characters after the text's start: the cut falls in the label.
    ['cut', '发件人：Billing team <billing@x.io>\nledger 42 is ready']]) {
    const job = await live.h.call('submit_speech', {text});
    assert.equal(job.ok, true, JSON.stringify(job));
    assert.equal((await live.h.call('job_action', {id: job.value.id, action: 'skip'})).ok, true);
    made[key] = job.value.id;
  }
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_messages' && reply.ok ? {ok: true, value: {...reply.value,
    items: reply.value.items.map((job) => (job.id === made.mail && job.search_excerpt
      ? {...job, kind: 'event', source_name: 'Work mail', search_excerpt: `Invoice due · ${body} · Work mail`} : job))}} : reply));
  const said = {
    en: ['Record match: ', 'From: ', 'Manual playback'],
    zh: ['记录命中：', '发件人：', '手动播报'],
  };
  const search = page.locator('#search-history');
  try {
    for (const [lang, [hit, from, manual]] of Object.entries(said)) {
      assert.equal((await live.h.saveSettings({output_language: lang})).ok, true);
      await page.locator('.nav-link[data-page="history"]').click();
      for (const [term, key, shown] of [
        ['support', 'sender', `${hit}${from}Support <support@example.com>\nYour invoice for March is ready. · ${manual}`],
        ['invoice due', 'mail', `${hit}Invoice due · ${from}Support <support@example.com>\nYour invoice for March is ready. · Work mail`],
        ['ledger', 'cut', `${hit}…Billing team <billing@x.io>\nledger 42 is ready · ${manual}`],
      ]) {
        const asked = live.h.calls.length;
        await search.fill('');
        await search.fill(term);
        // The service's answer to the search, which the row then shows.
        const answer = async () => live.h.calls.slice(asked)
          .find((c) => c.cmd === 'get_messages' && c.args.query?.search === term && c.reply?.ok)?.reply.value;
        await until(answer);
        const preview = page.locator(`.message-row-wrapper[data-job="${made[key]}"] .message-row-preview`);
        await preview.waitFor();
        for (let i = 0; i < 200 && (await preview.textContent()) !== shown; i += 1) await new Promise((r) => setTimeout(r, 25));
        assert.equal(await preview.textContent(), shown, `${lang}, ${key}`);
        // The service's own cut of the last: in the label, after its first two characters.
        if (key === 'cut') assert.match((await answer()).items.find((job) => job.id === made.cut).search_excerpt, /^…人：Billing/);
      }
    }
  } finally {
    live.h.answerWith(null);
    await search.fill('');
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
  }
});

// The label over an AI summary names the summary's language in the page's
// language, whichever it is (recorded: no summary AI answers here).
test('the label over an AI summary names its language in the page\'s language', async () => {
  const {page} = live.h;
  const made = await live.h.call('submit_speech', {text: 'The nightly build finished: all checks passed.'});
  assert.equal(made.ok, true, JSON.stringify(made));
  const id = made.value.id;
  assert.equal((await live.h.call('job_action', {id, action: 'skip'})).ok, true);
  let summary = 'en';
  const summarised = (job) => (job?.id !== id ? job : {...job, kind: 'event', summary_mode: 'ai', output_language: summary});
  live.h.answerWith((cmd, args, reply) => {
    if (!reply.ok) return reply;
    if (cmd === 'get_message_detail') return {ok: true, value: {...reply.value, job: summarised(reply.value.job)}};
    if (cmd === 'get_messages') return {ok: true, value: {...reply.value, items: (reply.value.items ?? []).map(summarised)}};
    if (cmd === 'get_snapshot') return {ok: true, value: {...reply.value, jobs: (reply.value.jobs ?? []).map(summarised)}};
    return reply;
  });
  const labels = {
    zh: {en: '消息摘要 · AI 整理 · 英文', zh: '消息摘要 · AI 整理 · 中文'},
    en: {en: 'Message summary · AI organized · English', zh: 'Message summary · AI organized · Chinese'},
  };
  const shown = [];
  try {
    for (const lang of ['zh', 'en']) {
      for (const language of ['en', 'zh']) {
        summary = language;
        assert.equal((await live.h.saveSettings({output_language: lang})).ok, true);
        await page.reload();
        await page.locator('.nav-link[data-page="history"]').click();
        await page.locator(`.message-row-wrapper[data-job="${id}"] .message-row`).click();
        const label = page.locator(`.message-detail[data-job="${id}"] .detail-label`).first();
        await until(async () => (await label.textContent()).startsWith(lang === 'en' ? 'Message summary' : '消息摘要'));
        shown.push([lang, language, await label.textContent()]);
      }
    }
  } finally {
    live.h.answerWith(null);
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
  }
  assert.deepEqual(shown, ['zh', 'en'].flatMap((lang) => ['en', 'zh'].map((language) => [lang, language, labels[lang][language]])));
});

// A message played by hand that goes back to waiting (recorded: the
// presence that turns "Away" as the play is accepted cannot be made here)
// says why in the window, in either language; a wait from before the play
// says nothing.
test('a message played by hand that waits after all says why', async () => {
  const {page} = live.h;
  const words = {zh: '暂未播放：等待本人回来', en: 'Not playing yet: Waiting for your return'};
  let waits = null;  // {id, at}: the job's answers carry that wait from then on
  const waiting = (job) => (job?.id === waits?.id ? {...job, status: 'queued', wait_reason: 'away', updated_at: waits.at} : job);
  live.h.answerWith((cmd, args, reply) => {
    if (!reply.ok) return reply;
    if (cmd === 'get_message_detail') return {ok: true, value: {...reply.value, job: waiting(reply.value.job)}};
    if (cmd === 'get_messages') return {ok: true, value: {...reply.value, items: (reply.value.items ?? []).map(waiting)}};
    return reply;
  });
  try {
    for (const lang of ['zh', 'en']) {
      assert.equal((await live.h.saveSettings({output_language: lang})).ok, true);
      const made = await live.h.call('submit_speech', {text: `${lang}: the parcel is at the front desk until five.`});
      assert.equal(made.ok, true, JSON.stringify(made));
      const id = made.value.id;
      // Waiting since before the play: nothing is said for it.
      waits = {id, at: Date.now() - 60000};
      await page.reload();
      await page.locator('.nav-link[data-page="inbox"]').click();
      await page.locator(`.message-row-wrapper[data-job="${id}"] .message-row`).click();
      const detail = page.locator(`.message-detail[data-job="${id}"]`);
      const play = detail.getByRole('button', {name: lang === 'en' ? 'Play now' : '现在播放'});
      await play.click();
      await until(() => live.h.calls.some((c) => c.cmd === 'job_action' && c.args.id === id && c.reply?.ok));
      await page.waitForTimeout(300);
      assert.equal(await page.locator('.feedback-toast', {hasText: words[lang]}).count(), 0, `${lang}: an old wait`);
      // Sent back to waiting after the play.
      waits = {id, at: Date.now() + 1000};
      await live.h.emit('tovu:changed', {resource: 'jobs'});
      await page.locator('.feedback-toast', {hasText: words[lang]}).waitFor();
      assert.equal(await page.locator('.feedback-toast').getAttribute('data-error'), 'false');
      assert.equal((await live.h.call('job_action', {id, action: 'skip'})).ok, true);
      waits = null;
    }
  } finally {
    live.h.answerWith(null);
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
  }
});
