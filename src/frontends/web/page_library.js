// The page's side of the C++ front end (browser_page.cpp): each function hands its call to
// the page's script (page.js), which gives each instance of the program its Module.page.

mergeInto(LibraryManager.library, {
	// The page's clock, in milliseconds.
	page_now_ms: function() {
		return Module['page'].now();
	},

#if ASYNCIFY
	// Suspends the program until the page's first animation frame at or after due (ms on
	// the page's clock).
	page_sleep_until__deps: ['$Asyncify'],
	page_sleep_until: function(due) {
		return Asyncify.handleSleep(function(wakeUp) {
			Module['page'].sleepUntil(due, wakeUp);
		});
	},

	// Suspends the program until input is waiting.
	page_wait_for_input__deps: ['$Asyncify'],
	page_wait_for_input: function() {
		return Asyncify.handleSleep(function(wakeUp) {
			Module['page'].waitForInput(wakeUp);
		});
	},
#else
	// Without Asyncify (a build that measures what it costs) the sleeps return at once.
	page_sleep_until: function(due) {
		Module['page'].sleepUntil(due, function() {});
	},

	page_wait_for_input: function() {
		Module['page'].waitForInput(function() {});
	},
#endif

	// The oldest input into code and key (UTF-8); returns kind << 8 | modifiers, or -1. The
	// kinds are those of web::PageInput: 0 a key, 1 resume, 2 screenshot, 3 one frame on, 4
	// to the frame whose number is in code, 5 a key of the time controls from a button.
	page_next_input: function(code, codeSize, key, keySize) {
		var input = Module['page'].nextInput();
		if (!input) {
			return -1;
		}
		stringToUTF8(input.code, code, codeSize);
		stringToUTF8(input.key, key, keySize);
		return input.kind << 8 | input.modifiers;
	},

	// The picture and its text (UTF-8) come only when they changed, else null.
	page_show: function(rgba, width, height, number, time, changed, graphics, waiting, text, textLength) {
		Module['page'].show(changed ? HEAPU8.subarray(rgba, rgba + width * height * 4) : null, width, height,
			number, time, graphics !== 0, waiting !== 0, changed ? UTF8ToString(text, textLength) : null);
	},

	// A key reached the machine at emulated time at (ticks, exact in a double), as frame was
	// on screen.
	page_key_typed: function(word, ctrlBreak, at, frame, scripted) {
		Module['page'].keyTyped(word, ctrlBreak !== 0, at, frame, scripted !== 0);
	},

	// The run goes back to frame, from power-on again (a frame no checkpoint of the run
	// precedes).
	page_go_back: function(frame) {
		Module['page'].goBack(frame);
	},

	// The pause ended and the run goes on from frame in this instance.
	page_went_on: function(frame) {
		Module['page'].wentOn(frame);
	},

	// The run goes on from frame with the keys kept, from power-on again: count keys of four
	// doubles each (word, Ctrl-Break, tick, frame).
	page_go_on__deps: ['$pageKeys'],
	page_go_on: function(frame, keys, count) {
		Module['page'].goOn(frame, pageKeys(keys, count));
	},

	// The same, in this instance: the keys of the keyboard are now those kept.
	page_keys_kept__deps: ['$pageKeys'],
	page_keys_kept: function(frame, keys, count) {
		Module['page'].keysKept(frame, pageKeys(keys, count));
	},

	$pageKeys: function(keys, count) {
		var kept = [];
		for (var i = 0; i < count; ++i) {
			var at = keys / 8 + i * 4;
			kept.push({word: HEAPF64[at], ctrlBreak: HEAPF64[at + 1] !== 0, at: HEAPF64[at + 2],
				frame: HEAPF64[at + 3]});
		}
		return kept;
	},

	page_phase: function(frame) {
		Module['page'].phase(frame);
	},

	// The PNG, and the emulated seconds of its frame to the nanosecond, which --screenshot
	// reads back as that very frame.
	page_screenshot: function(bytes, length, seconds) {
		Module['page'].screenshot(HEAPU8.slice(bytes, bytes + length), UTF8ToString(seconds));
	},

	page_palettogram: function(bytes, length) {
		Module['page'].palettogram(HEAPU8.slice(bytes, bytes + length));
	},

	page_console: function(bytes, length) {
		Module['page'].console(HEAPU8.slice(bytes, bytes + length));
	},

	page_paused: function(on) {
		Module['page'].paused(on !== 0);
	},

	page_speed: function(times) {
		Module['page'].speed(times);
	},

	// How fast the PC runs, in fourths of real time.
	page_rate: function(quarters) {
		Module['page'].rate(quarters);
	},

	// The PC has fallen behind real time, or keeps up again.
	page_behind: function(on) {
		Module['page'].behind(on !== 0);
	},

	page_ended: function(status, reason, message) {
		Module['page'].ended(status, UTF8ToString(reason), UTF8ToString(message));
	},
});
