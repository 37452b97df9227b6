// The workspace's one confirmation dialog: title, description and button
// label through translateMessage, the button destructive when asked and
// busy while the operation `confirm` runs; closing is refused while busy.
import {html, useEffect, useRef} from '../vendor/htm/preact/standalone.mjs';
import {t, translateMessage} from './texts/i18n.js';
import {useWorkspace} from './workspace.js';

export function ConfirmationDialog() {
  const {confirmation, closeConfirmation, executeConfirmation, pending} = useWorkspace();
  const dialog = useRef(null);
  const busy = pending.has('confirm');
  useEffect(() => {
    const element = dialog.current;
    if (!element) return;
    if (confirmation && !element.open) element.showModal();
    if (!confirmation && element.open) element.close();
  }, [confirmation]);
  const close = (event) => {
    event?.preventDefault();
    if (!busy) closeConfirmation();
  };
  return html`<dialog ref=${dialog} class="confirmation-dialog" aria-labelledby="confirmation-title" onCancel=${close}>
    ${confirmation && html`<form onSubmit=${(e) => { e.preventDefault(); executeConfirmation(); }}>
      <h2 id="confirmation-title">${translateMessage(confirmation.title)}</h2>
      ${confirmation.description && html`<p class="dialog-description">${translateMessage(confirmation.description)}</p>`}
      <div class="dialog-actions">
        <button type="button" disabled=${busy} onClick=${close}>${t('取消')}</button>
        <button type="submit" class=${confirmation.destructive ? 'destructive' : 'primary'} disabled=${busy}
          aria-busy=${busy}>${translateMessage(confirmation.label)}</button>
      </div>
    </form>`}
  </dialog>`;
}
