// The page build: style files and ES modules inlined into one page, the
// modules run as the browser would run them, and the mistakes it refuses.

import { describe, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { buildPage, PageBuildError } from "../../scripts/inline-page.mjs";

/** A web folder made of the given files (path: text); page.html links the entry. */
function webFolder(files) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "selmo-page-"));
  const all = {
    "page.html": '<!DOCTYPE html>\n<html>\n<head>\n<link rel="stylesheet" href="styles/a.css">\n' +
                 '<link rel="stylesheet" href="styles/b.css">\n</head>\n<body>\n' +
                 '<script type="module" src="modules/main.mjs"></script>\n</body>\n</html>\n',
    "styles/a.css": "a { color: red; }\n",
    "styles/b.css": "b { color: blue; }\n",
    ...files,
  };
  for (const [name, text] of Object.entries(all)) {
    fs.mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
    fs.writeFileSync(path.join(root, name), text);
  }
  return root;
}

function inlineScript(page) {
  const scripts = [...page.matchAll(/<script type="module">\n([\s\S]*?)\n<\/script>/g)];
  assert.equal(scripts.length, 1);
  return scripts[0][1];
}

/** Runs a script as an ES module in this process; what it recorded in globalThis.trace. */
async function run(root, file, text) {
  globalThis.trace = [];
  const target = path.join(root, file);
  if (text !== undefined)
    fs.writeFileSync(target, text);
  await import(pathToFileURL(target).href + "?" + Math.random());
  return globalThis.trace;
}

describe("page build", () => {
  test("one style sheet with the linked files in order, and one inline script", () => {
    const root = webFolder({ "modules/main.mjs": "globalThis.x = 1;\n" });
    const page = buildPage(root);
    assert.equal(page.match(/<style>/g).length, 1);
    assert.match(page, /<style>\na \{ color: red; \}\nb \{ color: blue; \}\n<\/style>/);
    assert.doesNotMatch(page, /<link|src=/);
    assert.equal(inlineScript(page), "// modules/main.mjs\nconst module_0_main = await (async () => {\n" +
                                     "globalThis.x = 1;\nreturn Object.freeze({  });\n})();");
  });

  test("modules run once each, in the browser's order, with their imports and renamings", async () => {
    const modules = {
      "modules/main.mjs": 'import "./first.mjs";\nimport { twice, NAME as label } from "./shared.mjs";\n' +
                          'import * as last from "./last.mjs";\n' +
                          'globalThis.trace.push("main " + twice(label) + " " + last.tail());\n',
      "modules/first.mjs": 'import { NAME } from "./shared.mjs";\nglobalThis.trace.push("first " + NAME);\n',
      "modules/shared.mjs": 'globalThis.trace.push("shared");\nexport const NAME = "s";\n' +
                            "export function twice(v) {\n  return v + v;\n}\n" +
                            'const hidden = "t";\nexport { hidden as tailText };\n',
      "modules/last.mjs": 'import { tailText } from "./shared.mjs";\nawait Promise.resolve();\n' +
                          'globalThis.trace.push("last");\nexport const tail = () => tailText;\n',
    };
    const root = webFolder(modules);
    const asModules = await run(root, "modules/main.mjs");
    const inlined = await run(root, "bundle.mjs", inlineScript(buildPage(root)));
    assert.deepEqual(asModules, ["shared", "first s", "last", "main ss t"]);
    assert.deepEqual(inlined, asModules);
  });

  test("the parameter table becomes a module of the page, its entries in order", async () => {
    const table = { parameters: [{ id: "mode", kind: "combo", choices: ["Move", "Kick"], default: 1 },
                                 { id: "spin", kind: "slider", start: -100, end: 100, default: 50 }] };
    const root = webFolder({
      "modules/main.mjs": 'import { PARAMETER_TABLE } from "./parameterTable.mjs";\n' +
                          "for (const p of PARAMETER_TABLE)\n  globalThis.trace.push([p.id, p.default, Object.isFrozen(PARAMETER_TABLE)]);\n",
    });
    const inlined = await run(root, "bundle.mjs", inlineScript(buildPage(root, JSON.stringify(table))));
    assert.deepEqual(inlined, [["mode", 1, true], ["spin", 50, true]]);
  });

  const importsTable = { "modules/main.mjs": 'import { PARAMETER_TABLE } from "./parameterTable.mjs";\n' };
  const refusals = [
    { name: "a page that imports the parameter table when none is given", files: importsTable,
      message: /modules\/main\.mjs:1: modules\/parameterTable\.mjs is made from the parameter table, and no table was given/ },
    { name: "a parameter table that is not JSON", files: importsTable, table: "{ parameters: [",
      message: /the parameter table is not JSON/ },
    { name: "a parameter table without parameters", files: importsTable, table: '{ "parameters": [{ "id": "spin" }] }',
      message: /no list of parameters with an id and a kind/ },
    { name: "an import cycle",
      files: { "modules/main.mjs": 'import { b } from "./b.mjs";\nexport const a = 1;\n',
               "modules/b.mjs": 'import { a } from "./main.mjs";\nexport const b = 2;\n' },
      message: /import cycle: modules\/main\.mjs -> modules\/b\.mjs -> modules\/main\.mjs/ },
    { name: "a module that is not there",
      files: { "modules/main.mjs": 'import { b } from "./gone.mjs";\n' },
      message: /modules\/main\.mjs:1: no module modules\/gone\.mjs/ },
    { name: "a name the module does not export",
      files: { "modules/main.mjs": '\nimport { c } from "./b.mjs";\n', "modules/b.mjs": "export const b = 2;\n" },
      message: /modules\/main\.mjs:2: modules\/b\.mjs exports no "c"/ },
    { name: "an exported variable",
      files: { "modules/main.mjs": "export let count = 0;\n" },
      message: /modules\/main\.mjs:1: export "let count = 0;" is not a function, class or constant/ },
    { name: "a package import",
      files: { "modules/main.mjs": 'import { x } from "lib";\n' },
      message: /"lib" is not a module of the page/ },
    { name: "a default import",
      files: { "modules/main.mjs": 'import b from "./b.mjs";\n', "modules/b.mjs": "export const b = 2;\n" },
      message: /an import this build does not understand/ },
    { name: "a script end inside a module",
      files: { "modules/main.mjs": 'const s = "</script>";\n' },
      message: /contains <\/script/ },
  ];
  for (const c of refusals)
    test(`refuses ${c.name}`, () => {
      const root = webFolder(c.files);
      assert.throws(() => buildPage(root, c.table), (e) => e instanceof PageBuildError && c.message.test(e.message));
    });
});
