// A line of text too long for its box, cut where a word ends and closed by
// an ellipsis, never in the middle of a word: the words of the page's
// language (a Chinese title is cut between its words too, not between any
// two characters). A text that fits stays whole; one whose first word does
// not fit keeps that word, and its box's own ellipsis cuts it.
import {useLayoutEffect, useRef} from '../../vendor/htm/preact/standalone.mjs';
import {currentLocale} from '../texts/labels.js';

export const ELLIPSIS = '…';

// The places where a word of `text` ends, in order (the end of the text
// last).
export function wordEnds(text, locale) {
  const ends = [];
  if (typeof Intl.Segmenter === 'function') {
    for (const {index, segment, isWordLike} of new Intl.Segmenter(locale, {granularity: 'word'}).segment(text)) {
      if (isWordLike) ends.push(index + segment.length);
    }
  } else {
    for (const match of text.matchAll(/\S+/g)) ends.push(match.index + match[0].length);
  }
  if (ends.at(-1) !== text.length) ends.push(text.length);
  return ends;
}

// The longest cut of `text` at a word's end, with the ellipsis, for which
// `fits` (a test of a candidate line) holds; the text itself when it fits,
// else the first word's cut.
export function cutAtWord(text, fits, locale) {
  if (fits(text)) return text;
  const ends = wordEnds(text, locale).filter((end) => end < text.length);
  const cut = (end) => text.slice(0, end).replace(/[\s\p{P}]+$/u, '') + ELLIPSIS;
  let low = 0;
  let high = ends.length - 1;
  let best = ends.length ? cut(ends[0]) : text;
  while (low <= high) {
    const middle = (low + high) >> 1;
    const candidate = cut(ends[middle]);
    if (fits(candidate)) {
      best = candidate;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return best;
}

// Shows `text` in the element of the returned ref (a one-line box that
// clips, drawn without children of its own), cut at a word as its width
// asks, again whenever that width or its container's changes.
export function useWordCut(text) {
  const ref = useRef(null);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return undefined;
    const fits = (line) => {
      element.textContent = line;
      return element.scrollWidth <= element.clientWidth;
    };
    const fit = () => {
      const line = cutAtWord(text, fits, currentLocale());
      if (element.textContent !== line) element.textContent = line;
    };
    fit();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(fit);
    observer?.observe(element);
    if (element.parentElement) observer?.observe(element.parentElement);
    return () => observer?.disconnect();
  }, [text]);
  return ref;
}
