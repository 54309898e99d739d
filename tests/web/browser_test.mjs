// The web build in a real browser: Debian's chromium, headless, driven by puppeteer-core.
//   1. Every shipped solution script wins in the page; two rooms without cops win on the same
//      frame as the native headless run.
//   2. On the first room, a touch lasso around the robbers and touch drags (the room's own
//      script, played as touches) win it; the screenshot has colours, not a black frame.
//   3. After a reload the progress is still there: the next room starts, the saves are the same.
// Environment: LL_WEB_DIR (the page), LL_LOOTLOOP (the native binary), LL_NODE_MODULES,
// LL_SOURCE_DIR, LL_OUT_DIR (screenshots, scratch). Exit 77 (skipped) without chromium.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const env = (k) => { if (!process.env[k]) { console.error(`browser test: ${k} is not set`); process.exit(2); } return process.env[k]; };
const src = env('LL_SOURCE_DIR'), webDir = env('LL_WEB_DIR'), native = env('LL_LOOTLOOP'), out = env('LL_OUT_DIR');
const chromium = process.env.LL_CHROMIUM || '/usr/bin/chromium';
if (!fs.existsSync(chromium)) {
  console.log(`browser test skipped: no Chromium at ${chromium} (scripts/install-web-deps.sh could not install it)`);
  process.exit(77);
}
if (!fs.existsSync(path.join(webDir, 'index.html')) || !fs.existsSync(path.join(webDir, 'lootloop.wasm'))) {
  console.error(`browser test: no page in ${webDir} (make test and make web build it)`);
  process.exit(1);
}
const require = createRequire(path.join(env('LL_NODE_MODULES'), 'x.js'));
const puppeteer = require('puppeteer-core');
fs.mkdirSync(out, { recursive: true });

