// Headless Chromium for the page's tests and measurements: Chromium found on PATH (or in
// CHROMIUM), driven by playwright-core, and the page served on 127.0.0.1 by a small static
// server of our own.

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import { chromium } from 'playwright-core';

export function findChromium() {
	if (process.env.CHROMIUM) {
		return process.env.CHROMIUM;
	}
	for (const dir of (process.env.PATH || '').split(path.delimiter)) {
		for (const name of ['chromium', 'chromium-browser']) {
			const candidate = path.join(dir, name);
			try {
				fs.accessSync(candidate, fs.constants.X_OK);
				return candidate;
			} catch {
				// not here
			}
		}
	}
	throw new Error('no chromium on PATH (or in CHROMIUM)');
}

const types = {
	'.html': 'text/html; charset=utf-8',
	'.js': 'text/javascript',
	'.css': 'text/css',
	'.wasm': 'application/wasm',
};

// Addresses as long as Chromium sends (2 MB), beyond node's usual 16 KB of headers.
export function serve(root) {
	const server = http.createServer({maxHeaderSize: 4 * 1024 * 1024}, (request, response) => {
		const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
		const file = path.join(root, name === '/' ? 'index.html' : path.normalize(name));
		if (!file.startsWith(root)) {
			response.writeHead(403).end();
			return;
		}
		fs.readFile(file, (error, data) => {
			if (error) {
				response.writeHead(404).end();
				return;
			}
			response.writeHead(200, {'content-type': types[path.extname(file)] || 'application/octet-stream'});
			response.end(data);
		});
	});
	return new Promise((resolve) => {
		server.listen(0, '127.0.0.1', () => resolve(server));
	});
}

// Chromium with no network of its own: no background fetches, updates or sync.
export function launch() {
	return chromium.launch({
		executablePath: findChromium(),
		args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
			'--disable-quic'],
	});
}
