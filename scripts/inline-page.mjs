#!/usr/bin/env node
// Builds the one page the editor serves from its sources under web/: the
// markup (page.html), the style files it links and the ES modules its script
// imports, all inline, so the web view needs no further request for them.
//
// Each module runs in its own function scope, in the order the browser would
// evaluate them (imports first, depth first, in the order they are written);
// an import becomes a read of the other module's export object. A module
// exports functions and constants only: a mutable binding would be copied at
// import time and then silently differ, so shared state goes through the
// store module instead. A cycle, an unknown file or an unknown name stops the
// build with a message that says where.
//
// One module is not a file under web/: modules/parameterTable.mjs is made here
// from the parameter table that the build writes from the plug-in's layout
// (parameter-table.json), so the page knows each parameter's choices and
// default without keeping a copy of them. It exports PARAMETER_TABLE, the
// table's entries in host order.
//
// Usage: node scripts/inline-page.mjs WEB_DIR OUTPUT_FILE [PARAMETER_TABLE_JSON]
// Runs on Node 18.

import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

export class PageBuildError extends Error {}

const fail = (message) => {
  throw new PageBuildError(message);
};

const STYLE_LINK = /^[ \t]*<link rel="stylesheet" href="([^"]+)">[ \t]*\n/gm;
const MODULE_SCRIPT = /^[ \t]*<script type="module" src="([^"]+)"><\/script>[ \t]*\n/gm;

// Static imports and exports stand at the start of a line at the module's top level.
const IMPORT = /^import\s+(?:(\{[^}]*\}|\*\s+as\s+[A-Za-z_$][\w$]*)\s+from\s+)?"([^"]+)";?[ \t]*$/gm;
const ANY_IMPORT = /^import\b(?!\s*\()/gm;
const EXPORT = /^export\s+/gm;
const EXPORT_DECLARATION = /^export\s+(?:async\s+function\*?|function\*?|const|class)\s+([A-Za-z_$][\w$]*)/;
const EXPORT_LIST = /^export\s+\{([^}]*)\};?[ \t]*$/;
const IDENTIFIER = /^[A-Za-z_$][\w$]*$/;

/** Where the page imports the generated table from, under the web folder. */
export const PARAMETER_TABLE_MODULE = "modules/parameterTable.mjs";

/** The generated module's text, from the table's JSON text; refuses a table that is not one. */
export function parameterTableModule(json, from = "the parameter table") {
  let table;
  try {
    table = JSON.parse(json);
  } catch (error) {
    fail(`${from} is not JSON (${error.message})`);
  }
  const entries = table && table.parameters;
  if (!Array.isArray(entries) || entries.length === 0 ||
      !entries.every((p) => p && typeof p.id === "string" && typeof p.kind === "string"))
    fail(`${from} holds no list of parameters with an id and a kind`);
  return "// Made by the page build from the plug-in's parameter layout.\n" +
         `export const PARAMETER_TABLE = Object.freeze(${JSON.stringify(entries)});\n`;
}

function readSource(file, from) {
  try {
    return fs.readFileSync(file, "utf8");
  } catch (error) {
    fail(`${from}: cannot read ${file} (${error.code || error.message})`);
  }
}

function lineOf(text, index) {
  return text.slice(0, index).split("\n").length;
}

/** Names in "{ a, b as c }": [{ name: "a", local: "a" }, { name: "b", local: "c" }]. */
function parseBindings(list, where) {
  return list.split(",").map((s) => s.trim()).filter((s) => s !== "").map((entry) => {
    const parts = entry.split(/\s+as\s+/);
    const [name, local = parts[0]] = parts;
    if (parts.length > 2 || !IDENTIFIER.test(name) || !IDENTIFIER.test(local))
      fail(`${where}: cannot read the binding "${entry}"`);
    return { name, local };
  });
}

/** One module's imports, exports and body with both taken out. */
function parseModule(file, relative, source) {
  const imports = [];
  let body = source.replace(IMPORT, (statement, clause, specifier, offset) => {
    const where = `${relative}:${lineOf(source, offset)}`;
    if (!specifier.startsWith("./") && !specifier.startsWith("../"))
      fail(`${where}: "${specifier}" is not a module of the page (only relative imports are inlined)`);
    const target = path.resolve(path.dirname(file), specifier);
    if (clause === undefined)
      imports.push({ target, where, bindings: [] });
    else if (clause.startsWith("*"))
      imports.push({ target, where, namespace: clause.replace(/^\*\s+as\s+/, "") });
    else
      imports.push({ target, where, bindings: parseBindings(clause.slice(1, -1), where) });
    return "";
  });
  const leftover = ANY_IMPORT.exec(body);
  ANY_IMPORT.lastIndex = 0;
  if (leftover)
    fail(`${relative}:${lineOf(body, leftover.index)}: an import this build does not understand ` +
         `(use import { names } from "./file.mjs")`);

  const exports = [];
  body = body.replace(EXPORT, (keyword, offset) => {
    const rest = body.slice(offset, body.indexOf("\n", offset) === -1 ? undefined : body.indexOf("\n", offset));
    const where = `${relative}:${lineOf(body, offset)}`;
    const declaration = EXPORT_DECLARATION.exec(rest);
    const list = EXPORT_LIST.exec(rest);
    if (declaration) {
      exports.push(declaration[1]);
      return "";
    }
    if (list) {
      exports.push(...parseBindings(list[1], where).map((b) => ({ local: b.name, name: b.local })));
      return "// ";
    }
    fail(`${where}: export "${rest.replace(/^export\s+/, "").trim()}" is not a function, class or constant; ` +
         `shared mutable state belongs in the store`);
  });
  return { file, relative, imports, exports, body };
}

