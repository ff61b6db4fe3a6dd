// Runs TWAD.COM in DOSBox-X (the WebAssembly build of the npm package
// "emulators") on a 386, with or without a coprocessor, and checks what
// the screen dumps show: the marquee moved, and Escape led to the credits
// and the end of the program.
//
// With 286 or 8086 instead, on that processor: the program says it needs a
// 386 and DOS runs the next command. The message is read from what the DOS
// console printed, not from a redirected file: the emulator now and then
// crashes while DOS closes a file a program left open at its exit.
//
// With door: TWAD /D, as a board's door on COM1 (DOSBox-X's serial port
// with nothing on it, so no carrier ever shows): Escape typed ahead leads
// to the credits and errorlevel 0; a DOOR.SYS naming COM3, which is not
// there, is refused with errorlevel 1.
//
// With midnight: the clock set to a second before midnight, so that the
// marquee runs across it; Escape, typed well after, still leads to the
// credits and the end, and the time afterwards is past midnight (a run
// that crossed it).
//
// It prints one line: what was seen, what the program did wrong, or that
// the emulator itself crashed.
//
// usage: node run.js BUILD_DIR fpu|nofpu|286|8086|door|midnight
'use strict';
const fs = require('fs');
const path = require('path');
try {
  require('emulators');  // sets globalThis.emulators
} catch (error) {
  console.log('FAILED: no emulators package for the DOSBox-X tests: run npm install --prefix tests/dos/dosbox_x (tools/test.sh does)');
  process.exit(1);
}
const { title_fixture, closing_fixture } = require('../../fixtures/fixtures');
const emulators = globalThis.emulators;

const [build, fpu] = [process.argv[2], process.argv[3] === 'fpu'];
const old = ['286', '8086'].includes(process.argv[3]) ? process.argv[3] : null;
const door = process.argv[3] === 'door';
const midnight = process.argv[3] === 'midnight';
emulators.pathPrefix = path.join(__dirname, 'node_modules/emulators/dist/');
const LETTER_A = '1E61', ESCAPE = '011B';

// A DOOR.SYS of 52 lines: the port, the speed, ..., 60 minutes, GR, 25.
const doorSys = (port) => [port, '2400', '8', '1', 'N', 'Y', 'Y', 'Y', 'Y', 'Ada Caller', 'Harbour', '555', '555',
  'SECRET', '10', '3', '06/01/96', '3600', '60', 'GR', '25', ...Array(31).fill('0')].join('\r\n') + '\r\n';

const config = midnight ? [
  '[cpu]', 'cputype=386', 'cycles=max',
  '[autoexec]', '@echo off', 'mount c . > NUL', 'c:',
  'TIME 23:59:59', 'TWAD', 'DUMP', 'TIME > AFTER.TXT', 'echo done> DONE.TXT', '',
].join('\n') : door ? [
  '[cpu]', 'cputype=386', 'cycles=max',
  '[autoexec]', '@echo off', 'mount c . > NUL', 'c:',
  // The shell opens an IF's redirection even when the condition is false:
  // what the file holds tells.
  'TWAD /D NOPORT.SYS', 'if errorlevel 1 echo one> REFUSED.TXT',
  `KEYSTUFF ${ESCAPE}`, 'TWAD /D DOOR.SYS', 'if errorlevel 1 echo one> FAILED.TXT', 'DUMP', 'echo done> DONE.TXT', '',
].join('\n') : old ? [
  '[cpu]', `cputype=${old}`, 'core=normal', 'cycles=3000',
  '[autoexec]', '@echo off', 'mount c . > NUL', 'c:',
  'TWAD', 'if errorlevel 1 echo 1> FAILED.TXT', 'echo done> DONE.TXT', '',
].join('\n') : [
  '[cpu]', 'cputype=386', `fpu=${fpu}`, 'cycles=max',
  '[autoexec]', '@echo off', 'mount c . > NUL', 'c:',
  // Two letters, then Escape: the marquee draws frames 1 and 2 first.
  `KEYSTUFF ${LETTER_A} ${LETTER_A} ${ESCAPE}`, 'TWADMQ', 'DUMP', 'copy SCREEN.BIN MARQUEE.BIN',
  `KEYSTUFF ${LETTER_A} ${LETTER_A} ${ESCAPE}`, 'TWAD', 'DUMP', 'echo done> DONE.TXT', '',
].join('\n');

const files = [{ path: '.jsdos/dosbox.conf', contents: new TextEncoder().encode(config) },
  { path: 'DOOR.SYS', contents: new TextEncoder().encode(doorSys('COM1:')) },
  { path: 'NOPORT.SYS', contents: new TextEncoder().encode(doorSys('COM3:')) }];
for (const [name, at] of [['TWAD.COM', 'platform/dos/TWAD.COM'], ['TWADMQ.COM', 'tests/dos/TWADMQ.COM'],
  ['KEYSTUFF.COM', 'tests/dos/KEYSTUFF.COM'], ['DUMP.COM', 'tests/dos/DUMP.COM']]) {
  files.push({ path: name, contents: new Uint8Array(fs.readFileSync(path.join(build, at))) });
}

const row = (dump, r) => Buffer.from(dump.subarray((r - 1) * 160, r * 160).filter((_, i) => i % 2 === 0)).toString('latin1');
const attributes = (dump, r) => Array.from(dump.subarray((r - 1) * 160, r * 160).filter((_, i) => i % 2 === 1));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const what = midnight ? 'DOSBox-X, across midnight' : door ? 'DOSBox-X, TWAD /D on COM1' : old ? `DOSBox-X, ${old}`
  : `DOSBox-X, 386 ${fpu ? 'with' : 'without'} a coprocessor`;
