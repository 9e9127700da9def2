// The web page in a real browser: Debian's chromium, headless, driven by
// puppeteer-core against the page served here on 127.0.0.1.  The canvas must
// show exactly what the desktop build's headless `snap` writes for the same
// input, on every adapter, for a dropped model and for a dropped file that is
// no model; files the page cannot use are refused with a message; a
// recording in the page replays on the desktop to the page's own GIF; the
// page spends next to no time while nothing happens.
//   KORV_BINARY=build/korvantise KORV_PAGE=build-web node --test tests/web/
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { readPng } from "./png.mjs";
import { DAE, GLB, GLTF, OBJ, STL, wavyGrid, wavyStl } from "./meshes.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const binary = path.resolve(process.env.KORV_BINARY || path.join(root, "build/korvantise"));
const pageDir = path.resolve(process.env.KORV_PAGE || path.join(root, "build-web"));
const chromium = process.env.KORV_CHROMIUM || "/usr/bin/chromium";
const work = fs.mkdtempSync(path.join(os.tmpdir(), "korv-web-"));

const PYRAMID = "3\n0 0 0\n1 0 0\n0 1 1\n4\n1 0\n2 4\n3 4\n1 4\n";
const ADAPTERS = [
  { name: "ega", row: 11 },
  { name: "cga_high", row: 12 },
  { name: "cga_low", row: 13 },
  { name: "hercules", row: 14 },
];
const SHOW = [22, 21];
const FILE = [17, 17];

let server, base, browser;
let keepWork = false;  // a failed comparison leaves its picture here

// The page's files by their names, and under extra/ the files of
// `extraDir`: models that an address can ask the page to fetch.
// Each server notes the paths it was asked for, in order, in `served`.
function serve(dir, extraDir = work) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                  ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml" };
  const served = [];
  const server = http.createServer((request, response) => {
    const where = new URL(request.url, "http://x").pathname;
    served.push(where);
    const name = path.basename(where) || "index.html";
    const file = path.join(where.startsWith("/extra/") ? extraDir : dir, name);
    if (!fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(name)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
  });
  server.served = served;
  return server;
}

before(async () => {
  server = serve(pageDir);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: fs.mkdtempSync(path.join(work, "profile-")),
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (!keepWork) fs.rmSync(work, { recursive: true, force: true });
});

const DESKTOP = { width: 1024, height: 768 };
const PHONE = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const PHONE_ON_ITS_SIDE = { width: 844, height: 390, isMobile: true, hasTouch: true, isLandscape: true, deviceScaleFactor: 3 };

async function openPage(query = "", viewport = DESKTOP, at = base) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.errors = errors;
  await page.setViewport(viewport);
  await page.goto(at + query);
  await page.waitForFunction(() => window.korvantise && window.korvantise.firstPictureMs !== null, { timeout: 20000 });
  page.box = await (await page.$("#screen")).boundingBox();
  return page;
}

// The middle of a text cell (1-based), in page coordinates.
function cellPoint(page, [column, row]) {
  const { x, y, width, height } = page.box;
  return [x + (((column - 1) * 8 + 4) * width) / 640, y + (((row - 1) * 8 + 4) * height) / 200];
}

async function clickCell(page, cell) {
  const [x, y] = cellPoint(page, cell);
  await page.mouse.click(x, y);
}

async function waitForStatus(page, text) {
  await page.waitForFunction((t) => document.getElementById("status").textContent.includes(t), { timeout: 10000 }, text);
}

// Starts a viewing run from the options screen and turns the model by
// (dx, dy) CSS pixels, which the page counts as mickeys.
async function showAndTurn(page, dx, dy) {
  await clickCell(page, SHOW);
  await waitForStatus(page, "turn the model");
  const [x, y] = cellPoint(page, SHOW);
  await page.mouse.move(x + dx, y + dy, { steps: 1 });
}

// The desktop build's picture after the same input: a headless run in a
// directory holding the sample models and `files`.
// `status` is the exit status the run should end with: 3 when the script is
// used up while the program waits for input, as most of these are meant to.
function headlessSnap(name, scriptLines, { files = {}, args = ["cube.3d"], status = 3 } = {}) {
  const dir = fs.mkdtempSync(path.join(work, `${name}-`));
  for (const model of fs.readdirSync(path.join(root, "models")).filter((f) => f.endsWith(".3d"))) {
    fs.copyFileSync(path.join(root, "models", model), path.join(dir, model));
  }
  for (const [file, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, file), text);
  const script = [...scriptLines, "screen screen.txt", "snap snap.png"].join("\n") + "\n";
  fs.writeFileSync(path.join(dir, "script.txt"), script);
  let ended = 0;
  try {
    execFileSync(binary, ["--headless", "--script", "script.txt", ...args], { cwd: dir, stdio: "pipe" });
  } catch (error) {
    if (error.status === null) throw error;
    ended = error.status;
  }
  assert.equal(ended, status, `${name}: the headless run's exit status`);
  return { picture: readPng(fs.readFileSync(path.join(dir, "snap.png"))),
           screen: fs.readFileSync(path.join(dir, "screen.txt"), "utf8") };
}

