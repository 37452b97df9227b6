// The rules of the MiniMax panel that need no page: the account sites and
// their endpoints, the secret of each endpoint and whether a target has a
// usable key, the pronunciation dictionary (read from its older forms and
// checked before a save), the voice list's filter and names, and the
// sample's status line.
import {originOf} from './summary-checks.js';

export const MINIMAX_GLOBAL_URL = 'https://api.minimax.io/v1/t2a_v2';
export const MINIMAX_CN_URL = 'https://api.minimaxi.com/v1/t2a_v2';
const GLOBAL_HOSTS = new Set(['api.minimax.io']);
const CN_HOSTS = new Set(['api.minimaxi.com', 'api.minimax.chat', 'api-bj.minimaxi.com']);
// The vendor's API-key console of each standard site.
export const MINIMAX_CONSOLE = {
  cn: 'https://platform.minimaxi.com/user-center/basic-information/interface-key',
  global: 'https://www.minimax.io/platform/user-center/basic-information/interface-key',
};
const MANAGED = new Set(['env', 'process_env']);
const UNREADABLE = new Set(['unavailable', 'legacy_pending']);
export const RULES_MAX = 100;
const RULE_BYTES = 512;

export const MINIMAX_PROFILE_DEFAULTS = {
  zh: {voice_id: 'Chinese (Mandarin)_Gentleman', speed: 1.1, pitch: -1},
  en: {voice_id: 'English_Trustworthy_Man', speed: 1, pitch: -1},
};

// The origin of an address (the summary form's rule), for the panel too.
export {originOf};

export function siteOf(address) {
  let host;
  try {
    host = new URL(String(address ?? '').trim()).hostname;
  } catch {
    return 'custom';
  }
  if (GLOBAL_HOSTS.has(host)) return 'global';
  if (CN_HOSTS.has(host)) return 'cn';
  return 'custom';
}

export const originalEndpoint = (speech = {}) => speech.original_endpoint ?? speech.base_url ?? '';

export function siteEndpoint(site, speech = {}) {
  const original = originalEndpoint(speech);
  if (site === 'custom' || site === siteOf(original)) return original;
  return site === 'global' ? MINIMAX_GLOBAL_URL : MINIMAX_CN_URL;
}

export function secretName(endpoint, speech = {}) {
  if (endpoint === originalEndpoint(speech)) return 'minimax';
  if (endpoint === MINIMAX_CN_URL) return 'minimax_cn';
  if (endpoint === MINIMAX_GLOBAL_URL) return 'minimax_global';
  return 'minimax_custom';
}

// Whether `endpoint` has a key the service will send to it.
export function usableKey(endpoint, snapshot, switching) {
  const origin = originOf(endpoint);
  if (!origin) return false;
  const records = snapshot.minimax_credentials;
  const record = records?.[secretName(endpoint, snapshot.settings?.speech)];
  if (record?.configured && (!record.destination_origin || record.destination_origin === origin)) return true;
  const none = !records || Object.keys(records).length === 0;
  return none && !switching && Boolean(snapshot.secret_status?.minimax);
}

// The key's origin as the credential store reports it.
export function keyOrigin(endpoint, snapshot, switching) {
  const record = snapshot.minimax_credentials?.[secretName(endpoint, snapshot.settings?.speech)];
  return record?.origin ?? (switching ? null : snapshot.secret_origins?.minimax ?? null);
}
export const managedKey = (origin) => MANAGED.has(origin);
export const unreadableKey = (origin) => UNREADABLE.has(origin);

// A site can be applied at once when its key was verified for it.
export function verifiedFor(endpoint, snapshot) {
  const record = snapshot.minimax_credentials?.[secretName(endpoint, snapshot.settings?.speech)];
  const origin = originOf(endpoint);
  return Boolean(record?.configured && record?.verified && (!record.destination_origin || record.destination_origin === origin));
}

// The revision a key save of `name` is based on.
export function secretRevision(name, snapshot) {
  return snapshot.minimax_credentials?.[name]?.revision ?? snapshot.secret_revisions?.minimax ?? 0;
}

// The rules of a stored dictionary, from any of its forms.
export function readRules(dictionary) {
  if (Array.isArray(dictionary?.rules) && dictionary.rules.length > 0) {
    return dictionary.rules.map((rule) => ({word: String(rule?.word ?? ''), pronunciation: String(rule?.pronunciation ?? ''),
      scope: rule?.scope === 'zh' || rule?.scope === 'en' ? rule.scope : 'all'}));
  }
  const texts = Array.isArray(dictionary) ? dictionary : Array.isArray(dictionary?.tone) ? dictionary.tone : [];
  return texts.map((text) => {
    const line = String(text);
    const slash = line.indexOf('/');
    return slash < 0 ? {word: line, pronunciation: '', scope: 'all'}
      : {word: line.slice(0, slash), pronunciation: line.slice(slash + 1), scope: 'all'};
  });
}

// The first fault of `rules` as [text key, values], or null.
export function rulesFault(rules) {
  if (rules.length > RULES_MAX) return ['发音词典最多添加 100 条。', []];
  const encoder = new TextEncoder();
  for (let i = 0; i < rules.length; i += 1) {
    const word = rules[i].word.trim();
    const pronunciation = rules[i].pronunciation.trim();
    const text = `${word}/${pronunciation}`;
    // eslint-disable-next-line no-control-regex
    if (!word || !pronunciation || word.includes('/') || /[\u0000-\u001f\u007f]/.test(text)
      || encoder.encode(text).length > RULE_BYTES) {
      return ['第 {0} 条请填写词语和发音；词语不能含 /，每条最多 512 字节。', [i + 1]];
    }
  }
  return null;
}

export const storedRules = (rules) => rules.map((r) => ({word: r.word.trim(), pronunciation: r.pronunciation.trim(),
  scope: r.scope}));

// The voices the picker offers for `language`, as [{value, label, lines}].
export function voiceOptions(voices, language) {
  const list = Array.isArray(voices) ? voices : [];
  return list.filter((v) => v && v.kind === 'system' && (!v.language || v.language === language)
    && (String(v.id ?? '').startsWith('English_') || descriptionLines(v).length > 0))
    .map((v, i) => ({value: v.id, label: String(v.id).startsWith('English_') ? v.id
      : String(v.name ?? '').trim() || null, position: i + 1, lines: descriptionLines(v)}));
}

function descriptionLines(voice) {
  const text = Array.isArray(voice.description) ? voice.description.join('\n') : String(voice.description ?? '');
  return text.split('\n').map((line) => line.trim()).filter(Boolean);
}

export function savedVoiceName(id) {
  if (id === 'Chinese (Mandarin)_Gentleman') return '温润男声';
  if (id === 'English_Trustworthy_Man') return '沉稳男声';
  return '已保存的音色';
}

const ENDED = new Set(['completed', 'failed', 'cancelled', 'skipped', 'expired', 'interrupted']);
export const sampleActive = (job) => Boolean(job) && !ENDED.has(job.status);

const SAMPLE_TEXTS = {completed: '试听已结束。', skipped: '试听已跳过。', cancelled: '试听已取消。', expired: '试听已过期。',
  playing: '正在播放试听。', synthesizing: '正在准备试听。', interrupted: '试听已中断。'};
export const sampleText = (status) => SAMPLE_TEXTS[status] ?? '已加入队列，等待播放。';