// Rooms without cops, compared to the frame with the native run.
const kCompared = ['heist_01', 'level_01'];
const kFirstRoom = 'tutorial';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let failures = 0;
const check = (ok, what) => { console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`); if (!ok) failures++; return ok; };

// The frame of the room's progression event ("Win" or "Fail") in an analytics file's text.
function outcome(analytics) {
  for (const line of analytics.split('\n')) {
    if (!line.trim()) continue;
    const e = JSON.parse(line);
    if (e.event === 'progression' && /^Level_(Win|Fail)_/.test(e.name)) return { name: e.name, frame: e.frame };
  }
  return null;
}

function nativeOutcome(script) {
  const dir = fs.mkdtempSync(path.join(out, 'native-'));
  const r = spawnSync(native, ['--headless', '--solve', path.join(src, 'assets/solutions', script + '.json'),
                               '--data-dir', dir], { encoding: 'utf8' });
  if (r.status !== 0) return { error: `native run of ${script} failed: ${r.stderr.trim()}` };
  return outcome(fs.readFileSync(path.join(dir, 'analytics.jsonl'), 'utf8'));
}

// The page server, on a free port.
async function serve() {
  const server = spawn('python3', [path.join(src, 'scripts/web-serve.py'), '--dir', webDir, '--port', '0', '--quiet'],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (d) => { text += d; const m = /(http:\/\/\S+\/)/.exec(text); if (m) resolve(m[1]); });
    server.on('exit', (code) => reject(new Error(`web-serve exited (${code})`)));
  });
  return { server, url };
}

async function newPage(browser, touch) {
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1, hasTouch: touch, isMobile: touch });
  page.logs = [];
  page.on('console', (m) => page.logs.push(`[${m.type()}] ${m.text()}`));
  page.on('pageerror', (e) => page.logs.push(`[pageerror] ${e.message}`));
  return page;
}

const readFile = (page, file) => page.evaluate((f) => {
  try { return Module.FS.readFile(f, { encoding: 'utf8' }); } catch (e) { return null; }
}, file);

async function scriptInPage(browser, url, script) {
  const page = await newPage(browser, false);
  await page.goto(`${url}index.html?args=${encodeURIComponent('--headless --solve ' + script)}`);
  await page.waitForFunction(() => window.probe.ended !== null || window.probe.error, { timeout: 120000 });
  const ended = await page.evaluate(() => window.probe.ended);
  const analytics = await readFile(page, '/tmp/lootloop-script/analytics.jsonl');
  const logs = page.logs;
  await page.close();
  return { ended, result: analytics ? outcome(analytics) : null, logs };
}

// Screen points of the page (CSS pixels) from the game's drawing-buffer pixels.
async function probe(page, fn, ...args) {
  return page.evaluate((f, a) => {
    const scale = Module.canvas.getBoundingClientRect().width / Module.canvas.width;
    const rect = Module.canvas.getBoundingClientRect();
    const json = JSON.parse(Module.UTF8ToString(Module['_' + f](...a)));
    const toCss = (x, y) => [rect.left + x * scale, rect.top + y * scale];
    if (json === null) return null;
    if (f === 'lootloop_probe_to_screen') return toCss(json[0], json[1]);
    return json.map(([x, z, sx, sy, sel]) => ({ x, z, at: sx === null ? null : toCss(sx, sy), selected: sel }));
  }, fn, args);
}

async function touchStroke(cdp, points, stepMs = 33) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: points[0][0], y: points[0][1], id: 1 }] });
  for (const [x, y] of points.slice(1)) {
    await sleep(stepMs);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y, id: 1 }] });
  }
  await sleep(150);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await sleep(200);
}

// Points every few pixels along a polyline, so the game sees a finger that moves smoothly.
function densify(pts, step = 12) {
  const outPts = [pts[0]];
  for (let i = 1; i < pts.length; ++i) {
    const [ax, ay] = pts[i - 1], [bx, by] = pts[i];
    const n = Math.max(1, Math.ceil(Math.hypot(bx - ax, by - ay) / step));
    for (let k = 1; k <= n; ++k) outPts.push([ax + (bx - ax) * k / n, ay + (by - ay) * k / n]);
  }
  return outPts;
}

const nearest = (robbers, x, z) => robbers.filter((r) => r.at)
  .sort((a, b) => Math.hypot(a.x - x, a.z - z) - Math.hypot(b.x - x, b.z - z))[0];

// Game time, not the clock's: a frame is at most 0.1 s of game time, so a slow machine (the
// software GPU) needs more of the clock for the same wait.
async function waitGameSeconds(page, seconds) {
  const start = await page.evaluate(() => window.probe.frames);
  const t0 = Date.now();
  while (Date.now() - t0 < seconds * 1000 ||
         (await page.evaluate(() => window.probe.frames)) - start < seconds * 10) await sleep(100);
}

// Until no robber moves any more (a few looks in a row, frames passing in between).
async function waitSettled(page, timeoutSeconds = 90) {
  let last = null, still = 0;
  const t0 = Date.now();
  while (still < 3 && Date.now() - t0 < timeoutSeconds * 1000) {
    await waitGameSeconds(page, 0.4);
    const now = (await probe(page, 'lootloop_probe_robbers')).map((r) => [r.x, r.z]);
    const moved = !last || last.length !== now.length ||
                  now.some(([x, z], i) => Math.hypot(x - last[i][0], z - last[i][1]) > 0.03);
    still = moved ? 0 : still + 1;
    last = now;
  }
}

// The first room's own script, played as touches: each lasso around the robbers it names,
// each drag from the robber nearest its start, each wait as a wait of game time.
async function playScriptByTouch(page, cdp, script) {
  const steps = JSON.parse(fs.readFileSync(path.join(src, 'assets/solutions', script + '.json'), 'utf8')).steps;
  for (const s of steps) {
    if (s.wait !== undefined) await waitGameSeconds(page, s.wait);
    else if (s.waitUntil === 'settled') await waitSettled(page);
    else if (s.waitUntil !== undefined) continue;  // spawned, selected: already so; won: checked by the caller
    else if (s.lassoRobbers) {
      const robbers = (await probe(page, 'lootloop_probe_robbers')).filter(
        (r) => r.at && Math.hypot(r.x - s.lassoRobbers[0], r.z - s.lassoRobbers[1]) <= s.within);
      if (!robbers.length) throw new Error('no robber on screen near ' + JSON.stringify(s.lassoRobbers));
      const cx = robbers.reduce((a, r) => a + r.at[0], 0) / robbers.length;
      const cy = robbers.reduce((a, r) => a + r.at[1], 0) / robbers.length;
      const radius = Math.max(...robbers.map((r) => Math.hypot(r.at[0] - cx, r.at[1] - cy))) + 30;
      const loop = [];
      for (let k = 0; k <= 36; ++k) loop.push([cx + radius * Math.cos(k * Math.PI / 18), cy + radius * Math.sin(k * Math.PI / 18)]);
      await touchStroke(cdp, loop);
      await page.screenshot({ path: path.join(out, 'browser-lasso.png') });
    } else if (s.drag) {
      const from = s.fromRobber || s.drag[0];
      const robber = nearest(await probe(page, 'lootloop_probe_robbers'), from[0], from[1]);
      if (!robber) throw new Error('no robber on screen near ' + JSON.stringify(from));
      const pts = [robber.at];
      for (const [x, z] of s.drag) pts.push(await probe(page, 'lootloop_probe_to_screen', x, z));
      await touchStroke(cdp, densify(pts), 40);
    } else {
      throw new Error('the touch player cannot play step ' + JSON.stringify(s));
    }
  }
}

const { server, url } = await serve();
const browser = await puppeteer.launch({
  executablePath: chromium, headless: true,
  args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--ignore-gpu-blocklist', '--window-size=540,960', '--touch-events=enabled',
         '--autoplay-policy=no-user-gesture-required'],
  userDataDir: fs.mkdtempSync(path.join(out, 'profile-')),
});
try {
  // 1. Every script wins in the page; two rooms without cops win on the native run's frame.
  const scripts = fs.readdirSync(path.join(src, 'assets/solutions')).filter((f) => f.endsWith('.json'))
    .map((f) => f.replace(/\.json$/, '')).sort();
  for (const script of scripts) {
    const page = await scriptInPage(browser, url, script);
    const won = page.ended === 0 && page.result && /^Level_Win_/.test(page.result.name);
    if (!check(won, `${script} wins in the page (${page.result ? page.result.name + ' on frame ' + page.result.frame : 'no outcome'})`))
      console.log(page.logs.filter((l) => /lootloop:|error/.test(l)).slice(0, 10).join('\n'));
    if (kCompared.includes(script)) {
      const n = nativeOutcome(script);
      check(n && !n.error && page.result && n.name === page.result.name && n.frame === page.result.frame,
            `${script} wins on the same frame as the native headless run (native ${n ? n.error || n.name + ' @' + n.frame : '?'})`);
    }
  }

  // 2. The first room by touch, in the window.
  let page = await newPage(browser, true);
  await page.goto(`${url}index.html`);
  await page.waitForFunction(() => window.probe.firstFrameMs !== null || window.probe.error, { timeout: 60000 });
  check(!(await page.evaluate(() => window.probe.error)), 'the page starts without an error');
  const cdp = await page.target().createCDPSession();
  await waitGameSeconds(page, 1);  // the crowd spawns
  try {
    await playScriptByTouch(page, cdp, kFirstRoom);
  } catch (e) {
    check(false, 'touch play of the first room: ' + e.message);
  }
  const analyticsFile = '/data/analytics.jsonl';
  let won = false;
  for (let t = 0; t < 120 && !won; ++t) {
    const a = await readFile(page, analyticsFile);
    won = !!a && a.includes('"name":"Level_Win_-1"');
    if (!won) await sleep(1000);
  }
  check(won, 'touches (a lasso, then drags) win the first room');
  const shot = path.join(out, 'browser-first-room.png');
  await page.screenshot({ path: shot });
  // The canvas's own pixels: many colours, not black.
  const colours = await page.evaluate(async () => {
    const img = new Image();
    const c = Module.canvas;
    const data = await new Promise((resolve) => requestAnimationFrame(() => resolve(c.toDataURL('image/png'))));
    img.src = data;
    await img.decode();
    const cv = document.createElement('canvas');
    cv.width = img.width; cv.height = img.height;
    const ctx = cv.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const px = ctx.getImageData(0, 0, cv.width, cv.height).data;
    const seen = new Set();
    let bright = 0, n = 0;
    for (let i = 0; i < px.length; i += 4 * 97) {
      seen.add((px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | (px[i + 2] >> 4));
      bright += (px[i] + px[i + 1] + px[i + 2]) / 3;
      ++n;
    }
    return { distinct: seen.size, mean: bright / n };
  });
  check(colours.distinct >= 16 && colours.mean > 30,
        `the screenshot has colours (${colours.distinct} distinct, mean brightness ${colours.mean.toFixed(0)}): ${shot}`);

  // 3. Reload: the saves are there and the next room starts.
  await page.waitForFunction(() => window.Module.lootloopStorage && !window.Module.lootloopStorage.busy &&
                                   window.Module.lootloopStorage.synced > 0, { timeout: 20000 });
  const settingsBefore = await readFile(page, '/data/settings.json');
  await page.reload();
  await page.waitForFunction(() => window.probe.firstFrameMs !== null || window.probe.error, { timeout: 60000 });
  await sleep(1000);
  const settingsAfter = await readFile(page, '/data/settings.json');
  const analyticsAfter = (await readFile(page, analyticsFile)) || '';
  const level = (text) => { try { return JSON.parse(text).CurrentLevelID; } catch (e) { return undefined; } };
  check(level(settingsBefore) !== undefined && level(settingsAfter) === level(settingsBefore),
        `the saved level is kept over a reload (${level(settingsBefore)} before, ${level(settingsAfter)} after)`);
  check(analyticsAfter.includes('"name":"Level_Win_-1"') && analyticsAfter.includes('"name":"Level_Start_0"'),
        'after the reload the progress is kept: the room after the first one starts');
  const probeFigures = await page.evaluate(() => {
    const p = window.probe, c = p.cpuMs.slice(10), s = [...c].sort((a, b) => a - b);
    return { firstFrameMs: Math.round(p.firstFrameMs), frames: p.frames,
             cpuMsMean: c.length ? +(c.reduce((a, b) => a + b, 0) / c.length).toFixed(2) : null,
             cpuMsP50: s.length ? +s[Math.floor(s.length / 2)].toFixed(2) : null };
  });
  console.log('figures ' + JSON.stringify(probeFigures));
  await page.screenshot({ path: path.join(out, 'browser-after-reload.png') });
} finally {
  await browser.close();
  server.kill();
}
console.log(failures ? `browser test: ${failures} check(s) failed` : 'browser test: every check passed');
process.exit(failures ? 1 : 0);
