/*
 * Paces callers to the display by polling the status port, without a timeout.
 */
#include "display/retrace.h"

#include "display/ports.h"
#include "platform/pc.h"

void wait_retrace()
{
	while ((pc::port_in(port::input_status_1) & VerticalRetraceBit) == 0) {
	}
	while ((pc::port_in(port::input_status_1) & VerticalRetraceBit) != 0) {
	}
}
