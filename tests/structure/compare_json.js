#!/usr/bin/env node
// Compares Orvel's JSON tree with the reference's, node by node in order: names, offsets,
// sizes, types, values, enum labels and the shape (fields, items, error). Prints the first
// differences with their path and exits 1 when there is any.
//
//   node compare_json.js ORVEL.json REFERENCE.json
//
// Integers are compared exactly (the JSON is read here with integers kept as BigInt); f4
// values are compared after rounding both to single precision. Error nodes match any error
// node: the texts of the two tools differ. A value instance has no bytes, so its type (which
// the reference can only guess from the value) is not compared, nor are the offset and size of a
// bit field (the reference records the stream's byte position around the read, not the bits).
"use strict";

const fs = require("fs");

const kShown = 20;

// A JSON reader that keeps integers exact.
function parseJson(text, file) {
  let i = 0;
  const fail = (what) => {
    throw new Error(file + ": " + what + " at offset " + i);
  };
  const space = () => {
    while (i < text.length && " \t\r\n".includes(text[i])) ++i;
  };
  function value() {
    space();
    const c = text[i];
    if (c === "{") {
      ++i;
      const obj = {};
      space();
      if (text[i] === "}") { ++i; return obj; }
      for (;;) {
        space();
        if (text[i] !== '"') fail("expected a key");
        const key = string();
        space();
        if (text[i++] !== ":") fail("expected ':'");
        obj[key] = value();
        space();
        if (text[i] === ",") { ++i; continue; }
        if (text[i] === "}") { ++i; return obj; }
        fail("expected ',' or '}'");
      }
    }
    if (c === "[") {
      ++i;
      const arr = [];
      space();
      if (text[i] === "]") { ++i; return arr; }
      for (;;) {
        arr.push(value());
        space();
        if (text[i] === ",") { ++i; continue; }
        if (text[i] === "]") { ++i; return arr; }
        fail("expected ',' or ']'");
      }
    }
    if (c === '"') return string();
    for (const [word, v] of [["true", true], ["false", false], ["null", null]]) {
      if (text.startsWith(word, i)) { i += word.length; return v; }
    }
    const m = /^-?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?/.exec(text.slice(i, i + 64));
    if (!m) fail("unexpected character");
    i += m[0].length;
    return m[2] || m[3] ? Number(m[0]) : BigInt(m[0]);
  }
  function string() {
    const start = i;
    ++i;
    while (i < text.length && text[i] !== '"') i += text[i] === "\\" ? 2 : 1;
    if (i >= text.length) fail("unterminated string");
    ++i;
    return JSON.parse(text.slice(start, i));
  }
  const v = value();
  space();
  if (i !== text.length) fail("text after the JSON");
  return v;
}

function load(file) {
  return parseJson(fs.readFileSync(file, "utf8"), file);
}

function kind(node) {
  for (const k of ["fields", "items", "error", "value"]) if (k in node) return k;
  return "nothing";
}

function show(v) {
  if (v === undefined) return "(none)";
  if (typeof v === "bigint") return v.toString();
  return JSON.stringify(v);
}

function sameValue(a, b, type) {
  const float = /^f[48]/.test(type || "");
  const asNumber = (v) => (typeof v === "bigint" ? Number(v) : v);
  if (typeof a === "bigint" && typeof b === "bigint") return a === b;
  if ((typeof a === "number" || typeof a === "bigint") && (typeof b === "number" || typeof b === "bigint")) {
    if (!float && (typeof a === "bigint" || typeof b === "bigint")) {
      const ia = typeof a === "bigint" ? a : Number.isInteger(a) ? BigInt(a) : null;
      const ib = typeof b === "bigint" ? b : Number.isInteger(b) ? BigInt(b) : null;
      if (ia !== null && ib !== null) return ia === ib;
    }
    const x = asNumber(a);
    const y = asNumber(b);
    if (/^f4/.test(type || "")) return Math.fround(x) === Math.fround(y);
    return x === y;
  }
  return a === b;
}

// An error node, or an object whose seq the reference stopped reading at an error inside.
function stoppedReading(node) {
  if ("error" in node && !("fields" in node) && !("items" in node)) return node.offset !== undefined;
  const children = node.fields || node.items;
  return Array.isArray(children) && children.some(stoppedReading);
}

function holdsError(node) {
  if ("error" in node) return true;
  const children = node.fields || node.items;
  return Array.isArray(children) && children.some(holdsError);
}

const differences = [];
function differ(path, what, mine, theirs) {
  differences.push((path || "(root)") + ": " + what + ": orvel " + show(mine) + ", reference " + show(theirs));
}

