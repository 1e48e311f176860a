// Reads the indexed-colour PNG that the native headless run writes, as RGB.
import { readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';

function paeth(left, up, upLeft) {
  const estimate = left + up - upLeft;
  const toLeft = Math.abs(estimate - left);
  const toUp = Math.abs(estimate - up);
  const toUpLeft = Math.abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return left;
  return toUp <= toUpLeft ? up : upLeft;
}

// { width, height, rgb } with 3 bytes per pixel; throws on anything but a
// non-interlaced palette image of 1, 2, 4 or 8 bits per pixel.
export function readIndexedPng(path) {
  const file = readFileSync(path);
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (!file.subarray(0, 8).equals(signature)) throw new Error(`${path}: not a PNG`);
  let width = 0;
  let height = 0;
  let depth = 0;
  let palette = null;
  const data = [];
  for (let at = 8; at < file.length;) {
    const length = file.readUInt32BE(at);
    const type = file.toString('latin1', at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      if (![1, 2, 4, 8].includes(depth) || body[9] !== 3 || body[12] !== 0) {
        throw new Error(`${path}: not a non-interlaced palette image`);
      }
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  if (palette === null) throw new Error(`${path}: no palette`);
  // Filters work on bytes, the byte to the left being the previous one.
  const rowBytes = Math.ceil((width * depth) / 8);
  const rows = inflateSync(Buffer.concat(data));
  const bytes = Buffer.alloc(rowBytes * height);
  for (let y = 0; y < height; ++y) {
    const filter = rows[y * (rowBytes + 1)];
    if (filter > 4) throw new Error(`${path}: unknown filter ${filter}`);
    const line = rows.subarray(y * (rowBytes + 1) + 1, (y + 1) * (rowBytes + 1));
    for (let x = 0; x < rowBytes; ++x) {
      const left = x > 0 ? bytes[y * rowBytes + x - 1] : 0;
      const up = y > 0 ? bytes[(y - 1) * rowBytes + x] : 0;
      const upLeft = x > 0 && y > 0 ? bytes[(y - 1) * rowBytes + x - 1] : 0;
      const predictions = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)];
      bytes[y * rowBytes + x] = (line[x] + predictions[filter]) & 0xff;
    }
  }
  // Pixels fill a byte from its high bits down.
  const perByte = 8 / depth;
  const mask = (1 << depth) - 1;
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const byte = bytes[y * rowBytes + Math.floor(x / perByte)];
      const index = (byte >> ((perByte - 1 - (x % perByte)) * depth)) & mask;
      palette.copy(rgb, (y * width + x) * 3, index * 3, index * 3 + 3);
    }
  }
  return { width, height, rgb };
}
