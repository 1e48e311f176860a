// Reads the PNG files of the tests as RGB (the indexed ones the native
// headless run writes, and the RGB or RGBA ones a browser makes: saved
// pictures, screenshots), and writes RGB ones for the native tools.
import { readFileSync, writeFileSync } from 'node:fs';
import { deflateSync, inflateSync } from 'node:zlib';

function paeth(left, up, upLeft) {
  const estimate = left + up - upLeft;
  const toLeft = Math.abs(estimate - left);
  const toUp = Math.abs(estimate - up);
  const toUpLeft = Math.abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return left;
  return toUp <= toUpLeft ? up : upLeft;
}

// Bytes per pixel of the 8-bit colour types read here; a palette image may
// also have 1, 2 or 4 bits per pixel, and its filters then work on bytes.
const kBytesPerPixel = { 2: 3, 3: 1, 6: 4 };

// { width, height, rgb, opaque, palette } from a file name or a Buffer, with 3
// bytes per pixel in rgb; opaque is false if any pixel has an alpha below 255,
// and palette holds an indexed image's colours (3 bytes each). Throws on
// anything but a non-interlaced 8-bit RGB or RGBA image or palette image of 1
// to 8 bits.
export function readPng(source) {
  const file = Buffer.isBuffer(source) ? source : readFileSync(source);
  const name = Buffer.isBuffer(source) ? 'PNG' : source;
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (!file.subarray(0, 8).equals(signature)) throw new Error(`${name}: not a PNG`);
  let width = 0;
  let height = 0;
  let colourType = 0;
  let depth = 8;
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
      colourType = body[9];
      const depthFits = depth === 8 || (colourType === 3 && [1, 2, 4].includes(depth));
      if (!depthFits || !(colourType in kBytesPerPixel) || body[12] !== 0) {
        throw new Error(`${name}: not a non-interlaced palette, RGB or RGBA image`);
      }
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  if (colourType === 3 && palette === null) throw new Error(`${name}: no palette`);
  const bpp = kBytesPerPixel[colourType];
  const stride = Math.ceil((width * bpp * depth) / 8);
  const rows = inflateSync(Buffer.concat(data));
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = rows[y * (stride + 1)];
    if (filter > 4) throw new Error(`${name}: unknown filter ${filter}`);
    const line = rows.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const at = y * stride + x;
      const left = x >= bpp ? pixels[at - bpp] : 0;
      const up = y > 0 ? pixels[at - stride] : 0;
      const upLeft = x >= bpp && y > 0 ? pixels[at - stride - bpp] : 0;
      const predictions = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)];
      pixels[at] = (line[x] + predictions[filter]) & 0xff;
    }
  }
  // Indices below 8 bits fill a byte from its high bits down.
  const perByte = 8 / depth;
  const index = (i) => {
    const x = i % width;
    const byte = pixels[Math.floor(i / width) * stride + Math.floor(x / perByte)];
    return (byte >> ((perByte - 1 - (x % perByte)) * depth)) & ((1 << depth) - 1);
  };
  const rgb = Buffer.alloc(width * height * 3);
  let opaque = true;
  for (let i = 0; i < width * height; ++i) {
    if (colourType === 3) {
      palette.copy(rgb, i * 3, index(i) * 3, index(i) * 3 + 3);
    } else {
      pixels.copy(rgb, i * 3, i * bpp, i * bpp + 3);
      if (bpp === 4 && pixels[i * 4 + 3] !== 255) opaque = false;
    }
  }
  return { width, height, rgb, opaque, palette };
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// Writes an 8-bit RGB PNG of `rgb` (3 bytes per pixel, row by row), for the
// native tools to read.
export function writePng(path, width, height, rgb) {
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);  // 8 bits, RGB, deflate, no filter choice, no interlace
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; ++y) {
    rgb.copy(rows, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  }
  writeFileSync(path, Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]));
}
