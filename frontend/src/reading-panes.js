// The reading panes of a message: links that open only outside the page,
// the body block that clips long text, the notification reader, the mail
// reader with its translation tab and folded footer, and the reading
// points with their evidence. Presentation only: the detail hands in the
// data and the callbacks.
import {html, useCallback, useLayoutEffect, useRef, useState} from '../vendor/htm/preact/standalone.mjs';
import {Lexer} from '../vendor/marked/marked.esm.js';
import {desktopApi} from './bridge.js';
import {Button} from './kit/button.js';
import {Tabs} from './kit/tabs.js';
import {compactLabel, linkParts} from './link-text.js';
import {foldFooter} from './mail-footer.js';
import {alreadyInLanguage, translationIndicator} from './reading-text.js';
import {errorText, t, translateMessage} from './texts/i18n.js';
import {absoluteTime, sourceName} from './texts/labels.js';

const lex = (text) => linkParts(text, Lexer.lexInline);

// Copies `text`; false when the clipboard refuses.
async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

function CompactLink({part, label, open}) {
  const [copied, setCopied] = useState(null);  // null, true or false
  return html`<span class="reading-link">
    <a class="reading-inline-link" role="link" tabindex="0" onClick=${open}
      onKeyDown=${(e) => { if (e.key === 'Enter') open(e); }}>${label}</a>
    <details class="link-destination">
      <summary>${t('查看链接地址：{0}', [label])}</summary>
      <label>${t('真实链接地址')}<input type="text" readonly value=${part.url} onFocus=${(e) => e.target.select()} /></label>
      <${Button} variant="outline" size="xs" onClick=${async () => setCopied(await copyText(part.url))}>
        ${copied === true ? t('已复制') : t('复制链接')}<//>
      ${copied === false && html`<p class="hint" role="status">${t('无法自动复制，请选中链接地址复制。')}</p>`}
    </details>
  </span>`;
}

// `text` with its safe links; a click asks the shell to open the link.
export function LinkText({text, compact = false}) {
  const [failure, setFailure] = useState(null);
  const parts = lex(text);
  const opener = (url) => (event) => {
    event.preventDefault();
    setFailure(null);
    desktopApi.openExternalLink(url).catch((error) => setFailure(errorText(error)));
  };
  return html`<span class="reading-text">${parts.map((part, i) => {
    if (part.kind === 'text') return part.text;
    const host = compact ? compactLabel(part) : null;
    if (host) return html`<${CompactLink} key=${i} part=${part} label=${host} open=${opener(part.url)} />`;
    return html`<a key=${i} class="reading-link reading-inline-link" role="link" tabindex="0" title=${part.url}
      onClick=${opener(part.url)} onKeyDown=${(e) => { if (e.key === 'Enter') opener(part.url)(e); }}>${part.text}</a>`;
  })}${failure && html`<span class="hint" role="alert">${t('链接操作未完成：')}${failure}</span>`}</span>`;
}

const clipHeight = () => Math.min(280, Math.max(144, Math.round(window.innerHeight * 0.38)));

function scroller(node) {
  for (let at = node?.parentElement; at; at = at.parentElement) {
    const overflow = getComputedStyle(at).overflowY;
    if ((overflow === 'auto' || overflow === 'scroll') && at.scrollHeight > at.clientHeight) return at;
  }
  return document.scrollingElement;
}

// The first 240 characters, taken from the first 480 code units.
export const previewOf = (text) => Array.from(String(text ?? '').slice(0, 480)).slice(0, 240).join('');

