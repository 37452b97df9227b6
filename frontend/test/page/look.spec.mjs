// The page's look where it matters most: a list row's fields in boxes of
// their own, the detail beside the list above 1000 pixels and in the sheet
// at 1000, the chosen filter and tab marked and drawn apart, tooltips inside
// the window, the Latin face first for English and the window told the
// page's theme. Every view in both languages and themes: look-zh, look-en.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdirSync} from 'node:fs';
import {livePage, until} from './harness.mjs';
import {closeDialogs, go, page, seedViews, setLook, settle, SHOTS, tab, useLive} from './look.mjs';

useLive(livePage());
test('the views have things to show', seedViews);

test('a row of the list lays its fields out in boxes of their own, each on one line', async () => {
  await setLook('en', 'light');
  await page().setViewportSize({width: 1100, height: 760});
  await go('inbox');
  const row = page().locator('.message-row').first();
  const boxes = await row.evaluate((el) => ['.message-row-source', '.badge', 'time', '.message-row-title', '.message-row-preview']
    .map((selector) => {
      const part = el.querySelector(selector);
      const box = part.getBoundingClientRect();
      const style = getComputedStyle(part);
      return {selector, box: {left: box.left, right: box.right, top: box.top, bottom: box.bottom},
        display: style.display, oneLine: style.whiteSpace === 'nowrap' || box.height < 24};
    }));
  for (const {selector, display, oneLine} of boxes) {
    assert.notEqual(display, 'inline', selector);
    assert.ok(oneLine, selector);
  }
  for (let i = 0; i < boxes.length; i += 1) {
    for (let j = i + 1; j < boxes.length; j += 1) {
      const [a, b] = [boxes[i].box, boxes[j].box];
      const apart = a.right <= b.left + 0.5 || b.right <= a.left + 0.5 || a.bottom <= b.top + 0.5 || b.bottom <= a.top + 0.5;
      assert.ok(apart, `${boxes[i].selector} overlaps ${boxes[j].selector}`);
    }
  }
  // Source, state and time share the first line; the title and the preview
  // stand below it, one under the other.
  const [source, badge, time, title, preview] = boxes.map((b) => b.box);
  assert.ok(source.right <= badge.left && badge.right <= time.left);
  assert.ok(title.top >= source.bottom - 0.5 && preview.top >= title.bottom - 0.5);
  // A title wider than the row ends in an ellipsis inside it (the title's
  // text is the box that is cut, beside its tags).
  const long = page().locator('.message-row-title-text', {hasText: '部署完成'});
  assert.equal(await long.evaluate((el) => getComputedStyle(el).textOverflow), 'ellipsis');
  assert.ok(await long.evaluate((el) => el.scrollWidth > el.clientWidth));
});

test('the detail stands beside the list at 1100 pixels and opens in the sheet at 1000', async () => {
  await setLook('zh', 'light');
  await page().setViewportSize({width: 1100, height: 760});
  await go('inbox');
  await page().locator('.message-row').first().click();
  await page().locator('.desktop-detail .message-detail').waitFor();
  const [list, detail] = await Promise.all(['.message-list', '.desktop-detail'].map((s) =>
    page().locator(s).evaluate((el) => el.getBoundingClientRect().toJSON())));
  assert.ok(detail.left >= list.right, `detail at ${detail.left}, list ends at ${list.right}`);
  assert.ok(Math.abs(detail.top - list.top) < 40);
  assert.ok(detail.width >= 400);

  await page().setViewportSize({width: 1000, height: 760});
  await until(async () => (await page().locator('.desktop-detail').count()) === 0);
  await page().locator('.message-row').first().click();
  await page().locator('dialog.info-sheet[open] .mobile-detail-sheet .message-detail').waitFor();
  await settle();
  mkdirSync(SHOTS, {recursive: true});
  await page().screenshot({path: `${SHOTS}/inbox-sheet-1000-zh-light.png`});
  const sheet = await page().locator('dialog.info-sheet[open]').evaluate((el) => el.getBoundingClientRect().toJSON());
  assert.ok(Math.abs(sheet.right - 1000) <= 1 && sheet.width < 1000);
  await closeDialogs();
  await page().setViewportSize({width: 1100, height: 760});
});

