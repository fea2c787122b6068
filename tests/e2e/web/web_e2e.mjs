// The web page in headless Chromium, served on 127.0.0.1 by a small static server of our own.
//
//   node web_e2e.mjs PAGE_DIR PALETTE_SHOW
//
// 1. The show with real key presses: the opening text with its blinking cursor, a key into
//    graphics mode, a key to the blue cycling, a key to the fire, the closing text, the last
//    key and its exit status; the picture fills a 4:3 screen by whole factors.
// 2. Ctrl-C in graphics mode ends the program as DOS does.
// 3. The exact check: the page with a key script in its address pauses at chosen emulated
//    times; at each, the frame number it shows is the one the machine shows at that time, and
//    its canvas holds byte for byte the colours of the native headless run's --screenshot PNG;
//    and again after "Watch again", which loads the program afresh.
//
// Every wait is on what the page shows, with generous bounds for a busy machine.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { findChromium, launch, serve } from './browser.mjs';

const [pageDir, nativeProgram] = process.argv.slice(2);
if (!pageDir || !nativeProgram) {
	console.error('usage: node web_e2e.mjs PAGE_DIR PALETTE_SHOW');
	process.exit(2);
}

const WaitMs = 90_000;

// Emulated time, as the machine counts it.
const TicksPerSecond = 125874456n;
const TicksPerFrame = 4000n * 449n;
const FirstFrameAt = 4000n * 412n;

// "4.25" to ticks, to the nearest, as the key script and --screenshot read it.
function ticksOf(seconds) {
	const [whole, fraction = ''] = seconds.split('.');
	const nanos = BigInt((fraction + '000000000').slice(0, 9));
	return BigInt(whole) * TicksPerSecond + (nanos * TicksPerSecond + 500000000n) / 1000000000n;
}

// The frame the machine shows at emulated time t: the last one composed at or before it.
function frameShownAt(t) {
	return t < FirstFrameAt ? 0n : (t - FirstFrameAt) / TicksPerFrame;
}

// A PNG as --screenshot writes them (8-bit indexed, or 8-bit RGB for a frame of more than
// 256 colours; not interlaced) as RGBA bytes.
function decodePng(bytes) {
	let offset = 8;
	let width = 0;
	let height = 0;
	let channels = 0;
	let palette = null;
	const data = [];
	while (offset < bytes.length) {
		const length = bytes.readUInt32BE(offset);
		const type = bytes.toString('latin1', offset + 4, offset + 8);
		const body = bytes.subarray(offset + 8, offset + 8 + length);
		if (type === 'IHDR') {
			width = body.readUInt32BE(0);
			height = body.readUInt32BE(4);
			channels = body[9] === 3 ? 1 : body[9] === 2 ? 3 : 0;
			if (body[8] !== 8 || channels === 0 || body[12] !== 0) {
				throw new Error('not an 8-bit indexed or RGB, non-interlaced PNG');
			}
		} else if (type === 'PLTE') {
			palette = body;
		} else if (type === 'IDAT') {
			data.push(body);
		}
		offset += 12 + length;
	}
	const raw = zlib.inflateSync(Buffer.concat(data));
	const stride = width * channels;
	const samples = Buffer.alloc(stride * height);
	let previous = Buffer.alloc(stride);
	for (let y = 0; y < height; ++y) {
		const filter = raw[y * (stride + 1)];
		const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
		for (let x = 0; x < stride; ++x) {
			const left = x >= channels ? row[x - channels] : 0;
			const up = previous[x];
			const upLeft = x >= channels ? previous[x - channels] : 0;
			let predictor = 0;
			if (filter === 1) {
				predictor = left;
			} else if (filter === 2) {
				predictor = up;
			} else if (filter === 3) {
				predictor = (left + up) >> 1;
			} else if (filter === 4) {
				const p = left + up - upLeft;
				const pa = Math.abs(p - left);
				const pb = Math.abs(p - up);
				const pc = Math.abs(p - upLeft);
				predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
			}
			row[x] = (row[x] + predictor) & 0xFF;
		}
		row.copy(samples, y * stride);
		previous = row;
	}
	const rgba = Buffer.alloc(width * height * 4);
	for (let i = 0; i < width * height; ++i) {
		const colour = channels === 1 ? palette.subarray(samples[i] * 3, samples[i] * 3 + 3)
			: samples.subarray(i * 3, i * 3 + 3);
		colour.copy(rgba, i * 4);
		rgba[i * 4 + 3] = 255;
	}
	return {width, height, rgba};
}

