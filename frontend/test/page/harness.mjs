// One real service (tovu-service, no workers unless asked), the page host on
// its data directory and Debian's Chromium driven by playwright-core. The
// page's bridge is the shell's: `invoke` goes to page_host through a
// binding, and page_host's events reach the page's listeners.
import {spawn, execFileSync} from 'node:child_process';
import {mkdtempSync, mkdirSync, rmSync, existsSync, writeFileSync} from 'node:fs';
import {createInterface} from 'node:readline';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before} from 'node:test';
import assert from 'node:assert/strict';
import {chromium} from 'playwright-core';

export const BINARY_DIR = process.env.TOVU_TEST_BINARY_DIR ?? new URL('../../../build/debug', import.meta.url).pathname;
const BROWSER_ARGS = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-quic', '--no-first-run', '--no-sandbox'];

// The shell's own bridge script, over a stand-in for WebKit's message
// handler that goes to page_host; only its guard for the tovu://app origin
// is lifted, the page being served from 127.0.0.1 here.
const ORIGIN_GUARD = "location.protocol !== 'tovu:' || location.host !== 'app'";
function shellScript(bridge) {
  if (!bridge.includes(ORIGIN_GUARD)) throw new Error('the bridge script no longer has its origin guard');
  return `(() => {
    window.__cspViolations = [];
    document.addEventListener('securitypolicyviolation',
      (e) => window.__cspViolations.push(e.violatedDirective + ' ' + e.blockedURI));
    // Replies cross as JSON text (playwright's own serialising of a large
    // object costs far more than the page's work on it); a reply given as
    // an object still passes.
    window.webkit = {messageHandlers: {tovu: {postMessage: (message) => window.__tovuCall(JSON.stringify(message))
      .then((reply) => (typeof reply === 'string' ? JSON.parse(reply) : reply))}}};
  })();
  ${bridge.replace(ORIGIN_GUARD, 'false')}`;
}

// The service runs in a process group of its own, watched by a shell that
// ends it when this script ends without stop() (a failed assertion before
// it, an exception, a kill): the shell's standard input is a pipe this
// script holds and never writes, so it reads the end of its input only once
// the script is gone. Then, as the test servers' watchdog of the C++ tests
// (tests/support/server_process.h), it sends SIGTERM to the group, gives it
// its grace in tenths of a second, and kills what is left; a service that
// `tovu service start` started again in its own session is stopped through
// the tool. stop() ends the group itself and dismisses the shell unread.
const WATCHDOG = 'cat >/dev/null; if kill -TERM -$1 2>/dev/null; then i=0; ' +
  'while kill -0 -$1 2>/dev/null && [ $i -lt $2 ]; do sleep 0.1; i=$((i+1)); done; kill -KILL -$1 2>/dev/null; fi; ' +
  '"$3" --data-dir "$4" service stop >/dev/null 2>&1; exit 0';
const GRACE_TENTHS = 100;

function watchedService(args, env, data) {
  const service = spawn(join(BINARY_DIR, 'tovu-service'), args, {stdio: 'ignore', env, detached: true});
  const watchdog = spawn('/bin/sh', ['-c', WATCHDOG, 'tovu-server-watchdog', String(service.pid), String(GRACE_TENTHS),
    join(BINARY_DIR, 'tovu'), data], {stdio: ['pipe', 'ignore', 'ignore'], env: {PATH: '/usr/bin:/bin'}, detached: true});
  // Neither keeps this script from ending: that end is what the shell waits for.
  watchdog.unref();
  watchdog.stdin.unref();
  const dismiss = () => {
    try {
      process.kill(-watchdog.pid, 'SIGKILL');
    } catch {
      // already gone
    }
  };
  return {service, dismiss};
}