// The chosen one of `group` is marked and drawn unlike the others.
async function markedApart(group, mark) {
  const looks = await page().locator(group).evaluate((el, attribute) => [...el.querySelectorAll('button')].map((b) => {
    const style = getComputedStyle(b);
    return {on: ![null, 'false'].includes(b.getAttribute(attribute)),
      look: [style.backgroundColor, style.color, style.fontWeight, style.borderBottomColor, style.boxShadow].join(' ')};
  }), mark);
  const on = looks.filter((l) => l.on);
  assert.equal(on.length, 1, `${group}: ${JSON.stringify(looks)}`);
  for (const other of looks.filter((l) => !l.on)) assert.notEqual(other.look, on[0].look, group);
}

test('the chosen filter, scope and tab are marked and look chosen', async () => {
  await setLook('zh', 'light');
  await go('inbox');
  await markedApart('.inbox-view .reading-segment', 'aria-checked');
  await page().locator('.reading-segment [role="radio"]').nth(2).click();
  await until(async () => (await page().locator('.reading-segment [role="radio"]').nth(2).getAttribute('aria-checked')) === 'true');
  await markedApart('.inbox-view .reading-segment', 'aria-checked');
  await go('history');
  await markedApart('.history-view .reading-segment', 'aria-checked');
  await tab(1);
  await markedApart('.connections-page [role="tablist"]', 'aria-selected');
  await go('workbench');
  await markedApart('.work-recent-section [role="group"]', 'aria-pressed');
  await go('settings');
  await markedApart('.settings-nav', 'aria-current');
});

// A side sheet's close button stands at the window's top: its tooltip
// opens at its left, over the sheet's header, clear of what is below it.
test('a sheet\'s close tooltip at the window top opens beside its trigger, inside the window', async () => {
  await setLook('zh', 'light');
  await page().setViewportSize({width: 1000, height: 760});
  await go('inbox');
  await page().locator('.message-row').first().click();
  const close = page().locator('dialog.info-sheet[open] .sheet-header .button');
  await close.hover();
  const tip = page().locator('.tooltip');
  await tip.waitFor();
  const box = await tip.evaluate((el) => el.getBoundingClientRect().toJSON());
  assert.ok(box.top >= 0 && box.right <= 1000 && box.left >= 0, JSON.stringify(box));
  assert.equal(await tip.getAttribute('data-side'), 'left');
  const header = await page().locator('dialog.info-sheet[open] .sheet-header').boundingBox();
  assert.ok(box.right <= (await close.boundingBox()).x + 1 && box.bottom <= header.y + header.height, JSON.stringify(box));
  await closeDialogs();
  await page().setViewportSize({width: 1100, height: 760});
});

test('English text takes a Latin face first; Chinese text the system face', async () => {
  await setLook('en', 'light');
  const first = () => page().evaluate(() => getComputedStyle(document.documentElement).fontFamily.split(',')[0].trim());
  assert.doesNotMatch(await first(), /CJK|Hei|PingFang|system-ui/);
  await setLook('zh', 'light');
  assert.match(await first(), /system-ui|CJK|Hei/);
});

test('the desktop window is told each theme the page takes, for its own strip', async () => {
  await page().addInitScript(() => {
    window.__windowThemes = [];
    window.webkit.messageHandlers.tovuTheme = {postMessage: (dark) => window.__windowThemes.push(dark)};
  });
  await page().reload();
  await setLook('zh', 'dark');
  await until(async () => (await page().evaluate(() => window.__windowThemes.at(-1))) === true);
  await setLook('zh', 'light');
  await until(async () => (await page().evaluate(() => window.__windowThemes.at(-1))) === false);
});
