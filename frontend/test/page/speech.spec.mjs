// With the service's workers: a sentence from the speak dialog is spoken
// into the null output while the player bar says so.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, until} from './harness.mjs';

const live = livePage({workers: true});

test('a sentence from the speak dialog is spoken while the bar shows it playing', async () => {
  const saved = await live.h.saveSettings({speech: {provider: 'system'}, presence_enabled: false});
  assert.equal(saved.ok, true, JSON.stringify(saved));
  await live.h.page.getByRole('button', {name: '说一句话'}).click();
  await live.h.page.locator('#speak-text').fill('这是一段较长的测试播报，用来确认播放栏在朗读期间显示正在播放，并且朗读结束后恢复空闲。');
  await live.h.page.getByRole('button', {name: '加入播报队列'}).click();
  await live.h.page.locator('.player-meta', {hasText: '1 条消息等待播报'}).waitFor();
  // Played by hand: automatic delivery waits for a desktop session here.
  const submitted = live.h.calls.find((c) => c.cmd === 'submit_speech');
  const played = await live.h.call('job_action', {id: submitted.reply.value.id, action: 'play'});
  assert.equal(played.ok, true, JSON.stringify(played));
  await live.h.page.locator('.player-meta', {hasText: /^正在播放 · /}).waitFor({timeout: 30000});
  assert.equal(await live.h.page.locator('.player-track').count(), 1);
  await live.h.page.locator('.player-meta', {hasText: '没有正在播放的消息'}).waitFor({timeout: 60000});
});

// While a message plays, playing it again says that it plays, and playing
// another names the one that plays by its title, in the page's words of
// either language.
test('a play while a message plays says which one plays', async () => {
  assert.equal((await live.h.saveSettings({speech: {provider: 'system'}, presence_enabled: false})).ok, true);
  const title = '快递已到前台，请在今天下午五点之前领取，过时将退回寄件人，谢谢。';
  const first = await live.h.call('submit_speech', {text: title});
  const other = await live.h.call('submit_speech', {text: '下午三点评审新版本。'});
  assert.equal(first.ok && other.ok, true, JSON.stringify([first, other]));
  const playing = async () => (await live.h.call('get_snapshot')).value.playback;
  try {
    await until(async () => {
      const now = await playing();
      if (now.job_id && now.job_id !== first.value.id) await live.h.call('player_action', {action: 'stop'});
      else if (!now.job_id) await live.h.call('job_action', {id: first.value.id, action: 'play'});
      return now.job_id === first.value.id && now.status === 'playing';
    }, 1200);
    const again = await live.h.call('job_action', {id: first.value.id, action: 'play'});
    assert.deepEqual(again, {ok: false, error: 'job_action_refused: 这条消息正在播放'});
    const refused = await live.h.call('job_action', {id: other.value.id, action: 'play'});
    assert.deepEqual(refused, {ok: false, error: `job_action_refused: “${title}” is playing; pause or end it first.`});
    const shown = await live.h.page.evaluate(async ([a, b]) => {
      const i18n = await import('/src/texts/i18n.js');
      const words = [];
      for (const language of ['zh', 'en']) {
        i18n.setLanguage(language);
        words.push(i18n.errorText(a), i18n.errorText(b));
      }
      i18n.setLanguage('zh');
      return words;
    }, [again.error, refused.error]);
    assert.deepEqual(shown, ['这条消息正在播放', `“${title}”正在播放，请先暂停或结束。`,
      'This message is already playing', `“${title}” is playing; pause or end it first.`]);
  } finally {
    await live.h.call('player_action', {action: 'stop'});
    for (const made of [first, other]) await live.h.call('job_action', {id: made.value.id, action: 'skip'});
  }
});

