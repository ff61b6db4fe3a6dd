// Replays what a program wrote to its terminal through xterm.js and prints
// the screen it leaves: "cursor ROW COLUMN", then one line per row of
// "code,foreground,background" cells. A colour is -1 for the terminal's
// default, a palette index, or 1000 + 0xRRGGBB for a direct colour.
//
// usage: node replay.js OUTPUT_FILE ROWS COLUMNS
'use strict';
const fs = require('fs');
let Terminal;
try {
  ({ Terminal } = require('@xterm/headless'));
} catch (error) {
  console.error('FAILED: no @xterm/headless for the xterm.js replays: run npm install --prefix tests/xterm (tools/test.sh does)');
  process.exit(1);
}

const [file, rows, columns] = [process.argv[2], Number(process.argv[3]), Number(process.argv[4])];
const term = new Terminal({ rows, cols: columns, allowProposedApi: true, scrollback: 0 });

function colour(cell, foreground) {
  if (foreground ? cell.isFgDefault() : cell.isBgDefault()) return -1;
  const value = foreground ? cell.getFgColor() : cell.getBgColor();
  return (foreground ? cell.isFgRGB() : cell.isBgRGB()) ? 1000 + value : value;
}

term.write(new Uint8Array(fs.readFileSync(file)), () => {
  const buffer = term.buffer.active;
  const lines = [`cursor ${buffer.cursorY + 1} ${buffer.cursorX + 1}`];
  for (let y = 0; y < rows; ++y) {
    const line = buffer.getLine(buffer.viewportY + y);
    const cells = [];
    for (let x = 0; x < columns; ++x) {
      const cell = line.getCell(x);
      const code = cell.getCode() || 32;
      cells.push(`${code},${colour(cell, true)},${colour(cell, false)}`);
    }
    lines.push(cells.join(' '));
  }
  process.stdout.write(lines.join('\n') + '\n');
});
