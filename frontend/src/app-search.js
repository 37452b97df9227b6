// The application picker's search: texts normalised (compatibility
// decomposition, no combining marks, lower case, no spaces, punctuation or
// symbols), the search terms of an application (its bundle id, names and
// aliases, and for Han text the full pinyin and its initials), and the
// ranking of applications against a query.

export function normalise(text) {
  return String(text ?? '').normalize('NFKD').replace(/\p{M}/gu, '').toLowerCase().replace(/[\s\p{P}\p{S}]/gu, '');
}

const HAN = /\p{Script=Han}/u;

// `pinyin(text)` gives {full, initials} for a Han text (syllables and first
// letters joined).
export function searchTerms(app, pinyin) {
  const terms = new Set([normalise(app.bundle_id)]);
  for (const text of new Set([app.name, ...(app.aliases ?? [])].filter(Boolean))) {
    terms.add(normalise(text));
    if (HAN.test(text) && pinyin) {
      const {full, initials} = pinyin(text);
      terms.add(normalise(full));
      terms.add(normalise(initials));
    }
  }
  terms.delete('');
  return [...terms];
}

// The applications matching `query`, best first: a term equal to the query
// (or an empty query), then a term starting with it, then one containing it;
// ties by name in the locale's collation.
export function rankApps(apps, query, pinyin, locale) {
  const q = normalise(query);
  const collator = new Intl.Collator(locale);
  const ranked = [];
  for (const app of apps ?? []) {
    const terms = searchTerms(app, pinyin);
    let rank = null;
    if (!q) rank = 0;
    else if (terms.some((term) => term === q)) rank = 0;
    else if (terms.some((term) => term.startsWith(q))) rank = 1;
    else if (terms.some((term) => term.includes(q))) rank = 2;
    if (rank !== null) ranked.push([rank, app]);
  }
  return ranked.sort((a, b) => a[0] - b[0] || collator.compare(a[1].name ?? '', b[1].name ?? '')).map(([, app]) => app);
}

// A transcriber over pinyin-pro's `pinyin`: the full pinyin without tones
// and the initials, each with the syllables joined.
export function pinyinTranscriber(pinyin) {
  const memo = new Map();
  return (text) => {
    if (!memo.has(text)) {
      memo.set(text, {full: pinyin(text, {toneType: 'none', type: 'array'}).join(''),
        initials: pinyin(text, {pattern: 'first', toneType: 'none', type: 'array'}).join('')});
    }
    return memo.get(text);
  };
}
