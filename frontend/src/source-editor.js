// The source editor: the dialog that adds or edits a mailbox, a request
// (webhook) source or a notification source, in tabs by kind. A mailbox is
// never saved directly: its draft goes through the service's read-only
// check, which activates it only when it passes. A request source is
// created once per editor, so that a retry after a failed save saves the
// same source again; its creation token goes to `onToken` once the dialog
// has closed. Notification sources are saved per application.
import {html, useRef, useState} from '../vendor/htm/preact/standalone.mjs';
import {AppPicker} from './app-picker.js';
import {desktopApi} from './bridge.js';
import {Button} from './kit/button.js';
import {DiscardDialog, useModal, usePinnedTop} from './kit/dialogs.js';
import {focusFirst, toSubmitter, useOpenerFocus} from './kit/focus-rule.js';
import {ChoiceList, NumberStepper} from './kit/fields.js';
import {PreferenceRow} from './kit/switch.js';
import {Tabs} from './kit/tabs.js';
import {LIST_KEYS, editorStart, mailDraft, mailMissing, notificationBundles, notificationOptions, openingEditorTab,
  savedName, summaryReadiness} from './source-form.js';
import {errorText, sentence, t, translateMessage} from './texts/i18n.js';
import {useWorkspace} from './workspace.js';

// Whole titles, so that each reads as a phrase in English too.
const TITLES = {mail: ['添加邮箱', '编辑邮箱'], webhook: ['添加外部请求', '编辑外部请求'],
  notification: ['添加系统通知', '编辑系统通知']};
const DESCRIPTIONS = {mail: '仅接收连接之后的新邮件，不标记已读，不发送邮件。', webhook: '为外部请求来源创建独立入口和访问令牌。',
  notification: '只接收指定应用的通知，能否读取取决于系统版本与权限。'};
const NOT_READY = '摘要 AI 尚未配置。消息会保存，等待配置完成后重试摘要。';

let fields = 0;

// A labelled input carrying its own limits (required, length, pattern,
// range) for the form's validation.
function Field({label, value, onInput, type = 'text', hint, ...limits}) {
  const id = useRef(`source-field-${++fields}`).current;
  return html`<div class="text-field">
    <label class="field-label" for=${id}>${label}</label>
    <input id=${id} type=${type} value=${value ?? ''} aria-describedby=${hint ? `${id}-hint` : undefined}
      onInput=${(event) => onInput(event.currentTarget.value)} ...${limits} />
    ${hint && html`<p class="hint" id=${`${id}-hint`}>${hint}</p>`}
  </div>`;
}

function ListField({label, value, onInput, hint, placeholder}) {
  return html`<${Field} label=${label} value=${value} onInput=${onInput} hint=${hint} placeholder=${placeholder} />`;
}

function FilterTab({kind, form, set}) {
  return html`<div class="form-columns">
    ${kind === 'mail' && html`<${Field} label=${t('接收文件夹')} value=${form.mailbox} onInput=${set('mailbox')} required
      hint=${t('支持监控多个文件夹，用逗号分隔（例如 INBOX, Work），最多 10 个。')} />`}
    <${ListField} label=${t('只接收包含这些词的消息')} value=${form.include_keywords} onInput=${set('include_keywords')}
      placeholder=${t('留空接收全部')} hint=${t('逗号分隔，命中任意一个即可')} />
    <${ListField} label=${t('忽略包含这些词的消息')} value=${form.exclude_keywords} onInput=${set('exclude_keywords')}
      hint=${t('忽略规则优先；原文保留为过滤记录')} />
    <${ListField} label=${t('VIP 发送方（优先播报）')} value=${form.vip_senders} onInput=${set('vip_senders')}
      hint=${t('命中发件人或标题时提升为紧急并跳过合并等待。')} />
    <${ListField} label=${t('静音发送方（静默过滤）')} value=${form.muted_senders} onInput=${set('muted_senders')}
      hint=${t('本地直接静默过滤，不消耗 AI 摘要与语音额度。')} />
    <${ListField} label=${t('紧急关键词（选填）')} value=${form.urgent_keywords} onInput=${set('urgent_keywords')}
      hint=${form.merge ? t('命中后优先播报合并结果；仍遵守过滤和播报规则。')
        : t('逗号分隔，命中后立即入队，不打断当前播放；仍遵守过滤、在场与勿扰规则。')} />
    <${PreferenceRow} label=${t('VIP 与紧急消息允许穿透定时勿扰')} checked=${form.vipBypass} onChange=${set('vipBypass')}
      description=${t('仅穿透定时勿扰时段；锁屏、离座、手动静音或系统静音时仍不会播报。')} />
  </div>`;
}

