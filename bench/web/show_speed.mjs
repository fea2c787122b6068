// Runs the whole show (a key script) in the page's program under node, on a clock of its own
// that jumps to each frame's moment, so the run goes as fast as the program does. Three ways:
//   plain            built without Asyncify: the sleeps return at once
//   asyncify         with Asyncify, each sleep answered at once (no stack saved)
//   asyncify-unwind  with Asyncify, the stack saved at every frame and restored at the next
//                    turn of node's event loop, as the page does at each animation frame
// Prints the time a run takes and its speed against real time, and the size of each .wasm.
//
//   node --no-experimental-fetch bench/web/show_speed.mjs build/webbench/bench/web [RUNS]

import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { performance } from 'node:perf_hooks';

const require = createRequire(import.meta.url);
const dir = path.resolve(process.argv[2] || 'build/webbench/bench/web');
const runs = Number(process.argv[3] || 5);
const Script = 'Enter@1 Space@4 Space@7 x@12';

const loaded = new Map();

function load(name) {
	if (!loaded.has(name)) {
		loaded.set(name, new Promise((resolve) => {
			const module = require(path.join(dir, `${name}.js`));
			module.onRuntimeInitialized = () => resolve(module);
		}));
	}
	return loaded.get(name);
}

function run(module, unwind) {
	return new Promise((resolve) => {
		let clock = 0;
		let frames = 0;
		module.page = {
			now: () => clock,
			sleepUntil: (due, wakeUp) => {
				clock = Math.max(clock, due);
				if (unwind) {
					setImmediate(wakeUp);
				} else {
					wakeUp();
				}
			},
			waitForInput: (wakeUp) => wakeUp(),
			nextInput: () => undefined,
			show: () => {
				++frames;
			},
			console: () => {},
			paused: () => {},
			speed: () => {},
			keyTyped: () => {},
			phase: () => {},
			ended: (status) => resolve({status, frames, emulatedMs: clock}),
		};
		// The key script as bytes and their number; the other texts empty.
		const size = module.lengthBytesUTF8(Script);
		const at = module._malloc(size + 1);
		module.stringToUTF8(Script, at, size + 1);
		module.ccall('web_run', null, Array(10).fill('number'), [1, at, size, 0, 0, 0, 0, 0, 0, -1], {async: unwind});
		module._free(at);
	});
}

for (const [label, name, unwind] of [['plain', 'web_show_plain', false], ['asyncify', 'web_show_asyncify', false],
	['asyncify-unwind', 'web_show_asyncify', true]]) {
	const module = await load(name);
	await run(module, unwind);
	const times = [];
	let result;
	for (let i = 0; i < runs; ++i) {
		const start = performance.now();
		result = await run(module, unwind);
		times.push(performance.now() - start);
	}
	times.sort((a, b) => a - b);
	const median = times[Math.floor(times.length / 2)];
	const size = fs.statSync(path.join(dir, `${name}.wasm`)).size;
	console.log(`${label.padEnd(16)} ${median.toFixed(1).padStart(7)} ms a run (median of ${runs}), `
		+ `${(result.emulatedMs / median).toFixed(0).padStart(4)} x real time, ${result.frames} frames, `
		+ `status ${result.status}, ${size} bytes of wasm`);
}
