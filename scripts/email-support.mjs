#!/usr/bin/env node
// Counts, for four email programs, the features an HTML letter uses that the program lacks,
// by the caniemail data. It needs no network: install the data once in a scratch folder,
//
//     npm install --prefix /tmp/caniemail caniemail
//     node scripts/email-support.mjs --from /tmp/caniemail Templates/Template*.html
//
// and pass that folder with --from. A feature the data marks "none" for a program counts as
// lacking; "partial" ones are listed apart. For each program it prints the most any one letter
// lacks and which features those are, over all the letters given.

import { readFileSync } from 'node:fs';
import { join, basename } from 'node:path';
import { pathToFileURL } from 'node:url';

const clients = [
    ['gmail.desktop-webmail', 'Gmail (web)'],
    ['outlook.windows', 'Outlook for Windows'],
    ['apple-mail.macos', 'Apple Mail (macOS)'],
    ['yahoo.desktop-webmail', 'Yahoo Mail (web)'],
];

function usage() {
    console.error('usage: node scripts/email-support.mjs --from FOLDER LETTER.html...');
    process.exit(2);
}

const args = process.argv.slice(2);
const at = args.indexOf('--from');
if (at < 0 || at + 1 >= args.length)
    usage();
const folder = args[at + 1];
const files = args.filter((_, i) => i !== at && i !== at + 1);
if (files.length === 0)
    usage();

const module = await import(pathToFileURL(join(folder, 'node_modules', 'caniemail', 'dist', 'index.js')).href);

// The titles of the features one letter gives for one program, without repeats.
function titles(issues, client) {
    const list = issues instanceof Map ? issues.get(client) : issues?.[client];
    return [...new Set((list ?? []).map((issue) => issue.title))].sort();
}

for (const [client, name] of clients) {
    let most = 0;
    let worst = '';
    const lacking = new Set();
    const partial = new Set();
    for (const file of files) {
        const result = module.caniemail({ clients: [client], html: readFileSync(file, 'utf8') });
        const errors = titles(result.issues.errors, client);
        titles(result.issues.warnings, client).forEach((title) => partial.add(title));
        errors.forEach((title) => lacking.add(title));
        if (errors.length > most || worst === '') {
            most = Math.max(most, errors.length);
            if (errors.length === most)
                worst = basename(file);
        }
    }
    console.log(`${name}: lacks at most ${most} feature(s) of a letter (${worst})`);
    console.log(`  lacking: ${[...lacking].sort().join(', ') || 'none'}`);
    console.log(`  partly supported: ${[...partial].sort().join(', ') || 'none'}`);
}
