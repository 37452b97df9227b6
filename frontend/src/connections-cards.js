// The external-requests tab's cards: the local API card (where the API
// listens, the addresses to copy), the request guide sheet with its
// endpoints and a ready-made speak request, and the connection settings
// sheet (allow requests, listening scope and port).
import {html, useState} from '../vendor/htm/preact/standalone.mjs';
import {apiBase, apiCard, speakExample} from './connections-state.js';
import {Button} from './kit/button.js';
import {DiscardDialog, InfoSheet} from './kit/dialogs.js';
import {ChoiceList} from './kit/fields.js';
import {MenuField} from './kit/menu.js';
import {PreferenceRow} from './kit/switch.js';
import {t} from './texts/i18n.js';
import {useSettingsBase, useWorkspace} from './workspace.js';

const copyText = (text) => navigator.clipboard.writeText(text);

export function LocalApiCard() {
  const {snapshot, perform} = useWorkspace();
  const card = apiCard(snapshot);
  const [chosen, setChosen] = useState(0);
  const at = Math.min(chosen, card.addresses.length - 1);
  const address = card.addresses[at];
  const copy = (text) => perform('copy', () => copyText(text), t('已复制'));
  return html`<section class="connection-service-card" aria-label=${card.title}>
    <h2>${card.title}</h2>
    ${card.local
      ? html`<div class="endpoint-row"><code>${card.local}</code>
          <${Button} variant="outline" size="sm" class="connection-card-action" onClick=${() => copy(card.local)}>${t('复制本机地址')}<//></div>
          <p class="hint">${card.wildcard ? t('当前监听：本机与网络接口') : t('当前仅允许本机访问')}</p>
          ${card.wildcard && (card.addresses.length
            ? html`<${MenuField} label=${t('网络接口')} value=${at} onChange=${setChosen}
                  options=${card.addresses.map((a, i) => ({value: i, label: `${a.interface} · ${a.address}`}))} />
                <div class="endpoint-row"><code>${address?.url}</code>
                  <${Button} variant="outline" size="sm" class="connection-card-action" onClick=${() => copy(address?.url ?? '')}>
                    ${t('复制网络地址')}<//></div>
                <p class="hint">${t('请选择对方设备可访问的地址。VPN 和防火墙可能影响连接。')}</p>`
            : html`<p class="hint" role="status">${t('已开启网络监听，但未找到可用的非回环 IPv4 地址，请检查网络连接。')}</p>`)}`
      : html`<p class="hint">${t('接口尚未监听，当前没有可用的接入地址。')}</p>`}
    ${card.error && html`<p role="alert">${card.error}</p>`}
    ${card.switching && html`<p class="hint">${t('设置正在切换；上方显示当前实际监听地址。')}</p>`}
  </section>`;
}

const ENDPOINTS = [['POST /v1/speak', '原文进入播报队列'], ['POST /v1/events', '接收消息，按来源规则整理'],
  ['GET /v1/jobs/{id}', '查询播放状态与等待原因'], ['POST /v1/jobs/{id}/cancel', '取消此来源自己的任务']];

