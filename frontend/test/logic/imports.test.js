// The page's modules import each other without a cycle: a module in a
// cycle can be read before its imports are initialised.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync, readdirSync, statSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';

const SRC = new URL('../../src', import.meta.url).pathname;
const files = (dir) => readdirSync(dir).flatMap((name) => {
  const path = join(dir, name);
  return statSync(path).isDirectory() ? files(path) : path.endsWith('.js') ? [path] : [];
});

function importsOf(file) {
  const text = readFileSync(file, 'utf8');
  const found = [...text.matchAll(/^\s*(?:import|export)\b[^'"]*?from\s*['"](\.[^'"]+)['"]/gm)].map((m) => m[1]);
  return found.map((spec) => resolve(dirname(file), spec)).filter((path) => path.startsWith(SRC));
}

// The first cycle found, as a list of files relative to src, or null.
function firstCycle(graph) {
  const state = new Map();  // file -> 'open' | 'done'
  const stack = [];
  const visit = (file) => {
    state.set(file, 'open');
    stack.push(file);
    for (const next of graph.get(file) ?? []) {
      if (state.get(next) === 'open') return [...stack.slice(stack.indexOf(next)), next];
      if (!state.has(next)) {
        const cycle = visit(next);
        if (cycle) return cycle;
      }
    }
    stack.pop();
    state.set(file, 'done');
    return null;
  };
  for (const file of graph.keys()) {
    if (state.has(file)) continue;
    const cycle = visit(file);
    if (cycle) return cycle.map((path) => path.slice(SRC.length + 1));
  }
  return null;
}

test('no module of the page is part of an import cycle', () => {
  const graph = new Map(files(SRC).map((file) => [file, importsOf(file)]));
  assert.ok(graph.size > 50);
  assert.equal(firstCycle(graph), null);
});

test('the cycle finder names a cycle', () => {
  const graph = new Map([[`${SRC}/a.js`, [`${SRC}/b.js`]], [`${SRC}/b.js`, [`${SRC}/a.js`]]]);
  assert.deepEqual(firstCycle(graph), ['a.js', 'b.js', 'a.js']);
});
