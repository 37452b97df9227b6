// The sources the service makes itself from the variables of `.env` (the
// mailbox, the outside applications, Codex sessions) on a new account: their
// names read in the page's language wherever they show and are saved as
// stored, and the mailbox's state line says the service's reason in the
// page's language.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {livePage, until} from './harness.mjs';

const ENV = {TOVU_IMAP_HOST: '127.0.0.1', TOVU_IMAP_PORT: '1', TOVU_IMAP_USERNAME: 'me@example.test', TOVU_IMAP_ENABLED: '1',
  TOVU_LOCAL_API_TOKEN: 'a'.repeat(40), TOVU_CODEX_HOOK_TOKEN: 'b'.repeat(40)};
const live = livePage({workers: true, dataFiles: {
  '.env': Object.entries(ENV).map(([name, value]) => `${name}=${value}\n`).join('')}});
const page = () => live.h.page;
const snapshot = async () => (await live.h.call('get_snapshot')).value;
const row = (id) => page().locator(`.source-row[data-source="${id}"]`);

const NAMES = {
  zh: {'codex-hook': 'Codex 会话', 'env-client': '外部应用（.env）', 'mail-env': '邮箱（.env）'},
  en: {'codex-hook': 'Codex sessions', 'env-client': 'External apps (.env)', 'mail-env': 'Mailbox (.env)'},
};
const WORDS = {
  zh: {webhook: '外部请求', mail: '邮箱', edit: '编辑', name: '来源名称', review: '历史邮件', save: '保存'},
  en: {webhook: 'External requests', mail: 'Mail', edit: 'Edit', name: 'Source name', review: 'Historical email', save: 'Save'},
};

async function language(lang) {
  assert.equal((await live.h.saveSettings({output_language: lang})).ok, true);
  await page().reload();
  await page().locator('.app-shell').waitFor();
}

async function openTab(lang, tab) {
  await page().locator('.nav-link[data-page="connections"]').click();
  await page().getByRole('tab', {name: WORDS[lang][tab], exact: true}).click();
}

test('the built-in sources are named in the page\'s language in their rows, editors and the mail review', async () => {
  const stored = Object.fromEntries((await snapshot()).sources.map((source) => [source.id, source.name]));
  assert.deepEqual([stored['codex-hook'], stored['env-client'], stored['mail-env']], Object.values(NAMES.zh));
  try {
    for (const lang of ['en', 'zh']) {
      await language(lang);
      const words = WORDS[lang];
      const names = NAMES[lang];
      await openTab(lang, 'webhook');
      for (const id of ['codex-hook', 'env-client']) {
        assert.equal(await row(id).locator('strong').textContent(), names[id], `${lang} ${id}`);
        await row(id).getByRole('button', {name: `${words.edit} ${names[id]}`}).waitFor();
      }
      // Saved untouched, a built-in name stays as stored.
      await row('codex-hook').getByRole('button', {name: `${words.edit} ${names['codex-hook']}`}).click();
      const editor = page().locator('.mail-source-dialog');
      assert.equal(await editor.getByLabel(words.name).inputValue(), names['codex-hook'], lang);
      const from = live.h.calls.length;
      await editor.getByRole('button', {name: words.save, exact: true}).click();
      await editor.waitFor({state: 'detached'});
      const saved = live.h.calls.slice(from).find((c) => c.cmd === 'save_source');
      assert.equal(saved.args.source.name, 'Codex 会话', lang);
      assert.equal((await snapshot()).sources.find((s) => s.id === 'codex-hook').name, 'Codex 会话', lang);

      await openTab(lang, 'mail');
      assert.equal(await row('mail-env').locator('strong').textContent(), names['mail-env'], lang);
      await row('mail-env').getByRole('button', {name: `${words.edit} ${names['mail-env']}`}).click();
      assert.equal(await editor.getByLabel(words.name).inputValue(), names['mail-env'], lang);
      await page().keyboard.press('Escape');
      await editor.waitFor({state: 'detached'});
      await page().locator('.mail-review-entry').getByRole('button', {name: words.review}).click();
      const planning = page().locator('.mail-review-dialog');
      const mailbox = planning.getByLabel(words.mail, {exact: true});
      assert.equal(await mailbox.evaluate((select) => select.selectedOptions[0].textContent), names['mail-env'], lang);
      await page().keyboard.press('Escape');
      await planning.waitFor({state: 'detached'});
    }
  } finally {
    await language('zh');
  }
});

// The mailbox of `.env` names a password variable that is not set: the mail
// worker's state line carries the service's reason, which holds a "；" of
// its own.
test('the mailbox\'s state line says the service\'s reason in the page\'s language and its retry whole', async () => {
  await until(async () => Boolean((await snapshot()).diagnostics.mail?.['mail-env']), 400);
  const lines = {
    zh: /^连接失败：邮箱引用的环境变量尚未配置；请检查 \.env 或启动环境；\d+ 秒后重试$/,
    en: /^Connection failed: The mailbox’s environment variable is not set\. Check \.env or the launch environment; retrying in \d+ s$/,
  };
  try {
    for (const lang of ['en', 'zh']) {
      await language(lang);
      await openTab(lang, 'mail');
      const line = row('mail-env').locator('.source-row-copy p').first();
      await until(async () => lines[lang].test(await line.textContent()));
    }
  } finally {
    await language('zh');
  }
});
