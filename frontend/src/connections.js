// The connections view: a tab per source kind with its sources (state,
// enable switch, edit, delete), the request sources' token dialog with a
// ready-made request, and the tab remembered between visits.
import {html, useEffect, useRef, useState} from '../vendor/htm/preact/standalone.mjs';
import {desktopApi} from './bridge.js';
import {TAB_KEY, apiBase, mailUntested, notificationAccess, openingTab, sourceBadges, sourceStateLine, speakExample} from './connections-state.js';
import {ConnectionSettings, LocalApiCard, RequestGuide} from './connections-cards.js';
import {McpEntry} from './agent-sheets.js';
import {Button} from './kit/button.js';
import {useModal} from './kit/dialogs.js';
import {PreferenceRow, Switch} from './kit/switch.js';
import {Tabs} from './kit/tabs.js';
import {safeStore} from './routes.js';
import {AgentsPanel} from './agents-panel.js';
import {SourceEditor} from './source-editor.js';
import {SmsPanel} from './sms-panel.js';
import {MailReviewEntry} from './mail-review.js';
import {t} from './texts/i18n.js';
import {sourceName} from './texts/labels.js';
import {useWorkspace} from './workspace.js';

const TAB_LABELS = [['agents', '编程助手'], ['webhook', '外部请求'], ['notification', '系统通知'], ['mail', '邮箱'], ['sms', '短信']];
const EMPTY = {
  webhook: ['外部请求来源', '为调用方创建来源并获取访问令牌。'],
  mail: ['连接的邮箱', '支持使用 IMAP 与授权码的邮箱，只接收新的邮件。'],
  notification: ['选定的通知应用', '选择需要提醒的应用，让 TOVU 在合适的时候说给你听。'],
};
const DESCRIPTIONS = {webhook: '接收脚本、应用和 AI 发来的消息。', mail: '连接邮箱，只接收后续新邮件。',
  notification: '只接收所选应用发出的系统通知。'};

const stored = safeStore(() => globalThis.localStorage);

const copy = (text) => navigator.clipboard.writeText(text);

function TokenDialog({token, base, onClose}) {
  const {perform} = useWorkspace();
  const dialog = useRef(null);
  useModal(dialog, true);
  const [key] = useState(() => crypto.randomUUID());
  const example = speakExample(base, token, key);
  return html`<dialog ref=${dialog} class="token-dialog" aria-labelledby="token-dialog-title" onClose=${onClose}>
    <h2 id="token-dialog-title">${t('访问令牌')}</h2>
    <p class="dialog-description">${t('可随时从来源列表查看和复制，不会改变现有连接。播报示例含此令牌，请勿公开分享。')}</p>
    <code class="token-value">${token}</code>
    <pre class="code-block">${example}</pre>
    <div class="dialog-actions">
      <${Button} variant="outline" onClick=${() => perform('copy', () => copy(token), t('已复制'))}>${t('复制令牌')}<//>
      <${Button} variant="outline" onClick=${() => perform('copy', () => copy(example), t('已复制'))}>${t('复制播报示例')}<//>
      <${Button} onClick=${() => dialog.current?.close()}>${t('已保存')}<//>
    </div>
  </dialog>`;
}

