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
// 4. Without a keyboard: a tap on the picture and the on-screen key. The status line tells of
//    the very frame on the canvas. Paused, the screenshot button and Print Screen save the
//    bytes --screenshot writes of that frame, at the time the PNG names; frames reached by
//    stepping back are the native run's; going on from a past frame drops the later keys.
// 5. The inspector (started by the address): its grid holds the frame's 256 registers, the
//    pixel pointed at is named with its register and colours, a register pointed at marks its
//    pixels; the palettogram button saves the very PNG --palettogram writes.
//
// Every wait is on what the page shows, with generous bounds for a busy machine.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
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
// 256 colours; not interlaced) as RGBA bytes; an indexed one also as its palette and a
// register index a pixel (null for RGB).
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
	return {width, height, rgba, palette: channels === 1 ? palette : null, indices: channels === 1 ? samples : null};
}

// Ticks as seconds to the nanosecond, which --keys and --screenshot read back to the tick.
function secondsOf(ticks) {
	const t = BigInt(ticks);
	const whole = t / TicksPerSecond;
	const nanos = ((t % TicksPerSecond) * 1000000000n) / TicksPerSecond;
	return `${whole}.${String(nanos).padStart(9, '0')}`;
}

// The page's keys (window.paletteShow.keys: BIOS words at ticks) as a key script.
function keyScriptOf(keys) {
	return keys.map((key) => (key.ctrlBreak ? 'Ctrl-Break' : `${key.word.toString(16).toUpperCase().padStart(4, '0')}h`)
		+ `@${secondsOf(key.at)}`).join(' ');
}

// A tEXt chunk's text.
function pngText(bytes, keyword) {
	let offset = 8;
	while (offset < bytes.length) {
		const length = bytes.readUInt32BE(offset);
		const type = bytes.toString('latin1', offset + 4, offset + 8);
		if (type === 'tEXt') {
			const body = bytes.subarray(offset + 8, offset + 8 + length);
			const zero = body.indexOf(0);
			if (body.toString('latin1', 0, zero) === keyword) {
				return body.toString('latin1', zero + 1);
			}
		}
		offset += 12 + length;
	}
	return null;
}

// The native headless run of args, its status whatever it is.
function runNative(args) {
	try {
		execFileSync(nativeProgram, args, {stdio: ['ignore', 'ignore', 'pipe']});
		return 0;
	} catch (error) {
		return error.status;
	}
}

// The native screenshots of a run with script at times (seconds, as text), as file bytes.
function nativeScreenshots(dir, name, script, times, extra = []) {
	const files = times.map((t, i) => path.join(dir, `${name}-${i}.png`));
	const args = ['--headless', '--keys', script, '--max-seconds', '30', ...extra];
	times.forEach((t, i) => args.push('--screenshot', `${t}:${files[i]}`));
	runNative(args);
	return files.map((file) => fs.readFileSync(file));
}

// What action makes the page download, as bytes, with the name the page gave it.
async function downloadOf(page, action) {
	const [download] = await Promise.all([page.waitForEvent('download', {timeout: WaitMs}), action()]);
	const file = await download.path();
	return {name: download.suggestedFilename(), bytes: fs.readFileSync(file)};
}

