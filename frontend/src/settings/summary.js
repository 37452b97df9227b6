// The AI summary settings: the chat service's address, model and style,
// its key, and the optional fallback model. Settings and keys are saved in
// one step on the revision the form knows; a stored key is never sent to
// a new address; the saved configuration can be tested.
import {html, useEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {desktopApi} from '../bridge.js';
import {Button} from '../kit/button.js';
import {TextField} from '../kit/fields.js';
import {toSubmitter} from '../kit/focus-rule.js';
import {MenuField} from '../kit/menu.js';
import {PreferenceRow} from '../kit/switch.js';
import {Tooltip} from '../kit/tooltip.js';
import {t} from '../texts/i18n.js';
import {useWorkspace} from '../workspace.js';
import {expectedRevision, managedOutside, saveRefusal, summaryChecks} from './summary-checks.js';

const UNREADABLE = new Set(['unavailable', 'legacy_pending']);

const editable = (summary = {}) => ({
  base_url: summary.base_url ?? '', model: summary.model ?? '', style: summary.style ?? 'standard',
  fallback_enabled: summary.fallback_enabled === true, fallback_base_url: summary.fallback_base_url ?? '',
  fallback_model: summary.fallback_model ?? '', fallback_reuse_key: summary.fallback_reuse_key !== false,
});
const same = (a, b) => JSON.stringify(editable(a)) === JSON.stringify(editable(b));

function KeyField({name, label, value, onInput}) {
  const {snapshot, perform, pending} = useWorkspace();
  const origin = snapshot.secret_origins?.[name];
  const managed = managedOutside(origin);
  const unreadable = UNREADABLE.has(origin);
  const placeholder = unreadable ? t('已保存的密钥暂不可读，请恢复访问')
    : snapshot.secret_status?.[name] ? t('已配置，留空保留现有密钥') : t('粘贴 API Key');
  const migrate = Boolean(snapshot.configuration);
  return html`<div class="key-field">
    <${TextField} label=${label} type="password" autoComplete="off" value=${value} onInput=${onInput}
      disabled=${managed} placeholder=${placeholder}
      hint=${managed ? t('由外部配置管理，请修改配置后重启。') : unreadable ? t('现有密钥暂不可读，无需重新填写。') : undefined} />
    ${unreadable && html`<${Button} variant="outline" size="sm" busy=${pending.has(`secret:${name}`)}
      onClick=${() => perform(`secret:${name}`, async () => {
        // The retry answers nothing of what it found: a key there after it
        // tells a move from a search that found none.
        await desktopApi.authorizeSecret(name);
        return desktopApi.snapshot();
      }, (after) => (after.secret_status?.[name] !== true ? t('没有找到旧密钥，请填写 API Key。')
        : migrate ? t('旧密钥已迁移') : t('系统凭据库访问已恢复')))}>
      ${migrate ? t('迁移旧密钥') : t('恢复系统凭据库访问')}<//>`}
  </div>`;
}

// Arriving from the mail review: after the next frame the section stands
// centred in the content region (top offset the larger of 16 px and half
// the free height), takes focus when nothing has it, and is highlighted
// for 1600 ms.
function useReviewArrival(arrival, target) {
  const [highlight, setHighlight] = useState(false);
  useEffect(() => {
    if (!arrival) return undefined;
    let timer = null;
    const frame = requestAnimationFrame(() => {
      const element = target.current;
      const region = element?.closest('.settings-content');
      if (!element || !region) return;
      const offset = Math.max(16, (region.clientHeight - element.offsetHeight) / 2);
      const top = element.getBoundingClientRect().top - region.getBoundingClientRect().top + region.scrollTop;
      region.scrollTo({top: Math.max(0, top - offset)});
      const focused = document.activeElement;
      if (!focused || focused === document.body) element.focus({preventScroll: true});
      setHighlight(true);
      timer = setTimeout(() => setHighlight(false), 1600);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [arrival, target]);
  return highlight;
}

export function SummarySection({hold, reviewArrival = false, onReturnToReview}) {
  const {snapshot, perform, pending} = useWorkspace();
  const [base, setBase] = useState(() => snapshot.settings_revision);
  const [lastSaved, setLastSaved] = useState(() => snapshot.settings?.summary ?? {});
  const [edited, setEdited] = useState(() => editable(snapshot.settings?.summary));
  const [keys, setKeys] = useState({main: '', fallback: ''});
  const [keyRevisions, setKeyRevisions] = useState(() => ({
    main: snapshot.secret_revisions?.summary ?? 0, fallback: snapshot.secret_revisions?.summary_fallback ?? 0}));
  const [error, setError] = useState(null);
  const saving = pending.has('summary-save');
  const target = useRef(null);
  const highlight = useReviewArrival(reviewArrival, target);
  const saved = snapshot.settings?.summary ?? {};
  const checks = summaryChecks(saved, edited, snapshot);
  const unsaved = Boolean(keys.main || keys.fallback) || !same(edited, lastSaved);
  useEffect(() => {
    hold?.({holds: () => unsaved, message: '离开后，本次对 AI 摘要设置的更改将丢失。', discard: () => {}});
  }, [hold, unsaved]);

  const change = (patch) => {
    setError(null);
    setEdited((current) => ({...current, ...patch}));
  };
  const typeKey = (which, name) => (value) => {
    setError(null);
    if (!keys[which] && value) {
      const known = snapshot.secret_revisions?.[name] ?? 0;
      setKeyRevisions((current) => ({...current, [which]: Math.max(current[which], known)}));
    }
    setKeys((current) => ({...current, [which]: value}));
  };

  const submit = async (event) => {
    event.preventDefault();
    const refusal = saveRefusal(checks, edited, keys);
    if (refusal) {
      setError(t(refusal));
      return;
    }
    toSubmitter(event);
    const sent = {...edited};
    let outcome = null;
    await perform('summary-save', async () => {
      const expected = expectedRevision(base, snapshot, lastSaved);
      await desktopApi.settings({summary: sent}, expected);
      let nextBase = Number.isInteger(expected) ? expected + 1 : base;
      const revisions = {...keyRevisions};
      const saveKey = async (which, name, address) => {
        const answer = await desktopApi.secret(name, keys[which].trim(), revisions[which], address);
        if (Number.isInteger(answer?.revision)) revisions[which] = answer.revision;
        if (Number.isInteger(answer?.settings_revision)) nextBase = answer.settings_revision;
      };
      if (keys.main.trim()) await saveKey('main', 'summary', sent.base_url.trim());
      if (sent.fallback_enabled && !sent.fallback_reuse_key && keys.fallback.trim()) {
        await saveKey('fallback', 'summary_fallback', sent.fallback_base_url.trim() || sent.base_url.trim());
      }
      outcome = {nextBase, revisions};
    }, t('摘要设置已保存'));
    if (!outcome) return;
    setBase(outcome.nextBase);
    setKeyRevisions(outcome.revisions);
    setLastSaved(sent);
    setKeys({main: '', fallback: ''});
  };

  const savedKey = Boolean(snapshot.secret_status?.summary) || checks.mainManaged;
  const testable = savedKey && String(saved.model ?? '').trim() !== '';
  // The note has a line of its own above the buttons while there is one;
  // the bar stands on the bottom edge of the settings, so that it grows
  // upwards and its buttons stand still as edits, saves and errors come and
  // go, and it keeps no empty room for a note that is not there.
  const unsavedNote = testable ? t('更改未保存，测试仍使用已保存的配置。') : t('更改未保存，请先保存再测试。');
  const footerNote = error ?? (unsaved ? unsavedNote : null);
  return html`${reviewArrival && onReturnToReview && html`<div class="review-return">
      <${Button} variant="outline" size="sm" disabled=${saving} onClick=${onReturnToReview}>${t('返回邮件回顾')}<//></div>`}
    <section class="summary-settings-target connection-settings-target" id="summary-settings-target" tabindex="-1"
    aria-label=${t('AI摘要设置')} ref=${target} data-highlight=${highlight ? 'true' : undefined}>
    <h2>${t('AI 摘要')}</h2>
    <form class="summary-form" onSubmit=${submit}>
      <div class="settings-group-card summary-endpoint" inert=${saving}>
        <${TextField} label=${t('服务地址')} type="url" required value=${edited.base_url} hint=${t('通常以 /v1 结尾。')}
          onInput=${(base_url) => change({base_url})} />
        <${TextField} label=${t('模型')} required value=${edited.model} placeholder=${t('填写服务商提供的模型 ID')}
          onInput=${(model) => change({model})} />
        <${MenuField} label=${t('摘要风格')} value=${edited.style} onChange=${(style) => change({style})} options=${[
          {value: 'concise', label: t('精简（1 句核心要点）')}, {value: 'standard', label: t('标准（1–3 句自然播报）')},
          {value: 'detailed', label: t('详细（保留背景与具体细节）')}]} />
        <${KeyField} name="summary" label="API Key" value=${keys.main} onInput=${typeKey('main', 'summary')} />
        ${checks.warning && html`<p class="form-error" role="alert">${t('地址已更改。旧密钥不会发送到新地址，请保存新密钥。')}</p>`}
      </div>
      <div class="settings-group-card summary-fallback" inert=${saving}>
        <${PreferenceRow} label=${t('启用故障回退模型')} description=${t('主模型不可用时，改用备用模型重试一次。')}
          checked=${edited.fallback_enabled} onChange=${(on) => {
            change({fallback_enabled: on});
            if (!on) setKeys((current) => ({...current, fallback: ''}));
          }} />
        ${edited.fallback_enabled && html`
          <${TextField} label=${t('回退模型')} required value=${edited.fallback_model} placeholder=${t('填写备用模型 ID')}
            onInput=${(fallback_model) => change({fallback_model})} />
          <${TextField} label=${t('回退服务地址（选填）')} type="url" value=${edited.fallback_base_url}
            placeholder=${t('留空则复用主 AI 摘要服务地址')} onInput=${(fallback_base_url) => change({fallback_base_url})} />
          <${PreferenceRow} label=${t('复用主 AI 摘要 API Key')}
            description=${t('若备用模型与主模型在同一个中转站或账号下，可直接复用现有密钥。')}
            checked=${edited.fallback_reuse_key} onChange=${(on) => {
              change({fallback_reuse_key: on});
              if (on) setKeys((current) => ({...current, fallback: ''}));
            }} />
          ${!edited.fallback_reuse_key && html`<${KeyField} name="summary_fallback" label=${t('回退模型 API Key')}
            value=${keys.fallback} onInput=${typeKey('fallback', 'summary_fallback')} />`}`}
      </div>
      <div class="settings-group-card" inert=${saving}>
        <h3 class="settings-group-title">${t('AI 数据使用')}</h3>
        <p class="settings-section-intro">${t('启用的消息摘要、邮件分类和服务短信识别会发送到此服务。识别失败时，验证码不会自动复制。')}</p>
      </div>
      <div class="form-footer summary-footer">
        ${footerNote && html`<p class=${error ? 'form-error summary-note' : 'hint summary-note'}
          role=${error ? 'alert' : undefined}>${footerNote}</p>`}
        <${Button} type="submit" busy=${saving} disabled=${!unsaved}>${t('保存设置')}<//>
        <${Tooltip} text=${t('测试已保存的配置')}><${Button} variant="outline" disabled=${saving || !testable}
          busy=${pending.has('test-summary')}
          onClick=${() => perform('test-summary', () => desktopApi.test('summary'), t('配置测试成功'))}>${t('测试配置')}<//><//>
        ${edited.fallback_enabled && html`<${Tooltip} text=${t('测试已保存的回退模型配置')}><${Button} variant="outline"
          disabled=${saving || !checks.fallbackTestable} busy=${pending.has('test-summary-fallback')}
          onClick=${() => perform('test-summary-fallback', () => desktopApi.test('summary_fallback'), t('回退模型测试成功'))}>
          ${t('测试回退模型')}<//><//>`}
      </div>
    </form>
  </section>`;
}
