// The sources the service makes itself from the variables of `.env` (the
// mailbox, the outside applications, Codex sessions) on a new account: their
// names read in the page's language wherever they show and are saved as
// stored, the mailbox's state line says the service's reason in the page's
// language, and a legacy migration that finds nothing says so.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {livePage, until} from './harness.mjs';

// The migration record an earlier start of this version left: the mailbox
// of `.env` was written after that start's automatic migration had run, so
// its password waits for an explicit one, though no legacy installation
// ever held it.
const RECORD = {attempted: true, items: {'identity:owner': 'missing', minimax: 'missing', summary: 'missing',
  'mail:mail-env': 'pending'}, targets: {'mail:mail-env': 'TOVU_IMAP_PASSWORD'}, hook_attempted: true, hook_error: false};
const ENV = {TOVU_IMAP_HOST: '127.0.0.1', TOVU_IMAP_PORT: '1', TOVU_IMAP_USERNAME: 'me@example.test', TOVU_IMAP_ENABLED: '1',
  TOVU_LOCAL_API_TOKEN: 'a'.repeat(40), TOVU_CODEX_HOOK_TOKEN: 'b'.repeat(40)};
const live = livePage({workers: true, dataFiles: {
  '.env': Object.entries(ENV).map(([name, value]) => `${name}=${value}\n`).join(''),
  'legacy-credentials.json': JSON.stringify(RECORD, null, 2)}});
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
      assert.equal(await mailbox.textContent(), names['mail-env'], lang);
      await page().keyboard.press('Escape');
      await planning.waitFor({state: 'detached'});
    }
  } finally {
    await language('zh');
  }
});

// The record above makes the mailbox's row offer the migration, and with
// the summary key waiting as well, the AI summary settings; each retry
// finds nothing, and the page says so instead of "migrated". The record is
// read afresh on every question, so each language starts from it again.
test('a legacy migration that finds nothing says so and is offered no more, in both languages', async () => {
  const texts = {
    zh: {offer: '迁移旧授权码', waits: '旧授权码待迁移，也可以在编辑中重新填写', found: '没有找到旧授权码，请在编辑中填写授权码。',
      moved: '旧授权码已迁移', key: '迁移旧密钥', keyFound: '没有找到旧密钥，请填写 API Key。', keyMoved: '旧密钥已迁移'},
    en: {offer: 'Migrate legacy password', waits: 'Legacy password needs migration; you can also re-enter it in Edit',
      found: 'No legacy password was found. Enter the password in Edit.', moved: 'Legacy password migrated',
      key: 'Migrate old key', keyFound: 'No old key was found. Enter the API key.', keyMoved: 'Old key migrated'},
  };
  const toast = page().locator('.feedback-toast');
  const told = async (found, moved) => {
    await toast.waitFor();
    const text = await toast.textContent();
    assert.ok(text.includes(found) && !text.includes(moved), text);
    await toast.getByRole('button').click();
    await toast.waitFor({state: 'detached'});
  };
  try {
    for (const lang of ['en', 'zh']) {
      writeFileSync(join(live.h.data, 'legacy-credentials.json'),
        JSON.stringify({...RECORD, items: {...RECORD.items, summary: 'pending'}}, null, 2), {mode: 0o600});
      await language(lang);
      await openTab(lang, 'mail');
      const said = texts[lang];
      const offer = row('mail-env').getByRole('button', {name: said.offer});
      await offer.waitFor();
      await row('mail-env').getByText(said.waits).waitFor();
      await offer.click();
      await told(said.found, said.moved);
      await offer.waitFor({state: 'detached'});
      assert.equal(await row('mail-env').getByText(said.waits).count(), 0, lang);
      const source = (await snapshot()).sources.find((s) => s.id === 'mail-env');
      assert.deepEqual([source.config.credential_unavailable, source.config.password_configured], [false, false], lang);

      await page().locator('.nav-link[data-page="settings"]').click();
      await page().locator('.settings-nav-entry[data-section="summary"]').click();
      const migrate = page().locator('.summary-form').getByRole('button', {name: said.key});
      await migrate.click();
      await told(said.keyFound, said.keyMoved);
      await migrate.waitFor({state: 'detached'});
      assert.equal((await snapshot()).secret_origins.summary, 'missing', lang);
    }
  } finally {
    await language('zh');
  }
});

// The mailbox of `.env` names a password variable that is not set: the mail
// worker's state line carries the service's reason, which holds a "；" of
// its own.
test('the mailbox\'s state line says the service\'s reason in the page\'s language and its retry whole', async () => {
  writeFileSync(join(live.h.data, 'legacy-credentials.json'),
    JSON.stringify({...RECORD, items: {...RECORD.items, 'mail:mail-env': 'missing'}}, null, 2), {mode: 0o600});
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