function ConnectionTab({form, set, source, snapshot}) {
  const config = source?.config ?? {};
  const external = config.credential_origin === 'process_env';
  const oauth = form.auth === 'xoauth2';
  // "Leave blank" only where there is a stored password to keep.
  const passwordHint = external ? t('由外部配置管理，请修改配置后重启。') : snapshot.configuration
    ? (config.password_configured ? t('测试通过后才更新连接；留空保留现有授权码。') : t('测试通过后才更新连接。'))
    : oauth ? t('通过 IMAP AUTHENTICATE XOAUTH2 只读鉴权。') : t('填写邮箱提供的专用授权码。');
  return html`<div class="form-columns">
    <${Field} label=${t('IMAP 服务器')} value=${form.host} onInput=${set('host')} required
      hint=${t('填写邮箱服务商提供的 IMAP 地址，默认使用 TLS 端口 993。')} />
    <${Field} type="number" label=${t('TLS 端口')} value=${form.port} onInput=${(v) => set('port')(v === '' ? '' : Number(v))}
      required min="1" max="65535" step="1" />
    <${ChoiceList} label=${t('认证方式')} value=${form.auth} onChange=${set('auth')} options=${[
      {value: 'password', label: t('密码 / 授权码（常规 IMAP）')}, {value: 'xoauth2', label: t('OAuth2 访问令牌（XOAUTH2）')}]} />
    ${oauth && html`<p class="hint">${t('适用于仅支持 OAuth2 的邮箱（如 Gmail、Outlook 企业版）。')}</p>`}
    <${ChoiceList} label=${t('授权码保存方式')} value=${form.storage} onChange=${set('storage')} options=${[
      {value: 'keychain', label: snapshot.configuration ? t('在应用内填写（推荐）') : t('系统钥匙串（推荐）')},
      {value: 'env', label: t('引用已有环境变量（高级）')}]} />
    ${form.storage === 'keychain'
      ? html`<${Field} key="password" type="password" label=${oauth ? t('OAuth2 访问令牌') : t('授权码或应用密码')} value=${form.password}
          onInput=${set('password')} disabled=${external} autocomplete="new-password" hint=${passwordHint}
          placeholder=${config.password_configured ? t('已配置，留空保留') : oauth ? t('粘贴有效的 OAuth2 Access Token') : t('填写邮箱专用授权码')} />`
      : html`<${Field} key="env" label=${t('.env 授权码变量')} value=${form.secretEnv} onInput=${set('secretEnv')} required
          pattern="TOVU_[A-Za-z0-9_]+" hint=${t('例如 TOVU_WORK_MAIL_PASSWORD；可在本页切换保存方式。')} />`}
  </div>`;
}