// The row (1-based) on which a name stands in a text-screen dump.
function rowOf(screen, name) {
  const row = screen.split("\n").findIndex((line) => line.includes(name));
  assert.ok(row >= 0, `${name} is not on the screen:\n${screen}`);
  return row + 1;
}

async function canvasPixels(page) {
  const { width, height, data } = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const image = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    let text = "";
    for (let i = 0; i < image.data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, image.data.subarray(i, i + 0x8000));
    }
    return { width: canvas.width, height: canvas.height, data: btoa(text) };
  });
  return { width, height, rgba: Buffer.from(data, "base64") };
}

function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Infinity;
  let count = 0;
  for (let i = 0; i < a.rgba.length; i += 4) {
    if (a.rgba[i] !== b.rgba[i] || a.rgba[i + 1] !== b.rgba[i + 1] || a.rgba[i + 2] !== b.rgba[i + 2]) count++;
  }
  return count;
}

// The canvas settles on the expected picture within a few seconds, or the
// test fails and leaves the canvas's picture as NAME-actual.png.
async function expectCanvas(page, expected, name) {
  let actual, differing;
  for (const start = Date.now(); Date.now() - start < 5000; await new Promise((r) => setTimeout(r, 100))) {
    actual = await canvasPixels(page);
    differing = differingPixels(actual, expected);
    if (differing === 0) return;
  }
  const png = await page.evaluate(() => document.getElementById("screen").toDataURL("image/png"));
  const kept = path.join(work, `${name}-actual.png`);
  keepWork = true;
  fs.writeFileSync(kept, Buffer.from(png.split(",")[1], "base64"));
  assert.fail(`${name}: the canvas (${actual.width} x ${actual.height}) differs from the headless snap ` +
              `(${expected.width} x ${expected.height}) in ${differing} pixels; the canvas is in ${kept}`);
}

async function dropFiles(page, files) {
  await page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const { name, text, size, base64 } of list) {
      const body = size ? new Uint8Array(size).fill(0x31) : base64 ? Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)) : text;
      transfer.items.add(new File([body], name));
    }
    document.getElementById("drop").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files);
}

async function messageAfter(page, action) {
  await page.evaluate(() => { document.getElementById("message").textContent = ""; });
  await action();
  await page.waitForFunction(() => {
    const message = document.getElementById("message");
    return message.textContent !== "" && !message.classList.contains("working");
  }, { timeout: 30000 });
  return page.evaluate(() => document.getElementById("message").textContent);
}

