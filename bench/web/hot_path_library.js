// page_yield for hot_path.cpp: with Asyncify the program gives the page a turn and is resumed
// at the next one (setImmediate, as a message would); without, it returns at once.

mergeInto(LibraryManager.library, {
#if ASYNCIFY
	page_yield__deps: ['$Asyncify'],
	page_yield: function() {
		return Asyncify.handleSleep(function(wakeUp) {
			setImmediate(wakeUp);
		});
	},
#else
	page_yield: function() {},
#endif
});
