// The peer of bench/journeys.py: a Chrome DevTools Recorder recording replayed over and over by
// @puppeteer/replay (createRunner with its PuppeteerRunnerExtension) through puppeteer-core,
// on Debian's chromium headless, as a tester of that library would run N users: one browser,
// each user in an isolated browser context of its own (its own cookies, as a private window)
// with one page, running the journey again 1 s after each run ends, with its own row of the
// data file put into the recording's {{column}} placeholders before parse().
//   node peer.mjs RECORDING DATA.csv --users N --duration SECONDS [--delay SECONDS]
//                 [--chromium PATH]
// Standard output, one line each:
//   ready                                   the browser and every user's page are up
//   step USER RUN NUMBER ok|failed MS       a step's end (NUMBER from 1)
//   journey USER RUN ok MS                  a run that completed
//   journey USER RUN failed NUMBER REASON   a run that a step ended
//   done                                    every user stopped; the browser is closed
// No new run starts after SECONDS from ready; runs under way then finish.
import {readFileSync} from 'node:fs';
import {setTimeout as sleep} from 'node:timers/promises';
import {createRunner, parse, PuppeteerRunnerExtension} from '@puppeteer/replay';
import puppeteer from 'puppeteer-core';

function fail(message) {
  process.stderr.write(`peer: ${message}\n`);
  process.exit(2);
}

const positional = [];
const options = {users: '1', duration: '60', delay: '1', chromium: '/usr/bin/chromium'};
for (let i = 2; i < process.argv.length; ++i) {
  const arg = process.argv[i];
  if (arg.startsWith('--')) {
    const name = arg.slice(2);
    if (!(name in options) || i + 1 >= process.argv.length) fail(`unknown option or no value: ${arg}`);
    options[name] = process.argv[++i];
  } else {
    positional.push(arg);
  }
}
if (positional.length !== 2) fail('usage: peer.mjs RECORDING DATA.csv --users N --duration S');
const users = Number(options.users);
const duration = Number(options.duration);
const delay = Number(options.delay);
if (!(users >= 1 && users <= 64) || !(duration > 0) || !(delay >= 0)) fail('bad --users, --duration or --delay');

// The data file: a header, then one row per user; no quoted fields here (bench_shop writes none).
const rows = readFileSync(positional[1], 'utf8').split(/\r?\n/).filter(line => line.length);
const header = rows[0].split(',');
if (rows.length - 1 < users) fail(`${positional[1]} has ${rows.length - 1} rows for ${users} users`);
const recording = readFileSync(positional[0], 'utf8');

// A user's recording: each {{column}} replaced with the row's value, as JSON string text.
function flowFor(user) {
  const values = rows[user].split(',');
  const text = recording.replace(/\{\{(\w+)\}\}/g, (whole, name) => {
    const at = header.indexOf(name);
    return at < 0 ? whole : JSON.stringify(values[at] ?? '').slice(1, -1);
  });
  return parse(JSON.parse(text));
}

// The library's extension, with each step's end said on standard output.
class TimedExtension extends PuppeteerRunnerExtension {
  constructor(browser, page, user, run) {
    super(browser, page, {timeout: 10000});
    this.user = user;
    this.run = run;
    this.number = 0;
  }
  async runStep(step, flow) {
    this.number += 1;
    const start = performance.now();
    try {
      await super.runStep(step, flow);
    } catch (error) {
      console.log(`step ${this.user} ${this.run} ${this.number} failed ${Math.round(performance.now() - start)}`);
      throw error;
    }
    console.log(`step ${this.user} ${this.run} ${this.number} ok ${Math.round(performance.now() - start)}`);
  }
}

const browser = await puppeteer.launch({
  executablePath: options.chromium,
  headless: true,
  // As root the browser's sandbox cannot start.
  args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
});
const pages = [];
for (let user = 1; user <= users; ++user) {
  const context = await browser.createBrowserContext();
  pages.push(await context.newPage());
}
const flows = Array.from({length: users}, (_, i) => flowFor(i + 1));
console.log('ready');
const end = performance.now() + duration * 1000;

async function loop(user) {
  // Users start spread over the first delay, as a tester would, not in lock-step.
  await sleep((delay * 1000 * (user - 1)) / users);
  for (let run = 1; performance.now() < end; ++run) {
    const extension = new TimedExtension(browser, pages[user - 1], user, run);
    const runner = await createRunner(flows[user - 1], extension);
    const start = performance.now();
    try {
      const completed = await runner.run();
      if (completed) {
        console.log(`journey ${user} ${run} ok ${Math.round(performance.now() - start)}`);
      } else {
        console.log(`journey ${user} ${run} failed ${extension.number} aborted`);
      }
    } catch (error) {
      const reason = String(error?.message ?? error).split('\n')[0].replace(/\s+/g, ' ');
      console.log(`journey ${user} ${run} failed ${extension.number} ${reason}`);
    }
    await sleep(delay * 1000);
  }
}

await Promise.all(Array.from({length: users}, (_, i) => loop(i + 1)));
await browser.close();
console.log('done');
