// The page around the emulated PC. The program (palette-show.js and .wasm) runs the machine
// and sleeps between frames; this script wakes it at the page's animation frames once the
// next frame's moment has come, presents the newest frame, and passes it the keys.
//
// Every run is a fresh instance of the program, its memory as built: the first, and "Watch
// again". A step back in time is taken inside the run: the module goes back to a checkpoint
// of it kept a few seconds before and runs on from there, as fast as it goes, to the frame
// asked for; only where no checkpoint comes before that frame does it ask for a fresh
// instance, run from power-on with the keys typed so far.
//
// window.paletteShow tells what the page shows: frame (the machine's frame number on the
// canvas), time (its emulated seconds), graphics, paused, speed, ended, status, console (the
// text the program wrote), furthest (the furthest frame shown), phases (the first frame of
// each phase), keys (the keys typed, with their emulated ticks), inspecting, waitingForKey;
// resume() ends a pause, goTo(frame) shows another frame. The canvas #frame holds that frame
// at its own size (320 x 200 or 720 x 400, or its exact size when the beam met a change of
// colours), exactly as the machine composed it.

'use strict';

(function () {
	const params = new URLSearchParams(location.search);
	// What the page takes from its address; each at most once.
	const Parameters = ['keys', 'pause', 'inspect', 'embed', 'dac-timing', 'io-us'];
	// The longest key script the address may carry: thousands of keys, far more than a run
	// needs, and a bound on what a crafted address makes the page parse and hold.
	const MaxScriptLength = 65536;
	const scripted = params.has('keys');
	// Embedded (in an iframe of another page): the picture and a bar of the few controls alone.
	const embedded = params.has('embed');
	if (embedded) {
		document.documentElement.classList.add('embed');
	}
	const script = params.get('keys') || '';
	const pauses = params.get('pause') || '';
	const dacTiming = params.get('dac-timing') || '';
	const ioUs = params.get('io-us') || '';

	// The parameters that are flags: given alone, without a value.
	const Flags = ['inspect', 'embed'];

	// The number of single-character edits from a to b.
	function distance(a, b) {
		let row = Array.from({length: b.length + 1}, function (_, j) {
			return j;
		});
		for (let i = 1; i <= a.length; ++i) {
			const next = [i];
			for (let j = 1; j <= b.length; ++j) {
				next.push(Math.min(row[j] + 1, next[j - 1] + 1, row[j - 1] + (a[i - 1] === b[j - 1] ? 0 : 1)));
			}
			row = next;
		}
		return row[b.length];
	}

	// What is wrong with the address, or ''.
	function addressError() {
		for (const name of new Set(params.keys())) {
			if (Parameters.indexOf(name) < 0) {
				const nearest = Parameters.slice().sort(function (a, b) {
					return distance(name.toLowerCase(), a) - distance(name.toLowerCase(), b);
				})[0];
				return 'the page has no parameter \'' + name.slice(0, 40) + (name.length > 40 ? '…' : '')
					+ '\'; the nearest it has is ' + nearest + ' (it takes ' + Parameters.join(', ') + ')';
			}
		}
		for (const name of Parameters) {
			if (params.getAll(name).length > 1) {
				return name + ' is given more than once: give it once';
			}
		}
		for (const name of Flags) {
			if (params.has(name) && params.get(name) !== '') {
				return name + ' takes no value, not \'' + params.get(name).slice(0, 40) + '\': give ' + name
					+ ' alone, or leave it out';
			}
		}
		if (script.length > MaxScriptLength) {
			return 'the key script is ' + script.length + ' characters long: the page takes at most ' + MaxScriptLength;
		}
		return '';
	}

	// A second's step of the time controls in frames, as the program gives it: the timeline
	// counts in them.
	let second = 1;

	const player = document.getElementById('player');
	const view = document.getElementById('view');
	const stage = document.getElementById('stage');
	const screen = document.getElementById('screen');
	const screenContext = screen.getContext('2d', {alpha: false});
	const marks = document.getElementById('marks');
	const marksContext = marks.getContext('2d');
	// The frame at its own size, exactly as the machine composed it.
	const frame = document.getElementById('frame');
	const frameContext = frame.getContext('2d', {willReadFrequently: true});
	const statusLine = document.getElementById('status');
	const clockLine = document.getElementById('clock');
	const pcText = document.getElementById('pc-text');
	const stateSign = document.getElementById('state-sign');
	const focusHint = document.getElementById('focus-hint');
	const fullscreenButton = document.getElementById('fullscreen');
	const againButton = document.getElementById('again');
	const pauseButton = document.getElementById('pause');
	const fastButton = document.getElementById('fast');
	const speedChoice = document.getElementById('speed');
	const warningLine = document.getElementById('warning');
	const noticeLine = document.getElementById('notice');
	const hintLine = document.getElementById('hint');
	const keysHelp = document.getElementById('keys-help');
	const linkField = document.getElementById('link');
	const inspector = document.getElementById('inspector');
	const inspectButton = document.getElementById('inspect');
	const grid = document.getElementById('grid');
	const gridContext = grid.getContext('2d');
	const frameInfo = document.getElementById('frame-info');
	const pointedInfo = document.getElementById('pointed-info');
	const timeline = document.getElementById('timeline');
	const timelineContext = timeline.getContext('2d');
	const timelineReached = document.getElementById('timeline-reached');
	const timelineMarker = document.getElementById('timeline-marker');

	const show = {
		frame: -1,
		time: 0,
		graphics: false,
		paused: false,
		speed: 1,
		// How fast the PC runs in fourths of real time, as the module says: fast forward or
		// the speed chosen.
		rate: 4,
		// The PC has fallen behind real time: the host is too slow or too busy for it.
		behind: false,
		running: false,
		ended: false,
		status: null,
		reason: '',
		message: '',
		console: '',
		scripted: scripted,
		waitingForKey: false,
		inspecting: params.has('inspect'),
		furthest: 0,
		phases: [0],
		// The keys typed, in the order of their emulated times.
		get keys() {
			return keysInOrder();
		},
		screenshots: 0,
		// The last link made by Copy link.
		link: '',
		resume: function () {
			goOn();
		},
		goTo: function (target) {
			goTo(target);
		},
	};
	window.paletteShow = show;

	// The keys typed on the page's keyboard in this run as watched: {word, ctrlBreak, at}, at in
	// ticks. A step back types them again; going on from a past frame drops the later ones.
	let liveKeys = [];
	// The key script's keys, for the timeline.
	let scriptKeys = [];
	// Both, in the order of their emulated times; made again when asked for after a change.
	let orderedKeys = null;
	// Counts the changes to the keys, for the timeline.
	let keysChanged = 0;
	function keysInOrder() {
		if (orderedKeys === null) {
			orderedKeys = scriptKeys.concat(liveKeys).sort(function (a, b) {
				return a.at - b.at;
			});
		}
		return orderedKeys;
	}

	// The program's sleeps: until an animation frame at or after a time, or until input.
	let sleeper = null;
	let inputWaiter = null;
	const inputs = [];

	// The newest frame the program handed over, not yet presented.
	let pending = null;
	let pixels = null;
	// The characters of the newest text screen handed over, one line each.
	let screenText = '';

	// Kinds of input, as web::PageInput numbers them.
	const Key = 0;
	const Resume = 1;
	const Advance = 4;
	const TimeKey = 5;
	const Speed = 6;

	function queueInput(input) {
		inputs.push(input);
		if (inputWaiter) {
			const wakeUp = inputWaiter;
			inputWaiter = null;
			wakeUp();
		}
	}

	function queueKey(code, key, modifiers) {
		queueInput({kind: Key, code: code, key: key, modifiers: modifiers});
	}

	function queueCommand(kind, frameNumber) {
		queueInput({kind: kind, code: frameNumber === undefined ? '' : String(frameNumber), key: '', modifiers: 0});
	}

	function download(bytes, name) {
		const link = document.createElement('a');
		link.href = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
		link.download = name;
		document.body.appendChild(link);
		link.click();
		link.remove();
		setTimeout(function () {
			URL.revokeObjectURL(link.href);
		}, 60000);
	}

	// What the page tells the user for a moment, after the state in the status line.
	let note = '';
	let noteUntil = 0;
	function say(text) {
		note = text;
		noteUntil = performance.now() + 4000;
		updateStatus();
	}

	// The page's side of one instance of the program. An instance left behind (a step back
	// made a new one) hears nothing more.
	function hooksFor(instance) {
		const current = function () {
			return instance === program;
		};
		return {
			now: function () {
				return performance.now();
			},
			sleepUntil: function (due, wakeUp) {
				if (current()) {
					sleeper = {due: due, wakeUp: wakeUp};
				}
			},
			waitForInput: function (wakeUp) {
				if (!current()) {
					return;
				}
				if (inputs.length > 0) {
					wakeUp();
				} else {
					inputWaiter = wakeUp;
				}
			},
			nextInput: function () {
				return current() ? inputs.shift() : undefined;
			},
			show: function (rgba, width, height, number, time, graphics, waiting, text) {
				if (!current()) {
					return;
				}
				if (rgba) {
					if (!pixels || pixels.length !== rgba.length) {
						pixels = new Uint8ClampedArray(rgba.length);
					}
					pixels.set(rgba);
				}
				if (text !== null) {
					screenText = text;
				}
				const changed = rgba !== null || (pending !== null && pending.changed);
				pending = {width: width, height: height, number: number, time: time, graphics: graphics, changed: changed,
					waiting: waiting};
			},
			console: function (bytes) {
				if (current()) {
					show.console += String.fromCharCode.apply(null, bytes);
				}
			},
			paused: function (on) {
				if (!current()) {
					return;
				}
				// A pause comes at the frame just handed over: it is the one to look at.
				present();
				if (on !== show.paused) {
					notice(on ? hostText(4) : '');
				}
				show.paused = on;
				updateStatus();
				if (on && afterArrival) {
					const then = afterArrival;
					afterArrival = null;
					then();
				}
			},
			speed: function (times) {
				if (current()) {
					if (times !== show.speed) {
						notice(hostText(5, times));
					}
					show.speed = times;
					updateStatus();
				}
			},
			behind: function (on) {
				if (current()) {
					show.behind = on;
					updateStatus();
				}
			},
			rate: function (quarters) {
				if (current()) {
					show.rate = quarters;
					updateStatus();
				}
			},
			keyTyped: function (word, ctrlBreak, at, frameNumber, fromScript) {
				if (!current()) {
					return;
				}
				if (fromScript) {
					scriptKeys.push({word: word, ctrlBreak: ctrlBreak, at: at, frame: frameNumber});
				} else {
					liveKeys.push({word: word, ctrlBreak: ctrlBreak, at: at, frame: frameNumber});
				}
				orderedKeys = null;
				++keysChanged;
			},
			// The program decides where the time controls go and which keys going on keeps; it
			// goes there in its run, and the page runs it again from power-on only when it asks.
			goBack: function (frameNumber) {
				if (current()) {
					loadProgram({goTo: frameNumber, keys: liveKeys});
				}
			},
			goOn: function (frameNumber, kept) {
				if (current()) {
					show.furthest = frameNumber;
					loadProgram({goTo: frameNumber, keys: kept, then: goOn});
				}
			},
			keysKept: function (frameNumber, kept) {
				if (current()) {
					show.furthest = frameNumber;
					liveKeys = kept;
					orderedKeys = null;
					++keysChanged;
				}
			},
			wentOn: function (frameNumber) {
				if (current() && frameNumber < show.furthest) {
					show.furthest = frameNumber;
				}
			},
			phase: function (frameNumber) {
				if (current() && show.phases.indexOf(frameNumber) < 0) {
					show.phases.push(frameNumber);
					show.phases.sort(function (a, b) {
						return a - b;
					});
				}
			},
			// The time comes as the machine writes it, to the nanosecond: --screenshot at that
			// time writes the same frame, where one rounded to the microsecond would name the
			// frame before for about half of them.
			screenshot: function (bytes, seconds) {
				if (!current()) {
					return;
				}
				const name = 'palette-show-' + seconds + 's.png';
				++show.screenshots;
				download(bytes, name);
				say('screenshot ' + name + ' at ' + seconds + ' s emulated');
				notice('Screenshot saved: ' + name);
			},
			palettogram: function () {},
			ended: function (status, reason, message) {
				if (!current()) {
					return;
				}
				present();
				show.running = false;
				show.ended = true;
				show.paused = false;
				show.status = status;
				show.reason = reason;
				show.message = message;
				sleeper = null;
				inputWaiter = null;
				againButton.hidden = reason === 'bad-address';
				updateStatus();
			},
		};
	}

	function animate() {
		requestAnimationFrame(animate);
		if ((window.devicePixelRatio || 1) !== watchedRatio) {
			layout();
		}
		if (sleeper && performance.now() >= sleeper.due) {
			const wakeUp = sleeper.wakeUp;
			sleeper = null;
			wakeUp();
		}
		present();
		if (note && performance.now() > noteUntil) {
			note = '';
			updateStatus();
		}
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
		show.waitingForKey = p.waiting;
		show.furthest = Math.max(show.furthest, p.number);
		screen.dataset.frame = String(p.number);
		if (p.graphics && !warningLine.hidden) {
			warningLine.hidden = true;
		}
		// The status, the text for screen readers and the inspector tell of the frame now on
		// the canvas.
		updateStatus();
		describeScreen();
		if (show.inspecting) {
			inspect();
		}
		drawTimeline();
	}

	// What the PC's screen shows, for screen readers (#pc-text, the picture's description):
	// in text mode the characters on the screen, as the module read them from the frame on
	// the canvas, in graphics mode a word on what is drawn.
	let described = '';
	function describeScreen() {
		const text = show.graphics ? 'Graphics mode, 320 by 200 in 256 colours: a fan of lines whose colours change.'
			: 'Text mode: ' + screenText;
		if (text !== described) {
			described = text;
			pcText.textContent = text;
		}
	}

	// The screen: the largest 4:3 box #view holds, at whole device pixels, placed on whole
	// device pixels, with a canvas of one pixel for each device pixel it covers, so that the
	// browser shows it as it is and blurs nothing. The frame goes onto it by sharp scaling:
	// enlarged by whole factors without smoothing to the screen's size or just beyond, then
	// reduced to it with a blend of neighbours, so every VGA pixel has the same size and an
	// edge between two is at most one device pixel of their blend. Where whole factors fill
	// the screen they are used alone.
	function layout() {
		const ratio = window.devicePixelRatio || 1;
		const box = view.getBoundingClientRect();
		const fit = Math.min(box.width, box.height * 4 / 3);
		const deviceWidth = Math.max(4, Math.floor(fit * ratio / 4) * 4);
		const deviceHeight = deviceWidth * 3 / 4;
		const left = Math.round(box.left * ratio + (box.width * ratio - deviceWidth) / 2);
		const top = Math.round(box.top * ratio + (box.height * ratio - deviceHeight) / 2);
		stage.style.left = left / ratio - box.left + 'px';
		stage.style.top = top / ratio - box.top + 'px';
		stage.style.width = deviceWidth / ratio + 'px';
		stage.style.height = deviceHeight / ratio + 'px';
		screen.style.width = stage.style.width;
		screen.style.height = stage.style.height;
		marks.style.width = screen.style.width;
		marks.style.height = screen.style.height;
		if (screen.width !== deviceWidth || screen.height !== deviceHeight) {
			screen.width = deviceWidth;
			screen.height = deviceHeight;
		}
		watchRatio(ratio);
		timeline.width = Math.max(1, Math.round(timeline.clientWidth * ratio));
		timeline.height = Math.max(1, Math.round(timeline.clientHeight * ratio));
		timelineRatio = ratio;
		timelineMarker.style.width = 3 / ratio + 'px';
		timelineDrawn = '';
		markerAt = -1;
		reachedAt = -1;
		draw();
		drawTimeline();
	}

	// A new size of the space for the picture (the window's, the inspector shown or hidden,
	// the controls wrapped otherwise) lays the screen out again.
	if (window.ResizeObserver) {
		new ResizeObserver(function () {
			layout();
		}).observe(view);
	}

	// A change of the device pixel ratio (a zoom, the window moved to another display) with or
	// without a change of size lays the screen out again: the media query of the ratio laid
	// out tells of it, and where a browser does not, the frame loop sees it.
	let watchedRatio = 0;
	let ratioQuery = null;
	function watchRatio(ratio) {
		if (ratio === watchedRatio) {
			return;
		}
		watchedRatio = ratio;
		if (ratioQuery) {
			ratioQuery.removeEventListener('change', layout);
		}
		if (window.matchMedia) {
			ratioQuery = window.matchMedia('(resolution: ' + ratio + 'dppx)');
			ratioQuery.addEventListener('change', layout);
		}
	}

	// The frame enlarged by whole factors, for the last step onto the screen. That step only
	// ever reduces (by less than half), so each device pixel blends at most the two VGA
	// pixels either side of one edge; enlarged short of the screen and stretched to it, as the
	// window does, a factor just under a whole one would blend two device pixels at every
	// edge.
	const enlarged = document.createElement('canvas');
	const enlargedContext = enlarged.getContext('2d', {alpha: false});

	function draw() {
		if (frame.width === 0) {
			return;
		}
		const scaleX = Math.max(1, Math.ceil(screen.width / frame.width));
		const scaleY = Math.max(1, Math.ceil(screen.height / frame.height));
		if (frame.width * scaleX === screen.width && frame.height * scaleY === screen.height) {
			screenContext.imageSmoothingEnabled = false;
			screenContext.drawImage(frame, 0, 0, screen.width, screen.height);
			return;
		}
		if (enlarged.width !== frame.width * scaleX || enlarged.height !== frame.height * scaleY) {
			enlarged.width = frame.width * scaleX;
			enlarged.height = frame.height * scaleY;
		}
		enlargedContext.imageSmoothingEnabled = false;
		enlargedContext.drawImage(frame, 0, 0, enlarged.width, enlarged.height);
		screenContext.imageSmoothingEnabled = true;
		screenContext.imageSmoothingQuality = 'low';
		screenContext.drawImage(enlarged, 0, 0, screen.width, screen.height);
	}

	let lastStatus = '';
	let lastClock = '';

	// The status (#status, which screen readers announce) says what state the run is in:
	// loading, running (and at what speed), paused at a frame, in which phase, ended; it
	// changes only with the state. The clock beside it (#clock, not announced) gives the
	// emulated time of the frame on the canvas: to a tenth of a second while the run goes on,
	// so it changes ten times a second and not at every frame, which would cost a layout and a
	// repaint each time and could not be read anyway; paused, the frame too. Both are written
	// only when their text changes.
	function updateStatus() {
		let text;
		if (show.ended) {
			if (show.reason === 'bad-address') {
				text = 'The address is wrong: ' + show.message;
			} else if (show.reason === 'break') {
				text = 'Ctrl-C ended the program (exit status ' + show.status + ').';
			} else if (show.reason === 'failed') {
				text = 'The program failed: ' + show.message;
			} else if (show.reason === 'not-loaded') {
				text = 'The program could not be loaded: ' + show.message + '.';
			} else if (show.reason === 'no-more-keys') {
				text = 'The key script has ended: ' + show.message + '.';
			} else {
				text = 'The show is over (exit status ' + show.status + ').';
			}
		} else if (!show.running) {
			text = 'Loading…';
		} else {
			const phase = ' · phase ' + phaseOf(show.frame);
			const speed = show.rate !== 4 ? ' · ' + rateName(show.rate) : '';
			const source = scripted ? ' · keys from the address' : '';
			if (show.paused) {
				text = 'Paused at frame ' + Math.max(0, show.frame) + phase + speed + source + ': press a key to go on';
			} else {
				text = 'Running' + phase + speed + source;
			}
		}
		if (note) {
			text += ' · ' + note;
		}
		if (text !== lastStatus) {
			statusLine.textContent = text;
			lastStatus = text;
			player.classList.toggle('ended', show.ended);
		}
		const clock = !show.running || show.frame < 0 ? ''
			: show.time.toFixed(1) + ' s emulated' + (show.paused ? ' · frame ' + show.frame : '');
		if (clock !== lastClock) {
			clockLine.textContent = clock;
			lastClock = clock;
		}
		updateSlider();
		// The sign on the picture, in fullscreen too.
		let sign = '';
		if (show.running && show.paused) {
			sign = show.frame < show.furthest ? 'Paused · frame ' + show.frame + ' of ' + show.furthest : 'Paused';
		} else if (show.running && show.speed > 1) {
			sign = 'Fast forward ×' + show.speed;
		} else if (show.running && show.rate !== 4) {
			sign = (show.rate < 4 ? 'Slow motion ' : 'Speed ') + rateName(show.rate);
		}
		if (show.running && !show.paused && show.behind) {
			sign += (sign ? ' · ' : '') + 'Behind real time: this computer is too slow or too busy for the PC';
		}
		if (stateSign.textContent !== sign) {
			stateSign.textContent = sign;
		}
		if (stateSign.hidden !== (sign === '')) {
			stateSign.hidden = sign === '';
		}
		const pauseText = show.paused ? 'Go on' : 'Pause';
		if (pauseButton.textContent !== pauseText) {
			pauseButton.textContent = pauseText;
		}
		const fast = String(show.speed > 1);
		if (fastButton.getAttribute('aria-pressed') !== fast) {
			fastButton.setAttribute('aria-pressed', fast);
		}
	}

	function modifiers(event) {
		return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0)
			| (event.getModifierState('AltGraph') ? 8 : 0) | (event.getModifierState('NumLock') ? 16 : 0);
	}

	// Fullscreen holds the picture with what the page's keys act on: the timeline, the
	// controls and the inspector.
	function toggleFullscreen() {
		if (document.fullscreenElement) {
			document.exitFullscreen();
		} else if (player.requestFullscreen) {
			player.requestFullscreen().then(function () {
				screen.focus();
			}, function () {});
		}
	}

	// Another frame, asked for on the timeline: the program goes there, in this instance or,
	// where it asks, by a fresh one. After the run's end only back.
	function goTo(target) {
		if (!ready()) {
			return;
		}
		target = Math.max(0, Math.round(target));
		if (show.ended) {
			if (target < show.frame) {
				backAfterEnd(target);
			}
			return;
		}
		queueCommand(Advance, target);
	}

	// After the run's end, back to a frame: the program takes its run up again from a
	// checkpoint of it where it can, and goes on from there; else a fresh instance runs from
	// power-on to the frame.
	function backAfterEnd(target) {
		if (!program._web_can_go_back(target)) {
			loadProgram({goTo: target, keys: liveKeys});
			return;
		}
		const module = program;
		show.running = true;
		show.ended = false;
		show.status = null;
		show.reason = '';
		show.message = '';
		show.paused = false;
		againButton.hidden = true;
		updateStatus();
		// The call returns at the program's first sleep; the page hears of the end through ended.
		new Promise(function (resolve) {
			resolve(module.ccall('web_go_back', null, ['number'], [target], {async: true}));
		}).catch(function (error) {
			module.page.ended(-1, 'failed', String(error));
		});
	}

	// Going on after a pause: the program decides whether that is from here, or from a run
	// again without the keys typed after this frame.
	function goOn() {
		if (show.paused) {
			queueCommand(Resume);
		}
	}

	// Fast forward on and off: the PC's host controls take Scroll Lock for it. Where the system
	// asks for reduced motion it stays off: four times as fast, the cycling colours would flash
	// more often than three times a second.
	const reducedMotion = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
	function toggleFast() {
		if (reducedMotion && reducedMotion.matches && show.speed === 1) {
			say('fast forward is off: the system asks for reduced motion');
			notice('Fast forward is off: the system asks for reduced motion');
			return;
		}
		queueKey('ScrollLock', 'ScrollLock', 0);
	}

	// A speed in fourths of real time as the page writes it: ×¼, ×½, ×1, ×2, ×4.
	function rateName(quarters) {
		return '×' + ({1: '¼', 2: '½'}[quarters] || String(quarters / 4));
	}

	// The speed chosen: the module runs the PC at it, fast forward aside. Above real time the
	// cycling colours flash more often, so where the system asks for reduced motion it stays
	// at real time or below.
	let chosenRate = 4;
	function chooseSpeed() {
		const quarters = Number(speedChoice.value);
		if (quarters > 4 && reducedMotion && reducedMotion.matches) {
			speedChoice.value = String(chosenRate);
			say('the speed stays at ' + rateName(chosenRate) + ': the system asks for reduced motion');
			notice('Faster than real time is off: the system asks for reduced motion');
			return;
		}
		chosenRate = quarters;
		queueCommand(Speed, quarters);
	}

	function togglePause() {
		if (show.paused) {
			goOn();
		} else {
			queueKey('Pause', 'Pause', 0);
		}
	}

	// A button of the time controls: the key it stands for, which steps whether paused or
	// not. After the run's end the program says where the step goes (step: 0 a frame back,
	// 1 on, 2 a second back, 3 on, 4 the start of the phase), and only back is left.
	function timeKey(code, shift, step) {
		if (show.ended) {
			const target = ready() ? program._web_step_target(step) : -1;
			if (target >= 0 && target < show.frame) {
				backAfterEnd(target);
			}
			return;
		}
		queueInput({kind: TimeKey, code: code, key: code, modifiers: shift ? 1 : 0});
	}

	// The phase the frame is in, counted from 1.
	function phaseOf(frameNumber) {
		let count = 0;
		for (const phase of show.phases) {
			if (phase <= frameNumber) {
				++count;
			}
		}
		return Math.max(1, count);
	}

	// The page's own keys, wherever the focus is (but in a field that takes text): fullscreen,
	// the inspector (F12 as in the window, where the browser leaves it to the page; F9 where
	// it does not), the screenshot. Returns whether it took the key.
	function pageKey(event) {
		if (event.repeat && (event.code === 'F9' || event.code === 'F12' || event.code === 'PrintScreen')) {
			return true;
		}
		if (event.code === 'Enter' && event.altKey) {
			toggleFullscreen();
			return true;
		}
		if (event.code === 'F9' || event.code === 'F12') {
			setInspecting(!show.inspecting);
			return true;
		}
		if (event.code === 'PrintScreen') {
			printScreenDown = true;
			takeScreenshot();
			return true;
		}
		if (event.code === 'F1' && !event.repeat) {
			toggleKeysHelp();
			return true;
		}
		// F2 to F4 as in the window: pause, fast forward, screenshot.
		if (event.code === 'F2' && !event.repeat) {
			togglePause();
			return true;
		}
		if (event.code === 'F3' && !event.repeat) {
			toggleFast();
			return true;
		}
		if (event.code === 'F4' && !event.repeat) {
			takeScreenshot();
			return true;
		}
		return false;
	}

	screen.addEventListener('keydown', function (event) {
		// The system's own shortcuts (Cmd on a Mac) stay the browser's, and so do Tab and
		// Shift+Tab, which move the focus as on any page: the PC's Tab comes from a key script
		// or the on-screen key.
		if (event.metaKey || event.code === 'Tab' && !event.ctrlKey && !event.altKey) {
			return;
		}
		event.preventDefault();
		if (event.isComposing || pageKey(event)) {
			return;
		}
		if (event.code === 'ScrollLock') {
			toggleFast();
			return;
		}
		// While paused the program takes the time controls' keys, and any other key ends the
		// pause.
		queueKey(event.code, event.key, modifiers(event));
	});

	// Off the picture the page's keys work too, and Pause and Scroll Lock reach the PC's host
	// controls; while paused, Left, Right and Home (with Shift or not) step as on the picture
	// where the focus is on no control that takes them itself. Every other key is the
	// browser's.
	const timeCodes = ['ArrowLeft', 'ArrowRight', 'Home'];
	document.addEventListener('keydown', function (event) {
		const target = event.target;
		if (target === screen || target === timeline || event.metaKey || event.isComposing
			|| target.closest && target.closest('input, select, textarea, [contenteditable]')) {
			return;
		}
		if (pageKey(event)) {
			event.preventDefault();
		} else if (event.code === 'Pause' && !event.ctrlKey) {
			event.preventDefault();
			togglePause();
		} else if (event.code === 'ScrollLock') {
			event.preventDefault();
			toggleFast();
		} else if (show.paused && timeCodes.indexOf(event.code) >= 0 && !event.ctrlKey && !event.altKey) {
			event.preventDefault();
			timeKey(event.code, event.shiftKey, event.code === 'Home' ? 4 : (event.code === 'ArrowRight' ? 1 : 0)
				+ (event.shiftKey && event.code !== 'Home' ? 2 : 0));
		}
	});
	// Some systems give the page only the release of Print Screen.
	let printScreenDown = false;
	document.addEventListener('keyup', function (event) {
		if (event.code === 'PrintScreen') {
			if (!printScreenDown) {
				takeScreenshot();
			}
			printScreenDown = false;
		}
	});

	// The picture as the mode shows it (320 x 200 or 720 x 400) under a point of the screen.
	function modePoint(event) {
		const rect = screen.getBoundingClientRect();
		const width = show.graphics ? 320 : 720;
		const height = show.graphics ? 200 : 400;
		const x = Math.floor((event.clientX - rect.left) / rect.width * width);
		const y = Math.floor((event.clientY - rect.top) / rect.height * height);
		return x >= 0 && y >= 0 && x < width && y < height ? {x: x, y: y} : null;
	}

	// A tap or click on the picture types Enter when the program waits for a key (the
	// inspector's pointing takes it instead while the inspector is shown).
	stage.addEventListener('pointerdown', function (event) {
		event.preventDefault();
		screen.focus();
	});
	screen.addEventListener('click', function (event) {
		if (show.inspecting) {
			pointAt(modePoint(event));
			return;
		}
		if (show.running && !show.paused && show.waitingForKey) {
			queueKey('Enter', 'Enter', 0);
		}
	});
	screen.addEventListener('pointermove', function (event) {
		if (show.inspecting && event.pointerType === 'mouse') {
			pointAt(modePoint(event));
		}
	});
	// The host's texts as every live front end shows them, from the module (web_host_text).
	function hostText(which, arg) {
		return ready() ? program.UTF8ToString(program._web_host_text(which, arg || 0)) : '';
	}

	// A host key's doing, over the picture for a few seconds (none for '').
	let noticeTimer = 0;
	function notice(text) {
		clearTimeout(noticeTimer);
		noticeLine.textContent = text;
		noticeLine.hidden = text === '';
		if (text) {
			noticeTimer = setTimeout(function () {
				noticeLine.hidden = true;
			}, Number(hostText(6)) || 3000);
		}
	}

	// When the program is first there: the warning of flashing colours until the graphics
	// begin, the hint of the page's keys for the first seconds, and the keys' help (F1).
	let hostTextsShown = false;
	function showHostTexts() {
		if (hostTextsShown) {
			return;
		}
		hostTextsShown = true;
		warningLine.textContent = hostText(0);
		warningLine.hidden = show.graphics;
		hintLine.textContent = hostText(1);
		hintLine.hidden = false;
		setTimeout(function () {
			hintLine.hidden = true;
		}, Number(hostText(7)) || 6000);
		document.getElementById('keys-help-title').textContent = hostText(2);
		const list = document.getElementById('keys-help-list');
		for (const line of hostText(3).split('\n')) {
			if (line) {
				const [keys, does] = line.split('\t');
				const term = document.createElement('dt');
				term.textContent = keys;
				const detail = document.createElement('dd');
				detail.textContent = does;
				list.append(term, detail);
			}
		}
	}

	function toggleKeysHelp() {
		keysHelp.hidden = !keysHelp.hidden;
		hintLine.hidden = true;
	}

	// The picture says when it has the keyboard, for a moment, and when it has not.
	let hintTimer = 0;
	function hint(text, ms) {
		clearTimeout(hintTimer);
		focusHint.textContent = text;
		focusHint.hidden = false;
		if (ms) {
			hintTimer = setTimeout(function () {
				focusHint.hidden = true;
			}, ms);
		}
	}
	screen.addEventListener('focus', function () {
		hint('Keys go to the PC · Tab leaves the picture', 3000);
	});
	// Without a keyboard (a phone, a tablet) the focus means nothing to the visitor: no hint.
	const keyboardLikely = !window.matchMedia || window.matchMedia('(hover: hover)').matches;
	screen.addEventListener('blur', function () {
		if (keyboardLikely) {
			hint('Click the picture or Tab to it to type on the PC', 0);
		} else {
			focusHint.hidden = true;
		}
	});
	fullscreenButton.addEventListener('click', toggleFullscreen);
	document.addEventListener('fullscreenchange', function () {
		fullscreenButton.textContent = document.fullscreenElement ? 'Leave fullscreen' : 'Fullscreen';
		layout();
	});
	window.addEventListener('resize', layout);
	againButton.addEventListener('click', function () {
		againButton.hidden = true;
		liveKeys = [];
		show.furthest = 0;
		show.phases = [0];
		loadProgram({});
		screen.focus();
	});

	// The controls are off until the program is there.
	function enableControls() {
		for (const control of document.querySelectorAll('#player button, #player select')) {
			control.disabled = false;
		}
	}

	// A button keeps the focus, as on any page; the picture takes the keyboard again when it
	// is clicked or tabbed to.
	function button(id, action) {
		document.getElementById(id).addEventListener('click', function () {
			action();
		});
	}
	button('key', function () {
		queueKey('Enter', 'Enter', 0);
	});
	button('tab-key', function () {
		queueKey('Tab', 'Tab', 0);
	});
	button('pause', togglePause);
	button('fast', toggleFast);
	speedChoice.addEventListener('change', chooseSpeed);
	button('copy-link', copyLink);
	button('phase-start', function () {
		timeKey('Home', false, 4);
	});
	button('second-back', function () {
		timeKey('ArrowLeft', true, 2);
	});
	button('frame-back', function () {
		timeKey('ArrowLeft', false, 0);
	});
	button('frame-forward', function () {
		timeKey('ArrowRight', false, 1);
	});
	button('second-forward', function () {
		timeKey('ArrowRight', true, 3);
	});
	button('screenshot', takeScreenshot);
	button('palettogram', makePalettogram);
	button('inspect', function () {
		setInspecting(!show.inspecting);
	});

	// The address of the frame on the canvas: the keys typed so far (the address's key script as
	// it was, or the keyboard's, each at its emulated time to the nanosecond), a pause at the
	// frame's time to the nanosecond, and the address's other parameters; it opens on that very
	// frame. The module writes the times, as the machine counts them.
	function shareLink() {
		if (!ready() || show.frame < 0) {
			return '';
		}
		const query = new URLSearchParams();
		if (scripted) {
			query.set('keys', script);
		} else if (liveKeys.length > 0) {
			for (const key of liveKeys) {
				program._web_share_key(key.word, key.ctrlBreak ? 1 : 0, key.at);
			}
			query.set('keys', program.UTF8ToString(program._web_share_script()));
		}
		query.set('pause', program.UTF8ToString(program._web_shown_seconds()));
		for (const name of ['dac-timing', 'io-us']) {
			if (params.has(name)) {
				query.set(name, params.get(name));
			}
		}
		const flags = ['inspect', 'embed'].filter(function (name) {
			return name === 'inspect' ? show.inspecting : params.has(name);
		});
		return location.origin + location.pathname + '?' + [query.toString()].concat(flags).join('&');
	}

	// The link to the frame, to the clipboard where the browser lets the page write it, and in a
	// field beside the controls, selected, to copy by hand.
	function copyLink() {
		const link = shareLink();
		if (!link) {
			return;
		}
		show.link = link;
		linkField.value = link;
		linkField.hidden = false;
		const copied = navigator.clipboard && navigator.clipboard.writeText ? navigator.clipboard.writeText(link)
			: Promise.reject(new Error('no clipboard'));
		copied.then(function () {
			say('the link to frame ' + show.frame + ' is copied');
		}, function () {
			linkField.focus();
			linkField.select();
			say('the link to frame ' + show.frame + ' is in the field: copy it from there');
		});
	}

	// The screenshot of the frame on the canvas, written by the program as the window writes it.
	function takeScreenshot() {
		if (ready()) {
			present();
			program._web_screenshot();
		}
	}

	// The palettogram of the run so far, from an instance of its own run from power-on as fast
	// as it goes with the keys typed so far.
	function makePalettogram() {
		if (!compiled) {
			return;
		}
		const until = show.furthest;
		const keys = liveKeys.slice();
		const module = {};
		const hooks = hooksFor(module);
		// This instance is never the page's: it only hands over its picture.
		for (const name of Object.keys(hooks)) {
			hooks[name] = function () {};
		}
		hooks.now = function () {
			return performance.now();
		};
		hooks.palettogram = function (bytes) {
			download(bytes, 'palette-show-palettogram.png');
			say('palettogram of frames 0 to ' + until);
		};
		module.page = hooks;
		module.instantiateWasm = instantiate;
		module.onRuntimeInitialized = function () {
			for (const key of keys) {
				module._web_replay_key(key.word, key.ctrlBreak ? 1 : 0, key.at);
			}
			withTexts(module, [script, dacTiming, ioUs], function (texts) {
				module.ccall('web_palettogram', null, ['number'].concat(texts.map(function () {
					return 'number';
				}), ['number']), [scripted ? 1 : 0].concat(texts, [until]));
			});
		};
		createPaletteShow(module);
	}

	// The inspector: the 256 DAC registers of the frame on the canvas as a 16 x 16 grid, those
	// written since the frame before marked, where an upload in flight had got to, the pixel
	// mask when it is not FFh; pointing at the picture tells of the pixel under the pointer and
	// marks its register; pointing at a register marks its pixels in the picture.
	const Cell = 20;
	let pointedPixel = null;
	let pointedRegister = -1;
	let markedRegister = -1;
	let gridDrawn = null;
	let gridPointed = -1;

	function setInspecting(on) {
		show.inspecting = on;
		gridDrawn = null;
		inspector.hidden = !on;
		player.classList.toggle('inspecting', on);
		inspectButton.textContent = on ? 'Hide inspector' : 'Inspector';
		if (!on) {
			pointedPixel = null;
			pointedRegister = -1;
			markRegister(-1);
		} else {
			inspect();
		}
	}

	function hex(n) {
		return n.toString(16).toUpperCase().padStart(2, '0') + 'h';
	}

	function rgb(bytes, at) {
		return 'rgb(' + bytes[at] + ',' + bytes[at + 1] + ',' + bytes[at + 2] + ')';
	}

	function inspect() {
		if (!ready() || show.frame < 0) {
			return;
		}
		const bytes = program.HEAPU8.subarray(program._web_inspection(), program._web_inspection() + 256 * 7 + 5);
		const tail = 256 * 7;
		const hasMask = bytes[tail] !== 0;
		const uploading = bytes[tail + 2] !== 0;
		const reached = bytes[tail + 3];
		let written = 0;
		for (let i = 0; i < 256; ++i) {
			written += bytes[i * 7 + 6];
		}
		const text = 'Frame ' + show.frame + ' · mode ' + (bytes[tail + 4] ? '13h' : '03h') + ' · '
			+ written + ' registers written since the frame before'
			+ (uploading ? ' · upload in flight, at register ' + reached : '')
			+ (hasMask ? ' · pixel mask ' + hex(bytes[tail + 1]) : '');
		if (frameInfo.textContent !== text) {
			frameInfo.textContent = text;
		}
		const pointed = pointedRegister >= 0 ? pointedRegister : pointedPixel ? pointedPixel.index : -1;
		// The grid is drawn again only when a register's colour or marks changed, or the
		// register pointed at.
		if (gridDrawn && pointed === gridPointed && gridDrawn.every(function (value, i) {
			return value === bytes[i];
		})) {
			followPointer();
			return;
		}
		gridDrawn = Uint8Array.from(bytes);
		gridPointed = pointed;
		gridContext.fillStyle = '#1c1c1c';
		gridContext.fillRect(0, 0, grid.width, grid.height);
		for (let i = 0; i < 256; ++i) {
			const x = (i % 16) * Cell;
			const y = Math.floor(i / 16) * Cell;
			const at = i * 7;
			// The colour at the top of the frame, and below it the colour at the bottom where
			// a write under the beam changed it.
			gridContext.fillStyle = rgb(bytes, at);
			gridContext.fillRect(x + 1, y + 1, Cell - 2, Cell - 2);
			if (bytes[at] !== bytes[at + 3] || bytes[at + 1] !== bytes[at + 4] || bytes[at + 2] !== bytes[at + 5]) {
				gridContext.fillStyle = rgb(bytes, at + 3);
				gridContext.fillRect(x + 1, y + Cell / 2, Cell - 2, Cell / 2 - 1);
			}
			if (bytes[at + 6]) {
				// Written since the frame before: a corner mark.
				gridContext.fillStyle = '#fff';
				gridContext.beginPath();
				gridContext.moveTo(x + Cell - 7, y + 1);
				gridContext.lineTo(x + Cell - 1, y + 1);
				gridContext.lineTo(x + Cell - 1, y + 7);
				gridContext.fill();
				gridContext.fillStyle = '#000';
				gridContext.fillRect(x + Cell - 3, y + 1, 2, 2);
			}
		}
		if (uploading) {
			outline(reached, '#ff0');
		}
		if (pointed >= 0) {
			outline(pointed, '#fff');
		}
		followPointer();
	}

	// What is pointed at, told again of the frame now shown.
	function followPointer() {
		if (pointedPixel) {
			pointAt(pointedPixel);
		} else if (pointedRegister >= 0) {
			pointAtRegister(pointedRegister);
		}
	}

	function outline(index, colour) {
		gridContext.strokeStyle = colour;
		gridContext.lineWidth = 2;
		gridContext.strokeRect((index % 16) * Cell + 1, Math.floor(index / 16) * Cell + 1, Cell - 2, Cell - 2);
	}

	function pointAt(point) {
		if (!point || !ready()) {
			return;
		}
		const at = program._web_point(point.x, point.y) >> 2;
		const n = program.HEAP32.subarray(at, at + 16);
		if (!n[0]) {
			return;
		}
		pointedRegister = -1;
		const first = !pointedPixel || pointedPixel.index !== n[3];
		pointedPixel = {x: point.x, y: point.y, index: n[3]};
		let text = 'x ' + n[1] + ', y ' + n[2] + ': register ' + n[3] + ' (' + hex(n[3]) + '), six-bit ' + n[7] + ', '
			+ n[8] + ', ' + n[9] + ', eight-bit ' + n[4] + ', ' + n[5] + ', ' + n[6];
		if (n[10]) {
			text += ' · row ' + n[11] + ', column ' + n[12] + ': character ' + hex(n[13]) + ' \u201c'
				+ cp437(n[13]) + '\u201d, attribute ' + hex(n[14]) + ', ' + (n[15] ? 'foreground' : 'background');
		}
		if (pointedInfo.textContent !== text) {
			pointedInfo.textContent = text;
		}
		if (markedRegister >= 0) {
			markRegister(-1);
		}
		if (first) {
			inspect();
		}
	}

	function pointAtRegister(index) {
		if (!ready()) {
			return;
		}
		pointedPixel = null;
		pointedRegister = index;
		const bytes = program.HEAPU8.subarray(program._web_inspection() + index * 7);
		const text = 'Register ' + index + ' (' + hex(index) + '): eight-bit ' + bytes[0] + ', ' + bytes[1]
			+ ', ' + bytes[2] + (bytes[6] ? ', written since the frame before' : '') + '; its pixels are marked in the picture';
		if (pointedInfo.textContent !== text) {
			pointedInfo.textContent = text;
		}
		markRegister(index);
	}

	// Marks every pixel of register index in the picture (none for -1).
	function markRegister(index) {
		markedRegister = index;
		marks.hidden = index < 0;
		if (index < 0 || !ready()) {
			return;
		}
		const width = show.graphics ? 320 : 720;
		const height = show.graphics ? 200 : 400;
		if (marks.width !== width || marks.height !== height) {
			marks.width = width;
			marks.height = height;
		}
		const pointer = program._web_pixels_of(index);
		const mask = program.HEAPU8.subarray(pointer, pointer + width * height);
		const image = marksContext.createImageData(width, height);
		for (let i = 0; i < mask.length; ++i) {
			if (mask[i]) {
				// Magenta and white in a checker, to show on any colour.
				const light = ((i % width) + Math.floor(i / width)) % 2 === 0;
				image.data[i * 4] = 255;
				image.data[i * 4 + 1] = light ? 255 : 0;
				image.data[i * 4 + 2] = 255;
				image.data[i * 4 + 3] = 255;
			}
		}
		marksContext.putImageData(image, 0, 0);
	}

	// Pointing at a register: the mouse over it, or a tap or a drag of a finger or a pen.
	function pointAtGrid(event) {
		const rect = grid.getBoundingClientRect();
		const column = Math.floor((event.clientX - rect.left) / rect.width * 16);
		const row = Math.floor((event.clientY - rect.top) / rect.height * 16);
		if (column >= 0 && column < 16 && row >= 0 && row < 16 && row * 16 + column !== markedRegister) {
			pointAtRegister(row * 16 + column);
			inspect();
		}
	}
	grid.addEventListener('pointermove', pointAtGrid);
	grid.addEventListener('pointerdown', pointAtGrid);

	// Code page 437's printable characters; the rest as a dot.
	function cp437(code) {
		const high = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀'
			+ 'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ';
		if (code >= 32 && code < 127) {
			return String.fromCharCode(code);
		}
		return code >= 128 ? high[code - 128] : '·';
	}

	// The timeline under the picture: the phases, the keys, the frame shown and the furthest
	// one; a click goes to the frame under it.
	// The frames the timeline spans: the run so far and a little more, in whole seconds, so
	// that its scale changes once a second at most.
	function timelineFrames() {
		return Math.ceil((Math.max(show.furthest, show.frame, 1) * 1.05 + 1) / second) * second;
	}

	// What the timeline was last drawn from: it is drawn again only when that changes (a
	// phase, a key, its scale or its size), about once a second while the run goes on.
	let timelineDrawn = '';
	// Device pixels to one CSS pixel of the timeline, as laid out.
	let timelineRatio = 1;
	// Where the marker of the frame shown and the end of the run so far stand, in device
	// pixels.
	let markerAt = -1;
	let reachedAt = -1;

	// The timeline: the canvas holds the phases that have ended and the keys; the band of the
	// phase under way (#timeline-reached, under the canvas) and the marker of the frame shown
	// (#timeline-marker, over it) move by transforms, which the compositor applies without a
	// layout or a repaint, and only when their place in device pixels changes.
	function drawTimeline() {
		const width = timeline.width;
		const height = timeline.height;
		if (width < 2) {
			return;
		}
		const frames = timelineFrames();
		const xOf = function (n) {
			return n / frames * width;
		};
		const marker = Math.round(xOf(Math.max(0, show.frame)));
		if (marker !== markerAt) {
			markerAt = marker;
			timelineMarker.style.transform = 'translateX(' + (marker - 1) / timelineRatio + 'px)';
		}
		const reached = Math.round(xOf(show.furthest));
		if (reached !== reachedAt) {
			reachedAt = reached;
			timelineReached.style.transform = 'scaleX(' + reached / width + ')';
		}
		const drawnFrom = [width, height, Math.round(frames), show.phases.length, keysChanged].join();
		if (drawnFrom === timelineDrawn) {
			return;
		}
		timelineDrawn = drawnFrom;
		timelineContext.clearRect(0, 0, width, height);
		const phases = show.phases;
		const bandColour = function (i) {
			// Both at least 3:1 against the timeline's background, and the white marks at
			// least 4:1 against both.
			return i % 2 === 0 ? '#3d64a8' : '#4f7cc4';
		};
		for (let i = 0; i < phases.length; ++i) {
			// The band of the last phase is #timeline-reached, as far as the run has gone.
			if (i + 1 < phases.length) {
				timelineContext.fillStyle = bandColour(i);
				timelineContext.fillRect(xOf(phases[i]), height * 0.25, Math.max(1, xOf(phases[i + 1]) - xOf(phases[i])),
					height * 0.5);
			}
			timelineContext.fillStyle = '#fff';
			timelineContext.fillRect(xOf(phases[i]), height * 0.2, 1, height * 0.6);
		}
		timelineReached.style.backgroundColor = bandColour(phases.length - 1);
		timelineContext.fillStyle = '#e8c547';
		for (const key of scriptKeys) {
			timelineContext.fillRect(xOf(key.frame) - 1, 0, 2, height * 0.3);
		}
		timelineContext.fillStyle = '#fff';
		for (const key of liveKeys) {
			timelineContext.fillRect(xOf(key.frame) - 1, 0, 2, height * 0.3);
		}
	}

	timeline.addEventListener('click', function (event) {
		const rect = timeline.getBoundingClientRect();
		goTo(Math.floor((event.clientX - rect.left) / rect.width * timelineFrames()));
	});

	// The timeline as a slider: Left and Right a frame, with Shift or as Page Down and Page Up
	// a second, Home the first frame, End the furthest one shown. The page's keys work on it
	// as anywhere.
	timeline.addEventListener('keydown', function (event) {
		if (event.metaKey || event.ctrlKey || event.altKey && event.code !== 'Enter') {
			return;
		}
		const steps = {
			ArrowLeft: -(event.shiftKey ? second : 1),
			ArrowDown: -(event.shiftKey ? second : 1),
			ArrowRight: event.shiftKey ? second : 1,
			ArrowUp: event.shiftKey ? second : 1,
			PageDown: -second,
			PageUp: second,
		};
		if (steps[event.code] !== undefined) {
			goTo(show.frame + steps[event.code]);
		} else if (event.code === 'Home') {
			goTo(0);
		} else if (event.code === 'End') {
			goTo(show.furthest);
		} else if (pageKey(event)) {
			// taken
		} else if (event.code === 'Pause' && !event.ctrlKey) {
			togglePause();
		} else if (event.code === 'ScrollLock') {
			queueKey('ScrollLock', 'ScrollLock', 0);
		} else {
			return;
		}
		event.preventDefault();
	});

	// The slider's value for screen readers: at every frame while paused or ended, once a
	// second while the run goes on, so that it does not flood them.
	let sliderSaid = '';
	function updateSlider() {
		const wholeSecond = Math.floor(show.time);
		const said = show.paused || show.ended ? show.frame + ' ' + show.furthest : 'running ' + wholeSecond;
		if (said === sliderSaid) {
			return;
		}
		sliderSaid = said;
		timeline.setAttribute('aria-valuemax', String(Math.max(0, show.furthest)));
		timeline.setAttribute('aria-valuenow', String(Math.max(0, show.frame)));
		timeline.setAttribute('aria-valuetext', 'frame ' + Math.max(0, show.frame) + ', '
			+ (show.paused || show.ended ? show.time.toFixed(2) : wholeSecond) + ' s emulated, of ' + show.furthest);
	}

	// Every run is a fresh instance of the program (palette-show.js makes them), as DOS loads a
	// program for every run: its data as built and the rest of its storage zeroed, in memory
	// of its own. The program's code is compiled once; each instance has memory of its own.
	let animating = false;
	let program = null;
	// Whether the instance the page shows can be asked about its frame: while a fresh one is
	// being made, not yet.
	function ready() {
		return program !== null && program.ready === true;
	}
	let compiled = null;
	let afterArrival = null;

	function instantiate(imports, receive) {
		WebAssembly.instantiate(compiled, imports).then(function (instance) {
			receive(instance, compiled);
		});
		return {};
	}

	// run: {goTo: a frame to run to and pause at, keys: the keyboard's keys to type again,
	// then: what to do on arrival}.
	function loadProgram(run) {
		const module = {};
		program = module;
		sleeper = null;
		inputWaiter = null;
		inputs.length = 0;
		pending = null;
		afterArrival = run.then || null;
		module.page = hooksFor(module);
		module.instantiateWasm = instantiate;
		module.onRuntimeInitialized = function () {
			if (program !== module) {
				return;
			}
			module.ready = true;
			second = module._web_frames_in_a_second();
			enableControls();
			showHostTexts();
			layout();
			start(module, run);
			if (!animating) {
				animating = true;
				requestAnimationFrame(animate);
			}
		};
		module.onAbort = function (what) {
			show.running = false;
			show.ended = true;
			show.reason = 'failed';
			show.message = String(what);
			updateStatus();
		};
		createPaletteShow(module);
	}

	// Calls call with the texts in the instance's memory, each as its UTF-8 bytes and their
	// number (so that a NUL in one is a byte like any other and not its end), and frees them
	// when it returns.
	function withTexts(module, texts, call) {
		const held = [];
		try {
			const args = [];
			for (const text of texts) {
				const size = module.lengthBytesUTF8(text);
				const at = module._malloc(size + 1);
				if (!at) {
					throw new Error('no memory for ' + size + ' bytes of the address');
				}
				held.push(at);
				module.stringToUTF8(text, at, size + 1);
				args.push(at, size);
			}
			return call(args);
		} finally {
			for (const at of held) {
				module._free(at);
			}
		}
	}

	function start(module, run) {
		const keys = run.keys || [];
		liveKeys = keys.slice();
		scriptKeys = [];
		orderedKeys = null;
		++keysChanged;
		show.running = true;
		show.ended = false;
		show.status = null;
		show.reason = '';
		show.message = '';
		show.console = '';
		show.paused = false;
		show.speed = 1;
		show.rate = 4;
		show.behind = false;
		// A run from power-on again keeps the speed chosen.
		if (chosenRate !== 4) {
			queueCommand(Speed, chosenRate);
		}
		updateStatus();
		for (const key of keys) {
			module._web_replay_key(key.word, key.ctrlBreak ? 1 : 0, key.at);
		}
		// The call returns at the program's first sleep; the page hears of the end through ended.
		new Promise(function (resolve) {
			resolve(withTexts(module, [script, pauses, dacTiming, ioUs], function (texts) {
				return module.ccall('web_run', null, ['number'].concat(texts.map(function () {
					return 'number';
				}), ['number']), [scripted ? 1 : 0].concat(texts, [run.goTo === undefined ? -1 : run.goTo]), {async: true});
			}));
		}).catch(function (error) {
			module.page.ended(-1, 'failed', String(error));
		});
	}

	// A download that brings nothing for this long is said to have stalled.
	const StallMs = 15000;
	// The page's scripts come before its load event; one that takes long is said.
	const loadWatch = setTimeout(function () {
		statusLine.textContent = 'palette-show.js, the program\'s loader, is still loading after ' + StallMs / 1000
			+ ' seconds: check the connection, or reload the page';
		lastStatus = statusLine.textContent;
	}, StallMs);

	window.addEventListener('load', function () {
		clearTimeout(loadWatch);
		const wrong = addressError();
		if (wrong) {
			// Said as the program says a wrong key script or value: nothing runs.
			show.ended = true;
			show.reason = 'bad-address';
			show.message = wrong;
			updateStatus();
			return;
		}
		setInspecting(show.inspecting);
		if (location.protocol === 'file:') {
			failToLoad('the page was opened from a file, and browsers let such a page fetch nothing, its program'
				+ ' included: serve its folder with a web server (python3 -m http.server -b 127.0.0.1 8000 in it, say)'
				+ ' and open the page from there (http://127.0.0.1:8000/)');
			return;
		}
		if (typeof createPaletteShow !== 'function') {
			failToLoad('palette-show.js, the program\'s loader, did not load: reload the page; if that does not help,'
				+ ' the folder on the server lacks it');
			return;
		}
		statusLine.textContent = 'Loading the program…';
		fetchProgram().then(function (bytes) {
			clockLine.textContent = '';
			return WebAssembly.compile(bytes).catch(function (error) {
				throw new Error('palette-show.wasm is no WebAssembly program (' + error.message + '): the server sent'
					+ ' something else; reload the page, or check the folder on the server');
			});
		}).then(function (module) {
			compiled = module;
			loadProgram({});
			// Embedded in another page, the picture waits to be given the focus.
			if (!embedded) {
				screen.focus();
			}
		}, function (error) {
			failToLoad(error.message);
		});
	});

	// The program could not be loaded: said in the status, and the controls stay off.
	function failToLoad(why) {
		show.ended = true;
		show.reason = 'not-loaded';
		show.message = why;
		updateStatus();
	}

	// palette-show.wasm's bytes, its progress shown in the clock as they come; a download that
	// brings nothing for StallMs is said to have stalled (and goes on).
	function fetchProgram() {
		return fetch('palette-show.wasm').catch(function (error) {
			throw new Error('palette-show.wasm could not be fetched (' + error.message + '): check the connection and'
				+ ' reload the page');
		}).then(function (response) {
			if (!response.ok) {
				throw new Error('the server answered ' + response.status + (response.statusText ? ' ' + response.statusText
					: '') + ' for palette-show.wasm: its folder must hold palette-show.wasm beside index.html');
			}
			const total = Number(response.headers.get('content-length')) || 0;
			if (!response.body || !response.body.getReader) {
				return response.arrayBuffer();
			}
			const reader = response.body.getReader();
			const chunks = [];
			let received = 0;
			let stalled = false;
			let watchdog = 0;
			const watch = function () {
				clearTimeout(watchdog);
				watchdog = setTimeout(function () {
					stalled = true;
					statusLine.textContent = 'The download of palette-show.wasm has stalled at ' + Math.round(received / 1024)
						+ ' KB' + (total ? ' of ' + Math.round(total / 1024) : '') + ': check the connection, or reload the page';
					lastStatus = statusLine.textContent;
				}, StallMs);
			};
			watch();
			const pump = function () {
				return reader.read().then(function (part) {
					if (part.done) {
						clearTimeout(watchdog);
						const bytes = new Uint8Array(received);
						let at = 0;
						for (const chunk of chunks) {
							bytes.set(chunk, at);
							at += chunk.length;
						}
						return bytes;
					}
					chunks.push(part.value);
					received += part.value.length;
					watch();
					if (stalled) {
						stalled = false;
						statusLine.textContent = 'Loading the program…';
						lastStatus = statusLine.textContent;
					}
					clockLine.textContent = 'loading: ' + Math.round(received / 1024) + (total ? ' of '
						+ Math.round(total / 1024) : '') + ' KB';
					return pump();
				});
			};
			return pump();
		});
	}
})();