// A body of text, clipped to a preview when long, with its toggle.
export function BodyBlock({text, label, literal = false, visible = true, hideLabel = false}) {
  const content = useRef(null);
  const heading = useRef(null);
  const toggle = useRef(null);
  const [clip, setClip] = useState(() => clipHeight());
  const [overflows, setOverflows] = useState(false);
  const [expanded, setExpanded] = useState(false);
  const measure = useCallback(() => {
    const height = clipHeight();
    setClip(height);
    if (content.current) setOverflows(content.current.scrollHeight > height + 2);
  }, []);
  useLayoutEffect(() => {
    if (!visible) return undefined;
    measure();
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(measure) : null;
    if (observer && content.current) observer.observe(content.current);
    window.addEventListener('resize', measure);
    document.fonts?.ready?.then(measure).catch(() => {});
    return () => {
      observer?.disconnect();
      window.removeEventListener('resize', measure);
    };
  }, [visible, text, measure]);
  const clipped = overflows && !expanded;
  const flip = (fromBottom) => {
    const anchor = heading.current;
    if (fromBottom && expanded) {
      const tabs = anchor?.closest('.mail-reader')?.querySelector('.reading-tabs');
      (tabs ?? anchor)?.scrollIntoView({block: 'nearest'});
    }
    const before = anchor?.getBoundingClientRect().top ?? 0;
    setExpanded(!expanded);
    requestAnimationFrame(() => {
      const after = anchor?.getBoundingClientRect().top ?? 0;
      const box = scroller(anchor);
      if (box && after !== before) box.scrollTop += after - before;
      toggle.current?.querySelector('button')?.focus();
    });
  };
  const body = literal ? text : html`<${LinkText} text=${text} compact=${true} />`;
  return html`<div class="reading-body" data-expanded=${expanded ? 'true' : 'false'}>
    <div class="reading-body-heading" ref=${heading}>
      <span class=${hideLabel ? 'sr-only' : 'detail-label'}>${label}${clipped ? ` · ${t('预览')}` : ''}</span>
      ${overflows && expanded && html`<${Button} variant="text" size="xs" class="reading-body-control"
        onClick=${() => flip(false)}>${t('收起全文')}<//>`}
    </div>
    <div class="reading-body-clip" data-clipped=${clipped ? 'true' : 'false'}
      style=${clipped ? `max-height: ${clip}px` : ''}>
      <div class="reading-copy detail-content" ref=${content} inert=${clipped} aria-hidden=${clipped ? 'true' : undefined}>${body}</div>
      ${clipped && html`<div class="reading-body-fade" aria-hidden="true"></div>`}
    </div>
    ${clipped && html`<p class="sr-only">${t('正文预览；展开后可阅读完整内容及访问链接。')}${previewOf(text)}</p>`}
    <div class="reading-body-toggle" ref=${toggle}>${overflows && html`<${Button} variant="outline" size="sm"
      class="reading-body-control" onClick=${() => flip(true)}>${expanded ? t('收起全文') : t('展开全文')}<//>`}</div>
  </div>`;
}

// A text through the footer fold: the body, the footer behind its
// disclosure, and the whole text on request.
export function FoldedText({text, brand, label, visible = true}) {
  const [whole, setWhole] = useState(false);
  const [open, setOpen] = useState(false);
  const folded = foldFooter(text, brand);
  const hideLabel = label === t('译文') || label === t('原文');
  if (!folded) return html`<${BodyBlock} text=${text} label=${label} visible=${visible} hideLabel=${hideLabel} />`;
  return html`<div class="reading-folded">
    ${whole
      ? html`<div class="reading-full-source"><${BodyBlock} text=${text} label=${t('完整内容 · 收到的文本')} visible=${visible} /></div>`
      : html`<${BodyBlock} text=${folded.body} label=${label} visible=${visible} hideLabel=${hideLabel} />
        <div class=${`mail-footer ${open ? 'footer-open' : 'footer-closed'}`}>
          <button type="button" class="button button-text button-size-xs" aria-expanded=${open ? 'true' : 'false'}
            onClick=${() => setOpen(!open)}>${open ? t('邮件页脚 · 收起') : t('邮件页脚 · 展开')}</button>
          ${open && html`<div class="reading-footer-copy detail-content"><${LinkText} text=${folded.footer} compact=${true} /></div>`}
        </div>`}
    <${Button} variant="text" size="xs" onClick=${() => setWhole(!whole)}>
      ${whole ? t('返回正文视图') : t('查看完整内容（含页脚）')}<//>
  </div>`;
}

// Notifications as an ordered list, each with its time and, with
// `showIdentity`, its app and title.
export function NotificationReader({events, fallback, paging, showIdentity = true}) {
  if (!events?.length) {
    return html`<section class="notification-reader">
      <${BodyBlock} text=${fallback || t('原始消息已按保留期限清理。')} label=${t('原始消息')} />
    </section>`;
  }
  return html`<section class="notification-reader">
    <ol class="notification-originals" aria-label=${t('原始消息')}>
      ${events.map((event) => html`<li key=${event.id} data-original-event=${event.id}>
        <p class="notification-message-meta">${absoluteTime(event.created_at)}${showIdentity && event.source ? ` · ${event.source}` : ''}${
          showIdentity && event.title && event.title !== event.source ? ` · ${event.title}` : ''}</p>
        <${BodyBlock} text=${event.body ?? ''} label=${t('消息正文')} hideLabel=${true} />
      </li>`)}
    </ol>
    ${paging?.sources && html`<${Button} variant="outline" class="notification-load-more" busy=${paging.busy}
      onClick=${paging.load}>${t('加载更多原始消息')}<//>`}
  </section>`;
}

function Indicator({indicator}) {
  if (!indicator) return null;
  const mark = indicator.kind === 'spinner'
    ? html`<span class="spinner" aria-hidden="true"></span>`
    : indicator.kind === 'progress'
      ? html`<span class="progress-circle" aria-hidden="true" style=${`--done: ${Math.round(indicator.fraction * 100)}%`}></span>`
      : html`<span class="warning-mark" aria-hidden="true">!</span>`;
  return html`<span class="translation-indicator" tabindex="0" title=${indicator.text} aria-label=${indicator.text}
    data-kind=${indicator.kind}>${mark}</span>`;
}

// One received mail (or other message): header, translation and original
// tabs when a translation is offered, the missing-body recovery and the
// mail actions.
export function MailReader({event, sourceText, title, sender, date, presentation, content, language, multiple = false,
  actions, missing = false, readError, readNote, onRetryTranslation, retryBusy = false, tab = 'translation', onTab}) {
  const mail = event.source_kind === 'mail';
  const state = content?.translation_state ?? '';
  // Nothing to offer when the service found the mail already in the output
  // language, or has no translation under way and made no translated body.
  const untranslated = state === 'not_needed' ||
    ((state === '' || state === 'completed') && !String(presentation?.body ?? '').trim());
  const offered = mail && Boolean(presentation || state) && !untranslated && !alreadyInLanguage(sourceText, language);
  const indicator = translationIndicator(content);
  const sectionLabel = multiple ? title : mail ? t('邮件正文') : t('消息正文');
  const translatedBody = presentation?.body ?? '';
  const translation = html`<div class="reading-translation">
    ${presentation?.sender && html`<p class="reading-sender">${presentation.sender}</p>`}
    ${(state === 'failed' || state === 'partial') && html`<div class="translation-problem" role="status">
      ${content?.translation_error ? translateMessage(String(content.translation_error)) : t('部分正文未完成翻译，请核对原文。')}
      ${state === 'failed' && html`<${Button} variant="outline" size="xs" busy=${retryBusy} onClick=${onRetryTranslation}>
        ${t('重试翻译')}<//>`}</div>`}
    ${translatedBody.trim()
      ? html`<${FoldedText} text=${translatedBody} brand=${presentation?.sender || sender} label=${t('译文')} visible=${tab !== 'original'} />`
      : html`<p class="hint">${t('译文尚未就绪，可立即切换到原文查看。')}</p>`}
  </div>`;
  const original = html`<div class="reading-original">
    <p class="reading-sender">${title}${sender ? ` · ${sender}` : ''}</p>
    <${FoldedText} text=${sourceText} brand=${sender} label=${t('原文')} visible=${!offered || tab === 'original'} />
  </div>`;
  return html`<section class="mail-reader reading-source" data-original-event=${event.id} aria-label=${sectionLabel}>
    ${multiple && html`<h3 class="reading-source-title">${presentation?.title || title}</h3>`}
    <p class="detail-label">${sourceName(event.source)}${date ? ` · ${date}` : ''}</p>
    ${offered
      ? html`<div class="reading-tabs"><${Tabs} label=${t('正文语言')} value=${tab === 'original' ? 'original' : 'translation'}
          onChange=${onTab} tabs=${[
            {id: 'translation', label: html`${t('译文')}<${Indicator} indicator=${indicator} />`, content: translation},
            {id: 'original', label: t('原文'), content: original},
          ]} /></div>`
      : html`<${FoldedText} text=${sourceText} brand=${sender} label=${t('正文')} />`}
    ${(missing || readError || readNote || actions) && html`<div class="reading-recovery">
      ${missing && html`<p class="hint">${t('正文缺失或读取异常，可重新读取源邮件。')}</p>`}
      ${actions}
      ${readError && html`<p role="alert">${t('原文操作未完成：')}${readError}</p>`}
      ${readNote && html`<p role="status">${readNote}</p>`}
    </div>`}
  </section>`;
}


// Distinct facts by event, range and quote, in order.
export function distinctFacts(indexes, facts) {
  const seen = new Set();
  const out = [];
  for (const index of indexes ?? []) {
    const fact = facts?.[index];
    if (!fact) continue;
    const key = JSON.stringify([fact.event_id, fact.start, fact.end, fact.quote]);
    if (seen.has(key)) continue;
    seen.add(key);
    out.push(fact);
  }
  return out;
}

function EvidenceItem({fact, title, onEvidence, busy}) {
  const [failed, setFailed] = useState(false);
  return html`<li class="reading-evidence-item">
    ${title && html`<strong>${title}</strong>`}
    <blockquote>${fact.quote}</blockquote>
    <div class="reading-evidence-actions">
      <${Button} variant="outline" size="xs" busy=${busy} onClick=${() => onEvidence(fact.event_id)}>${t('查看本次整理依据')}<//>
      <${Button} variant="text" size="xs" onClick=${async () => setFailed(!(await copyText(fact.quote ?? '')))}>${t('复制依据')}<//>
    </div>
    ${failed && html`<label class="reading-copy-fallback">${t('请选中原始依据复制')}
      <textarea readonly rows="4">${fact.quote}</textarea></label>`}
  </li>`;
}

// The reading points of a message with facts; opening them asks for their
// preparation.
export function ReadingPoints({content, language, events, onPrepare, preparing = false, onEvidence, evidenceBusy}) {
  const [open, setOpen] = useState(false);
  const facts = content?.facts ?? [];
  if (!facts.length) return null;
  const reading = content?.reading ?? {};
  const ready = reading.version === 'reading-v1' && reading.language === language && reading.state === 'ready';
  const pending = reading.state === 'pending' || preparing;
  const titles = new Map((events ?? []).map((event) => [event.id, event.title]));
  const several = (events ?? []).length > 1;
  const toggle = () => {
    if (!open) onPrepare(false);
    setOpen(!open);
  };
  return html`<section class="reading-points">
    <${Button} variant="outline" size="sm" aria-expanded=${open ? 'true' : 'false'} onClick=${toggle}>
      ${open ? t('收起要点') : t('查看要点')}<//>
    ${open && (ready
      ? (reading.points ?? []).length === 0
        ? html`<p class="hint">${t('没有额外正文要点，完整内容仍可在原文中查看。')}</p>`
        : html`<ol class="reading-point-list">${reading.points.map((point, i) => html`<li key=${i}>
            <strong>${point.topic}</strong>
            <p><${LinkText} text=${point.summary} /></p>
            <details class="reading-evidence"><summary>${t('查看依据')}</summary>
              <ul>${distinctFacts(point.evidence, facts).map((fact, k) => html`<${EvidenceItem} key=${k} fact=${fact}
                title=${several ? titles.get(fact.event_id) : null} onEvidence=${onEvidence}
                busy=${evidenceBusy?.(fact.event_id)} />`)}</ul>
            </details>
          </li>`)}</ol>`
      : html`<div class="reading-point-status" role="status">
          <p>${reading.state === 'failed' ? t('要点整理未完成，原始依据保留。') : pending ? t('正在归纳要点，可继续播放简报。')
            : t('要点尚未生成，可重试要点。')}</p>
          ${reading.error && html`<p>${translateMessage(String(reading.error))}</p>`}
          ${!pending && html`<${Button} variant="outline" size="xs" onClick=${() => onPrepare(true)}>${t('重试要点')}<//>`}
        </div>`)}
  </section>`;
}

// Scrolls the received message of `eventId` into view.
export function revealEvent(root, eventId) {
  const node = root?.querySelector(`[data-original-event="${CSS.escape(String(eventId))}"]`);
  node?.scrollIntoView({block: 'start'});
}
