// The source editor: a mailbox through the read-only check (its answers
// recorded, the check being unavailable in this build), the notification
// editor with the application picker over a recorded application list, and
// a request source's filters saved to the live service. The form's
// validation shows the tab that holds the invalid field.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, until} from './harness.mjs';

const live = livePage();
const answers = new Map();
const sent = (cmd) => live.h.calls.filter((c) => c.cmd === cmd);
let installed = [];

test.beforeEach(() => {
  live.h.refuseWith((cmd, args) => {
    const made = answers.get(cmd);
    return typeof made === 'function' ? made(args) : made;
  });
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_notification_apps' ? {ok: true, value: installed} : reply));
});

async function openTab(name) {
  const {page} = live.h;
  if (!(await page.locator('.connections-page').count())) await page.locator('.nav-link[data-page="connections"]').click();
  await page.getByRole('tab', {name}).click();
}
const dialog = () => live.h.page.locator('dialog.mail-source-dialog');

test('a mailbox goes through the read-only check; the form shows the tab of a missing field', async () => {
  const {page} = live.h;
  await openTab('邮箱');
  await page.locator('.connections-page .tab-panel:visible').getByRole('button', {name: '添加'}).click();
  const editor = dialog();
  await editor.getByRole('heading', {name: '添加邮箱'}).waitFor();
  // Without an account the check stops on the basic tab.
  await editor.getByRole('tab', {name: '收取与筛选'}).click();
  await editor.getByRole('button', {name: '保存并测试'}).click();
  await editor.getByText('请检查当前页中未填写或超出范围的项目。').waitFor();
  assert.equal(await editor.getByRole('tab', {name: '基本设置'}).getAttribute('aria-selected'), 'true');
  const account = `${'w'.repeat(85)}@example.com`;
  await editor.getByLabel('邮箱账号').fill(account);
  await editor.getByRole('button', {name: '保存并测试'}).click();
  assert.equal(await editor.getByRole('tab', {name: '连接'}).getAttribute('aria-selected'), 'true');
  await editor.getByLabel('IMAP 服务器').fill('imap.example.com');
  // A variable name out of pattern, seen from another tab: the form shows
  // the connection tab and focuses the field.
  await editor.getByRole('radio', {name: '引用已有环境变量（高级）'}).click();
  await editor.getByLabel('.env 授权码变量').fill('WORK_PASSWORD');
  await editor.getByRole('tab', {name: '基本设置'}).click();
  await editor.getByRole('button', {name: '保存并测试'}).click();
  await page.waitForFunction(() => document.activeElement?.value === 'WORK_PASSWORD');
  assert.equal(await editor.getByRole('tab', {name: '连接'}).getAttribute('aria-selected'), 'true');
  assert.equal(sent('mail_setup').length, 0);
  await editor.getByLabel('.env 授权码变量').fill('TOVU_WORK_PASSWORD');
  await editor.getByRole('radio', {name: '在应用内填写（推荐）'}).click();  // the service keeps a configuration file
  await editor.getByLabel('授权码或应用密码').fill('app-password');

  answers.set('mail_setup', {ok: true, value: {success: false, message: 'IMAP login failed', activated: false}});
  await editor.getByRole('button', {name: '测试连接'}).click();
  await editor.locator('.mail-setup-result[data-error="true"]', {hasText: 'IMAP login failed'}).waitFor();
  answers.set('mail_setup', {ok: true, value: {success: true, message: 'ok', activated: false}});
  await editor.getByRole('button', {name: '测试连接'}).click();
  await editor.locator('.mail-setup-result[data-error="false"]', {hasText: '草稿只读测试成功，尚未保存或切换采集配置。'}).waitFor();
  // Any change ends the result (its line keeps its room, unseen).
  await editor.getByRole('tab', {name: '基本设置'}).click();
  await editor.getByLabel('来源名称').fill('x');
  await editor.getByLabel('来源名称').fill('');
  assert.equal(await editor.locator('.mail-setup-result:visible').count(), 0);
  assert.equal(await editor.getByRole('status').count(), 0);
  answers.set('mail_setup', {ok: false, error: 'mail_setup_failed: 邮箱服务暂不可用'});
  await editor.getByRole('button', {name: '测试连接'}).click();
  await editor.locator('.mail-setup-result[data-error="true"]', {hasText: '操作未完成，当前连接未切换。'}).waitFor();

  answers.set('mail_setup', {ok: true, value: {success: true, message: '邮箱已连接', activated: true}});
  await editor.getByRole('button', {name: '保存并测试'}).click();
  await editor.waitFor({state: 'detached'});
  await page.getByText('邮箱配置已保存并通过只读验证').waitFor();
  const calls = sent('mail_setup');
  assert.deepEqual(calls.map((c) => c.args.save), [false, false, false, true]);
  const {draft, password} = calls.at(-1).args;
  assert.equal(password, 'app-password');
  assert.equal(draft.name, account.slice(0, 80));
  assert.match(draft.id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  assert.equal(new Set(calls.map((c) => c.args.draft.id)).size, 1);  // one id per editor
  assert.deepEqual({...draft.config, id: undefined}, {id: undefined, host: 'imap.example.com', port: 993, username: account,
    mailbox: 'INBOX', auth_mode: '', credential_mode: 'managed', secret_env: '', include_keywords: [], exclude_keywords: [],
    urgent_keywords: [], vip_senders: [], muted_senders: [], vip_bypass_quiet: false});
  answers.delete('mail_setup');
});

test('the notification editor picks applications by pinyin and saves their options', async () => {
  const {page} = live.h;
  installed = [{bundle_id: 'com.tencent.xinWeChat', name: '微信', aliases: ['WeChat']},
    {bundle_id: 'com.alibaba.DingTalkMac', name: '钉钉'}, {bundle_id: 'com.apple.mail', name: 'Mail', icon: 'data:image/png;base64,AAAA'}];
  await openTab('系统通知');
  await page.locator('.connections-page .tab-panel:visible').getByRole('button', {name: '添加'}).click();
  const editor = dialog();
  await editor.getByRole('heading', {name: '添加系统通知'}).waitFor();
  await editor.locator('.app-picker-option').first().waitFor();
  assert.equal(await editor.locator('.app-picker-option').count(), 3);
  assert.equal(await editor.getByRole('button', {name: '保存'}).isDisabled(), true);  // no application yet
  await editor.getByLabel('搜索应用').fill('wx');
  await editor.locator('.app-picker-option', {hasText: '微信'}).waitFor();  // once the pinyin library has loaded
  assert.deepEqual(await editor.locator('.app-picker-option').allTextContents(), ['微信']);
  await editor.locator('.app-picker-option').click();
  await editor.getByText('已选择 1 个应用，可多选。').waitFor();
  await editor.getByLabel('搜索应用').fill('com.alib');
  await editor.locator('.app-picker-option', {hasText: '钉钉'}).click();
  await editor.getByLabel('搜索应用').fill('zzz');
  await editor.getByText('没有找到应用，请换个名称搜索，或确认应用已安装。').waitFor();
  // The status line leads to the speech tab.
  await editor.getByText('仅收录，不自动播报').waitFor();
  await editor.getByRole('button', {name: '更改播报方式'}).click();
  await editor.getByRole('switch', {name: '仅播报发件人'}).click();
  assert.equal(await editor.getByRole('switch', {name: '使用 AI 整理消息'}).isDisabled(), true);
  await editor.getByRole('tab', {name: '筛选与 VIP'}).click();
  await editor.getByLabel('忽略包含这些词的消息').fill('广告，推广');
  answers.set('save_notification_apps', {ok: true, value: null});
  await editor.getByRole('button', {name: '保存'}).click();
  await editor.waitFor({state: 'detached'});
  await page.getByText('通知应用已添加').waitFor();
  assert.deepEqual(sent('save_notification_apps').at(-1).args, {bundle_ids: ['com.tencent.xinWeChat', 'com.alibaba.DingTalkMac'],
    source_id: null, options: {summary_enabled: false, sender_only: true, debounce_enabled: true, debounce_seconds: 30,
      exclude_keywords: ['广告', '推广']}});
  answers.delete('save_notification_apps');
  // The list failing to load offers to read it again.
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_notification_apps' ? {ok: false, error: 'unavailable'} : reply));
  await page.locator('.connections-page .tab-panel:visible').getByRole('button', {name: '添加'}).click();
  await dialog().getByText('无法读取系统应用列表，请重试。').waitFor();
  live.h.answerWith((cmd, args, reply) => (cmd === 'get_notification_apps' ? {ok: true, value: installed} : reply));
  await dialog().getByRole('button', {name: '重新读取应用列表'}).click();
  await dialog().locator('.app-picker-option').first().waitFor();
  await dialog().getByRole('button', {name: '取消'}).click();
  await dialog().waitFor({state: 'detached'});
});

// The mark of a chosen application stands out in both themes: a tick on
// it alone, and a frame whose colour stands at least 3:1 against the
// dialog, as a control's outline must.
test('a chosen application is marked plainly in both themes', async () => {
  const {page} = live.h;
  installed = [{bundle_id: 'com.tencent.xinWeChat', name: '微信'}, {bundle_id: 'com.alibaba.DingTalkMac', name: '钉钉'}];
  await openTab('系统通知');
  await page.locator('.connections-page .tab-panel:visible').getByRole('button', {name: '添加'}).click();
  const editor = dialog();
  await editor.locator('.app-picker-option', {hasText: '钉钉'}).click();
  const chosen = editor.locator('.app-picker-option[aria-selected="true"]');
  await chosen.waitFor();
  // The contrast of the chosen option's frame against the dialog (1 without one).
  const contrast = () => chosen.evaluate((option) => {
    const rgb = (text) => (text.match(/rgba?\(([^)]*)\)/)?.[1] ?? '0, 0, 0, 0').split(',').map(Number);
    const luminance = ([r, g, b]) => [r, g, b].map((c) => {
      const v = c / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    }).reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
    const ratio = (a, b) => {
      const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
      return (x + 0.05) / (y + 0.05);
    };
    const dialogBackground = rgb(getComputedStyle(option.closest('dialog')).backgroundColor);
    const style = getComputedStyle(option);
    const frame = style.boxShadow === 'none' ? [0, 0, 0, 0] : rgb(style.boxShadow);
    return frame[3] === 0 ? 1 : ratio(frame, dialogBackground);
  });
  try {
    for (const theme of ['light', 'dark']) {
      assert.equal((await live.h.saveSettings({theme})).ok, true);
      await until(async () => (await page.evaluate(() => document.documentElement.classList.contains('dark'))) ===
        (theme === 'dark'));
      assert.equal(await chosen.locator('.app-picker-check svg').count(), 1, theme);
      assert.equal(await editor.locator('.app-picker-option[aria-selected="false"] .app-picker-check').count(), 0, theme);
      const frame = await contrast();
      assert.ok(frame >= 3, `${theme}: the frame stands ${frame.toFixed(2)}:1`);
    }
  } finally {
    assert.equal((await live.h.saveSettings({theme: 'light'})).ok, true);
    await editor.getByRole('button', {name: '取消'}).click();
    const discard = page.getByRole('button', {name: '放弃更改'});
    await discard.waitFor({timeout: 1000}).then(() => discard.click(), () => {});
    await editor.waitFor({state: 'detached'});
  }
});

