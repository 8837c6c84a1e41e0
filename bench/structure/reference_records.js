#!/usr/bin/env node
// The reference side of the structure benchmark: compiles a description with the reference
// Kaitai Struct compiler (not in debug mode: the parser as generated for use), then times the
// parse of a file already in memory and a walk over every field of every record, best of
// ROUNDS.
//
//   node reference_records.js DESC.ksy DATA ROUNDS
//
// Prints "reference-seconds: S records: N".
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

async function main() {
  const [descPath, dataPath, roundsText] = process.argv.slice(2);
  const spec = yaml.load(fs.readFileSync(descPath, "utf8"));
  const importer = { importYaml: () => Promise.reject(new Error("no imports here")) };
  const files = await compiler.compile("javascript", spec, importer, false);
  const id = spec.meta.id;
  const className = id.replace(/(^|_)([a-z0-9])/g, (m, u, c) => c.toUpperCase());
  const Parser = loadModules(files)(className)[className];
  const bytes = fs.readFileSync(dataPath);
  let best = Infinity, count = 0, sum = 0;
  for (let round = 0; round < Number(roundsText || 3); ++round) {
    const t0 = process.hrtime.bigint();
    const parsed = new Parser(new KaitaiStream(bytes));
    for (const r of parsed.records) {
      sum += r.id + r.kind + r.flags + r.length + r.value + r.payload.length;
    }
    count = parsed.records.length;
    best = Math.min(best, Number(process.hrtime.bigint() - t0) / 1e9);
  }
  process.stdout.write(`reference-seconds: ${best} records: ${count} checksum: ${sum > 0 ? 1 : 0}\n`);
}

main().catch((e) => {
  process.stderr.write(String(e && e.stack || e) + "\n");
  process.exit(1);
});
