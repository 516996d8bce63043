// Checks every object of Kubernetes manifests against Kubernetes' own API models, as the
// official JavaScript client (@kubernetes/client-node) publishes them, generated from the
// API's published schema: a field that the object's kind does not have fails the check, and
// so does a value of the wrong type, at any depth.
//   node deploy/manifest-check/check.mjs NODE_MODULES MANIFEST...
// `make deploy-check` installs the pinned client into the build folder and runs this.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [modules, ...manifests] = process.argv.slice(2);
if (!modules || manifests.length === 0) {
  console.error('usage: node check-manifest.mjs NODE_MODULES MANIFEST...');
  process.exit(2);
}
const load = (path) => import(pathToFileURL(join(modules, path)).href);
const models = await load('@kubernetes/client-node/dist/gen/models/ObjectSerializer.js');
const yaml = await load('js-yaml/dist/js-yaml.mjs');

// "batch/v1" and "Job" name the model V1Job; "v1" and "ConfigMap", V1ConfigMap.
function modelOf(apiVersion, kind) {
  const version = String(apiVersion).split('/').pop();
  const name = version.charAt(0).toUpperCase() + version.slice(1) + kind;
  return models[name] ? name : null;
}

function typeName(value) {
  if (value === null) return 'null';
  return Array.isArray(value) ? 'array' : typeof value;
}

// Checks `value` against the model's type `type`; every problem goes to `problems`.
function check(value, type, path, problems) {
  const wrong = (expected) =>
    problems.push(`${path}: ${typeName(value)} where the API takes ${expected}`);
  if (value === null || type === 'any' || type === 'object') {
    return;
  }
  let inner = /^Array<(.+)>$/.exec(type);
  if (inner) {
    if (!Array.isArray(value)) return wrong(`a list (${type})`);
    value.forEach((item, i) => check(item, inner[1], `${path}[${i}]`, problems));
    return;
  }
  inner = /^\{ \[key: string\]: (.+); \}$/.exec(type);
  if (inner) {
    if (typeName(value) !== 'object') return wrong(`a map (${type})`);
    for (const [key, item] of Object.entries(value)) check(item, inner[1], `${path}.${key}`, problems);
    return;
  }
  switch (type) {
    case 'string':
    case 'Date':
      if (typeof value !== 'string') wrong('a string');
      return;
    case 'number':
      if (typeof value !== 'number') wrong('a number');
      return;
    case 'boolean':
      if (typeof value !== 'boolean') wrong('a boolean');
      return;
    case 'IntOrString':
      if (typeof value !== 'number' && typeof value !== 'string') wrong('a number or a string');
      return;
  }
  const model = models[type];
  if (!model || !model.getAttributeTypeMap) {
    problems.push(`${path}: the API models have no type ${type}`);
    return;
  }
  if (typeName(value) !== 'object') return wrong(`an object (${type})`);
  const fields = new Map(model.getAttributeTypeMap().map((field) => [field.baseName, field.type]));
  for (const [key, item] of Object.entries(value)) {
    if (!fields.has(key)) {
      problems.push(`${path}.${key}: unknown field: ${type} has no field "${key}"`);
      continue;
    }
    check(item, fields.get(key), `${path}.${key}`, problems);
  }
}

let failed = false;
let objects = 0;
for (const manifest of manifests) {
  let documents;
  try {
    documents = yaml.loadAll(readFileSync(manifest, 'utf8'));
  } catch (error) {
    console.error(`${manifest}: not YAML: ${error.message}`);
    failed = true;
    continue;
  }
  documents.forEach((object, index) => {
    if (object === null || object === undefined) return;
    ++objects;
    const where = `${manifest}: object ${index + 1}`;
    if (typeName(object) !== 'object' || !object.apiVersion || !object.kind) {
      console.error(`${where}: not a Kubernetes object (no apiVersion and kind)`);
      failed = true;
      return;
    }
    const model = modelOf(object.apiVersion, object.kind);
    const name = `${object.kind} ${object.metadata?.name ?? ''}`.trim();
    if (!model) {
      console.error(`${where} (${name}): no ${object.apiVersion} ${object.kind} in the API models`);
      failed = true;
      return;
    }
    const problems = [];
    check(object, model, object.kind, problems);
    for (const problem of problems) console.error(`${manifest}: ${name}: ${problem}`);
    failed = failed || problems.length > 0;
  });
}
const client = JSON.parse(readFileSync(join(modules, '@kubernetes/client-node/package.json'), 'utf8'));
console.log(`${failed ? 'failed' : 'passed'}: ${objects} objects of ${manifests.join(', ')} against ` +
            `the Kubernetes API models of @kubernetes/client-node ${client.version}`);
process.exit(failed ? 1 : 0);
