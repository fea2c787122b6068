// How long the page takes to start a run whose address carries a long key script, in
// headless Chromium: scripts of 8,192 to 65,536 characters (the longest the page takes), each
// key at a time of its own in the future, from the request to the page listing all the
// keys with the first frame shown. Prints the median of the repeats for each length; the
// time per key stays the same as the script grows when the work is linear in its length.
//
//   node bench/web/page_keys.mjs build/web/page [REPEATS]
//
// Needs what the end-to-end test needs (npm ci in tests/e2e/web).

import path from 'node:path';

import { launch, serve } from '../../tests/e2e/web/browser.mjs';

const pageDir = path.resolve(process.argv[2] || 'build/web/page');
const repeats = Number(process.argv[3] || 5);

// A key script of exactly length characters: "x@T" items six characters apart, in an order
// that is not that of their times, so that they have to be sorted.
function keyScript(length) {
	const items = [];
	let total = -1;
	for (let i = 0; total + 6 <= length; ++i) {
		items.push(`x@${((i * 7919) % 900) + 100}`);
		total += 6;
	}
	return items.join(',') + ','.repeat(length - total);
}

const server = await serve(pageDir);
const browser = await launch();
try {
	const page = await browser.newPage({viewport: {width: 1280, height: 1000}});
	const base = `http://127.0.0.1:${server.address().port}/`;
	for (const length of [8192, 16384, 32768, 65536]) {
		const script = keyScript(length);
		const keys = Math.floor((length + 1) / 6);
		const times = [];
		for (let i = 0; i < repeats; ++i) {
			const start = performance.now();
			await page.goto(`${base}?keys=${script}`);
			await page.waitForFunction((n) => window.paletteShow.frame > 0 && window.paletteShow.keys.length === n, keys,
				{timeout: 120000, polling: 'raf'});
			times.push(performance.now() - start);
		}
		times.sort((a, b) => a - b);
		const median = times[Math.floor(times.length / 2)];
		console.log(`${String(length).padStart(6)} characters, ${String(keys).padStart(5)} keys: ${median.toFixed(0).padStart(6)} ms`
			+ ` (median of ${repeats}), ${(1000 * median / keys).toFixed(1)} µs a key`);
	}
} finally {
	await browser.close();
	server.close();
}