test('a request source saves its filters', async () => {
  const {page} = live.h;
  await openTab('外部请求');
  await page.locator('.connections-page .tab-panel:visible').getByRole('button', {name: '添加来源'}).first().click();
  const editor = dialog();
  await editor.getByLabel('来源名称').fill('筛选测试');
  await editor.getByRole('tab', {name: '消息筛选'}).click();
  await editor.getByLabel('VIP 发送方（优先播报）').fill('老板, 客户，');
  await editor.getByLabel('静音发送方（静默过滤）').fill('newsletter');
  await editor.getByRole('switch', {name: 'VIP 与紧急消息允许穿透定时勿扰'}).click();
  await editor.getByRole('button', {name: '保存'}).click();
  await page.getByRole('dialog', {name: '访问令牌'}).waitFor();
  const saved = sent('save_source').at(-1);
  assert.equal(saved.reply.ok, true, JSON.stringify(saved.reply));
  assert.deepEqual([saved.args.source.config.vip_senders, saved.args.source.config.muted_senders, saved.args.source.config.vip_bypass_quiet],
    [['老板', '客户'], ['newsletter'], true]);
  const source = (await live.h.call('get_snapshot')).value.sources.find((s) => s.name === '筛选测试');
  assert.deepEqual(source.config.vip_senders, ['老板', '客户']);
  await page.getByRole('dialog', {name: '访问令牌'}).getByRole('button', {name: '已保存'}).click();
});