// Ends a child's process group: SIGTERM, up to the grace for the child to
// end, then SIGKILL to what is left of the group.
async function endGroup(child, graceMs = GRACE_TENTHS * 100) {
  const signal = (name) => {
    try {
      process.kill(-child.pid, name);
    } catch {
      // the group is gone
    }
  };
  if (child.exitCode === null && child.signalCode === null) {
    const ended = new Promise((resolve) => child.once('exit', resolve));
    signal('SIGTERM');
    const timer = setTimeout(() => signal('SIGKILL'), graceMs);
    await ended;
    clearTimeout(timer);
  }
  signal('SIGKILL');  // what the service left in its group
}

function waitFor(check, limit = 20000) {
  const deadline = Date.now() + limit;
  return new Promise((resolve, reject) => {
    const poll = () => {
      if (check()) return resolve();
      if (Date.now() > deadline) return reject(new Error('timed out'));
      setTimeout(poll, 20);
    };
    poll();
  });
}

export async function start({workers = false, locale = 'zh-CN', shell = true, fakes = [], env = {}, dataFiles = null,
  timezoneId, seed = null, host: hostOptions = []} = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'tv-page-'));
  const data = join(dir, 'd');
  mkdirSync(join(dir, 'r'));
  const serviceArgs = ['--data-dir', data, '--resources', join(dir, 'r'), '--background'];
  if (!workers) serviceArgs.push('--no-workers');
  // Messages written into the data directory before the service starts
  // (page_seed's arguments after the directory).
  if (seed) execFileSync(join(BINARY_DIR, 'page_seed'), ['--data-dir', data, ...seed], {stdio: 'inherit'});
  // `dataFiles`: files of the data directory (name -> text) as the user or
  // an earlier run left them before the service starts, e.g. the managed
  // `.env`.
  if (dataFiles) {
    mkdirSync(data, {recursive: true, mode: 0o700});
    for (const [name, text] of Object.entries(dataFiles)) writeFileSync(join(data, name), text, {mode: 0o600});
  }
  const {service, dismiss} = watchedService(serviceArgs, {...process.env, ...env}, data);
  await waitFor(() => existsSync(join(data, 'control/owner.sock')));
  await new Promise((resolve) => setTimeout(resolve, 200));  // the socket listens once it exists

  // `host`: more page_host arguments, e.g. ['--agent-home', folder].
  const hostArgs = ['--data-dir', data, ...fakes.flatMap((name) => ['--fake', name]), ...hostOptions];
  const host = spawn(join(BINARY_DIR, 'page_host'), hostArgs, {stdio: ['pipe', 'pipe', 'inherit']});
  const replies = new Map();
  let nextId = 1;
  let port = null;
  let bridge = null;
  let addresses = {};
  let page = null;
  const windows = new Set();  // the page's other windows, which hear the events too
  const events = [];
  let holding = false;  // the service's own events are kept from the page
  let restarted = false;  // a service of `service('start')` runs, not a child of this one
  createInterface({input: host.stdout}).on('line', (line) => {
    const message = JSON.parse(line);
    if ('port' in message) ({port, bridge, fakes: addresses} = message);
    else if ('id' in message) replies.get(message.id)?.(message.reply);
    else if ('event' in message) {
      events.push(message);
      if (!holding) {
        for (const to of [page, ...windows]) {
          to?.evaluate(([e, p]) => window.__TOVU_SHELL__._emit(e, p), [message.event, message.payload]).catch(() => {});
        }
      }
    }
  });
  await waitFor(() => port !== null);
  const send = (message) => new Promise((resolve) => {
    const id = nextId++;
    replies.set(id, (reply) => { replies.delete(id); resolve(reply); });
    host.stdin.write(JSON.stringify({id, ...message}) + '\n');
  });
  const call = (cmd, args = {}) => send({cmd, args});

  const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  const browser = await chromium.launch({executablePath, args: BROWSER_ARGS});
  const context = await browser.newContext({locale, timezoneId, viewport: {width: 1100, height: 760}});
  const calls = [];  // what the page asked, in order
  let rewrite = null;  // (cmd, args, reply) -> the reply the page receives
  let instead = null;  // (cmd, args) -> a reply in place of the service's, or undefined
  let gate = null;     // while set, the page's snapshot reads wait for it
  await context.exposeBinding('__tovuCall', async (source, text) => {
    const {cmd, args} = JSON.parse(text);
    const made = {cmd, args, reply: null};
    Object.defineProperty(made, 'window', {value: source.page});  // which window asked
    calls.push(made);
    if (cmd === 'get_snapshot' && gate) await gate;
    // A fake's reply may be a promise (a reply held back by the test).
    const recorded = instead ? await instead(cmd, args) : undefined;
    if (recorded !== undefined) {
      made.reply = recorded;
      return JSON.stringify(recorded);
    }
    const reply = await call(cmd, args);
    made.reply = reply;
    return JSON.stringify(rewrite ? await rewrite(cmd, args, reply) : reply);
  });
  if (shell) await context.addInitScript(shellScript(bridge));
  page = await context.newPage();
  const url = `http://127.0.0.1:${port}/index.html`;

  return {
    page, url, call, calls, events, data,
    // The addresses of the loopback fakes asked for with `fakes`
    // ({chat: 'http://127.0.0.1:P/v1', speech: …}).
    fakes: addresses,
    // A request to one of them (page_host's loopback_fakes.h), e.g.
    // fake('chat', {answer: {completion: '…'}}) or fake('chat', {requests: true}).
    async fake(name, request) {
      const reply = await send({fake: name, ...request});
      if (!reply.ok) throw new Error(reply.error);
      return reply.value;
    },
    shellScript: shell ? shellScript(bridge) : '',
    // Another window of the page beside the first, on the same shell and
    // service (as a second window of the desktop client), hearing the
    // service's events as the first does; it goes with the browser.
    async window() {
      const other = await context.newPage();
      windows.add(other);
      other.once('close', () => windows.delete(other));
      await other.goto(url);
      await other.locator('.app-shell').waitFor();
      return other;
    },
    // Holds the page's snapshot reads until the returned function is called.
    holdSnapshots() {
      let release;
      gate = new Promise((resolve) => { release = resolve; });
      return () => { gate = null; release(); };
    },
    // While held, the service's own events do not reach the page (for tests
    // that count the page's refreshes).
    holdEvents(hold) { holding = hold; },
    // Changes the replies the page receives, for states the service here
    // cannot make; `calls` keeps the service's own replies. Null ends it.
    answerWith(fn) { rewrite = fn; },
    // Answers the page's calls that `fn` answers (not undefined) without
    // asking the service: for calls that would leave this machine. Null
    // ends it.
    answerInstead(fn) { instead = fn; },
    // The same for failures the service here cannot make: `fn` gives the
    // refusal, or nothing to let the call through.
    refuseWith(fn) { instead = fn ? (c, a) => fn(c, a) || undefined : null; },
    // Hands a page event to the page's listeners, as the shell does.
    emit(event, payload) {
      return page.evaluate(([e, p]) => window.__TOVU_SHELL__._emit(e, p), [event, payload]);
    },
    // Saves a settings patch on the revision of a fresh snapshot (the
    // service's workers may change the settings in between, and a service
    // still starting on a busy machine may refuse the read: tried again).
    async saveSettings(patch) {
      const deadline = Date.now() + 60000;
      for (;;) {
        const snapshot = await call('get_snapshot');
        let saved = snapshot;
        if (snapshot.ok) {
          saved = await call('update_settings', {patch, expected_revision: snapshot.value.settings_revision});
          if (saved.ok || !String(saved.error).startsWith('configuration_conflict')) return saved;
        }
        if (Date.now() > deadline) return saved;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    },
    // The page in `language` on a service whose setup is done: both are
    // saved first.
    async open(language = 'zh') {
      const saved = await this.saveSettings({output_language: language, onboarding_completed: true});
      if (!saved.ok) throw new Error(saved.error);
      await page.goto(url);
      // A new service waits for the page's theme, which the page then
      // saves as a settings change of its own: that save is done before a
      // test's first settings write is made on the revision it has.
      const deadline = Date.now() + 60000;
      for (;;) {
        const snapshot = await call('get_snapshot');
        if (snapshot.ok && !snapshot.value.configuration?.client_theme_pending) break;
        if (Date.now() > deadline) throw new Error('the page did not adopt its theme');
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    },
    // One coding-agent hook payload through the command-line tool, as an
    // agent client hands it over; gives the tool's output.
    agentHook(client, payload) {
      return execFileSync(join(BINARY_DIR, 'tovu'), ['--data-dir', data, 'hook', client],
        {input: JSON.stringify(payload)}).toString();
    },
    async cspViolations() { return page.evaluate(() => window.__cspViolations); },
    // `tovu service stop`, or `start` (again from the service's launch
    // record, with the workers as at first): the page's service goes away
    // and comes back as a user's would.
    service(action) {
      const args = ['--data-dir', data, 'service', action];
      if (action === 'start' && !workers) args.push('--no-workers');
      if (action === 'start') restarted = true;
      return JSON.parse(execFileSync(join(BINARY_DIR, 'tovu'), args).toString());
    },
    async stop() {
      await browser.close();
      host.stdin.end();
      await new Promise((resolve) => host.once('exit', resolve));
      await endGroup(service);
      dismiss();
      if (restarted) execFileSync(join(BINARY_DIR, 'tovu'), ['--data-dir', data, 'service', 'stop']);
      rmSync(dir, {recursive: true, force: true});
    },
  };
}

// One service and browser for a spec file: started before its tests, on the
// frame in Chinese (its timers on playwright's clock with `clock`), and stopped after them, when no content policy
// violation may have happened. The harness is `live.h`.
export function livePage(options = {}) {
  const live = {h: null};
  before(async () => {
    live.h = await start(options);
    if (options.clock) await live.h.page.clock.install();  // the page's timers on playwright's clock
    await live.h.open();
    await live.h.page.locator('.page-title h1', {hasText: '待播消息'}).waitFor();
  });
  after(async () => {
    if (!live.h) return;
    assert.deepEqual(await live.h.cspViolations(), []);
    await live.h.stop();
  });
  return live;
}

// Polls `check` (sync or async) until it holds, then asserts it.
export async function until(check, tries = 200) {
  for (let i = 0; i < tries && !(await check()); i += 1) await new Promise((resolve) => setTimeout(resolve, 25));
  assert.ok(await check());
}

// The page reads a snapshot again (as on a change event) and draws it.
export async function reread(h) {
  const from = h.calls.length;
  await h.emit('tovu:changed', {resource: 'runtime'});
  await until(() => h.calls.slice(from).some((c) => c.cmd === 'get_snapshot' && c.reply));
  await h.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
}

// The page's menu field (kit/menu.js) under `scope` (a locator or the
// page) by its label, worked as
// a user works it: `choose` opens its list and clicks the option of a value
// (or, with `{label}`, of a label), `options` opens it and reads its
// options ({value, label, disabled}) and closes it with Escape, `value`
// reads the chosen value.
export function menuField(scope, label) {
  const exact = new RegExp(`^${label.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);
  const page = typeof scope.page === 'function' ? scope.page() : scope;  // a locator, or the page itself
  const field = scope.locator('.menu-field').filter({has: page.locator('.field-label', {hasText: exact})});
  const trigger = field.locator('.menu-trigger');
  const list = field.locator('.menu-list');
  return {
    field, trigger, list,
    value: () => trigger.getAttribute('data-value'),
    async choose(value) {
      await trigger.click();
      const option = typeof value === 'object' ? list.getByRole('option', {name: value.label, exact: true})
        : list.locator(`[role="option"][data-row="${value}"]`);
      await option.click();
      await list.waitFor({state: 'detached'});
    },
    async options() {
      await trigger.click();
      await list.waitFor();
      const options = await list.getByRole('option').evaluateAll((all) => all.map((el) => ({value: el.dataset.row,
        label: el.innerText, disabled: el.getAttribute('aria-disabled') === 'true'})));
      await page.keyboard.press('Escape');
      await list.waitFor({state: 'detached'});
      return options;
    },
  };
}
