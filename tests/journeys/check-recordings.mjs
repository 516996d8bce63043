// Checks recordings as Chrome DevTools Recorder's own library reads them: each file is given to
// parse() of @puppeteer/replay (pinned in this folder's lock file), which throws where a
// recording is not a user flow it takes (a step's required field missing or of the wrong type,
// an unknown step type, a timeout out of its range).
//   node tests/journeys/check-recordings.mjs NODE_MODULES RECORDING...
// Exit 0: every recording passed; 1: some did not, each named on standard error with the
// library's reason; 2: a file could not be read, or the check cannot run.
// tests/journeys/check-recordings installs the library and runs this.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [modules, ...files] = process.argv.slice(2);
if (!modules || files.length === 0) {
  console.error('usage: node check-recordings.mjs NODE_MODULES RECORDING...');
  process.exit(2);
}
const { parse } = await import(
  pathToFileURL(join(modules, '@puppeteer/replay/lib/main.js')).href);

let status = 0;
for (const file of files) {
  let text;
  try {
    text = readFileSync(file, 'utf8');
  } catch (error) {
    console.error(`${file}: cannot read: ${error.message}`);
    process.exit(2);
  }
  try {
    const flow = parse(JSON.parse(text));
    console.log(`${file}: passed (${flow.steps.length} steps)`);
  } catch (error) {
    console.error(`${file}: ${error.message}`);
    status = 1;
  }
}
process.exit(status);