// The frame canvas as the page holds it, with the frame number and time it says it shows.
async function readFrame(page) {
	const shot = await page.evaluate(() => {
		const canvas = document.getElementById('frame');
		const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
		let text = '';
		for (let i = 0; i < pixels.length; i += 0x8000) {
			text += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
		}
		return {
			width: canvas.width,
			height: canvas.height,
			pixels: btoa(text),
			frame: window.paletteShow.frame,
			time: window.paletteShow.time,
			graphics: window.paletteShow.graphics,
		};
	});
	return {...shot, rgba: Buffer.from(shot.pixels, 'base64')};
}

// What the picture holds: how many colours, and how many pixels of each kind.
function survey(rgba) {
	const colours = new Set();
	let grey = 0;
	let blue = 0;
	let fire = 0;
	for (let i = 0; i < rgba.length; i += 4) {
		const [r, g, b] = [rgba[i], rgba[i + 1], rgba[i + 2]];
		colours.add(r << 16 | g << 8 | b);
		if (r === 0xAA && g === 0xAA && b === 0xAA) {
			++grey;
		}
		if (b > r + 64 && b > g + 64) {
			++blue;
		}
		if (r > b + 96) {
			++fire;
		}
	}
	return {colours: colours.size, grey, blue, fire};
}

async function waitFor(page, what, predicate, arg) {
	try {
		await page.waitForFunction(predicate, arg, {timeout: WaitMs, polling: 'raf'});
	} catch (error) {
		const state = await page.evaluate(() => JSON.stringify({...window.paletteShow, console: undefined}));
		throw new Error(`waiting for ${what}: ${error.message.split('\n')[0]}; the page: ${state}`);
	}
}

// Waits until the picture satisfies check (a survey), reading it again at every frame shown.
async function waitForPicture(page, what, check) {
	const deadline = Date.now() + WaitMs;
	let last = -1;
	for (;;) {
		const shot = await readFrame(page);
		if (shot.frame !== last) {
			last = shot.frame;
			const seen = survey(shot.rgba);
			if (check(seen, shot)) {
				return shot;
			}
			if (Date.now() > deadline) {
				throw new Error(`waiting for ${what}: the picture at frame ${shot.frame}: ${JSON.stringify(seen)}`);
			}
		}
		await page.waitForTimeout(5);
	}
}

function check(condition, message) {
	if (!condition) {
		throw new Error(message);
	}
}

