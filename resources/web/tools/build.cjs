// Makes the files of the live-coding page. NODE_PATH names the packages that scripts/setup installed.
//
// Usage: node build.cjs <output folder> <name of a PNG icon>...

const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");
const esbuild = require("esbuild");

const { iconLinks, makeIconFiles } = require("./icons.cjs");

const kSourceFolder = path.dirname(__dirname);
const kBrowsers = ["chrome111", "firefox113", "safari16.2"];
const kFontWeights = { Regular: 400, Medium: 500, Bold: 700 };
const kHashLength = 8;

const readSource = (name) => fs.readFileSync(path.join(kSourceFolder, name), "utf8");

function bundle(entry) {
  return esbuild.buildSync({
    entryPoints: [path.join(kSourceFolder, entry)],
    nodePaths: [process.env.NODE_PATH],
    loader: { ".lua": "text" },
    external: ["/fonts/*"],
    format: "esm",
    target: kBrowsers,
    bundle: true,
    minify: true,
    write: false,
  }).outputFiles[0].text;
}

/** Browsers keep these files for a week, so other content must have another name. */
function hashedName(content, extension) {
  return `index-${crypto.createHash("sha256").update(content).digest("hex").slice(0, kHashLength)}.${extension}`;
}

function fontFiles() {
  const font = (weight) => require.resolve(`@fontsource/jetbrains-mono/files/jetbrains-mono-latin-${weight}-normal.woff2`);
  return Object.fromEntries(
    Object.entries(kFontWeights).map(([name, weight]) => [`JetBrainsMono-${name}.woff2`, fs.readFileSync(font(weight))]),
  );
}

async function main(outputFolder, ...iconNames) {
  const script = bundle("src/main.js");
  const styleSheet = bundle("styles/main.css");
  const fields = {
    script: hashedName(script, "js"),
    styleSheet: hashedName(styleSheet, "css"),
    mark: readSource("mark.svg"),
    icons: iconLinks(iconNames),
  };
  const fillIn = (template) => readSource(template).replace(/{{(\w+)}}/g, (_, name) => fields[name]);

  const files = {
    "index.js": script,
    "index.css": styleSheet,
    "index.html": fillIn("index.html"),
    "BundleNames.h": fillIn("tools/BundleNames.h.in"),
    ...fontFiles(),
    ...(await makeIconFiles(fields.mark, iconNames)),
  };
  fs.mkdirSync(outputFolder, { recursive: true });
  for (const [name, content] of Object.entries(files)) fs.writeFileSync(path.join(outputFolder, name), content);
}

main(...process.argv.slice(2));
