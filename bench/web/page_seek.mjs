// How long the page takes to go back in a run, in headless Chromium: the scripted show
// (Enter@1 Space@4 Space@7 x@12) paused at 11.8 s, frame 826, then frames back from there,
// each a fresh instance of the program run from power-on, as fast as it goes, to the frame.
// Prints the wall time from the request to the frame on the canvas, median and worst of the
// repeats, for each target.
//
//   node bench/web/page_seek.mjs build/web/page [REPEATS]
//
// Needs what the end-to-end test needs (npm ci in tests/e2e/web).

import path from 'node:path';

import { launch, serve } from '../../tests/e2e/web/browser.mjs';

const pageDir = path.resolve(process.argv[2] || 'build/web/page');
const repeats = Number(process.argv[3] || 9);

const server = await serve(pageDir);
const browser = await launch();
try {
	const page = await browser.newPage({viewport: {width: 1280, height: 1000}});
	const query = new URLSearchParams({keys: 'Enter@1 Space@4 Space@7 x@12', pause: '11.8'});
	await page.goto(`http://127.0.0.1:${server.address().port}/?${query}`);
	await page.waitForFunction(() => window.paletteShow.paused && window.paletteShow.frame === 826, null,
		{timeout: 60000});
	for (const target of [825, 600, 300, 1]) {
		const times = [];
		for (let i = 0; i < repeats; ++i) {
			// From frame 826 each time: forward again in the same instance, not timed.
			await page.evaluate(() => window.paletteShow.goTo(826));
			await page.waitForFunction(() => window.paletteShow.paused && window.paletteShow.frame === 826);
			times.push(await page.evaluate((target) => new Promise((resolve) => {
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
			}), target));
		}
		times.sort((a, b) => a - b);
		console.log(`back from frame 826 to ${String(target).padStart(3)}: median ${times[Math.floor(times.length / 2)]
			.toFixed(1)} ms, worst ${times[times.length - 1].toFixed(1)} ms (${repeats} runs)`);
	}
} finally {
	await browser.close();
	server.close();
}