test('an edited notification source opens on its speech tab and sends a cleared list empty', async () => {
  const {page} = live.h;
  installed = [{bundle_id: 'com.tencent.xinWeChat', name: '微信'}, {bundle_id: 'com.apple.mail', name: 'Mail'}];
  const source = {id: 'n1', name: '微信', kind: 'notification', enabled: true, summary_enabled: false, revision: 3, token_hint: null,
    config: {bundle_id: 'com.tencent.xinWeChat', exclude_keywords: ['广告'], debounce_enabled: true, debounce_seconds: 30}};
  live.h.answerWith((cmd, args, reply) => {
    if (cmd === 'get_notification_apps') return {ok: true, value: installed};
    if (cmd !== 'get_snapshot' || !reply.ok) return reply;
    const value = structuredClone(reply.value);
    value.sources = [...value.sources, source];
    return {ok: true, value};
  });
  await live.h.emit('tovu:changed', {resource: 'sources'});
  await openTab('系统通知');
  await page.locator('.source-row[data-source="n1"]').getByRole('button', {name: '编辑 微信'}).click();
  const editor = dialog();
  await editor.getByRole('heading', {name: '编辑系统通知'}).waitFor();
  assert.equal(await editor.getByRole('tab', {name: '播报设置'}).getAttribute('aria-selected'), 'true');
  await editor.getByRole('tab', {name: '应用选择'}).click();
  await editor.getByText('已选择：微信').waitFor();
  await editor.getByRole('tab', {name: '筛选与 VIP'}).click();
  assert.equal(await editor.getByLabel('忽略包含这些词的消息').inputValue(), '广告');
  await editor.getByLabel('忽略包含这些词的消息').fill('');
  answers.set('save_notification_apps', {ok: true, value: null});
  await editor.getByRole('button', {name: '保存'}).click();
  await editor.waitFor({state: 'detached'});
  await page.getByText('通知应用已更新').waitFor();
  assert.deepEqual(sent('save_notification_apps').at(-1).args, {bundle_ids: ['com.tencent.xinWeChat'], source_id: 'n1', revision: 3,
    options: {summary_enabled: false, sender_only: false, debounce_enabled: true, debounce_seconds: 30, exclude_keywords: []}});
  answers.delete('save_notification_apps');
  live.h.answerWith(null);
});

