// Checks every object of Kubernetes manifests as the API server would take it, against
// Kubernetes' own API models as the official JavaScript client (@kubernetes/client-node)
// publishes them, generated from the API's published schema:
// - apiVersion and kind: a pair the API has (rules.mjs lists the kinds the check knows);
// - fields: a field that the object's kind does not have fails, at any depth;
// - types: a value of the wrong type fails; an integer field (format int32 or int64 in the
//   models' attributeTypeMap) takes no fraction;
// - required fields: those the schema requires, read from the models' type declarations
//   (`'name': string` against `'name'?: string`, the attributeTypeMap does not say);
// - and what the schema does not hold, kept in rules.mjs as a small table for the kinds
//   VanTrel uses (Job and its pod template, PersistentVolumeClaim, ConfigMap): enumerations,
//   quantities (a number or 500m, 2Gi), lower bounds, names, and the checks that join fields
//   (a Job's restartPolicy, an Indexed Job's completions, podFailurePolicy).
// With --restricted, every pod (a Job's template too) is also held to what the Pod Security
// level `restricted` asks and VanTrel's pods rely on (rules.mjs's RESTRICTED_RULES).
//   node deploy/manifest-check/check.mjs NODE_MODULES [--restricted] MANIFEST...
// Exit 0: every object passed; 1: a problem, each on standard error; 2: a manifest could not
// be read, or the check cannot run. deploy/check-manifest installs the pinned client and runs
// this.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  ENUMS, KINDS, MINIMUMS, MODEL_RULES, QUANTITIES, RESTRICTED_RULES, objectRules, quantity,
} from './rules.mjs';

const [modules, ...rest] = process.argv.slice(2);
// --restricted: every pod also as rules.mjs's RESTRICTED_RULES take it.
const restricted = rest[0] === '--restricted';
const manifests = restricted ? rest.slice(1) : rest;
if (!modules || manifests.length === 0) {
  console.error('usage: node check.mjs NODE_MODULES [--restricted] MANIFEST...');
  process.exit(2);
}
const modelsDir = join(modules, '@kubernetes/client-node/dist/gen/models');
const yaml = await import(pathToFileURL(join(modules, 'js-yaml/dist/js-yaml.mjs')).href);

// The models a kind's objects can hold, each loaded once (a model's file imports no other):
// loading them all would take most of the check's time.
const models = Object.create(null);
async function loadModels(name) {
  if (name in models) return;
  models[name] = null;
  try {
    const module = await import(pathToFileURL(join(modelsDir, `${name}.js`)).href);
    models[name] = module[name] ?? null;
  } catch {
    return; // no such model: said where a value needs it
  }
  for (const field of models[name]?.getAttributeTypeMap?.() ?? []) {
    for (const [type] of field.type.matchAll(/\b[A-Z][A-Za-z0-9]+\b/g)) {
      if (type !== 'Array' && type !== 'Date' && type !== 'IntOrString') await loadModels(type);
    }
  }
}