/** Every module reachable from the entry, in evaluation order; generated: source text by absolute path. */
function collectModules(entry, root, generated) {
  const modules = new Map();
  const visiting = [];
  const ordered = [];
  const visit = (file, from) => {
    if (modules.has(file))
      return modules.get(file);
    const relative = path.relative(root, file);
    if (visiting.includes(file))
      fail(`import cycle: ${[...visiting.slice(visiting.indexOf(file)), file].map((f) => path.relative(root, f)).join(" -> ")}`);
    const made = generated.get(file);
    if (made === undefined && !fs.existsSync(file))
      fail(relative === PARAMETER_TABLE_MODULE
        ? `${from}: ${relative} is made from the parameter table, and no table was given`
        : `${from}: no module ${relative}`);
    visiting.push(file);
    const module = parseModule(file, relative, made === undefined ? readSource(file, relative) : made);
    for (const dependency of module.imports)
      dependency.module = visit(dependency.target, dependency.where);
    visiting.pop();
    module.id = `module_${ordered.length}_${path.basename(file).replace(/\.m?js$/, "").replace(/[^\w$]/g, "_")}`;
    modules.set(file, module);
    ordered.push(module);
    return module;
  };
  visit(entry, "page.html");
  return ordered;
}

const exportNames = (module) => module.exports.map((e) => (typeof e === "string" ? e : e.name));

function importLines(module) {
  const lines = [];
  for (const dependency of module.imports) {
    const target = dependency.module;
    if (dependency.namespace) {
      lines.push(`const ${dependency.namespace} = ${target.id};`);
      continue;
    }
    for (const b of dependency.bindings)
      if (!exportNames(target).includes(b.name))
        fail(`${dependency.where}: ${target.relative} exports no "${b.name}"`);
    if (dependency.bindings.length > 0)
      lines.push(`const { ${dependency.bindings.map((b) => (b.name === b.local ? b.name : `${b.name}: ${b.local}`))
        .join(", ")} } = ${target.id};`);
  }
  return lines;
}

function exportObject(module) {
  const entries = module.exports.map((e) => (typeof e === "string" ? e : e.name === e.local ? e.name : `${e.name}: ${e.local}`));
  return `Object.freeze({ ${entries.join(", ")} })`;
}

/** The modules as one script: each an async function scope, awaited in turn. */
export function bundleModules(entry, root, generated = new Map()) {
  const modules = collectModules(entry, root, generated);
  return modules.map((m) => [
    `// ${m.relative}`,
    `const ${m.id} = await (async () => {`,
    ...importLines(m),
    m.body.trim(),
    `return ${exportObject(m)};`,
    `})();`,
  ].join("\n")).join("\n\n");
}

function inlineStyles(html, pageDir) {
  const sheets = [];
  let first = true;
  const out = html.replace(STYLE_LINK, (tag, href) => {
    sheets.push(readSource(path.join(pageDir, href), "page.html").trimEnd());
    if (!first)
      return "";
    first = false;
    return "\u0000styles\u0000";
  });
  const css = sheets.join("\n");
  if (/<\/style/i.test(css))
    fail("a style file contains </style");
  return out.replace("\u0000styles\u0000", () => `<style>\n${css}\n</style>\n`);
}

function inlineScript(html, pageDir, generated) {
  const scripts = [...html.matchAll(MODULE_SCRIPT)];
  if (scripts.length !== 1)
    fail(`page.html must load exactly one entry module, found ${scripts.length}`);
  const script = bundleModules(path.resolve(pageDir, scripts[0][1]), pageDir, generated);
  if (/<\/script/i.test(script))
    fail("a module contains </script");
  return html.replace(MODULE_SCRIPT, () => `<script type="module">\n${script}\n</script>\n`);
}

/**
 * The page as served: web/page.html with its style files and modules inline.
 * parameterTableJson: the text of parameter-table.json, for the page that imports the table.
 */
export function buildPage(webDir, parameterTableJson) {
  const html = readSource(path.join(webDir, "page.html"), "build");
  const generated = new Map();
  if (parameterTableJson !== undefined)
    generated.set(path.resolve(webDir, PARAMETER_TABLE_MODULE), parameterTableModule(parameterTableJson));
  return inlineScript(inlineStyles(html, webDir), webDir, generated);
}

function main(argv) {
  if (argv.length !== 2 && argv.length !== 3) {
    process.stderr.write("usage: inline-page.mjs WEB_DIR OUTPUT_FILE [PARAMETER_TABLE_JSON]\n");
    return 2;
  }
  const [webDir, output, tableFile] = argv;
  try {
    const table = tableFile === undefined ? undefined : readSource(path.resolve(tableFile), "build");
    const page = buildPage(path.resolve(webDir), table);
    fs.mkdirSync(path.dirname(output), { recursive: true });
    fs.writeFileSync(output, page);
    return 0;
  } catch (error) {
    if (!(error instanceof PageBuildError))
      throw error;
    process.stderr.write(`inline-page: ${error.message}\n`);
    return 1;
  }
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url))
  process.exitCode = main(process.argv.slice(2));
