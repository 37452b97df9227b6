// The SMS panel's rules, free of the page: the read state of the Messages
// store, the counters line, the notification sources that overlap with the
// SMS source, the checks of a new ignored topic and the chain of topic
// saves, each on the revision the previous one returned.
import {t} from './texts/i18n.js';

export const MAX_TOPICS = 50;
export const MAX_TOPIC_BYTES = 200;
export const MESSAGES_BUNDLE = 'com.apple.MobileSMS';
export const LINUX_STORE = '此系统不提供短信：短信读取自 macOS「信息」的存储，这里没有该存储。';

export const smsSource = (sources) => (sources ?? []).find((source) => source.kind === 'sms') ?? null;
export const savedTopics = (source) =>
  (Array.isArray(source?.config?.exclude_keywords) ? source.config.exclude_keywords.filter((k) => typeof k === 'string') : []);

// {title, detail, permission (whether to offer the system settings)} from
// `diagnostics.sms`; `waiting` when the source is on and the summary AI ready.
// On Linux (`platform`) the texts are read from the macOS Messages store,
// which does not exist there: a store not readable is no setup step, and no
// check is awaited.
export function smsReadState(sms, waiting, platform = null) {
  const s = sms ?? {};
  if (s.available === true) {
    return {title: waiting ? t('等待新短信') : t('读取权限可用'), detail: t('本机已可读取；iPhone 短信同步需单独开启。'), permission: false};
  }
  if (platform === 'linux') return {title: t('尚未找到信息存储'), detail: t(LINUX_STORE), permission: false};
  switch (s.status) {
    case 'permission_required':
      return {title: t('需要允许读取短信'), permission: true,
        detail: t('在系统设置中允许 TOVU 完全磁盘访问。返回后自动检测。若系统提示需要重新打开，请退出并重新打开 TOVU。')};
    case 'not_found': return {title: t('尚未找到信息存储'), detail: t('先在 Mac「信息」中开启 iPhone 短信同步。'), permission: false};
    case 'unsupported_schema': return {title: t('当前信息格式暂不支持'), detail: t('暂时无法读取短信，可查看接入说明。'), permission: false};
    case 'read_error': return {title: t('暂时无法读取短信'), detail: t('稍后会自动重试，可查看接入说明。'), permission: false};
    default: return {title: t('正在检查读取权限'), detail: t('自动检查不会申请授权或读取短信正文。'), permission: false};
  }
}

const count = (counts, key) => (Number.isFinite(counts?.[key]) ? counts[key] : 0);

// The guide's counters line, or null without counters.
export function countsLine(counts) {
  if (!counts || typeof counts !== 'object') return null;
  return [t('本来源累计：已过滤'), ' ', count(counts, 'excluded'), t(' · 已分类'), ' ', count(counts, 'classified'),
    t(' · 不支持格式'), ' ', count(counts, 'unsupported'), t(' · 分类未完成'), ' ', count(counts, 'failed')].join('');
}

// Enabled notification sources for the Messages application.
export const conflictingSources = (sources) => (sources ?? []).filter((source) =>
  source.kind === 'notification' && source.enabled && source.config?.bundle_id === MESSAGES_BUNDLE);

const utf8Bytes = (text) => new TextEncoder().encode(text).length;
const CONTROL = /[\u0000-\u001f\u007f-\u009f\u2028\u2029]/;

// Why `text` cannot join `topics`: null when it can, '' when there is
// nothing to add, else the message.
export function topicProblem(text, topics) {
  const topic = String(text ?? '').trim();
  if (topic === '') return '';
  if (utf8Bytes(topic) > MAX_TOPIC_BYTES || CONTROL.test(topic)) return t('主题过长或包含换行，请简短描述。');
  const lower = topic.toLowerCase();
  if (topics.some((entry) => entry.toLowerCase() === lower)) return t('这个主题已添加。');
  if (topics.length >= MAX_TOPICS) return t('最多添加 50 个主题。');
  return null;
}

// Topic saves run one after another; each sends the revision the previous
// one returned, and only the latest decides the outcome. `save(topics,
// revision)` resolves with the saved source; `changed()` is told of every
// change of `state` ({revision, inFlight, error (the failure or null),
// failed, conflict}).
export function createTopicSaves(save, changed = () => {}) {
  const state = {revision: 0, inFlight: 0, error: null, failed: false, conflict: false};
  let tail = Promise.resolve();
  let latest = 0;
  return {
    state,
    // Takes the saved revision and clears any failure (a reload).
    reset(revision) {
      Object.assign(state, {revision, error: null, failed: false, conflict: false});
      changed();
    },
    clearError() {
      Object.assign(state, {error: null, failed: false, conflict: false});
      changed();
    },
    save(topics) {
      const mine = ++latest;
      state.inFlight += 1;
      changed();
      tail = tail.then(async () => {
        let failure = null;
        let failed = false;
        try {
          const answer = await save(topics, state.revision);
          if (Number.isInteger(answer?.revision)) state.revision = answer.revision;
        } catch (error) {
          failed = true;
          failure = error ?? null;
        }
        state.inFlight -= 1;
        if (mine === latest) {
          const text = failure == null ? '' : String(failure?.message ?? failure);
          Object.assign(state, {failed, error: failed ? failure : null, conflict: failed && text.includes('configuration_conflict')});
        }
        changed();
      });
      return tail;
    },
  };
}
