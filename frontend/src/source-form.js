// The source editor's rules, free of the page: the form's starting values
// by kind, the list fields, the mailbox draft the read-only check receives,
// the options of a notification save, the summary readiness, and which tab
// holds a field.
import {sourceName} from './texts/labels.js';

const LISTS = ['include_keywords', 'exclude_keywords', 'urgent_keywords', 'vip_senders', 'muted_senders'];
export const LIST_KEYS = LISTS;

// Items of a list field: split on ",", "，" and line breaks, trimmed, empty
// ones dropped.
export const splitList = (text) => String(text ?? '').split(/[,，\r\n]+/).map((item) => item.trim()).filter(Boolean);
const joinList = (list) => (Array.isArray(list) ? list.filter((item) => typeof item === 'string').join('，') : '');

// The form of a new source of `kind` or of the edited `source`.
export function editorStart(source, kind) {
  const config = source?.config ?? {};
  const secretEnv = typeof config.secret_env === 'string' ? config.secret_env : '';
  const form = {
    name: source ? sourceName(source.name) : '',
    enabled: source?.enabled ?? true,
    senderOnly: config.sender_only === true,
    summary: source?.summary_enabled ?? kind === 'mail',
    merge: config.debounce_enabled === true || (kind === 'notification' && config.debounce_enabled !== false),
    wait: Number(config.debounce_seconds ?? (kind === 'notification' ? 30 : 5)),
    host: typeof config.host === 'string' ? config.host : '',
    port: Number(config.port ?? 993),
    username: typeof config.username === 'string' ? config.username : '',
    mailbox: typeof config.mailbox === 'string' ? config.mailbox : 'INBOX',
    auth: String(config.auth_mode ?? '').toLowerCase() === 'xoauth2' ? 'xoauth2' : 'password',
    secretEnv,
    password: '',
    storage: config.credential_mode === 'managed' ? 'keychain' : secretEnv ? 'env' : 'keychain',
    vipBypass: config.vip_bypass_quiet === true,
    bundleId: typeof config.bundle_id === 'string' ? config.bundle_id : '',
    apps: [],
  };
  for (const key of LISTS) form[key] = joinList(config[key]);
  return form;
}

// The name `form` saves for `source`: the stored name while the field
// still shows it as the page reads it (a name the service gave, in the
// page's language), else the trimmed field.
export function savedName(form, source) {
  const name = form.name.trim();
  return source && name === sourceName(source.name) ? source.name : name;
}

// The mailbox draft of `form` for `mail_setup`.
export function mailDraft(form, source, id, now = Date.now()) {
  const account = form.username.trim();
  const lists = Object.fromEntries(LISTS.map((key) => [key, splitList(form[key])]));
  return {
    revision: source?.revision ?? 0, id, name: savedName(form, source) || account.slice(0, 80), kind: 'mail', enabled: form.enabled,
    sensitivity: 'normal', summary_enabled: form.summary, token_hint: null, created_at: source?.created_at ?? now,
    config: {id, host: form.host.trim(), port: Number(form.port), username: account, mailbox: form.mailbox.trim(),
      auth_mode: form.auth === 'xoauth2' ? 'xoauth2' : '', credential_mode: form.storage === 'env' ? 'reference' : 'managed',
      secret_env: form.storage === 'env' ? form.secretEnv.trim() : '', ...lists, vip_bypass_quiet: form.vipBypass},
  };
}

// The tab to show before a mail test or save, or null when the required
// fields are there.
export function mailMissing(form) {
  if (!form.username.trim()) return 'basic';
  if (!form.host.trim()) return 'connection';
  if (!form.mailbox.trim()) return 'advanced';
  return null;
}

// The options of `save_notification_apps`: the four always; a list when it
// has items or the edited source had it not empty (so a cleared list is
// sent empty); the quiet-hours bypass when on or when it was on.
export function notificationOptions(form, source) {
  const config = source?.config ?? {};
  const options = {summary_enabled: form.summary, sender_only: form.senderOnly, debounce_enabled: form.merge,
    debounce_seconds: Number(form.wait)};
  for (const key of LISTS) {
    const items = splitList(form[key]);
    if (items.length || (Array.isArray(config[key]) && config[key].length)) options[key] = items;
  }
  if (form.vipBypass || config.vip_bypass_quiet === true) options.vip_bypass_quiet = form.vipBypass;
  return options;
}

// The bundle ids a notification save covers.
export const notificationBundles = (form, source) => (source ? (form.bundleId ? [form.bundleId] : []) : form.apps);

function webUrl(text) {
  try {
    const url = new URL(String(text ?? ''));
    return (url.protocol === 'http:' || url.protocol === 'https:') && Boolean(url.hostname);
  } catch {
    return false;
  }
}

// {ready, missing}: the snapshot's own readiness when it has one, else what
// the settings and the secret status lack (service, model, key).
export function summaryReadiness(snapshot) {
  if (snapshot?.summary_readiness) return snapshot.summary_readiness;
  const summary = snapshot?.settings?.summary ?? {};
  const missing = [];
  if (!webUrl(summary.base_url)) missing.push('service');
  if (!String(summary.model ?? '').trim()) missing.push('model');
  if (snapshot?.secret_status?.summary !== true) missing.push('key');
  return {ready: missing.length === 0, missing};
}

// The tab of the source editor that holds the field named `name`.
const FIELD_TABS = {
  mail: {username: 'basic', name: 'basic', auth: 'connection', storage: 'connection', password: 'connection',
    secretEnv: 'connection', host: 'connection', port: 'connection'},
  webhook: {name: 'basic', wait: 'basic'},
  notification: {wait: 'speech'},
};
export const tabOfField = (kind, name) => FIELD_TABS[kind]?.[name] ?? 'advanced';

// The tab the editor opens on.
export const openingEditorTab = (kind, source) => (kind === 'notification' && source ? 'speech' : 'basic');
