// The connections view's rules, free of the page: the opening tab, the
// local API's base address, the ready-made speak request, a source's badges
// and state line, and the notification access text.
import {sentence, t, translateMessage} from './texts/i18n.js';
import {absoluteTime} from './texts/labels.js';
import {sourceUsable} from './routes.js';

export const TABS = ['agents', 'webhook', 'notification', 'mail', 'sms'];
export const TAB_KEY = 'tovu-connections-tab';

// The tab the view opens on, from the route's section, then the stored tab.
export function openingTab(section, stored) {
  if (section === 'mail-review') return 'mail';
  if (TABS.includes(section)) return section;
  if (TABS.includes(stored)) return stored;
  return 'agents';
}

// The base address of the local API: the bound port when known, and the
// loopback address for a wildcard host.
export function apiBase(snapshot) {
  const server = snapshot?.settings?.server ?? {};
  const host = !server.host || server.host === '0.0.0.0' ? '127.0.0.1' : server.host;
  const port = snapshot?.diagnostics?.api_bound?.port ?? server.port;
  return `http://${host}:${port}`;
}

// One shell argument in single quotes; a quote inside is closed, escaped
// and reopened.
export const shellQuote = (text) => `'${String(text).replace(/'/g, `'\\''`)}'`;

// The speak request as a curl command of five lines.
export function speakExample(base, token, key) {
  const body = JSON.stringify({text: t('代码已经整理完成了'), ttl_seconds: 3600});
  return [
    `curl --fail-with-body ${shellQuote(`${base}/v1/speak`)} \\`,
    `  -H ${shellQuote(`Authorization: Bearer ${token}`)} \\`,
    `  -H ${shellQuote(`Idempotency-Key: ${key}`)} \\`,
    `  -H 'Content-Type: application/json' \\`,
    `  --data ${shellQuote(body)}`,
  ].join('\n');
}

// The badges of a source row.
export function sourceBadges(source, snapshot) {
  const badges = [];
  if (sourceUsable(source, snapshot)) badges.push(source.kind === 'notification' ? t('可接收') : t('已就绪'));
  if (source.kind === 'notification') {
    const senderOnly = source.config?.sender_only === true;
    if (senderOnly) badges.push(t('仅播报发件人'));
    else if (source.summary_enabled) badges.push(t('AI 摘要'));
    else badges.push(t('仅收录，不自动播报'));
  } else if (source.summary_enabled) badges.push(t('AI 摘要'));
  return badges;
}

// The state line under a source's name.
export function sourceStateLine(source, snapshot) {
  const config = source.config ?? {};
  if (config.credential_unavailable) {
    return snapshot?.configuration != null ? t('旧授权码待迁移，也可以在编辑中重新填写') : t('系统凭据库暂不可读，无需重新填写授权码');
  }
  if (source.kind === 'mail') {
    if (!source.enabled) return t('已停用');
    const said = snapshot?.diagnostics?.mail?.[source.id];
    // A failure of the connection is a sentence of its own.
    if (said) return String(said).startsWith('IMAP ') ? sentence(translateMessage(String(said))) : translateMessage(String(said));
    return config.password_configured ? t('已配置，等待同步') : t('等待填写邮箱授权码');
  }
  if (source.kind === 'notification') return config.bundle_id || t('未配置应用');
  if (source.kind === 'webhook') {
    return config.last_received_at != null ? t('最近接收：{0}', [absoluteTime(config.last_received_at)]) : t('尚未收到请求');
  }
  return '';
}

const ACCESS = new Map([
  ['permission_required', '请在系统设置中允许 TOVU 完全磁盘访问，然后退出并重新打开应用。'],
  ['unsupported_schema', '通知存储格式暂不受支持，并非权限不足。'],
  ['not_found', '未找到通知数据库，可能与系统版本或尚未生成通知历史有关。'],
  ['read_error', '通知存储暂时无法读取，应用会自动检查。'], ['error', '通知存储暂时无法读取，应用会自动检查。'],
  ['readable', '可读取已启用应用的通知，不保证覆盖全部通知。'], ['available', '可读取已启用应用的通知，不保证覆盖全部通知。'],
  ['banner_only', '目前仅能尝试读取可见横幅，通知历史暂不可用。'],
]);
const BANNER_HINT = new Set(['permission_required', 'unsupported_schema', 'not_found', 'read_error', 'error']);

// The notification access alert: null when access is whole, else {title,
// text, settings (whether to offer the system settings)}. On Linux
// (`platform`) no notification history is kept: a history not found is no
// fault there, and the alert says what is read instead, the notifications
// that pop up on the desktop, which TOVU watches on the session bus
// (`available` says whether the bus lets it watch them).
export function notificationAccess(access, platform = null) {
  const a = access ?? {};
  if (a.available && a.database !== false) return null;
  const status = a.database_status ?? a.status;
  if (platform === 'linux' && status === 'not_found') {
    return a.available
      ? {title: t('通知来自桌面上弹出的通知'), settings: false,
        text: t('此系统不保存可读取的通知记录：TOVU 读取桌面上弹出的通知，只收到 TOVU 运行期间弹出的通知。')}
      : {title: t('通知读取尚未可用'), settings: false,
        text: t('无法监听会话总线上的通知横幅：没有会话总线，或它不允许 TOVU 监听。应用会自动检查。')};
  }
  let text = t(ACCESS.get(status) ?? '应用会自动检查通知读取能力。');
  if (BANNER_HINT.has(status) && a.accessibility === true) text += t(' 可尝试读取可见横幅。');
  return {title: a.available ? t('通知读取范围有限') : t('通知读取尚未可用'), text,
    settings: a.database_status === 'permission_required' || a.status === 'permission_required'};
}

// The local API card: {title, running, local (the loopback address when
// bound), wildcard, addresses, error (a sentence), switching}.
export function apiCard(snapshot) {
  const server = snapshot?.settings?.server ?? {};
  const diagnostics = snapshot?.diagnostics ?? {};
  const bound = diagnostics.api_bound ?? null;
  const running = diagnostics.api_running === true;
  const title = running ? t('本地接口运行中') : server.enabled ? t('本地接口未就绪') : t('本地接口已关闭');
  const wildcard = bound?.host === '0.0.0.0';
  const switching = Boolean(bound) && ((server.host != null && bound.host !== server.host) ||
    (server.port != null && Number(bound.port) !== Number(server.port)));
  return {title, running, local: running && bound ? `http://127.0.0.1:${bound.port}` : null, wildcard,
    addresses: Array.isArray(diagnostics.api_addresses) ? diagnostics.api_addresses : [],
    error: diagnostics.api_error ? sentence(translateMessage(String(diagnostics.api_error))) : '', switching};
}

// Whether a mail source shows the hint to verify it in the editor.
export const mailUntested = (source, snapshot) => source.kind === 'mail' && Boolean(source.enabled) &&
  !snapshot?.onboarding?.mail_tested?.[source.id];
