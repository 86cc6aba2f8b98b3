// Runs the Khronos glTF Validator on each file named on the command line and
// prints its counts of errors, warnings, infos and hints, and every issue it
// reports. Exit status 0 when no file has an error or a warning, 1 when one
// has (or cannot be read or validated), 2 without arguments.
//
//   node tools/gltf-validate/validate.mjs a.glb b.glb ...
//
// The validator comes from npm (package.json, package-lock.json):
//   npm ci --prefix tools/gltf-validate
import { readFile } from 'node:fs/promises';
import { basename } from 'node:path';
import validator from 'gltf-validator';

const files = process.argv.slice(2);
if (files.length === 0) {
    console.error('usage: node validate.mjs file.glb...');
    process.exit(2);
}

console.log(`glTF Validator ${validator.version()}`);
let failed = false;
for (const file of files) {
    let report;
    try {
        const bytes = await readFile(file);
        report = await validator.validateBytes(new Uint8Array(bytes), {
            uri: basename(file),
            maxIssues: 0,
            writeTimestamp: false,
        });
    } catch (error) {
        console.log(`${file}: not validated: ${error}`);
        failed = true;
        continue;
    }
    const issues = report.issues;
    console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings, ` +
                `${issues.numInfos} infos, ${issues.numHints} hints`);
    const severities = ['error', 'warning', 'info', 'hint'];
    for (const m of issues.messages) {
        console.log(`  ${severities[m.severity]} ${m.code} at ${m.pointer ?? m.offset}: ${m.message}`);
    }
    if (issues.numErrors > 0 || issues.numWarnings > 0) {
        failed = true;
    }
}
process.exit(failed ? 1 : 0);
