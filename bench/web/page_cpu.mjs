// CPU the page uses while the show runs, in headless Chromium, and how well it keeps time.
// For ten seconds of each phase (the opening screen, the fade-in, the blue cycling) it prints
// the CPU time of all Chromium's processes and of the page's own renderer as a share of one
// core, the script and task time Chromium counts for the page, the frames the machine
// composed and the page presented a second, and how far emulated time strayed from the
// page's clock.
//
//   node bench/web/page_cpu.mjs build/web/page [SECONDS [ADDRESS-QUERY]]
//
// e.g. "10 inspect" measures with the inspector shown.
//
// Needs what the end-to-end test needs (npm ci in tests/e2e/web).

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { launch, serve } from '../../tests/e2e/web/browser.mjs';

const pageDir = path.resolve(process.argv[2] || 'build/web/page');
const seconds = Number(process.argv[3] || 10);
const query = process.argv[4] || '';
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}));

// The processes under pid, with the CPU time each has used (seconds) and its kind.
function processTree(pid) {
	const children = new Map();
	const info = new Map();
	for (const entry of fs.readdirSync('/proc')) {
		if (!/^\d+$/.test(entry)) {
			continue;
		}
		try {
			const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
			const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
			const parent = Number(fields[1]);
			const cpu = (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
			const command = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
			const type = (/--type=([a-z-]+)/.exec(command) || [null, 'browser'])[1];
			info.set(Number(entry), {cpu, type});
			if (!children.has(parent)) {
				children.set(parent, []);
			}
			children.get(parent).push(Number(entry));
		} catch {
			// gone meanwhile
		}
	}
	const tree = [];
	const walk = (p) => {
		if (info.has(p)) {
			tree.push({pid: p, ...info.get(p)});
		}
		for (const child of children.get(p) || []) {
			walk(child);
		}
	};
	walk(pid);
	return tree;
}

function cpuBy(tree, type) {
	return tree.filter((p) => p.pid !== process.pid && (!type || p.type === type)).reduce((sum, p) => sum + p.cpu, 0);
}

async function metrics(session) {
	const {metrics: list} = await session.send('Performance.getMetrics');
	return Object.fromEntries(list.map((m) => [m.name, m.value]));
}

async function measure(page, session, label) {
	// Chromium's processes are this one's descendants.
	const pid = process.pid;
	const before = {tree: processTree(pid), metrics: await metrics(session), show: await page.evaluate(() => ({
		frame: window.paletteShow.frame, time: window.paletteShow.time, presented: window.presented,
		now: performance.now()}))};
	await page.waitForTimeout(seconds * 1000);
	const after = {tree: processTree(pid), metrics: await metrics(session), show: await page.evaluate(() => ({
		frame: window.paletteShow.frame, time: window.paletteShow.time, presented: window.presented,
		now: performance.now()}))};
	const real = (after.show.now - before.show.now) / 1000;
	const all = (cpuBy(after.tree) - cpuBy(before.tree)) / real;
	const renderer = (cpuBy(after.tree, 'renderer') - cpuBy(before.tree, 'renderer')) / real;
	const script = (after.metrics.ScriptDuration - before.metrics.ScriptDuration) / real;
	const task = (after.metrics.TaskDuration - before.metrics.TaskDuration) / real;
	const composed = (after.show.frame - before.show.frame) / real;
	const presented = (after.show.presented - before.show.presented) / real;
	const drift = ((after.show.time - before.show.time) - real) * 1000;
	const types = [...new Set(after.tree.map((p) => p.type))].filter((t) => t !== 'renderer');
	const others = types.map((t) => `${t} ${(100 * (cpuBy(after.tree, t) - cpuBy(before.tree, t)) / real).toFixed(1)}%`)
		.join(', ');
	console.log(`${label.padEnd(20)} Chromium ${(100 * all).toFixed(1).padStart(5)}%, renderer`
		+ ` ${(100 * renderer).toFixed(1).padStart(5)}%, script ${(100 * script).toFixed(1).padStart(4)}%,`
		+ ` tasks ${(100 * task).toFixed(1).padStart(4)}% of a core; ${composed.toFixed(2)} frames/s composed,`
		+ ` ${presented.toFixed(1)} presented; emulated minus real time ${drift.toFixed(1)} ms over ${real.toFixed(1)} s`);
	console.log(`${''.padEnd(20)} (the other processes: ${others})`);
}

const server = await serve(pageDir);
const browser = await launch();
try {
	const page = await browser.newPage({viewport: {width: 1280, height: 1000}});
	const session = await page.context().newCDPSession(page);
	await session.send('Performance.enable');
	await page.goto(`http://127.0.0.1:${server.address().port}/${query ? `?${query}` : ''}`);
	await page.waitForFunction(() => window.paletteShow.console.includes('Have fun'), null, {timeout: 60000});
	// Counts the animation frames at which the page showed a new frame.
	await page.evaluate(() => {
		window.presented = 0;
		let last = -1;
		const count = () => {
			if (window.paletteShow.frame !== last) {
				last = window.paletteShow.frame;
				++window.presented;
			}
			requestAnimationFrame(count);
		};
		requestAnimationFrame(count);
	});
	await page.waitForTimeout(1000);
	await measure(page, session, 'opening screen');
	await page.keyboard.press('Enter');
	await page.waitForTimeout(1500);
	await measure(page, session, 'fade-in, cycling');
	await page.keyboard.press('Space');
	await page.waitForTimeout(1500);
	await measure(page, session, 'blue cycling');
} finally {
	await browser.close();
	server.close();
}
