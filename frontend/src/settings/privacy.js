// The access and data settings: the client password (set, change, remove),
// the folders of the configuration and the logs, the usage of the last 7
// days, the retention of local messages and the clearing of the history.
import {html, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {desktopApi, shellPlatform} from '../bridge.js';
import {Button} from '../kit/button.js';
import {DiscardDialog, InfoSheet, useModal} from '../kit/dialogs.js';
import {TextField} from '../kit/fields.js';
import {MenuField} from '../kit/menu.js';
import {errorText, t, translateMessage} from '../texts/i18n.js';
import {useSettingsBase, useWorkspace} from '../workspace.js';
import {PermissionList, usePermissions} from '../presence/permissions.js';

export const RETENTION_DAYS = [1, 3, 7, 14, 30, 180, 0];
export const PASSWORD_MIN = 8;
export const PASSWORD_MAX = 256;

// The refusal of a new password, or null; lengths count code points.
export function passwordProblem(password, again) {
  if (password !== again) return '两次输入的密码不一致。';
  const length = [...password].length;
  if (length < PASSWORD_MIN || length > PASSWORD_MAX) return '密码须为 8–256 个字符。';
  return null;
}

export function retentionChoices(saved) {
  const options = RETENTION_DAYS.map((days) => ({value: String(days), label: days === 0 ? t('不限') : t('{0} 天', [days])}));
  if (Number.isInteger(saved) && !RETENTION_DAYS.includes(saved)) {
    options.push({value: String(saved), label: t('{0} 天（当前设置）', [saved])});
  }
  return options;
}

function PasswordDialog({enabled, onClose}) {
  const {refresh} = useWorkspace();
  const dialog = useRef(null);
  const [password, setPassword] = useState('');
  const [again, setAgain] = useState('');
  const [problem, setProblem] = useState(null);
  const [saving, setSaving] = useState(false);
  const [discarding, setDiscarding] = useState(false);
  useModal(dialog, true);
  const close = () => {
    if (saving) return;
    if (password || again) setDiscarding(true);
    else onClose();
  };
  const submit = async (event) => {
    event.preventDefault();
    if (saving) return;
    const refused = passwordProblem(password, again);
    if (refused) {
      setProblem(t(refused));
      return;
    }
    setProblem(null);
    setSaving(true);
    try {
      await desktopApi.configureHistoryPassword(password);
    } catch (error) {
      setSaving(false);
      setProblem(errorText(error));
      return;
    }
    setPassword('');
    setAgain('');
    await refresh();
    setSaving(false);
    onClose();
  };
  const title = enabled ? t('修改客户端密码') : t('设置客户端密码');
  return html`<dialog ref=${dialog} class="password-dialog" aria-labelledby="password-title"
    onCancel=${(event) => { event.preventDefault(); close(); }}>
    <form onSubmit=${submit}>
      <h2 id="password-title">${title}</h2>
      <p class="dialog-description">${t('密码需为 8–256 个字符。')}</p>
      <${TextField} label=${enabled ? t('新密码') : t('设置密码')} type="password" autoComplete="new-password" required
        value=${password} onInput=${setPassword} disabled=${saving} />
      <${TextField} label=${t('再次输入密码')} type="password" autoComplete="new-password" required
        value=${again} onInput=${setAgain} disabled=${saving} />
      <div class="dialog-status">${problem && html`<p class="form-error" role="alert">${problem}</p>`}</div>
      <div class="dialog-actions form-footer">
        <${Button} variant="outline" disabled=${saving} onClick=${close}>${t('取消')}<//>
        <${Button} type="submit" busy=${saving}>${t('保存')}<//>
      </div>
    </form>
    <${DiscardDialog} open=${discarding} onKeep=${() => setDiscarding(false)} onDiscard=${onClose} />
  </dialog>`;
}

function PasswordCard() {
  const {snapshot, confirm} = useWorkspace();
  const enabled = Boolean(snapshot.history_lock?.enabled);
  const [opened, setOpened] = useState(0);  // a new dialog at each opening
  const remove = () => confirm({
    title: '移除客户端密码？', description: '之后打开 TOVU 将直接显示消息和设置。', label: '移除密码', destructive: true,
    onConfirm: () => desktopApi.configureHistoryPassword(''),
  });
  return html`<div class="settings-group-card password-card">
    <h3 class="settings-group-title">${t('客户端密码')}</h3>
    <p class="settings-section-intro">${t('保护消息和设置的查看，不影响后台接收与播报。')}</p>
    <div class="form-footer">
      <${Button} onClick=${() => setOpened((n) => n + 1)}>${enabled ? t('修改密码') : t('设置密码')}<//>
      ${enabled && html`<${Button} variant="destructive" onClick=${remove}>${t('移除密码')}<//>`}
    </div>
    ${opened > 0 && html`<${PasswordDialog} key=${opened} enabled=${enabled} onClose=${() => setOpened(0)} />`}
  </div>`;
}

function FolderCard() {
  const {perform, pending} = useWorkspace();
  return html`<div class="settings-group-card folder-card">
    <h3 class="settings-group-title">${t('配置与诊断文件')}</h3>
    <div class="form-footer">
      <${Button} variant="outline" busy=${pending.has('open-config')}
        onClick=${() => perform('open-config', () => desktopApi.openConfig())}>${t('打开配置目录')}<//>
      <${Button} variant="outline" busy=${pending.has('open-logs')}
        onClick=${() => perform('open-logs', () => desktopApi.openLogs())}>${t('打开日志目录')}<//>
    </div>
  </div>`;
}

const count = (value) => (Number.isFinite(value) ? value : 0);

// A usage row in plain words: the services the service names by a word of
// its own (a model keeps its name), and what the use was.
const USAGE_PROVIDERS = new Map([['system', '系统语音'], ['caption', '桌面字幕'], ['minimax', 'MiniMax'], ['openai', 'OpenAI']]);
const USAGE_KINDS = new Map([['summary', 'AI 摘要'], ['summary_fallback', '回退模型'], ['tts', '语音合成'],
  ['subtitle_only', '纯字幕投递']]);
function usageLabel({provider, kind}) {
  const service = USAGE_PROVIDERS.get(provider);
  const use = USAGE_KINDS.get(kind);
  return `${service === undefined ? provider : t(service)} (${use === undefined ? kind : t(use)})`;
}

function UsageSheet({usage, open, onClose}) {
  const calls = count(usage.summary_requests) + count(usage.tts_requests) + count(usage.subtitle_only_deliveries);
  const providers = Array.isArray(usage.providers) ? usage.providers : [];
  return html`<${InfoSheet} open=${open} onClose=${onClose} title=${t('近 7 天用量统计')}
    description=${t('仅统计本机用量，不含消息内容。')}>
    ${calls === 0 ? html`<p class="usage-empty">${t('最近 7 天暂无调用记录。')}</p>` : html`<div class="usage-tiles">
      <div class="usage-tile"><h4>${t('AI 摘要调用')}</h4><strong>${t('{0} 次', [count(usage.summary_requests)])}</strong>
        <p>${t('Token：{0} 入 / {1} 出', [count(usage.summary_tokens_in), count(usage.summary_tokens_out)])}</p>
        ${count(usage.summary_fallback_requests) > 0
          && html`<p>${t('其中回退模型 {0} 次', [count(usage.summary_fallback_requests)])}</p>`}</div>
      <div class="usage-tile"><h4>${t('语音合成')}</h4><strong>${t('{0} 次', [count(usage.tts_requests)])}</strong>
        <p>${t('约 {0} 字符', [count(usage.tts_chars)])}</p></div>
      <div class="usage-tile"><h4>${t('纯字幕投递')}</h4>
        <strong>${t('{0} 次', [count(usage.subtitle_only_deliveries)])}</strong><p>${t('欠费或静音降级显示')}</p></div>
    </div>`}
    ${calls > 0 && providers.length > 0 && html`<div class="usage-by-provider"><h4>${t('按服务 / 模型分布')}</h4><ul class="usage-providers">
      ${providers.map((p) => {
        const tokens = count(p.tokens_in) + count(p.tokens_out);
        return html`<li><span>${usageLabel(p)}</span> <span>${tokens > 0
          ? t('{0} 次 · {1} tokens', [count(p.requests), tokens])
          : t('{0} 次 · {1} 字符', [count(p.requests), count(p.input_chars)])}</span></li>`;
      })}</ul></div>`}
  <//>`;
}

function RetentionCard() {
  const {snapshot, saveSettings, pending} = useWorkspace();
  const saved = snapshot.settings?.retention_days;
  const [days, setDays] = useState(() => String(saved ?? 7));
  const base = useSettingsBase();
  const submit = (event) => {
    event.preventDefault();
    saveSettings({retention_days: Number(days)}, t('保留天数已保存'), base);
  };
  return html`<form class="settings-group-card retention-card" onSubmit=${submit}>
    <h3 class="settings-group-title">${t('本地消息保留')}</h3>
    <${MenuField} label=${t('保留天数')} options=${retentionChoices(saved)} value=${days} onChange=${setDays} />
    <p class="hint">${days === '0' ? t('不自动清理消息记录。') : t('定期清理超期记录；未完成和已归档的播报记录保留。')}</p>
    <div class="form-footer"><${Button} type="submit" busy=${pending.has('settings')}
      disabled=${days === String(saved ?? 7)}>${t('保存保留期限')}<//></div>
  </form>`;
}

export function PrivacySection() {
  const {snapshot, confirm} = useWorkspace();
  const permissions = usePermissions();
  const [usageOpen, setUsageOpen] = useState(false);
  const [permissionsOpen, setPermissionsOpen] = useState(false);
  const clear = () => confirm({
    title: '清空本地消息与播报记录？',
    description: '删除本地原文、摘要和播报记录；保留配置、凭据、本人身份及邮件去重标识。此操作无法撤销。',
    label: '清空消息记录', destructive: true, onConfirm: () => desktopApi.clearHistory(),
  });
  return html`<section class="privacy-settings" aria-labelledby="privacy-heading">
    <h2 id="privacy-heading">${t('访问与数据')}</h2>
    ${permissions.error && html`<p class="alert permission-error" role="alert">${translateMessage(permissions.error)}</p>`}
    <div class="settings-group-stack privacy-groups">
      <div class="settings-group-card permissions-card">
        <${Button} variant="outline" onClick=${() => setPermissionsOpen(true)}>${t('系统权限')}<//>
        <${InfoSheet} open=${permissionsOpen} onClose=${() => setPermissionsOpen(false)} title=${t('系统权限')}
          description=${t('只需开启你用到的权限。')}>
          <${PermissionList} platform=${snapshot.capabilities?.platform ?? shellPlatform()} />
        <//>
      </div>
      <${PasswordCard} />
      ${snapshot.configuration && html`<${FolderCard} />`}
      <div class="settings-group-card usage-card">
        <h3 class="settings-group-title">${t('近 7 天用量统计')}</h3>
        <p class="settings-section-intro">${t('仅统计本机用量，不含消息内容。')}</p>
        <div class="form-footer"><${Button} variant="outline" onClick=${() => setUsageOpen(true)}>${t('查看统计')}<//></div>
        <${UsageSheet} usage=${snapshot.usage_7d ?? {}} open=${usageOpen} onClose=${() => setUsageOpen(false)} />
      </div>
      <${RetentionCard} />
      <div class="settings-group-card clear-card">
        <${Button} variant="destructive" onClick=${clear}>${t('清空消息记录')}<//>
      </div>
    </div>
  </section>`;
}
