// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an ADI file with adif-parser-ts and prints what it found as JSON: the console's
// tests check the log's export with a reader that is not the console's own.
'use strict';
const fs = require('fs');
const { AdifParser } = require('adif-parser-ts');

// ADI is ASCII: read byte for byte, so the lengths the reader counts are bytes.
const text = fs.readFileSync(process.argv[2], 'latin1');
process.stdout.write(JSON.stringify(AdifParser.parseAdi(text)));