export function SourceEditor({kind, source, onClose, onToken}) {
  const {perform, pending, snapshot} = useWorkspace();
  const dialog = useRef(null);
  useModal(dialog, true);
  usePinnedTop(dialog, true);
  useOpenerFocus();
  const [start] = useState(() => editorStart(source, kind));
  const [form, setForm] = useState(start);
  const [tab, setTab] = useState(() => openingEditorTab(kind, source));
  const [discarding, setDiscarding] = useState(false);
  const [checkNote, setCheckNote] = useState(null);
  const [result, setResult] = useState(null);  // {text, error, stale}
  const [checking, setChecking] = useState(null);  // 'test' or 'save' while the read-only check runs
  const [id] = useState(() => source?.id ?? crypto.randomUUID());
  const created = useRef(null);  // {source, token} of this editor's create_source
  const formRef = useRef(null);
  const invalidFrame = useRef(0);
  // The editor keeps one size whichever tab shows and whatever its choices
  // show (a steady dialog: the chosen tab's box fills a fixed height down to
  // the buttons and scrolls in it), and the check's lines (a note, the check
  // running, its result) take their room from that box while they show, so
  // that the buttons and the dialog's top stand still as tabs change and
  // lines come and go; an edit ends the result, hidden in its room until
  // the next check.
  const set = (key) => (value) => {
    setResult((r) => (r && !r.stale ? {...r, stale: true} : r));
    setForm((f) => ({...f, [key]: value}));
  };
  const changed = JSON.stringify(form) !== JSON.stringify(start);
  const close = () => (changed ? setDiscarding(true) : onClose());
  const readiness = summaryReadiness(snapshot);
  const noSummarySecret = snapshot.secret_status?.summary !== true;

  // The first invalid field of a check: its tab is shown and it gets the
  // focus, once per animation frame.
  const onInvalid = (event) => {
    event.preventDefault();
    if (invalidFrame.current) return;
    const field = event.target;
    const section = field.closest?.('[data-form-section]')?.getAttribute('data-form-section');
    if (section) setTab(section);
    setCheckNote(t('请检查当前页中未填写或超出范围的项目。'));
    invalidFrame.current = requestAnimationFrame(() => {
      invalidFrame.current = 0;
      field.focus?.();
    });
  };

  const runMail = async (save) => {
    const missing = mailMissing(form);
    if (missing) {
      setTab(missing);
      setCheckNote(t('请检查当前页中未填写或超出范围的项目。'));
      return;
    }
    if (!formRef.current?.checkValidity()) return;
    setCheckNote(null);
    setResult(null);
    setChecking(save ? 'save' : 'test');
    try {
      const answer = await desktopApi.mailSetup(mailDraft(form, source, id), form.storage === 'env' ? '' : form.password, save);
      const ok = answer?.success !== false;
      setResult({error: !ok, text: ok && !save ? t('草稿只读测试成功，尚未保存或切换采集配置。')
        : ok ? translateMessage(String(answer?.message ?? '')) : sentence(translateMessage(String(answer?.message ?? '')))});
      if (answer?.activated) {
        setForm((f) => ({...f, password: ''}));
        const done = await perform('source-save', async () => {}, t('邮箱配置已保存并通过只读验证'));
        if (done) onClose();
      }
    } catch (error) {
      setResult({error: true, text: sentence(t('操作未完成，当前连接未切换。{0}', [errorText(error)]))});
    } finally {
      setChecking(null);
    }
  };

  const saveNotification = async () => {
    const bundles = notificationBundles(form, source);
    if (!bundles.length) return;
    const done = await perform('source-save', () => desktopApi.saveNotificationApps(bundles, source?.id ?? null, source?.revision,
      notificationOptions(form, source)), source ? t('通知应用已更新') : t('通知应用已添加'));
    if (done) onClose();
  };

  const saveRequest = async () => {
    let token = null;
    const done = await perform('source-save', async () => {
      let base = source ?? created.current?.source;
      if (!base) {
        const made = await desktopApi.createSource(form.name.trim(), 'webhook');
        created.current = {source: made.source, token: made.token};
        base = made.source;
      }
      token = created.current?.token ?? null;
      const lists = Object.fromEntries(LIST_KEYS.map((key) => [key, form[key].split(/[,，\r\n]+/).map((s) => s.trim()).filter(Boolean)]));
      await desktopApi.saveSource({...base, name: savedName(form, base), enabled: form.enabled, sensitivity: 'normal',
        summary_enabled: form.summary, config: {...(base.config ?? {}), ...lists, vip_bypass_quiet: form.vipBypass,
          debounce_enabled: form.merge, debounce_seconds: form.wait}});
    }, t('消息来源已保存'));
    if (!done) return;
    // The editor closes first; its token dialog opens once it is gone.
    dialog.current?.close();
    onClose();
    if (token) requestAnimationFrame(() => onToken?.(token));
  };

  const submit = (event) => {
    event.preventDefault();
    if (kind === 'mail') {
      toSubmitter(event);  // its fields are locked while the check runs
      runMail(true);
    } else if (kind === 'notification') saveNotification();
    else saveRequest();
  };

  const summaryHint = form.summary && noSummarySecret && kind !== 'notification' && html`<p class="hint">${t(NOT_READY)}</p>`;
  const tabs = [];
  if (kind === 'mail') {
    tabs.push({id: 'basic', label: t('基本设置'), content: html`<div class="form-columns">
      <${Field} label=${t('邮箱账号')} value=${form.username} onInput=${set('username')} required autocomplete="username" />
      <${Field} label=${t('来源名称')} value=${form.name} onInput=${set('name')} maxlength="80"
        placeholder=${form.username.trim().slice(0, 80) || t('默认使用邮箱账号')} hint=${t('留空使用邮箱账号，也可以填写便于识别的名称。')} />
      <${PreferenceRow} label=${t('启用这个来源')} checked=${form.enabled} onChange=${set('enabled')} />
      <${PreferenceRow} label=${t('使用 AI 整理消息')} checked=${form.summary} onChange=${set('summary')}
        description=${t('开启后将普通邮件整理成短摘要再播报；关闭时保留消息，不自动朗读正文。营销分类和验证码识别仍使用 AI。')} />
      ${summaryHint}
    </div>`});
    tabs.push({id: 'connection', label: t('连接'), content: html`<${ConnectionTab} form=${form} set=${set} source=${source}
      snapshot=${snapshot} />`});
    tabs.push({id: 'advanced', label: t('收取与筛选'), content: html`<${FilterTab} kind=${kind} form=${form} set=${set} />`});
  } else if (kind === 'webhook') {
    tabs.push({id: 'basic', label: t('基本设置'), content: html`<div class="form-columns">
      <${Field} label=${t('来源名称')} value=${form.name} onInput=${set('name')} placeholder=${t('例如：TOVU Agent')} required maxlength="80" />
      <${PreferenceRow} label=${t('合并短时间内的消息')} checked=${form.merge} onChange=${set('merge')} />
      ${form.merge && html`<${NumberStepper} label=${t('等待后续消息（秒）')} value=${form.wait} onChange=${set('wait')} min=${1} max=${60} />`}
      <${PreferenceRow} label=${t('启用这个来源')} checked=${form.enabled} onChange=${set('enabled')} />
      <${PreferenceRow} label=${t('使用 AI 整理消息')} checked=${form.summary} onChange=${set('summary')}
        description=${form.merge ? t('把合并消息整理成短摘要；失败时保留原文并等待重试，不自动朗读正文。')
          : t('把此来源的消息整理成短摘要；关闭时只保留消息。直接说话请求保持原话。')} />
      ${summaryHint}
    </div>`});
    tabs.push({id: 'advanced', label: t('消息筛选'), content: html`<${FilterTab} kind=${kind} form=${form} set=${set} />`});
  } else {
    const taken = (snapshot.sources ?? []).filter((s) => s.kind === 'notification' && s.id !== source?.id)
      .map((s) => s.config?.bundle_id).filter(Boolean);
    const status = form.senderOnly ? t('仅播报发件人') : form.summary ? (readiness.ready ? t('AI 摘要') : t(NOT_READY)) : t('仅收录，不自动播报');
    tabs.push({id: 'basic', label: t('应用选择'), content: html`<div class="form-columns">
      ${!source && html`<p class="notification-speech-status">${status}
        <${Button} variant="text" size="xs" onClick=${(event) => {
          setTab('speech');
          focusFirst(() => formRef.current?.querySelector('[data-form-section="speech"]'), event.currentTarget);
        }}>${t('更改播报方式')}<//></p>`}
      <${AppPicker} editing=${Boolean(source)} taken=${taken} selected=${source ? [form.bundleId].filter(Boolean) : form.apps}
        onPick=${(app) => setForm((f) => ({...f, bundleId: app.bundle_id, name: app.name}))}
        onToggle=${(bundle) => setForm((f) => ({...f, apps: f.apps.includes(bundle) ? f.apps.filter((b) => b !== bundle) : [...f.apps, bundle]}))} />
    </div>`});
    tabs.push({id: 'speech', label: t('播报设置'), content: html`<div class="form-columns">
      <${PreferenceRow} label=${t('仅播报发件人')} checked=${form.senderOnly} onChange=${set('senderOnly')}
        description=${t('只提示应用和可识别的发件人，不整理或朗读正文。保存后也会合并已有待播消息，正文按时间保留在本机；无法识别发件人时只提示应用。')} />
      <${PreferenceRow} label=${t('使用 AI 整理消息')} checked=${form.summary} onChange=${set('summary')} disabled=${form.senderOnly}
        description=${form.senderOnly ? t('仅播报发件人已开启，无需 AI；关闭该模式后沿用此设置。')
          : t('开启后整理新通知和已收录的待播消息；已播完或已处理的消息不会重新入队。')} />
      ${form.summary && !form.senderOnly && !readiness.ready && html`<p class="hint">${t(NOT_READY)}</p>`}
      <p class="hint">${t('离开期间积累的待播通知，会在返回后先按应用和发件人合并，再整理播报，不受连续通知等待时间限制。无法识别发件人的消息单独保留。')}</p>
      <${PreferenceRow} label=${t('合并同一发件人的连续通知')} checked=${form.merge} onChange=${set('merge')} />
      ${form.merge && html`<${NumberStepper} label=${t('等待后续消息（秒）')} value=${form.wait} onChange=${set('wait')} min=${1} max=${60} />`}
    </div>`});
    tabs.push({id: 'advanced', label: t('筛选与 VIP'), content: html`<${FilterTab} kind=${kind} form=${form} set=${set} />`});
  }
  const busy = pending.has('source-save') || Boolean(checking);
  const noApps = kind === 'notification' && notificationBundles(form, source).length === 0;
  return html`<dialog ref=${dialog} class="mail-source-dialog steady-dialog" aria-labelledby="source-editor-title" data-kind=${kind}
    onCancel=${(e) => { e.preventDefault(); close(); }}>
    <h2 id="source-editor-title">${t(TITLES[kind][source ? 1 : 0])}</h2>
    <p class="dialog-description">${t(DESCRIPTIONS[kind])}</p>
    <form class="dialog-form" ref=${formRef} onSubmit=${submit} onInvalidCapture=${onInvalid}>
      <fieldset disabled=${Boolean(checking)} class="editor-fieldset">
        <div class="editor-tabs"><${Tabs} label=${t('来源设置')} value=${tab} onChange=${setTab} stacked
          tabs=${tabs.map((item) => ({...item, content: html`<div data-form-section=${item.id}>${item.content}</div>`}))} /></div>
      </fieldset>
      <div class="dialog-status">
        ${checkNote && html`<p class="hint" role="alert">${checkNote}</p>`}
        ${checking && html`<p class="hint" role="status">${t('正在只读验证，尚未切换接收配置…')}</p>`}
        ${result && html`<p class=${result.error ? 'mail-setup-result alert' : 'mail-setup-result'} data-error=${result.error ? 'true' : 'false'}
          data-stale=${result.stale ? 'true' : undefined} aria-hidden=${result.stale ? 'true' : undefined}
          role=${result.stale ? undefined : result.error ? 'alert' : 'status'}>${result.text}</p>`}
      </div>
      <div class="dialog-actions">
        <${Button} variant="outline" onClick=${close}>${t('取消')}<//>
        ${kind === 'mail' && html`<${Button} variant="outline" busy=${checking === 'test'} disabled=${busy}
          onClick=${() => runMail(false)}>${t('测试连接')}<//>`}
        <${Button} type="submit" busy=${busy && checking !== 'test'} disabled=${(kind === 'webhook' && !form.name.trim()) || noApps || busy}>
          ${kind === 'mail' ? t('保存并测试') : t('保存')}<//>
      </div>
    </form>
    <${DiscardDialog} open=${discarding} onKeep=${() => setDiscarding(false)} onDiscard=${() => { setDiscarding(false); onClose(); }} />
  </dialog>`;
}