function SourceRow({source, snapshot, onEdit, onToken}) {
  const {perform, pending, confirm} = useWorkspace();
  const name = sourceName(source.name);
  const remove = () => confirm({title: t('删除“{0}”？', [name]),
    description: t('将停止接收这个来源的消息，并撤销它的访问令牌。已有记录按保留期限清理。'), label: t('删除来源'), destructive: true,
    onConfirm: () => desktopApi.deleteSource(source.id, source.revision ?? 0)});
  const toggle = (enabled) => perform(`source:${source.id}`, () => desktopApi.saveSource({...source, enabled}));
  const showToken = async () => {
    let token = null;
    const done = await perform(`token:${source.id}`, async () => {
      token = (await desktopApi.sourceToken(source.id))?.token ?? null;
    });
    if (done && token) onToken(token);
  };
  const migrating = snapshot?.configuration != null;
  // The retry answers nothing of what it found: a password there after it
  // tells a move from a search that found none.
  const authorize = () => perform(`secret:${source.id}`, async () => {
    await desktopApi.authorizeSecret(`mail:${source.id}`);
    return desktopApi.snapshot();
  }, (after) => (after.sources?.find((s) => s.id === source.id)?.config?.password_configured !== true
    ? t('没有找到旧授权码，请在编辑中填写授权码。') : migrating ? t('旧授权码已迁移') : t('系统凭据库访问已恢复')));
  return html`<li class="source-row" data-source=${source.id}>
    <span class="source-row-icon" data-kind=${source.kind} aria-hidden="true"></span>
    <div class="source-row-copy">
      <strong>${name}</strong>
      <span class="source-row-badges">${sourceBadges(source, snapshot).map((badge) => html`<span class="badge">${badge}</span>`)}</span>
      <p>${sourceStateLine(source, snapshot)}</p>
      ${mailUntested(source, snapshot) && html`<p class="hint">${t('请在编辑邮箱中验证连接并保存配置。')}</p>`}
    </div>
    <div class="source-row-actions">
      ${source.kind === 'mail' && source.config?.credential_unavailable && html`<${Button} variant="outline" size="sm"
        busy=${pending.has(`secret:${source.id}`)} onClick=${authorize}>${migrating ? t('迁移旧授权码') : t('恢复授权码访问')}<//>`}
      ${source.kind === 'webhook' && html`<${Button} variant="outline" size="sm" label=${t('{0} 的令牌与示例', [name])}
        busy=${pending.has(`token:${source.id}`)} onClick=${showToken}>${t('令牌与示例')}<//>`}
      <${Button} variant="ghost" size="sm" label=${t('编辑 {0}', [name])} onClick=${() => onEdit(source)}>${t('编辑')}<//>
      <${Button} variant="ghost" size="sm" label=${t('删除 {0}', [name])} onClick=${remove}>${t('删除')}<//>
      <${Switch} checked=${Boolean(source.enabled)} label=${t('启用 {0}', [name])}
        disabled=${pending.has(`source:${source.id}`)} onChange=${toggle} />
    </div>
  </li>`;
}

// The notification tab's head: the reception switch and, when reading is
// limited or unavailable, what the system allows.
function NotificationAccess({snapshot}) {
  const {saveSettings, perform, pending} = useWorkspace();
  const access = notificationAccess(snapshot.diagnostics?.notification_access, snapshot.capabilities?.platform);
  return html`<div>
    <${PreferenceRow} label=${t('接收系统通知')} checked=${Boolean(snapshot.settings?.notifications_enabled)}
      description=${t('仅采集下面启用的应用。系统能力不足时明确标记，不保证覆盖所有通知。')}
      disabled=${pending.has('settings')} onChange=${(on) => saveSettings({notifications_enabled: on})} />
    ${access && html`<div class="notification-access-alert" role="status">
      <strong>${access.title}</strong><p>${access.text}</p>
      ${access.settings && html`<${Button} variant="outline" size="sm" class="notification-permission-action"
        disabled=${pending.has('notification-settings')}
        onClick=${() => perform('notification-settings', () => desktopApi.presence('open_full_disk_settings'))}>${t('打开系统设置')}<//>`}
    </div>`}
  </div>`;
}

function SourceTab({kind, snapshot, onAdd, onEdit, onToken, onSheet, review}) {
  const sources = (snapshot.sources ?? []).filter((source) => source.kind === kind);
  const [noun, hint] = EMPTY[kind];
  return html`<div>
    ${kind === 'notification' && html`<${NotificationAccess} snapshot=${snapshot} />`}
    <div class="source-toolbar">
      <p class="source-description">${t(DESCRIPTIONS[kind])}</p>
      ${kind === 'webhook' && html`<${McpEntry} onOpenChange=${onSheet} /><${RequestGuide} onOpenChange=${onSheet} />
        <${ConnectionSettings} onOpenChange=${onSheet} />`}
      ${kind === 'mail' && html`<${MailReviewEntry} sources=${sources} ...${review} />`}
      ${sources.length > 0 && html`<${Button} data-opener=${`add-${kind}`} onClick=${onAdd}>${kind === 'webhook' ? t('添加来源') : t('添加')}<//>`}
    </div>
    ${sources.length === 0
      ? html`<div class="connection-empty"><h2>${t('还没有')}${t(noun)}</h2><p>${t(hint)}</p>
          <${Button} data-opener=${`add-${kind}`} onClick=${onAdd}>${kind === 'webhook' ? t('添加来源') : t('添加')}<//></div>`
      : html`<ul class="source-list">${sources.map((source) => html`<${SourceRow} key=${source.id} source=${source}
          snapshot=${snapshot} onEdit=${onEdit} onToken=${onToken} />`)}</ul>`}
    ${kind === 'webhook' && html`<${LocalApiCard} />`}
    ${kind === 'mail' && html`<p class="connection-note">${t('同一邮箱同时接入系统通知，可能重复提醒。')}</p>`}
  </div>`;
}

// `reviewReturn` is the frame's way back to an unfinished mail review
// (review-return.js): leaving for the summary settings hands it the draft,
// and arriving on `mail-review` lets it go.
export function ConnectionsView({section, onBlockingChange, navigate, reviewReturn}) {
  const {snapshot} = useWorkspace();
  const [tab, setTab] = useState(() => openingTab(section, stored.get(TAB_KEY)));
  const [editing, setEditing] = useState(null);  // {source} or null
  const [token, setToken] = useState(null);
  const choose = (next) => {
    setTab(next);
    stored.set(TAB_KEY, next);
  };
  const [sheets, setSheets] = useState(0);  // sheets of the tabs that are open
  const onSheet = (open) => setSheets((n) => Math.max(0, n + (open ? 1 : -1)));
  const [smsBusy, setSmsBusy] = useState(false);
  const [reviewOpen, setReviewOpen] = useState(false);
  useEffect(() => onBlockingChange?.(Boolean(editing || token || sheets > 0 || smsBusy || reviewOpen)),
    [editing, token, sheets, smsBusy, reviewOpen]);
  useEffect(() => () => onBlockingChange?.(false), []);
  const review = {openOnMount: section === 'mail-review', onOpenChange: setReviewOpen,
    onConfigure: (draft) => (reviewReturn ? reviewReturn.configure(draft) : navigate?.('settings', 'summary-review')),
    onViewSummary: (id) => navigate?.('inbox', `job:${id}`)};
  useEffect(() => {
    if (section === 'mail-review' && reviewReturn?.draft) reviewReturn.release();
  }, [section]);
  const base = apiBase(snapshot);
  const panel = (kind) => (kind === 'agents' ? html`<${AgentsPanel} onSheet=${onSheet} navigate=${navigate} />` : kind === 'sms'
    ? html`<${SmsPanel} onBusy=${setSmsBusy} onConfigureAI=${() => navigate?.('settings', 'summary')} />` : EMPTY[kind]
    ? html`<${SourceTab} kind=${kind} snapshot=${snapshot} onAdd=${() => setEditing({kind, source: null})}
        onEdit=${(source) => setEditing({kind: source.kind, source})} onToken=${setToken} onSheet=${onSheet} review=${review} />`
    : html`<div class="connection-empty"><p class="hint">${t('这一页即将开放。')}</p></div>`);
  return html`<section class="content-page connections-page" data-section=${section}>
    <${Tabs} label=${t('消息来源类型')} value=${tab} onChange=${choose}
      tabs=${TAB_LABELS.map(([id, label]) => ({id, label: t(label), content: panel(id)}))} />
    ${editing && html`<${SourceEditor} kind=${editing.kind} source=${editing.source} onClose=${() => setEditing(null)}
      onToken=${setToken} />`}
    ${token && html`<${TokenDialog} token=${token} base=${base} onClose=${() => setToken(null)} />`}
  </section>`;
}
