// Drives a headless Chromium for Browser.cpp. Each line of input is a request, and each line of output its reply.
//
// Usage: node browser.cjs <folder of playwright-core> <time-out in milliseconds>

const readline = require("node:readline");

const [playwrightFolder, timeoutMs] = process.argv.slice(2);
const { chromium } = require(playwrightFolder);

const kChromium = "/usr/bin/chromium";
const AsyncFunction = (async () => {}).constructor;

async function main() {
  const browser = await chromium.launch({ executablePath: kChromium });
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 }, colorScheme: "dark" });
  page.setDefaultTimeout(Number(timeoutMs));

  const faults = [];
  page.on("pageerror", (error) => faults.push(`the page threw ${error.stack}`));
  page.on("response", (response) => response.ok() || faults.push(`${response.status()} for ${response.url()}`));
  page.on("request", (request) => {
    const isLocal = ["127.0.0.1", "localhost"].includes(new URL(request.url()).hostname);
    if (!isLocal) faults.push(`the page asked for ${request.url()}`);
  });

  for await (const line of readline.createInterface({ input: process.stdin })) {
    const { script, argument } = JSON.parse(line);
    let value = null;
    try {
      value = (await new AsyncFunction("page", "argument", script)(page, argument)) ?? null;
    } catch (error) {
      faults.push(error.message);
    }
    console.log(JSON.stringify({ value, fault: faults.splice(0).join("\n") }));
  }
  await browser.close();
}

main();
