#!/usr/bin/env node
// The test oracle: evaluates a .ksy description over a file with the reference Kaitai Struct
// compiler and its JavaScript runtime, and writes the tree as the same JSON that Orvel's
// export writes.
//
//   node reference_json.js DESC.ksy DATA OUT.json [--ksy-path DIR]
//
// The generated parser is compiled in debug mode, so each object keeps the start and end of
// its fields (_debug), relative to the stream the object reads. This script makes them
// absolute: a stream over the file's own buffer knows its offset in the file; a stream over
// processed bytes (xor, zlib, ...) is placed at the start of the field that holds it. Ids,
// order, types, if and repeat come from the description itself, walked beside the objects,
// since the generated properties are camelCase and carry no order. The walk is bounded:
// instances are evaluated one by one, and one that throws becomes an error node.
"use strict";

const fs = require("fs");
const path = require("path");
const yaml = require("js-yaml");
const compiler = require("kaitai-struct-compiler");
const KaitaiStream = require("kaitai-struct/KaitaiStream");

// The runtime's readBytesTerm moves one byte too far when the terminator is included (it
// advances past the included terminator, then again to consume it). Read as the other
// runtimes do: the terminator is read, kept when included, and left in the stream when not
// consumed.
const readBytesTerm = KaitaiStream.prototype.readBytesTerm;
KaitaiStream.prototype.readBytesTerm = function (terminator, include, consume, eosError) {
  const start = this.pos;
  const bytes = readBytesTerm.call(this, terminator, false, false, eosError);
  if (this.pos >= this.size) return bytes;  // no terminator before the end
  if (include) {
    this.pos = start;
    const withTerminator = this.mapUint8Array(bytes.length + 1);
    if (!consume) this.pos -= 1;
    return withTerminator;
  }
  if (consume) this.pos += 1;
  return bytes;
};

// The runtime reads bit fields of at most 32 bits (JavaScript's bit operations are 32-bit).
// Wider ones (b33 to b64) are read here in two parts: in big-endian bit order the high part
// comes first, in little-endian the low part. A value past 2^53 is a BigInt, kept exact.
for (const order of ["Be", "Le"]) {
  const read = KaitaiStream.prototype["readBitsInt" + order];
  KaitaiStream.prototype["readBitsInt" + order] = function (n) {
    if (n <= 32) return read.call(this, n);
    let high;
    let low;
    if (order === "Be") {
      high = read.call(this, n - 32);
      low = read.call(this, 32);
    } else {
      low = read.call(this, 32);
      high = read.call(this, n - 32);
    }
    const value = (BigInt(high) << 32n) | BigInt(low);
    return value <= BigInt(Number.MAX_SAFE_INTEGER) ? Number(value) : value;
  };
}

const kMaxDepth = 64;
const kMaxNodes = 500000;

function lowerCamel(id) {
  return id.replace(/_([a-z0-9])/g, (m, c) => c.toUpperCase());
}
function upperCamel(id) {
  const s = lowerCamel(id);
  return s.charAt(0).toUpperCase() + s.slice(1);
}

function usage() {
  process.stderr.write("usage: reference_json.js DESC.ksy DATA OUT.json [--ksy-path DIR]\n");
  process.exit(2);
}

const args = process.argv.slice(2);
let ksyPath = "";
const positional = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === "--ksy-path") ksyPath = args[++i] || usage();
  else positional.push(args[i]);
}
if (positional.length !== 3) usage();
const [descPath, dataPath, outPath] = positional;

// ---- Loading the description and its imports ---------------------------------------------

const descriptions = {};  // meta/id -> parsed description (the root and every import)

function readKsy(file) {
  const spec = yaml.load(fs.readFileSync(file, "utf8"));
  if (spec && spec.meta && spec.meta.id) descriptions[spec.meta.id] = spec;
  return spec;
}

// Absolute imports ("/common/x"): from --ksy-path, else from the nearest folder above the
// description that holds them.
function findAbsolute(name) {
  if (ksyPath) return path.join(ksyPath, name + ".ksy");
  let dir = path.dirname(path.resolve(descPath));
  for (;;) {
    const candidate = path.join(dir, name + ".ksy");
    if (fs.existsSync(candidate)) return candidate;
    const up = path.dirname(dir);
    if (up === dir) return candidate;
    dir = up;
  }
}

