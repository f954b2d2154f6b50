// Draws the mark at every size that browsers and launchers ask for, and writes the documents that list the results.

const fs = require("node:fs");
const { initWasm, Resvg } = require("@resvg/resvg-wasm");

const kName = "VORN";
const kBackground = "#000000";
const kFaviconSizePx = 32;
const kUnsizedIconPx = 192;

/** The size that a name like "favicon-16x16.png" states, if it does. */
const statedSizePx = (name) => Number(/(\d+)x\d+\.png$/.exec(name)?.[1]);

/** The sized icons of one family, such as "apple-icon". */
function family(names, prefix) {
  return names
    .filter((name) => name.startsWith(prefix) && statedSizePx(name))
    .map((name) => ({ src: `/${name}`, sizes: `${statedSizePx(name)}x${statedSizePx(name)}` }));
}

/** An ICO file is a six-byte header and a sixteen-byte entry for each picture, and a picture may be a PNG. */
function wrapInIco(png, sizePx) {
  const header = Buffer.from([0, 0, 1, 0, 1, 0]);
  const entry = Buffer.from([sizePx, sizePx, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
  entry.writeUInt32LE(png.length, 8);
  entry.writeUInt32LE(header.length + entry.length, 12);
  return Buffer.concat([header, entry, png]);
}

function manifest(names) {
  const icons = family(names, "android-icon").map((icon) => ({ ...icon, type: "image/png" }));
  const colours = { background_color: kBackground, theme_color: kBackground };
  return JSON.stringify({ name: kName, start_url: "/", display: "standalone", ...colours, icons });
}

function tileConfiguration(names) {
  const logos = family(names, "ms-icon")
    .filter(({ sizes }) => sizes !== "144x144") // The page itself names this one.
    .map(({ src, sizes }) => `<square${sizes}logo src="${src}"/>`);
  const tile = `<tile>${logos.join("")}<TileColor>${kBackground}</TileColor></tile>`;
  return `<?xml version="1.0" encoding="utf-8"?>\n<browserconfig><msapplication>${tile}</msapplication></browserconfig>`;
}

/** The elements of the page's head that name the icons. */
function iconLinks(names) {
  const links = (rel, prefix) =>
    family(names, prefix).map(({ src, sizes }) => `<link rel="${rel}" sizes="${sizes}" href="${src}">`);
  const tileImage = `<meta name="msapplication-TileImage" content="/ms-icon-144x144.png">`;
  return [...links("icon", "favicon"), ...links("apple-touch-icon", "apple-icon"), tileImage].join("\n  ");
}

/** The contents, by file name, of the PNG files named, of favicon.ico, the manifest and the tile configuration. */
async function makeIconFiles(markSvg, names) {
  await initWasm(fs.readFileSync(require.resolve("@resvg/resvg-wasm/index_bg.wasm")));
  const draw = (sizePx) => new Resvg(markSvg, { fitTo: { mode: "width", value: sizePx } }).render().asPng();
  return {
    ...Object.fromEntries(names.map((name) => [name, draw(statedSizePx(name) || kUnsizedIconPx)])),
    "favicon.ico": wrapInIco(draw(kFaviconSizePx), kFaviconSizePx),
    "manifest.json": manifest(names),
    "browserconfig.xml": tileConfiguration(names),
  };
}

module.exports = { iconLinks, makeIconFiles };
