// The source editor's rules: starting values, list fields, the mailbox
// draft, the notification options and the summary readiness.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {editorStart, mailDraft, mailMissing, notificationBundles, notificationOptions, openingEditorTab, savedName, splitList,
  summaryReadiness, tabOfField} from '../../src/source-form.js';
import {setLanguage} from '../../src/texts/i18n.js';

test('list fields split on both commas and line breaks', () => {
  assert.deepEqual(splitList(' a, b，c\n\nd ,, '), ['a', 'b', 'c', 'd']);
  assert.deepEqual(splitList(''), []);
  assert.deepEqual(splitList(undefined), []);
});

test('starting values by kind and from the edited source', () => {
  const cases = [
    ['mail', null, {summary: true, merge: false, wait: 5, port: 993, mailbox: 'INBOX', auth: 'password', storage: 'keychain'}],
    ['webhook', null, {summary: false, merge: false, wait: 5}],
    ['notification', null, {summary: false, merge: true, wait: 30}],
    ['notification', {config: {debounce_enabled: false}}, {merge: false}],
    ['mail', {config: {auth_mode: 'XOAUTH2', secret_env: 'TOVU_MAIL', credential_mode: 'reference'}}, {auth: 'xoauth2', storage: 'env'}],
    ['mail', {config: {secret_env: 'TOVU_MAIL', credential_mode: 'managed'}}, {storage: 'keychain'}],
    ['mail', {summary_enabled: false, config: {vip_senders: ['boss@example.com', 'ceo'], vip_bypass_quiet: true}},
      {summary: false, vip_senders: 'boss@example.com，ceo', vipBypass: true}],
  ];
  for (const [kind, source, expected] of cases) {
    const form = editorStart(source, kind);
    for (const [key, value] of Object.entries(expected)) assert.deepEqual(form[key], value, `${kind} ${JSON.stringify(source)} ${key}`);
  }
  assert.equal(openingEditorTab('notification', {id: 'n'}), 'speech');
  assert.equal(openingEditorTab('notification', null), 'basic');
  assert.equal(openingEditorTab('mail', {id: 'm'}), 'basic');
});

test('the mailbox draft', () => {
  const account = `${'a'.repeat(90)}@example.com`;
  const form = {...editorStart(null, 'mail'), username: ` ${account} `, host: ' imap.example.com ', mailbox: ' INBOX, Work ',
    storage: 'env', secretEnv: ' TOVU_WORK ', password: 'typed', include_keywords: 'x，y'};
  const draft = mailDraft(form, null, 'id-1', 1000);
  assert.equal(draft.name, account.slice(0, 80));  // an empty name takes the account's first 80 characters
  assert.deepEqual({id: draft.id, kind: draft.kind, revision: draft.revision, created_at: draft.created_at, token_hint: draft.token_hint},
    {id: 'id-1', kind: 'mail', revision: 0, created_at: 1000, token_hint: null});
  assert.deepEqual(draft.config, {id: 'id-1', host: 'imap.example.com', port: 993, username: account, mailbox: 'INBOX, Work',
    auth_mode: '', credential_mode: 'reference', secret_env: 'TOVU_WORK', include_keywords: ['x', 'y'], exclude_keywords: [],
    urgent_keywords: [], vip_senders: [], muted_senders: [], vip_bypass_quiet: false});
  const edited = mailDraft({...form, name: ' Work ', storage: 'keychain', auth: 'xoauth2'}, {revision: 4, created_at: 7}, 'id-1');
  assert.deepEqual([edited.name, edited.revision, edited.created_at, edited.config.credential_mode, edited.config.secret_env,
    edited.config.auth_mode], ['Work', 4, 7, 'managed', '', 'xoauth2']);
  assert.equal(mailMissing({...form, username: ' '}), 'basic');
  assert.equal(mailMissing({...form, host: ''}), 'connection');
  assert.equal(mailMissing({...form, mailbox: ''}), 'advanced');
  assert.equal(mailMissing(form), null);
});

// The mailbox the service makes from `.env` shows its name in the page's
// language; saved untouched, it keeps the stored name, and a name the user
// types is saved as typed.
test('a name the service gave shows in the page\'s language and is saved as stored', () => {
  const builtIn = {id: 'mail-env', name: '邮箱（.env）', revision: 2, config: {username: 'me@example.test'}};
  const user = {id: 'm', name: 'Mailbox (.env)', config: {}};
  try {
    for (const [lang, shown] of [['en', 'Mailbox (.env)'], ['zh', '邮箱（.env）']]) {
      setLanguage(lang);
      const form = editorStart(builtIn, 'mail');
      assert.equal(form.name, shown, lang);
      assert.equal(mailDraft(form, builtIn, builtIn.id).name, '邮箱（.env）', lang);
      assert.equal(savedName({...form, name: ` ${shown} `}, builtIn), '邮箱（.env）', lang);
      assert.equal(savedName({...form, name: 'Home'}, builtIn), 'Home', lang);
      // A user's name that reads like a built-in one in English stays as typed.
      assert.equal(editorStart(user, 'mail').name, 'Mailbox (.env)', lang);
      assert.equal(savedName(editorStart(user, 'mail'), user), 'Mailbox (.env)', lang);
    }
  } finally {
    setLanguage('zh');
  }
});

test('notification options send a cleared list empty and leave an unset one out', () => {
  const source = {config: {exclude_keywords: ['ad'], vip_bypass_quiet: true}};
  const form = {...editorStart(source, 'notification'), exclude_keywords: '', urgent_keywords: '紧急', vipBypass: false};
  assert.deepEqual(notificationOptions(form, source), {summary_enabled: false, sender_only: false, debounce_enabled: true,
    debounce_seconds: 30, exclude_keywords: [], urgent_keywords: ['紧急'], vip_bypass_quiet: false});
  assert.deepEqual(notificationOptions(editorStart(null, 'notification'), null), {summary_enabled: false, sender_only: false,
    debounce_enabled: true, debounce_seconds: 30});
  assert.deepEqual(notificationBundles({bundleId: 'com.a', apps: ['com.b']}, {id: 's'}), ['com.a']);
  assert.deepEqual(notificationBundles({bundleId: '', apps: ['com.b', 'com.c']}, null), ['com.b', 'com.c']);
});

test('summary readiness', () => {
  const ready = {settings: {summary: {base_url: 'https://api.example.com/v1', model: 'm'}}, secret_status: {summary: true}};
  assert.deepEqual(summaryReadiness(ready), {ready: true, missing: []});
  assert.deepEqual(summaryReadiness({settings: {summary: {base_url: 'ftp://x', model: ' '}}, secret_status: {}}),
    {ready: false, missing: ['service', 'model', 'key']});
  assert.deepEqual(summaryReadiness({settings: {summary: {base_url: 'https://', model: 'm'}}, secret_status: {summary: true}}),
    {ready: false, missing: ['service']});
  const own = {ready: false, missing: ['key']};
  assert.equal(summaryReadiness({...ready, summary_readiness: own}), own);
  assert.equal(tabOfField('mail', 'host'), 'connection');
  assert.equal(tabOfField('mail', 'mailbox'), 'advanced');
  assert.equal(tabOfField('notification', 'wait'), 'speech');
});