const importer = {
  importYaml(name, mode) {
    // Relative names come already joined to the importing file's folder, relative to the
    // top description's folder.
    const file = mode === "abs" ? findAbsolute(name) : path.join(path.dirname(descPath), name + ".ksy");
    try {
      return Promise.resolve(readKsy(file));
    } catch (e) {
      return Promise.reject(e);
    }
  },
};

// Runs the generated CommonJS modules from memory, each requiring the runtime or another.
function moduleLoader(files) {
  const cache = {};
  function load(name) {
    if (name === "kaitai-struct/KaitaiStream") return KaitaiStream;
    const base = name.replace(/^\.\//, "");
    if (cache[base]) return cache[base].exports;
    const source = files[base + ".js"];
    if (source === undefined) throw new Error("generated module " + base + " missing");
    const module = { exports: {} };
    cache[base] = module;
    new Function("exports", "require", "module", "define", source)(module.exports, load, module, undefined);
    return module.exports;
  }
  return load;
}

// ---- The description's types, scopes and enums -------------------------------------------

// A scope is the chain of type specs from a description's top to the current type.
function resolveType(scope, name) {
  const parts = name.split("::");
  for (let i = scope.length - 1; i >= 0; --i) {
    let spec = scope[i].types && scope[i].types[parts[0]];
    if (!spec) continue;
    const chain = scope.slice(0, i + 1).concat([spec]);
    let ok = true;
    for (const part of parts.slice(1)) {
      spec = spec.types && spec.types[part];
      if (!spec) { ok = false; break; }
      chain.push(spec);
    }
    if (ok) return chain;
  }
  let top = descriptions[parts[0]];
  if (!top) return null;
  const chain = [top];
  for (const part of parts.slice(1)) {
    top = top.types && top.types[part];
    if (!top) return null;
    chain.push(top);
  }
  return chain;
}

function resolveEnum(scope, name) {
  const parts = name.split("::");
  const last = parts.pop();
  if (parts.length === 0) {
    for (let i = scope.length - 1; i >= 0; --i) {
      if (scope[i].enums && scope[i].enums[last]) return scope[i].enums[last];
    }
    return null;
  }
  const chain = resolveType(scope, parts.join("::"));
  const spec = chain && chain[chain.length - 1];
  return (spec && spec.enums && spec.enums[last]) || null;
}

function enumLabel(enumSpec, value) {
  if (!enumSpec) return undefined;
  for (const key of Object.keys(enumSpec)) {
    let number;
    try { number = BigInt(key); } catch (e) { continue; }
    if (number === BigInt(value)) {
      const entry = enumSpec[key];
      return typeof entry === "object" && entry !== null ? String(entry.id) : String(entry);
    }
  }
  return undefined;
}

// The scope of the type whose generated class is className (value instances name no type).
function findTypeByClass(className) {
  let found = null;
  function visit(chain, depth) {
    const spec = chain[chain.length - 1];
    for (const name of Object.keys(spec.types || {})) {
      if (found || depth > kMaxDepth) return;
      const next = chain.concat([spec.types[name]]);
      if (upperCamel(name) === className) found = { name, chain: next };
      else visit(next, depth + 1);
    }
  }
  for (const id of Object.keys(descriptions)) {
    if (!found && upperCamel(id) === className) found = { name: id, chain: [descriptions[id]] };
    if (!found) visit([descriptions[id]], 0);
  }
  return found;
}

// meta/endian of the innermost type that sets it ("le", "be", or a switch decided per object).
function defaultEndian(scope, obj) {
  for (let i = scope.length - 1; i >= 0; --i) {
    const meta = scope[i].meta;
    if (meta && meta.endian !== undefined) {
      if (typeof meta.endian === "string") return meta.endian;
      return obj && obj._is_le === false ? "be" : "le";
    }
  }
  return "";
}

function typeName(written, scope, obj) {
  if (written === undefined) return "bytes";
  const m = /^([usf])([1248])$/.exec(written);
  if (m && !(m[1] !== "f" && m[2] === "1")) return written + defaultEndian(scope, obj);
  return written.replace(/\(.*\)$/, "");
}

const kPrimitive = /^([us][1248](le|be)?|f[48](le|be)?|b\d+(le|be)?|strz?|bytes)$/;

// Follows a simple path (a.b, _parent.x, _root.y[2]) from obj; undefined when it is more.
function followPath(expr, obj) {
  let at = obj;
  for (const token of String(expr).trim().split(".")) {
    const m = /^([a-z_][a-z0-9_]*)(?:\[(\d+)\])?$/.exec(token);
    if (!m || at === null || at === undefined) return undefined;
    if (m[1] === "_root") at = at._root;
    else if (m[1] === "_parent") at = at._parent;
    else if (m[1] === "_io") at = at._io;
    else at = at[lowerCamel(m[1])];
    if (m[2] !== undefined) at = at ? at[Number(m[2])] : undefined;
  }
  return at;
}

// The case a switch chose, by evaluating a switch-on that is a simple path.
function switchByValue(typeSpec, owner, scope) {
  const on = followPath(typeSpec["switch-on"], owner);
  if (on === undefined) return undefined;
  let fallback;
  for (const [key, type] of Object.entries(typeSpec.cases || {})) {
    if (key === "_") { fallback = String(type); continue; }
    let match = false;
    if (key === "true" || key === "false") match = on === (key === "true");
    else if (/^".*"$|^'.*'$/.test(key)) match = on === key.slice(1, -1);
    else if (key.includes("::")) {
      const cut = key.lastIndexOf("::");
      const e = resolveEnum(scope, key.slice(0, cut));
      if (e) for (const [n, v] of Object.entries(e)) {
        const label = typeof v === "object" && v !== null ? v.id : v;
        if (String(label) === key.slice(cut + 2)) match = BigInt(n) === BigInt(on);
      }
    } else {
      try { match = BigInt(key) === BigInt(on); } catch (e) { match = false; }
    }
    if (match) return String(type);
  }
  return fallback;
}

// The type a switch chose, recognised from the value it produced.
function switchCase(typeSpec, value) {
  const cases = Object.values(typeSpec.cases || {}).map(String);
  if (value !== null && typeof value === "object" && !(value instanceof Uint8Array) && value.constructor) {
    for (const c of cases) {
      const bare = c.replace(/\(.*\)$/, "");
      if (upperCamel(bare.split("::").pop()) === value.constructor.name) return c;
    }
  }
  for (const c of cases) {
    if (!kPrimitive.test(c)) continue;
    if (value instanceof Uint8Array ? c === "bytes" : typeof value === "string" ? /^strz?$/.test(c) : /^[usfb]/.test(c)) return c;
  }
  return value instanceof Uint8Array ? undefined : cases[0];
}

// ---- Walking the objects ------------------------------------------------------------------

let rootBuffer = null;
const objectBase = new WeakMap();  // object -> where its stream stands in the file
let nodeCount = 0;

function hex(bytes) {
  let s = "";
  for (const b of bytes) s += (b < 16 ? "0" : "") + b.toString(16).toUpperCase();
  return s;
}

// Where an object's stream starts in the file: exact for a stream over the file's buffer
// (read through _buffer: the runtime's buffer getter trims, so copies, a sub-stream's buffer),
// else (processed bytes) the start of the field that holds the object.
function streamBase(obj, fallback) {
  return obj && obj._io && obj._io._buffer === rootBuffer ? obj._io.byteOffset : fallback;
}

function position(entry, base) {
  if (!entry || entry.start === undefined) return null;
  const io = entry.ioOffset;
  // An entry over another stream of the file (instances with io:) carries that stream's offset.
  const start = (io !== undefined && base.inFile ? io : base.offset) + entry.start;
  const end = entry.end === undefined ? undefined : start + (entry.end - entry.start);
  return { offset: start, size: end === undefined ? undefined : end - start };
}

// Exact 64-bit integers: the runtime returns Numbers, so wide ones are read again from the file.
function exactInteger(type, value, pos) {
  const m = /^([us])8(le|be)$/.exec(type);
  if (!m || Number.isSafeInteger(value) || !pos || !rootBuffer) return value;
  const view = new DataView(rootBuffer, pos.offset, 8);
  const le = m[2] === "le";
  return m[1] === "u" ? view.getBigUint64(0, le) : view.getBigInt64(0, le);
}

function leaf(node, type, value, attr, scope, pos) {
  if (value instanceof Uint8Array) node.value = hex(value);
  else if (typeof value === "number" && /^f[48]/.test(type)) node.value = value;
  else if (typeof value === "number" || typeof value === "bigint") node.value = exactInteger(type, value, pos);
  else node.value = value;
  const enumName = attr.enum || enumOfSibling(attr, scope);
  if (enumName && (typeof value === "number" || typeof value === "bigint")) {
    const label = enumLabel(resolveEnum(scope, enumName), value);
    if (label !== undefined) node.enum = label;
  }
  return node;
}

// A value instance that names a field of its own type ("value: kind") keeps that field's enum.
function enumOfSibling(attr, scope) {
  if (typeof attr.value !== "string" || !/^[a-z][a-z0-9_]*$/.test(attr.value.trim())) return undefined;
  const spec = scope[scope.length - 1];
  const id = attr.value.trim();
  const field = (spec.seq || []).find((a) => a.id === id) || (spec.instances || {})[id];
  return field && field !== attr ? field.enum || enumOfSibling(field, scope) : undefined;
}

function valueTypeName(value) {
  if (typeof value === "boolean") return "bool";
  if (typeof value === "number") return Number.isInteger(value) ? "int" : "float";
  if (typeof value === "bigint") return "int";
  if (typeof value === "string") return "str";
  if (value instanceof Uint8Array) return "bytes";
  return "";
}

// One node for a value of attr: a leaf, an object or (per element) an array item.
function makeNode(name, value, attr, scope, pos, base, depth, isValueInstance, owner) {
  if (++nodeCount > kMaxNodes) return { name, error: "node bound reached" };
  const node = { name };
  if (pos && !isValueInstance) {
    node.offset = pos.offset;
    if (pos.size !== undefined) node.size = pos.size;
  }
  let written = attr.type;
  if (written !== null && typeof written === "object") {
    let chosen;
    try { chosen = switchByValue(written, owner, scope); } catch (e) { chosen = undefined; }
    written = chosen !== undefined ? chosen : switchCase(written, value);
  }
  if (value !== null && typeof value === "object" && !(value instanceof Uint8Array) && value._io) {
    let bare = String(written || "").replace(/\(.*\)$/, "");
    let chain = bare ? resolveType(scope, bare) : null;
    if (!bare) {
      const found = findTypeByClass(value.constructor.name);
      if (found) ({ name: bare, chain } = found);
    }
    node.type = bare;
    if (!chain) {
      node.error = "type " + bare + " not found in the description";
      return node;
    }
    node.fields = walkObject(value, chain, { offset: streamBase(value, pos ? pos.offset : base.offset), inFile: value._io._buffer === rootBuffer }, depth + 1);
    return node;
  }
  if (Array.isArray(value)) {
    // A value instance that is an array (of an array of the tree, or a literal).
    const items = value.map((v, i) => makeNode("[" + i + "]", v, attr, scope, null, base, depth, true, owner));
    node.type = (items.length ? items[0].type : "") + "[]";
    node.items = items;
    return node;
  }
  if (isValueInstance && !written) node.type = valueTypeName(value);
  else node.type = typeName(written, scope, owner);
  return leaf(node, node.type, value, attr, scope, pos);
}

function attrNode(id, obj, attr, scope, base, depth, debugKey, isInstance) {
  const prop = lowerCamel(id);
  let value;
  try {
    value = obj[prop];
  } catch (e) {
    return { name: id, error: String(e && e.message ? e.message : e) };
  }
  const entry = obj._debug ? obj._debug[debugKey] : undefined;
  if (entry && entry.validationError) {
    const pos = position(entry, base);
    return { name: id, offset: pos.offset, size: pos.size, error: String(entry.validationError.message) };
  }
  if (value === undefined) {
    if (entry && entry.start !== undefined && entry.end === undefined) {
      const pos = position(entry, base);
      return { name: id, offset: pos.offset, error: "could not be read" };
    }
    return null;  // if: false
  }
  const isValueInstance = isInstance && attr.value !== undefined;
  if (isInstance && attr.io) {
    // The stream of another object: placed where that object's stream stands.
    const target = followPath(String(attr.io).replace(/\._io$/, ""), obj);
    if (target && target._io) {
      base = objectBase.get(target) || { offset: streamBase(target, base.offset), inFile: target._io._buffer === rootBuffer };
    }
  }
  const pos = isValueInstance ? null : position(entry, base);
  if (attr.repeat && Array.isArray(value)) {
    const elements = entry && entry.arr ? entry.arr : [];
    const node = { name: id };
    if (pos) {
      node.offset = pos.offset;
      if (pos.size !== undefined) node.size = pos.size;
    }
    const items = value.map((v, i) => {
      const ep = isValueInstance ? null : position(elements[i], base);
      return makeNode("[" + i + "]", v, attr, scope, ep, base, depth, isValueInstance, obj);
    });
    node.type = (items.length ? items[0].type : typeName(typeof attr.type === "string" ? attr.type : undefined, scope, obj)) + "[]";
    // The element that could not be read has a start and no end, and no value in the array.
    const failed = elements[value.length];
    if (!isValueInstance && failed && failed.start !== undefined && failed.end === undefined) {
      items.push({ name: "[" + value.length + "]", offset: position(failed, base).offset, error: "could not be read" });
    }
    node.items = items;
    return node;
  }
  return makeNode(id, value, attr, scope, pos, base, depth, isValueInstance, obj);
}

function walkObject(obj, scope, base, depth) {
  const spec = scope[scope.length - 1];
  objectBase.set(obj, base);
  if (depth > kMaxDepth) return [{ name: "", error: "depth bound reached" }];
  const fields = [];
  let failed = false;
  for (const attr of spec.seq || []) {
    if (failed) break;
    if (!attr.id) continue;
    const node = attrNode(attr.id, obj, attr, scope, base, depth, lowerCamel(attr.id), false);
    if (!node) continue;
    fields.push(node);
    if (node.error && !node.fields) failed = true;  // the fields after it were never read
  }
  for (const id of Object.keys(spec.instances || {})) {
    const attr = spec.instances[id];
    const node = attrNode(id, obj, attr, scope, base, depth, "_m_" + lowerCamel(id), true);
    if (node) fields.push(node);
  }
  return fields;
}

// ---- JSON with exact integers -------------------------------------------------------------

function toJson(value, indent) {
  const pad = "  ".repeat(indent);
  if (typeof value === "bigint") return value.toString();
  if (typeof value === "number") {
    if (Number.isNaN(value)) return '"NaN"';
    if (!Number.isFinite(value)) return value > 0 ? '"Infinity"' : '"-Infinity"';
    return Object.is(value, -0) ? "-0.0" : String(value);
  }
  if (typeof value === "string" || typeof value === "boolean" || value === null) return JSON.stringify(value);
  if (Array.isArray(value)) {
    if (value.length === 0) return "[]";
    return "[\n" + value.map((v) => pad + "  " + toJson(v, indent + 1)).join(",\n") + "\n" + pad + "]";
  }
  const keys = Object.keys(value);
  return "{\n" + keys.map((k) => pad + "  " + JSON.stringify(k) + ": " + toJson(value[k], indent + 1)).join(",\n") + "\n" + pad + "}";
}

function write(tree) {
  fs.writeFileSync(outPath, toJson(tree, 0) + "\n");
}

async function main() {
  let spec;
  try {
    spec = readKsy(descPath);
  } catch (e) {
    const mark = e.mark ? (e.mark.line + 1) + ":" + (e.mark.column + 1) : "0:0";
    write({ error: descPath + ":" + mark + ": " + (e.reason || e.message) });
    return 1;
  }
  let files;
  try {
    files = await compiler.compile("javascript", spec, importer, true);
  } catch (e) {
    write({ error: descPath + ":0:0: " + String(e && e.message ? e.message : e) });
    return 1;
  }
  const id = spec.meta.id;
  const Main = moduleLoader(files)(upperCamel(id))[upperCamel(id)];
  const bytes = fs.readFileSync(dataPath);
  rootBuffer = new Uint8Array(bytes).buffer;  // a buffer of exactly the file
  const root = new Main(new KaitaiStream(rootBuffer));
  let readError = null;
  try {
    root._read();
  } catch (e) {
    readError = e;
  }
  const tree = { name: id, offset: 0, size: root._io.pos, type: id };
  tree.fields = walkObject(root, [spec], { offset: 0, inFile: true }, 0);
  if (readError) process.stderr.write("reference_json: reading stopped: " + (readError.message || readError) + "\n");
  write(tree);
  return 0;
}

main().then((code) => process.exit(code), (e) => {
  process.stderr.write("reference_json: " + (e && e.stack ? e.stack : e) + "\n");
  process.exit(1);
});
