// The interruption settings: mute and temporary mute, the switches that
// hold speech, quiet hours, the calendar sheet with its ICS subscription
// (kept as a secret) and the merge window of ordinary messages. Each
// control saves its own patch at once.
import {html, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {desktopApi} from '../bridge.js';
import {Button} from '../kit/button.js';
import {DiscardDialog, InfoSheet} from '../kit/dialogs.js';
import {TextField, TimeField} from '../kit/fields.js';
import {MenuField} from '../kit/menu.js';
import {PreferenceRow} from '../kit/switch.js';
import {hourMinute} from '../texts/labels.js';
import {t} from '../texts/i18n.js';
import {useSettingsBase, useWorkspace} from '../workspace.js';

export const MERGE_WINDOW_MAX = 60;

// The next local midnight after `now` (milliseconds).
export function endOfToday(now) {
  const next = new Date(now);
  next.setHours(24, 0, 0, 0);
  return next.getTime();
}

function TemporaryMute({settings, saving, saveSettings}) {
  const [openedAt] = useState(() => Date.now());
  const until = settings.muted_until;
  const mute = (end, message) => saveSettings({muted: false, muted_until: end}, message);
  return html`<div class="settings-group-card temporary-mute">
    <h3 class="settings-group-title">${t('临时静音')}</h3>
    <div class="form-footer">
      <${Button} variant="outline" disabled=${saving}
        onClick=${() => mute(Date.now() + 1800000, t('已临时静音 30 分钟'))}>${t('30 分钟')}<//>
      <${Button} variant="outline" disabled=${saving}
        onClick=${() => mute(Date.now() + 3600000, t('已临时静音 1 小时'))}>${t('1 小时')}<//>
      <${Button} variant="outline" disabled=${saving}
        onClick=${() => mute(endOfToday(Date.now()), t('已临时静音至今天结束'))}>${t('直到今天结束')}<//>
    </div>
    ${Number.isFinite(until) && until > openedAt && html`<p class="muted-until">${t('暂缓至 {0}', [hourMinute(until)])}</p>
      <${Button} variant="link" disabled=${saving}
        onClick=${() => saveSettings({muted: false, muted_until: null}, t('已取消临时静音'))}>${t('取消临时静音')}<//>`}
  </div>`;
}

// "Save" stands inactive until a time differs from the saved one, and while
// it saves: it keeps the focus through its own save.
function QuietHours({settings, saving, saveSettings}) {
  const savedStart = settings.quiet_start ?? '23:00';
  const savedEnd = settings.quiet_end ?? '08:00';
  const [start, setStart] = useState(savedStart);
  const [end, setEnd] = useState(savedEnd);
  const base = useSettingsBase();
  const unchanged = start === savedStart && end === savedEnd;
  const submit = (event) => {
    event.preventDefault();
    if (saving || unchanged) return;
    saveSettings({quiet_start: start, quiet_end: end}, t('勿扰时段已保存'), base);
  };
  return html`<form class="quiet-hours form-columns" onSubmit=${submit}>
    <${TimeField} label=${t('勿扰开始')} value=${start} onChange=${setStart} disabled=${saving} />
    <${TimeField} label=${t('勿扰结束')} value=${end} onChange=${setEnd} disabled=${saving} />
    <div class="form-footer"><${Button} type="submit" inactive=${saving || unchanged}>${t('保存勿扰时段')}<//></div>
  </form>`;
}

function icsPlaceholder(snapshot) {
  if (snapshot.secret_status?.calendar_ics) {
    return snapshot.calendar_ics_host ? t('已配置（{0}），输入新链接以替换', [snapshot.calendar_ics_host])
      : t('已配置订阅链接，输入新链接以替换');
  }
  return 'https://… / webcal://…';
}

function CalendarSheet({open, onClose}) {
  const {snapshot, saveSettings, perform, pending} = useWorkspace();
  const settings = snapshot.settings ?? {};
  const [address, setAddress] = useState('');
  // The subscription an address typed replaces: the one saved when the
  // field was empty.
  const typedOn = useRef(0);
  const [discarding, setDiscarding] = useState(false);
  const saving = pending.has('settings');
  const fromEnvironment = snapshot.secret_origins?.calendar_ics === 'process_env';
  const saved = Boolean(snapshot.secret_status?.calendar_ics);
  const revision = snapshot.secret_revisions?.calendar_ics ?? 0;
  const status = snapshot.presence?.calendar_status;
  const busy = pending.has('calendar-ics');
  const close = () => {
    if (address.trim()) setDiscarding(true);
    else onClose();
  };
  const save = async (event) => {
    event.preventDefault();
    const trimmed = address.trim();
    if (!trimmed) return;
    const done = await perform('calendar-ics', () => desktopApi.secret('calendar_ics', trimmed, typedOn.current),
      t('日历订阅已保存'));
    if (done) setAddress('');
  };
  const hint = fromEnvironment ? t('此日历订阅链接由环境变量 TOVU_CALENDAR_ICS_URL 提供。')
    : status === 'error' ? t('无法读取日历。请检查网络和 ICS 直链。')
    : t('粘贴只读 ICS 订阅链接。完整地址保存在本机，界面只显示域名。');
  return html`<${InfoSheet} open=${open} onClose=${onClose} onRequestClose=${close} title=${t('日历与会议提醒')}
    description=${t('只读取今天的日程标题和时间，不读取参会人或备注。')}>
    <div class="info-sheet-body">
      <${PreferenceRow} label=${t('读取系统日历')} checked=${settings.calendar_enabled === true} busy=${saving}
        onChange=${(on) => saveSettings({calendar_enabled: on})} />
      ${settings.calendar_enabled === true && html`
        ${snapshot.capabilities?.platform === 'macos' && status !== 'authorized' && html`<div class="calendar-permission">
          <p>${status === 'denied' || status === 'restricted' ? t('尚未获得日历读取权限，请在系统设置中允许访问。')
            : t('授权 TOVU 只读系统日历后即可生效。')}</p>
          <div class="form-footer">
            <${Button} variant="outline" busy=${pending.has('calendar-auth')}
              onClick=${() => perform('calendar-auth', () => desktopApi.presence('request_calendar'))}>${t('请求日历权限')}<//>
            <${Button} variant="outline" busy=${pending.has('calendar-settings')}
              onClick=${() => perform('calendar-settings', () => desktopApi.presence('open_calendar_settings'))}>
              ${t('打开系统设置')}<//>
          </div>
        </div>`}
        <form class="ics-form" onSubmit=${save}>
          <${TextField} label=${t('附加 ICS 日历订阅链接（选填）')} type="password" autoComplete="off" value=${address}
            onInput=${(value) => {
              if (!address && value) typedOn.current = revision;
              setAddress(value);
            }} placeholder=${icsPlaceholder(snapshot)} hint=${hint} disabled=${fromEnvironment || busy} />
          <div class="form-footer">
            <${Button} type="submit" busy=${busy} disabled=${fromEnvironment || !address.trim()}>${t('保存日历订阅')}<//>
            ${saved && !fromEnvironment && html`<${Button} variant="outline" disabled=${busy}
              onClick=${() => perform('calendar-ics', () => desktopApi.removeSecret('calendar_ics', revision), t('日历订阅已清除'))}>
              ${t('清除订阅')}<//>`}
          </div>
        </form>
        <${PreferenceRow} label=${t('日程期间暂停播报')} description=${t('不含全天日程。')}
          checked=${settings.calendar_meeting_guard !== false} disabled=${saving}
          onChange=${(on) => saveSettings({calendar_meeting_guard: on})} />
        <${MenuField} label=${t('会前语音提醒')} value=${String(settings.calendar_pre_meeting_minutes ?? 5)} disabled=${saving}
          onChange=${(value) => saveSettings({calendar_pre_meeting_minutes: Number(value)})}
          options=${[{value: '0', label: t('关闭')}, ...[5, 10, 15].map((m) => ({value: String(m), label: t('提前 {0} 分钟', [m])}))]} />`}
    </div>
    <${DiscardDialog} open=${discarding} onKeep=${() => setDiscarding(false)}
      onDiscard=${() => { setDiscarding(false); setAddress(''); onClose(); }} />
  <//>`;
}

function MergeWindow({settings, saving, saveSettings}) {
  const [seconds, setSeconds] = useState(String(settings.merge_window_seconds ?? 5));
  const base = useSettingsBase();
  const submit = (event) => {
    event.preventDefault();
    saveSettings({merge_window_seconds: Number(seconds)}, undefined, base);
  };
  return html`<details class="settings-fold merge-window">
    <summary>${t('合并连续消息')} <span class="hint">${t('{0} 秒', [settings.merge_window_seconds ?? 5])}</span></summary>
    <form onSubmit=${submit}>
      <label class="field-label" for="merge-window">${t('普通消息合并等待（秒）')}</label>
      <input id="merge-window" type="number" min="0" max=${MERGE_WINDOW_MAX} step="1" required value=${seconds}
        disabled=${saving} aria-describedby="merge-window-hint" onInput=${(event) => setSeconds(event.currentTarget.value)} />
      <p class="hint" id="merge-window-hint">${t('同一来源、同一会话的普通消息会合并。紧急消息和直接播报不等待。')}</p>
      <div class="form-footer"><${Button} type="submit" disabled=${saving}>${t('保存合并等待时间')}<//></div>
    </form>
  </details>`;
}

export function QuietSection() {
  const {snapshot, saveSettings, perform, pending} = useWorkspace();
  const settings = snapshot.settings ?? {};
  const saving = pending.has('settings');
  const [calendarOpen, setCalendarOpen] = useState(false);
  const sheetKey = useRef(0);
  const macos = snapshot.capabilities?.platform === 'macos';
  const row = (label, key, on, description) => html`<${PreferenceRow} label=${label} description=${description}
    checked=${on} busy=${saving} onChange=${(value) => saveSettings({[key]: value})} />`;
  return html`<section class="quiet-settings" aria-labelledby="quiet-heading">
    <h2 id="quiet-heading">${t('打扰规则')}</h2>
    <p class="settings-section-intro">${t('暂停时仍接收消息，紧急消息也会等待。')}</p>
    <${PreferenceRow} label=${t('静音')} checked=${Boolean(settings.muted)} busy=${pending.has('mute')}
      onChange=${(on) => perform('mute', () => desktopApi.setMuted(on))} />
    <${TemporaryMute} settings=${settings} saving=${saving} saveSettings=${saveSettings} />
    ${row(t('会议期间暂缓播报'), 'pause_during_meetings', Boolean(settings.pause_during_meetings), t('麦克风使用期间不播报。'))}
    ${row(t('摄像头被其他应用占用时暂缓播报'), 'pause_during_camera', settings.pause_during_camera !== false)}
    ${macos && row(t('跟随系统专注模式'), 'respect_system_focus', settings.respect_system_focus === true,
      snapshot.presence?.focus_status === 'permission_required'
        ? t('读取系统专注状态需要完全磁盘访问权限；当前未授权时不拦截。') : t('系统开启勿扰或专注模式时暂缓自动播报。'))}
    ${row(t('定时勿扰'), 'quiet_schedule_enabled', Boolean(settings.quiet_schedule_enabled), t('使用本机时间，可跨越午夜。'))}
    ${settings.quiet_schedule_enabled && html`<${QuietHours} settings=${settings} saving=${saving} saveSettings=${saveSettings} />`}
    <button type="button" class="settings-link calendar-link" onClick=${() => { sheetKey.current += 1; setCalendarOpen(true); }}>
      <span>${t('日历与会议提醒')}</span>
      <span class="hint">${settings.calendar_enabled === true ? t('已开启') : t('已关闭')}</span></button>
    <${CalendarSheet} key=${sheetKey.current} open=${calendarOpen} onClose=${() => setCalendarOpen(false)} />
    <${MergeWindow} settings=${settings} saving=${saving} saveSettings=${saveSettings} />
  </section>`;
}