function samePixels(seen, native, what) {
	check(seen.width === native.width && seen.height === native.height,
		`${what}: the page shows ${seen.width} x ${seen.height}, the native run ${native.width} x ${native.height}`);
	if (!seen.rgba.equals(native.rgba)) {
		let differing = 0;
		for (let i = 0; i < seen.rgba.length; i += 4) {
			differing += seen.rgba.compare(native.rgba, i, i + 4, i, i + 4) !== 0 ? 1 : 0;
		}
		throw new Error(`${what}: ${differing} pixels differ from the native run's`);
	}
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

	// The screen: a 4:3 box, its canvas a pixel for each device pixel.
	const box = await page.evaluate(() => {
		const screen = document.getElementById('screen');
		const rect = screen.getBoundingClientRect();
		return {cssWidth: rect.width, cssHeight: rect.height, width: screen.width, height: screen.height};
	});
	check(Math.abs(box.cssWidth * 3 - box.cssHeight * 4) <= 4, `a 4:3 screen: ${JSON.stringify(box)}`);
	check(box.width === Math.round(box.cssWidth) && box.height === Math.round(box.cssHeight),
		`a canvas pixel for each device pixel: ${JSON.stringify(box)}`);

	// The fullscreen button, and Alt+Enter back; the picture keeps the keyboard, and the
	// fullscreen holds the controls and the inspector with it.
	await page.click('#fullscreen');
	await waitFor(page, 'fullscreen', () => document.fullscreenElement === document.getElementById('player')
		&& document.activeElement.id === 'screen');
	// The picture takes the new size at the page's next layout, which on a busy machine may
	// come some frames later: as large as the screen leaves it beside the timeline and the
	// controls, which are in view with it.
	const fillsTheScreen = () => {
		const rect = (id) => document.getElementById(id).getBoundingClientRect();
		const screen = rect('screen');
		const controls = rect('pause');
		const timeline = rect('timeline-box');
		const fit = Math.min(innerWidth - 32, (innerHeight - 16 - (innerHeight - timeline.top)) * 4 / 3);
		return screen.width >= fit - 16 && Math.abs(screen.width * 3 - screen.height * 4) <= 4
			&& screen.bottom <= timeline.top && controls.bottom <= innerHeight;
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
	await page.keyboard.press('F9');
	await waitFor(page, 'the inspector in fullscreen', () => {
		const grid = document.getElementById('grid').getBoundingClientRect();
		return document.fullscreenElement.contains(document.getElementById('grid')) && grid.width > 0
			&& grid.right <= innerWidth && grid.bottom <= innerHeight;
	});
	await page.keyboard.press('F9');
	// The pause shows on the picture in fullscreen too.
	await page.keyboard.press('Pause');
	await waitFor(page, 'the pause sign in fullscreen', () => {
		const sign = document.getElementById('state-sign');
		const rect = sign.getBoundingClientRect();
		return window.paletteShow.paused && !sign.hidden && sign.textContent.startsWith('Paused')
			&& document.fullscreenElement.contains(sign) && rect.width > 0 && rect.bottom <= innerHeight;
	});
	await page.keyboard.press('Pause');
	await waitFor(page, 'the pause sign gone', () => !window.paletteShow.paused
		&& document.getElementById('state-sign').hidden);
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

// The status line and the canvas's frame number, read at one moment.
async function statusAndCanvas(page) {
	return page.evaluate(() => ({status: document.getElementById('status').textContent,
		clock: document.getElementById('clock').textContent, canvas: Number(document.getElementById('screen').dataset.frame)}));
}

// The emulated seconds of frame n, to a tenth, as the status line gives them.
function tenthsOf(frame) {
	return (Number(FirstFrameAt + BigInt(frame) * TicksPerFrame) / Number(TicksPerSecond)).toFixed(1);
}

async function touchScreenshotsAndSteppingBack(browser, url, dir) {
	const page = await browser.newPage({viewport: {width: 1280, height: 1000}, acceptDownloads: true});
	const errors = [];
	page.on('pageerror', (error) => errors.push(String(error)));
	await page.goto(url);
	await waitFor(page, 'the opening text', () => window.paletteShow.console.includes('Have fun......')
		&& window.paletteShow.waitingForKey);
	// A tap on the picture types Enter while the program waits for a key.
	await page.click('#screen');
	await waitForPicture(page, 'graphics mode after a tap', (s, shot) => shot.graphics && s.colours > 16);
	// The status line tells of the frame on the canvas, at every frame: its emulated time
	// while running.
	for (let i = 0; i < 20; ++i) {
		const seen = await statusAndCanvas(page);
		check(seen.status.startsWith('Running · phase ') && seen.clock === `${tenthsOf(seen.canvas)} s emulated`,
			`the status says '${seen.status}', the clock '${seen.clock}', the canvas shows frame ${seen.canvas}`);
		await page.waitForTimeout(37);
	}
	await page.waitForTimeout(1000);
	// The on-screen key ends the fade-in.
	await page.click('#key');
	await waitForPicture(page, 'the blue cycling after the on-screen key', (s) => s.blue > 5000 && s.colours > 32);
	await page.waitForTimeout(500);

	await page.keyboard.press('Pause');
	await waitFor(page, 'the pause', () => window.paletteShow.paused);
	const paused = await readFrame(page);
	// Paused, it names the frame too.
	const still = await statusAndCanvas(page);
	check(still.status.startsWith(`Paused at frame ${still.canvas} · phase `)
		&& still.clock === `${tenthsOf(still.canvas)} s emulated · frame ${still.canvas}`,
	`paused, the status says '${still.status}', the clock '${still.clock}', the canvas shows frame ${still.canvas}`);
	const button = await downloadOf(page, () => page.click('#screenshot'));
	const key = await downloadOf(page, () => page.keyboard.press('PrintScreen'));
	check(button.bytes.equals(key.bytes), 'Print Screen saves what the button saves');
	const shotTime = pngText(button.bytes, 'Emulated seconds');
	check(shotTime !== null && Math.abs(Number(shotTime) - paused.time) < 1e-6,
		`the screenshot names the time of the frame paused at (${paused.time} s): ${shotTime}`);
	check(button.name === `palette-show-${shotTime}s.png` && frameShownAt(ticksOf(shotTime)) === BigInt(paused.frame),
		`the PNG's name gives the time of frame ${paused.frame}, which --screenshot reads as that frame: ${button.name}`);

	// F9 shows the inspector of the frame paused at; a frame torn by an upload under the beam
	// (drawn at 320 x 400) says where the upload had got to, and frames that register in the
	// grid in yellow. F9 again hides it.
	await page.keyboard.press('F9');
	await waitFor(page, 'the inspector', () => !document.getElementById('inspector').hidden
		&& document.getElementById('frame-info').textContent.startsWith('Frame '));
	const info = await page.evaluate(() => document.getElementById('frame-info').textContent);
	const torn = paused.height === 400;
	const reached = /upload in flight, at register (\d+)/.exec(info);
	check(info.startsWith(`Frame ${paused.frame} · mode 13h`) && torn === (reached !== null),
		`the inspector of frame ${paused.frame} (${paused.width} x ${paused.height}): ${info}`);
	console.log(`web_e2e: the inspector of frame ${paused.frame}: ${info}`);
	if (reached) {
		const index = Number(reached[1]);
		const edge = await canvasPixel(page, 'grid', (index % 16) * 20 + 1, Math.floor(index / 16) * 20 + 10);
		check(edge.join() === '255,255,0', `register ${index} framed in yellow: ${edge}`);
	}
	await page.keyboard.press('F9');
	await waitFor(page, 'the inspector hidden', () => document.getElementById('inspector').hidden);

	// Back one frame, three times, then a second, then to the start of the phase.
	const stepped = [];
	const stepTo = async (keys, want) => {
		await page.keyboard.press(keys);
		await waitFor(page, `frame ${want} after ${keys}`, (frame) => window.paletteShow.paused
			&& window.paletteShow.frame === frame, want);
		stepped.push(await readFrame(page));
	};
	await stepTo('ArrowLeft', paused.frame - 1);
	await stepTo('ArrowLeft', paused.frame - 2);
	await stepTo('ArrowRight', paused.frame - 1);
	await stepTo('Shift+ArrowLeft', paused.frame - 1 - 70);
	const phaseStart = await page.evaluate(() => {
		let start = 0;
		for (const phase of window.paletteShow.phases) {
			if (phase <= window.paletteShow.frame) {
				start = phase;
			}
		}
		return start;
	});
	check(phaseStart > 0 && phaseStart < paused.frame - 71, `a phase begins before frame ${paused.frame - 71}: ${phaseStart}`);
	await stepTo('Home', phaseStart);
	const keys = await page.evaluate(() => window.paletteShow.keys);
	check(keys.length === 2 && keys.every((k) => k.word === 0x1C0D), `two Enters typed: ${JSON.stringify(keys)}`);

	// The native run of the same keys: the screenshot's very bytes, and every frame stepped to.
	const script = keyScriptOf(keys);
	const times = [shotTime, ...stepped.map((shot) => secondsOf(FirstFrameAt + BigInt(shot.frame) * TicksPerFrame))];
	const native = nativeScreenshots(dir, 'live', script, times);
	check(button.bytes.equals(native[0]), `the page's screenshot is the bytes of --screenshot ${shotTime}`
		+ ` (${button.bytes.length} and ${native[0].length} bytes)`);
	samePixels(paused, decodePng(native[0]), `the frame paused at (${paused.frame})`);
	stepped.forEach((shot, i) => samePixels(shot, decodePng(native[i + 1]), `frame ${shot.frame}, stepped to`));
	console.log(`web_e2e: screenshot at ${shotTime} s: ${button.bytes.length} bytes, the native run's;`
		+ ` frames ${stepped.map((shot) => shot.frame).join(', ')} stepped to, the native run's`);

	// Back over the mode set to the opening screen, the picture's description is its text
	// again, row by row as the frame shows it.
	const opening = frameShownAt(BigInt(keys[0].at));
	await page.evaluate((frame) => window.paletteShow.goTo(frame), Number(opening));
	await waitFor(page, `frame ${opening}`, (frame) => window.paletteShow.paused
		&& window.paletteShow.frame === frame, Number(opening));
	const describedBack = await page.evaluate(() => document.getElementById('pc-text').textContent);
	check(describedBack === 'Text mode: Hi there and welcome to this decidedly belated VGA programming tutorial\n'
		+ 'This tutorial concerns it\'s self with the VGA palette.\n\n'
		+ 'This program illustrates several palette manipulations.\nHave fun......\n',
	`back at frame ${opening} the picture's description is the opening text: ${JSON.stringify(describedBack)}`);

	// From a frame before the second Enter the run goes on without it: no blue cycling.
	const beforeSecond = frameShownAt(BigInt(keys[1].at)) - 30n;
	await page.evaluate((frame) => window.paletteShow.goTo(frame), Number(beforeSecond));
	await waitFor(page, `frame ${beforeSecond}`, (frame) => window.paletteShow.paused
		&& window.paletteShow.frame === frame, Number(beforeSecond));
	await page.keyboard.press('Pause');
	await waitFor(page, 'going on', () => !window.paletteShow.paused
		&& window.paletteShow.frame > window.paletteShow.furthest - 1);
	await page.waitForTimeout(1500);
	const goneOn = await page.evaluate(() => ({keys: window.paletteShow.keys, frame: window.paletteShow.frame}));
	check(goneOn.keys.length === 1 && goneOn.frame > Number(beforeSecond) + 40,
		`the run went on from frame ${beforeSecond} with only the first Enter: ${JSON.stringify(goneOn)}`);
	const after = survey((await readFrame(page)).rgba);
	check(after.blue < 1000, `the fade-in goes on, no blue cycling: ${JSON.stringify(after)}`);
	check(errors.length === 0, `no script errors: ${errors.join('; ')}`);
	await page.close();
}

// The colour of a canvas's pixel, as [r, g, b].
async function canvasPixel(page, id, x, y) {
	return page.evaluate(([id, x, y]) => [...document.getElementById(id).getContext('2d').getImageData(x, y, 1, 1)
		.data.subarray(0, 3)], [id, x, y]);
}

// The client position of pixel x, y of the mode's picture (width x height) on the screen.
async function screenPoint(page, x, y, width, height) {
	await page.locator('#screen').scrollIntoViewIfNeeded();
	const rect = await page.evaluate(() => {
		const r = document.getElementById('screen').getBoundingClientRect();
		return {left: r.left, top: r.top, width: r.width, height: r.height};
	});
	return {x: rect.left + (x + 0.5) / width * rect.width, y: rect.top + (y + 0.5) / height * rect.height};
}

async function inspectorAndPalettogram(browser, url, dir) {
	const script = 'Enter@1 Space@4 Space@7 x@12';
	const page = await browser.newPage({viewport: {width: 1280, height: 1000}, acceptDownloads: true});
	await page.goto(`${url}?${new URLSearchParams({keys: script, pause: '5.6,11.8', 'dac-timing': 'frame'})}&inspect`);
	await waitFor(page, 'the pause at 5.6 s', () => window.paletteShow.paused && window.paletteShow.graphics);
	check(await page.evaluate(() => !document.getElementById('inspector').hidden), 'the address starts the inspector');
	const [graphicsPng, textPng] = nativeScreenshots(dir, 'inspect', script, ['5.6', '11.8'], ['--dac-timing', 'frame']);
	const live = await readFrame(page);
	const graphics = decodePng(graphicsPng);
	samePixels(live, graphics, 'the frame at 5.6 s with dac-timing=frame');
	check(graphics.indices, 'an indexed PNG of the frame at 5.6 s');

	// The grid: register i in row i / 16, column i % 16, in its colour (the PNG's palette).
	const cell = 20;
	for (let i = 0; i < 256; i += 5) {
		const seen = await canvasPixel(page, 'grid', (i % 16) * cell + 6, Math.floor(i / 16) * cell + 6);
		const want = [...graphics.palette.subarray(i * 3, i * 3 + 3)];
		check(seen.join() === want.join(), `register ${i} in the grid: ${seen}, the frame's ${want}`);
	}
	// Pointing at a pixel names it, its register and that register's colour.
	for (const [x, y] of [[100, 50], [3, 190], [319, 0]]) {
		const at = await screenPoint(page, x, y, 320, 200);
		await page.mouse.move(at.x, at.y);
		const index = graphics.indices[y * 320 + x];
		const rgb = [...graphics.palette.subarray(index * 3, index * 3 + 3)];
		const six = rgb.map((level) => Math.round(level * 63 / 255));
		const want = `x ${x}, y ${y}: register ${index} (`;
		const tail = `six-bit ${six.join(', ')}, eight-bit ${rgb.join(', ')}`;
		await waitFor(page, `the pixel ${x}, ${y} named`, ([want, tail]) => {
			const text = document.getElementById('pointed-info').textContent;
			return text.startsWith(want) && text.endsWith(tail);
		}, [want, tail]);
	}
	// Pointing at a register marks every pixel that shows it, and no other.
	const register = graphics.indices[50 * 320 + 100];
	await page.locator('#grid').scrollIntoViewIfNeeded();
	const box = await page.evaluate(() => {
		const r = document.getElementById('grid').getBoundingClientRect();
		return {left: r.left, top: r.top};
	});
	await page.mouse.move(box.left + (register % 16) * cell + 10, box.top + Math.floor(register / 16) * cell + 10);
	await waitFor(page, `register ${register} pointed at`, (register) =>
		document.getElementById('pointed-info').textContent.startsWith(`Register ${register} `), register);
	const marked = await page.evaluate(() => {
		const marks = document.getElementById('marks');
		const data = marks.getContext('2d').getImageData(0, 0, marks.width, marks.height).data;
		const on = [];
		for (let i = 0; i < data.length / 4; ++i) {
			if (data[i * 4 + 3] !== 0) {
				on.push(i);
			}
		}
		return {hidden: marks.hidden, width: marks.width, on};
	});
	const want = [];
	graphics.indices.forEach((index, i) => {
		if (index === register) {
			want.push(i);
		}
	});
	check(!marked.hidden && marked.width === 320 && marked.on.join() === want.join(),
		`register ${register} marks its ${want.length} pixels: ${marked.on.length} marked`);

	// Text mode: the cell pointed at, its character and attribute.
	await page.evaluate(() => window.paletteShow.resume());
	await waitFor(page, 'the pause at 11.8 s', () => window.paletteShow.paused && !window.paletteShow.graphics);
	const text = decodePng(textPng);
	check(text.indices, 'an indexed PNG of the text screen at 11.8 s');
	const at = await screenPoint(page, 4, 7, 720, 400);
	await page.mouse.move(at.x, at.y);
	await waitFor(page, 'the text cell named', (index) => {
		const info = document.getElementById('pointed-info').textContent;
		return info.startsWith(`x 4, y 7: register ${index} (`) && / row 0, column 0: character [0-9A-F]{2}h /.test(info);
	}, text.indices[7 * 720 + 4]);

	// Back from there to the frame paused at first: the very frame shown live; then on again.
	await page.evaluate((frame) => window.paletteShow.goTo(frame), live.frame);
	await waitFor(page, `frame ${live.frame} again`, (frame) => window.paletteShow.paused
		&& window.paletteShow.frame === frame, live.frame);
	const again = await readFrame(page);
	check(again.rgba.equals(live.rgba) && again.time === live.time, `frame ${live.frame} gone back to is the one shown live`);
	await page.evaluate(() => window.paletteShow.goTo(826));
	await waitFor(page, 'frame 826 again', () => window.paletteShow.paused && window.paletteShow.frame === 826);

	// The palettogram of the whole run: the bytes --palettogram writes.
	await page.evaluate(() => window.paletteShow.resume());
	await waitFor(page, 'the end of the script', () => window.paletteShow.ended);
	const firstEnd = await page.evaluate(() => window.paletteShow.status);
	const palettogram = await downloadOf(page, () => page.click('#palettogram'));
	const file = path.join(dir, 'palettogram.png');
	runNative(['--headless', '--keys', script, '--dac-timing', 'frame', '--palettogram', file]);
	const nativePalettogram = fs.readFileSync(file);
	check(palettogram.bytes.equals(nativePalettogram), `the palettogram is the bytes of --palettogram`
		+ ` (${palettogram.bytes.length} and ${nativePalettogram.length} bytes)`);
	console.log(`web_e2e: the inspector's grid, pixels and marks are the frame's; the palettogram is`
		+ ` ${palettogram.bytes.length} bytes, the native run's`);

	// After the end a step back takes the run up again from a checkpoint: the frame is the one
	// shown live, and going on the run pauses at the address's 11.8 s again and ends as it did.
	await page.evaluate((frame) => window.paletteShow.goTo(frame), live.frame);
	await waitFor(page, `frame ${live.frame} after the end`, (frame) => window.paletteShow.paused
		&& window.paletteShow.frame === frame, live.frame);
	const afterEnd = await readFrame(page);
	check(afterEnd.rgba.equals(live.rgba) && afterEnd.time === live.time,
		`frame ${live.frame} gone back to after the end is the one shown live`);
	await page.evaluate(() => window.paletteShow.resume());
	await waitFor(page, 'the pause at 11.8 s again', () => window.paletteShow.paused && window.paletteShow.frame === 826);
	await page.evaluate(() => window.paletteShow.resume());
	await waitFor(page, 'the end of the script again', () => window.paletteShow.ended);
	check(await page.evaluate(() => window.paletteShow.status) === firstEnd, 'the run taken up again ends as it did');

	// A parameter of the PC that is wrong is said, and nothing runs.
	await page.goto(`${url}?dac-timing=sometimes`);
	await waitFor(page, 'the wrong address said', () => window.paletteShow.ended && document.getElementById('status')
		.textContent === 'The address is wrong: dac-timing takes beam or frame, not \'sometimes\'');
	await page.close();
}

// The page with a keyboard alone and a screen reader: the announced regions stay quiet on the
// opening screen; Tab leaves the picture for the controls and Shift+Tab comes back, neither
// reaching the PC, whose Tab the on-screen key types; the buttons have names in words; the
// PC's text is in the accessibility tree; the timeline takes the focus and steps with keys.
async function keyboardAndScreenReaders(browser, url) {
	const page = await browser.newPage({viewport: {width: 1366, height: 657}});
	const errors = [];
	page.on('pageerror', (error) => errors.push(String(error)));
	await page.goto(url);
	await waitFor(page, 'the opening text', () => window.paletteShow.console.includes('Have fun......')
		&& window.paletteShow.frame >= 0 && document.activeElement.id === 'screen');
	await page.evaluate(() => {
		window.announced = [];
		const observer = new MutationObserver((records) => {
			for (const record of records) {
				const region = (record.target.nodeType === 1 ? record.target : record.target.parentElement)
					.closest('[role=status], [role=alert], [aria-live]');
				if (region && region.getAttribute('aria-live') !== 'off') {
					window.announced.push(region.id + ': ' + region.textContent);
				}
			}
		});
		observer.observe(document.body, {subtree: true, childList: true, characterData: true});
	});
	await page.waitForTimeout(3000);
	const announced = await page.evaluate(() => window.announced);
	check(announced.length <= 3, `the announced regions changed ${announced.length} times in three seconds of the`
		+ ` opening screen: ${JSON.stringify(announced.slice(0, 8))}`);
	console.log(`web_e2e: ${announced.length} changes of the announced regions in three seconds of the opening screen`);
	const described = await page.evaluate(() => document.getElementById(document.getElementById('screen')
		.getAttribute('aria-describedby')).textContent);
	check(described.includes('Have fun......'), `the picture's description holds the PC's text: ${described}`);

	// Tab reaches a button, Shift+Tab comes back, and neither is typed on the PC.
	const focused = [];
	for (let i = 0; i < 3 && !focused.includes('BUTTON'); ++i) {
		await page.keyboard.press('Tab');
		focused.push(await page.evaluate(() => document.activeElement.tagName));
	}
	check(focused.includes('BUTTON'), `Tab from the picture reaches a button: ${focused}`);
	for (let i = 0; i < focused.length; ++i) {
		await page.keyboard.press('Shift+Tab');
	}
	check(await page.evaluate(() => document.activeElement.id) === 'screen', 'Shift+Tab comes back to the picture');
	check(await page.evaluate(() => window.paletteShow.keys.length) === 0, 'Tab and Shift+Tab never reached the PC');
	// The PC's Tab from the on-screen key, which keeps the focus.
	await page.click('#tab-key');
	await waitFor(page, 'the PC\'s Tab', () => window.paletteShow.keys.some((key) => key.word === 0x0F09)
		&& document.activeElement.id === 'tab-key');
	for (const name of ['Type Enter', 'Pause', 'One frame back', 'One frame forward', 'One second back',
		'One second forward', 'Screenshot', 'Inspector']) {
		check(await page.getByRole('button', {name, exact: true}).count() === 1, `a button named '${name}'`);
	}

	// Paused, the timeline steps a frame back, and End goes to the furthest frame again.
	await page.keyboard.press('Pause');
	await waitFor(page, 'the pause', () => window.paletteShow.paused);
	const paused = await page.evaluate(() => window.paletteShow.frame);
	await page.focus('#timeline');
	await page.keyboard.press('ArrowLeft');
	await waitFor(page, `frame ${paused - 1} from the timeline`, (frame) => window.paletteShow.paused
		&& window.paletteShow.frame === frame && document.getElementById('timeline').getAttribute('aria-valuenow')
		=== String(frame), paused - 1);
	await page.keyboard.press('End');
	await waitFor(page, `frame ${paused} again`, (frame) => window.paletteShow.frame === frame, paused);
	check(errors.length === 0, `no script errors: ${errors.join('; ')}`);
	await page.close();
}

// A page that cannot load its program says what failed and what to do, in the announced
// status, and its controls stay off: its loader missing, the .wasm answering 404, something
// else than WebAssembly in its place, a download that stalls (its progress shown before),
// the page opened from a file, JavaScript off.
async function failedLoads(browser, url, pageDir) {
	const wasm = fs.readFileSync(path.join(pageDir, 'palette-show.wasm'));
	// A server that sends the .wasm's first 64 KB and then nothing more.
	const stalling = http.createServer((request, response) => {
		const name = new URL(request.url, 'http://localhost').pathname;
		if (name === '/palette-show.wasm') {
			response.writeHead(200, {'content-type': 'application/wasm', 'content-length': String(wasm.length)});
			response.write(wasm.subarray(0, 65536));
			return;
		}
		const file = path.join(pageDir, name === '/' ? 'index.html' : path.normalize(name));
		response.writeHead(200, {'content-type': name.endsWith('.js') ? 'text/javascript' : name.endsWith('.css')
			? 'text/css' : 'text/html'});
		response.end(fs.readFileSync(file));
	});
	await new Promise((resolve) => stalling.listen(0, '127.0.0.1', resolve));
	const stallingUrl = `http://127.0.0.1:${stalling.address().port}/`;
	const cases = [
		['the loader missing', url, (page) => page.route('**/palette-show.js', (route) => route.fulfill({status: 404})),
			/^The program could not be loaded: palette-show\.js, the program's loader, did not load: reload the page/],
		['the .wasm answering 404', url, (page) => page.route('**/palette-show.wasm', (route) => route.fulfill({status: 404,
			body: 'no such file'})), /^The program could not be loaded: the server answered 404 .*for palette-show\.wasm:/],
		['an HTML page for the .wasm', url, (page) => page.route('**/palette-show.wasm', (route) => route.fulfill({
			status: 200, contentType: 'application/wasm', body: '<!doctype html><p>Not here'})),
		/^The program could not be loaded: palette-show\.wasm is no WebAssembly program \(.*\): the server sent something/],
		['a stalled download', stallingUrl, null,
			/^The download of palette-show\.wasm has stalled at 64 KB of \d+: check the connection, or reload the page$/],
		['a page opened from a file', `file://${path.resolve(pageDir)}/index.html`, null,
			/^The program could not be loaded: the page was opened from a file, .* serve its folder with a web server/],
	];
	try {
		for (const [what, address, prepare, said] of cases) {
			const page = await browser.newPage();
			if (prepare) {
				await prepare(page);
			}
			await page.goto(address);
			try {
				await page.waitForFunction((said) => new RegExp(said).test(document.querySelector('[role=status]')
					.textContent), said.source, {timeout: WaitMs, polling: 100});
			} catch (error) {
				const status = await page.evaluate(() => document.getElementById('status').textContent);
				throw new Error(`${what}: the status says '${status}', not ${said}`);
			}
			const on = await page.evaluate(() => [...document.querySelectorAll('#player button')].filter((b) => !b.disabled)
				.map((b) => b.id));
			check(on.length === 0, `${what}: the controls are off: ${on.join(', ')} on`);
			if (what === 'a stalled download') {
				const clock = await page.evaluate(() => document.getElementById('clock').textContent);
				check(/^loading: 64 of \d+ KB$/.test(clock), `${what}: the progress: '${clock}'`);
			}
			console.log(`web_e2e: ${what}: ${await page.evaluate(() => document.getElementById('status').textContent)}`);
			await page.close();
		}
	} finally {
		stalling.closeAllConnections();
		stalling.close();
	}
	const context = await browser.newContext({javaScriptEnabled: false});
	const page = await context.newPage();
	await page.goto(url);
	const off = await page.evaluate(() => ({status: document.getElementById('status').innerText,
		on: [...document.querySelectorAll('#player button')].filter((b) => !b.disabled).length}));
	check(off.status.startsWith('JavaScript is off: the page runs the show in JavaScript') && off.on === 0,
		`JavaScript off: ${JSON.stringify(off)}`);
	await context.close();
}

// A screenshot's name gives a time that --screenshot reads back as the same frame, where the
// time rounded to the microsecond named the frame before for about half of the frames: this
// one among them (5.492075919 s, frame 384, which 5.492075 s is not).
async function screenshotNames(browser, url, dir) {
	const script = 'Enter@1,Space@4,Space@7,x@12';
	const page = await browser.newPage({acceptDownloads: true});
	await page.goto(`${url}?${new URLSearchParams({keys: script, pause: '5.5'})}`);
	await waitFor(page, 'the pause at 5.5 s', () => window.paletteShow.paused && window.paletteShow.frame === 384);
	const shot = await downloadOf(page, () => page.click('#screenshot'));
	const named = /^palette-show-([0-9.]+)s\.png$/.exec(shot.name);
	check(named && frameShownAt(ticksOf(named[1])) === 384n, `frame 384's screenshot is named for it: ${shot.name}`);
	const status = await page.evaluate(() => document.getElementById('status').textContent);
	check(status.includes(`at ${named[1]} s emulated`), `the status names the same time: ${status}`);
	const [native] = nativeScreenshots(dir, 'named', script, [named[1]]);
	check(shot.bytes.equals(native), `--screenshot ${named[1]} writes the page's bytes`);
	console.log(`web_e2e: frame 384's screenshot: ${shot.name}, the native --screenshot's bytes`);
	await page.close();
}

// A phone, with real touch events: a tap on the picture types Enter while the program waits
// for a key; with the inspector shown a tap on a register of the grid points at it. The
// timeline's bands, its marker and the background stand at least 3:1 apart.
async function touchOnAPhone(browser, url) {
	const context = await browser.newContext({viewport: {width: 844, height: 390}, deviceScaleFactor: 3, isMobile: true,
		hasTouch: true});
	const page = await context.newPage();
	await page.goto(url);
	await waitFor(page, 'the opening text', () => window.paletteShow.waitingForKey && !window.paletteShow.graphics);
	const at = await screenPoint(page, 360, 200, 720, 400);
	await page.touchscreen.tap(at.x, at.y);
	await waitFor(page, 'graphics mode after a tap', () => window.paletteShow.graphics);
	await page.waitForTimeout(500);
	await page.locator('#inspect').tap();
	await waitFor(page, 'the inspector', () => !document.getElementById('inspector').hidden);
	await page.locator('#grid').scrollIntoViewIfNeeded();
	const box = await page.evaluate(() => {
		const r = document.getElementById('grid').getBoundingClientRect();
		return {left: r.left, top: r.top, width: r.width};
	});
	const cell = box.width / 16;
	await page.touchscreen.tap(box.left + 5.5 * cell, box.top + 3.5 * cell);
	await waitFor(page, 'register 53 pointed at by a tap', () =>
		document.getElementById('pointed-info').textContent.startsWith('Register 53 '));

	const contrast = await page.evaluate(() => {
		const luminance = (colour) => {
			const [r, g, b] = colour.match(/\d+/g).slice(0, 3).map((v) => {
				const c = Number(v) / 255;
				return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
			});
			return 0.2126 * r + 0.7152 * g + 0.0722 * b;
		};
		const ratio = (a, b) => {
			const [low, high] = [luminance(a), luminance(b)].sort((x, y) => x - y);
			return (high + 0.05) / (low + 0.05);
		};
		const timeline = document.getElementById('timeline');
		const context = timeline.getContext('2d');
		// The bands of the phases that ended, drawn on the canvas: the commonest opaque colour
		// of its middle row but white (the marks of the phases' starts).
		const row = context.getImageData(0, Math.round(timeline.height / 2), timeline.width, 1).data;
		const counts = new Map();
		for (let i = 0; i < row.length; i += 4) {
			const colour = `rgb(${row[i]}, ${row[i + 1]}, ${row[i + 2]})`;
			if (row[i + 3] === 255 && colour !== 'rgb(255, 255, 255)') {
				counts.set(colour, (counts.get(colour) || 0) + 1);
			}
		}
		const band = [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0];
		const style = (id, property) => getComputedStyle(document.getElementById(id))[property];
		const reached = style('timeline-reached', 'backgroundColor');
		const background = style('timeline-box', 'backgroundColor');
		const marker = style('timeline-marker', 'backgroundColor');
		const edge = style('timeline-marker', 'boxShadow');
		return {band, reached, background, marker, edge, ratios: {
			band: ratio(band, background), reached: ratio(reached, background),
			marker: ratio(marker, background), markerOnBands: Math.min(ratio(marker, band), ratio(marker, reached)),
			edgeOnBands: Math.min(ratio(edge, band), ratio(edge, reached))}};
	});
	check(Object.values(contrast.ratios).every((r) => r >= 3), `the timeline at 3:1 or more: ${JSON.stringify(contrast)}`);
	console.log(`web_e2e: on a phone: a tap types Enter and points at a register; the timeline's contrasts`
		+ ` ${Object.entries(contrast.ratios).map(([k, v]) => `${k} ${v.toFixed(1)}`).join(', ')}`);
	await context.close();
}

// Copy link: paused after keys of the keyboard, the link holds them and the frame, and opens
// on the very same frame, byte for byte; embedded, the page shows the picture and its bar.
async function sharedLinks(browser, url) {
	const context = await browser.newContext({viewport: {width: 1280, height: 800}});
	await context.grantPermissions(['clipboard-read', 'clipboard-write'], {origin: url});
	const page = await context.newPage();
	await page.goto(url);
	await waitFor(page, 'the opening text', () => window.paletteShow.waitingForKey && !window.paletteShow.graphics);
	await page.keyboard.press('Enter');
	await waitFor(page, 'the fade-in', () => window.paletteShow.graphics && window.paletteShow.time > 2.3);
	await page.keyboard.press('Space');
	await waitFor(page, 'the blue cycling', () => window.paletteShow.phases.length >= 4 && window.paletteShow.time > 4.5);
	await page.keyboard.press('F2');
	await waitFor(page, 'the pause', () => window.paletteShow.paused);
	const shown = await readFrame(page);
	await page.click('#copy-link');
	await waitFor(page, 'the link copied', () => document.getElementById('status').textContent.includes('is copied'));
	const link = await page.evaluate(() => navigator.clipboard.readText());
	const fromField = await page.evaluate(() => document.getElementById('link').value);
	check(link === fromField && link.includes('keys=') && link.includes('pause='), `a link with keys and a pause: ${link}`);
	const opened = await context.newPage();
	await opened.goto(link);
	await waitFor(opened, `the link's pause at frame ${shown.frame}`, (frame) => window.paletteShow.paused
		&& window.paletteShow.frame === frame, shown.frame);
	const again = await readFrame(opened);
	check(again.rgba.equals(shown.rgba) && again.width === shown.width && again.time === shown.time,
		`the link opens on frame ${shown.frame}, byte for byte`);
	console.log(`web_e2e: the link to frame ${shown.frame} (${link.length} characters) opens on its very bytes`);

	await opened.goto(`${url}?embed`);
	await waitFor(opened, 'the embedded picture', () => window.paletteShow.frame > 0);
	const embedded = await opened.evaluate(() => {
		const seen = (id) => document.getElementById(id).getClientRects().length > 0;
		return {picture: seen('screen'), pause: seen('pause'), title: seen('head'), help: seen('help'),
			timeline: seen('timeline-box'), palettogram: seen('palettogram'), focus: document.activeElement.id};
	});
	check(embedded.picture && embedded.pause && !embedded.title && !embedded.help && !embedded.timeline
		&& !embedded.palettogram && embedded.focus !== 'screen', `embedded, the picture and its bar: ${JSON.stringify(embedded)}`);
	await context.close();
}

// The warning of flashing colours over the picture before the graphics, the hint of the page's
// keys in the first seconds, F1's list of them; F2 and F3 with their notices over the picture
// for a few seconds; fast forward refused where the system asks for reduced motion.
async function noticesAndMotion(browser, url) {
	const page = await browser.newPage({viewport: {width: 1280, height: 800}});
	await page.goto(url);
	await waitFor(page, 'the warning and the hint', () => window.paletteShow.frame >= 0
		&& !document.getElementById('warning').hidden && !document.getElementById('hint').hidden);
	const texts = await page.evaluate(() => ({warning: document.getElementById('warning').textContent,
		hint: document.getElementById('hint').textContent}));
	check(texts.warning.startsWith('Warning: this show flashes bright colours') && texts.hint === 'F1: keys',
		`the warning and the hint: ${JSON.stringify(texts)}`);
	await page.keyboard.press('F1');
	await waitFor(page, 'the keys of the page', () => !document.getElementById('keys-help').hidden
		&& document.getElementById('keys-help-list').textContent.includes('F2, Pause'));
	const listed = await page.evaluate(() => document.getElementById('keys-help-list').textContent);
	check(!listed.includes('Shift+F4') && listed.includes('F12, F9'), `the page's keys, no recording: ${listed}`);
	await page.keyboard.press('F1');
	await waitFor(page, 'the keys hidden', () => document.getElementById('keys-help').hidden);
	await page.keyboard.press('F3');
	await waitFor(page, 'fast forward and its notice', () => window.paletteShow.speed === 4
		&& document.getElementById('notice').textContent === 'Fast forward x4'
		&& document.getElementById('fast').getAttribute('aria-pressed') === 'true');
	await page.keyboard.press('F3');
	await page.keyboard.press('Enter');
	await waitFor(page, 'the graphics, the warning gone', () => window.paletteShow.graphics && window.paletteShow.speed === 1
		&& document.getElementById('warning').hidden);
	await page.keyboard.press('F2');
	await waitFor(page, 'the pause and its notice', () => window.paletteShow.paused
		&& document.getElementById('notice').textContent.startsWith('Paused (F2 or Pause to go on'));
	const shownAt = Date.now();
	await waitFor(page, 'the notice gone', () => document.getElementById('notice').hidden);
	const shownFor = Date.now() - shownAt;
	check(shownFor > 1500 && shownFor < 10000, `the notice shows for about three seconds: ${shownFor} ms`);
	await page.close();

	const still = await browser.newPage({reducedMotion: 'reduce'});
	await still.goto(url);
	await waitFor(still, 'the opening text', () => window.paletteShow.frame >= 0 && window.paletteShow.running);
	await still.keyboard.press('F3');
	await waitFor(still, 'fast forward refused', () => document.getElementById('status').textContent
		.includes('fast forward is off: the system asks for reduced motion'));
	await still.waitForTimeout(300);
	check(await still.evaluate(() => window.paletteShow.speed) === 1, 'no fast forward with reduced motion');
	await still.close();
}

// The speed control: at a quarter the PC's time runs a quarter as fast as the page's clock and
// the picture says so; at one again the sign goes; where the system asks for reduced motion
// no speed above real time is taken.
async function speeds(browser, url) {
	const page = await browser.newPage({viewport: {width: 1280, height: 800}});
	await page.goto(url);
	await waitFor(page, 'the opening text', () => window.paletteShow.frame >= 0 && window.paletteShow.running);
	await page.selectOption('#speed', '1');
	await waitFor(page, 'slow motion', () => window.paletteShow.rate === 1
		&& document.getElementById('state-sign').textContent.startsWith('Slow motion ×¼'));
	const at = () => ({time: window.paletteShow.time, now: performance.now()});
	const before = await page.evaluate(at);
	await page.waitForTimeout(3000);
	const after = await page.evaluate(at);
	const rate = (after.time - before.time) / ((after.now - before.now) / 1000);
	check(rate > 0.15 && rate < 0.3, `a quarter of real time: ${rate.toFixed(3)} emulated seconds a second`);
	await page.selectOption('#speed', '4');
	await waitFor(page, 'real time again', () => window.paletteShow.rate === 4
		&& document.getElementById('state-sign').hidden);
	await page.close();

	const still = await browser.newPage({reducedMotion: 'reduce'});
	await still.goto(url);
	await waitFor(still, 'the opening text', () => window.paletteShow.frame >= 0 && window.paletteShow.running);
	await still.selectOption('#speed', '16');
	await waitFor(still, 'four times refused', () => document.getElementById('status').textContent
		.includes('the speed stays at ×1: the system asks for reduced motion')
		&& document.getElementById('speed').value === '4');
	check(await still.evaluate(() => window.paletteShow.rate) === 4, 'no speed above real time with reduced motion');
	await still.close();
}

// How the picture sits in the viewport: its box, whether it and the pause control are in
// view, its canvas against the device pixels it covers, and how many of its pixels that are
// copies of one VGA pixel under sharp scaling (a whole-factor enlargement to the screen's size
// or just beyond, then a reduction that blends only neighbours) hold exactly that pixel's
// colour: a smooth scaling of the frame would blend them.
async function screenFit(page) {
	return page.evaluate(() => {
		const ratio = devicePixelRatio;
		const rect = (id) => document.getElementById(id).getBoundingClientRect();
		const inView = (r) => r.width > 0 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
		const screen = document.getElementById('screen');
		const frame = document.getElementById('frame');
		const box = rect('screen');
		const source = frame.getContext('2d').getImageData(0, 0, frame.width, frame.height).data;
		const shown = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
		// The output columns (or rows) that take a single source column whatever the blend's
		// rounding: their sample point and a tenth of a pixel either side fall in one source
		// pixel of the whole-factor enlargement.
		const pure = (from, to) => {
			const factor = Math.max(1, Math.ceil(to / from));
			const result = [];
			for (let i = 0; i < to; ++i) {
				const u = (i + 0.5) * factor * from / to - 0.5;
				const first = Math.floor(Math.max(0, u - 0.1) / factor);
				result.push(first === Math.floor(Math.min(factor * from - 1, u + 1.1) / factor) ? first : -1);
			}
			return result;
		};
		const columns = pure(frame.width, screen.width);
		const rows = pure(frame.height, screen.height);
		let copies = 0;
		let wrong = 0;
		for (let y = 0; y < screen.height; ++y) {
			for (let x = 0; x < screen.width; ++x) {
				if (columns[x] < 0 || rows[y] < 0) {
					continue;
				}
				++copies;
				const a = (y * screen.width + x) * 4;
				const b = (rows[y] * frame.width + columns[x]) * 4;
				if (shown[a] !== source[b] || shown[a + 1] !== source[b + 1] || shown[a + 2] !== source[b + 2]) {
					++wrong;
				}
			}
		}
		const grid = document.getElementById('inspector').hidden ? null : rect('grid');
		return {
			viewport: [innerWidth, innerHeight], ratio, box: [box.left, box.top, box.width, box.height],
			canvas: [screen.width, screen.height], screenInView: inView(box), pauseInView: inView(rect('pause')),
			scrolled: scrollY, copies, wrong, total: screen.width * screen.height,
			grid: grid && [grid.left, grid.top, grid.right, grid.bottom], screenRight: box.right, screenBottom: box.bottom,
		};
	});
}

function checkFit(fit, what) {
	const [left, top, width, height] = fit.box;
	// Layout rounds to 1/64 of a CSS pixel; painting snaps that to the device pixel.
	const near = (value) => Math.abs(value - Math.round(value)) < 0.05;
	check(fit.screenInView && fit.pauseInView && fit.scrolled === 0, `${what}: the picture and the pause control`
		+ ` in view without scrolling: ${JSON.stringify(fit)}`);
	check(Math.abs(width * 3 - height * 4) <= 4 / fit.ratio, `${what}: a 4:3 screen: ${JSON.stringify(fit)}`);
	check(fit.canvas[0] === Math.round(width * fit.ratio) && fit.canvas[1] === Math.round(height * fit.ratio)
		&& near(left * fit.ratio) && near(top * fit.ratio),
	`${what}: a canvas pixel for each device pixel, on whole device pixels: ${JSON.stringify(fit)}`);
	check(fit.wrong === 0 && fit.copies >= fit.total / 10, `${what}: sharp: of ${fit.copies} pixels that copy one VGA`
		+ ` pixel, ${fit.wrong} do not hold its colour: ${JSON.stringify(fit)}`);
}

// The picture fits the viewport, crisp, at the sizes of common laptops, a phone held sideways
// (with touch, at three device pixels to the CSS pixel) and upright; the inspector beside it
// where there is room and under it otherwise; a new device pixel ratio without a new size.
async function fitsEveryScreen(browser, url) {
	const address = `${url}?keys=Enter@0.5&pause=3.2&dac-timing=frame`;
	for (const [width, height, ratio, phone] of [[1366, 657, 1, false], [1280, 610, 1, false], [1536, 730, 1.25, false],
		[844, 390, 3, true], [390, 844, 3, true]]) {
		const what = `${width} x ${height} at ${ratio}`;
		const page = await browser.newPage({viewport: {width, height}, deviceScaleFactor: ratio, isMobile: phone,
			hasTouch: phone});
		await page.goto(address);
		await waitFor(page, `${what}: the pause at 3.2 s`, () => window.paletteShow.paused && window.paletteShow.graphics);
		const fit = await screenFit(page);
		checkFit(fit, what);
		console.log(`web_e2e: ${what}: the picture ${fit.box.slice(2).map(Math.round).join(' x ')} at`
			+ ` ${fit.box.slice(0, 2).map(Math.round).join(', ')}, canvas ${fit.canvas.join(' x ')}, ${fit.copies} of`
			+ ` ${fit.total} pixels whole copies`);
		await page.click('#inspect');
		await waitFor(page, `${what}: the inspector`, () => !document.getElementById('inspector').hidden);
		await page.waitForTimeout(100);
		const shown = await screenFit(page);
		checkFit(shown, `${what} with the inspector`);
		const beside = shown.grid[0] >= shown.screenRight;
		const under = shown.grid[1] >= shown.screenBottom;
		check(width >= 960 || height <= 560 ? beside : under, `${what}: the inspector ${width >= 960 || height <= 560
			? 'beside' : 'under'} the picture: ${JSON.stringify(shown)}`);
		if (width === 1366) {
			// Another device pixel ratio, the viewport's size as it was.
			const cdp = await page.context().newCDPSession(page);
			await cdp.send('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: 2, mobile: false});
			await waitFor(page, 'the screen at two device pixels to the CSS pixel', () => devicePixelRatio === 2
				&& document.getElementById('screen').width === Math.round(document.getElementById('screen')
					.getBoundingClientRect().width * 2));
			checkFit(await screenFit(page), `${what}, then at 2`);
		}
		await page.close();
	}
}

// Addresses the page refuses, saying why, and runs nothing: a NUL is part of the text it
// is in, a parameter given twice is not taken as one of its values, a key script has a
// bound; one at the bound runs.
async function addresses(browser, url) {
	const page = await browser.newPage();
	const errors = [];
	page.on('pageerror', (error) => errors.push(String(error)));
	const keyScript = (length) => {
		const items = [];
		let total = -1;
		for (let i = 0; total + 6 <= length; ++i) {
			items.push(`x@${(i % 900) + 100}`);
			total += 6;
		}
		return items.join(',') + ','.repeat(length - total);
	};
	const longest = keyScript(65536);
	for (const [query, said] of [
		['keys=Enter@1%00x@2', 'bad key script item \'Enter@1\\x00x@2\': unknown key \'Enter@1\\x00x\''],
		['dac-timing=frame%00beam', 'dac-timing takes beam or frame, not \'frame\\x00beam\''],
		['io-us=2%00', 'io-us takes a time from 0.008 to 1000000 microseconds, not \'2\\x00\''],
		['keys=Enter@1&keys=x@2', 'keys is given more than once: give it once'],
		['inspect&keys=x@1&inspect', 'inspect is given more than once: give it once'],
		['pause=1&pause=1', 'pause is given more than once: give it once'],
		[`keys=${longest},`, 'the key script is 65537 characters long: the page takes at most 65536'],
		[`pause=${'1,'.repeat(500000)}`, 'the pause list is 1000000 characters long: the page takes at most 65536'],
		['key=Enter@1,x@3', 'the page has no parameter \'key\'; the nearest it has is keys (it takes keys, pause, inspect,'
			+ ' embed, dac-timing, io-us)'],
		['keys=x@1&bogus=1', 'the page has no parameter \'bogus\'; the nearest it has is io-us (it takes keys, pause,'
			+ ' inspect, embed, dac-timing, io-us)'],
		['dac_timing=frame', 'the page has no parameter \'dac_timing\'; the nearest it has is dac-timing (it takes keys,'
			+ ' pause, inspect, embed, dac-timing, io-us)'],
		['inspect=0', 'inspect takes no value, not \'0\': give inspect alone, or leave it out']]) {
		await page.goto(`${url}?${query}`);
		await waitFor(page, `'${said.slice(0, 60)}' said`, (text) => window.paletteShow.ended
			&& document.getElementById('status').textContent === text, `The address is wrong: ${said}`);
		check(await page.evaluate(() => window.paletteShow.frame) === -1, `nothing ran for ${query.slice(0, 60)}`);
	}
	await page.goto(`${url}?keys=${longest}`);
	await waitFor(page, 'the longest key script running', () => window.paletteShow.frame > 0);
	const typed = await page.evaluate(() => window.paletteShow.keys.length);
	check(typed === Math.floor(65537 / 6), `the longest key script's ${Math.floor(65537 / 6)} keys: ${typed}`);
	check(errors.length === 0, `no script errors: ${errors.join('; ')}`);
	await page.close();
}

// The shortest port access the page takes: frames torn by a thousand uploads each, whose
// journals once exhausted the module's fixed heap at the first cross-fade's frames (1.51 s).
async function shortestPortAccess(browser, url) {
	const page = await browser.newPage();
	const errors = [];
	page.on('pageerror', (error) => errors.push(String(error)));
	await page.goto(`${url}?io-us=0.008&keys=Enter@0.5,Space@1.5,Ctrl-C@2.5`);
	await waitFor(page, 'the run ended', () => window.paletteShow.ended);
	const ended = await page.evaluate(() => ({status: window.paletteShow.status, message: window.paletteShow.message,
		time: window.paletteShow.time}));
	check(ended.status === 130, `io-us=0.008 ends with the Ctrl-C at 2.5 s, status 130: ${JSON.stringify(ended)}`);
	check(errors.length === 0, `no script errors: ${errors.join('; ')}`);
	await page.close();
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
		['the same frames as the native run', () => sameFramesAsNative(browser, url, dir)],
		['touch, the status line, screenshots and stepping back', () => touchScreenshotsAndSteppingBack(browser, url, dir)],
		['the inspector and the palettogram', () => inspectorAndPalettogram(browser, url, dir)],
		['addresses refused', () => addresses(browser, url)],
		['the shortest port access', () => shortestPortAccess(browser, url)],
		['the picture fits every screen', () => fitsEveryScreen(browser, url)],
		['the keyboard and screen readers', () => keyboardAndScreenReaders(browser, url)],
		['failed loads', () => failedLoads(browser, url, path.resolve(pageDir))],
		['screenshot names', () => screenshotNames(browser, url, dir)],
		['touch on a phone', () => touchOnAPhone(browser, url)],
		['shared links', () => sharedLinks(browser, url)],
		['notices and motion', () => noticesAndMotion(browser, url)],
		['speeds', () => speeds(browser, url)]]) {
		// WEB_E2E_ONLY=WORDS runs only the tests whose names hold them.
		if (process.env.WEB_E2E_ONLY && !name.includes(process.env.WEB_E2E_ONLY)) {
			continue;
		}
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
