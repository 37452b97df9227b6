// Frame states the service here cannot make, patched into its live
// snapshot: a caption's remind-me-later request (made by the desktop
// caption), playback playing or paused (made by the audio output), the
// macOS platform (the Dock icon), and a refresh failing right after an
// unlock. The states are the recorded fixtures, laid over the live
// snapshot; the first test checks that their keys are the live snapshot's.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {FIXTURES, overlay} from './fixtures.mjs';
import {livePage} from './harness.mjs';

const live = livePage();
const page = () => live.h.page;
const DAY = 86400000;

// Every snapshot the page receives has `patchOf()` laid over it.
function patchSnapshot(patchOf) {
  live.h.answerWith((cmd, args, reply) =>
    (cmd === 'get_snapshot' && reply.ok ? {ok: true, value: overlay(reply.value, patchOf())} : reply));
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Waits up to 10 s for `read()` to give `expected`, then compares.
async function eventually(read, expected) {
  for (let waited = 0; JSON.stringify(read()) !== JSON.stringify(expected) && waited < 10000; waited += 20) await sleep(20);
  assert.deepEqual(read(), expected);
}
// Refreshes the page and waits until it drew the answer.
async function refreshPage() {
  const answered = () => live.h.calls.filter((c) => c.cmd === 'get_snapshot' && c.reply).length;
  const before = answered();
  await live.h.emit('tovu:changed', {resource: 'jobs'});
  for (let waited = 0; answered() <= before && waited < 10000; waited += 20) await sleep(20);
  await page().evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}
const localValue = (ms) => page().evaluate((at) => {
  const d = new Date(at);
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}T${two(d.getHours())}:${two(d.getMinutes())}`;
}, ms);

test('the patched keys are keys of the live snapshot', async () => {
  const snapshot = (await live.h.call('get_snapshot')).value;
  for (const key of ['caption_time_picker', 'playback', 'capabilities', 'jobs', 'settings']) assert.ok(key in snapshot, key);
  for (const key of ['duration_ms', 'elapsed_ms', 'job_id', 'status']) assert.ok(key in snapshot.playback, key);
  assert.equal(snapshot.caption_time_picker, null);
  assert.equal(typeof snapshot.capabilities.platform, 'string');
});

test('the remind-me-later picker sends a chosen time within a year, or cancel', async () => {
  patchSnapshot(() => FIXTURES.captionTimePicker.patch);
  const [job, token] = FIXTURES.captionTimePicker.patch.caption_time_picker;
  try {
    await refreshPage();
    const dialog = page().getByRole('dialog', {name: '稍后提醒我'});
    await dialog.waitFor();
    const confirm = dialog.getByRole('button', {name: '确定'});
    const time = dialog.getByLabel('指定日期和时间（时刻）');
    const calendar = dialog.locator('.month-calendar');
    const shownDay = async () => {
      await dialog.locator('.datetime-day').click();
      const day = await calendar.locator('td[aria-selected="true"] button').getAttribute('data-day');
      await dialog.locator('.datetime-day').click();  // closes the calendar (Escape would close the dialog)
      return day;
    };
    // Picks `day` in the calendar, moving month by month from the shown one.
    const chooseDay = async (day) => {
      const from = await shownDay();
      await dialog.locator('.datetime-day').click();
      const step = calendar.getByRole('button', {name: day < from ? '上个月' : '下个月'});
      for (let i = 0; i < 14 && await calendar.locator(`[data-day="${day}"]`).count() === 0; i += 1) await step.click();
      await calendar.locator(`[data-day="${day}"]`).click();
    };
    const chosenTime = async () => new Date(`${await shownDay()}T${await time.inputValue()}`).getTime();
    const start = await chosenTime();
    const drift = start - 30 * 60000 - Date.now();
    assert.ok(drift <= 0 && drift > -120000, `starts 30 minutes on (${drift})`);
    assert.equal(await confirm.isDisabled(), false);
    // The calendar offers the days from the day it opened to the last one in
    // reach of that time (counted from the opening, so a run across
    // midnight keeps its days).
    const opened = start - 30 * 60000;
    const today = (await localValue(opened)).slice(0, 10);
    const last = (await localValue(opened + 366 * DAY)).slice(0, 10);
    const afterLast = (await localValue(opened + 367 * DAY)).slice(0, 10);
    const later = (await localValue(opened + 300 * DAY)).slice(0, 10);
    const cases = [[today, '00:00', true], [later, '12:00', false], [last, '23:59', true], [later, '12:00', false]];
    for (const [day, at, disabled] of cases) {
      await chooseDay(day);
      await time.fill(at);
      assert.equal(await confirm.isDisabled(), disabled, `${day}T${at}`);
    }
    await dialog.locator('.datetime-day').click();
    for (let i = 0; i < 2 && await calendar.locator(`[data-day="${afterLast}"]`).count() === 0; i += 1) {
      await calendar.getByRole('button', {name: '下个月'}).click();
    }
    assert.equal(await calendar.locator(`[data-day="${afterLast}"]`).isDisabled(), true);
    await dialog.locator('.datetime-day').click();
    const chosen = await chosenTime();
    await confirm.click();
    await page().locator('.feedback-toast').waitFor();  // the service knows no such request
    const sent = live.h.calls.filter((c) => c.cmd === 'job_action').map((c) => c.args);
    assert.deepEqual(sent, [{id: job, action: `caption-time:${token}:${chosen}`}]);
    // Still requested: the dialog stays; cancelling sends the cancel action.
    await dialog.getByRole('button', {name: '取消'}).click();
    await eventually(() => live.h.calls.filter((c) => c.cmd === 'job_action').map((c) => c.args.action),
      [`caption-time:${token}:${chosen}`, `caption-time:${token}:cancel`]);
  } finally {
    live.h.answerWith(null);
  }
  await refreshPage();
  await page().getByRole('dialog', {name: '稍后提醒我'}).waitFor({state: 'detached'});
});

test('the player bar while playing and paused', async () => {
  const job = {id: 'job-p', title: '会议提醒', status: 'playing', handled: false};
  const cases = [
    ['playing', '正在播放 · 0:05 / 0:20', '25', 1, '暂停播放'],
    ['paused', '已暂停 · 1:05', '0', 0, '继续播放'],
  ];
  try {
    for (const [name, meta, progress, meters, toggle] of cases) {
      const {playback} = FIXTURES[name].patch;
      patchSnapshot(() => ({playback: {...playback, job_id: job.id}, jobs: [job]}));
      await refreshPage();
      await page().locator('.player-meta', {hasText: meta}).waitFor();
      assert.equal(await page().locator('.player-title').innerText(), job.title);
      assert.equal(await page().locator('.player-track').getAttribute('aria-valuenow'), progress);
      assert.equal(await page().locator('.voice-meter').count(), meters);
      assert.equal(await page().getByRole('button', {name: toggle}).isDisabled(), false);
      assert.equal(await page().locator('.pixel-core').getAttribute('data-state'), playback.status === 'playing' ? 'playing' : 'idle');
    }
  } finally {
    live.h.answerWith(null);
  }
});

// A title longer than the bar is cut where a word ends, inside the bar,
// and closed by "…"; the whole title stays its tooltip, and a screen
// reader hears it whole, once, as it begins to play.
test('the player bar cuts a long title at a word, with an ellipsis', async () => {
  const titles = ['季度预算评审会议提醒：请在周五之前把各部门的修订版预算表发给财务部，并抄送项目负责人与部门主管以便核对。'.repeat(2),
    'Quarterly budget review reminder: please send the revised budget sheets of every department to finance before Friday, copying the project leads and department heads so that they can check them.'];
  try {
    for (const [i, title] of titles.entries()) {
      const job = {id: `job-long-${i}`, title, status: 'playing', handled: false};
      patchSnapshot(() => ({playback: {...FIXTURES.playing.patch.playback, job_id: job.id}, jobs: [job]}));
      await refreshPage();
      await page().locator(`.player-title-text[title="${title}"]`).waitFor();
      const cut = await page().locator('.player-title-text').evaluate((text, whole) => {
        const shown = text.textContent;
        const kept = shown.slice(0, -1);
        const ends = [...new Intl.Segmenter(document.documentElement.lang, {granularity: 'word'}).segment(whole)]
          .map((part) => part.index + part.segment.length);
        return {ellipsis: shown.endsWith('…'), prefix: whole.startsWith(kept), atWord: ends.includes(kept.length),
          shorter: kept.length < whole.length, fits: text.scrollWidth <= text.clientWidth,
          inside: text.getBoundingClientRect().right <= text.parentElement.getBoundingClientRect().right + 0.5};
      }, title);
      assert.deepEqual(cut, {ellipsis: true, prefix: true, atWord: true, shorter: true, fits: true, inside: true});
      const spoken = page().locator('.player-spoken');
      assert.deepEqual([await spoken.getAttribute('aria-live'), await spoken.innerText()], ['polite', `正在播放：${title}`]);
    }
  } finally {
    live.h.answerWith(null);
  }
});

test('on macOS the Dock icon follows the preference', async () => {
  const dockCalls = () => live.h.calls.filter((c) => c.cmd === 'set_dock_preference').map((c) => c.args.show_in_dock);
  assert.deepEqual(dockCalls(), []);
  let show = true;
  patchSnapshot(() => ({...FIXTURES.macos.patch, settings: {show_in_dock: show}}));
  try {
    await refreshPage();
    await eventually(dockCalls, [true]);
    await refreshPage();  // the same value: not sent again
    show = false;
    await refreshPage();
    await eventually(dockCalls, [true, false]);
  } finally {
    live.h.answerWith(null);
  }
});

// The lock screen shows only on a ready page: when the refresh after an
// unlock fails, the not-connected panel stands until the user reconnects.
test('an unlock whose refresh fails leaves the not-connected panel', async () => {
  assert.equal((await live.h.call('configure_history_password', {password: 'correct horse'})).ok, true);
  await page().reload();
  await page().getByRole('button', {name: '锁定客户端'}).click();
  await page().locator('#unlock-password').fill('correct horse');
  let unlocked = false;
  live.h.holdEvents(true);  // no refresh but the page's own
  live.h.answerWith((cmd, args, reply) => {
    if (cmd === 'unlock_history') unlocked = reply.ok;
    return cmd === 'get_snapshot' && unlocked ? {ok: false, error: 'Service connection closed'} : reply;
  });
  try {
    await page().getByRole('button', {name: '解锁客户端'}).click();
    await page().locator('.empty-panel[role="alert"]').waitFor();
    assert.equal(unlocked, true);
    assert.equal(await page().locator('.sidebar-nav').count(), 0);
    live.h.answerWith(null);
    await page().getByRole('button', {name: '重新连接'}).click();
    await page().locator('.sidebar-nav').waitFor();
  } finally {
    live.h.answerWith(null);
    live.h.holdEvents(false);
  }
});