async function watchWithKeys(browser, url) {
	const page = await browser.newPage({viewport: {width: 1280, height: 1000}});
	const errors = [];
	page.on('pageerror', (error) => errors.push(String(error)));
	await page.goto(url);

	await waitFor(page, 'the opening text', () => window.paletteShow.console.includes('Have fun......')
		&& window.paletteShow.frame >= 0);
	check(await page.evaluate(() => document.activeElement.id) === 'screen', 'the picture has the keyboard');
	const opening = await waitForPicture(page, 'the opening text on the screen', (s, shot) =>
		shot.width === 720 && shot.height === 400 && s.grey > 2000);
	// The cursor blinks: a picture that differs from the first while nothing else happens.
	await waitForPicture(page, 'the cursor to blink', (s, shot) => !shot.rgba.equals(opening.rgba));

	// The screen: a 4:3 box, the canvas a whole multiple of the frame.
	const box = await page.evaluate(() => {
		const screen = document.getElementById('screen');
		const rect = screen.getBoundingClientRect();
		return {cssWidth: rect.width, cssHeight: rect.height, width: screen.width, height: screen.height};
	});
	check(Math.abs(box.cssWidth * 3 - box.cssHeight * 4) <= 4, `a 4:3 screen: ${JSON.stringify(box)}`);
	check(box.width % 720 === 0 && box.height % 400 === 0, `whole factors: ${JSON.stringify(box)}`);

	// The fullscreen button, and Alt+Enter back; the picture keeps the keyboard.
	await page.click('#fullscreen');
	await waitFor(page, 'fullscreen', () => document.fullscreenElement === document.getElementById('stage')
		&& document.activeElement.id === 'screen');
	// The picture takes the new size at the page's next layout, which on a busy machine may
	// come some frames later.
	const fillsTheScreen = () => {
		const rect = document.getElementById('screen').getBoundingClientRect();
		const fit = Math.min(innerWidth, innerHeight * 4 / 3);
		return Math.abs(rect.width - fit) <= 2 && Math.abs(rect.height - fit * 3 / 4) <= 2;
	};
	try {
		await waitFor(page, 'the 4:3 picture to fill the screen', fillsTheScreen);
	} catch (error) {
		const size = await page.evaluate(() => {
			const rect = document.getElementById('screen').getBoundingClientRect();
			return {width: rect.width, height: rect.height, screenWidth: innerWidth, screenHeight: innerHeight};
		});
		throw new Error(`${error.message}; the picture: ${JSON.stringify(size)}`);
	}
	await page.keyboard.press('Alt+Enter');
	await waitFor(page, 'the end of fullscreen', () => !document.fullscreenElement);

	await page.keyboard.press('Enter');
	await waitForPicture(page, 'graphics mode, the fan in shades of grey', (s, shot) =>
		shot.graphics && shot.width === 320 && s.colours > 16);
	await page.waitForTimeout(1000);
	await page.keyboard.press('Space');
	await waitForPicture(page, 'the blue cycling', (s) => s.blue > 5000 && s.colours > 32);
	await page.waitForTimeout(1000);
	await page.keyboard.press('Space');
	await waitForPicture(page, 'the fire', (s) => s.fire > 5000 && s.colours > 32);
	await waitFor(page, 'the closing text', () => window.paletteShow.console.includes('Happy coding')
		&& !window.paletteShow.graphics);
	await waitForPicture(page, 'the closing text on the screen', (s, shot) => shot.width === 720 && s.grey > 2000);
	await page.keyboard.press('x');
	await waitFor(page, 'the end of the show', () => window.paletteShow.ended);
	const end = await page.evaluate(() => window.paletteShow);
	check(end.status === 120 && end.reason === 'returned', `exit status 120 for the x: ${JSON.stringify(end)}`);
	check(errors.length === 0, `no script errors: ${errors.join('; ')}`);
	await page.close();
}

async function breakInGraphics(browser, url) {
	const page = await browser.newPage();
	await page.goto(url);
	await waitFor(page, 'the opening text', () => window.paletteShow.console.includes('Have fun......'));
	await page.keyboard.press('Enter');
	await waitFor(page, 'graphics mode', () => window.paletteShow.graphics);
	await page.keyboard.press('Control+c');
	await waitFor(page, 'the break', () => window.paletteShow.ended);
	const end = await page.evaluate(() => window.paletteShow);
	check(end.status === 130 && end.reason === 'break', `Ctrl-C: status 130: ${JSON.stringify(end)}`);
	check(end.console.endsWith('^C\r\n'), 'DOS prints ^C');
	await page.close();
}

// The script and the pause times: every phase of the show, text and graphics.
const Script = 'Enter@1 Space@4 Space@7 x@12';
const PauseTimes = ['0.3', '0.9', '1.6', '2.5', '3.9', '4.3', '5.6', '7.25', '7.7', '8.2', '9.5', '11.8'];

