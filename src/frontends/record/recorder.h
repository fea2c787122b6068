#pragma once
// Recording the show: the front end hands the recorder every frame; it keeps those shown in a
// stretch of emulated time as a clip and encodes them to a file, whose format its name gives,
// as they come: a recording holds only the pictures its encoder has yet to write, however long
// it runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "frontends/outputs/file_output.h"
#include "frontends/record/clip.h"
#include "frontends/record/settings.h"
#include "frontends/record/writers.h"
#include "machine/clock.h"
#include "machine/vga/frame.h"

namespace record {

// How much of the encoding is done: VGA frames written of all.
using EncodeProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

class Recorder {
public:
	enum class Encoding {
		Inline,     // frame encodes what it can before it returns
		Background, // a thread of the recorder's own encodes; frame only keeps the frame
	};

	// settings.path must name a format.
	explicit Recorder(Settings settings, Encoding encoding = Encoding::Inline);
	~Recorder();
	Recorder(Recorder&&) noexcept;
	Recorder& operator=(Recorder&&) noexcept;

	// Creates the file's temporary beside it, so an unwritable place shows at once. Empty on
	// success, else one line saying what failed.
	std::string open();
	// The same for a name found free, names(n) being settings.path: the file never replaces
	// another, and goes under the next of names when its own has been taken by the end.
	std::string open_fresh(frontends::FreshNames names, int n);

	// Keeps the frame if it is on screen within [from, to). In the background, it waits only
	// when the encoder has fallen far behind (QueueBytes of pictures waiting).
	void frame(const machine::Frame& frame);

	// No frame from now on will be kept.
	bool complete(machine::Ticks now) const;

	const Clip& clip() const;
	// After finish, path is the name the file took.
	const Settings& settings() const;

	// Encodes the rest of the clip and puts the file in place. Empty on success, else one line;
	// on failure no file is left. Progress is heard on the calling thread.
	std::string finish(const EncodeProgress& progress = {});

	// What finish wrote, in one line.
	const std::string& summary() const;

private:
	std::string start(std::string error);

	struct State;
	std::unique_ptr<State> state_;
};

} // namespace record
