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
	// on to the frame whose number is in code.
	page_next_input: function(code, codeSize, key, keySize) {
		var input = Module['page'].nextInput();
		if (!input) {
			return -1;
		}
		stringToUTF8(input.code, code, codeSize);
		stringToUTF8(input.key, key, keySize);
		return input.kind << 8 | input.modifiers;
	},

	page_show: function(rgba, width, height, number, time, changed, graphics, waiting) {
		Module['page'].show(changed ? HEAPU8.subarray(rgba, rgba + width * height * 4) : null, width, height,
			number, time, graphics !== 0, waiting !== 0);
	},

	// A key reached the machine at emulated time at (ticks, exact in a double).
	page_key_typed: function(word, ctrlBreak, at, scripted) {
		Module['page'].keyTyped(word, ctrlBreak !== 0, at, scripted !== 0);
	},

	page_phase: function(frame) {
		Module['page'].phase(frame);
	},

	page_screenshot: function(bytes, length, time) {
		Module['page'].screenshot(HEAPU8.slice(bytes, bytes + length), time);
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

	page_ended: function(status, reason, message) {
		Module['page'].ended(status, UTF8ToString(reason), UTF8ToString(message));
	},
});