// The mail editor's tab panels scroll when the window is short for them.
// Their scroll bar stands beside the fields, never over them: an overlay
// scroll bar (the desktop web view draws it 13 px wide over the box's right
// edge, and it shows just after the editor opens and after a tab switch)
// takes no room of its own, so the box keeps that room clear of its fields,
// while the fields keep their right edge under the tabs'. In both languages, in a
// window of 1100 × 760 and in a shorter one.
test('the mail editor keeps its fields clear of its scroll bar after opening and after each tab switch', async () => {
  const {page} = live.h;
  const OVERLAY_BAR = 13;
  try {
    for (const lang of ['en', 'zh']) {
      assert.equal((await live.h.saveSettings({output_language: lang})).ok, true);
      for (const height of [760, 560]) {
        await page.setViewportSize({width: 1100, height});
        await page.reload();
        await page.locator('.app-shell').waitFor();
        await page.locator('.nav-link[data-page="connections"]').click();
        await page.getByRole('tab').nth(3).click();
        await page.locator('.connections-page .tab-panel:visible').getByRole('button', {name: lang === 'en' ? /^Add/ : /^添加/})
          .first().click();
        const editor = dialog();
        await editor.waitFor();
        const tabs = editor.getByRole('tab');
        for (let i = 0; i < await tabs.count(); i += 1) {
          if (i > 0) await tabs.nth(i).click();
          const edges = await editor.evaluate((d) => {
            const box = d.querySelector('.tab-panels');
            const fields = [...box.querySelectorAll('.tab-panel:not([hidden]) :is(input, select, textarea, [role="switch"])')]
              .filter((el) => el.getClientRects().length > 0);
            return {box: box.getBoundingClientRect().right, dialog: d.getBoundingClientRect().right,
              tabs: d.querySelector('.tab-list').getBoundingClientRect().right,
              fields: Math.max(...fields.map((el) => el.getBoundingClientRect().right))};
          });
          const where = `${lang} ${height} tab ${i}: ${JSON.stringify(edges)}`;
          assert.ok(edges.fields <= edges.box - OVERLAY_BAR, where);
          assert.ok(edges.fields <= edges.tabs && edges.box <= edges.dialog, where);
        }
        await editor.getByRole('button', {name: lang === 'en' ? 'Cancel' : '取消'}).click();
        await editor.waitFor({state: 'detached'});
      }
    }
  } finally {
    await page.setViewportSize({width: 1100, height: 760});
    assert.equal((await live.h.saveSettings({output_language: 'zh'})).ok, true);
    await page.reload();
    await page.locator('.app-shell').waitFor();
  }
});

