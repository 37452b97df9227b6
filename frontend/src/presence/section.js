// The presence settings: the playback mode, the idle time and the daily
// briefing, the camera panel and the enrolled identity. `guided` is the
// guide's variant (its mode step).
import {html, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {desktopApi, shellPlatform} from '../bridge.js';
import {Button} from '../kit/button.js';
import {ChoiceList, NumberStepper} from '../kit/fields.js';
import {PreferenceRow} from '../kit/switch.js';
import {presenceLabel} from '../frame-state.js';
import {t, translateMessage} from '../texts/i18n.js';
import {useSettingsBase, useWorkspace} from '../workspace.js';
import {CameraPanel} from './camera.js';
import {usePermissions} from './permissions.js';
import {cameraAuthorized, IDLE_MAX, IDLE_MIN, idleAccepted, MAX_SAMPLES, playbackMode} from './rules.js';

// The identity results that count as done; any other fails with `detail`.
const IDENTITY_OUTCOMES = new Set(['enrolled', 'owner', 'updated']);
export async function identityAction(action) {
  const result = await desktopApi.verifyIdentity(action);
  if (!IDENTITY_OUTCOMES.has(result?.outcome)) throw result?.detail || result?.outcome || 'identity action failed';
  return result;
}

const IDENTITY_ACTIONS = new Set(['enroll', 'verify', 'enroll_add']);

function IdentityBlock({guided, snapshot, report, authorized, preview}) {
  const {perform, pending, confirm} = useWorkspace();
  const presence = snapshot.presence ?? {};
  const storageError = Boolean(presence.identity_storage_error);
  const enrolled = Boolean(presence.enrolled);
  const samples = presence.identity_samples ?? 1;
  const camera = report?.camera ?? presence.camera_permission;
  const run = (action, success) => perform(`presence:${action}`,
    () => (IDENTITY_ACTIONS.has(action) ? identityAction(action) : desktopApi.presence(action)), success);
  const busy = (action) => pending.has(`presence:${action}`);
  let badge;
  if (storageError) badge = '身份档案暂不可读';
  else if (enrolled) badge = t('已录入本人身份 · {0} 组角度', [samples]);
  else badge = '尚未录入身份';
  const alertTitle = storageError ? t('需要恢复身份档案访问')
    : (presence.reason ? translateMessage(presence.reason) : t('等待身份核验'));
  const alertText = presence.identity_valid && presence.state === 'present'
    ? t('已确认你仍在电脑前。') : t('在本机识别，不保存照片；人脸特征仅保存在本机。');
  const blocked = camera === 'denied' || camera === 'restricted';
  const remove = () => confirm({title: t('移除本人身份？'),
    description: t('本机的人脸特征将被删除。之后可改用键鼠模式，或重新录入本人身份。'), label: t('移除身份'), destructive: true,
    onConfirm: () => desktopApi.presence('forget')});
  return html`<div class="identity-block">
    <div class="identity-badges">
      ${!guided && html`<span class="badge">${presenceLabel(snapshot, preview)}</span>`}
      <span class="badge identity-badge">${t(badge)}</span>
      ${guided && !storageError && html`<span class="hint">${t('人脸特征仅保存在本机')}</span>`}
    </div>
    ${(!guided || storageError) && html`<div class="alert identity-alert" role="status">
      <strong>${alertTitle}</strong><p>${alertText}</p></div>`}
    <div class="form-footer identity-actions">
      ${!authorized && html`<${Button} variant="outline" busy=${busy('request_camera') || busy('open_camera_settings')}
        onClick=${() => (blocked ? run('open_camera_settings', t('请在系统设置中允许摄像头访问。'))
          : run('request_camera', t('请允许摄像头访问。')))}>${t('允许使用摄像头')}<//>`}
      ${storageError && html`<${Button} busy=${busy('unlock_identity')}
        onClick=${() => run('unlock_identity', t('档案访问已恢复'))}>${t('恢复身份档案访问')}<//>`}
      ${!enrolled && !storageError && html`<${Button} busy=${busy('enroll')} disabled=${!authorized || busy('verify')}
        onClick=${() => run('enroll', t('本人身份已成功录入'))}>${t('录入本人身份')}<//>`}
      ${(!guided || enrolled) && html`<${Button} variant="outline" busy=${busy('verify')}
        disabled=${!enrolled || storageError || !authorized || busy('enroll') || busy('enroll_add')}
        onClick=${() => run('verify', (result) => (result?.applied === false
          ? t('身份匹配；在场状态已变化，请重新核验。') : t('本人身份核验通过')))}>${t('立即核验')}<//>`}
      ${!guided && enrolled && html`<${Button} variant="outline" busy=${busy('enroll_add')}
        disabled=${!authorized || samples >= MAX_SAMPLES || busy('verify')}
        onClick=${() => run('enroll_add', t('当前角度样本已补充'))}>${t('补充当前角度')}<//>
        <${Button} variant="destructive" busy=${busy('forget')} onClick=${remove}>${t('移除身份')}<//>`}
    </div>
    ${!guided && enrolled && html`<p class="hint">${t('每次保持一个角度，最多 5 组。更换本人需先移除现有身份。')}</p>`}
    ${(busy('enroll') || busy('verify') || busy('enroll_add')) && html`<p class="hint" role="status">${t('请保持不动，确保完整面部入镜。')}</p>`}
  </div>`;
}

// The idle stepper: every accepted value is saved, in order after the
// earlier idle saves.
function IdleTime({settings}) {
  const {perform, writeSettings} = useWorkspace();
  const [value, setValue] = useState(settings.idle_seconds ?? 120);
  const base = useSettingsBase();
  const last = useRef(settings.idle_seconds);
  const chain = useRef(Promise.resolve());
  const change = (next) => {
    setValue(next);
    if (!idleAccepted(next, last.current)) return;
    last.current = next;
    chain.current = chain.current.then(() => perform('idle-settings', () => writeSettings({idle_seconds: next}, base)));
  };
  return html`<div class="idle-time">
    <${NumberStepper} label=${t('空闲多久后视为离开（秒）')} value=${value} min=${IDLE_MIN} max=${IDLE_MAX} onChange=${change} />
    <p class="hint">${t('锁屏时立即暂停。')}</p>
  </div>`;
}

export function PresenceSection({guided = false}) {
  const {snapshot, saveSettings, pending, preview} = useWorkspace();
  const permissions = usePermissions();
  const settings = snapshot.settings ?? {};
  const capabilities = snapshot.capabilities ?? {};
  const platform = capabilities.platform ?? shellPlatform();
  const mode = playbackMode(settings);
  const cameraSupport = capabilities.camera_assist !== false;
  const authorized = cameraAuthorized(permissions.report, snapshot.presence, platform);
  const options = [{value: 'activity', label: t('键鼠活动 · 自动播报')}];
  if (cameraSupport || settings.camera_assist_enabled) options.push({value: 'camera', label: t('摄像头辅助 · 自动播报')});
  options.push({value: 'manual', label: t('手动播报')});
  const choose = (next) => saveSettings({presence_enabled: next !== 'manual', camera_assist_enabled: next === 'camera'});
  const identityBusy = ['enroll', 'verify', 'enroll_add'].some((a) => pending.has(`presence:${a}`));
  return html`<section class="presence-settings-section" data-guided=${guided ? 'true' : undefined}>
    ${!guided && html`<h2>${t('在场感知')}</h2>`}
    <p class="hint">${t('自动模式下，离开时暂缓播报，回来后补播。')}</p>
    <${ChoiceList} label=${t('播报模式')} options=${options} value=${mode} onChange=${choose} disabled=${pending.has('settings')} />
    ${!guided && mode === 'camera' && html`<p class="hint">${t('键鼠空闲超过设定时间后，可用摄像头确认是否在场。')}</p>`}
    ${!guided && mode !== 'manual' && html`<${IdleTime} settings=${settings} />
      <${PreferenceRow} label=${t('每日简报')} description=${t('每天首次使用电脑时，播报日程和待办。')}
        checked=${Boolean(settings.morning_briefing_enabled)} disabled=${pending.has('settings')}
        onChange=${(on) => saveSettings({morning_briefing_enabled: on})} />`}
    ${mode !== 'manual' && capabilities.input_activity === false &&
      html`<p class="alert" role="alert">${t('此平台暂不能读取键鼠活动，可使用手动播报。')}</p>`}
    ${mode === 'camera' && !cameraSupport &&
      html`<p class="alert" role="alert">${t('当前平台尚不支持摄像头辅助，可继续使用键鼠活动或手动播报。')}</p>`}
    ${mode === 'camera' && cameraSupport && html`<div class="camera-assist">
      <h3 class="settings-group-title">${guided ? t('摄像头辅助') : t('摄像头辅助与本人身份')}</h3>
      <${CameraPanel} compact=${guided} deviceId=${settings.camera_device_id || 'default'} authorized=${authorized}
        busy=${identityBusy} onDeviceChange=${(id) => saveSettings({camera_device_id: id})} />
      <${IdentityBlock} guided=${guided} snapshot=${snapshot} report=${permissions.report} authorized=${authorized} preview=${preview} />
    </div>`}
  </section>`;
}
