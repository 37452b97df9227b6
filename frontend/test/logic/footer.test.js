// Folding a mail's footer away from its body.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {foldFooter, footerKind, isImportant} from '../../src/mail-footer.js';

const mail = (...lines) => lines.join('\n');

test('footer kinds and important lines', () => {
  const kinds = [
    ['© 2026 Acme Inc. All rights reserved.', 'copyright'], ['版权所有 © 示例公司', 'copyright'],
    ['Read our Privacy Policy', 'privacy'], ['[Privacy](https://a.example/p) | [Terms](https://a.example/t)', 'privacy'],
    ['[Terms](https://a.example/t)', 'terms'], ['服务条款', 'terms'],
    ['[Unsubscribe](https://a.example/u)', 'unsubscribe'], ['点击退订', 'unsubscribe'],
    ['Get it on Google Play', 'store'], ['https://apps.apple.com/app/id1', 'store'],
    ['Hello there', null],
    // An important line has no footer kind.
    ['Unsubscribe before the deadline', null],
  ];
  for (const [line, kind] of kinds) assert.equal(footerKind(line), kind, line);
  for (const [line, important] of [['Payment is due Friday', true], ['请在截止前确认', true], ['Nothing here', false],
    ['Notebook sale', false]]) assert.equal(isImportant(line), important, line);
});

test('a footer of two kinds folds; one kind alone does not', () => {
  const cases = [
    [mail('Hi Ann,', 'Your build passed.', '', '© 2026 Acme Inc. All rights reserved.', '[Unsubscribe](https://a.example/u)'),
      {body: 'Hi Ann,\nYour build passed.', footer: '\n© 2026 Acme Inc. All rights reserved.\n[Unsubscribe](https://a.example/u)'}],
    [mail('Hi Ann,', 'Your build passed.', '[Unsubscribe](https://a.example/u)'), null],
    // The closing sentence about a payment stays in the body.
    [mail('Hi Ann,', 'The payment is due Friday unless you confirm a change.', 'Acme', '© 2026 Acme Inc.', 'Unsubscribe'),
      {body: 'Hi Ann,\nThe payment is due Friday unless you confirm a change.', footer: 'Acme\n© 2026 Acme Inc.\nUnsubscribe'}],
    // The brand, address, city and country lines belong to the footer; a
    // company line that is neither the brand nor in a copyright line does not.
    [mail('Thanks for your order.', 'Acme Widgets Ltd', 'acme', '500 Market Street', 'San Francisco, CA 94105', 'United States',
      '[Privacy](https://a.example/p) · [Terms](https://a.example/t)'),
      {body: 'Thanks for your order.\nAcme Widgets Ltd', footer: 'acme\n500 Market Street\nSan Francisco, CA 94105\nUnited States\n[Privacy](https://a.example/p) · [Terms](https://a.example/t)'}],
  ];
  for (const [text, expected] of cases) assert.deepEqual(foldFooter(text, 'Acme'), expected, text);
});

test('a line that ends a copyright line belongs to the footer', () => {
  const text = mail('See you soon.', 'Acme Inc.', '© 2026 Acme Inc. All rights reserved.', '[Unsubscribe](https://a.example/u)');
  assert.deepEqual(foldFooter(text, 'Someone'), {body: 'See you soon.',
    footer: 'Acme Inc.\n© 2026 Acme Inc. All rights reserved.\n[Unsubscribe](https://a.example/u)'});
});

test('a bare URL next to an important line stays in the body', () => {
  const text = mail('Confirm your account before Friday:', 'https://a.example/confirm', '© 2026 Acme', 'Unsubscribe');
  const got = foldFooter(text, 'Acme');
  assert.equal(got.body, 'Confirm your account before Friday:\nhttps://a.example/confirm');
  assert.equal(got.footer, '© 2026 Acme\nUnsubscribe');
});
