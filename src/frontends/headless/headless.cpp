#include "frontends/headless/headless.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include "frontends/common/escaped.h"
#include "frontends/common/file_output.h"
#include "frontends/common/png_image.h"
#include "frontends/common/seconds.h"
#include "frontends/headless/trace_writer.h"
#include "frontends/record/progress.h"
#include "machine/exit_status.h"

namespace headless {

namespace {

constexpr int FrameBufferBytes = machine::GraphicsWidth * machine::GraphicsHeight;

class HeadlessFrontEnd : public machine::FrontEnd {
public:
	HeadlessFrontEnd(const Options& options, std::FILE* out, std::FILE* err)
		: options_(options), out_(out), err_(err), shots_(options.screenshots)
	{
		std::stable_sort(shots_.begin(), shots_.end(),
			[](const Screenshot& a, const Screenshot& b) { return a.at < b.at; });
	}

	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		if (recorder_) {
			recorder_->frame(frame);
			if (progress_->due() && !recorder_->complete(frame.time)) {
				progress_->update("recording " + frontends::escaped(options_.record.path) + ": " + frontends::format_seconds(frame.time)
					+ " s of the run");
			}
		}
		const machine::Ticks next = machine::frame_start(frame.number + 1);
		while (next_shot_ < shots_.size() && shots_[next_shot_].at < next) {
			save(shots_[next_shot_].path, frame);
			++next_shot_;
		}
		if (frame.time > options_.max_time && !machine.keys_queued()) {
			machine.stop(exit_status::NoMoreKeys, "the run passed --max-seconds " + frontends::format_seconds(options_.max_time)
				+ " with no keys left to type");
		}
	}

	void console(machine::Machine&, std::string_view bytes) override
	{
		std::fwrite(bytes.data(), 1, bytes.size(), out_);
		std::fflush(out_);
	}

	bool key_can_come(machine::Machine& machine, bool blocking) override
	{
		return !blocking && machine.now() <= options_.max_time;
	}

	// Screenshots asked for after the run ended.
	void report_missing(machine::Ticks end)
	{
		for (; next_shot_ < shots_.size(); ++next_shot_) {
			fail("no frame for " + frontends::escaped(shots_[next_shot_].path) + " at " + frontends::format_seconds(shots_[next_shot_].at)
				+ " s: the run ended at " + frontends::format_seconds(end) + " s");
		}
	}

	void fail(const std::string& message)
	{
		std::fprintf(err_, "palette-show: %s\n", message.c_str());
		failed_ = true;
	}

	bool failed() const { return failed_; }

	// Starts the recording --record asks for; false when its file cannot be written.
	bool start_recording()
	{
		recorder_.emplace(options_.record);
		progress_.emplace(err_, ::isatty(::fileno(err_)) != 0);
		if (const std::string error = recorder_->open(); !error.empty()) {
			fail(error);
			recorder_.reset();
			return false;
		}
		return true;
	}

	// Encodes what was recorded and writes the file.
	void finish_recording(machine::Ticks end)
	{
		if (!recorder_) {
			return;
		}
		if (recorder_->clip().empty()) {
			fail("nothing recorded to " + frontends::escaped(options_.record.path) + ": the run ended at " + frontends::format_seconds(end)
				+ " s, before --record-from " + frontends::format_seconds(options_.record.from) + " s");
			return;
		}
		const std::string error = recorder_->finish([&](std::uint64_t done, std::uint64_t total) {
			if (progress_->due()) {
				progress_->update("writing " + frontends::escaped(options_.record.path) + ": " + std::to_string(done * 100 / total) + "%");
			}
		});
		progress_->finish();
		if (!error.empty()) {
			fail(error);
		}
	}

private:
	void save(const std::string& path, const machine::Frame& frame)
	{
		const std::string error = frontends::write_file(path, frontends::encode_frame_png(frame));
		if (!error.empty()) {
			fail(error);
		}
	}

	const Options& options_;
	std::FILE* out_;
	std::FILE* err_;
	std::vector<Screenshot> shots_;
	std::size_t next_shot_ = 0;
	bool failed_ = false;
	std::optional<record::Recorder> recorder_;
	std::optional<record::Progress> progress_;
};

// Keeps the frame buffer as it stands each time the program leaves mode 13h.
class VramKeeper : public machine::Observer {
public:
	void mode_set(const machine::Machine& machine, std::uint16_t ax, bool done) override
	{
		if (done && machine.vga().mode == machine::VideoMode::Graphics && (ax & 0x7F) != 0x13) {
			keep(machine);
		}
	}

	void keep(const machine::Machine& machine)
	{
		std::memcpy(bytes_.data(), machine.vga().graphics(), bytes_.size());
		kept_ = true;
	}

	bool kept() const { return kept_; }
	std::string_view bytes() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

private:
	std::array<std::uint8_t, FrameBufferBytes> bytes_{};
	bool kept_ = false;
};

} // namespace

int run(const Options& options, machine::ProgramEntry program, std::FILE* out, std::FILE* err)
{
	machine::Machine machine(options.machine);
	HeadlessFrontEnd front_end(options, out, err);
	machine.set_front_end(&front_end);

	frontends::OutputFile trace_file;
	std::unique_ptr<TraceWriter> trace;
	if (!options.trace_path.empty()) {
		if (const std::string error = trace_file.open(options.trace_path); !error.empty()) {
			std::fprintf(err, "palette-show: %s\n", error.c_str());
			return exit_status::HostFailure;
		}
		trace = std::make_unique<TraceWriter>(trace_file.stream());
		machine.add_observer(trace.get());
	}
	if (!options.record.path.empty() && !front_end.start_recording()) {
		return exit_status::HostFailure;
	}
	VramKeeper vram;
	if (!options.dump_vram_path.empty()) {
		machine.add_observer(&vram);
	}
	for (const frontends::ScriptedKey& key : options.keys) {
		machine.type_key(key.key, key.at);
	}

	const machine::RunResult result = machine.run(program);
	int status = result.status;
	if (!result.message.empty()) {
		std::fprintf(err, "palette-show: %s\n", result.message.c_str());
	}

	front_end.report_missing(result.time);
	front_end.finish_recording(result.time);
	if (trace_file.is_open()) {
		if (const std::string error = trace_file.commit(); !error.empty()) {
			front_end.fail(error);
		}
	}
	if (!options.dump_vram_path.empty()) {
		if (machine.vga().mode == machine::VideoMode::Graphics) {
			vram.keep(machine);
		}
		if (!vram.kept()) {
			front_end.fail("nothing written to " + frontends::escaped(options.dump_vram_path) + ": the program never left mode 13h");
		} else if (const std::string error = frontends::write_file(options.dump_vram_path, vram.bytes());
				   !error.empty()) {
			front_end.fail(error);
		}
	}
	if (front_end.failed() && result.reason == machine::EndReason::Returned) {
		status = exit_status::HostFailure;
	}
	return status;
}

} // namespace headless
