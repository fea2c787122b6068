// How long the page takes to go back in a run, in headless Chromium, and what the renderer's
// memory does meanwhile. For each depth (12 s, 60 s, 5 and 15 minutes of emulated time) the
// scripted show (Enter@1 Space@1000: the fade-in while cycling, every register every frame,
// lasts until the Space) is paused at 0.2 s, run as fast as it goes to the frame there and
// paused; then, repeatedly, a frame back, a second back and back to frame 1, each timed from
// the request until the page has the frame and is paused, and forward again to the depth (not
// timed); and the same steps from the last frame of a run that has ended, at about 15 minutes.
// Prints the median and worst of each kind of step at each depth; with --memory, also the
// renderers' resident memory before and after 60 steps back at the deepest depth.
//
//   node bench/web/page_seek.mjs build/default/web/page [REPEATS] [--memory] [--end]
//
// Needs what the end-to-end test needs (npm ci in tests/e2e/web).

import fs from 'node:fs';
import path from 'node:path';

import { launch, serve } from '../../tests/e2e/web/browser.mjs';

const args = process.argv.slice(2).filter((arg) => !arg.startsWith('--'));
const pageDir = path.resolve(args[0] || 'build/default/web/page');
const repeats = Number(args[1] || 9);
const memory = process.argv.includes('--memory');
// --end: only the steps back after the end.
const depths = process.argv.includes('--end') ? [] : [12, 60, 300, 900];
const FramesASecond = 70.086;

// The resident memory of the renderers under this process (Chromium's children's children),
// in MB: the page's process among them.
function renderersMb() {
	const children = new Map();
	for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
		try {
			const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
			const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
			if (!children.has(ppid)) {
				children.set(ppid, []);
			}
			children.get(ppid).push(Number(pid));
		} catch {
			// gone
		}
	}
	let kb = 0;
	const walk = (pid) => {
		for (const child of children.get(pid) || []) {
			try {
				const cmdline = fs.readFileSync(`/proc/${child}/cmdline`, 'utf8');
				if (cmdline.includes('--type=renderer')) {
					const status = fs.readFileSync(`/proc/${child}/status`, 'utf8');
					kb += Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
				}
			} catch {
				// gone
			}
			walk(child);
		}
	};
	walk(process.pid);
	return kb / 1024;
}

// Goes to frame and resolves with the milliseconds from the request to it on the canvas.
function timedGoTo(page, frame) {
	return page.evaluate((target) => new Promise((resolve) => {
		const start = performance.now();
		window.paletteShow.goTo(target);
		const look = () => {
			if (window.paletteShow.paused && window.paletteShow.frame === target) {
				resolve(performance.now() - start);
			} else {
				requestAnimationFrame(look);
			}
		};
		look();
	}), frame);
}

function summary(times) {
	times.sort((a, b) => a - b);
	return `median ${times[Math.floor(times.length / 2)].toFixed(1).padStart(6)} ms, worst ${
		times[times.length - 1].toFixed(1).padStart(6)} ms`;
}

const server = await serve(pageDir);
const browser = await launch();
try {
	for (const depth of depths) {
		const page = await browser.newPage({viewport: {width: 1280, height: 1000}});
		const query = new URLSearchParams({keys: 'Enter@1 Space@1000', pause: '0.2'});
		await page.goto(`http://127.0.0.1:${server.address().port}/?${query}`);
		await page.waitForFunction(() => window.paletteShow.paused, null, {timeout: 60000});
		const deep = Math.round(depth * FramesASecond);
		const reach = Date.now();
		await page.evaluate((frame) => window.paletteShow.goTo(frame), deep);
		await page.waitForFunction((frame) => window.paletteShow.paused && window.paletteShow.frame === frame, deep,
			{timeout: 600000, polling: 100});
		const reached = (Date.now() - reach) / 1000;
		const steps = {'a frame back': deep - 1, 'a second back': deep - 70, 'to frame 1': 1};
		const times = {};
		const before = memory && depth === depths[depths.length - 1] ? renderersMb() : 0;
		const rounds = memory && depth === depths[depths.length - 1] ? Math.max(repeats, 20) : repeats;
		for (let i = 0; i < rounds; ++i) {
			for (const [name, target] of Object.entries(steps)) {
				times[name] = times[name] || [];
				times[name].push(await timedGoTo(page, target));
				await page.evaluate((frame) => window.paletteShow.goTo(frame), deep);
				await page.waitForFunction((frame) => window.paletteShow.paused && window.paletteShow.frame === frame,
					deep, {timeout: 600000, polling: 50});
			}
		}
		console.log(`${String(depth).padStart(4)} s emulated (frame ${deep}, reached in ${reached.toFixed(1)} s):`);
		for (const [name, list] of Object.entries(times)) {
			console.log(`    ${name.padEnd(14)} ${summary(list)} (${list.length} runs)`);
		}
		if (before) {
			console.log(`    renderers' memory: ${before.toFixed(0)} MB before, ${renderersMb().toFixed(0)} MB after ${
				rounds * Object.keys(steps).length} steps back`);
		}
		await page.close();
	}
	// After the end: the show run to its end at about 15 minutes (Enter@1 Space@900 Space@902
	// x@905, the x ending it), then steps back from the last frame; after each, on to the last
	// frame again and on to the end.
	{
		const page = await browser.newPage({viewport: {width: 1280, height: 1000}});
		const query = new URLSearchParams({keys: 'Enter@1 Space@900 Space@902 x@905', pause: '0.2'});
		await page.goto(`http://127.0.0.1:${server.address().port}/?${query}`);
		await page.waitForFunction(() => window.paletteShow.paused, null, {timeout: 60000});
		const toEnd = async (frame) => {
			await page.evaluate((f) => window.paletteShow.goTo(f), frame);
			await page.waitForFunction((f) => window.paletteShow.paused && window.paletteShow.frame === f, frame,
				{timeout: 600000, polling: 100});
			await page.evaluate(() => window.paletteShow.resume());
			await page.waitForFunction(() => window.paletteShow.ended, null, {timeout: 600000, polling: 50});
		};
		await toEnd(Math.round(900 * FramesASecond));
		const last = await page.evaluate(() => window.paletteShow.frame);
		const steps = {'a frame back': last - 1, 'a second back': last - 70, 'to frame 1': 1};
		const times = {};
		for (let i = 0; i < repeats; ++i) {
			for (const [name, target] of Object.entries(steps)) {
				times[name] = times[name] || [];
				times[name].push(await timedGoTo(page, target));
				await toEnd(last);
			}
		}
		console.log(`after the end (frame ${last}):`);
		for (const [name, list] of Object.entries(times)) {
			console.log(`    ${name.padEnd(14)} ${summary(list)} (${list.length} runs)`);
		}
		await page.close();
	}
} finally {
	await browser.close();
	server.close();
}
