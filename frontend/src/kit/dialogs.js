// The modal dialogs of the kit, over <dialog>: the confirmation dialog (its
// texts pass translateMessage; the confirm button is destructive when asked
// and busy while the confirmation runs, and closing is refused then) and the
// discard dialog of a form that closes with unsaved input; the side sheet
// (`info-sheet`) for longer forms, its close button's tooltip at its left
// over the header, clear of the description; a dialog body that grows and shrinks in
// 220 ms unless the system asks for reduced motion.
import {html, render, useEffect, useLayoutEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {t, translateMessage} from '../texts/i18n.js';
import {Button} from './button.js';
import {giveBack} from './focus-rule.js';

let dialogs = 0;

// The open modals, the topmost last, and who follows which is on top: the
// page's own layer (the feedback toast) goes into the topmost, the only
// part of the page a modal leaves alive, so that it stands above every
// dialog and can be read and dismissed there.
const modals = [];
const followers = new Set();
function noteModal(element, open) {
  const at = modals.indexOf(element);
  if (at >= 0) modals.splice(at, 1);
  if (open) modals.push(element);
  for (const follow of followers) follow(modals.at(-1) ?? null);
}

// The topmost open modal dialog, or null.
export function useTopModal() {
  const [top, setTop] = useState(() => modals.at(-1) ?? null);
  useEffect(() => {
    followers.add(setTop);
    setTop(modals.at(-1) ?? null);
    return () => followers.delete(setTop);
  }, []);
  return top;
}

// Draws `children` above every open dialog: in a layer of its own, kept in
// the topmost modal, else at the end of the document. What it draws is a
// tree of its own, without the context of the one around it.
export function AboveDialogs({children}) {
  const top = useTopModal();
  const host = useRef(null);
  if (!host.current) {
    host.current = document.createElement('div');
    host.current.className = 'above-dialogs';
  }
  useLayoutEffect(() => { (top ?? document.body).append(host.current); }, [top]);
  useLayoutEffect(() => { render(children ?? null, host.current); });
  useLayoutEffect(() => () => {
    render(null, host.current);
    host.current.remove();
  }, []);
  return null;
}

// Opens `ref`'s <dialog> as a modal while `open`, closes it otherwise; in
// the frame its content is drawn, so that a key pressed as soon as it shows
// (Escape) reaches the open dialog.
export function useModal(ref, open) {
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    if (open && !element.open) {
      element.showModal();
      noteModal(element, true);
    }
    if (!open && element.open) {
      element.close();
      noteModal(element, false);
    }
  }, [open]);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return undefined;
    const closed = () => noteModal(element, false);
    element.addEventListener('close', closed);
    return () => element.removeEventListener('close', closed);
  }, []);
  // A dialog leaves the top layer before its element goes: an open modal
  // removed from the document can leave the page inert for the next one,
  // and would keep the page's own layer (the feedback toast) inside it,
  // out of the document. Laid down in the frame the dialog opened, so that
  // a dialog gone before its first paint is let go too.
  useLayoutEffect(() => () => {
    const element = ref.current;
    if (element?.open) element.close();
    if (element) noteModal(element, false);
  }, []);
}

// The room a dialog keeps from the window's top and bottom edges (its
// largest height is the window's less twice this).
const EDGE = 24;

// Keeps an open modal's top edge where it first opened, so that a change of
// its height (a tab, a result line) grows or shrinks it downwards instead
// of centring it again under the pointer. A dialog that would grow past the
// window's bottom edge moves up as far as it must, and back down when it
// shrinks; one taller than the window scrolls inside. The window's own
// resize lets it centre afresh.
export function usePinnedTop(ref, open) {
  useEffect(() => {
    const element = ref.current;
    if (!element || !open) return undefined;
    let pinned = 0;
    const place = () => {
      const room = innerHeight - EDGE - element.offsetHeight;
      element.style.marginTop = `${Math.max(0, Math.min(pinned, Math.floor(room)))}px`;
    };
    const pin = () => {
      element.style.marginTop = '';
      element.style.marginBottom = '';
      pinned = Math.max(0, Math.round(element.getBoundingClientRect().top));
      element.style.marginBottom = '0';
      place();
    };
    pin();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(place);
    observer?.observe(element);
    window.addEventListener('resize', pin);
    return () => {
      observer?.disconnect();
      window.removeEventListener('resize', pin);
    };
  }, [open]);
}