export function RequestGuide({onOpenChange}) {
  const {snapshot} = useWorkspace();
  const [open, setOpen] = useState(false);
  const [key, setKey] = useState('');
  const [copied, setCopied] = useState(null);
  const show = (next) => {
    if (next) {
      setKey(crypto.randomUUID());
      setCopied(null);
    }
    setOpen(next);
    onOpenChange?.(next);
  };
  const example = speakExample(apiBase(snapshot), '<TOKEN>', key);
  const running = snapshot.diagnostics?.api_running === true;
  return html`<span>
    <${Button} variant="outline" onClick=${() => show(true)}>${t('接入方式与调用示例')}<//>
    ${open && html`<${InfoSheet} open=${true} title=${t('接入方式与调用示例')} onClose=${() => show(false)}
      description=${`${t('使用对应来源的访问令牌接入；示例使用本机地址，不包含已保存的秘密。')}${running ? '' : t(' 接口尚未监听，当前仅显示配置示例。')}`}>
      <div class="info-sheet-body">
        <ul class="endpoint-list">${ENDPOINTS.map(([path, text]) => html`<li class="endpoint-row" key=${path}>
          <code>${path}</code><span>${t(text)}</span></li>`)}</ul>
        <p class="detail-label">${t('直接说话')}</p>
        <pre class="code-block">${example}</pre>
        <${Button} variant="outline" size="sm" onClick=${() => copyText(example).then(() => setCopied(true), () => setCopied(false))}>
          ${copied === true ? t('已复制') : t('复制示例')}<//>
        ${copied === false && html`<p class="hint" role="status">${t('复制失败，请选择代码手动复制。')}</p>`}
        <p class="hint">${t('202 表示已接收。delivery_mode 和 delivered_at 表示投递方式和完成时间。只有本次语音播放完成，playback_completed 才为 true。')}</p>
        <p class="hint">${t('清理历史后，重试可能只返回回执（receipt_only）。此时无法再查询任务详情。')}</p>
        <p class="hint">${t('重试时保持 ID 和内容不变。重新打开示例可生成新 ID。')}</p>
        <p class="hint">${t('通用来源默认不做 AI 整理或消息合并。/v1/speak 始终逐字播报；/v1/events 按来源开关整理，未启用 AI 时保留消息但不自动朗读正文。')}</p>
      </div>
    <//>`}
  </span>`;
}

export function ConnectionSettings({onOpenChange}) {
  const {snapshot, saveSettings, pending} = useWorkspace();
  const server = snapshot.settings?.server ?? {};
  const [open, setOpen] = useState(false);
  const [draft, setDraft] = useState(null);  // {host, port}
  const [discarding, setDiscarding] = useState(false);
  const base = useSettingsBase();
  const show = (next) => {
    if (next) {
      setDraft({host: server.host === '0.0.0.0' ? '0.0.0.0' : '127.0.0.1', port: server.port ?? ''});
      base.reset();
    }
    setOpen(next);
    onOpenChange?.(next);
  };
  const changed = draft && (draft.host !== (server.host === '0.0.0.0' ? '0.0.0.0' : '127.0.0.1') ||
    Number(draft.port) !== Number(server.port));
  const close = () => (changed ? setDiscarding(true) : show(false));
  const submit = async (event) => {
    event.preventDefault();
    await saveSettings({server: {host: draft.host, port: Number(draft.port)}}, t('连接设置已保存'), base);
  };
  return html`<span>
    <${Button} variant="outline" onClick=${() => show(true)}>${t('连接设置')}<//>
    ${open && html`<${InfoSheet} open=${true} class="connection-settings-sheet" title=${t('外部请求连接设置')}
      description=${t('接收脚本、应用和 AI 发来的消息。')} onClose=${() => show(false)} onRequestClose=${close}>
      <${PreferenceRow} label=${t('允许外部请求接入')} checked=${Boolean(server.enabled)} busy=${pending.has('settings')}
        description=${t('每个来源使用独立令牌，可在“接入”中管理。')} onChange=${(on) => saveSettings({server: {enabled: on}})} />
      <form class="dialog-form" onSubmit=${submit}>
        <${ChoiceList} label=${t('监听范围')} value=${draft.host} onChange=${(host) => setDraft((d) => ({...d, host}))}
          options=${[{value: '127.0.0.1', label: t('仅这台电脑（127.0.0.1）')}, {value: '0.0.0.0', label: t('允许局域网（0.0.0.0）')}]} />
        <div class="text-field"><label class="field-label" for="connection-port">${t('端口')}</label>
          <input id="connection-port" type="number" min="1024" max="65535" step="1" required value=${draft.port}
            onInput=${(e) => setDraft((d) => ({...d, port: e.currentTarget.value}))} /></div>
        <div class="dialog-actions">
          <${Button} type="submit" busy=${pending.has('settings')} disabled=${!changed}>${t('保存接口设置')}<//>
        </div>
      </form>
      <${DiscardDialog} open=${discarding} onKeep=${() => setDiscarding(false)}
        onDiscard=${() => { setDiscarding(false); show(false); }} />
    <//>`}
  </span>`;
}