// CPU time the page's renderer spent on tasks over `seconds` of idling.
async function idleTaskSeconds(page, seconds) {
  const session = await page.createCDPSession();
  await session.send("Performance.enable");
  const taskSeconds = async () => (await session.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  const before = await taskSeconds();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const spent = (await taskSeconds()) - before;
  await session.detach();
  return spent;
}

describe("the web page", () => {
  for (const adapter of ADAPTERS) {
    test(`${adapter.name}: a turned model as the desktop build draws it`, async () => {
      const page = await openPage();
      await clickCell(page, [13, adapter.row]);
      await showAndTurn(page, 40, -20);
      const { picture } = headlessSnap(adapter.name, [`click 13 ${adapter.row}`, "click 22 21", "motion 40 -20"]);
      await expectCanvas(page, picture, adapter.name);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test("a dropped model is listed by FILE and shown; a dropped file that is no model gets the program's failure screen", async () => {
    const page = await openPage();
    const added = await messageAfter(page, () => dropFiles(page, [{ name: "pyramid.3d", text: PYRAMID }]));
    assert.match(added, /"pyramid\.3d" is on the DOS drive/);
    const files = { "pyramid.3d": PYRAMID };
    const row = rowOf(headlessSnap("list", ["click 17 17"], { files }).screen, "PYRAMID.3D");
    await clickCell(page, FILE);
    await clickCell(page, [30, row]);
    await showAndTurn(page, -30, 25);
    const shown = headlessSnap("pyramid", ["click 17 17", `click 30 ${row}`, "click 22 21", "motion -30 25"], { files });
    await expectCanvas(page, shown.picture, "dropped_model");

    await clickCell(page, SHOW);  // back to the options screen
    await waitForStatus(page, "the options on the screen");
    const broken = { ...files, "notes.3d": "these are my notes\n" };
    await messageAfter(page, () => dropFiles(page, [{ name: "notes.3d", text: broken["notes.3d"] }]));
    const notesRow = rowOf(headlessSnap("list2", ["click 17 17"], { files: broken }).screen, "NOTES.3D");
    await clickCell(page, FILE);
    await clickCell(page, [30, notesRow]);
    await clickCell(page, SHOW);
    const failure = headlessSnap("notes", ["click 17 17", `click 30 ${notesRow}`, "click 22 21"], { files: broken });
    assert.match(failure.screen, /File error/);
    await expectCanvas(page, failure.picture, "dropped_failure");
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("files the page cannot use are refused with a message and stay off the drive", async () => {
    const page = await openPage();
    const cases = [
      { file: { name: "teapot.obj", text: "v 0 0 0\n" }, says: /"teapot\.obj" cannot be converted/ },
      { file: { name: "ship.3ds", text: "MM" }, says: /"ship\.3ds" cannot be converted/ },
      { file: { name: "notes.txt", text: "hello\n" }, says: /not a model file/ },
      { file: { name: "huge.3d", size: 1024 * 1024 + 1 }, says: /larger than 1 MB/ },
    ];
    for (const { file, says } of cases) {
      assert.match(await messageAfter(page, () => dropFiles(page, [file])), says, file.name);
    }
    const picked = path.join(work, "chair.stl");
    fs.writeFileSync(picked, "solid chair\nendsolid chair\n");
    const input = await page.$("#files");
    assert.match(await messageAfter(page, () => input.uploadFile(picked)), /"chair\.stl" cannot be converted/);
    const { picture } = headlessSnap("refused_list", ["click 17 17"]);
    await clickCell(page, FILE);
    await expectCanvas(page, picture, "refused_list");
    await page.close();
  });

  test("\"Press any key\" is answered by a key and by a click", async () => {
    const { picture } = headlessSnap("any_key", ["click 22 21", "key"], { args: [] });
    for (const answer of ["key", "click"]) {
      const page = await openPage("?model=");
      await clickCell(page, SHOW);
      await waitForStatus(page, "Press a key, or click or tap the picture");
      if (answer === "key") await page.keyboard.press("KeyA");
      else await clickCell(page, SHOW);
      await expectCanvas(page, picture, `any_${answer}`);
      await page.close();
    }
  });

  test("EXIT ends the program: the last screen stays and the page says how it ended", async () => {
    const page = await openPage();
    await clickCell(page, [43, 21]);
    await waitForStatus(page, "The program has ended (exit status 0)");
    const { picture } = headlessSnap("exit", ["click 43 21"], { status: 0 });
    await expectCanvas(page, picture, "exit");
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("a dropped model too large for the program's memory ends it with its own message and status 1", async () => {
    const vertices = 6000;
    const big = `${vertices}\n${"1 2 3\n".repeat(vertices)}1\n1 0\n`;
    const page = await openPage();
    assert.match(await messageAfter(page, () => dropFiles(page, [{ name: "big.3d", text: big }])), /on the DOS drive/);
    const files = { "big.3d": big };
    const row = rowOf(headlessSnap("big_list", ["click 17 17"], { files }).screen, "BIG.3D");
    await clickCell(page, FILE);
    await clickCell(page, [30, row]);
    await clickCell(page, SHOW);
    await waitForStatus(page, "The program has ended (exit status 1)");
    const ended = headlessSnap("big", ["click 17 17", `click 30 ${row}`, "click 22 21"], { files, status: 1 });
    assert.match(ended.screen, /OUT OF MEMORY/);
    await expectCanvas(page, ended.picture, "out_of_memory");
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("the screenshot button saves the picture on screen at 4:3 as a PNG", async () => {
    const page = await openPage();
    await clickCell(page, [13, 12]);
    await showAndTurn(page, 25, 5);
    const native = headlessSnap("shot", ["click 13 12", "click 22 21", "motion 25 5"]).picture;
    await expectCanvas(page, native, "shot");
    // The download is caught in the page: its name and its bytes.
    await page.evaluate(() => {
      HTMLAnchorElement.prototype.click = function () { window.caught = { name: this.download, href: this.href }; };
    });
    // Clicked from the page's side: the captured pointer cannot reach the button.
    assert.match(await messageAfter(page, () => page.$eval("#shot", (button) => button.click())), /Saved the picture as korvantise-0001\.png/);
    const { name, data } = await page.evaluate(async () => {
      const bytes = new Uint8Array(await (await fetch(window.caught.href)).arrayBuffer());
      let text = "";
      for (const byte of bytes) text += String.fromCharCode(byte);
      return { name: window.caught.name, data: btoa(text) };
    });
    assert.equal(name, "korvantise-0001.png");
    const saved = readPng(Buffer.from(data, "base64"));
    assert.deepEqual([saved.width, saved.height], [640, 480]);  // CGA 640 x 200 as a 4:3 monitor showed it
    // Nearest-neighbour rows: the saved row under each native row's centre is that row.
    for (const y of [0, 57, 133, 199]) {
      const savedRow = Math.floor(((2 * y + 1) * 480) / 400);
      const at = (picture, row) => picture.rgba.subarray(row * picture.width * 4, (row + 1) * picture.width * 4);
      assert.ok(at(saved, savedRow).equals(at(native, y)), `row ${y}`);
    }
    await page.close();
  });

  // Shift+F12 starts a recording and the record button stops it; the page
  // offers the recording's GIF and its script, and the script, replayed by
  // the desktop build on a drive of the same models, gives the same GIF,
  // byte for byte: every frame the page showed, as long.
  test("a recording offers its GIF and its script, which the desktop replays to the same GIF", async () => {
    const page = await openPage();
    await clickCell(page, [13, 13]);  // CGA low resolution, before the recording: its script reaches it untimed
    await page.focus("#screen");
    await page.keyboard.down("Shift");
    await page.keyboard.press("F12");
    await page.keyboard.up("Shift");
    await page.waitForFunction(() => document.getElementById("record").textContent.startsWith("Stop recording"),
                               { timeout: 5000 });
    await new Promise((r) => setTimeout(r, 300));
    await showAndTurn(page, 20, 4);
    const [x, y] = cellPoint(page, SHOW);
    for (let k = 1; k <= 6; k++) {
      await new Promise((r) => setTimeout(r, 80));
      await page.mouse.move(x + 20 + 9 * k, y + 4 + (k % 2), { steps: 1 });
    }
    await new Promise((r) => setTimeout(r, 200));
    await page.mouse.down();
    await page.mouse.up();
    await waitForStatus(page, "Click or tap the options");
    await new Promise((r) => setTimeout(r, 300));
    const message = await messageAfter(page, () => page.$eval("#record", (button) => button.click()));
    assert.match(message, /^Recorded: korvantise-0001\.gif and its script korvantise-0001\.txt/);
    assert.equal(await page.$eval("#record", (button) => button.textContent), "Record");
    const files = await page.evaluate(async () => {
      const read = async (href) => {
        const bytes = new Uint8Array(await (await fetch(href)).arrayBuffer());
        let text = "";
        for (const byte of bytes) text += String.fromCharCode(byte);
        return btoa(text);
      };
      const { gif, script, gifHref, scriptHref } = window.korvantise.recording;
      return { gif, script, gifData: await read(gifHref), scriptData: await read(scriptHref) };
    });
    assert.deepEqual([files.gif, files.script], ["korvantise-0001.gif", "korvantise-0001.txt"]);
    const dir = fs.mkdtempSync(path.join(work, "recording-"));
    for (const model of fs.readdirSync(path.join(root, "models")).filter((f) => f.endsWith(".3d"))) {
      fs.copyFileSync(path.join(root, "models", model), path.join(dir, model));
    }
    const recorded = Buffer.from(files.gifData, "base64");
    const script = Buffer.from(files.scriptData, "base64").toString("utf8");
    fs.writeFileSync(path.join(dir, "recorded.gif"), recorded);
    fs.writeFileSync(path.join(dir, files.script), script);
    assert.match(script, /korvantise --render=OUT\.gif --script=THIS cube\.3d/);
    assert.ok((script.match(/^wait /gm) || []).length >= 4, script);
    execFileSync(binary, ["--render=replayed.gif", `--script=${files.script}`, "cube.3d"], { cwd: dir, stdio: "pipe" });
    const replayed = fs.readFileSync(path.join(dir, "replayed.gif"));
    if (!replayed.equals(recorded)) keepWork = true;
    assert.ok(replayed.equals(recorded), `the replay of ${path.join(dir, files.script)} differs from the page's GIF`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // A page that polled without waiting would take a whole core; one that
  // redrew at every display refresh, several per cent.  The margin covers
  // the browser's own work after a load on a busy machine.
  test("an idle page spends next to no time, on the options screen and on a model", async () => {
    const seconds = 4;
    const page = await openPage();
    await new Promise((r) => setTimeout(r, 1500));
    const options = await idleTaskSeconds(page, seconds);
    await showAndTurn(page, 10, 10);
    await new Promise((r) => setTimeout(r, 1500));
    const model = await idleTaskSeconds(page, seconds);
    const percent = (spent) => ((spent / seconds) * 100).toFixed(2);
    console.log(`idle: ${percent(options)} % of a core on the options screen, ${percent(model)} % on a model`);
    assert.ok(options < 0.05 * seconds && model < 0.05 * seconds, `idle task time over ${seconds} s: ${options} s, ${model} s`);
    await page.close();
  });

  test("load size, start time and a frame's time", async () => {
    const sizes = ["index.html", "korvantise.js", "korvantise.wasm"].map((f) => {
      const bytes = fs.readFileSync(path.join(pageDir, f));
      return { f, bytes: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
    });
    const page = await openPage("?model=wave.3d");
    const start = await page.evaluate(() => window.korvantise.firstPictureMs);
    await clickCell(page, [13, 11]);
    await showAndTurn(page, 1, 0);
    const [x, y] = cellPoint(page, SHOW);
    // The browser's own trace gives each task of the page's thread with its
    // time on a processor as well as its wall time: on a busy machine the
    // wall time of a frame also counts the time other processes had.
    await page.tracing.start({ categories: ["disabled-by-default-devtools.timeline"] });
    for (let i = 0; i < 60; i++) {
      await page.mouse.move(x + 1 + ((i % 2) ? 0 : 7), y, { steps: 1 });
      await new Promise((r) => setTimeout(r, 20));
    }
    await new Promise((r) => setTimeout(r, 300));
    const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString("utf8")).traceEvents;
    const stats = await page.evaluate(() => window.korvantise.frameStats());
    // Only the page's own renderer: the browser runs renderers of its own
    // (its preloaded address-bar pop-up, for one) whose tasks are not the page's.
    const pagePids = new Set(trace.filter((e) => e.name === "FunctionCall" && JSON.stringify(e.args || {}).includes(base))
      .map((e) => e.pid));
    const rendererMain = trace.filter((e) => e.name === "thread_name" && e.args && e.args.name === "CrRendererMain" &&
                                             pagePids.has(e.pid)).map((e) => `${e.pid}/${e.tid}`);
    const tasks = trace.filter((e) => e.name === "RunTask" && e.dur && rendererMain.includes(`${e.pid}/${e.tid}`));
    const longestCpu = tasks.reduce((worst, t) => (t.tdur > worst.tdur ? t : worst), { tdur: 0, dur: 0 });
    const longestWall = tasks.reduce((worst, t) => Math.max(worst, t.dur), 0);
    const total = sizes.reduce((sum, s) => sum + s.bytes, 0);
    const gzip = sizes.reduce((sum, s) => sum + s.gzip, 0);
    console.log(`load: ${sizes.map((s) => `${s.f} ${s.bytes} B`).join(", ")}; ${total} B in all, ${gzip} B gzipped`);
    console.log(`start: first picture ${start.toFixed(0)} ms after navigation, of which the rehearsal of the ` +
                `viewing runs ${stats.rehearsal_ms.toFixed(0)} ms`);
    console.log(`frame (wave.3d, EGA): program ${(stats.program_ms_total / stats.frames).toFixed(2)} ms mean over ` +
                `${stats.frames} frames (worst ${stats.program_ms_worst.toFixed(2)} ms, frame ${stats.worst_frame}); putting a picture on the ` +
                `canvas ${(stats.present_ms_total / stats.presents).toFixed(2)} ms mean; the page's longest task ` +
                `${(longestCpu.tdur / 1000).toFixed(1)} ms on a processor (${(longestCpu.dur / 1000).toFixed(1)} ms wall), ` +
                `the longest by wall time ${(longestWall / 1000).toFixed(1)} ms`);
    assert.ok(stats.frames > 0);
    await page.close();
  });

  test("touch: a tap clicks where it lands, a finger turns the model, a two-finger tap ends the run", async () => {
    const page = await openPage("", PHONE);
    const tap = async (cell) => { const [x, y] = cellPoint(page, cell); await page.touchscreen.tap(x, y); };
    await tap(FILE);
    await expectCanvas(page, headlessSnap("touch_list", ["click 17 17"]).picture, "touch_list");
    await tap([30, rowOf(headlessSnap("touch_rows", ["click 17 17"]).screen, "WAVE.3D")]);
    await tap(SHOW);
    await waitForStatus(page, "turn the model");
    const [x, y] = cellPoint(page, SHOW);
    await page.touchscreen.touchStart(x, y);
    await page.touchscreen.touchMove(x + 30, y - 12);
    await page.touchscreen.touchEnd();
    const row = rowOf(headlessSnap("touch_rows2", ["click 17 17"]).screen, "WAVE.3D");
    const turned = headlessSnap("touch_turn", ["click 17 17", `click 30 ${row}`, "click 22 21", "motion 30 -12"]);
    await expectCanvas(page, turned.picture, "touch_turn");
    // Two fingers together: CDP's touch events carry both at once.
    const session = await page.createCDPSession();
    const fingers = [{ x, y, id: 1 }, { x: x + 80, y, id: 2 }];
    await session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: fingers });
    await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await session.detach();
    await waitForStatus(page, "the options on the screen");
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  for (const [name, viewport] of [["portrait", PHONE], ["landscape", PHONE_ON_ITS_SIDE]]) {
    test(`a phone ${name} (${viewport.width} x ${viewport.height}) shows the whole picture at 4:3 and reaches every control`, async () => {
      const page = await openPage("", viewport);
      const layout = () => page.evaluate(() => {
        const box = (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; };
        return { screen: box(document.getElementById("screen")), width: innerWidth, height: innerHeight,
                 scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.documentElement.scrollHeight,
                 controls: [...document.querySelectorAll("button, label.button, #drop, #mesh-options label, #samples a")].map(box) };
      });
      const seen = await layout();
      const { screen } = seen;
      assert.ok(screen.x >= 0 && screen.y >= 0 && screen.x + screen.width <= seen.width + 0.5 &&
                screen.y + screen.height <= seen.height + 0.5, `the picture ${JSON.stringify(screen)} is not inside the ${seen.width} x ${seen.height} view`);
      assert.ok(Math.abs(screen.width / screen.height - 4 / 3) < 0.01, `the picture is ${screen.width} x ${screen.height}`);
      assert.ok(screen.width >= 0.5 * Math.min(seen.width, (seen.height * 4) / 3), `the picture is small: ${screen.width} px wide`);
      assert.ok(seen.scrollWidth <= seen.width, "the page scrolls sideways");
      for (const control of seen.controls) {
        assert.ok(control.width > 0 && control.x >= 0 && control.x + control.width <= seen.width + 0.5 &&
                  control.y + control.height <= seen.scrollHeight + 0.5, `a control out of reach: ${JSON.stringify(control)}`);
      }
      // Full screen: the picture alone, as large as the view allows.
      await page.$eval("#full", (button) => button.click());
      await page.waitForFunction(() => document.body.classList.contains("full"));
      const full = (await layout()).screen;
      assert.ok(Math.abs(Math.max(full.width / seen.width, full.height / seen.height) - 1) < 0.01, `full screen: ${JSON.stringify(full)}`);
      await page.$eval("#full", (button) => button.click());
      await page.waitForFunction(() => !document.body.classList.contains("full"));
      await page.close();
    });
  }

  test("the browser's own keys are left to the browser; the others go to the program", async () => {
    const page = await openPage();
    const cases = [
      { code: "F5", key: "F5", taken: false }, { code: "F11", key: "F11", taken: false },
      { code: "F12", key: "F12", taken: false }, { code: "KeyR", key: "r", ctrlKey: true, taken: false },
      { code: "KeyW", key: "w", ctrlKey: true, taken: false },
      { code: "KeyI", key: "I", ctrlKey: true, shiftKey: true, taken: false },
      { code: "Tab", key: "Tab", taken: false },
      { code: "KeyA", key: "a", taken: true }, { code: "Space", key: " ", taken: true },
      { code: "Enter", key: "Enter", taken: true },
    ];
    for (const { taken, ...key } of cases) {
      const prevented = await page.$eval("#screen", (canvas, init) =>
        !canvas.dispatchEvent(new KeyboardEvent("keydown", { ...init, bubbles: true, cancelable: true })), key);
      assert.equal(prevented, taken, JSON.stringify(key));
    }
    await page.close();
  });

  test("?model= opens a sample or a model from the page's own site, and the samples are links", async () => {
    const extra = fs.mkdtempSync(path.join(work, "extra-"));
    fs.writeFileSync(path.join(extra, "pyr.3d"), PYRAMID);
    const own = serve(pageDir, extra);
    await new Promise((resolve) => own.listen(0, "127.0.0.1", resolve));
    const at = `http://127.0.0.1:${own.address().port}/`;
    try {
      const page = await openPage("?model=extra/pyr.3d", DESKTOP, at);
      await showAndTurn(page, 20, 10);
      const files = { "pyr.3d": PYRAMID };
      await expectCanvas(page, headlessSnap("fetched", ["click 22 21", "motion 20 10"], { files, args: ["pyr.3d"] }).picture, "fetched");
      assert.deepEqual(page.errors, []);
      await page.close();

      // A mesh file is converted before the program starts.
      for (const [name, body] of Object.entries(STL)) fs.writeFileSync(path.join(extra, name), body);
      const mesh = await openPage("?model=extra/wedge.stl", DESKTOP, at);
      assert.match(await mesh.$eval("#message", (m) => m.textContent), /"wedge\.3d" is on the DOS drive/);
      await showAndTurn(mesh, -25, 10);
      await expectCanvas(mesh, headlessSnap("fetched_mesh", ["click 22 21", "motion -25 10"], { files: STL, args: ["wedge.stl"] }).picture,
                         "fetched_mesh");
      assert.deepEqual(mesh.errors, []);
      await mesh.close();

      // A glTF comes with the buffer it names beside it.
      for (const [name, body] of Object.entries(GLTF)) fs.writeFileSync(path.join(extra, name), body);
      const gltf = await openPage("?model=extra/spire.gltf", DESKTOP, at);
      assert.match(await gltf.$eval("#message", (m) => m.textContent), /"spire\.3d" is on the DOS drive/);
      await showAndTurn(gltf, 30, -5);
      await expectCanvas(gltf, headlessSnap("fetched_gltf", ["click 22 21", "motion 30 -5"], { files: GLTF, args: ["spire.gltf"] }).picture,
                         "fetched_gltf");
      assert.deepEqual(gltf.errors, []);
      await gltf.close();

      for (const [query, says] of [["?model=http://example.com/x.3d", /its own site only/],
                                   ["?model=extra/missing.3d", /could not be fetched.*404/],
                                   ["?model=extra/teapot.obj", /could not be fetched|mesh/]]) {
        const refused = await openPage(query, DESKTOP, at);
        await refused.waitForFunction(() => document.getElementById("message").textContent !== "", { timeout: 10000 });
        assert.match(await refused.$eval("#message", (m) => m.textContent), says, query);
        await expectCanvas(refused, headlessSnap("not_fetched", [], { args: [] }).picture, "not_fetched");
        await refused.close();
      }

      const samples = await openPage("", DESKTOP, at);
      const links = await samples.$$eval("#samples a", (all) => all.map((a) => a.textContent));
      const models = fs.readdirSync(path.join(root, "models")).filter((f) => f.endsWith(".3d")).sort();
      assert.deepEqual(links, models);
      await Promise.all([samples.waitForNavigation(), samples.$eval("#samples a:last-child", (a) => a.click())]);
      await samples.waitForFunction(() => window.korvantise && window.korvantise.firstPictureMs !== null, { timeout: 20000 });
      const last = models[models.length - 1];
      await expectCanvas(samples, headlessSnap("sample_link", [], { args: [last] }).picture, "sample_link");
      await samples.close();
    } finally {
      own.closeAllConnections();
      own.close();
    }
  });

  test("?model=NAME opens the sample of that name, else the file NAME beside the page", async () => {
    // The page's own directory with a mesh and a model put beside it, as a
    // site publishes its models next to the page.
    const site = fs.mkdtempSync(path.join(work, "site-"));
    for (const file of fs.readdirSync(pageDir)) fs.symlinkSync(path.join(pageDir, file), path.join(site, file));
    for (const [name, body] of Object.entries(STL)) fs.writeFileSync(path.join(site, name), body);
    fs.writeFileSync(path.join(site, "house.3d"), PYRAMID);  // a sample's name: the sample wins
    const own = serve(site);
    await new Promise((resolve) => own.listen(0, "127.0.0.1", resolve));
    const at = `http://127.0.0.1:${own.address().port}/`;
    try {
      const mesh = await openPage("?model=wedge.stl", DESKTOP, at);
      assert.match(await mesh.$eval("#message", (m) => m.textContent), /"wedge\.3d" is on the DOS drive/);
      await showAndTurn(mesh, -25, 10);
      await expectCanvas(mesh, headlessSnap("beside_mesh", ["click 22 21", "motion -25 10"], { files: STL, args: ["wedge.stl"] }).picture,
                         "beside_mesh");
      assert.deepEqual(mesh.errors, []);
      await mesh.close();

      for (const name of ["house.3d", "HOUSE.3D"]) {
        const sample = await openPage(`?model=${name}`, DESKTOP, at);
        await expectCanvas(sample, headlessSnap("sample_by_name", [], { args: [name] }).picture, "sample_by_name");
        assert.equal(await sample.$eval("#message", (m) => m.textContent), "", name);
        await sample.close();
      }
      assert.ok(!own.served.some((where) => /house\.3d$/i.test(where)), `fetched: ${own.served}`);

      const missing = await openPage("?model=duck.glb", DESKTOP, at);
      await missing.waitForFunction(() => document.getElementById("message").textContent !== "", { timeout: 10000 });
      assert.match(await missing.$eval("#message", (m) => m.textContent), /"duck\.glb" could not be fetched.*404/);
      await missing.close();
    } finally {
      own.closeAllConnections();
      own.close();
    }
  });

  test("the page is installable and starts offline once it has been loaded", async () => {
    const own = serve(pageDir);
    await new Promise((resolve) => own.listen(0, "127.0.0.1", resolve));
    const at = `http://127.0.0.1:${own.address().port}/`;
    const page = await openPage("", DESKTOP, at);
    const kept = await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const cache = await caches.open("korvantise");
      for (let i = 0; i < 100 && (await cache.keys()).length < 6; i++) await new Promise((r) => setTimeout(r, 100));
      return (await cache.keys()).map((request) => new URL(request.url).pathname);
    });
    assert.ok(kept.includes("/korvantise.wasm") && kept.includes("/"), `kept: ${kept}`);
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
    await session.detach();
    assert.deepEqual(installabilityErrors, []);
    own.closeAllConnections();
    await new Promise((resolve) => own.close(resolve));
    await page.reload();
    await page.waitForFunction(() => window.korvantise && window.korvantise.firstPictureMs !== null, { timeout: 20000 });
    await expectCanvas(page, headlessSnap("offline", []).picture, "offline");
    await page.close();
  });

  // The files of a mesh as the page's drop takes them: text, or bytes.
  const asDropped = (files) => Object.entries(files).map(([name, body]) =>
    typeof body === "string" ? { name, text: body } : { name, base64: Buffer.from(body).toString("base64") });

  test("a dropped OBJ (with its .mtl), STL, GLB, glTF (with its .bin) and Collada file is converted and shown as the desktop shows the same file", async () => {
    // A page each: a viewing run starts where the last one left the model.
    for (const files of [OBJ, STL, GLB, GLTF, DAE]) {
      const page = await openPage();
      const name = Object.keys(files)[0];
      const model = name.replace(/\.[^.]+$/, ".3d");
      const said = await messageAfter(page, () => dropFiles(page, asDropped(files)));
      assert.match(said, new RegExp(`^${name.replace(".", "\\.")} \\([^)]*\\): \\d+ vertices.*\n"${model.replace(".", "\\.")}" is on the DOS drive`), said);
      // The desktop opens the mesh file itself.
      const row = rowOf(headlessSnap(`${name}_rows`, ["click 17 17"], { files: { [model]: "1\n0 0 0\n1\n1 0\n" } }).screen,
                        model.toUpperCase());
      await clickCell(page, FILE);
      await clickCell(page, [30, row]);
      await showAndTurn(page, 35, -15);
      const shown = headlessSnap(name, ["click 22 21", "motion 35 -15"], { files, args: [name] });
      await expectCanvas(page, shown.picture, `mesh_${name}`);
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  });

  test("mesh figures: the page's load before and after the first mesh, and a 100,000-triangle mesh from drop to picture", async () => {
    const own = serve(pageDir);
    await new Promise((resolve) => own.listen(0, "127.0.0.1", resolve));
    const page = await openPage("", DESKTOP, `http://127.0.0.1:${own.address().port}/`);
    // The page's files asked for so far, and their bytes as served and gzipped.
    const MESH_FILES = /assimpjs|korvantise-convert|mesh_reader|mesh_worker/;
    const loaded = () => {
      const files = [...new Set(own.served.map((where) => path.basename(where) || "index.html"))]
        .filter((name) => fs.existsSync(path.join(pageDir, name)));
      const bytes = files.map((name) => fs.readFileSync(path.join(pageDir, name)));
      return { files, bytes: bytes.reduce((sum, b) => sum + b.length, 0),
               gzip: bytes.reduce((sum, b) => sum + zlib.gzipSync(b, { level: 9 }).length, 0) };
    };
    const before = loaded();
    assert.ok(!before.files.some((name) => MESH_FILES.test(name)),
              `the mesh reader and converter load with the first mesh, not with the page: ${before.files}`);
    // A binary STL is read by the converter alone: the general reader is not loaded for it.
    const stl = Buffer.from(wavyStl(224)).toString("base64");  // 100,352 triangles
    const stlDropped = Date.now();
    const stlSaid = await messageAfter(page, () => dropFiles(page, [{ name: "ripples.stl", base64: stl }]));
    assert.match(stlSaid, /"ripples\.3d" is on the DOS drive/, stlSaid);
    const stlShown = Date.now() - stlDropped;
    const stlConverted = await page.evaluate(() => window.korvantise.lastConversion.ms);
    await messageAfter(page, () => dropFiles(page, [{ name: "ripples2.stl", base64: stl }]));
    const stlAgain = await page.evaluate(() => window.korvantise.lastConversion.ms);
    const withStl = loaded();
    assert.ok(withStl.files.filter((name) => MESH_FILES.test(name)).length === 4 &&
              !withStl.files.some((name) => /assimpjs/.test(name)), `${withStl.files}`);
    const grid = wavyGrid(224);  // 224 x 224 squares: 100,352 triangles
    const dropped = Date.now();
    const said = await messageAfter(page, () => dropFiles(page, [{ name: "waves.obj", text: grid }]));
    assert.match(said, /"waves\.3d" is on the DOS drive/, said);
    const converted = await page.evaluate(() => window.korvantise.lastConversion.ms);
    const after = loaded();
    // An OBJ too: the general reader is still not loaded.
    assert.ok(after.files.filter((name) => MESH_FILES.test(name)).length === 4 &&
              !after.files.some((name) => /assimpjs/.test(name)), `${after.files}`);
    const row = rowOf(headlessSnap("waves_rows", ["click 17 17"], { files: { "waves.3d": "1\n0 0 0\n1\n1 0\n" } }).screen, "WAVES.3D");
    await clickCell(page, FILE);
    await clickCell(page, [30, row]);
    await clickCell(page, SHOW);
    await waitForStatus(page, "turn the model");
    const shown = Date.now() - dropped;
    await messageAfter(page, () => dropFiles(page, [{ name: "waves2.obj", text: grid }]));
    const again = await page.evaluate(() => window.korvantise.lastConversion.ms);
    console.log(`mesh: load ${before.bytes} B (${before.gzip} B gzipped) before the first mesh, ${withStl.bytes} B ` +
                `(${withStl.gzip} B gzipped) after a binary STL, ${after.bytes} B (${after.gzip} B gzipped) after an OBJ; ` +
                `100,352 triangles of binary STL converted in ${stlConverted.toFixed(0)} ms after the drop (converter loaded ` +
                `with it), ${stlAgain.toFixed(0)} ms again with it loaded, the message ${stlShown} ms after the test's ` +
                `drop (its copy of the file into the page included); ` +
                `as OBJ converted in ${converted.toFixed(0)} ms after the drop (without the general reader); ` +
                `${shown} ms from the drop to the picture, with the clicks on FILE, the file and SHOW; ` +
                `${again.toFixed(0)} ms to convert it again with the reader loaded`);
    assert.deepEqual(page.errors, []);
    await page.close();
    own.closeAllConnections();
    own.close();
  });
});
