// The embedded page's size: every file frontend/assets.json embeds, raw and
// brotli-compressed as the build packs them.
import {brotliCompressSync, constants} from 'node:zlib';
import {readFileSync, readdirSync, statSync} from 'node:fs';
import {join} from 'node:path';

export function pageBytes() {
  const root = new URL('../frontend/', import.meta.url).pathname;
  const manifest = JSON.parse(readFileSync(join(root, 'assets.json'), 'utf8'));
  const walk = (path) => (statSync(path).isDirectory() ? readdirSync(path).flatMap((name) => walk(join(path, name))) : [path]);
  const files = [...manifest.files.flatMap((entry) => walk(join(root, entry))),
    ...Object.values(manifest.vendor ?? {}).map((path) => join(root, path))];
  let raw = 0;
  let packed = 0;
  for (const file of files) {
    const body = readFileSync(file);
    raw += body.length;
    packed += brotliCompressSync(body, {params: {[constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 22}}).length;
  }
  return {files: files.length, raw, brotli: packed, brotli_kib: +(packed / 1024).toFixed(1)};
}