// A sentence spoken while muted is shown as a caption; played again while
// still muted it is on screen as a caption once more, then heard by a
// replay with sound. At each step its row and its detail name it alike
// (the row's history carries the same counts as the detail's) and as the
// bar does: while a caption of it is on screen the play button, held as
// for a heard replay, says so too; while its sound plays every view says
// it plays. The footnote says it was shown without sound only once it was,
// while it was never heard and while nothing of it shows or plays. The
// mute notice is a notice, not an error.
test('a muted sentence shown as captions, replayed muted and then heard reads alike in its row, its detail and the bar, in either language', async () => {
  const {page} = live.h;
  const saved = await live.h.saveSettings({speech: {provider: 'system'}, presence_enabled: true,
    caption_mode: 'when_muted_or_unavailable'});
  assert.equal(saved.ok, true, JSON.stringify(saved));
  const texts = {
    en: {showing: 'Showing captions', shown: 'Captions shown', spoken: 'Spoken', only: 'Captions only', playing: 'Playing',
      replaying: 'Replaying', bar: /^Playing · /, again: 'Play again', wasShown: 'This message was shown as captions, without sound.',
      notice: 'Muted or interruption protection is on; switched to captions only'},
    zh: {showing: '正在显示字幕', shown: '已显示字幕', spoken: '已播报', only: '纯字幕', playing: '播放中',
      replaying: '正在重播', bar: /^正在播放 · /, again: '重新播放', wasShown: '这条消息以字幕显示，没有播放声音。',
      notice: '当前静音或处于防打扰保护，已切换为纯字幕显示'},
  };
  const job = async (id) => (await live.h.call('get_message_detail', {id})).value.job;
  const waitJob = async (id, check) => {
    const deadline = Date.now() + 60000;
    while (!check(await job(id))) {
      assert.ok(Date.now() < deadline, `${id}: ${JSON.stringify(await job(id)).slice(0, 400)}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  };
  try {
    for (const lang of ['en', 'zh']) {
      const say = texts[lang];
      assert.equal((await live.h.saveSettings({output_language: lang})).ok, true);
      await page.reload();
      await page.locator('.app-shell').waitFor();
      assert.equal((await live.h.call('set_muted', {muted: true})).ok, true);
      const made = await live.h.call('submit_speech', {text: lang === 'en'
        ? 'The nightly backup finished and every copied file was checked' : '夜间备份已完成，每个复制的文件都已核对'});
      assert.equal(made.ok, true, JSON.stringify(made));
      const id = made.value.id;
      const row = page.locator(`.message-row-wrapper[data-job="${id}"]`);
      const detail = page.locator(`.message-detail[data-job="${id}"]`);
      const play = detail.locator('.detail-actions').first().locator('button').first();
      // What shows at once (null for what is not there).
      const text = (locator) => locator.first().innerText({timeout: 100}).catch(() => null);
      const seen = async () => ({
        row: await text(row.locator('.message-row-meta .badge')),
        tag: (await row.locator('.message-row-title small').allInnerTexts()).includes(say.only),
        detail: await text(detail.locator('.detail-heading .badge')),
        footnote: (await text(detail.locator('.detail-footnote')))?.includes(say.wasShown) ?? null,
        play: [await text(play), await play.isDisabled({timeout: 100}).catch(() => null)],
      });
      const open = async (view) => {
        await page.locator('.nav-link[data-page="workbench"]').click();
        await page.locator(`.nav-link[data-page="${view}"]`).click();
        await row.locator('.message-row').click();
        await detail.waitFor();
      };
      // Waits until the page shows `wanted`; else fails with what it showed
      // first (a caption ends on its own, and its row may leave the view).
      const expect = async (step, wanted) => {
        const first = await seen();
        let now = first;
        for (const deadline = Date.now() + 10000; JSON.stringify(now) !== JSON.stringify(wanted) && Date.now() < deadline;) {
          await new Promise((resolve) => setTimeout(resolve, 25));
          now = await seen();
        }
        if (JSON.stringify(now) !== JSON.stringify(wanted)) assert.deepEqual(first, wanted, `${lang}: ${step}`);
      };

      // On screen as a caption: not yet "was shown"; the mute is a notice.
      await waitJob(id, (j) => j.status === 'playing' && j.delivery_mode === 'subtitle_only');
      await open('inbox');
      await expect('caption', {row: say.showing, tag: true, detail: say.showing, footnote: false, play: [say.showing, true]});
      const notice = detail.locator('.detail-alert');
      assert.equal(await notice.innerText(), say.notice);
      assert.equal(await notice.getAttribute('role'), 'status');
      assert.notEqual(await notice.getAttribute('data-tone'), 'destructive');
      await waitJob(id, (j) => j.status === 'completed');
      await open('history');
      await expect('shown', {row: say.shown, tag: true, detail: say.shown, footnote: true, play: [say.again, false]});

      // Played again while muted: a caption of it is on screen.
      await play.click();
      await expect('muted replay', {row: say.showing, tag: true, detail: say.showing, footnote: false, play: [say.showing, true]});
      await waitJob(id, (j) => j.playback_history.captions === 2 && !j.playback_history.active_state);
      await expect('shown twice', {row: say.shown, tag: true, detail: say.shown, footnote: true, play: [say.again, false]});

      // Heard by a replay with sound: spoken, no longer captions only.
      assert.equal((await live.h.call('set_muted', {muted: false})).ok, true);
      await until(async () => !(await play.isDisabled()));
      await play.click();
      await page.locator('.player-meta', {hasText: say.bar}).waitFor({timeout: 30000});
      await expect('heard replay playing', {row: say.playing, tag: false, detail: say.playing, footnote: false,
        play: [say.replaying, true]});
      await waitJob(id, (j) => j.playback_history.successes === 1);
      await expect('heard', {row: say.spoken, tag: false, detail: say.spoken, footnote: false, play: [say.again, false]});
      await open('history');
      await expect('heard, come back', {row: say.spoken, tag: false, detail: say.spoken, footnote: false, play: [say.again, false]});
    }
  } finally {
    await live.h.call('set_muted', {muted: false});
  }
});

// A message heard once writes every time of its detail alike, in either
// language: when it came, when it was last played and each playback time.
test('a played message\'s detail writes all its times in one format, in either language', async () => {
  const {page} = live.h;
  assert.equal((await live.h.saveSettings({speech: {provider: 'system'}, presence_enabled: false})).ok, true);
  const made = await live.h.call('submit_speech', {text: 'The backup of the file server has finished.'});
  assert.equal(made.ok, true, JSON.stringify(made));
  const id = made.value.id;
  const job = async () => (await live.h.call('get_message_detail', {id})).value.job;
  const deadline = Date.now() + 60000;
  // Played by hand (asked again while the service had not yet taken it).
  for (let tries = 0; !((await job()).playback_history?.successes >= 1 && (await job()).status === 'completed'); tries += 1) {
    if (tries % 50 === 0) assert.equal((await live.h.call('job_action', {id, action: 'play'})).ok, true);
    assert.ok(Date.now() < deadline, JSON.stringify((await job()).playback_history));
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const forms = {en: ['Last played: ', 'Playback times', /^\d{2}\/\d{2}\/\d{4}, \d{2}:\d{2}$/],
    zh: ['最近播报：', '播放时间记录', /^\d{4}\/\d{2}\/\d{2} \d{2}:\d{2}$/]};
  try {
    for (const [lang, [last, list, form]] of Object.entries(forms)) {
      assert.equal((await live.h.saveSettings({output_language: lang})).ok, true);
      await page.reload();
      await page.locator('.nav-link[data-page="history"]').click();
      await page.locator(`.message-row-wrapper[data-job="${id}"] .message-row`).click();
      const detail = page.locator(`.message-detail[data-job="${id}"]`);
      await detail.locator('.reading-play-history').waitFor();
      await detail.getByText(list).click();
      const times = [(await detail.locator('.page-subtitle').textContent()).split(' · ').at(-1),
        (await detail.locator('.reading-play-history').textContent()).split(last)[1],
        ...await detail.locator('.reading-play-times li').allTextContents()];
      assert.equal(times.length, 3, lang);
      assert.deepEqual(times.filter((time) => !form.test(time)), [], `${lang}: ${times.join(' | ')}`);
    }
  } finally {
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
  }
});

// "现在播放" by the keyboard in the queue: while the message plays the
// focus stays in its detail, on the next control that takes it (the play
// button is disabled, or gone in the narrow sheet, while it plays); once it
// has been spoken it leaves the queue, and the selection and the focus go
// to the row now at its place, as after an action that takes a message out
// (in the narrow layout the sheet closes and gives the focus to that row).
for (const [width, height] of [[1100, 760], [1000, 680]]) {
  test(`at ${width}×${height} after Play now by the keyboard the focus stays in the detail, then goes to the next row as the message leaves the queue`, async () => {
    const {page} = live.h;
    const narrow = width <= 1000;
    assert.equal((await live.h.saveSettings({speech: {provider: 'system'}, presence_enabled: false, output_language: 'zh'})).ok, true);
    assert.equal((await live.h.call('set_muted', {muted: false})).ok, true);
    const ids = [];
    // The one played lasts a few seconds.
    for (const text of ['下午三点评审新版本。', '快递已到前台，请在今天下午五点之前领取，过时将退回寄件人，谢谢。']) {
      const made = await live.h.call('submit_speech', {text});
      assert.equal(made.ok, true, JSON.stringify(made));
      ids.push(made.value.id);
    }
    const [older, newer] = ids;
    await page.setViewportSize({width, height});
    try {
      await page.reload();
      await page.locator('.app-shell').waitFor();
      await page.locator('.nav-link[data-page="inbox"]').click();
      const row = (id) => page.locator(`.message-row-wrapper[data-job="${id}"] .message-row`);
      await row(newer).focus();
      await page.keyboard.press('Enter');
      const detail = page.locator(`.message-detail[data-job="${newer}"]`);
      await detail.waitFor();
      await detail.getByRole('button', {name: '现在播放'}).focus();
      await page.keyboard.press('Enter');
      const where = () => page.evaluate(() => {
        const el = document.activeElement;
        if (!el || el === document.body) return 'nothing';
        return el.closest('.message-detail') ? `detail: ${el.textContent.trim()}` : el.closest('.message-row-wrapper')?.dataset.job ?? el.tagName;
      });
      await page.locator('.player-meta', {hasText: /^正在播放 · /}).waitFor({timeout: 30000});
      await until(async () => (await where()).startsWith('detail: '));
      assert.equal(await where(), 'detail: 标记已处理', 'on the next control while it plays');
      await row(newer).waitFor({state: 'detached', timeout: 60000});
      await until(async () => (await where()) === older);
      if (narrow) {
        assert.equal(await page.locator('dialog.info-sheet[open]').count(), 0, 'the sheet closed');
      } else {
        assert.equal(await page.locator(`.message-row-wrapper[data-job="${older}"]`).getAttribute('data-current'), 'true');
        await page.locator(`.message-detail[data-job="${older}"]`).waitFor();
      }
    } finally {
      await page.setViewportSize({width: 1100, height: 760});
    }
  });
}