// The fields the schema requires of a model: those its declaration does not mark optional.
const requiredCache = new Map();
function requiredOf(model) {
  if (!requiredCache.has(model)) {
    let text = '';
    try {
      text = readFileSync(join(modelsDir, `${model}.d.ts`), 'utf8');
    } catch {
      // no declaration: nothing known to be required
    }
    requiredCache.set(model, [...text.matchAll(/^ {4}'([^']+)': /gm)].map((match) => match[1]));
  }
  return requiredCache.get(model);
}
if (!requiredOf('V1Container').includes('name') || !requiredOf('V1PodSpec').includes('containers')) {
  console.error('check-manifest: the models\' declarations no longer say which fields are ' +
                'required; the check cannot run with this version of the client');
  process.exit(2);
}

function typeName(value) {
  if (value === null) return 'null';
  return Array.isArray(value) ? 'array' : typeof value;
}

function describe(value) {
  return typeof value === 'string' ? JSON.stringify(value) : String(value);
}

const ranges = { int32: [-(2 ** 31), 2 ** 31 - 1], int64: [Number.MIN_SAFE_INTEGER, Number.MAX_SAFE_INTEGER] };

// Checks `value` against the model's type `type` (and `format`); `field` is the model's field
// ("V1JobSpec.parallelism") the value is, or is an item of. Every problem goes to `problem`.
function check(value, type, format, field, path, problem) {
  const wrong = (expected) => problem(path, `${typeName(value)} where the API takes ${expected}`);
  if (value === null || type === 'any' || type === 'object') {
    return;
  }
  let inner = /^Array<(.+)>$/.exec(type);
  if (inner) {
    if (!Array.isArray(value)) return wrong(`a list (${type})`);
    value.forEach((item, i) => check(item, inner[1], format, field, `${path}[${i}]`, problem));
    return;
  }
  inner = /^\{ \[key: string\]: (.+); \}$/.exec(type);
  if (inner) {
    if (typeName(value) !== 'object') return wrong(`a map (${type})`);
    for (const [key, item] of Object.entries(value)) {
      check(item, inner[1], format, field, `${path}.${key}`, problem);
    }
    return;
  }
  if (QUANTITIES.has(field)) {
    const amount = quantity(value);
    if (amount === null) {
      problem(path, `${describe(value)} is not a quantity (a number, or such as 500m, 1.5, 2Gi)`);
    } else if (amount < 0) {
      problem(path, `${describe(value)} is negative`);
    }
    return;
  }
  switch (type) {
    case 'string':
    case 'Date':
      if (typeof value !== 'string') return wrong('a string');
      return checkEnum(value, field, path, problem);
    case 'number':
      if (typeof value !== 'number') return wrong('a number');
      return checkInteger(value, format, field, path, problem);
    case 'boolean':
      if (typeof value !== 'boolean') wrong('a boolean');
      return;
    case 'IntOrString':
      if (typeof value === 'string') return;
      if (typeof value !== 'number') return wrong('a number or a string');
      return checkInteger(value, 'int32', field, path, problem);
  }
  const model = models[type];
  if (!model?.getAttributeTypeMap) {
    problem(path, `the API models have no type ${type}`);
    return;
  }
  if (typeName(value) !== 'object') return wrong(`an object (${type})`);
  const fields = new Map(model.getAttributeTypeMap().map((f) => [f.baseName, f]));
  for (const [key, item] of Object.entries(value)) {
    if (!fields.has(key)) {
      problem(`${path}.${key}`, `unknown field: ${type} has no field "${key}"`);
      continue;
    }
    const { type: itemType, format: itemFormat } = fields.get(key);
    check(item, itemType, itemFormat, `${type}.${key}`, `${path}.${key}`, problem);
  }
  for (const key of requiredOf(type)) {
    const item = value[key];
    if (item === undefined || item === null || item === '' || (Array.isArray(item) && item.length === 0)) {
      problem(`${path}.${key}`, `required: ${type} needs "${key}"`);
    }
  }
  MODEL_RULES[type]?.(value, path, problem);
  if (restricted) RESTRICTED_RULES[type]?.(value, path, problem);
}

function checkEnum(value, field, path, problem) {
  const allowed = ENUMS[field];
  if (allowed && !allowed.some((item) => (item instanceof RegExp ? item.test(value) : item === value))) {
    const names = allowed.map((item) => (item instanceof RegExp ? item.source : item || '""'));
    problem(path, `${describe(value)} is not one of ${names.join(', ')}`);
  }
}

function checkInteger(value, format, field, path, problem) {
  const range = ranges[format];
  if (!range) return;
  if (!Number.isInteger(value)) {
    problem(path, `${value} where the API takes an integer (${format})`);
  } else if (value < range[0] || value > range[1]) {
    problem(path, `${value} is out of the range of an ${format}`);
  } else if (field in MINIMUMS && value < MINIMUMS[field]) {
    problem(path, `${value} is less than ${MINIMUMS[field]}, the least the API takes`);
  }
}

// The model of an apiVersion and kind, loaded: "batch/v1" and "Job" name V1Job.
async function modelOf(apiVersion, kind) {
  if (!Object.hasOwn(KINDS, apiVersion) || !KINDS[apiVersion].includes(kind)) return null;
  const version = apiVersion.split('/').pop();
  const name = version.charAt(0).toUpperCase() + version.slice(1) + kind;
  await loadModels(name);
  return models[name] ? name : null;
}

function unknownKind(apiVersion, kind) {
  const elsewhere = Object.keys(KINDS).filter((version) => KINDS[version].includes(kind));
  if (elsewhere.length > 0) return `${apiVersion} has no kind ${kind} (${kind} is ${elsewhere.join(', ')})`;
  return `no kind ${kind} in ${apiVersion} among the kinds this check knows`;
}

const readErrors = { ENOENT: 'no such file', EACCES: 'permission denied', EISDIR: 'it is a folder' };

let unreadable = false;
let failed = false;
let objects = 0;
for (const manifest of manifests) {
  let text;
  try {
    text = readFileSync(manifest, 'utf8');
  } catch (error) {
    console.error(`cannot read ${manifest}: ${readErrors[error.code] ?? error.message}`);
    unreadable = true;
    continue;
  }
  let documents;
  try {
    documents = yaml.loadAll(text);
  } catch (error) {
    console.error(`${manifest}: not YAML: ${error.message}`);
    failed = true;
    continue;
  }
  let inFile = 0;
  for (const [index, object] of documents.entries()) {
    if (object === null || object === undefined) continue;
    ++objects;
    ++inFile;
    const where = `${manifest}: object ${index + 1}`;
    if (typeName(object) !== 'object' || !object.apiVersion || !object.kind) {
      console.error(`${where}: not a Kubernetes object (no apiVersion and kind)`);
      failed = true;
      continue;
    }
    const name = `${object.kind} ${object.metadata?.name ?? ''}`.trim();
    const model = await modelOf(String(object.apiVersion), String(object.kind));
    if (!model) {
      console.error(`${where} (${name}): ${unknownKind(object.apiVersion, object.kind)}`);
      failed = true;
      continue;
    }
    const problem = (path, text) => {
      console.error(`${manifest}: ${name}: ${path}: ${text}`);
      failed = true;
    };
    check(object, model, '', '', object.kind, problem);
    objectRules(object, object.kind, problem);
  }
  if (inFile === 0) {
    console.error(`${manifest}: no Kubernetes object in it`);
    failed = true;
  }
}
const client = JSON.parse(readFileSync(join(modules, '@kubernetes/client-node/package.json'), 'utf8'));
console.log(`${failed || unreadable ? 'failed' : 'passed'}: ${objects} objects of ${manifests.join(', ')} ` +
            `against the Kubernetes API models of @kubernetes/client-node ${client.version}`);
process.exit(unreadable ? 2 : failed ? 1 : 0);
