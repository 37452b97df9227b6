// Folding a mail's footer (copyright, privacy and terms links, unsubscribe,
// app stores, the sender's address) away from its body, without ever
// folding a line that speaks of money, deadlines or conditions.

const IMPORTANT_WORDS = /\b(pay|payment|invoice|refund|credit|deadline|due|expire|expires|unless|must|not|never|approve|approved|confirm|effective|change|changed)\b/i;
const IMPORTANT_HAN = /付款|支付|金额|退款|积分|截止|期限|到期|除非|不得|不要|尚未|必须|确认|生效|变更/;
export const isImportant = (line) => IMPORTANT_WORDS.test(line) || IMPORTANT_HAN.test(line);

const MARKDOWN_LINK = /\[([^\]]*)\]\(([^)]*)\)/g;
// The link texts of a line made only of links and separators, else null.
function linksOnly(line) {
  const texts = [...line.matchAll(MARKDOWN_LINK)].map((m) => m[1].trim());
  if (texts.length === 0) return null;
  return /^[\s|·•,/\-–—]*$/u.test(line.replace(MARKDOWN_LINK, '')) ? texts : null;
}

const STORE = /app store|google play|apps\.apple\.com|itunes\.apple\.com|play\.google\.com/i;

// The footer kind of a line: copyright, privacy, terms, unsubscribe, store
// or null (always null for an important line).
export function footerKind(line) {
  if (isImportant(line)) return null;
  const links = linksOnly(line) ?? [];
  if (/©|\bcopyright\b|all rights reserved|版权所有/i.test(line)) return 'copyright';
  if (/privacy policy|隐私政策|隐私权政策/i.test(line) || links.some((text) => /^(privacy|privacy policy|隐私|隐私政策)$/i.test(text))) {
    return 'privacy';
  }
  if (/terms of service|terms of use|服务条款|使用条款/i.test(line) ||
      links.some((text) => /^(terms|terms of service|条款|服务条款)$/i.test(text))) return 'terms';
  if (/unsubscribe|取消订阅|退订/i.test(line)) return 'unsubscribe';
  if (STORE.test(line)) return 'store';
  return null;
}

const plainOf = (text) => String(text ?? '').replace(/<[^>]*>/g, '').trim().toLowerCase();
const COUNTRY = /^(united states|united kingdom|usa|美国|英国|canada|加拿大)\.?$/i;
const STREET = /\b\d{1,6}\b.{0,60}\b(street|st|avenue|ave|road|rd|suite|floor)\b/i;
const CITY = /(san francisco|california|new york|london).{0,30}?\b[a-z0-9][a-z0-9 -]{1,10}[a-z0-9]\s*$/i;
const BARE_URL = /^<?https?:\/\/\S+>?$/i;

function footerLike(lines, index, brand, copyrights) {
  const line = lines[index];
  const trimmed = line.trim();
  if (!trimmed || footerKind(line)) return true;
  if (isImportant(line)) return false;
  const plain = plainOf(line);
  if (brand && plain.length > 2 && plain === plainOf(brand)) return true;
  if (trimmed.length >= 3 && trimmed.length <= 79 && !/[\d/=?]/.test(trimmed) &&
      copyrights.some((c) => c.endsWith(trimmed.toLowerCase().replace(/[.,]$/, '')))) return true;
  if (STREET.test(trimmed)) return true;
  if (/\d/.test(trimmed) && CITY.test(trimmed)) return true;
  if (COUNTRY.test(trimmed)) return true;
  if (BARE_URL.test(trimmed)) {
    const near = [lines[index - 1], lines[index + 1]].filter((l) => l != null);
    return !near.some(isImportant);
  }
  return false;
}

// {body, footer} as texts when the end of `text` holds a footer of at
// least two kinds, else null.
export function foldFooter(text, brand) {
  const lines = String(text ?? '').split('\n');
  const copyrights = lines.filter((line) => footerKind(line) === 'copyright')
    .map((line) => line.toLowerCase().replace(/all rights reserved\.?\s*$/, '').trim().replace(/[.,]$/, '').trim());
  const kinds = new Set();
  let start = lines.length;
  for (let i = lines.length - 1; i >= 0; i -= 1) {
    const line = lines[i];
    const important = isImportant(line);
    if (important && kinds.size > 0) break;
    const like = footerLike(lines, i, brand, copyrights);
    if (!like && !important) break;
    const kind = footerKind(line);
    if (kind) kinds.add(kind);
    if (/privacy/i.test(line)) kinds.add('privacy');
    if (/terms/i.test(line)) kinds.add('terms');
    if (/copyright|©/i.test(line)) kinds.add('copyright');
    start = i;
  }
  if (kinds.size < 2) return null;
  const tail = lines.slice(start).map((line, k) => [line, footerLike(lines, start + k, brand, copyrights)]);
  return {body: [...lines.slice(0, start), ...tail.filter(([, like]) => !like).map(([line]) => line)].join('\n'),
    footer: tail.filter(([, like]) => like).map(([line]) => line).join('\n')};
}
