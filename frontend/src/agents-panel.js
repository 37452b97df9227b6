// The coding agents' tab of the connections view: one row per hook client
// with what it reports, its setup state and when it last reported, and the
// line saying when any agent message last arrived.
import {html, useEffect, useState} from '../vendor/htm/preact/standalone.mjs';
import {clientName} from './agent-state.js';
import {desktopApi, inShell} from './bridge.js';
import {Button} from './kit/button.js';
import {absoluteTime} from './texts/labels.js';
import {errorText, t} from './texts/i18n.js';
import {useWorkspace} from './workspace.js';

const HOOK_CLIENTS = [['claude', '授权、补充输入和会话进度'], ['codex', '授权和会话进度'], ['cursor', '结束、中止或出错']];
const STATES = new Map([['installed', '已配置'], ['available', '未接入'], ['custom', '已有自定义配置'], ['invalid', '配置不可读']]);

const latest = (events) => events.reduce((max, event) => Math.max(max, event.occurred_at ?? 0), 0) || null;

export function AgentsPanel() {
  const {snapshot} = useWorkspace();
  const offered = snapshot.capabilities?.mcp_setup !== false;
  const [status, setStatus] = useState({loading: offered && inShell(), value: null, error: null});
  const read = () => {
    if (!offered || !inShell()) return;
    setStatus((s) => ({...s, loading: true}));
    desktopApi.manageMcp().then((value) => setStatus({loading: false, value, error: null}),
      (error) => setStatus({loading: false, value: null, error: errorText(error)}));
  };
  useEffect(read, []);
  const events = (snapshot.agent_checks ?? snapshot.agents ?? []).filter((event) => event.kind !== 'test');
  const clientEvents = events.filter((event) => event.kind !== 'report');
  const last = latest(events);
  return html`<section class="agent-panel agent-connections">
    <h3 class="agent-heading">${t('自动提醒')}</h3>
    <p class="source-description">${offered ? t('只接收事件和项目标识。接入前会备份已有配置，授权仍在原客户端完成。')
      : t('复制指令给本机的 AI 助手，按对应客户端的文档完成接入。')}</p>
    ${status.error && html`<p role="alert">${t('无法更新配置。请重新检测，或复制指令给 AI。')}</p>`}
    <ul class="agent-lines">${HOOK_CLIENTS.map(([client, reports]) => {
      const seen = latest(clientEvents.filter((event) => event.client === client));
      const state = status.value?.hooks?.[client]?.status;
      let stateText = t('需手动接入');
      if (offered) stateText = status.loading && !status.value ? t('检测中…') : t(STATES.get(state) ?? '尚未检测');
      return html`<li class="agent-row" data-client=${client}>
        <div class="agent-copy"><strong>${clientName(client)}</strong><p>${t(reports)}</p></div>
        <div class="agent-meta"><span>${stateText}</span>
          ${seen && html`<small>${t('最近收到 {0}', [absoluteTime(seen)])}</small>`}</div>
      </li>`;
    })}</ul>
    ${offered && html`<${Button} variant="outline" size="sm" disabled=${status.loading || !inShell()} onClick=${read}>${t('重新检测')}<//>`}
    <h3 class="agent-heading">${t('接入状态')}</h3>
    <p class="agent-status">${last ? t('最近收到 {0}', [absoluteTime(last)]) : t('尚未收到助手消息')}</p>
  </section>`;
}
