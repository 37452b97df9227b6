// Links in received text, free of the page: the text is lexed as inline
// Markdown (the lexer is handed in: marked's `Lexer.lexInline`) into runs of
// plain text and links. Only http:, https: and mailto: targets without a
// user name or password become links; any other stays as its raw text, so
// a link can never run script.

const ENTITIES = {lt: '<', gt: '>', amp: '&', quot: '"', apos: "'"};

// HTML entities lt, gt, amp, quot, apos and numeric ones (a valid code point
// that is not a surrogate) decoded; anything else kept as written.
export function decodeEntities(text) {
  return String(text ?? '').replace(/&(#[xX][0-9a-fA-F]+|#\d+|[a-zA-Z]+);/g, (whole, name) => {
    if (name[0] !== '#') return ENTITIES[name] ?? whole;
    const code = name[1] === 'x' || name[1] === 'X' ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
    if (!Number.isFinite(code) || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return whole;
    return String.fromCodePoint(code);
  });
}

const SAFE = new Set(['http:', 'https:', 'mailto:']);

// The URL a link target may open, or null.
export function safeUrl(target) {
  let text = decodeEntities(target).replace(/[\r\n\t]/g, '').trim();
  if (text.startsWith('<') && text.endsWith('>')) text = text.slice(1, -1).trim();
  let url;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  if (!SAFE.has(url.protocol.toLowerCase())) return null;
  if (url.username || url.password) return null;
  return text;
}

// Plain text of a token list: emphasis, strong and deletion opened up,
// escapes and code spans by their text, an image by its alternative text,
// anything else by its raw text.
function flatten(tokens, out) {
  for (const token of tokens ?? []) {
    if (token.type === 'link') {
      const url = safeUrl(token.href);
      if (url) out.push({kind: 'link', text: plainText(token.tokens) || token.text || url, url});
      else out.push({kind: 'text', text: token.raw});
    } else if (token.type === 'em' || token.type === 'strong' || token.type === 'del') {
      flatten(token.tokens, out);
    } else if (token.type === 'escape' || token.type === 'codespan' || token.type === 'image') {
      out.push({kind: 'text', text: token.text ?? ''});
    } else {
      out.push({kind: 'text', text: token.raw ?? token.text ?? ''});
    }
  }
  return out;
}

function plainText(tokens) {
  return flatten(tokens, []).map((part) => part.text).join('');
}

// [{kind: 'text', text} | {kind: 'link', text, url}], adjacent text runs
// merged.
export function linkParts(text, lexInline) {
  const tokens = lexInline(String(text ?? ''), {gfm: true, breaks: false});
  const parts = [];
  for (const part of flatten(tokens, [])) {
    const last = parts[parts.length - 1];
    if (part.kind === 'text' && last?.kind === 'text') last.text += part.text;
    else if (part.kind === 'text' && !part.text) continue;
    else parts.push({...part});
  }
  return parts;
}

export const COMPACT_LENGTH = 80;

// The host name a long bare link shows in compact mode, else null.
export function compactLabel(part) {
  if (part.kind !== 'link' || part.text !== part.url || part.url.length <= COMPACT_LENGTH) return null;
  try {
    return new URL(part.url).hostname || part.url;
  } catch {
    return part.url;
  }
}