export function ConfirmationDialog({open, title, description, label, cancelLabel, destructive = false, busy = false,
  onConfirm, onCancel}) {
  const id = useRef(`confirmation-${++dialogs}`).current;
  const dialog = useRef(null);
  // Where the focus was as the question was asked (before the dialog takes it).
  const asked = useRef(null);
  useLayoutEffect(() => { if (open) asked.current = document.activeElement; }, [open]);
  useModal(dialog, open);
  const cancel = () => {
    if (busy) return;
    onCancel?.();
    giveBack(asked.current, {always: true});
  };
  // Escape asks to close: refused while busy, else the caller decides.
  const onCancelEvent = (event) => {
    event.preventDefault();
    cancel();
  };
  return html`<dialog ref=${dialog} class="confirmation-dialog" role="alertdialog" aria-labelledby=${`${id}-title`}
    aria-describedby=${description ? `${id}-description` : undefined} onCancel=${onCancelEvent}>
    <h2 id=${`${id}-title`}>${translateMessage(title)}</h2>
    ${description && html`<p class="dialog-description" id=${`${id}-description`}>${translateMessage(description)}</p>`}
    <div class="dialog-actions">
      <${Button} variant="outline" disabled=${busy} onClick=${cancel}>${cancelLabel ? translateMessage(cancelLabel) : t('取消')}<//>
      <${Button} variant=${destructive ? 'destructive' : 'default'} busy=${busy} onClick=${() => onConfirm?.()}>
        ${translateMessage(label)}<//>
    </div>
  </dialog>`;
}

export function DiscardDialog({open, onKeep, onDiscard}) {
  return html`<${ConfirmationDialog} open=${open} title=${'放弃未保存的更改？'} description=${'关闭后，刚才填写的内容将丢失。'}
    label=${'放弃更改'} cancelLabel=${'继续编辑'} destructive onConfirm=${onDiscard} onCancel=${onKeep} />`;
}

export const RESIZE_MS = 220;

export function DialogBody({children}) {
  const outer = useRef(null);
  const inner = useRef(null);
  const last = useRef(null);
  const running = useRef(null);
  useLayoutEffect(() => {
    const content = inner.current;
    if (!content || typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(() => {
      const height = content.offsetHeight;
      const before = last.current;
      last.current = height;
      if (before === null || before === height || matchMedia('(prefers-reduced-motion: reduce)').matches) return;
      // From the height on screen now, also in the middle of a change.
      const from = outer.current.offsetHeight;
      running.current?.cancel();
      running.current = outer.current.animate([{height: `${from}px`}, {height: `${height}px`}],
        {duration: RESIZE_MS, easing: 'ease'});
    });
    observer.observe(content);
    return () => observer.disconnect();
  }, []);
  return html`<div class="dialog-body" ref=${outer}><div class="dialog-body-content" ref=${inner}>${children}</div></div>`;
}

// With `onRequestClose`, the close button and Escape ask it instead of
// closing (a sheet holding unsaved input).
export function InfoSheet({open, title, description, onClose, onRequestClose, class: extra, children}) {
  const id = useRef(`sheet-${++dialogs}`).current;
  const sheet = useRef(null);
  useModal(sheet, open);
  const request = () => (onRequestClose ? onRequestClose() : sheet.current?.close());
  const onCancel = (event) => {
    if (!onRequestClose) return;
    event.preventDefault();
    onRequestClose();
  };
  return html`<dialog ref=${sheet} class=${extra ? `info-sheet ${extra}` : 'info-sheet'} aria-labelledby=${`${id}-title`} onClose=${onClose} onCancel=${onCancel}>
    <header class="sheet-header">
      <h2 id=${`${id}-title`}>${title}</h2>
      <${Button} variant="ghost" size="icon-sm" label=${t('关闭')} tipSide="left" onClick=${request}>×<//>
    </header>
    ${description && html`<p class="dialog-description">${description}</p>`}
    <div class="sheet-body">${children}</div>
  </dialog>`;
}
