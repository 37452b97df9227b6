// The link renderer's rules over marked's inline lexer: which targets may
// open, how tokens flatten to text, and the compact form of long links.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {Lexer} from 'marked';
import {compactLabel, decodeEntities, linkParts, safeUrl} from '../../src/link-text.js';

const parts = (text) => linkParts(text, Lexer.lexInline);

test('only http, https and mailto targets without credentials open', () => {
  const cases = [
    ['https://example.com/a', 'https://example.com/a'],
    ['http://example.com', 'http://example.com'],
    ['mailto:ann@example.com', 'mailto:ann@example.com'],
    ['<https://example.com/b>', 'https://example.com/b'],
    ['https://exa\nmple.com/\tc', 'https://example.com/c'],
    ['&#104;ttps://example.com', 'https://example.com'],
    ['javascript:alert(1)', null],
    ['JavaScript:alert(1)', null],
    ['&#106;avascript:alert(1)', null],
    ['java\tscript:alert(1)', null],
    ['data:text/html,<script>alert(1)</script>', null],
    ['vbscript:msgbox', null],
    ['file:///etc/passwd', null],
    ['https://user:secret@example.com', null],
    ['https://user@example.com', null],
    ['/relative/path', null],
    ['#top', null],
    ['', null],
  ];
  for (const [target, expected] of cases) assert.equal(safeUrl(target), expected, target);
});

test('entities decode to valid code points only', () => {
  assert.equal(decodeEntities('&lt;a&gt; &amp; &quot;&apos; &#65;&#x42; &nbsp;'), '<a> & "\' AB &nbsp;');
  assert.equal(decodeEntities('&#xD800; &#1114112; &#x1F600;'), '&#xD800; &#1114112; \u{1F600}');
});

test('inline Markdown flattens to text runs and safe links', () => {
  assert.deepEqual(parts('Hi **bold [site](https://a.example/x)** and ~~gone~~ _em_ `a<b` \\* ![logo](https://i.example/p.png)'), [
    {kind: 'text', text: 'Hi bold '},
    {kind: 'link', text: 'site', url: 'https://a.example/x'},
    {kind: 'text', text: ' and gone em a<b * logo'},
  ]);
  // Unsafe links stay as their raw text; so does one with credentials.
  assert.deepEqual(parts('[click](javascript:alert(1)) [u](https://u:p@example.com)'), [
    {kind: 'text', text: '[click](javascript:alert(1)) [u](https://u:p@example.com)'},
  ]);
  // Bare URLs and autolinks are links; line breaks stay in the text.
  assert.deepEqual(parts('see https://example.com/x\nor <mailto:a@example.com>'), [
    {kind: 'text', text: 'see '}, {kind: 'link', text: 'https://example.com/x', url: 'https://example.com/x'},
    {kind: 'text', text: '\nor '}, {kind: 'link', text: 'mailto:a@example.com', url: 'mailto:a@example.com'},
  ]);
  // Raw HTML is text, never markup.
  assert.deepEqual(parts('<img src=x onerror=alert(1)>'), [{kind: 'text', text: '<img src=x onerror=alert(1)>'}]);
});

test('a long bare link shows its host name; a short one shows in full', () => {
  const long = `https://mail.example.com/track/${'a'.repeat(90)}`;
  const short = `https://example.com/${'b'.repeat(40)}`;
  assert.equal(compactLabel(parts(long)[0]), 'mail.example.com');
  assert.equal(compactLabel(parts(short)[0]), null);
  assert.equal(compactLabel({kind: 'link', text: 'named', url: long}), null);  // a named link keeps its text
});