async function sameFramesAsNative(browser, url, dir) {
	const shots = PauseTimes.map((t, i) => ({t, file: path.join(dir, `native-${i}.png`)}));
	const args = ['--headless', '--keys', Script];
	for (const shot of shots) {
		args.push('--screenshot', `${shot.t}:${shot.file}`);
	}
	try {
		execFileSync(nativeProgram, args, {stdio: ['ignore', 'ignore', 'inherit']});
		throw new Error('the native run ended with status 0');
	} catch (error) {
		check(error.status === 120, `the native run ends with the x's 120: ${error.message}`);
	}

	const page = await browser.newPage();
	const query = new URLSearchParams({keys: Script, pause: PauseTimes.join(',')});
	await page.goto(`${url}?${query}`);
	await checkPauses(page, shots, '');
	// "Watch again" loads the program afresh, as DOS loads a program: the second run shows the
	// very same frames, its fade-in from black again.
	await page.click('#again');
	await waitFor(page, 'the second run', () => window.paletteShow.running && !window.paletteShow.ended);
	await checkPauses(page, shots, ' (watched again)');
	await page.close();
}

// At each pause of a scripted run, the frame and its colours are the native run's; the run
// ends with the x's 120.
async function checkPauses(page, shots, run) {
	for (const shot of shots) {
		const want = frameShownAt(ticksOf(shot.t));
		await waitFor(page, `the pause at ${shot.t} s (frame ${want})`, (frame) =>
			window.paletteShow.paused && window.paletteShow.frame === frame, Number(want));
		const seen = await readFrame(page);
		const native = decodePng(fs.readFileSync(shot.file));
		const wantTime = Number(FirstFrameAt + want * TicksPerFrame) / Number(TicksPerSecond);
		check(Math.abs(seen.time - wantTime) < 1e-9, `frame ${want} at ${wantTime} s, the page says ${seen.time}`);
		check(seen.width === native.width && seen.height === native.height,
			`at ${shot.t} s: the page shows ${seen.width} x ${seen.height}, the native run ${native.width} x ${native.height}`);
		if (!seen.rgba.equals(native.rgba)) {
			let differing = 0;
			let first = -1;
			for (let i = 0; i < seen.rgba.length; i += 4) {
				if (seen.rgba.compare(native.rgba, i, i + 4, i, i + 4) !== 0) {
					++differing;
					first = first < 0 ? i / 4 : first;
				}
			}
			const x = first % seen.width;
			const y = Math.floor(first / seen.width);
			throw new Error(`at ${shot.t} s (frame ${want}): ${differing} pixels differ from ${shot.file}, first at`
				+ ` ${x},${y}: page ${[...seen.rgba.subarray(first * 4, first * 4 + 3)]},`
				+ ` native ${[...native.rgba.subarray(first * 4, first * 4 + 3)]}`);
		}
		console.log(`web_e2e: ${shot.t} s, frame ${want}: ${seen.width} x ${seen.height}, same as the native run${run}`);
		await page.evaluate(() => window.paletteShow.resume());
	}
	await waitFor(page, 'the end of the script', () => window.paletteShow.ended);
	const end = await page.evaluate(() => window.paletteShow);
	check(end.status === 120, `the scripted page ends with the x's 120${run}: ${JSON.stringify(end)}`);
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'palette-show-web-'));
const server = await serve(path.resolve(pageDir));
const url = `http://127.0.0.1:${server.address().port}/`;
let browser;
try {
	browser = await launch();
} catch (error) {
	server.close();
	fs.rmSync(dir, {recursive: true, force: true});
	console.error(`web_e2e: Chromium (${findChromium()}) could not start: ${error.message}`);
	process.exit(1);
}
let failed = false;
try {
	for (const [name, test] of [['keys through every phase', () => watchWithKeys(browser, url)],
		['Ctrl-C', () => breakInGraphics(browser, url)],
		['the same frames as the native run', () => sameFramesAsNative(browser, url, dir)]]) {
		try {
			await test();
			console.log(`web_e2e: ok: ${name}`);
		} catch (error) {
			failed = true;
			console.error(`web_e2e: FAILED: ${name}: ${error.message}`);
		}
	}
} finally {
	await browser.close();
	server.close();
	fs.rmSync(dir, {recursive: true, force: true});
}
process.exit(failed ? 1 : 0);
