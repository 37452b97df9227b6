// The button of the kit: a variant (default, outline, secondary, text,
// ghost, destructive, link) and a size (default, xs, sm, lg, icon,
// icon-xs, icon-sm, icon-lg). An icon-sized button shows its accessible
// label as a tooltip (on the side `tipSide`, above by default); a busy
// button is disabled, sets aria-busy and shows a spinner over its content.
// An inactive button (nothing for it to do yet) is drawn as a disabled one
// and takes no press, but keeps the focus (kit/focus-rule.js).
import {html} from '../../vendor/htm/preact/standalone.mjs';
import {Tooltip} from './tooltip.js';

export const VARIANTS = ['default', 'outline', 'secondary', 'text', 'ghost', 'destructive', 'link'];
export const SIZES = ['default', 'xs', 'sm', 'lg', 'icon', 'icon-xs', 'icon-sm', 'icon-lg'];

export function Button({variant = 'default', size = 'default', busy = false, disabled = false, inactive = false,
  type = 'button', label, tipSide = 'top', class: extra, children, onClick, ...rest}) {
  const classes = ['button', `button-${VARIANTS.includes(variant) ? variant : 'default'}`,
    `button-size-${SIZES.includes(size) ? size : 'default'}`];
  if (busy) classes.push('busy-button');
  if (extra) classes.push(extra);
  const press = (event) => {
    if (inactive) event.preventDefault();  // a submit button submits nothing
    else onClick?.(event);
  };
  const button = html`<button type=${type} class=${classes.join(' ')} aria-label=${label} aria-busy=${busy ? 'true' : undefined}
    aria-disabled=${inactive ? 'true' : undefined} disabled=${disabled || busy} onClick=${press} ...${rest}>
    <span class="button-content">${children}</span>
    ${busy && html`<span class="spinner" aria-hidden="true"></span>`}
  </button>`;
  return size.startsWith('icon') && label ? html`<${Tooltip} text=${label} side=${tipSide}>${button}<//>` : button;
}
