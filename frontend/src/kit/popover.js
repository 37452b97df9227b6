// A popover that stands on the window beside the control that opens it
// (a date field's calendar, a menu's list), not inside the box that holds
// the control, which may scroll and would cut it: below the control when it
// fits there, else above it, else as far down as the window lets it; placed
// before it is drawn, and again when the control moves (a scroll, the
// window's size) or the popover's own size changes.
import {useLayoutEffect} from '../../vendor/htm/preact/standalone.mjs';

const GAP = 4;     // between the control and its popover
const EDGE = 8;    // the room the popover keeps from the window's edges

// The popover's top left corner for the control's box `anchor`, the
// popover's `size` and the window's.
export function popoverPlace(anchor, size, view) {
  const below = anchor.bottom + GAP;
  const above = anchor.top - GAP - size.height;
  let top;
  if (below + size.height <= view.height - EDGE) top = below;
  else if (above >= EDGE) top = above;
  else top = Math.max(EDGE, view.height - EDGE - size.height);
  const left = Math.max(EDGE, Math.min(anchor.left, view.width - EDGE - size.width));
  return {top: Math.round(top), left: Math.round(left)};
}

// Places the `position: fixed` element of `popover` while `open`, by the
// box of the element `anchor()` gives; with `matchWidth` the popover is
// at least as wide as that box.
export function usePopoverPlace(open, anchor, popover, {matchWidth = false} = {}) {
  useLayoutEffect(() => {
    if (!open) return undefined;
    const place = () => {
      const element = popover.current;
      const control = anchor();
      if (!element || !control) return;
      const box = control.getBoundingClientRect();
      if (matchWidth) element.style.minWidth = `${Math.round(box.width)}px`;
      const at = popoverPlace(box, {width: element.offsetWidth, height: element.offsetHeight},
        {width: innerWidth, height: innerHeight});
      element.style.top = `${at.top}px`;
      element.style.left = `${at.left}px`;
    };
    // A scroll inside the popover (a long list) leaves the control where it is.
    const scrolled = (event) => { if (!popover.current?.contains(event.target)) place(); };
    place();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(place);
    observer?.observe(popover.current);
    window.addEventListener('resize', place);
    document.addEventListener('scroll', scrolled, true);
    return () => {
      observer?.disconnect();
      window.removeEventListener('resize', place);
      document.removeEventListener('scroll', scrolled, true);
    };
  }, [open]);
}