// A fault inside the emulator surfaces as an exception of its own: say so
// in one line rather than with a line of its minified source.
const crashed = (error) => {
  const reason = String((error && error.message) || error).split('\n')[0];
  console.log(`${what}: the emulator crashed, not the program: ${reason}`);
  process.exit(1);
};
process.on('uncaughtException', crashed);
process.on('unhandledRejection', crashed);

(async () => {
  const ci = await emulators.dosboxXNode(files);
  let printed = '';
  ci.events().onStdout((s) => {
    printed += s;
    // TWAD_DEBUG=1 shows what the DOS console writes.
    if (process.env.TWAD_DEBUG) process.stderr.write(s);
  });
  const failures = [];
  if (midnight) {
    // Escape, well past midnight however slowly the machine emulates; the
    // marquee runs on until then.
    for (let waited = 0; waited < 20000; waited += 1000) {
      await sleep(1000);
      if ((await ci.fsTree()).nodes.some((node) => node.name === 'DONE.TXT')) {
        failures.push(`the program ended by itself ${(waited + 1000) / 1000} s in, before Escape`);
        break;
      }
    }
    ci.sendKeyEvent(256, true);
    await sleep(100);
    ci.sendKeyEvent(256, false);
  }
  let done = false, tree = null;
  for (let waited = 0; waited < 90000 && !done; waited += 500) {
    await sleep(500);
    tree = await ci.fsTree();
    done = tree.nodes.some((node) => node.name === 'DONE.TXT');
  }
  if (!done) {
    failures.push(old ? 'the next command did not run: the machine hangs' : 'the programs did not end within 90 s');
  } else if (old) {
    const said = printed.replace(/\r/g, '').split('\n').filter((line) => line.includes('386'));
    if (said.length !== 1 || said[0] !== 'Requires a 386 or later') {
      failures.push(`the program said: ${JSON.stringify(printed)}`);
    }
    if (!tree.nodes.some((node) => node.name === 'FAILED.TXT')) failures.push('the refusal ended with errorlevel 0');
  } else if (midnight) {
    const end = await ci.fsReadFile('SCREEN.BIN');
    for (const credit of closing_fixture().filter((f) => f.colour === 15 && f.row <= 2)) {
      if (row(end, credit.row) !== credit.text.padEnd(80)) failures.push(`row ${credit.row} at the end: "${row(end, credit.row)}"`);
    }
    const after = Buffer.from(await ci.fsReadFile('AFTER.TXT')).toString();
    if (!/\b0:0\d:\d\d/.test(after)) failures.push(`the run did not cross midnight: ${JSON.stringify(after.split('\r\n')[0])}`);
  } else if (door) {
    const said = async (name) => Buffer.from(await ci.fsReadFile(name).catch(() => new Uint8Array())).toString().trim();
    if (await said('REFUSED.TXT') !== 'one') failures.push('a DOOR.SYS naming COM3, which is not there, ended with errorlevel 0');
    const end = await ci.fsReadFile('SCREEN.BIN');
    if (await said('FAILED.TXT') === 'one') {
      const said = Array.from({ length: 25 }, (_, r) => row(end, r + 1).trim()).filter((t) => t.startsWith('TWAD'));
      failures.push(`the door on COM1 ended with errorlevel 1: ${JSON.stringify(said)}`);
    }
    for (const credit of closing_fixture().filter((f) => f.colour === 15 && f.row <= 2)) {
      if (row(end, credit.row) !== credit.text.padEnd(80)) failures.push(`row ${credit.row} at the end: "${row(end, credit.row)}"`);
    }
    if (end[4000] !== 3 || end[4001] !== 0) failures.push(`cursor at ${end[4000] + 1},${end[4001] + 1}, not 4,1`);
  } else {
    const marquee = await ci.fsReadFile('MARQUEE.BIN');
    const end = await ci.fsReadFile('SCREEN.BIN');
    if (row(marquee, 21) !== ' '.repeat(79) + 'T') failures.push(`row 21 after two frames: "${row(marquee, 21)}"`);
    // The title under the marquee, cell by cell, as the golden fixture has it.
    const title = title_fixture();
    for (let i = 0; i < 2000; ++i) {
      if (Math.floor(i / 80) === 20) continue;
      const glyph = marquee[i * 2], attribute = marquee[i * 2 + 1], want = title[i];
      if (glyph !== want.glyph || (want.glyph !== 32 && attribute !== want.foreground) || attribute >> 4 !== 0) {
        failures.push(`the title: row ${Math.floor(i / 80) + 1}, column ${i % 80 + 1} is ${glyph} in ${attribute}, ` +
                      `wanted ${want.glyph} in ${want.foreground}`);
        break;
      }
    }
    const credits = closing_fixture().filter((f) => f.colour === 15 && f.row <= 2);
    for (const credit of credits) {
      if (row(end, credit.row) !== credit.text.padEnd(80)) failures.push(`row ${credit.row} at the end: "${row(end, credit.row)}"`);
    }
    if (!attributes(end, 1).slice(0, 39).every((a) => a === 15)) failures.push('the credits are not white');
    if (end[4000] !== 3 || end[4001] !== 0) failures.push(`cursor at ${end[4000] + 1},${end[4001] + 1}, not 4,1`);
  }
  await ci.exit().catch(() => {});
  if (failures.length > 0) {
    console.log(`${what}: the program misbehaved: ` + failures.join('; '));
    process.exit(1);
  }
  console.log(midnight ? `${what}: the marquee ran on past 24:00 and Escape led to the credits`
            : door ? `${what}: the refusal of COM3 was errorlevel 1, Escape led to the credits`
            : old ? `${what}: the program said it needs a 386, and DOS went on`
                  : `${what}: the marquee moved, Escape led to the credits, the program ended`);
  process.exit(0);
})().catch(crashed);