// Two windows, each with the same request source open in its editor before
// the other saved it: whichever saves second, from its older form, is
// refused in the page's words above the editor, which keeps what was typed;
// the first one's name stays.
test('a source is not overwritten from an older editor in another window, in either order', async () => {
  const made = await live.h.call('create_source', {name: '构建通知', kind: 'webhook'});
  assert.equal(made.ok, true, JSON.stringify(made));
  const id = made.value.source.id;
  const other = await live.h.window();
  const conflict = '配置已在其他窗口或命令中更新。请重新打开编辑项后核对再保存，当前草稿仍保留。';
  const editorOf = async (p) => {
    await p.reload();
    await p.locator('.nav-link[data-page="connections"]').click();
    await p.getByRole('tab', {name: '外部请求'}).click();
    await p.locator(`.source-row[data-source="${id}"]`).getByRole('button', {name: /^编辑 /}).click();
    const editor = p.locator('dialog.mail-source-dialog');
    await editor.getByRole('heading', {name: '编辑外部请求'}).waitFor();
    return editor;
  };
  const stored = async () => (await live.h.call('get_snapshot')).value.sources.find((s) => s.id === id);
  try {
    for (const [first, second, kept, refused] of [[other, live.h.page, '构建 · 甲', '构建 · 乙'],
      [live.h.page, other, '构建 · 丙', '构建 · 丁']]) {
      const [firstEditor, secondEditor] = [await editorOf(first), await editorOf(second)];
      await firstEditor.getByLabel('来源名称').fill(kept);
      await firstEditor.getByRole('button', {name: '保存'}).click();
      await firstEditor.waitFor({state: 'detached'});
      await until(() => live.h.calls.some((c) => c.window === second && c.cmd === 'get_snapshot'
        && c.reply?.value?.sources?.some((s) => s.id === id && s.name === kept)));
      await secondEditor.getByLabel('来源名称').fill(refused);
      await secondEditor.getByRole('button', {name: '保存'}).click();
      const toast = second.locator('.feedback-toast[data-error="true"]', {hasText: conflict});
      await toast.waitFor();
      // Drawn above the editor, where it can be read and dismissed.
      assert.equal(await toast.evaluate((el) => el.closest('dialog')?.classList.contains('mail-source-dialog')), true);
      assert.equal(await secondEditor.getByLabel('来源名称').inputValue(), refused);
      assert.equal((await stored()).name, kept);
    }
  } finally {
    await other.close();
    await live.h.page.reload();
    await live.h.page.locator('.app-shell').waitFor();
  }
});
