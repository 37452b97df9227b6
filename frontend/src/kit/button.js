// The button of the kit: a variant (default, outline, secondary, text,
// ghost, destructive, link) and a size (default, xs, sm, lg, icon,
// icon-xs, icon-sm, icon-lg). An icon-sized button shows its accessible
// label as a tooltip (on the side `tipSide`, above by default); a busy
// button sets aria-busy and shows a spinner over its content, and takes no
// press. An inactive button (nothing for it to do yet) is drawn as a
// disabled one and takes no press, but keeps the focus; so does a busy or
// disabled one while it has the focus, until the focus leaves it
// (kit/focus-rule.js). `PlainButton` is that button without the kit's look,
// for the controls and views that draw their own (`buttonRef` its element).
import {html} from '../../vendor/htm/preact/standalone.mjs';
import {useHeldFocus} from './focus-rule.js';
import {Tooltip} from './tooltip.js';

export const VARIANTS = ['default', 'outline', 'secondary', 'text', 'ghost', 'destructive', 'link'];
export const SIZES = ['default', 'xs', 'sm', 'lg', 'icon', 'icon-xs', 'icon-sm', 'icon-lg'];

export function PlainButton({disabled = false, inactive = false, buttonRef, onClick, onKeyDown, onBlur, children, ...rest}) {
  const hold = useHeldFocus(disabled, buttonRef);
  const still = inactive || hold.held;
  const press = (event) => {
    if (still) event.preventDefault();  // a submit button submits nothing
    else onClick?.(event);
  };
  const key = (event) => { if (!still) onKeyDown?.(event); };
  const left = (event) => {
    hold.onBlur?.();
    onBlur?.(event);
  };
  return html`<button type="button" ...${rest} ref=${hold.ref} disabled=${disabled && !hold.held}
    aria-disabled=${still ? 'true' : undefined} onClick=${press} onKeyDown=${key} onBlur=${left}>${children}</button>`;
}

export function Button({variant = 'default', size = 'default', busy = false, disabled = false, inactive = false,
  type = 'button', label, tipSide = 'top', class: extra, children, ...rest}) {
  const classes = ['button', `button-${VARIANTS.includes(variant) ? variant : 'default'}`,
    `button-size-${SIZES.includes(size) ? size : 'default'}`];
  if (busy) classes.push('busy-button');
  if (extra) classes.push(extra);
  const button = html`<${PlainButton} type=${type} class=${classes.join(' ')} aria-label=${label}
    aria-busy=${busy ? 'true' : undefined} inactive=${inactive} disabled=${disabled || busy} ...${rest}>
    <span class="button-content">${children}</span>
    ${busy && html`<span class="spinner" aria-hidden="true"></span>`}
  </${PlainButton}>`;
  return size.startsWith('icon') && label ? html`<${Tooltip} text=${label} side=${tipSide}>${button}<//>` : button;
}
