#!/usr/bin/env node
// The reference side of the structure benchmark: compiles a description with the reference
// Kaitai Struct compiler (not in debug mode: the parser as generated for use), then times the
// parse of a file already in memory and a walk over every field of every record, best of
// ROUNDS. With "export", the parser is compiled in debug mode instead (so that each field knows
// its position, as the reference's own tools read it) and the walk writes the same JSON tree
// as Orvel's export, counting its bytes: the like-for-like figure.
//
//   node reference_records.js DESC.ksy DATA ROUNDS [export]
//
// Prints "reference-seconds: S records: N" (and "json-bytes: B" with export).
"use strict";

const fs = require("fs");
const path = require("path");
const modules = path.join(__dirname, "..", "..", "tests", "structure", "node_modules");
const yaml = require(path.join(modules, "js-yaml"));
const compiler = require(path.join(modules, "kaitai-struct-compiler"));
const KaitaiStream = require(path.join(modules, "kaitai-struct", "KaitaiStream"));

function loadModules(files) {
  const cache = {};
  function load(name) {
    if (name === "kaitai-struct/KaitaiStream") return KaitaiStream;
    const base = name.replace(/^\.\//, "");
    if (cache[base]) return cache[base].exports;
    const module = { exports: {} };
    cache[base] = module;
    new Function("exports", "require", "module", "define", files[base + ".js"])(
      module.exports, load, module, undefined);
    return module.exports;
  }
  return load;
}

const kFields = [
  ["id", "u4le"], ["kind", "u1"], ["flags", "u1"], ["length", "u2le"], ["value", "u8le"],
  ["payload", "bytes"],
];

// The JSON tree of the records description, as Orvel writes it, in pieces of about a megabyte
// (as a file would be written); returns its length in bytes.
function ExportRecords(parsed, size) {
  let piece = "", total = 0;
  const put = (text) => {
    piece += text;
    if (piece.length >= 1 << 20) {
      total += Buffer.byteLength(piece);
      piece = "";
    }
  };
  const arr = parsed._debug.records.arr;
  put(`{"name": "records", "offset": 0, "size": ${size}, "type": "records", "fields": [` +
      `{"name": "records", "offset": 0, "size": ${size}, "type": "record[]", "items": [`);
  parsed.records.forEach((r, i) => {
    const at = arr[i];
    put(`${i ? ", " : ""}{"name": "[${i}]", "offset": ${at.start}, "size": ${at.end - at.start}, ` +
        `"type": "record", "fields": [`);
    kFields.forEach(([name, type], k) => {
      const d = r._debug[name];
      const v = r[name];
      const value = v instanceof Uint8Array ? `"${Buffer.from(v).toString("hex").toUpperCase()}"` : v;
      put(`${k ? ", " : ""}{"name": "${name}", "offset": ${at.start + d.start}, ` +
          `"size": ${d.end - d.start}, "type": "${type}", "value": ${value}}`);
    });
    put("]}");
  });
  put("]}]}\n");
  return total + Buffer.byteLength(piece);
}

async function main() {
  const [descPath, dataPath, roundsText, mode] = process.argv.slice(2);
  const exporting = mode === "export";
  const spec = yaml.load(fs.readFileSync(descPath, "utf8"));
  const importer = { importYaml: () => Promise.reject(new Error("no imports here")) };
  const files = await compiler.compile("javascript", spec, importer, exporting);
  const id = spec.meta.id;
  const className = id.replace(/(^|_)([a-z0-9])/g, (m, u, c) => c.toUpperCase());
  const Parser = loadModules(files)(className)[className];
  const bytes = fs.readFileSync(dataPath);
  let best = Infinity, count = 0, sum = 0, jsonBytes = 0;
  for (let round = 0; round < Number(roundsText || 3); ++round) {
    const t0 = process.hrtime.bigint();
    const parsed = new Parser(new KaitaiStream(bytes));
    if (exporting) {
      parsed._read();
      jsonBytes = ExportRecords(parsed, bytes.length);
    } else {
      for (const r of parsed.records) {
        sum += r.id + r.kind + r.flags + r.length + r.value + r.payload.length;
      }
    }
    count = parsed.records.length;
    best = Math.min(best, Number(process.hrtime.bigint() - t0) / 1e9);
  }
  process.stdout.write(`reference-seconds: ${best} records: ${count} checksum: ${sum > 0 ? 1 : 0}` +
                       (exporting ? ` json-bytes: ${jsonBytes}` : "") + "\n");
}

main().catch((e) => {
  process.stderr.write(String(e && e.stack || e) + "\n");
  process.exit(1);
});
