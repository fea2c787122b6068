// Runs the three builds of hot_path.cpp for the same number of frames and prints the time a
// frame takes in each, and the size of each .wasm.
//
//   node --no-experimental-fetch bench/web/hot_path.mjs build/webbench/bench/web [FRAMES]

import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { performance } from 'node:perf_hooks';

const require = createRequire(import.meta.url);
const dir = path.resolve(process.argv[2] || 'build/webbench/bench/web');
const frames = Number(process.argv[3] || 20000);

function load(name) {
	return new Promise((resolve) => {
		const module = require(path.join(dir, `${name}.js`));
		module.onRuntimeInitialized = () => resolve(module);
	});
}

// Each build runs a thousand frames first, so that the timed ones run optimised code (a
// call that never returns keeps running the baseline code it started in).
const Warmup = 1000;

async function measure(name) {
	const module = await load(name);
	let start = 0;
	let sum;
	if (name === 'hot_path_coroutines') {
		module._start(Warmup + frames);
		for (let frame = 0; module._resume(); ++frame) {
			if (frame === Warmup) {
				start = performance.now();
			}
			await new Promise((resolve) => setImmediate(resolve));
		}
		sum = module._result();
	} else if (name === 'hot_path_asyncify') {
		await module.ccall('run', 'number', ['number'], [Warmup], {async: true});
		start = performance.now();
		sum = await module.ccall('run', 'number', ['number'], [Warmup + frames], {async: true});
	} else {
		module._run(Warmup);
		start = performance.now();
		sum = module._run(Warmup + frames);
	}
	const ms = performance.now() - start;
	const size = fs.statSync(path.join(dir, `${name}.wasm`)).size;
	console.log(`${name.padEnd(22)} ${(ms * 1000 / frames).toFixed(2).padStart(7)} us a frame  `
		+ `${String(size).padStart(6)} bytes of wasm  (checksum ${sum >>> 0})`);
}

for (const name of ['hot_path_plain', 'hot_path_asyncify', 'hot_path_coroutines']) {
	await measure(name);
}
