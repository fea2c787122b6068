// The page around the emulated PC. The program (palette-show.js and .wasm) runs the machine
// and sleeps between frames; this script wakes it at the page's animation frames once the
// next frame's moment has come, presents the newest frame, and passes it the keys.
//
// window.paletteShow tells what the page shows: frame (the machine's frame number on the
// canvas), time (its emulated seconds), graphics, paused, ended, status, console (the text
// the program wrote); resume() ends a pause. The canvas #frame holds that frame at its own
// size (320 x 200 or 720 x 400), exactly as the machine composed it.

'use strict';

(function () {
	const params = new URLSearchParams(location.search);
	const scripted = params.has('keys');
	const script = params.get('keys') || '';
	const pauses = params.get('pause') || '';

	const stage = document.getElementById('stage');
	const screen = document.getElementById('screen');
	const screenContext = screen.getContext('2d', {alpha: false});
	// The frame at its own size, exactly as the machine composed it.
	const frame = document.getElementById('frame');
	const frameContext = frame.getContext('2d', {willReadFrequently: true});
	const statusLine = document.getElementById('status');
	const focusHint = document.getElementById('focus-hint');
	const fullscreenButton = document.getElementById('fullscreen');
	const againButton = document.getElementById('again');

	const show = {
		frame: -1,
		time: 0,
		graphics: false,
		paused: false,
		speed: 1,
		running: false,
		ended: false,
		status: null,
		reason: '',
		message: '',
		console: '',
		scripted: scripted,
		resume: function () {
			queueInput({resume: true, code: '', key: '', modifiers: 0});
		},
	};
	window.paletteShow = show;

	// The program's sleeps: until an animation frame at or after a time, or until input.
	let sleeper = null;
	let inputWaiter = null;
	const inputs = [];

	// The newest frame the program handed over, not yet presented.
	let pending = null;
	let pixels = null;

	function queueInput(input) {
		inputs.push(input);
		if (inputWaiter) {
			const wakeUp = inputWaiter;
			inputWaiter = null;
			wakeUp();
		}
	}

	const hooks = {
		now: function () {
			return performance.now();
		},
		sleepUntil: function (due, wakeUp) {
			sleeper = {due: due, wakeUp: wakeUp};
		},
		waitForInput: function (wakeUp) {
			if (inputs.length > 0) {
				wakeUp();
			} else {
				inputWaiter = wakeUp;
			}
		},
		nextInput: function () {
			return inputs.shift();
		},
		show: function (rgba, width, height, number, time, graphics) {
			if (rgba) {
				if (!pixels || pixels.length !== rgba.length) {
					pixels = new Uint8ClampedArray(rgba.length);
				}
				pixels.set(rgba);
			}
			const changed = rgba !== null || (pending !== null && pending.changed);
			pending = {width: width, height: height, number: number, time: time, graphics: graphics, changed: changed};
		},
		console: function (bytes) {
			show.console += String.fromCharCode.apply(null, bytes);
		},
		paused: function (on) {
			show.paused = on;
			updateStatus(true);
		},
		speed: function (times) {
			show.speed = times;
			updateStatus(true);
		},
		ended: function (status, reason, message) {
			present();
			show.running = false;
			show.ended = true;
			show.status = status;
			show.reason = reason;
			show.message = message;
			sleeper = null;
			inputWaiter = null;
			againButton.hidden = reason === 'bad-address';
			updateStatus(true);
		},
	};

	function animate() {
		requestAnimationFrame(animate);
		if (sleeper && performance.now() >= sleeper.due) {
			const wakeUp = sleeper.wakeUp;
			sleeper = null;
			wakeUp();
		}
		present();
		updateStatus(false);
	}

	function present() {
		if (!pending) {
			return;
		}
		const p = pending;
		pending = null;
		if (p.changed) {
			if (frame.width !== p.width || frame.height !== p.height) {
				frame.width = p.width;
				frame.height = p.height;
				layout();
			}
			frameContext.putImageData(new ImageData(pixels, p.width, p.height), 0, 0);
			draw();
		}
		show.frame = p.number;
		show.time = p.time;
		show.graphics = p.graphics;
		screen.dataset.frame = String(p.number);
	}

	// Sharp scaling to a 4:3 screen: whole factors without smoothing into the canvas, then the
	// browser's smooth scaling for the fractional rest, so every VGA pixel comes out the same
	// size with hard edges. Where whole factors fill the screen exactly they are used alone.
	function layout() {
		const fullscreen = document.fullscreenElement === stage;
		const boxWidth = fullscreen ? window.innerWidth : stage.clientWidth;
		const boxHeight = fullscreen ? window.innerHeight : stage.clientWidth * 3 / 4;
		let width = boxWidth;
		let height = width * 3 / 4;
		if (height > boxHeight) {
			height = boxHeight;
			width = height * 4 / 3;
		}
		const ratio = window.devicePixelRatio || 1;
		const deviceWidth = Math.max(1, Math.round(width * ratio));
		const deviceHeight = Math.max(1, Math.round(height * ratio));
		const sourceWidth = frame.width || 320;
		const sourceHeight = frame.height || 200;
		const scaleX = Math.max(1, Math.floor(deviceWidth / sourceWidth));
		const scaleY = Math.max(1, Math.floor(deviceHeight / sourceHeight));
		screen.width = sourceWidth * scaleX;
		screen.height = sourceHeight * scaleY;
		screen.style.width = deviceWidth / ratio + 'px';
		screen.style.height = deviceHeight / ratio + 'px';
		const exact = screen.width === deviceWidth && screen.height === deviceHeight;
		screen.style.imageRendering = exact ? 'pixelated' : 'auto';
		draw();
	}

	function draw() {
		if (frame.width === 0) {
			return;
		}
		screenContext.imageSmoothingEnabled = false;
		screenContext.drawImage(frame, 0, 0, screen.width, screen.height);
	}

	let lastStatus = '';
	let lastStatusAt = 0;

	function updateStatus(now) {
		const t = performance.now();
		if (!now && t - lastStatusAt < 250) {
			return;
		}
		lastStatusAt = t;
		let text;
		if (show.ended) {
			if (show.reason === 'bad-address') {
				text = 'The address is wrong: ' + show.message;
			} else if (show.reason === 'break') {
				text = 'Ctrl-C ended the program (exit status ' + show.status + ').';
			} else if (show.reason === 'failed') {
				text = 'The program failed: ' + show.message;
			} else if (show.reason === 'no-more-keys') {
				text = 'The key script has ended: ' + show.message + '.';
			} else {
				text = 'The show is over (exit status ' + show.status + ').';
			}
		} else if (!show.running) {
			text = 'Loading…';
		} else {
			text = (show.paused ? 'Paused: press a key to go on' : 'Running') + ' · ' + show.time.toFixed(1)
				+ ' s emulated · frame ' + Math.max(0, show.frame) + (show.speed > 1 ? ' · ×' + show.speed : '')
				+ (scripted ? ' · keys from the address' : '');
		}
		if (text !== lastStatus) {
			statusLine.textContent = text;
			lastStatus = text;
		}
	}

	function modifiers(event) {
		return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0)
			| (event.getModifierState('AltGraph') ? 8 : 0) | (event.getModifierState('NumLock') ? 16 : 0);
	}

	function toggleFullscreen() {
		if (document.fullscreenElement) {
			document.exitFullscreen();
		} else if (stage.requestFullscreen) {
			stage.requestFullscreen().then(function () {
				screen.focus();
			}, function () {});
		}
	}

	screen.addEventListener('keydown', function (event) {
		// The system's own shortcuts (Cmd on a Mac) stay the browser's.
		if (event.metaKey) {
			return;
		}
		event.preventDefault();
		if (event.isComposing) {
			return;
		}
		if (event.code === 'Enter' && event.altKey) {
			toggleFullscreen();
			return;
		}
		queueInput({resume: false, code: event.code, key: event.key, modifiers: modifiers(event)});
	});
	stage.addEventListener('mousedown', function (event) {
		event.preventDefault();
		screen.focus();
	});
	screen.addEventListener('focus', function () {
		focusHint.hidden = true;
	});
	screen.addEventListener('blur', function () {
		focusHint.hidden = false;
	});
	fullscreenButton.addEventListener('click', toggleFullscreen);
	document.addEventListener('fullscreenchange', function () {
		fullscreenButton.textContent = document.fullscreenElement ? 'Leave fullscreen' : 'Fullscreen';
		layout();
	});
	window.addEventListener('resize', layout);
	againButton.addEventListener('click', function () {
		againButton.hidden = true;
		loadProgram();
		screen.focus();
	});

	function start() {
		show.running = true;
		show.ended = false;
		show.status = null;
		show.reason = '';
		show.message = '';
		show.console = '';
		show.paused = false;
		show.speed = 1;
		inputs.length = 0;
		updateStatus(true);
		// The call returns at the program's first sleep; the page hears of the end through ended.
		new Promise(function (resolve) {
			resolve(program.ccall('web_run', null, ['number', 'string', 'string'], [scripted ? 1 : 0, script, pauses],
				{async: true}));
		}).catch(function (error) {
			hooks.ended(-1, 'failed', String(error));
		});
	}

	// Every run is a fresh instance of the program (palette-show.js makes them), as DOS loads a
	// program for every run: its data as built and the rest of its storage zeroed, in memory
	// of its own. The page makes the first once the program's script is there; "Watch again"
	// makes another.
	let animating = false;
	let program = null;
	function programModule() {
		const module = {
			page: hooks,
			onRuntimeInitialized: function () {
				program = module;
				layout();
				screen.focus();
				start();
				if (!animating) {
					animating = true;
					requestAnimationFrame(animate);
				}
			},
			onAbort: function (what) {
				show.running = false;
				show.ended = true;
				show.reason = 'failed';
				statusLine.textContent = 'The program failed: ' + what;
			},
		};
		return module;
	}

	function loadProgram() {
		show.running = false;
		show.ended = false;
		statusLine.textContent = 'Loading…';
		createPaletteShow(programModule());
	}

	window.addEventListener('load', loadProgram);
})();