// The keys of a node, in the export's order.
const kKeyOrder = ["name", "offset", "size", "type", "value", "enum", "fields", "items", "error"];
function keyOrderOk(node) {
  let last = -1;
  for (const key of Object.keys(node)) {
    const at = kKeyOrder.indexOf(key);
    if (at <= last) return false;
    last = at;
  }
  return true;
}

function compare(mine, theirs, path) {
  if (differences.length > 1000) return;
  if (!keyOrderOk(mine)) differ(path, "keys (name, offset, size, type, then value/enum/fields/items/error)", Object.keys(mine).join(","), Object.keys(theirs).join(","));
  if (mine.name !== theirs.name) differ(path, "name", mine.name, theirs.name);
  const mk = kind(mine);
  const tk = kind(theirs);
  if (mk === "error" && tk === "error") return;
  // An instance that throws is one error in the reference; Orvel keeps what could be read
  // of it, with the error where it happened.
  if (tk === "error" && theirs.offset === undefined && holdsError(mine)) return;
  if (mk !== tk) {
    differ(path, "kind", mk + (mk === "error" ? " " + mine.error : ""), tk + (tk === "error" ? " " + theirs.error : ""));
    return;
  }
  const valueInstance = theirs.offset === undefined && mk !== "error";
  const stopped = stoppedReading(theirs);
  // The reference keeps byte positions only: those of a bit field inside a byte say nothing.
  const bitField = /^b\d+(le|be)?$/.test(theirs.type || "");
  // An object whose reading stopped at an error has no end in the reference.
  for (const key of bitField ? [] : stopped ? ["offset"] : ["offset", "size"]) {
    if (!sameValue(mine[key], theirs[key])) differ(path, key, mine[key], theirs[key]);
  }
  if (!valueInstance && mine.type !== theirs.type) differ(path, "type", mine.type, theirs.type);
  if (mk === "value") {
    if (!sameValue(mine.value, theirs.value, theirs.type)) differ(path, "value", mine.value, theirs.value);
    if (mine.enum !== theirs.enum) differ(path, "enum", mine.enum, theirs.enum);
    return;
  }
  const a = mine[mk];
  const b = theirs[mk];
  const childPath = (node) => (mk === "items" ? path + node.name : (path ? path + "." : "") + node.name);
  const stop = b.findIndex((node) => stoppedReading(node) || kind(node) === "error");
  if (stop >= 0) {
    // The reference stops reading a type's seq at an error, and what it gives after an error
    // may rest on a half-read value; Orvel goes on with the fields that do not depend on it.
    // Compare up to the error, then the reference's remaining nodes with Orvel's nodes of the
    // same name. (In an array the reference stops at the element that failed; Orvel, knowing
    // the count, may show the elements after it.)
    for (let i = 0; i <= stop && i < a.length; ++i) compare(a[i], b[i], childPath(b[i]));
    for (const node of b.slice(stop + 1)) {
      const match = a.slice(stop + 1).find((x) => x.name === node.name);
      if (match) compare(match, node, childPath(node));
      else differ(childPath(node), "missing", undefined, kind(node));
    }
    return;
  }
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; ++i) compare(a[i], b[i], childPath(b[i]));
  if (a.length !== b.length) {
    const extra = a.length > b.length ? "orvel has " + a.slice(n).map((x) => x.name).slice(0, 5).join(", ")
                                      : "orvel lacks " + b.slice(n).map((x) => x.name).slice(0, 5).join(", ");
    differ(path, mk + " count (" + extra + ")", a.length, b.length);
  }
}

function main() {
  const args = process.argv.slice(2);
  if (args.length !== 2) {
    process.stderr.write("usage: compare_json.js ORVEL.json REFERENCE.json\n");
    return 2;
  }
  let mine;
  let theirs;
  try {
    mine = load(args[0]);
    theirs = load(args[1]);
  } catch (e) {
    process.stderr.write("compare_json: " + e.message + "\n");
    return 2;
  }
  if ("error" in theirs && !("fields" in theirs)) {
    process.stderr.write("compare_json: the reference failed: " + theirs.error + "\n");
    return 2;
  }
  compare(mine, theirs, "");
  if (differences.length === 0) {
    console.log("same: " + args[0] + " and " + args[1]);
    return 0;
  }
  console.log(differences.length + " difference(s) between " + args[0] + " and " + args[1] + ":");
  for (const d of differences.slice(0, kShown)) console.log("  " + d);
  return 1;
}

process.exit(main());
