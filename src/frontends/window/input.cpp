/*
 * Turns SDL events into actions, with a typed character spread over two of them: the key down
 * leaves its scan code in pending_scan_, and the text event after it joins that code to the
 * character. A key down is tried as a host key first, then against the pause, then as text, and
 * last as a key with a BIOS word of its own.
 */
#include "frontends/window/input.h"

#include "frontends/text/cp437.h"

namespace window {

void Input::handle(const SDL_Event& event, bool paused, std::vector<Action>& actions)
{
	switch (event.type) {
	case SDL_QUIT:
		actions.emplace_back(frontends::HostCommand::Quit);
		break;
	case SDL_WINDOWEVENT:
		if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
			actions.emplace_back(frontends::HostCommand::Quit);
		}
		if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
			actions.emplace_back(Pointer{0, 0, false});
		}
		actions.emplace_back(Redraw{});
		break;
	case SDL_MOUSEMOTION:
		actions.emplace_back(Pointer{event.motion.x, event.motion.y, true});
		break;
	case SDL_KEYDOWN:
		key_down(event.key.keysym, paused, actions);
		break;
	case SDL_TEXTINPUT:
		text_input(event.text.text, actions);
		break;
	default:
		break;
	}
}

void Input::key_down(const SDL_Keysym& key, bool paused, std::vector<Action>& actions)
{
	const auto modifiers = static_cast<std::uint16_t>(key.mod);
	// Text still awaited from an earlier key is given up, so it cannot be paired with this one.
	pending_scan_ = 0;
	if (const std::optional<HostKey> host = host_key(key.scancode, modifiers)) {
		suppress_text_ = true;
		std::visit([&actions](auto command) { actions.emplace_back(command); }, *host);
		return;
	}
	if (paused) {
		// A key alone that types nothing neither steps nor ends the pause.
		if (!is_modifier(key.scancode)) {
			// A key that gives text has no press yet, and one held with GUI is denied its own;
			// both are handed over as word 0.
			const std::optional<machine::KeyPress> press =
				(modifiers & KMOD_GUI) != 0 ? std::nullopt : key_press(key.scancode, key.sym, modifiers);
			actions.emplace_back(PcKey{press.value_or(machine::KeyPress{0}), (modifiers & KMOD_SHIFT) != 0});
			suppress_text_ = true;
		}
		return;
	}
	suppress_text_ = false;
	if (gives_text(key.scancode, modifiers)) {
		pending_scan_ = pc_scan_code(key.scancode);
		return;
	}
	if (const auto press = key_press(key.scancode, key.sym, modifiers)) {
		actions.emplace_back(PcKey{*press, (modifiers & KMOD_SHIFT) != 0});
	}
}

void Input::text_input(const char* utf8, std::vector<Action>& actions)
{
	if (suppress_text_ || pending_scan_ == 0) {
		return;
	}
	for (const std::uint32_t code_point : frontends::decode_utf8(utf8)) {
		if (const auto character = frontends::cp437_from_unicode(code_point)) {
			// The scan code goes in the high byte and the character in the low: 1Eh with 61h gives
			// 1E61h. Characters that code page 437 lacks are dropped.
			actions.emplace_back(PcKey{machine::KeyPress{static_cast<std::uint16_t>(pending_scan_ << 8 | *character)}});
		}
	}
	// One key down pays for one text event; further text without a new key is ignored.
	pending_scan_ = 0;
}

} // namespace window
